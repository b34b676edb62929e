#!/bin/sh
# The page-organised display driver, in one run:
#  1. bytes on the bus for 60 frames of a scripted UI (bench/target_ui_script.h: text, fills,
#     lines, a moving rectangle, a cursor, a progress bar, an icon) on 128 x 64 at 1 bit,
#     160 x 96 at 2 bits and 256 x 128 at 4 bits, sent by the cached table (one cache lock per
#     frame), the same unlocked, the old cache behaviour (every touched byte dirty) and the
#     uncached table (which reads the display), each against the lower limit: the display bytes
#     that really changed, counted by the controller model;
#  2. instructions per drawn pixel (valgrind's callgrind, measured inside BenchRun only; and on
#     the emulated Cortex-M4, counted by the emulator plugin between the bench markers) of the
#     cached FillRect and DrawBitmap against the generic GUIDRV__NoOpt_ path on the same device.
#  3. ARM code size per driver family (arm-none-eabi-size of the target-arm archive), the
#     page-organised family against its size before its tables shared their pixel code.
# Aims: cached within 1.5 times the lower limit; fills at least 5 times fewer instructions; the
# page-organised family at least 20% smaller than before.
#
#   bench/target_spage.sh [target-i386 build dir [target-arm build dir]]
#   (defaults: build/target-i386, build/target-arm)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
ARMBUILD=${2:-$ROOT/build/target-arm}
. "$ROOT/bench/target_bench.sh"
tb_setup spage "$ROOT/bench/target_spage_bench.cpp"

echo "== bytes on the bus, 60 UI frames (ratio = bytes / changed display bytes) =="
"$WORK/bench" bus

"$ROOT/bench/target_size.sh" "$ARMBUILD" || true

command -v valgrind >/dev/null || { echo "valgrind not installed: instruction counts skipped" >&2; exit 0; }
N=200
PIXELS=$((N * 64 * 32))
ir() { tb_callgrind BenchRun "$1" ipp "$1" "$N"; }
# The same measurement on the emulated Cortex-M4 (target-m4 build), when it is there.
M4=0
if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_spage_bench.cpp" 2>"$WORK/m4.log"; then
  M4=1
else
  echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
fi
m4ir() { m4_insns "$WORK/bench.elf" ipp "$1" "$N"; }
echo "== instructions per drawn pixel ($N operations of 64 x 32, cache locked, one flush) =="
printf '%-8s %-7s %14s %14s %8s\n' "op" "cpu" "cached driver" "NoOpt path" "ratio"
for op in fill bitmap; do
  own=$(ir "$op-own")
  gen=$(ir "$op-noopt")
  awk -v o="$own" -v g="$gen" -v p="$PIXELS" -v op="$op" \
    'BEGIN { printf "%-8s %-7s %14.2f %14.2f %8.1f\n", op, "x86", o / p, g / p, g / o }'
  if [ "$M4" = 1 ]; then
    own=$(m4ir "$op-own")
    gen=$(m4ir "$op-noopt")
    awk -v o="$own" -v g="$gen" -v p="$PIXELS" -v op="$op" \
      'BEGIN { printf "%-8s %-7s %14.2f %14.2f %8.1f\n", op, "M4", o / p, g / p, g / o }'
  fi
done
