#!/bin/sh
# The movie player decoding and drawing a 320 x 240 Motion-JPEG AVI (ffmpeg's test pattern,
# 300 frames) read through the application's read function, in one run:
#  - read-function calls per frame (goal: at most 1.01: one read per frame, one index window
#    per 100 frames),
#  - bytes read per frame against the frame's own bytes + 16 (its "idx1" entry),
#  - frames per second of the player (32-bit build, stb_image decoding, pixels drawn on a
#    32-bit display) beside `ffmpeg -f null` decoding the same file,
#  - instructions per frame of creating and playing: x86 (callgrind, inside BenchPlay) and
#    Cortex-M4 (the emulated board, between the bench marks), when valgrind and the target-m4
#    build are there.
#
#   bench/target_movie.sh [target-i386 build dir]      (default: build/target-i386)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
for t in ffmpeg ffprobe; do
  command -v $t >/dev/null || { echo "$t not installed (./nuvel deps)" >&2; exit 1; }
done
. "$ROOT/bench/target_bench.sh"
tb_setup movie "$ROOT/bench/target_movie_bench.cpp"
MOVIE=$WORK/movie.avi
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 300 -c:v mjpeg -q:v 5 \
  -pix_fmt yuvj420p -an "$MOVIE"
FRAMES=$(ffprobe -v error -select_streams v -show_packets -show_entries packet=size -of csv=p=0 "$MOVIE" \
  | awk '{ n++; s += $1 } END { print n, s }')

set -- $("$WORK/bench" "$MOVIE")
DRAWN=$1 CALLS=$2 BYTES=$3 CCALLS=$4 CBYTES=$5 SECS=$6
T0=$(date +%s.%N)
ffmpeg -v error -i "$MOVIE" -f null - 
T1=$(date +%s.%N)
echo "== 320 x 240 Motion-JPEG, 300 frames, read through the application's read function =="
echo "$FRAMES" | awk -v d="$DRAWN" -v c="$CALLS" -v b="$BYTES" -v cc="$CCALLS" -v cb="$CBYTES" -v s="$SECS" -v t0="$T0" -v t1="$T1" '{
  n = $1; sz = $2
  printf "frames drawn            %d of %d\n", d, n
  printf "read calls per frame    %.4f while playing (goal at most 1.01); %.4f with the %d calls of the creation\n", (c - cc) / (n - 1), c / n, cc
  printf "bytes read per frame    %.1f   (frame + 16 = %.1f; ratio %.4f); creation read %d bytes\n", b / n, sz / n + 16, (b / n) / (sz / n + 16), cb
  printf "player frames/s         %.0f\n", d / s
  printf "ffmpeg -f null frames/s %.0f\n", n / (t1 - t0)
  printf "player / ffmpeg         %.2f\n", (d / s) / (n / (t1 - t0))
}'

# Instructions per frame, x86 and Cortex-M4.
N=$(echo "$FRAMES" | awk '{ print $1 }')
if command -v valgrind >/dev/null; then
  X86=$(tb_callgrind BenchPlay play "$MOVIE")
  awk -v i="$X86" -v n="$N" 'BEGIN { printf "instructions per frame  %.0f (x86, callgrind)\n", i / n }'
fi
if m4_available && m4_link "$WORK/bench.elf" "$ROOT/bench/target_movie_bench.cpp" 2>"$WORK/m4.log"; then
  M4=$(m4_insns "$WORK/bench.elf" "$MOVIE")
  awk -v i="$M4" -v n="$N" 'BEGIN { printf "instructions per frame  %.0f (Cortex-M4, emulated board)\n", i / n }'
else
  echo "(Cortex-M4 counts skipped: build the target-m4 preset and install qemu-system-arm)" >&2
fi
