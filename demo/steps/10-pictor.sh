#!/usr/bin/env bash
# Pictor, the road of an image: a Windows bitmap in, a 16-grey C bitmap source out.
set -euo pipefail
OUT="$NUVEL_DEMO_OUT/pictor"
mkdir -p "$OUT"
cp "$NUVEL_ROOT/demo/samples/logo.bmp" "$OUT/logo.bmp"
cd "$OUT"
rm -f Pictor.log
echo "Pictor: logo.bmp -convertintogray16 -saveas$OUT/logo.c,1,4 -exit"
rc=0
"$NUVEL_BIN/pictor" logo.bmp -convertintogray16 "-saveas$OUT/logo.c,1,4" -exit || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "Pictor failed (exit code $rc):" >&2
  [ -f Pictor.log ] && cat Pictor.log >&2 && echo >&2
  exit 1
fi
echo "Pictor: the C bitmap source went to $OUT/logo.c ($(wc -c < "$OUT/logo.c") bytes)"
grep -m1 -E '^GUI_CONST_STORAGE GUI_BITMAP' "$OUT/logo.c" || true
