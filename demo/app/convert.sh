#!/usr/bin/env bash
# Compiles the sample application's screens (app.toml) with scenor into OUT_DIR:
#   sample_screens.c, sample_screens.h   the records of the three screens and their resources:
#                      the logo and the photograph as streamed bitmaps (Pictor's conversion),
#                      DejaVu Sans 16 px as an external binary font (Glyvex), the texts in
#                      German and English (Textor's literals)
#   sample_screens.d   a make rule: the two outputs and every file app.toml reads
#   convert.sh BIN_DIR OUT_DIR
set -euo pipefail
BIN="$1"
OUT="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$OUT"
"$BIN/scenor" "$HERE/app.toml" -o "$OUT" --depfile "$OUT/sample_screens.d"
