#!/bin/sh
# Blur of an 800 x 480 32-bit memory device, in valgrind's callgrind instructions per pixel
# (measured inside BenchRun only, 32-bit build, -O2), and beside them, when the target-m4 preset
# is built and qemu is installed, the emulated Cortex-M4's instructions per pixel (counted
# between the bench markers):
#   LQ at depths 2, 8 and 20 against the peer, a straightforward box blur written from the
#   description (single-precision factor, four running sums, clamping per pixel), and HQ at
#   depths 3 and 10 beside them.
# Aims: LQ at most 80 instructions per pixel, and within 5% across the three depths.
#
#   bench/target_blur.sh [target-i386 build dir]      (default: build/target-i386)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
. "$ROOT/bench/target_bench.sh"
tb_setup blur "$ROOT/bench/target_blur_bench.cpp"
PIXELS=$((800 * 480))
ipp() { tb_callgrind BenchRun "$1.$2" "$1" "$2" | awk -v p="$PIXELS" '{ printf "%.1f", $1 / p }'; }
M4=0
if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_blur_bench.cpp" 2>"$WORK/m4.log"; then
  M4=1
else
  echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
fi
m4ipp() {
  [ "$M4" = 1 ] || { echo "-"; return; }
  m4_insns "$WORK/bench.elf" "$1" "$2" | awk -v p="$PIXELS" '{ printf "%.1f", $1 / p }'
}
echo "== instructions per pixel, 800 x 480, 32 bits per pixel (x86 callgrind; Cortex-M4) =="
printf '%-6s %8s %8s %8s %8s %8s\n' "depth" "LQ" "peer" "peer/LQ" "LQ M4" "peer M4"
MIN=""; MAX=""
for d in 2 8 20; do
  lq=$(ipp lq $d)
  peer=$(ipp plain $d)
  printf '%-6s %8s %8s %8.2f %8s %8s\n' "$d" "$lq" "$peer" "$(awk -v a="$peer" -v b="$lq" 'BEGIN { print a / b }')" \
    "$(m4ipp lq $d)" "$(m4ipp plain $d)"
  MIN=$(awk -v m="${MIN:-$lq}" -v v="$lq" 'BEGIN { print (v < m ? v : m) }')
  MAX=$(awk -v m="${MAX:-$lq}" -v v="$lq" 'BEGIN { print (v > m ? v : m) }')
done
awk -v lo="$MIN" -v hi="$MAX" 'BEGIN {
  printf "LQ (x86): worst %.1f per pixel (goal <= 80: %s), spread %.1f%% (goal <= 5%%: %s)\n",
    hi, (hi <= 80 ? "met" : "missed"), (hi - lo) * 100 / lo, ((hi - lo) * 100 / lo <= 5 ? "met" : "missed") }'
for d in 3 10; do
  printf 'HQ depth %-3s %8s per pixel (M4: %s)\n' "$d" "$(ipp hq $d)" "$(m4ipp hq $d)"
done
