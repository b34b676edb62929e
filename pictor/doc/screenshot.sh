#!/usr/bin/env bash
# Takes the README's screenshots of the Pictor window on a virtual X display with a window
# manager (Xvfb 1600 x 1000 and openbox), frame and title bar included:
#   pictor/doc/window.png    a corpus photo opened, zoomed in ten steps (3.2)
#   pictor/doc/progress.png  a best palette of a 4000 x 4000 image under way, with Cancel
#                            (the middle of the window)
#   pictor/doc/screenshot.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/host}"
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
for tool in Xvfb openbox xdotool xwininfo xprop import convert; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
export XDG_CONFIG_HOME="$WORK/config"
N=91
while [ -e "/tmp/.X11-unix/X$N" ] || [ -e "/tmp/.X$N-lock" ]; do N=$((N + 1)); done
export DISPLAY=":$N" QT_QPA_PLATFORM=xcb
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$N" ] && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 &
PIDS+=($!)
sleep 1

# The frame of the window (client geometry grown by the window manager's extents); with a
# fifth argument WxH only that much of its middle.
shoot() {
  local id="$1" out="$2" part="${3:-}" x y w h l r t b
  x=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$id" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$id" | sed -n 's/.*Height: *//p')
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$WORK/shot.png"
  if [ -n "$part" ]; then
    convert "$WORK/shot.png" -gravity center -crop "$part+0+0" +repage "$WORK/shot.png"
  fi
  convert "$WORK/shot.png" -colors 256 PNG8:"$out"
  echo "$out: $(stat -c %s "$out") bytes"
}
window_of() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  sleep 1
  echo "$id"
}

cp "$ROOT/testdata/jpeg/libjpeg-turbo/testorig.jpg" "$WORK/photo.jpg"
(cd "$WORK" && exec "$BUILD/bin/pictor" photo.jpg) &
PIDS+=($!)
W=$(window_of "photo.jpg")
xdotool windowactivate --sync "$W"
for _ in $(seq 10); do xdotool key ctrl+equal; done
sleep 1
shoot "$W" "$ROOT/pictor/doc/window.png"
kill "${PIDS[-1]}"

convert -size 4000x4000 xc: +noise Random -depth 8 "$WORK/noise.png"
(cd "$WORK" && exec "$BUILD/bin/pictor" noise.png) &
PIDS+=($!)
W=$(window_of "noise.png")
xdotool windowactivate --sync "$W"
xdotool key alt+i; sleep 0.3; xdotool key c; sleep 0.3
xdotool key Up Up Up Return  # Convert to > Best palette
sleep 1.2
shoot "$W" "$ROOT/pictor/doc/progress.png" 560x220
xdotool key Escape
kill "${PIDS[-1]}"
