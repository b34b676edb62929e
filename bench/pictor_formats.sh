#!/usr/bin/env bash
# Pictor's GIF codec and PNG I/O against peers, in the same run, on a 2048 x 2048 image of
# 256 colours:
#   GIF decode: pictor loading the GIF (decode + best palette) vs giflib's gif2rgb and
#               ImageMagick (convert to raw RGB); the reader takes screens up to 2000 x 2000,
#               so the decode runs on the 2000 x 2000 crop of the picture;
#   GIF encode: pictor saving a 256-colour BMP as GIF (BMP load and palette step included; the
#               load alone is measured and subtracted) vs giflib's giftool (re-encodes the GIF:
#               decode + encode) and ImageMagick (BMP to GIF); output sizes compared;
#   PNG:        pictor loading and saving a 2048 x 2048 RGBA PNG (a smooth picture with an
#               alpha gradient) vs ImageMagick. Pictor compresses at zlib level 9 with
#               libpng's adaptive filters; ImageMagick's default is level 7, so the save is
#               also timed against ImageMagick at level 9 with adaptive filters (filter 5):
#               nearly all of the save time is zlib's level-9 match search, not rows or filters.
# Ratios above 1 mean pictor is faster (time) or smaller (size).
#   bench/pictor_formats.sh [BIN_DIR]   (default build/host/bin)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
BIN="$(cd "$BIN" 2>/dev/null && pwd || echo "$BIN")"
PICTOR="$BIN/pictor"
[ -x "$PICTOR" ] || { echo "no pictor in $BIN (build the host preset first)" >&2; exit 1; }
for t in /usr/bin/convert /usr/bin/gif2rgb /usr/bin/giftool; do
  [ -x "$t" ] || { echo "$t missing" >&2; exit 1; }
done
WORK="$(mktemp -d /tmp/nuvel-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cd "$WORK"

/usr/bin/convert -size 2048x2048 gradient:navy-orange -attenuate 0.6 +noise Uniform \
  +dither -colors 256 -type Palette BMP3:in.bmp
/usr/bin/convert in.bmp in.gif
/usr/bin/convert in.bmp -crop 2000x2000+0+0 +repage in2000.gif
/usr/bin/convert rose: -resize 2048x2048! \( -size 2048x2048 gradient: \) -compose CopyOpacity -composite \
  PNG32:in.png
/usr/bin/convert -size 1x1 xc:red tiny.gif

seconds() {  # best of three wall times of a command, in seconds
  local best="" t0 t1 t
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}
size() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

t_start=$(seconds "$PICTOR" tiny.gif -exit)
t_pd=$(seconds "$PICTOR" in2000.gif -exit)
t_gd=$(seconds /usr/bin/gif2rgb -1 -o gif2rgb.rgb in2000.gif)
t_md=$(seconds /usr/bin/convert in2000.gif RGB:magick.rgb)
t_bmp=$(seconds "$PICTOR" in.bmp -exit)
t_pe=$(seconds "$PICTOR" in.bmp -saveasout.gif,4 -exit)
t_pe_net=$(awk -v a="$t_pe" -v b="$t_bmp" 'BEGIN { d = a - b; if (d < 0.0001) d = 0.0001; printf "%.4f", d }')
t_ge=$(seconds sh -c '/usr/bin/giftool < in.gif > giftool.gif')
t_me=$(seconds /usr/bin/convert in.bmp magick.gif)
t_pl=$(seconds "$PICTOR" in.png -exit)
t_ml=$(seconds /usr/bin/convert in.png RGBA:magick.rgba)
t_ps=$(seconds "$PICTOR" in.png -saveasout.png,5 -exit)
t_ms=$(seconds /usr/bin/convert in.png PNG32:magick.png)
t_ms9=$(seconds /usr/bin/convert in.png -define png:compression-level=9 -define png:compression-filter=5 \
  -define png:compression-strategy=0 PNG32:magick9.png)

printf 'pictor start-up (1 x 1 GIF loaded): %.3f s, included in the pictor times below\n' "$t_start"
echo "GIF 256 colours: decode 2000 x 2000 ($(size in2000.gif) bytes), encode 2048 x 2048"
printf '  decode  pictor %.3f s   gif2rgb %.3f s (ratio %s)   magick %.3f s (ratio %s)\n' \
  "$t_pd" "$t_gd" "$(ratio "$t_gd" "$t_pd")" "$t_md" "$(ratio "$t_md" "$t_pd")"
printf '  encode  pictor %.3f s (%.3f s with the BMP load)   giftool %.3f s (ratio %s)   magick %.3f s (ratio %s)\n' \
  "$t_pe_net" "$t_pe" "$t_ge" "$(ratio "$t_ge" "$t_pe_net")" "$t_me" "$(ratio "$t_me" "$t_pe_net")"
printf '  size    pictor %s   giftool %s (ratio %s)   magick %s (ratio %s)\n' \
  "$(size out.gif)" "$(size giftool.gif)" "$(ratio "$(size giftool.gif)" "$(size out.gif)")" \
  "$(size magick.gif)" "$(ratio "$(size magick.gif)" "$(size out.gif)")"
echo "PNG 2048 x 2048 RGBA picture (input $(size in.png) bytes)"
printf '  load    pictor %.3f s   magick %.3f s (ratio %s)\n' "$t_pl" "$t_ml" "$(ratio "$t_ml" "$t_pl")"
printf '  save    pictor %.3f s (load included)   magick %.3f s (ratio %s)\n' "$t_ps" "$t_ms" "$(ratio "$t_ms" "$t_ps")"
printf '  save    at level 9: magick %.3f s (ratio %s)\n' "$t_ms9" "$(ratio "$t_ms9" "$t_ps")"
printf '  size    pictor %s   magick %s (ratio %s)   magick level 9 %s (ratio %s)\n' "$(size out.png)" \
  "$(size magick.png)" "$(ratio "$(size magick.png)" "$(size out.png)")" "$(size magick9.png)" \
  "$(ratio "$(size magick9.png)" "$(size out.png)")"
