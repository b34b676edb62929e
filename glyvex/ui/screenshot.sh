#!/usr/bin/env bash
# Makes the README's picture of the window: glyvex with a generated DejaVu Sans (EXT_AA4, 24
# pixels) on a virtual display, the character view focused by a click that put the pixel cursor on the clicked pixel.
#   glyvex/ui/screenshot.sh [BIN_DIR] [OUT.png]   (defaults build/host/bin, glyvex/ui/window.png)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
OUT="$(realpath -m "${2:-$ROOT/glyvex/ui/window.png}")"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK" QT_QPA_PLATFORM=xcb
cd "$WORK"
xvfb-run -a -s "-screen 0 800x640x24" bash -c '
  "$0" "-createDejaVu Sans,REGULAR,24,EXT_AA4,UC16" 2>/dev/null & pid=$!
  sleep 2
  xdotool mousemove 90 470 click 1
  sleep 0.5
  import -window root "$1"
  kill $pid' "$BIN/glyvex" "$OUT"
echo "$OUT"
