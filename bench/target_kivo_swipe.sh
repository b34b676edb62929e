#!/bin/sh
# A swipe between two generated screens of 100 box objects each on a 320 x 240 display of 32
# bits per pixel: 32 motion steps of 10 pixels, the window manager composing every frame.
# Printed: frames composed and valgrind's callgrind instructions per frame (inside BenchRun
# only, 32-bit build, -O2) beside the peer, a plain memory-device copy of the same frames
# (the two screens' pictures written at the same offsets), in the same run; and, when the
# target-m4 preset is built and qemu is installed, the emulated Cortex-M4's instructions per
# frame (counted between the bench markers) for both.
#
#   bench/target_kivo_swipe.sh [target-i386 build dir] (also run by bench/target_kivo.sh)      (default: build/target-i386)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
LIB=$BUILD/target
for l in nuvel_target nuvel_testbench nuvel_corelib; do
  [ -f "$LIB/lib$l.a" ] || { echo "$LIB/lib$l.a not found (build the target-i386 preset first)" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
WORK=$(mktemp -d /tmp/kivo-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
g++ -m32 -std=c++17 -O2 -g -o "$WORK/bench" "$ROOT/bench/target_kivo_swipe_bench.cpp" \
  -I"$ROOT/bench" -I"$ROOT/target/corelib" -I"$ROOT/target/GUI/Kivo" -I"$ROOT/target/testbench" \
  "$LIB/libnuvel_target.a" "$LIB/libnuvel_testbench.a" "$LIB/libnuvel_corelib.a"
# Prints "frames instructions" of one mode.
run() {
  valgrind --tool=callgrind --toggle-collect=BenchRun --callgrind-out-file="$WORK/cg.$1" \
    "$WORK/bench" "$1" >"$WORK/out.$1" 2>"$WORK/cg.log" || { cat "$WORK/cg.log" >&2; exit 1; }
  echo "$(cat "$WORK/out.$1") $(sed -n 's/^summary: *//p' "$WORK/cg.$1")"
}
. "$ROOT/bench/m4count.sh"
M4=0
if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_kivo_swipe_bench.cpp" -I"$ROOT/target/GUI/Kivo" \
    2>"$WORK/m4.log"; then
  M4=1
else
  echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
fi
m4run() {
  [ "$M4" = 1 ] || { echo "-"; return; }
  m4_insns "$WORK/bench.elf" "$1" || echo "-"
}
set -- $(run swipe) $(run copy)
SF=$1 SI=$2 CF=$3 CI=$4
MS=$(m4run swipe); MC=$(m4run copy)
echo "== swipe between two 100-object screens, 320 x 240, 32 bpp, 32 steps of 10 pixels =="
awk -v sf="$SF" -v si="$SI" -v cf="$CF" -v ci="$CI" -v ms="$MS" -v mc="$MC" 'BEGIN {
  printf "frames composed               %d (copy: %d)\n", sf, cf
  printf "x86 instructions per frame    swipe %.0f   copy %.0f   swipe / copy %.2f\n", si / sf, ci / cf, (si / sf) / (ci / cf)
  if (ms != "-" && mc != "-")
    printf "M4 instructions per frame     swipe %.0f   copy %.0f   swipe / copy %.2f\n", ms / sf, mc / cf, (ms / sf) / (mc / cf)
  else
    printf "M4 instructions per frame     -\n"
}'
