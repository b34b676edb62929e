#!/usr/bin/env bash
# Converts the sample application's assets with the three host tools into OUT_DIR:
#   logo.c, logo.dta   Pictor: demo/samples/logo.bmp as a 24-bit C bitmap and a streamed bitmap
#   DejaVu16.c/.xbf    Glyvex: DejaVu Sans 16 px (ASCII, Latin-1, Latin Extended-A, dashes and
#                      quotes) as a 4-bit antialiased C font and as an external binary font
#   greeting.c, next.c, back.c   Textor: UTF-8 texts as C string literals
#   convert.sh BIN_DIR OUT_DIR
set -euo pipefail
BIN="$1"
OUT="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
cd "$OUT"
cp "$HERE/../samples/logo.bmp" logo.bmp
"$BIN/pictor" logo.bmp -convertintorgb "-saveas$OUT/logo.c,1,17" "-saveas$OUT/logo.dta,3,17" -exit \
  || { echo "convert: pictor failed" >&2; cat Pictor.log >&2 2>/dev/null; exit 1; }
RANGES=(-enable0-FFFF,0 -enable20-7E,1 -enableA0-17F,1 -enable2013-203A,1)
"$BIN/glyvex" "-createDejaVu Sans,REGULAR,16,EXT_AA4,UC16" "${RANGES[@]}" "-saveas$OUT/DejaVu16.c,C" -exit
"$BIN/glyvex" "-createDejaVu Sans,REGULAR,16,EXT,UC16" "${RANGES[@]}" "-saveas$OUT/DejaVu16.xbf,XBF" -exit
for t in greeting next back; do
  cp "$HERE/assets/$t.txt" "$t.txt"
  "$BIN/textor" "$t.txt"
done
rm -f logo.bmp greeting.txt next.txt back.txt
