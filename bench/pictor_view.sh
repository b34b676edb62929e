#!/usr/bin/env bash
# Pictor's view: repaint at zoom 25 of a 4000 x 4000 true-colour image after scroll steps,
# against drawing the whole scaled image through QPainter, in the same run, offscreen and on
# a virtual X display.
# Aim: at least 20 times faster than the whole-image draw and under one frame (16 ms).
#   bench/pictor_view.sh [BUILD_DIR] [STEPS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/host}"
BIN="$BUILD/bin/pictor_view_bench"
[ -x "$BIN" ] || { echo "missing $BIN: build the host preset first" >&2; exit 1; }
export XDG_CONFIG_HOME="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
echo "offscreen:"
QT_QPA_PLATFORM=offscreen "$BIN" "${2:-60}" 2>/dev/null
if command -v xvfb-run >/dev/null; then
  echo "X display (xvfb-run):"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$BIN" "${2:-60}" 2>/dev/null
fi
