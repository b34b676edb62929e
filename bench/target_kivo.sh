#!/bin/sh
# Creating and drawing a generated screen of 100 box objects on a 480 x 272 32-bit display
# (bench/target_kivo_bench.cpp), through the screen runtime and, in the same run, as the same
# windows made and painted by direct calls of the core: allocation requests, heap bytes in use
# after drawing and at the peak, valgrind's callgrind instructions (inside BenchRun only,
# 32-bit build, -O2) and, when the target-m4 preset is built and qemu is installed, the
# emulated Cortex-M4's instructions between the bench markers. Both must paint the same
# picture (checksum).
# Goal: the runtime adds at most 30% instructions.
#
#   bench/target_kivo.sh [target-i386 build dir]      (default: build/target-i386)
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
g++ -m32 -std=c++17 -O2 -g -o "$WORK/bench" "$ROOT/bench/target_kivo_bench.cpp" \
  -I"$ROOT/bench" -I"$ROOT/target/corelib" -I"$ROOT/target/GUI/Kivo" \
  "$LIB/libnuvel_target.a" "$LIB/libnuvel_testbench.a" "$LIB/libnuvel_corelib.a"
insns() {
  valgrind --tool=callgrind --toggle-collect=BenchRun --callgrind-out-file="$WORK/cg.$1" \
    "$WORK/bench" "$1" >/dev/null 2>"$WORK/cg.log" || { cat "$WORK/cg.log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$WORK/cg.$1"
}
. "$ROOT/bench/m4count.sh"
M4=0
if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_kivo_bench.cpp" -I"$ROOT/target/GUI/Kivo" \
    2>"$WORK/m4.log"; then
  M4=1
else
  echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
fi
m4() {
  [ "$M4" = 1 ] || { echo "-"; return; }
  m4_insns "$WORK/bench.elf" "$1"
}
set -- $("$WORK/bench" kivo) ; KA=$1 KB=$2 KP=$3 KS=$4
set -- $("$WORK/bench" direct); DA=$1 DB=$2 DP=$3 DS=$4
KI=$(insns kivo); DI=$(insns direct)
KM=$(m4 kivo); DM=$(m4 direct)
echo "== 100-object screen created and drawn, 480 x 272, 32 bits per pixel =="
printf '%-8s %8s %10s %10s %14s %14s %10s\n' "" "allocs" "heap" "peak" "x86 insns" "M4 insns" "picture"
printf '%-8s %8s %10s %10s %14s %14s %10s\n' "runtime" "$KA" "$KB" "$KP" "$KI" "$KM" "$KS"
printf '%-8s %8s %10s %10s %14s %14s %10s\n' "direct" "$DA" "$DB" "$DP" "$DI" "$DM" "$DS"
[ "$KS" = "$DS" ] || echo "pictures differ!"
awk -v k="$KI" -v d="$DI" -v km="$KM" -v dm="$DM" 'BEGIN {
  r = (k - d) * 100 / d
  printf "runtime adds %.1f%% instructions on x86 (goal <= 30%%: %s)", r, (r <= 30 ? "met" : "missed")
  if (km != "-" && dm != "-") printf ", %.1f%% on Cortex-M4", (km - dm) * 100 / dm
  printf "\n" }'

# The swipe between two screens and the grids of opaque boxes (their own scripts, same build
# tree).
"$ROOT/bench/target_kivo_swipe.sh" "$BUILD"
"$ROOT/bench/target_kivo_grid.sh" "$BUILD"
