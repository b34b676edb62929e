#!/usr/bin/env bash
# Takes the README's screenshot of the Pictor window: a corpus photo opened, zoomed in twice,
# on a virtual X display (xvfb-run), saved as pictor/doc/window.png.
#   pictor/doc/screenshot.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/host}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cp "$ROOT/testdata/jpeg/libjpeg-turbo/testorig.jpg" "$WORK/photo.jpg"
cat > "$WORK/shot.sh" <<INNER
set -e
cd "$WORK"
"$BUILD/bin/pictor" photo.jpg &
PID=\$!
sleep 2
W=\$(xdotool search --sync --onlyvisible --name "Pictor" | head -1)
xdotool windowfocus --sync "\$W"
for i in \$(seq 20); do xdotool key ctrl+plus; done
sleep 1
import -window root -crop 1500x800+50+50 +repage "$WORK/window.png"
kill \$PID
INNER
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x900x24" bash "$WORK/shot.sh"
convert "$WORK/window.png" -colors 256 PNG8:"$ROOT/pictor/doc/window.png"
echo "pictor/doc/window.png: $(stat -c %s "$ROOT/pictor/doc/window.png") bytes"
