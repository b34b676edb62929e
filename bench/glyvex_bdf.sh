#!/usr/bin/env bash
# Glyvex's BDF reader against FreeType's BDF driver, in the same run: GNU Unifont (about 57,000
# glyphs, from xfonts-unifont through pcf2bdf) read by `glyvex unifont.bdf -exit` (program start,
# read, trim every glyph) and by a small FreeType program that opens the same file and loads
# every glyph of its charmap. Also the gzip-compressed file for glyvex. Prints wall time and
# peak memory of each (best of five runs; memory from /usr/bin/time -v) and the ratios.
# Aim: glyvex no slower than FreeType (time ratio >= 1).
#   bench/glyvex_bdf.sh [BIN_DIR]   (default build/host/bin)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
GLYVEX="$BIN/glyvex"
[ -x "$GLYVEX" ] || { echo "no glyvex in $BIN (build the host preset first)" >&2; exit 1; }
PCF=/usr/share/fonts/X11/misc/unifont.pcf.gz
[ -f "$PCF" ] || { echo "no $PCF (./nuvel deps installs xfonts-unifont)" >&2; exit 1; }
command -v pcf2bdf >/dev/null || { echo "no pcf2bdf (./nuvel deps installs it)" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cd "$WORK"

pcf2bdf -o unifont.bdf "$PCF"
gzip -k -9 unifont.bdf
cat > ftload.c <<'C'
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
int main(int argc, char** argv) {
  FT_Library lib;
  FT_Face face;
  FT_UInt index;
  FT_ULong code;
  long n = 0, ink = 0;
  if (argc < 2 || FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) return 1;
  for (code = FT_Get_First_Char(face, &index); index; code = FT_Get_Next_Char(face, code, &index)) {
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return 1;
    n++;
    ink += face->glyph->bitmap.rows;
  }
  printf("%ld glyphs %ld rows\n", n, ink);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
C
gcc -O2 -o ftload ftload.c $(pkg-config --cflags --libs freetype2)

measure() {  # measure NAME CMD...: best of 5 runs; sets T_<NAME> (s) and M_<NAME> (KiB)
  local name="$1"; shift
  local best="" mem="" i wall m t0 t1
  for i in 1 2 3 4 5; do
    t0=$EPOCHREALTIME
    "$@" >"$WORK/$name.out" 2>&1 || { cat "$WORK/$name.out" >&2; exit 1; }
    t1=$EPOCHREALTIME
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    /usr/bin/time -v "$@" >/dev/null 2>"$WORK/$name.time"
    m=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/$name.time")
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$wall"; fi
    if [ -z "$mem" ] || [ "$m" -gt "$mem" ]; then mem="$m"; fi
  done
  printf -v "T_$name" '%s' "$best"
  printf -v "M_$name" '%s' "$mem"
}

measure f ./ftload unifont.bdf
measure g "$GLYVEX" unifont.bdf -exit
measure z "$GLYVEX" unifont.bdf.gz -exit
measure s "$GLYVEX" -exit
[ ! -s Glyvex.err ] || { cat Glyvex.err >&2; exit 1; }
printf 'Unifont BDF: %s bytes, %s (FreeType)\n' "$(stat -c %s unifont.bdf)" "$(cat f.out)"
printf '%-22s %10s %12s\n' reader seconds peak_KiB
printf '%-22s %10.4f %12s\n' "FreeType open+load" "$T_f" "$M_f" "glyvex .bdf" "$T_g" "$M_g" "glyvex .bdf.gz" "$T_z" "$M_z" "glyvex start only" "$T_s" "$M_s"
printf 'time ratio FreeType / glyvex: %.2f (.bdf), %.2f (.bdf.gz)   aim: >= 1\n' \
  "$(awk -v a="$T_f" -v b="$T_g" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
  "$(awk -v a="$T_f" -v b="$T_z" 'BEGIN { print (b > 0 ? a / b : 0) }')"
printf 'memory ratio glyvex / FreeType: %.2f (.bdf)\n' "$(awk -v a="$M_g" -v b="$M_f" 'BEGIN { print a / b }')"
