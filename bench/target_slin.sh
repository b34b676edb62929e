#!/bin/sh
# The linear-memory display driver, in one run:
#  1. bytes on the bus for 60 frames of a scripted UI (bench/target_ui_script.h: text, fills,
#     lines, a moving rectangle, a cursor, a progress bar, an icon) on each controller (T6963,
#     S1D13700, SSD1848, UC1617, SSD1325), sent by the cached table locked per frame, the same
#     unlocked, the old cache behaviour (every touched byte dirty) and without cache (which
#     reads the display), against the lower limit: the display bytes that really changed,
#     counted by the controller model; "payload" is what the controller stored, the rest
#     addresses, commands and reads;
#  2. ARM code size per driver family (bench/target_size.sh).
# Aim: cached within 1.5 times the lower limit.
#
#   bench/target_slin.sh [target-i386 build dir [target-arm build dir]]
#   (defaults: build/target-i386, build/target-arm)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
ARMBUILD=${2:-$ROOT/build/target-arm}
LIB=$BUILD/target
for l in nuvel_target nuvel_testbench nuvel_corelib; do
  [ -f "$LIB/lib$l.a" ] || { echo "$LIB/lib$l.a not found (build the target-i386 preset first)" >&2; exit 1; }
done
WORK=$(mktemp -d /tmp/slin-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
g++ -m32 -std=c++17 -O2 -o "$WORK/bench" "$ROOT/bench/target_slin_bench.cpp" \
  -I"$ROOT/target/corelib" -I"$ROOT/target/GUI/DisplayDriver" -I"$ROOT/target/testbench" -I"$ROOT/bench" \
  "$LIB/libnuvel_target.a" "$LIB/libnuvel_testbench.a" "$LIB/libnuvel_corelib.a"

echo "== bytes on the bus, 60 UI frames (ratio = bytes / changed display bytes) =="
"$WORK/bench"

"$ROOT/bench/target_size.sh" "$ARMBUILD" || true
