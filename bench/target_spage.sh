#!/bin/sh
# The page-organised display driver on a 256 x 128 display at 4 bits per pixel, in one run:
#  1. bytes on the bus for a scripted sequence of UI updates (clock digits, list selection, a
#     text label, a progress bar; 60 frames) sent by the cached variant (one cache lock per
#     update), the cached variant unlocked, the uncached variant (which reads the display) and a
#     full-frame redraw, each against the lower limit: the display bytes that really changed,
#     counted by the controller model;
#  2. instructions per drawn pixel (valgrind's callgrind, measured inside BenchRun only) of the
#     cached FillRect and DrawBitmap against the generic GUIDRV__NoOpt_ path on the same device.
# Aims: cached within 1.5 times the lower limit; fills at least 5 times fewer instructions.
#
#   bench/target_spage.sh [target-i386 build dir]      (default: build/target-i386)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
LIB=$BUILD/target
for l in nuvel_target nuvel_testbench nuvel_corelib; do
  [ -f "$LIB/lib$l.a" ] || { echo "$LIB/lib$l.a not found (build the target-i386 preset first)" >&2; exit 1; }
done
WORK=$(mktemp -d /tmp/spage-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
g++ -m32 -std=c++17 -O2 -g -o "$WORK/bench" "$ROOT/bench/target_spage_bench.cpp" \
  -I"$ROOT/target/corelib" -I"$ROOT/target/GUI/DisplayDriver" -I"$ROOT/target/testbench" \
  "$LIB/libnuvel_target.a" "$LIB/libnuvel_testbench.a" "$LIB/libnuvel_corelib.a"

echo "== bytes on the bus, 60 UI updates (ratio = bytes / changed display bytes) =="
"$WORK/bench" bus

command -v valgrind >/dev/null || { echo "valgrind not installed: instruction counts skipped" >&2; exit 0; }
N=200
PIXELS=$((N * 64 * 32))
ir() {
  valgrind --tool=callgrind --toggle-collect=BenchRun --callgrind-out-file="$WORK/cg.$1" \
    "$WORK/bench" ipp "$1" "$N" >/dev/null 2>"$WORK/cg.$1.log" || { cat "$WORK/cg.$1.log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$WORK/cg.$1"
}
echo "== instructions per drawn pixel ($N operations of 64 x 32, cache locked, one flush) =="
printf '%-8s %14s %14s %8s\n' "op" "cached driver" "NoOpt path" "ratio"
for op in fill bitmap; do
  own=$(ir "$op-own")
  gen=$(ir "$op-noopt")
  awk -v o="$own" -v g="$gen" -v p="$PIXELS" -v op="$op" \
    'BEGIN { printf "%-8s %14.2f %14.2f %8.1f\n", op, o / p, g / p, g / o }'
done
