#!/bin/sh
# ARM code size of each display driver family in the target-arm archive (arm-none-eabi-size,
# text + data of the family's objects), and the page-organised family against its size before
# its tables shared their pixel code: 31056 bytes of text, measured on the same 53 tables at
# commit 45e956d. Aim: at least 20% smaller.
#
#   bench/target_size.sh [target-arm build dir]      (default: build/target-arm)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ARMBUILD=${1:-$ROOT/build/target-arm}
A=$ARMBUILD/target/libnuvel_target.a
[ -f "$A" ] || { echo "$A not found (build the target-arm preset first)" >&2; exit 1; }
command -v arm-none-eabi-size >/dev/null || { echo "arm-none-eabi-size not installed" >&2; exit 1; }
echo "== ARM code per driver family (arm-none-eabi-size) =="
arm-none-eabi-size "$A" | awk -v base=31056 '
  NR > 1 {
    f = $6
    if (f ~ /^GUIDRV_SPage/) fam = "page-organised (GUIDRV_SPage*)"
    else if (f ~ /^GUIDRV_SLin/) fam = "linear-memory (GUIDRV_SLin*)"
    else if (f ~ /^GUIDRV_SSD1926/) fam = "SSD1926 (GUIDRV_SSD1926*)"
    else if (f ~ /^GUIDRV_IST3088/) fam = "IST3088 (GUIDRV_IST3088*)"
    else next
    text[fam] += $1; data[fam] += $2; n[fam]++
  }
  END {
    printf "%-34s %8s %8s %8s\n", "family", "objects", "text", "data"
    for (f in text) printf "%-34s %8d %8d %8d\n", f, n[f], text[f], data[f]
    s = text["page-organised (GUIDRV_SPage*)"]
    printf "page-organised: %d bytes of text against %d before: %.1f%% smaller (aim: at least 20%%)\n", s, base, 100 * (1 - s / base)
  }'
