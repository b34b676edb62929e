#!/usr/bin/env bash
# Makes the README's pictures of the window on a virtual display with a window manager (Xvfb
# 1600 x 1000 + openbox), each cut to the window's frame:
#   window.png   glyvex "-createDejaVu Sans,REGULAR,24,EXT_AA4,UC16", a click into the character view
#   dialogs.png  the generation options, the font dialog, Options > Logging and the question
#                before unsaved changes are lost (after Tab and 1), side by side
#   cmdhelp.png  Help > CMD Options
#   glyvex/ui/screenshot.sh [BIN_DIR] [OUT_DIR]   (defaults build/host/bin, glyvex/ui)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
OUT="$(realpath -m "${2:-$ROOT/glyvex/ui}")"
WORK="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM=xcb
cd "$WORK"
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$WORK/display")"
openbox --sm-disable >/dev/null 2>&1 &
sleep 0.5

# The frame of the active window, cut out of the screen into $1.
shot() {
  sleep 0.8
  local id x y w h l r t b
  id=$(xdotool getactivewindow)
  x=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$id" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$id" | sed -n 's/.*Height: *//p')
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$1"
}

"$BIN/glyvex" "-createDejaVu Sans,REGULAR,24,EXT_AA4,UC16" 2>/dev/null &
id=$(xdotool search --sync --onlyvisible --name "Glyvex.*Untitled" | head -1)
xdotool windowactivate --sync "$id"
sleep 1
read -r cx cy < <(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left [XY]: *//p' | paste -sd' ')
xdotool mousemove $((cx + 90)) $((cy + 470)) click 1
shot "$OUT/window.png"
xdotool key ctrl+n; shot "$WORK/d1.png"
xdotool key Return; shot "$WORK/d2.png"
xdotool key Escape; sleep 0.4
xdotool key alt+o; sleep 0.3; xdotool key l; shot "$WORK/d3.png"
xdotool key Escape; sleep 0.4
xdotool key 1; sleep 0.2; xdotool key alt+f; sleep 0.3; xdotool key x; shot "$WORK/d4.png"
xdotool key Escape; sleep 0.4
xdotool key alt+h; sleep 0.3; xdotool key c; shot "$OUT/cmdhelp.png"
montage "$WORK"/d[1-4].png -tile 4x1 -geometry +12+12 -background white "$OUT/dialogs.png"
echo "$OUT/window.png $OUT/dialogs.png $OUT/cmdhelp.png"
