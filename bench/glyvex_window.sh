#!/usr/bin/env bash
# The Glyvex window, in one run:
#  - Page Down through a generated full-plane DejaVu Sans font (EXT, 16 pixels, every group
#    shown) in the default window, offscreen and on a real X server with a window manager
#    (Xvfb + openbox, when installed): a step is the key, the paint and flush of the views and,
#    on X, a round trip to the server (its part, "server", included). Passes: first visit at
#    key-repeat pace (33 ms between keys: idle time renders the next page ahead), the same
#    from the glyph cache, first visit back to back without render-ahead, cache back to back,
#    and the reference of converting every cell on every paint. "cpu" is the program's own
#    thread time: where wall time is far above it the machine (other processes) took the core.
#    Aim: every step under 8 ms on X.
#  - Loading GNU Unifont's BDF (from xfonts-unifont through pcf2bdf) through Load 'BDF' file,
#    against the plain command-line read of the same file (`glyvex unifont.bdf -exit`).
#    Aim: under 1 s.
#   bench/glyvex_window.sh [BIN_DIR]   (default build/host/bin)
# (glyvex_window_bench glyphs FACE HEIGHT: the cost of rendering each glyph on demand)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
B="$BIN/glyvex_window_bench"
[ -x "$B" ] || { echo "no $B (build the host preset first)" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM=offscreen
cd "$WORK"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "== offscreen"
"$B" pages "DejaVu Sans" 16 2>/dev/null
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  echo "== Xvfb 1600x1000 with openbox"
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & xpid=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  DISPLAY=":$(head -1 "$WORK/display")" openbox --sm-disable >/dev/null 2>&1 & opid=$!
  sleep 0.5
  rm -rf "$XDG_CONFIG_HOME"
  DISPLAY=":$(head -1 "$WORK/display")" QT_QPA_PLATFORM=xcb "$B" pages "DejaVu Sans" 16 2>/dev/null
  kill $opid $xpid 2>/dev/null; wait $opid $xpid 2>/dev/null
else
  echo "no Xvfb/openbox: the X figures skipped (./nuvel deps installs them)"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(offscreen at 48 pixels, where each cell holds more pixels)"
"$B" pages "DejaVu Sans" 48 2>/dev/null
PCF=/usr/share/fonts/X11/misc/unifont.pcf.gz
if [ -f "$PCF" ] && command -v pcf2bdf >/dev/null; then
  pcf2bdf -o unifont.bdf "$PCF"
  best=""
  for i in 1 2 3; do
    line=$("$B" load unifont.bdf 2>/dev/null)
    ms=$(sed -n 's/.*: \([0-9.]*\) ms.*/\1/p' <<<"$line")
    if [ -z "$best" ] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$ms; keep=$line; fi
  done
  echo "$keep   (best of 3)"
  t0=$EPOCHREALTIME
  "$BIN/glyvex" unifont.bdf -exit
  t1=$EPOCHREALTIME
  cli=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  echo "glyvex unifont.bdf -exit (whole program): $cli ms"
  awk -v a="$best" 'BEGIN { printf "Unifont load through the menu: %.2f s   aim: < 1 s\n", a / 1000 }'
else
  echo "no $PCF or pcf2bdf: Unifont load skipped (./nuvel deps installs xfonts-unifont and pcf2bdf)"
fi
