#!/usr/bin/env bash
# Pictor C source output against ImageMagick's C header output, in the same run:
# a 4096 x 4096 24-bit bitmap to C source in FORMAT 8 (565) and FORMAT 16 (true colour with
# alpha) with pictor, and to a C header with `convert in.bmp out.h`. Prints times, the ratio
# and the output sizes. Aim: pictor at least 3 times faster.
#   bench/pictor_csource.sh [BIN_DIR]   (default build/host/bin)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
PICTOR="$(cd "$BIN" 2>/dev/null && pwd)/pictor"  # absolute: the runs happen in a work folder
[ -x "$PICTOR" ] || { echo "no pictor in $BIN (build the host preset first)" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cd "$WORK"

/usr/bin/convert -size 4096x4096 gradient:navy-orange -attenuate 0.3 +noise Uniform \
  -type TrueColor BMP3:in.bmp

seconds() {  # run a command, print its wall time in seconds
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

t8=$(seconds "$PICTOR" in.bmp -saveasout8.c,1,8 -exit)
t16=$(seconds "$PICTOR" in.bmp -saveasout16.c,1,16,1 -exit)
tim=$(seconds /usr/bin/convert in.bmp out.h)

size() { stat -c %s "$1"; }
printf 'input      %s bytes (4096 x 4096, 24 bpp)\n' "$(size in.bmp)"
printf 'pictor  8  %7.3f s  %12s bytes\n' "$t8" "$(size out8.c)"
printf 'pictor 16  %7.3f s  %12s bytes\n' "$t16" "$(size out16.c)"
printf 'magick .h  %7.3f s  %12s bytes\n' "$tim" "$(size out.h)"
awk -v m="$tim" -v a="$t8" -v b="$t16" \
  'BEGIN { printf "ratio magick / pictor: FORMAT 8 %.2f, FORMAT 16 %.2f (aim: 3 or more)\n", m / a, m / b }'
