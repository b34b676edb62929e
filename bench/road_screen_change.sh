#!/usr/bin/env bash
# The sample application's screen change in the simulation: frames per second of the shift
# effect at full speed beside a plain copy of a whole frame into the section per frame (same
# run, same frame count); then the viewer's CPU while it follows the application changing screens
# by itself (paced in real time, a change every 600 ms), beside copying the live section once per
# frame, on a virtual X display and offscreen.
#   bench/road_screen_change.sh [HOST_BUILD_DIR] [TARGET_I386_BUILD_DIR] [SECONDS]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HOST="${1:-$ROOT/build/host}"
I386="${2:-$ROOT/build/target-i386}"
SECONDS_EACH="${3:-5}"
SIMBIN="$I386/bin/nuvel_sample_sim"
FOLLOW="$HOST/bin/nuvelview_follow_bench"
[ -x "$SIMBIN" ] || { echo "missing $SIMBIN: build the target-i386 preset first" >&2; exit 1; }
[ -x "$FOLLOW" ] || { echo "missing $FOLLOW: build the host preset first" >&2; exit 1; }
export NUVEL_SIM_PREFIX="roadbench$$_"
export XDG_CONFIG_HOME="$(mktemp -d)"
SIM=""
trap '[ -n "$SIM" ] && { kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null; }; rm -rf "$XDG_CONFIG_HOME"' EXIT

"$SIMBIN" --bench 30 | grep '^screen change'

"$SIMBIN" --cycle 600 > /dev/null &
SIM=$!
sleep 0.5
echo -n "following the screen changes, X display, "
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$FOLLOW" 1 "$SECONDS_EACH" 50 2>/dev/null
echo -n "following the screen changes, offscreen, "
QT_QPA_PLATFORM=offscreen "$FOLLOW" 1 "$SECONDS_EACH" 50 2>/dev/null
