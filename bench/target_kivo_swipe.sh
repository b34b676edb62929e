#!/bin/sh
# A swipe between two generated screens of 100 box objects each on a 320 x 240 display of 32
# bits per pixel: 32 motion steps of 10 pixels, the window manager composing every frame.
# Printed: frames composed and valgrind's callgrind instructions per frame (inside BenchRun
# only, 32-bit build, -O2) beside the peer, a plain memory-device copy of the same frames
# (the two screens' pictures written at the same offsets), in the same run; and, when the
# target-m4 preset is built and qemu is installed, the emulated Cortex-M4's instructions per
# frame (counted between the bench markers) for both.
#
#   bench/target_kivo_swipe.sh [target-i386 build dir]   (default: build/target-i386; also run by
#   bench/target_kivo.sh)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
. "$ROOT/bench/target_bench.sh"
tb_setup kivo-swipe "$ROOT/bench/target_kivo_swipe_bench.cpp"
# Prints "frames instructions" of one mode.
run() { echo "$("$WORK/bench" "$1") $(tb_callgrind BenchRun "$1" "$1")"; }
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
