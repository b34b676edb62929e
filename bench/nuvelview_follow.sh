#!/usr/bin/env bash
# NuvelView following a 1024 x 768 32-bit layer that nuvelsim redraws every frame at 50 Hz,
# at zoom 1 and 2, on a virtual X display and offscreen. Prints the viewer's CPU time per second
# against the CPU time of copying the same live pixels once per frame from a timer (goal on the
# X display: ratio at most 1.5), and, for reference, against the same number of copies back to
# back (warm caches); then frames and paints per second and the latency from shared memory to
# the screen (median, 90th percentile). The X display runs RUNS times per zoom (the machine's
# load varies), with the median ratio at the end.
#   bench/nuvelview_follow.sh [BUILD_DIR] [SECONDS] [RUNS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/host}"
SECONDS_EACH="${2:-5}"
RUNS="${3:-3}"
BIN="$BUILD/bin"
for p in nuvelsim nuvelview_follow_bench; do
  [ -x "$BIN/$p" ] || { echo "missing $BIN/$p: build the host preset first" >&2; exit 1; }
done
export NUVEL_SIM_PREFIX="bench$$_"
export XDG_CONFIG_HOME="$(mktemp -d)"
"$BIN/nuvelsim" --layers 1 --size 1024x768 --bpp 32 --fps 50 > /dev/null &
SIM=$!
trap 'kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null; rm -rf "$XDG_CONFIG_HOME"' EXIT
sleep 0.5
for zoom in 1 2; do
  ratios=()
  for ((run = 0; run < RUNS; run++)); do
    line="$(QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1200x24" \
      "$BIN/nuvelview_follow_bench" "$zoom" "$SECONDS_EACH" 50 2>/dev/null)"
    echo "X display, $line"
    ratios+=("$(sed -n 's/.*per second, ratio \([0-9.]*\) (warm.*/\1/p' <<<"$line")")
  done
  printf 'X display, zoom %s: median ratio %s of %s runs\n' "$zoom" \
    "$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" "$RUNS"
done
for zoom in 1 2; do
  echo -n "offscreen, "
  QT_QPA_PLATFORM=offscreen "$BIN/nuvelview_follow_bench" "$zoom" "$SECONDS_EACH" 50 2>/dev/null
done
# For reference: the same viewer with a static 16 x 16 layer (polling, timers, window system).
kill "$SIM"; wait "$SIM" 2>/dev/null || true
"$BIN/nuvelsim" --layers 1 --size 16x16 --bpp 32 --fps 0 > /dev/null &
SIM=$!
sleep 0.5
echo -n "baseline, static 16x16 layer: "
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1200x24" \
  "$BIN/nuvelview_follow_bench" 1 "$SECONDS_EACH" 50 2>/dev/null | sed 's/.*viewer \([0-9.]* ms CPU per second\).*/\1/'
