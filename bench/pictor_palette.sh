#!/usr/bin/env bash
# Best palette against pngquant and ImageMagick, in the same run, on three generated
# photographic images of 2048 x 2048 (a plasma fractal, a blurred noisy plasma and a corpus
# JPEG scaled up):
# and ImageMagick's rose, wizard and logo pictures, at 256, 64 and 16 colours:
#   pictor -convertintobestpalette (256) or -reducecolors<N>, as prescribed (octree) and with
#   -refinepalette1 (k-means after the octree); pngquant --speed 3 --nofs N;
#   convert +dither -colors N
# each from PNG to an 8-bit palette file: pictor and ImageMagick write an uncompressed Windows
# bitmap (so that PNG compression levels do not decide the race), pngquant can only write PNG.
# Prints the wall times, the time ratio of each peer to pictor and the PSNR of each result
# against the source (compare -metric PSNR). Aims: refined pictor within 0.5 dB of pngquant
# (or better) and faster than pngquant --speed 3.
# Then Floyd-Steinberg dithering to the fixed 8666 palette (through a small driver over the
# library, PNG in, bitmap out) against convert -dither FloydSteinberg -remap <the same 8666
# palette> (bitmap out): time ratio.
#   bench/pictor_palette.sh [BUILD_DIR]   (default build/host; needs pictor and libpictor_core.a)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build/host}" && pwd)"  # absolute: the runs happen in a work folder
PICTOR="$BUILD/bin/pictor"
[ -x "$PICTOR" ] || { echo "no pictor in $BUILD/bin (build the host preset first)" >&2; exit 1; }
command -v pngquant >/dev/null || { echo "pngquant missing: ./nuvel deps installs it" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-palbench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cd "$WORK"

g++ -std=c++20 -O2 -I"$ROOT/pictor/src" -o palbench "$ROOT/bench/pictor_palette_bench.cpp" \
  "$BUILD/pictor/libpictor_core.a" "$BUILD/platform/libplatform_settings.a" \
  "$BUILD/platform/progress/libplatform_progress.a" \
  $(pkg-config --libs Qt6Gui Qt6Core libpng libjpeg)

# Inputs: 8-bit RGB PNG without gamma or colour-space chunks, so every reader sees the same values.
PNGOPT=(-strip -define png:exclude-chunks=gAMA,cHRM,sRGB,bKGD,date,time -type TrueColor -depth 8)
/usr/bin/convert -seed 1 -size 2048x2048 plasma:fractal "${PNGOPT[@]}" PNG24:plasma.png
/usr/bin/convert -seed 7 -size 2048x2048 plasma:tomato-steelblue -blur 0x3 -attenuate 0.4 +noise Gaussian \
  "${PNGOPT[@]}" PNG24:noisy.png
/usr/bin/convert "$ROOT/testdata/jpeg/libjpeg-turbo/testorig.jpg" -resize '2048x2048!' \
  -attenuate 0.2 +noise Gaussian "${PNGOPT[@]}" PNG24:photo.png

seconds() {  # run a command, print its wall time in seconds
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
psnr() { /usr/bin/compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{ printf "%.2f", $1 }' || true; }

# ImageMagick's built-in pictures as further inputs (full size, 8-bit RGB).
for b in rose wizard logo; do
  /usr/bin/convert "$b:" -alpha off "${PNGOPT[@]}" "PNG24:$b.png"
done

# Both modes of pictor (octree as prescribed; refined with -refinepalette1) against both peers.
printf '%-7s %4s | %8s %6s | %8s %6s | %8s %6s %6s | %8s %6s | %s\n' image cols octree PSNR refined PSNR \
  pngquant PSNR ratio magick PSNR "refined - pngquant"
for img in plasma noisy photo rose wizard logo; do
  for n in 256 64 16; do
    if [ "$n" = 256 ]; then opt=-convertintobestpalette; else opt="-reducecolors$n"; fi
    tp=$(seconds "$PICTOR" "$img.png" "$opt" "-saveasp_${img}_$n,2" -exit)
    tr=$(seconds "$PICTOR" "$img.png" -refinepalette1 "$opt" "-saveasr_${img}_$n,2" -exit)
    tq=$(seconds pngquant --speed 3 --nofs --force --output "q_${img}_$n.png" "$n" "$img.png")
    tm=$(seconds /usr/bin/convert "$img.png" +dither -colors "$n" -type Palette "BMP3:m_${img}_$n.bmp")
    pp=$(psnr "$img.png" "p_${img}_$n.bmp")
    pr=$(psnr "$img.png" "r_${img}_$n.bmp")
    pq=$(psnr "$img.png" "q_${img}_$n.png")
    pm=$(psnr "$img.png" "m_${img}_$n.bmp")
    awk -v img="$img" -v n="$n" -v tp="$tp" -v tr="$tr" -v tq="$tq" -v tm="$tm" -v pp="$pp" -v pr="$pr" \
        -v pq="$pq" -v pm="$pm" 'BEGIN {
      printf "%-7s %4s | %7.3fs %6.2f | %7.3fs %6.2f | %7.3fs %6.2f %6.2f | %7.3fs %6.2f | %+.2f dB\n",
        img, n, tp, pp, tr, pr, tq, pq, tq / tr, tm, pm, pr - pq }'
  done
done
echo "(ratio = pngquant time / refined pictor time: above 1 means pictor is faster;"
echo " aims: refined within 0.5 dB of pngquant --nofs or better, and faster than pngquant --speed 3)"

./palbench palette pal8666.png
printf '\nFloyd-Steinberg to 8666\n'
for img in plasma noisy photo; do
  tp=$(seconds ./palbench dither "$img.png" "d_$img.bmp")
  tm=$(seconds /usr/bin/convert "$img.png" -dither FloydSteinberg -remap pal8666.png -type Palette "BMP3:dm_$img.bmp")
  awk -v img="$img" -v tp="$tp" -v tm="$tm" \
    'BEGIN { printf "%-7s pictor %7.3fs  magick %7.3fs  ratio %.2f\n", img, tp, tm, tm / tp }'
done
