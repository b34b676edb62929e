#!/usr/bin/env bash
# The Glyvex window on a real X server with a window manager (Xvfb + openbox), as a user meets
# it: a fresh start is framed and centred with its title bar on the 1600 x 1000 screen; at
# QT_SCALE_FACTOR=2 it is no larger than the screen; a moved and resized window opens there
# again in the next run. Skipped (exit 77) when Xvfb, openbox or the X tools are missing.
#   placement.sh GLYVEX
set -uo pipefail
GLYVEX="$1"
for t in Xvfb openbox xdotool xwininfo xprop; do
  command -v "$t" >/dev/null || { echo "SKIP: $t missing (./nuvel deps installs it)"; exit 77; }
done
WORK="$(mktemp -d /tmp/glyvex-xwin-XXXXXX)"
XPID="" OPID="" GPID=""
cleanup() {
  for p in $GPID $OPID $XPID; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XPID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -1 "$WORK/display")" QT_QPA_PLATFORM=xcb
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
OPID=$!
sleep 0.5
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# Starts glyvex with a font (extra environment in $@) and waits for its framed main window.
start() {
  env "$@" XDG_CONFIG_HOME="$WORK/config" "$GLYVEX" "-createDejaVu Sans,REGULAR,16,EXT,UC16" >/dev/null 2>&1 &
  GPID=$!
  WID=""
  for _ in $(seq 100); do
    WID=$(xdotool search --onlyvisible --name "Glyvex.*Untitled" 2>/dev/null | head -1)
    if [ -n "$WID" ] && xprop -id "$WID" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then break; fi
    sleep 0.1
  done
  [ -n "$WID" ] || { fail "no window"; return 1; }
  settle
}
# Frame of the window: FX FY FW FH (screen pixels), from the client area and the frame extents.
frame() {
  local x y w h l r t b
  x=$(xwininfo -id "$WID" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$WID" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$WID" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$WID" | sed -n 's/.*Height: *//p')
  read -r l r t b < <(xprop -id "$WID" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
  FX=$((x - l)) FY=$((y - t)) FW=$((w + l + r)) FH=$((h + t + b)) TOP=$t CW=$w CH=$h
}
# Waits until the frame has stopped moving: the program's own check after the window manager
# framed it, or the window manager's move, may come late on a loaded machine. The frame must
# read the same twice, 0.5 s apart (at most 15 s).
settle() {
  local last="" now
  sleep 0.6
  for _ in $(seq 30); do
    frame
    now="$FX,$FY ${FW}x$FH"
    [ "$now" = "$last" ] && return 0
    last="$now"
    sleep 0.5
  done
}
stop() {
  xdotool key --window "$WID" alt+F4 2>/dev/null
  for _ in $(seq 150); do kill -0 "$GPID" 2>/dev/null || break; sleep 0.1; done
  kill "$GPID" 2>/dev/null
  wait "$GPID" 2>/dev/null
  GPID=""
}

# 1. A fresh start: framed, title bar on the screen, centred.
start || exit 1
frame
echo "fresh: frame $FX,$FY ${FW}x$FH (title bar $TOP px)"
[ "$TOP" -gt 0 ] || fail "no title bar from the window manager"
[ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le 1600 ] && [ $((FY + FH)) -le 1000 ] || fail "frame off the screen"
[ "$FY" -gt 0 ] || fail "frame at the top edge: not centred"
dx=$((FX - (1600 - FX - FW))); dy=$((FY - (1000 - FY - FH)))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "not centred (left-right $dx, top-bottom $dy)"

# 2. Moved and resized, closed: the next run opens there.
xdotool windowsize "$WID" 1000 700 windowmove "$WID" 200 150
for _ in $(seq 150); do
  sleep 0.1
  frame
  [ "$CW" = 1000 ] && [ "$CH" = 700 ] && [ "$FX" -lt 300 ] && break
done
settle
want="$FX,$FY ${CW}x$CH"
stop
start || exit 1
frame
echo "again: frame $FX,$FY ${CW}x$CH (was $want)"
[ "$FX,$FY ${CW}x$CH" = "$want" ] || fail "placement not kept: $FX,$FY ${CW}x$CH, want $want"
stop

# 3. Scale factor 2 on a fresh start: the screen is 800 x 500 of the window's pixels.
rm -rf "$WORK/config"
start QT_SCALE_FACTOR=2 || exit 1
frame
echo "scale 2: frame $FX,$FY ${FW}x$FH"
[ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le 1600 ] && [ $((FY + FH)) -le 1000 ] || fail "scale 2: frame larger than the screen"
stop

[ "$fails" -eq 0 ] && echo "placement: all passed"
exit $((fails > 0))
