#!/usr/bin/env bash
# With a display (and without --headless): the sample application runs in the simulation and
# the real viewer window shows it on the user's display, until the user closes the window or
# presses Enter here. Without a display, or headless, nothing happens.
set -euo pipefail
if [ "${NUVEL_DEMO_HEADLESS:-1}" = 1 ]; then
  echo "Show: headless, no window opened (run ./nuvel demo at a desktop to see the sample live)"
  exit 0
fi
OUT="$NUVEL_DEMO_OUT/show"
SIMEXE="${NUVEL_TARGET_I386:-$NUVEL_ROOT/build/target-i386}/bin/nuvel_sample_sim"
mkdir -p "$OUT"
export NUVEL_SIM_PREFIX="show$$_"
LOG="$OUT/simulation.log"
"$SIMEXE" > "$LOG" 2>&1 &
SIM=$!
VIEW=""
cleanup() {
  [ -n "$VIEW" ] && kill "$VIEW" 2>/dev/null || true
  kill "$SIM" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do grep -q ready "$LOG" && break; sleep 0.1; done
grep -q ready "$LOG" || { echo "Show: the simulation did not start" >&2; cat "$LOG" >&2; exit 1; }
"$NUVEL_BIN/nuvelview" > "$OUT/nuvelview.log" 2>&1 &
VIEW=$!
echo "Show: the viewer shows the running sample application: click the switch and the buttons,"
echo "Show: drag the screens sideways; close the viewer's window or press Enter here to end."
status=""  # the viewer's exit status once it ended by itself
while :; do
  if ! kill -0 "$VIEW" 2>/dev/null; then
    wait "$VIEW" && status=0 || status=$?
    break
  fi
  read -r -t 0.5 _ 2>/dev/null && break
  r=$?
  if [ "$r" -le 128 ]; then
    # End of input (no terminal, nothing more to read): only the window ends the demo.
    wait "$VIEW" && status=0 || status=$?
    break
  fi
done
if [ -n "$status" ] && [ "$status" -ne 0 ]; then
  echo "Show: the viewer ended with status $status:" >&2
  sed 's/^/  /' "$OUT/nuvelview.log" >&2
  exit 1
fi
echo "Show: ended"
