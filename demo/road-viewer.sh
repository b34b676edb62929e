#!/usr/bin/env bash
# Runs inside the virtual display of steps/40-road.sh: starts nuvelview, finds the layer's
# image on the screen, clicks the buttons of the sample application with xdotool (press and
# release 150 ms apart, as a hand would) and saves one screenshot of the layer per screen.
#   road-viewer.sh BIN_DIR   (NUVEL_ROAD_OUT, NUVEL_ROAD_LOG set)
set -euo pipefail
BIN="$1"
OUT="$NUVEL_ROAD_OUT"
LOG="$NUVEL_ROAD_LOG"
QT_QPA_PLATFORM=xcb "$BIN/nuvelview" > "$OUT/nuvelview.log" 2>&1 &
VIEW=$!
trap 'kill "$VIEW" 2>/dev/null || true' EXIT

# The layer's top-left pixel: the first screen pixel of the header colour of screen 0
# (0x805020 as 0xBBGGRR, #205080 on the screen) once the viewer shows it.
ORG=""
for _ in $(seq 60); do
  sleep 0.25
  import -window root "$OUT/screens/.probe.png" 2>/dev/null || continue
  ORG="$(convert "$OUT/screens/.probe.png" txt:- | grep -m1 -i '#205080' | cut -d: -f1 || true)"
  [ -n "$ORG" ] && break
done
rm -f "$OUT/screens/.probe.png"
[ -n "$ORG" ] || { echo "Road: the viewer did not show the simulation" >&2; exit 1; }
X0="${ORG%,*}"
Y0="${ORG#*,}"
echo "Road: the viewer shows the layer at $X0,$Y0 of the virtual screen"

shot() {  # shot NAME: the layer's 320 x 240 pixels as the viewer shows them
  sleep 0.4
  import -window root -crop "320x240+$X0+$Y0" +repage "$OUT/screens/$1.png"
  echo "Road: screenshot $OUT/screens/$1.png"
}
wait_screen() {  # wait_screen N BEFORE: until screen N was announced more than BEFORE times
  for _ in $(seq 100); do
    [ "$(grep -c "^screen $1\$" "$LOG" || true)" -gt "$2" ] && return 0
    sleep 0.05
  done
  echo "Road: the simulation did not change to screen $1 (log: $LOG)" >&2
  exit 1
}
click() {  # click X Y: layer coordinates
  xdotool mousemove $((X0 + $1)) $((Y0 + $2))
  sleep 0.1
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.05
  xdotool mousemove $((X0 + 400)) $((Y0 + 300))
}

shot screen0-home
# Home -> text ("Weiter" at 200,180 100x40), text -> picture, picture -> home ("Zurück" at 20,180).
for step in "250 200 1 text" "250 200 2 picture" "70 200 0 home-again"; do
  set -- $step
  before="$(grep -c "^screen $3\$" "$LOG" || true)"
  click "$1" "$2"
  wait_screen "$3" "$before"
  shot "screen$3-$4"
done
kill -TERM "$VIEW"
wait "$VIEW" || true
trap - EXIT
