#!/usr/bin/env bash
# The sample application on the emulated Cortex-M4: the firmware image of the target-m4 tree
# (sample, nuvel_target, evaluation core, board support, the library's colour-controller driver
# over a controller model) and the simulation run the same pointer script (demo/app/road.script:
# the switch, a screen shift, a swipe, the gauge, with times); every board frame is compared with the
# simulation's frame of the same step, and the costs on the target are printed.
set -euo pipefail
OUT="$NUVEL_DEMO_OUT/board"
M4="${NUVEL_TARGET_M4:-$NUVEL_ROOT/build/target-m4}"
I386="${NUVEL_TARGET_I386:-$NUVEL_ROOT/build/target-i386}"
ELF="$M4/target/nuvel_sample_board.elf"
[ -f "$ELF" ] || { echo "Board: $ELF is missing; build it: cmake --build build/target-m4 --target nuvel_sample_board" >&2; exit 1; }
echo "Board: $ELF runs demo/app/road.script on the emulated Cortex-M4 (qemu mps2-an386)"
bash "$NUVEL_ROOT/demo/app/board-road.sh" "$ELF" "$I386/bin/nuvel_sample_sim" "$M4/libinsncount.so" \
  "$NUVEL_ROOT/demo/app/road.script" "$OUT" | sed 's/^/Board: /'
echo "Board: the frames went to $OUT/board (board) and $OUT/sim (simulation), one PPM per step"
