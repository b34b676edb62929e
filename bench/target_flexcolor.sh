#!/bin/sh
# The command-driven colour family and the S1D13781 on a 320 x 240 display at 16 bits per pixel:
#  1. bytes on the bus for a scripted UI (clock, list selection, progress bar, status label;
#     60 frames of 4 widget redraws) through the cached byte-bus mode (16bppC1B8, 66720 set),
#     with one cache lock per widget and unlocked, against the lower limit: 2 bytes for every
#     pixel of each widget's rectangle plus one window set-up (14 bytes) per widget;
#  2. instructions per filled pixel (valgrind's callgrind, inside BenchRun only) of the cached
#     FillRect against the generic GUIDRV__NoOpt_ path on the same device, cache locked;
#  3. bus bytes of an S1D13781 screen fill by the block-transfer engine against pixel by pixel.
# Instruction counts also on the emulated Cortex-M4 when the target-m4 preset is built.
# Aims: cached at most 1.3 times the lower limit; the fill at least 5 times fewer instructions.
#
#   bench/target_flexcolor.sh [target-i386 build dir]      (default: build/target-i386)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
LIB=$BUILD/target
for l in nuvel_target nuvel_testbench nuvel_corelib; do
  [ -f "$LIB/lib$l.a" ] || { echo "$LIB/lib$l.a not found (build the target-i386 preset first)" >&2; exit 1; }
done
WORK=$(mktemp -d /tmp/flexcolor-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
g++ -m32 -std=c++17 -O2 -g -o "$WORK/bench" "$ROOT/bench/target_flexcolor_bench.cpp" \
  -I"$ROOT/target/corelib" -I"$ROOT/target/GUI/DisplayDriver" -I"$ROOT/target/testbench" -I"$ROOT/bench" \
  "$LIB/libnuvel_target.a" "$LIB/libnuvel_testbench.a" "$LIB/libnuvel_corelib.a"

echo "== bytes on the bus (ratio = bytes / lower limit) =="
"$WORK/bench" bus
echo
echo "== S1D13781 fill of the whole screen =="
"$WORK/bench" s1d
echo

command -v valgrind >/dev/null || { echo "valgrind not installed: instruction counts skipped" >&2; exit 0; }
N=200
PIXELS=$((N * 64 * 32))
ir() {
  valgrind --tool=callgrind --toggle-collect=BenchRun --callgrind-out-file="$WORK/cg.$1" \
    "$WORK/bench" ipp "$1" "$N" >/dev/null 2>"$WORK/cg.$1.log" || { cat "$WORK/cg.$1.log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$WORK/cg.$1"
}
. "$ROOT/bench/m4count.sh"
M4=0
if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_flexcolor_bench.cpp" 2>"$WORK/m4.log"; then
  M4=1
else
  echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
fi
echo "== instructions per filled pixel ($N fills of 64 x 32, cache locked) =="
printf '%-8s %-7s %14s %14s %8s\n' "op" "cpu" "cached driver" "NoOpt path" "ratio"
own=$(ir fill-own)
gen=$(ir fill-noopt)
awk -v o="$own" -v g="$gen" -v p="$PIXELS" 'BEGIN { printf "%-8s %-7s %14.2f %14.2f %8.1f\n", "fill", "x86", o / p, g / p, g / o }'
if [ "$M4" = 1 ]; then
  own=$(m4_insns "$WORK/bench.elf" ipp fill-own "$N")
  gen=$(m4_insns "$WORK/bench.elf" ipp fill-noopt "$N")
  awk -v o="$own" -v g="$gen" -v p="$PIXELS" 'BEGIN { printf "%-8s %-7s %14.2f %14.2f %8.1f\n", "fill", "M4", o / p, g / p, g / o }'
fi
