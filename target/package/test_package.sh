#!/bin/sh
# Installs a target-arm build into an empty prefix, configures the outside project in
# package/example for Cortex-M4 with the installed toolchain file and package, builds it, and
# checks that the driver table was linked in and that only core-library names stay open.
#   test_package.sh BUILD_DIR TARGET_SOURCE_DIR NM
set -eu
BUILD=$1 SRC=$2 NM=$3
WORK=$(mktemp -d /tmp/nuvel-pkg-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" || { cat "$WORK/install.log"; exit 1; }
PKG="$WORK/prefix/lib/cmake/NuvelTarget"
[ -f "$PKG/NuvelTargetConfig.cmake" ] && [ -f "$PKG/arm-none-eabi.cmake" ] || { echo "package files missing"; exit 1; }
[ -f "$WORK/prefix/include/nuvel/GUI.h" ] && [ -f "$WORK/prefix/include/nuvel/GUIDRV_SPage.h" ] ||
  { echo "headers missing"; exit 1; }
cmake -S "$SRC/package/example" -B "$WORK/fw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PKG/arm-none-eabi.cmake" \
  -DCMAKE_PREFIX_PATH="$WORK/prefix" >"$WORK/cfg.log" 2>&1 || { cat "$WORK/cfg.log"; exit 1; }
cmake --build "$WORK/fw" >"$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; exit 1; }
FW="$WORK/fw/firmware"
"$NM" --defined-only "$FW" | grep -q ' [DRdr] GUIDRV_SPage_4C1_API$' || { echo "driver table not linked"; exit 1; }
cmake -DNM="$NM" -DARCHIVE="$FW" -DALLOWED="$SRC/cmake/allowed_undefined.txt" -P "$SRC/cmake/CheckUndefined.cmake"
echo "firmware stub linked against the installed package"
