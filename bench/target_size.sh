#!/bin/sh
# ARM code size of each display driver family in the target-arm archive (arm-none-eabi-size,
# text and data of the family's objects) beside its size before the template internals got
# internal linkage (aim: no family larger), the weak symbols left in the driver objects (aim:
# none), and the page-organised family against its size before its tables shared their pixel
# code: 31056 bytes of text, measured on the same 53 tables at commit 45e956d (aim: at least
# 20% smaller).
#
#   bench/target_size.sh [target-arm build dir]      (default: build/target-arm)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ARMBUILD=${1:-$ROOT/build/target-arm}
A=$ARMBUILD/target/libnuvel_target.a
[ -f "$A" ] || { echo "$A not found (build the target-arm preset first)" >&2; exit 1; }
command -v arm-none-eabi-size >/dev/null || { echo "arm-none-eabi-size not installed" >&2; exit 1; }
echo "== ARM code per driver family (arm-none-eabi-size, text of the family's objects) =="
# Before: text per family at commit c0d3008, when the colour modes, S1D13781 and memory-in-pixel
# still exported their template internals as weak symbols (143 of them); measured with the same
# compiler and flags. No family may be larger now.
arm-none-eabi-size "$A" | awk '
  BEGIN {
    before["page-organised (SPage/)"] = 14353; before["linear-memory (SLin/)"] = 8338
    before["colour controllers (FlexColor/)"] = 10378; before["S1D13781, S1D13748 (S1D137xx/)"] = 5878
    before["memory-in-pixel (SH_MEM/)"] = 5612; before["display cache (DCache/)"] = 1606
    before["SSD1926 (SSD1926/)"] = 4694; before["IST3088 (IST3088/)"] = 2574
  }
  NR > 1 {
    f = $6
    if (f ~ /^GUIDRV_SPage/) fam = "page-organised (SPage/)"
    else if (f ~ /^GUIDRV_SLin/) fam = "linear-memory (SLin/)"
    else if (f ~ /^GUIDRV_FlexColor/) fam = "colour controllers (FlexColor/)"
    else if (f ~ /^GUIDRV_S1D137/) fam = "S1D13781, S1D13748 (S1D137xx/)"
    else if (f ~ /^GUIDRV_SH_MEM/) fam = "memory-in-pixel (SH_MEM/)"
    else if (f ~ /^GUIDRV_DCache/) fam = "display cache (DCache/)"
    else if (f ~ /^GUIDRV_SSD1926/) fam = "SSD1926 (SSD1926/)"
    else if (f ~ /^GUIDRV_IST3088/) fam = "IST3088 (IST3088/)"
    else next
    text[fam] += $1; data[fam] += $2; n[fam]++
  }
  END {
    printf "%-34s %8s %8s %8s %8s %8s\n", "family", "objects", "text", "data", "before", "change"
    grown = 0
    for (f in text) {
      printf "%-34s %8d %8d %8d %8d %+7.1f%%\n", f, n[f], text[f], data[f], before[f], 100 * (text[f] / before[f] - 1)
      if (text[f] > before[f]) grown++
    }
    s = text["page-organised (SPage/)"]
    printf "page-organised: %d bytes of text against %d before its tables shared their pixel code: %.1f%% smaller (aim: at least 20%%)\n", s, 31056, 100 * (1 - s / 31056)
    printf "families larger than before: %d (aim: none)\n", grown
  }'
echo "== weak symbols per driver family (arm-none-eabi-nm; aim: none) =="
arm-none-eabi-nm "$A" | awk '
  /^GUIDRV_.*:$/ { obj = $0; sub(/_[^_]*\.cpp\.obj:$/, "", obj); next }
  /^[^ ]*:$/ { obj = ""; next }
  obj != "" && ($2 == "W" || $2 == "V" || $2 == "u" || $3 == "W" || $3 == "V" || $3 == "u") { weak[obj]++ }
  END { n = 0; for (o in weak) { printf "  %s: %d\n", o, weak[o]; n += weak[o] } printf "weak symbols in driver objects: %d\n", n }'
