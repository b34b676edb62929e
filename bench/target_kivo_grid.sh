#!/bin/sh
# Screens of opaque boxes in a square grid on a 480 x 272 display of 32 bits per pixel
# (bench/target_kivo_grid_bench.cpp), created and laid out by the screen runtime from generated
# data, against the same windows created at their final places by direct core calls in the same
# run, both painting the same picture (checksum). Rules: "edges" every box by its parent's
# edges; "heads" x aligned with the head of its column, y beside the box above; "bottomup" the
# same rules with the rows created from the bottom up (every rule names an object made later).
# For 100, 400 and 1600 boxes: valgrind's callgrind instructions of creation (BenchCreate) and
# of drawing (BenchDraw), 32-bit build, -O2, and, when the target-m4 preset is built and qemu
# is installed, the emulated Cortex-M4's instructions of the same two sections.
# Goals at 100 boxes: create + draw at most 1.3 times the direct calls, create alone at most
# 2 times; creation linear in the number of objects (instructions per object at 100, 400, 1600).
#
#   bench/target_kivo_grid.sh [target-i386 build dir] [N...]   (default: build/target-i386, 100 400 1600)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
[ $# -gt 0 ] && shift
SIZES=${*:-100 400 1600}
. "$ROOT/bench/target_bench.sh"
tb_setup kivo-grid "$ROOT/bench/target_kivo_grid_bench.cpp"
M4=0
if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_kivo_grid_bench.cpp" 2>"$WORK/m4.log"; then
  M4=1
else
  echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
fi
# "create draw" instructions of one case on x86 and on the Cortex-M4 ("- -" without it).
x86() { echo "$(tb_callgrind BenchCreate "c$1$2$3" "$1" "$2" "$3") $(tb_callgrind BenchDraw "d$1$2$3" "$1" "$2" "$3")"; }
m4() {
  [ "$M4" = 1 ] || { echo "- -"; return; }
  m4_insns "$WORK/bench.elf" "$1" "$2" "$3" | tr '\n' ' ' || echo "- -"
}
echo "== screens of opaque boxes, 480 x 272, 32 bpp: runtime / direct core calls =="
printf '%-9s %5s | %-28s %-28s | %-28s %-28s | %s\n' "rules" "boxes" "x86 create (ratio)" "x86 create+draw (ratio)" \
  "M4 create (ratio)" "M4 create+draw (ratio)" "x86 create per box"
for n in $SIZES; do
  for rules in edges heads bottomup; do
    pk=$("$WORK/bench" "$rules" "$n" kivo) pd=$("$WORK/bench" "$rules" "$n" direct)
    [ "$pk" = "$pd" ] || echo "$rules $n: pictures differ ($pk, $pd)!"
    set -- $(x86 "$rules" "$n" kivo) $(x86 "$rules" "$n" direct) $(m4 "$rules" "$n" kivo) $(m4 "$rules" "$n" direct)
    awk -v r="$rules" -v n="$n" -v kc="$1" -v kd="$2" -v dc="$3" -v dd="$4" -v mkc="$5" -v mkd="$6" -v mdc="$7" -v mdd="$8" '
      function cell(k, d) { return sprintf("%9d / %9d = %5.2f", k, d, k / d) }
      BEGIN {
        m1 = m2 = "-"
        if (mkc != "-" && mdc != "-") { m1 = cell(mkc, mdc); m2 = cell(mkc + mkd, mdc + mdd) }
        printf "%-9s %5d | %-28s %-28s | %-28s %-28s | %6.0f (direct %.0f)\n", r, n, cell(kc, dc), cell(kc + kd, dc + dd),
          m1, m2, kc / n, dc / n
      }'
  done
done
echo "goals at 100 boxes: create + draw <= 1.30, create <= 2.00; per box flat from 100 to 1600"
