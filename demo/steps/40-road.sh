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
I386="${NUVEL_TARGET_I386:-$NUVEL_ROOT/build/target-i386}"
ARM="${NUVEL_TARGET_ARM:-$NUVEL_ROOT/build/target-arm}"
SIMEXE="$I386/bin/nuvel_sample_sim"
M4OBJ="$ARM/target/nuvel_sample_m4.o"
rm -rf "$OUT"
mkdir -p "$OUT/sim" "$OUT/screens"
[ -x "$SIMEXE" ] || { echo "Road: $SIMEXE is missing; build it: cmake --build build/target-i386 --target nuvel_sample_sim" >&2; exit 1; }
[ -f "$M4OBJ" ] || { echo "Road: $M4OBJ is missing; build it: cmake --build build/target-arm --target nuvel_sample_m4" >&2; exit 1; }

# 1. Screens and assets: compiled by the build (demo/app/App.cmake: scenor on app.toml).
D="$I386/target/nuvel_assets"
echo "Road: screens compiled by scenor into $D (from $(sed -n '2,$p' "$D/.work/sample_screens/screens.d" | wc -l) input files):"
for f in sample_screens.c sample_screens.h; do
  printf '  %-17s %7d bytes\n' "$f" "$(wc -c < "$D/$f")"
done

# 2. The simulation build (32-bit): nuvel_sample_sim of the target-i386 tree.
echo "Road: simulation built: $SIMEXE"

# 3. The Cortex-M4 build: the application with nuvel_target, linked into one relocatable
#    object (target-arm tree); its undefined names are the core library's (checked by the build's
#    test target_arm_sample_undefined_symbols).
echo "Road: Cortex-M4 build $M4OBJ ($(arm-none-eabi-nm -u "$M4OBJ" | wc -l) names left to the core library), size per section:"
arm-none-eabi-size -B "$M4OBJ" | sed 's/^/  /'

# 4. Simulation and viewer.
export NUVEL_SIM_PREFIX="road$$_"
export XDG_CONFIG_HOME="$OUT/config"  # the viewer's settings stay out of the user's
LOG="$OUT/sim/simulation.log"
"$SIMEXE" > "$LOG" 2>&1 &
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
