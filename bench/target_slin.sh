#!/bin/sh
# The linear-memory display driver, in one run:
#  1. bytes on the bus for 60 frames of a scripted UI (bench/target_ui_script.h: text, fills,
#     lines, a moving rectangle, a cursor, a progress bar, an icon) on each controller (T6963,
#     S1D13700, SSD1848, UC1617, SSD1325), sent by the cached table locked per frame, the same
#     unlocked, the old cache behaviour (every touched byte dirty) and without cache (which
#     reads the display), against the lower limit: the display bytes that really changed,
#     counted by the controller model; "payload" is what the controller stored, the rest
#     addresses, commands and reads;
#  2. instructions per drawn pixel of the cached FillRect against the generic GUIDRV__NoOpt_ path
#     (S1D13700, 1 bit, cache locked): x86 through callgrind, Cortex-M4 on the emulated board;
#  3. ARM code size per driver family (bench/target_size.sh).
# Aim: cached within 1.5 times the lower limit.
#
#   bench/target_slin.sh [target-i386 build dir [target-arm build dir]]
#   (defaults: build/target-i386, build/target-arm)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
ARMBUILD=${2:-$ROOT/build/target-arm}
. "$ROOT/bench/target_bench.sh"
tb_setup slin "$ROOT/bench/target_slin_bench.cpp"

echo "== bytes on the bus, 60 UI frames (ratio = bytes / changed display bytes) =="
"$WORK/bench"

if command -v valgrind >/dev/null; then
  N=200
  PIXELS=$((N * 64 * 32))
  ir() { tb_callgrind BenchRun "$1" ipp "$1" "$N"; }
  M4=0
  if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_slin_bench.cpp" 2>"$WORK/m4.log"; then M4=1; fi
  echo "== instructions per drawn pixel ($N fills of 64 x 32, S1D13700 1 bit, cache locked) =="
  printf '%-5s %14s %14s %8s\n' "cpu" "cached driver" "NoOpt path" "ratio"
  own=$(ir own); gen=$(ir noopt)
  awk -v o="$own" -v g="$gen" -v p="$PIXELS" 'BEGIN { printf "%-5s %14.2f %14.2f %8.1f\n", "x86", o / p, g / p, g / o }'
  if [ "$M4" = 1 ]; then
    own=$(m4_insns "$WORK/bench.elf" ipp own "$N"); gen=$(m4_insns "$WORK/bench.elf" ipp noopt "$N")
    awk -v o="$own" -v g="$gen" -v p="$PIXELS" 'BEGIN { printf "%-5s %14.2f %14.2f %8.1f\n", "M4", o / p, g / p, g / o }'
  else
    echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
  fi
fi

"$ROOT/bench/target_size.sh" "$ARMBUILD" || true
