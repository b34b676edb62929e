#!/usr/bin/env bash
# A folder of N images (default 200; 160 x 120 true-colour PNGs, each a different gradient)
# converted by nuvel_add_bitmap in one CMake project (best palette, 8 bits per pixel, plus their
# compilation), built from clean at 1 and at 4 jobs, RUNS times each; prints median and worst
# wall time per job count.
#   bench/assets_parallel.sh [HOST_BIN] [N] [RUNS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
N="${2:-200}"
RUNS="${3:-3}"
[ -x "$BIN/pictor" ] || { echo "missing $BIN/pictor: build the host preset first" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-assets-bench.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/src/images"
for i in $(seq 1 "$N"); do
  convert -size 160x120 "gradient:rgb($((i % 256)),$((i * 7 % 256)),40)-rgb(20,$((255 - i % 256)),$((i * 3 % 256)))" \
    -type TrueColor "PNG24:$WORK/src/images/img$i.png"
done
cat > "$WORK/src/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.25)
project(assets_bench C)
set(NUVEL_PICTOR "$BIN/pictor")
include("$ROOT/cmake/NuvelAssets.cmake")
add_library(assets STATIC)
target_include_directories(assets PRIVATE "$ROOT/target/corelib")
file(GLOB images CONFIGURE_DEPENDS "\${CMAKE_CURRENT_SOURCE_DIR}/images/*.png")
foreach(image \${images})
  nuvel_add_bitmap(assets "\${image}" PALETTE best FORMAT PAL8)
endforeach()
CM
cmake -S "$WORK/src" -B "$WORK/b" -G Ninja >/dev/null
stats() { sort -n | awk '{ a[NR] = $1 } END { printf "median %.2f s, worst %.2f s", a[int((NR + 1) / 2)], a[NR] }'; }
echo "nuvel_add_bitmap: $N images of 160x120, best palette, PAL8; $(nproc) cores, RUNS=$RUNS"
for target in assets; do
  for j in 1 4; do
    times=""
    for r in $(seq 1 "$RUNS"); do
      cmake --build "$WORK/b" --target clean >/dev/null
      t0=$(date +%s.%N)
      cmake --build "$WORK/b" -j "$j" --target "$target" >/dev/null
      times="$times $(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"
    done
    printf '  %-11s -j%d: %s\n' "$target" "$j" "$(echo $times | tr ' ' '\n' | stats)"
  done
done
