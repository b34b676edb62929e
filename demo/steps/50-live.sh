#!/usr/bin/env bash
# The live preview: the sample's screen description (a copy of demo/app/app.toml with its
# assets) shown by the simulation with --live; the demo edits a colour in the file and the
# screens are rebuilt within a second. With a display, nuvelview shows it there and follows
# the edit; headless (no DISPLAY), nuvelview runs on a virtual display and a screenshot of the
# layer before and after the edit goes to build/demo/live/.
set -euo pipefail
OUT="$NUVEL_DEMO_OUT/live"
SIMBIN="${NUVEL_TARGET_I386:-$NUVEL_ROOT/build/target-i386}/bin/nuvel_sample_sim"
[ -x "$SIMBIN" ] || { echo "Live: $SIMBIN is missing; build the target-i386 preset first" >&2; exit 1; }
rm -rf "$OUT"
mkdir -p "$OUT/app"
cp -r "$NUVEL_ROOT/demo/app/app.toml" "$NUVEL_ROOT/demo/app/assets" "$OUT/app/"
export NUVEL_SIM_PREFIX="live$$_"
export XDG_CONFIG_HOME="$OUT/config"
LOG="$OUT/simulation.log"
"$SIMBIN" --live "$OUT/app/app.toml" --scenor "$NUVEL_BIN/scenor" > "$LOG" 2>&1 &
SIM=$!
trap 'kill "$SIM" 2>/dev/null || true; wait "$SIM" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q ready "$LOG" && break; sleep 0.1; done
grep -q ready "$LOG" || { echo "Live: the simulation did not start" >&2; cat "$LOG" >&2; exit 1; }
echo "Live: the simulation follows $OUT/app/app.toml (pid $SIM)"

# The edit: the home screen's header colour, #205080 -> #A02040.
cat > "$OUT/edit.sh" <<EDIT
set -e
before=\$(grep -c '^screens rebuilt' "$LOG" || true)
sed -i '0,/color = "#205080"/s//color = "#A02040"/' "$OUT/app/app.toml"
for _ in \$(seq 40); do
  [ "\$(grep -c '^screens rebuilt' "$LOG" || true)" -gt "\$before" ] && exit 0
  sleep 0.05
done
echo "Live: the screens were not rebuilt within 2 s" >&2
exit 1
EDIT

# With a display, unless the demo runs headless.
if [ "${NUVEL_DEMO_HEADLESS:-0}" = 0 ] && [ -n "${DISPLAY:-}" ]; then
  "$NUVEL_BIN/nuvelview" > "$OUT/nuvelview.log" 2>&1 &
  VIEW=$!
  echo "Live: nuvelview shows the simulation; the header colour changes in 3 s"
  sleep 3
  bash "$OUT/edit.sh"
  echo "Live: edited and rebuilt; the viewer closes in 3 s"
  sleep 3
  kill -TERM "$VIEW" 2>/dev/null || true
  wait "$VIEW" 2>/dev/null || true
else
  cat > "$OUT/shot.sh" <<SHOT
set -e
QT_QPA_PLATFORM=xcb "$NUVEL_BIN/nuvelview" > "$OUT/nuvelview.log" 2>&1 &
VIEW=\$!
trap 'kill \$VIEW 2>/dev/null || true' EXIT
ORG=""
for _ in \$(seq 60); do
  sleep 0.25
  import -window root "$OUT/probe.png" 2>/dev/null || continue
  ORG="\$(convert "$OUT/probe.png" txt:- | grep -m1 -i '#205080' | cut -d: -f1 || true)"
  [ -n "\$ORG" ] && break
done
rm -f "$OUT/probe.png"
[ -n "\$ORG" ] || { echo "Live: the viewer did not show the simulation" >&2; exit 1; }
import -window root -crop "320x240+\${ORG%,*}+\${ORG#*,}" +repage "$OUT/before.png"
bash "$OUT/edit.sh"
sleep 0.6
import -window root -crop "320x240+\${ORG%,*}+\${ORG#*,}" +repage "$OUT/after.png"
SHOT
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$OUT/shot.sh"
  rm -f "$OUT/shot.sh"
  echo "Live: screenshots before and after the edit: $OUT/before.png, $OUT/after.png"
fi
rm -f "$OUT/edit.sh"
kill -TERM "$SIM"
wait "$SIM" || true
trap - EXIT
grep -q ended "$LOG" || { echo "Live: the simulation did not end cleanly" >&2; exit 1; }
echo "Live: the simulation's log is $LOG"
