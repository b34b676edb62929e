#!/usr/bin/env bash
# The sample application's pointer script run twice: by the firmware image on the emulated
# Cortex-M4 (with the instruction plugin counting every step) and by the simulation; every
# board frame (the controller model's display memory) is compared pixel for pixel with the
# simulation's frame of the same step (both 24-bit, the same colour conversion M888), and the
# costs on the target are printed.
#   board-road.sh BOARD.elf NUVEL_SAMPLE_SIM LIBINSNCOUNT.so SCRIPT OUT_DIR
# Exit status 0 only when every frame is equal.
set -euo pipefail
ELF="$1" SIM="$2" PLUGIN="$3" SCRIPT="$4" OUT="$5"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for f in "$ELF:the board image" "$PLUGIN:the instruction plugin (target-m4 tree)" \
         "$SIM:the simulation; build the target-i386 preset first: ./nuvel build target-i386"; do
  [ -e "${f%%:*}" ] || { echo "board-road: ${f%%:*} is missing: ${f#*:}" >&2; exit 1; }
done
case "$OUT$SCRIPT" in *" "*) echo "board-road: the board's command line cannot carry blanks: $OUT, $SCRIPT" >&2; exit 1 ;; esac
rm -rf "$OUT"
mkdir -p "$OUT/board" "$OUT/sim"
NM=arm-none-eabi-nm
start=$($NM "$ELF" | awk '$3 == "BenchMarkStart" { print "0x" $1 }')
stop=$($NM "$ELF" | awk '$3 == "BenchMarkStop" { print "0x" $1 }')
# The controller model's code (it stands in for the display, not for the firmware): its address
# ranges from the link map, counted apart by the plugin.
ranges=$(python3 - "${ELF%.elf}.map" <<'PY'
import re, sys
spans = []
cur = None
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"^ (\.text\S*)\s*$", line)
    if m:
        cur = m.group(1); continue
    m = re.match(r"^ (\.text\S*)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", line)
    if m and (m.group(1) or cur):
        lo, n, obj = int(m.group(2), 16), int(m.group(3), 16), m.group(4)
        if n and ("BENCH_Bus" in obj or "FlexColorControllers" in obj):
            spans.append([lo, lo + n])
    cur = None
spans.sort()
merged = []
for lo, hi in spans:
    if merged and lo <= merged[-1][1] + 16:
        merged[-1][1] = max(merged[-1][1], hi)
    else:
        merged.append([lo, hi])
print(",".join("range=0x%x-0x%x" % (lo, hi) for lo, hi in merged[:256]))
PY
)
t0=$(date +%s.%N)
NUVEL_QEMU_PLUGIN="$PLUGIN,start=$start,stop=$stop${ranges:+,$ranges},out=$OUT/insncount.txt" \
  "$ROOT/target/board/run-m4" "$ELF" "$SCRIPT" "$OUT/board" "$OUT/board.log" > "$OUT/board.out" 2>&1 \
  || { echo "board-road: the board image failed:" >&2; cat "$OUT/board.out" >&2; exit 1; }
t1=$(date +%s.%N)
NUVEL_SIM_PREFIX="boardroad$$_" "$SIM" --script "$SCRIPT" --frames "$OUT/sim" > "$OUT/sim.out" 2>&1 \
  || { echo "board-road: the simulation failed:" >&2; cat "$OUT/sim.out" >&2; exit 1; }
SIZE=$(arm-none-eabi-size -B "$ELF" | awk 'NR == 2 { print $1, $2, $3 }')
python3 - "$OUT" "$SIZE" "$t0" "$t1" <<'PY'
import os, sys
out, size, secs = sys.argv[1], sys.argv[2].split(), float(sys.argv[4]) - float(sys.argv[3])
steps, heap, live = [], None, None
for line in open(os.path.join(out, "board.log")):
    w = line.split()
    if w[0] == "step":
        steps.append({"i": int(w[1]), "ms": int(w[2]), "action": w[3], "cost": w[4], "bus": int(w[5])})
    elif w[0] == "heap-peak":
        heap = int(w[1])
    elif w[0] == "live-blocks":
        live = int(w[1])
counts = [l.split() for l in open(os.path.join(out, "insncount.txt")) if l.startswith("insncount")]
if len(counts) != len(steps):
    sys.exit("board-road: %d instruction counts for %d steps" % (len(counts), len(steps)))
for s, c in zip(steps, counts):
    s["all"], s["model"] = int(c[1]), int(c[3])
    s["insns"] = s["all"] - s["model"]
equal, bad = 0, []
for s in steps:
    name = "%03d.ppm" % s["i"]
    a = open(os.path.join(out, "board", name), "rb").read()
    b = open(os.path.join(out, "sim", name), "rb").read()
    if a == b:
        equal += 1
    else:
        hdr = len(b"P6\n320 240\n255\n")
        diff = sum(1 for k in range(hdr, min(len(a), len(b)), 3) if a[k:k + 3] != b[k:k + 3])
        bad.append("step %d (%d ms, %s): %d pixels differ" % (s["i"], s["ms"], s["action"], diff))
print("board frames equal simulation frames: %d/%d" % (equal, len(steps)))
for b in bad[:10]:
    print("  " + b)
print("Cost on the Cortex-M4 per step (instructions counted by the board's plugin, without the")
print("controller model's own; frame time = instructions / 168 MHz, ignoring wait states and bus")
print("time; bus bytes = items the driver sent through the controller model's 8-bit bus):")
print("  %-12s %5s %12s %12s %12s %12s" % ("step", "count", "instr. mean", "instr. max", "ms @168MHz", "bus bytes"))
rows = {}
for s in steps:
    if s["cost"] != "-":
        rows.setdefault(s["cost"], []).append(s)
for name, ss in rows.items():
    mean = sum(s["insns"] for s in ss) / len(ss)
    mx = max(s["insns"] for s in ss)
    bus = sum(s["bus"] for s in ss) / len(ss)
    print("  %-12s %5d %12.0f %12d %12.2f %12.0f" % (name, len(ss), mean, mx, mean / 168e3, bus))
print("Firmware image: text %s, data %s, bss %s bytes (with the evaluation core, the C library" % tuple(size))
print("and the controller model); peak heap of the core allocator %d bytes; blocks left after exit %d" % (heap, live))
print("(board run %.1f s of wall time under the emulator)" % secs)
sys.exit(0 if equal == len(steps) else 1)
PY
