#!/bin/sh
# Installs a target-arm build into an empty prefix and builds the outside project of
# package/example against it, as a user does: its assets converted by the host programs (taken
# from the PATH: the host build's bin/), linked with the evaluation core and the emulated
# board's support into a full image, which then runs on the emulated board. Then what each
# change rebuilds: nothing without a change (no converter runs), one touched image only that
# image's C file (converted and compiled, then the link), a touched palette file only the image
# converted into it, and a broken image fails the build naming the file.
#   test_package.sh BUILD_DIR TARGET_SOURCE_DIR NM HOST_BIN
set -eu
BUILD=$1 SRC=$2 NM=$3 HOST_BIN=$4
for t in pictor glyvex textor; do
  [ -x "$HOST_BIN/$t" ] || { echo "the host program $HOST_BIN/$t is missing: build the host preset first (./nuvel build host)"; exit 1; }
done
WORK=$(mktemp -d /tmp/nuvel-pkg-test.XXXXXX)
trap '[ -n "${NUVEL_KEEP:-}" ] || rm -rf "$WORK"' EXIT
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" || { cat "$WORK/install.log"; exit 1; }
PKG="$WORK/prefix/lib/cmake/NuvelTarget"
for f in NuvelTargetConfig.cmake arm-none-eabi.cmake NuvelAssets.cmake NuvelAssetRun.cmake run-m4; do
  [ -f "$PKG/$f" ] || { echo "package file $f missing"; exit 1; }
done
[ -f "$WORK/prefix/include/nuvel/GUI.h" ] && [ -f "$WORK/prefix/include/nuvel/GUIDRV_SPage.h" ] ||
  { echo "headers missing"; exit 1; }
[ -f "$WORK/prefix/lib/nuvel/libnuvel_evalcore.a" ] || { echo "evaluation core missing"; exit 1; }
# The README shows the example's CMakeLists.txt as it is.
python3 - "$SRC/package/example/CMakeLists.txt" "$SRC/../README.md" <<'PY' || exit 1
import sys
cm = open(sys.argv[1]).read().rstrip("\n").split("\n")
block = "\n".join("    " + l if l else "" for l in cm) + "\n"
if block not in open(sys.argv[2]).read():
    sys.exit("README.md does not show target/package/example/CMakeLists.txt as it is")
PY
# The project is copied, so that the test can change its images.
cp -R "$SRC/package/example" "$WORK/src"
PATH="$HOST_BIN:$PATH"
export PATH
cmake -S "$WORK/src" -B "$WORK/fw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PKG/arm-none-eabi.cmake" \
  -DCMAKE_PREFIX_PATH="$WORK/prefix" >"$WORK/cfg.log" 2>&1 || { cat "$WORK/cfg.log"; exit 1; }
cmake --build "$WORK/fw" >"$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; exit 1; }
FW="$WORK/fw/firmware.elf"
"$NM" --defined-only "$FW" | grep -q ' [DRTdrt] GUIDRV_SPage_4C1_API$' || { echo "driver table not linked"; exit 1; }
"$NM" --defined-only "$FW" | grep -q ' [Tt] Reset_Handler$' || { echo "board start-up not linked"; exit 1; }
for a in bmLogo bmCheck bmLogoGreens GUI_FontSans16 acHello; do
  [ -f "$WORK/fw/nuvel_assets/$a.c" ] || { echo "asset $a.c not generated"; exit 1; }
done
OUT=$("$PKG/run-m4" "$FW" 2>&1) || { echo "the firmware failed on the emulated board: $OUT"; exit 1; }
echo "$OUT"
echo "$OUT" | grep -q '^firmware: 64x32 logo, 24x24 tick and a text drawn; [1-9][0-9]* bus bytes' ||
  { echo "unexpected output of the firmware"; exit 1; }

# No change: nothing runs.
cmake --build "$WORK/fw" -- -d explain >"$WORK/build2.log" 2>&1 || { cat "$WORK/build2.log"; exit 1; }
grep -q 'no work to do' "$WORK/build2.log" || { echo "a build without change did work:"; cat "$WORK/build2.log"; exit 1; }
# One image touched: its conversion and its object, then the link; nothing else.
sleep 1
touch "$WORK/src/assets/check.png"
cmake --build "$WORK/fw" -- -v >"$WORK/build3.log" 2>&1 || { cat "$WORK/build3.log"; exit 1; }
conv=$(grep -c 'NuvelAssetRun.cmake' "$WORK/build3.log" || true)
objs=$(grep -o -- '-o CMakeFiles/firmware.dir/[^ ]*\.obj' "$WORK/build3.log" | sed 's|.*firmware.dir/||' | tr '\n' ' ')
grep -q 'nuvel_assets/\.work/bmCheck/job\.cmake' "$WORK/build3.log" &&
  [ "$conv" -eq 1 ] && [ "$objs" = "nuvel_assets/bmCheck.c.obj " ] ||
  { echo "touching check.png rebuilt more (or less) than its C file ($conv conversions; objects: $objs):"; cat "$WORK/build3.log"; exit 1; }
# The custom palette touched: only the image converted into it.
sleep 1
touch "$WORK/src/assets/greens.GUIPal"
cmake --build "$WORK/fw" -- -v >"$WORK/build5.log" 2>&1 || { cat "$WORK/build5.log"; exit 1; }
objs=$(grep -o -- '-o CMakeFiles/firmware.dir/[^ ]*\.obj' "$WORK/build5.log" | sed 's|.*firmware.dir/||' | tr '\n' ' ')
[ "$(grep -c 'NuvelAssetRun.cmake' "$WORK/build5.log")" -eq 1 ] && [ "$objs" = "nuvel_assets/bmLogoGreens.c.obj " ] ||
  { echo "touching the palette file rebuilt more (or less) than bmLogoGreens.c (objects: $objs):"; cat "$WORK/build5.log"; exit 1; }
# A broken image: the build fails and names the file.
printf 'not a PNG file' > "$WORK/src/assets/check.png"
if cmake --build "$WORK/fw" >"$WORK/build4.log" 2>&1; then
  echo "a broken image did not fail the build"; exit 1
fi
grep -q "nuvel_add_bitmap: $WORK/src/assets/check.png: pictor failed" "$WORK/build4.log" ||
  { echo "the failure does not name the image:"; cat "$WORK/build4.log"; exit 1; }
grep "nuvel_add_bitmap:" "$WORK/build4.log" | head -3
echo "firmware example built against the installed package, ran on the emulated board, rebuilt as expected"
