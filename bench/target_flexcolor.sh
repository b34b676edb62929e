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
. "$ROOT/bench/target_bench.sh"
tb_setup flexcolor "$ROOT/bench/target_flexcolor_bench.cpp"

echo "== bytes on the bus (ratio = bytes / lower limit) =="
"$WORK/bench" bus
echo
echo "== S1D13781 fill of the whole screen =="
"$WORK/bench" s1d
echo

command -v valgrind >/dev/null || { echo "valgrind not installed: instruction counts skipped" >&2; exit 0; }
N=200
PIXELS=$((N * 64 * 32))
ir() { tb_callgrind BenchRun "$1" ipp "$1" "$N"; }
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
