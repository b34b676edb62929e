#!/bin/sh
# Pictor's C bitmap source writer against ImageMagick's C header output, in the same run:
# a 4096 x 4096 24-bit BMP converted to C source in FORMAT 8 (565) and FORMAT 16 (8888) by
# pictor, and to a C header by ImageMagick (convert in.bmp out.h). Prints the times, the
# ratio (ImageMagick time / pictor time; above 1 means pictor is faster) and output sizes.
#
#   bench/pictor_csource.sh [path/to/pictor]      (default: build/host/bin/pictor)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PICTOR=${1:-${NUVEL_BIN:-$ROOT/build/host/bin}/pictor}
[ -x "$PICTOR" ] || { echo "pictor not found at $PICTOR (build the host preset first)" >&2; exit 1; }
PICTOR=$(cd "$(dirname "$PICTOR")" && pwd)/$(basename "$PICTOR")
CONVERT=/usr/bin/convert
WORK=$(mktemp -d /tmp/pictor-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

# Test image: smooth fractal colours with noise, so neither tool meets long runs only.
"$CONVERT" -size 4096x4096 -seed 7 plasma:fractal -attenuate 0.3 +noise Uniform -type TrueColor BMP3:"$WORK/in.bmp"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# Best of three runs of a command run in $WORK.
best() {
  best_t=""
  for i in 1 2 3; do
    t0=$(now); (cd "$WORK" && "$@" >/dev/null 2>&1); t1=$(now)
    t=$(elapsed "$t0" "$t1")
    if [ -z "$best_t" ] || awk -v a="$t" -v b="$best_t" 'BEGIN { exit !(a < b) }'; then best_t=$t; fi
  done
  echo "$best_t"
}

t_magick=$(best "$CONVERT" in.bmp magick.h)
s_magick=$(stat -c %s "$WORK/magick.h")
printf "%-34s %8.3f s  %12d bytes\n" "ImageMagick convert in.bmp out.h" "$t_magick" "$s_magick"
for format in 8 16; do
  t=$(best "$PICTOR" in.bmp -saveasout$format.c,1,$format -exit)
  [ -s "$WORK/out$format.c" ] || { echo "pictor wrote no out$format.c" >&2; exit 1; }
  s=$(stat -c %s "$WORK/out$format.c")
  ratio=$(awk -v a="$t_magick" -v b="$t" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
  printf "%-34s %8.3f s  %12d bytes   ratio %s\n" "pictor FORMAT $format" "$t" "$s" "$ratio"
done
