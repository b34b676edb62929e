#!/usr/bin/env bash
# The whole road: the sample application's screens (demo/app/app.toml) are compiled by scenor,
# which converts their assets through pictor's, glyvex's and textor's libraries,
# the application is built for the PC simulation (32-bit, with nuvel_target and the stand-in
# core) and for the Cortex-M4 (its size per section), the simulation runs, nuvelview attaches
# to it on a virtual display, synthetic mouse clicks in the viewer toggle the switch and walk
# through the screens, synthetic drags swipe between two of them, and one screenshot per
# screen is saved.
set -euo pipefail
OUT="$NUVEL_DEMO_OUT/road"
APP="$NUVEL_ROOT/demo/app"
CORE="$NUVEL_ROOT/target/corelib"
I386="${NUVEL_TARGET_I386:-$NUVEL_ROOT/build/target-i386}/target"
ARMLIB="${NUVEL_TARGET_ARM:-$NUVEL_ROOT/build/target-arm}/target/libnuvel_target.a"
rm -rf "$OUT"
mkdir -p "$OUT/assets" "$OUT/sim" "$OUT/arm" "$OUT/screens"
for lib in nuvel_sim nuvel_target nuvel_testbench nuvel_corelib; do
  [ -f "$I386/lib$lib.a" ] || { echo "Road: $I386/lib$lib.a is missing; build the target-i386 preset first" >&2; exit 1; }
done
[ -f "$ARMLIB" ] || { echo "Road: $ARMLIB is missing; build the target-arm preset first" >&2; exit 1; }

# 1. Screens and assets.
bash "$APP/convert.sh" "$NUVEL_BIN" "$OUT/assets" > "$OUT/assets/convert.log" 2>&1 \
  || { echo "Road: compiling the screens failed:" >&2; cat "$OUT/assets/convert.log" >&2; exit 1; }
echo "Road: screens compiled by scenor into $OUT/assets (from $(sed -n '2,$p' "$OUT/assets/sample_screens.d" | wc -l) input files):"
for f in sample_screens.c sample_screens.h; do
  printf '  %-17s %7d bytes\n' "$f" "$(wc -c < "$OUT/assets/$f")"
  cmp -s "$OUT/assets/$f" "$APP/generated/$f" || echo "  note: $f differs from the copy in demo/app/generated"
done

# 2. The simulation build (32-bit).
INC=(-I"$CORE" -I"$APP" -I"$OUT/assets" -I"$NUVEL_ROOT/simulation" -I"$NUVEL_ROOT/simulation/target"
     -I"$NUVEL_ROOT/target/GUI/DisplayDriver" -I"$NUVEL_ROOT/target/GUI/Kivo")
gcc -m32 -std=c99 -O1 "${INC[@]}" -c -o "$OUT/sim/sample_screens.o" "$OUT/assets/sample_screens.c"
for f in APP APP_Objects APP_SimMain; do
  g++ -m32 -std=c++17 -O1 -fno-exceptions -fno-rtti "${INC[@]}" -c -o "$OUT/sim/$f.o" "$APP/$f.cpp"
done
g++ -m32 -o "$OUT/sim/nuvel_sample_sim" "$OUT"/sim/*.o \
  "$I386/libnuvel_sim.a" "$I386/libnuvel_target.a" "$I386/libnuvel_testbench.a" "$I386/libnuvel_corelib.a" -lrt
echo "Road: simulation built: $OUT/sim/nuvel_sample_sim"

# 3. The Cortex-M4 build: the application with nuvel_target, the core library left to the link
#    of the board's project. Its undefined names must all be the core library's (or the C
#    run-time's).
ARMFLAGS=(-mcpu=cortex-m4 -mthumb -mfloat-abi=soft -Os -ffunction-sections -fdata-sections)
arm-none-eabi-gcc "${ARMFLAGS[@]}" -std=c99 "${INC[@]}" -c -o "$OUT/arm/sample_screens.o" "$OUT/assets/sample_screens.c"
for f in APP APP_Objects APP_BoardMain; do
  arm-none-eabi-g++ "${ARMFLAGS[@]}" -std=c++17 -fno-exceptions -fno-rtti -fno-threadsafe-statics \
    "${INC[@]}" -c -o "$OUT/arm/$f.o" "$APP/$f.cpp"
done
arm-none-eabi-g++ "${ARMFLAGS[@]}" -nostdlib -Wl,-r -Wl,--gc-sections -Wl,-e,main \
  -o "$OUT/arm/sample_m4.o" "$OUT"/arm/*.o "$ARMLIB"
cmake -DNM=arm-none-eabi-nm -DARCHIVE="$OUT/arm/sample_m4.o" \
  -DALLOWED="$NUVEL_ROOT/target/cmake/allowed_undefined.txt" \
  -P "$NUVEL_ROOT/target/cmake/CheckUndefined.cmake" > "$OUT/arm/undefined.log" 2>&1 \
  || { echo "Road: the Cortex-M4 build leaves names undefined that the core does not define:" >&2; cat "$OUT/arm/undefined.log" >&2; exit 1; }
echo "Road: Cortex-M4 build $OUT/arm/sample_m4.o ($(tail -1 "$OUT/arm/undefined.log" | sed 's/^-- //')), size per section:"
arm-none-eabi-size -B "$OUT/arm/sample_m4.o" | sed 's/^/  /'

# 4. Simulation and viewer.
export NUVEL_SIM_PREFIX="road$$_"
export XDG_CONFIG_HOME="$OUT/config"  # the viewer's settings stay out of the user's
LOG="$OUT/sim/simulation.log"
"$OUT/sim/nuvel_sample_sim" > "$LOG" 2>&1 &
SIM=$!
trap 'kill "$SIM" 2>/dev/null || true; wait "$SIM" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q ready "$LOG" && break; sleep 0.1; done
grep -q ready "$LOG" || { echo "Road: the simulation did not start" >&2; cat "$LOG" >&2; exit 1; }
echo "Road: the simulation runs (pid $SIM); nuvelview attaches on a virtual display"
NUVEL_ROAD_OUT="$OUT" NUVEL_ROAD_LOG="$LOG" xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$NUVEL_ROOT/demo/road-viewer.sh" "$NUVEL_BIN"
kill -TERM "$SIM"
wait "$SIM" || true
trap - EXIT
grep -q ended "$LOG" || { echo "Road: the simulation did not end cleanly" >&2; exit 1; }
if ls /dev/shm 2>/dev/null | grep -q "^$NUVEL_SIM_PREFIX"; then
  echo "Road: the simulation left sections behind" >&2
  exit 1
fi
echo "Road: screens went to $OUT/screens: $(cd "$OUT/screens" && ls | tr '\n' ' ')"
echo "Road: the simulation's log is $LOG"
