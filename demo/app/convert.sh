#!/usr/bin/env bash
# Converts the sample application's assets with the three host tools into OUT_DIR:
#   logo.dta           Pictor: demo/samples/logo.bmp as a 24-bit streamed bitmap
#   DejaVu16.xbf       Glyvex: DejaVu Sans 16 px (ASCII, Latin-1, Latin Extended-A, dashes and
#                      quotes) as an external binary font of the extended type
#   greeting.c, next.c, back.c   Textor: UTF-8 texts as C string literals
#   logo_dta.c, DejaVu16_xbf.c   the streamed bitmap and the binary font as C byte arrays, so
#                      the application carries them in memory
#   convert.sh BIN_DIR OUT_DIR
set -euo pipefail
BIN="$1"
OUT="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
cd "$OUT"
cp "$HERE/../samples/logo.bmp" logo.bmp
"$BIN/pictor" logo.bmp -convertintorgb "-saveas$OUT/logo.dta,3,17" -exit \
  || { echo "convert: pictor failed" >&2; cat Pictor.log >&2 2>/dev/null; exit 1; }
RANGES=(-enable0-FFFF,0 -enable20-7E,1 -enableA0-17F,1 -enable2013-203A,1)
"$BIN/glyvex" "-createDejaVu Sans,REGULAR,16,EXT,UC16" "${RANGES[@]}" "-saveas$OUT/DejaVu16.xbf,XBF" -exit
for t in greeting next back; do
  cp "$HERE/assets/$t.txt" "$t.txt"
  "$BIN/textor" "$t.txt"
done
# FILE NAME: FILE as "const unsigned char NAME[]" with "const unsigned NAME_Size".
bin2c() {
  {
    echo "/* $1 as bytes (made by demo/app/convert.sh) */"
    echo "const unsigned char $2[] = {"
    od -An -v -tx1 "$1" | awk '{ printf " "; for (i = 1; i <= NF; i++) printf " 0x%s,", $i; print "" }'
    echo "};"
    echo "const unsigned $2_Size = sizeof $2;"
  } > "$1.tmp"
}
bin2c logo.dta acLogo_dta && mv logo.dta.tmp logo_dta.c
bin2c DejaVu16.xbf acDejaVu16_xbf && mv DejaVu16.xbf.tmp DejaVu16_xbf.c
rm -f logo.bmp greeting.txt next.txt back.txt
