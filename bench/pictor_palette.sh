#!/usr/bin/env bash
# Best palette against pngquant and ImageMagick, in the same run, on three generated
# photographic images of 2048 x 2048 (a plasma fractal, a blurred noisy plasma and a corpus
# JPEG scaled up):
#   256 colours: pictor -convertintobestpalette, pngquant --speed 3 --nofs 256,
#                convert +dither -colors 256
#    16 colours: pictor -reducecolors16, pngquant --speed 3 --nofs 16, convert +dither -colors 16
# each from PNG to an 8-bit palette file: pictor and ImageMagick write an uncompressed Windows
# bitmap (so that PNG compression levels do not decide the race), pngquant can only write PNG.
# Prints the wall times, the time ratio of each peer to pictor and the PSNR of each result
# against the source (compare -metric PSNR). Aim: pictor faster than both and its PSNR within
# 1 dB of the better peer.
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

printf '%-7s %4s | %8s %7s | %8s %7s %6s | %8s %7s %6s | %s\n' image cols pictor PSNR pngquant PSNR ratio magick PSNR ratio "PSNR gap"
for img in plasma noisy photo; do
  for n in 256 16; do
    if [ "$n" = 256 ]; then opt=-convertintobestpalette; else opt=-reducecolors16; fi
    tp=$(seconds "$PICTOR" "$img.png" "$opt" "-saveasp_${img}_$n,2" -exit)
    tq=$(seconds pngquant --speed 3 --nofs --force --output "q_${img}_$n.png" "$n" "$img.png")
    tm=$(seconds /usr/bin/convert "$img.png" +dither -colors "$n" -type Palette "BMP3:m_${img}_$n.bmp")
    pp=$(psnr "$img.png" "p_${img}_$n.bmp")
    pq=$(psnr "$img.png" "q_${img}_$n.png")
    pm=$(psnr "$img.png" "m_${img}_$n.bmp")
    awk -v img="$img" -v n="$n" -v tp="$tp" -v tq="$tq" -v tm="$tm" -v pp="$pp" -v pq="$pq" -v pm="$pm" 'BEGIN {
      best = (pq > pm) ? pq : pm
      printf "%-7s %4s | %7.3fs %7.2f | %7.3fs %7.2f %6.2f | %7.3fs %7.2f %6.2f | %+.2f dB\n",
        img, n, tp, pp, tq, pq, tq / tp, tm, pm, tm / tp, pp - best }'
  done
done
echo "(ratio = peer time / pictor time: above 1 means pictor is faster; PSNR gap = pictor - better peer, aim >= -1)"

./palbench palette pal8666.png
printf '\nFloyd-Steinberg to 8666\n'
for img in plasma noisy photo; do
  tp=$(seconds ./palbench dither "$img.png" "d_$img.bmp")
  tm=$(seconds /usr/bin/convert "$img.png" -dither FloydSteinberg -remap pal8666.png -type Palette "BMP3:dm_$img.bmp")
  awk -v img="$img" -v tp="$tp" -v tm="$tm" \
    'BEGIN { printf "%-7s pictor %7.3fs  magick %7.3fs  ratio %.2f\n", img, tp, tm, tm / tp }'
done
