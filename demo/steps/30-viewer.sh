#!/usr/bin/env bash
# NuvelView against the stand-in simulation: nuvelsim publishes three animated layers (32-bit,
# 8-bit with index 0 transparent, 16-bit with a colour key), nuvelview attaches by itself on a
# virtual X display, and a screenshot of the viewer goes to the demo's output folder.
set -euo pipefail
OUT="$NUVEL_DEMO_OUT/viewer"
mkdir -p "$OUT"
export NUVEL_SIM_PREFIX="demo$$_"
export XDG_CONFIG_HOME="$OUT/config"  # the viewer's settings stay out of the user's

"$NUVEL_BIN/nuvelsim" --layers 3 --size 160x120 --bpp 32,8,16 --trans 0,2,1 --alpha 0,0,64 \
  > "$OUT/nuvelsim.log" 2>&1 &
SIM=$!
trap 'kill "$SIM" 2>/dev/null || true; wait "$SIM" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q ready "$OUT/nuvelsim.log" && break; sleep 0.1; done
grep -q ready "$OUT/nuvelsim.log" || { echo "Viewer: nuvelsim did not start" >&2; cat "$OUT/nuvelsim.log" >&2; exit 1; }

cat > "$OUT/shot.sh" <<SHOT
set -e
QT_QPA_PLATFORM=xcb "$NUVEL_BIN/nuvelview" > "$OUT/nuvelview.log" 2>&1 &
VIEW=\$!
sleep 2.5
/usr/bin/import -window root -crop 760x430+0+0 +repage "$OUT/nuvelview.png"
kill -TERM \$VIEW
wait \$VIEW
SHOT
echo "Viewer: nuvelsim (pid $SIM) runs 3 layers; nuvelview attaches on a virtual display"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$OUT/shot.sh"
rm -f "$OUT/shot.sh"
kill -TERM "$SIM"
wait "$SIM" || true
trap - EXIT
echo "Viewer: the screenshot went to $OUT/nuvelview.png ($(/usr/bin/identify -format '%wx%h' "$OUT/nuvelview.png"))"
