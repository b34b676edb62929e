#!/usr/bin/env bash
# Glyvex binary and C font formats on a large font: the whole Basic Multilingual Plane of GNU
# Unifont (Debian's fonts-unifont, installed with apt-get when missing; without it the
# installed face with the largest file) generated as EXT at 16 pixels, then, each the best of
# three runs:
#   - reading the XBF file, and reading and writing it again (write = difference),
#   - reading the C source, against gcc -fsyntax-only on the same file in the same run,
# net of glyvex's own start-up (glyvex -exit). Goals: C read at least 5 times faster than gcc's
# syntax check; XBF read under 100 ms.
#   bench/glyvex_formats.sh [BIN_DIR]   (default build/host/bin)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/host/bin}"
GLYVEX="$BIN/glyvex"
[ -x "$GLYVEX" ] || { echo "no glyvex in $BIN (build the host preset first)" >&2; exit 1; }
WORK="$(mktemp -d /tmp/nuvel-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
cd "$WORK"

if ! fc-list : family | grep -qx 'Unifont'; then
  echo "installing fonts-unifont ..." >&2
  SUDO=(); [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 -qq install -y \
    --no-install-recommends fonts-unifont >/dev/null 2>&1 || true
fi
FACE="$(fc-list : family | grep -x -m1 'Unifont' || true)"
if [ -z "$FACE" ]; then
  BIG="$(fc-list : file | sed 's/: *$//' | xargs -d '\n' ls -S 2>/dev/null | head -1)"
  FACE="$(fc-query -f '%{family[0]}\n' "$BIG" | head -1)"
  echo "Unifont not available: using the largest installed face, $FACE" >&2
fi

now() { date +%s.%N; }
best() {  # best NAME CMD...: best wall time of 3 runs in seconds, into T_<NAME>
  local name="$1"; shift
  local b="" i s e t
  for i in 1 2 3; do
    s=$(now)
    "$@" >"$WORK/$name.out" 2>&1 || { cat "$WORK/$name.out" >&2; exit 1; }
    e=$(now)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')
    if [ -z "$b" ] || awk -v a="$t" -v b="$b" 'BEGIN { exit !(a < b) }'; then b="$t"; fi
  done
  printf -v "T_$name" '%s' "$b"
}
ms() { awk -v a="$1" -v b="${2:-0}" 'BEGIN { printf "%.1f", (a - b) * 1000 }'; }

"$GLYVEX" "-create$FACE,REGULAR,16,EXT,UC16" -saveasbmp.c,C -saveasbmp.xbf,XBF -exit
CHARS=$(grep -c '^static GUI_CONST_STORAGE unsigned char ac' bmp.c)
printf '%s as EXT, 16 px: %d characters; C source %d bytes, XBF %d bytes\n' "$FACE" "$CHARS" \
  "$(stat -c %s bmp.c)" "$(stat -c %s bmp.xbf)"

best start "$GLYVEX" -exit
best xbf "$GLYVEX" bmp.xbf -exit
best xbfw "$GLYVEX" bmp.xbf -saveasw.xbf,XBF -exit
cmp -s bmp.xbf w.xbf || { echo "XBF written again differs from the first" >&2; exit 1; }
best c "$GLYVEX" bmp.c -exit
best gcc gcc -fsyntax-only -I "$ROOT/target/corelib" bmp.c

printf '%-28s %10s\n' step ms
printf '%-28s %10s\n' "glyvex start-up" "$(ms "$T_start")"
printf '%-28s %10s   (goal: under 100 ms)\n' "XBF read" "$(ms "$T_xbf" "$T_start")"
printf '%-28s %10s\n' "XBF write" "$(ms "$T_xbfw" "$T_xbf")"
printf '%-28s %10s\n' "C read" "$(ms "$T_c" "$T_start")"
printf '%-28s %10s\n' "gcc -fsyntax-only" "$(ms "$T_gcc")"
printf 'ratio gcc / C read: %s   (goal: 5 or more)\n' \
  "$(awk -v g="$T_gcc" -v c="$T_c" -v s="$T_start" 'BEGIN { printf "%.1f", g / (c - s) }')"
