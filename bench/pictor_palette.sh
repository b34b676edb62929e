#!/usr/bin/env bash
# The refined best palette against pngquant in the same run, at 256, 64 and 16 colours, on
# photographs (Debian's mate-backgrounds wallpapers), illustrations (wallpapers drawn as art,
# ImageMagick's wizard and rose) and smooth gradients made here:
#   pictor -refinepalette1 -convertintobestpalette (256) or -reducecolors<N>, PNG in, an
#     uncompressed Windows bitmap out (so that PNG compression does not decide the race);
#   pngquant --nofs --speed 1 N, PNG in, PNG out (it writes nothing else).
# Each time is the median of RUNS runs (default 3) of the whole command, file to file:
#   1 thread: pictor with NUVEL_THREADS=1, pngquant with OMP_NUM_THREADS=1;
#   threads:  both with their default threads (pictor: the processors, at most 8).
# Every row prints its goals:
#   used    entries of pictor's palette that pixels use = the colours asked for (or all the
#           image's colours where it has fewer);
#   dB      refined PSNR - pngquant PSNR >= -0.10 (PSNR by ImageMagick's compare);
#   x1      pngquant time / pictor time on one thread each >= 2;
#   oct     the refined PSNR is not below the octree palette's (pictor without refinement).
# The last line counts the rows that meet every goal. Then Floyd-Steinberg dithering to the
# fixed 8666 palette (a small driver over the library) against ImageMagick.
#   bench/pictor_palette.sh [BUILD_DIR]   (default build/host; needs pictor and libpictor_core.a)
#   RUNS=1 bench/pictor_palette.sh         quicker, noisier times
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build/host}" && pwd)"  # absolute: the runs happen in a work folder
PICTOR="$BUILD/bin/pictor"
RUNS="${RUNS:-3}"
[ -x "$PICTOR" ] || { echo "no pictor in $BUILD/bin (build the host preset first)" >&2; exit 1; }
command -v pngquant >/dev/null || { echo "pngquant missing: ./nuvel deps installs it" >&2; exit 1; }
WALL=/usr/share/backgrounds/mate
[ -d "$WALL" ] || echo "mate-backgrounds is not installed (./nuvel deps installs it): photographs left out" >&2
WORK="$(mktemp -d /tmp/nuvel-palbench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cd "$WORK"

g++ -std=c++20 -O2 -I"$ROOT/pictor/src" -o palbench "$ROOT/bench/pictor_palette_bench.cpp" \
  "$BUILD/pictor/libpictor_core.a" "$BUILD/platform/libplatform_settings.a" \
  "$BUILD/platform/progress/libplatform_progress.a" \
  $(pkg-config --libs Qt6Gui Qt6Core libpng libjpeg) -lpthread

# Inputs: 8-bit RGB PNG without gamma or colour-space chunks, so every reader sees the same values.
PNGOPT=(-strip -define png:exclude-chunks=gAMA,cHRM,sRGB,bKGD,date,time -type TrueColor -depth 8)
IMAGES=()
add() {  # add NAME KIND CONVERT-ARGUMENTS...: the image, transparency flattened onto white
  local name=$1 kind=$2
  shift 2
  /usr/bin/convert "$@" -background white -flatten -alpha off "${PNGOPT[@]}" "PNG24:$name.png" 2>/dev/null || return 0
  IMAGES+=("$name:$kind")
}
if [ -d "$WALL" ]; then
  add dune photo "$WALL/nature/Dune.jpg"
  add ladybird photo "$WALL/nature/LadyBird.jpg"
  add meadow photo "$WALL/nature/GreenMeadow.jpg"
  add raindrops photo "$WALL/nature/RainDrops.jpg"
  add elephants photo "$WALL/abstract/Elephants.jpg"
  add float illustr "$WALL/desktop/Float-into-MATE.png"
  add cold illustr "$WALL/desktop/Ubuntu-Mate-Cold-no-logo.png"
  add flow illustr "$WALL/abstract/Flow.png"
fi
# ImageMagick's small drawings scaled up to the size of real work (below about half a million
# pixels both programs end in a few hundredths of a second, where starting the process and
# decoding the PNG decide the times).
add wizard illustr wizard: -resize 300%
add rose illustr rose: -resize 2000%
add sky gradient -size 1920x1080 gradient:navy-orange -distort SRT 20
add radial gradient -size 1600x1200 radial-gradient:white-darkgreen
add plasma gradient -seed 3 -size 1600x1200 plasma:red-blue -blur 0x12

median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.3f", a[int((NR + 1) / 2)] }'; }
seconds() {  # ENV... -- command: the median wall time of RUNS runs, in seconds
  local envs=() t0 t1 i
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  for ((i = 0; i < RUNS; i++)); do
    t0=$(date +%s.%N)
    env "${envs[@]}" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
  done | median
}
psnr() { /usr/bin/compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{ printf "%.2f", $1 }' || true; }
colours() { /usr/bin/identify -format '%k' "$1"; }

echo "pictor: $(nproc) processors, refinement threads min(processors, 8); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %-8s %9s %4s | %4s %4s | %6s %6s %6s %6s | %7s %7s %5s | %7s %7s %5s | %s\n' \
  image kind size cols used ok octree refind pngq dB p1 q1 x1 pN qN xN goals
total=0
met=0
for entry in "${IMAGES[@]}"; do
  img=${entry%%:*}
  kind=${entry#*:}
  size=$(/usr/bin/identify -format '%wx%h' "$img.png")
  have=$(colours "$img.png")
  for n in 256 64 16; do
    if [ "$n" = 256 ]; then opt=-convertintobestpalette; else opt="-reducecolors$n"; fi
    "$PICTOR" "$img.png" -quiet -refinepalette0 "$opt" "-saveaso_$img,2" -exit >/dev/null 2>&1
    p1=$(seconds NUVEL_THREADS=1 -- "$PICTOR" "$img.png" -quiet -refinepalette1 "$opt" "-saveasr_$img,2" -exit)
    pN=$(seconds -u NUVEL_THREADS -- "$PICTOR" "$img.png" -quiet -refinepalette1 "$opt" "-saveasr_$img,2" -exit)
    q1=$(seconds OMP_NUM_THREADS=1 -- pngquant --speed 1 --nofs --force --output "q_$img.png" "$n" "$img.png")
    qN=$(seconds -u OMP_NUM_THREADS -- pngquant --speed 1 --nofs --force --output "q_$img.png" "$n" "$img.png")
    po=$(psnr "$img.png" "o_$img.bmp")
    pr=$(psnr "$img.png" "r_$img.bmp")
    pq=$(psnr "$img.png" "q_$img.png")
    used=$(colours "r_$img.bmp")
    line=$(awk -v img="$img" -v kind="$kind" -v size="$size" -v n="$n" -v have="$have" -v used="$used" \
        -v po="$po" -v pr="$pr" -v pq="$pq" -v p1="$p1" -v q1="$q1" -v pN="$pN" -v qN="$qN" 'BEGIN {
      want = have < n ? have : n
      okUsed = used == want; okDb = pr - pq >= -0.10; okX1 = q1 / p1 >= 2; okOct = pr >= po
      goals = (okUsed ? "" : " used") (okDb ? "" : " dB") (okX1 ? "" : " x1") (okOct ? "" : " oct")
      printf "%-10s %-8s %9s %4d | %4d %4s | %6.2f %6.2f %6.2f %+6.2f | %6.3fs %6.3fs %5.2f | %6.3fs %6.3fs %5.2f | %s\n",
        img, kind, size, n, used, (okUsed ? "yes" : "NO"), po, pr, pq, pr - pq, p1, q1, q1 / p1, pN, qN, qN / pN,
        goals == "" ? "all met" : "MISSED:" goals }')
    echo "$line"
    total=$((total + 1))
    case "$line" in *"all met") met=$((met + 1)) ;; esac
  done
done
echo "goals met on $met of $total rows (used = colours asked for; dB >= -0.10 against pngquant --nofs --speed 1;"
echo " x1 = pngquant / pictor time on one thread each >= 2; refined not below the octree); xN: both with"
echo " their default threads, for information. Load after: $(cut -d' ' -f1-3 /proc/loadavg)"

./palbench palette pal8666.png
printf '\nFloyd-Steinberg to 8666\n'
for entry in "${IMAGES[@]:0:3}"; do
  img=${entry%%:*}
  tp=$(seconds -- ./palbench dither "$img.png" "d_$img.bmp")
  tm=$(seconds -- /usr/bin/convert "$img.png" -dither FloydSteinberg -remap pal8666.png -type Palette "BMP3:dm_$img.bmp")
  awk -v img="$img" -v tp="$tp" -v tm="$tm" \
    'BEGIN { printf "%-10s pictor %7.3fs  magick %7.3fs  ratio %.2f\n", img, tp, tm, tm / tp }'
done
