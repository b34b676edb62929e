#!/usr/bin/env bash
# Glyvex font generation against lv_font_conv (npm registry), in the same run: DejaVu Sans at
# 16 and 24 px em height, Latin, Greek and Cyrillic (0x20-0x52F), 1, 2 and 4 bits per pixel
# (glyvex types EXT, EXT_AA2, EXT_AA4), written as C source. Prints wall time and peak memory
# of both (/usr/bin/time -v, best of three runs), their ratios, and the glyph bitmap bytes of both outputs.
# Then the whole Basic Multilingual Plane coverage of a large face (GNU Unifont, installed
# with apt-get when missing) as EXT: time and memory. Aim: glyvex at least 5 times faster.
#   bench/glyvex_lvfont.sh [BIN_DIR]   (default build/host/bin)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
GLYVEX="$BIN/glyvex"
[ -x "$GLYVEX" ] || { echo "no glyvex in $BIN (build the host preset first)" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cd "$WORK"

echo "installing lv_font_conv into $WORK/npm ..." >&2
npm install --prefix "$WORK/npm" --no-audit --no-fund --silent lv_font_conv >/dev/null 2>&1 \
  || { echo "npm install lv_font_conv failed" >&2; exit 1; }
LVCONV="$WORK/npm/node_modules/.bin/lv_font_conv"
FONT="$(fc-match -f '%{file}' 'DejaVu Sans')"

measure() {  # measure NAME CMD...: best of 3 runs under /usr/bin/time -v; sets T_<NAME> (s) and M_<NAME> (KiB)
  local name="$1"; shift
  local best="" mem="" i wall m
  for i in 1 2 3; do
    /usr/bin/time -v "$@" >"$WORK/$name.out" 2>"$WORK/$name.time" || { cat "$WORK/$name.out" "$WORK/$name.time" >&2; exit 1; }
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$WORK/$name.time")
    m=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/$name.time")
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$wall"; fi
    if [ -z "$mem" ] || [ "$m" -gt "$mem" ]; then mem="$m"; fi
  done
  printf -v "T_$name" '%s' "$best"
  printf -v "M_$name" '%s' "$mem"
}

glyvex_bytes() {  # sum of the character array sizes
  grep -o 'unsigned char ac[A-Za-z0-9_]*\[ *[0-9]*\]' "$1" | sed 's/.*\[ *\([0-9]*\)\]/\1/' | awk '{ s += $1 } END { print s + 0 }'
}
lv_bytes() {  # bytes of the glyph_bitmap array
  awk '/glyph_bitmap\[\] = \{/ { on = 1; next } on && /^\};/ { on = 0 } on { n += gsub(/0x[0-9a-fA-F][0-9a-fA-F]/, "") } END { print n + 0 }' "$1"
}

printf '%-6s %-4s %10s %10s %8s %10s %10s %8s %12s %12s\n' size bpp glyvex_s lv_s ratio glyvex_KiB lv_KiB ratio glyvex_bytes lv_bytes
for size in 16 24; do
  for bpp in 1 2 4; do
    case $bpp in 1) type=EXT ;; 2) type=EXT_AA2 ;; 4) type=EXT_AA4 ;; esac
    measure g "$GLYVEX" "-createDejaVu Sans,REGULAR,-$size,$type,UC16" -enable0-FFFF,0 -enable20-52F,1 \
      "-saveasg${size}_${bpp}.c,C" -exit
    measure l node "$LVCONV" --font "$FONT" --size "$size" --bpp "$bpp" -r 0x20-0x52F --format lvgl --no-compress \
      --no-prefilter -o "l${size}_${bpp}.c"
    printf '%-6s %-4s %10.3f %10.3f %8.2f %10s %10s %8.2f %12s %12s\n' "$size" "$bpp" "$T_g" "$T_l" \
      "$(awk -v a="$T_l" -v b="$T_g" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$M_g" "$M_l" \
      "$(awk -v a="$M_l" -v b="$M_g" 'BEGIN { print a / b }')" "$(glyvex_bytes "g${size}_${bpp}.c")" "$(lv_bytes "l${size}_${bpp}.c")"
  done
done
echo "(ratio = lv_font_conv / glyvex; aim: time ratio 5 or more)"

if ! fc-list | grep -qi unifont; then
  echo "installing fonts-unifont ..." >&2
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends fonts-unifont >/dev/null 2>&1 || true
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends fonts-unifont >/dev/null 2>&1 || true
  fi
fi
FACE="$(fc-list : family | grep -x -m1 'Unifont' || true)"
if [ -n "$FACE" ]; then
  measure u "$GLYVEX" "-create$FACE,REGULAR,16,EXT,UC16" -saveasbmp.c,C -exit
  printf 'BMP of %s as EXT: %d characters, %.3f s, %s KiB peak, %s bytes of C\n' "$FACE" \
    "$(grep -c '^static GUI_CONST_STORAGE unsigned char ac' bmp.c)" "$T_u" "$M_u" "$(stat -c %s bmp.c)"
else
  echo "no Unifont face available: BMP coverage run skipped"
fi
