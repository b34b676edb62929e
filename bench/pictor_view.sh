#!/usr/bin/env bash
# Pictor's window: scroll steps at zoom 25 of a 4000 x 4000 true-colour image, against a
# viewer that draws the whole scaled image through QPainter, in the same run: offscreen, and
# on a virtual X display (Xvfb) with a window manager (openbox) when both are installed, where
# each step is also timed with the X server's part (a round trip after the step).
# Goal: every step of the view under 8 ms on the X display, the X server's part included.
# The load of the machine is printed before and after (the figures depend on it).
#   bench/pictor_view.sh [BUILD_DIR] [STEPS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/host}"
STEPS="${2:-200}"
BIN="$BUILD/bin/pictor_view_bench"
[ -x "$BIN" ] || { echo "missing $BIN: build the host preset first" >&2; exit 1; }
export XDG_CONFIG_HOME="$(mktemp -d)"
PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$XDG_CONFIG_HOME"
}
trap cleanup EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "offscreen:"
QT_QPA_PLATFORM=offscreen "$BIN" "$STEPS" 2>/dev/null
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  # A free display number.
  N=90
  while [ -e "/tmp/.X11-unix/X$N" ] || [ -e "/tmp/.X$N-lock" ]; do N=$((N + 1)); done
  Xvfb ":$N" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  PIDS+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$N" ] && break; sleep 0.1; done
  DISPLAY=":$N" openbox >/dev/null 2>&1 &
  PIDS+=($!)
  sleep 1
  echo "X display (Xvfb 1600x1000x24 with openbox):"
  DISPLAY=":$N" QT_QPA_PLATFORM=xcb PICTOR_BENCH_XSERVER_PID="${PIDS[0]}" "$BIN" "$STEPS" 2>/dev/null
else
  echo "(no Xvfb and openbox: the X figures are left out)"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
