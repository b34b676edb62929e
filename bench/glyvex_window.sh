#!/usr/bin/env bash
# The Glyvex window offscreen, in one run:
#  - Page Down through a generated full-plane DejaVu Sans font (EXT, 16 pixels, every group
#    shown) in the 800 x 640 window: the first visit of each page (its glyphs rendered on
#    demand), the same pages from the glyph cache, and the reference of drawing every cell of
#    the page without caching. Aim: one page under 16 ms.
#  - Loading GNU Unifont's BDF (from xfonts-unifont through pcf2bdf) through Load 'BDF' file,
#    against the plain command-line read of the same file (`glyvex unifont.bdf -exit`).
#    Aim: under 1 s.
#   bench/glyvex_window.sh [BIN_DIR]   (default build/host/bin)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
B="$BIN/glyvex_window_bench"
[ -x "$B" ] || { echo "no $B (build the host preset first)" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM=offscreen
cd "$WORK"
"$B" pages "DejaVu Sans" 16 2>/dev/null
echo "(the same at 48 pixels, where each cell holds more pixels)"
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
