# Cortex-M4 instruction counts for the target benchmarks (sourced, not run):
#
#   . "$ROOT/bench/m4count.sh"
#   m4_link OUT.elf SOURCE.cpp [compiler flags...]   builds a benchmark program for the board
#                                                    against build/target-m4's libraries
#   m4_insns OUT.elf [ARGS...]                       runs it on the emulated board and prints
#                                                    the instructions between BenchMarkStart()
#                                                    and BenchMarkStop(), one line per section
#
# The program marks what it measures by calling the two marker functions of bench/bench_marks.h.
# Needs the target-m4 preset built (libraries and the plugin) and qemu-system-arm.
M4_BUILD=${M4_BUILD:-$ROOT/build/target-m4}

m4_available() {
  command -v qemu-system-arm >/dev/null 2>&1 && command -v arm-none-eabi-g++ >/dev/null 2>&1 &&
    [ -f "$M4_BUILD/libinsncount.so" ] && [ -f "$M4_BUILD/target/libnuvel_target.a" ]
}

m4_link() {
  out=$1; src=$2; shift 2
  flags="-mcpu=cortex-m4 -mthumb -mfloat-abi=soft -ffunction-sections -fdata-sections -O2"
  arm-none-eabi-gcc $flags -c "$ROOT/target/board/m4_startup.c" -o "$out.start.o"
  arm-none-eabi-gcc $flags -c "$ROOT/target/board/m4_semihost.c" -o "$out.semi.o"
  arm-none-eabi-g++ $flags -std=gnu++17 -fno-exceptions -fno-rtti -D_GNU_SOURCE -DNUVEL_ON_BOARD=1 \
    -I"$ROOT/bench" -I"$ROOT/target/corelib" -I"$ROOT/target/testbench" -I"$ROOT/target/GUI/DisplayDriver" \
    $(for d in "$ROOT"/target/GUI/DisplayDriver/*/; do printf ' -I%s' "${d%/}"; done) \
    -I"$ROOT/target/GUI/MemDev" -I"$ROOT/target/GUI/Core" -I"$ROOT/target/GUI/Kivo" \
    "$@" -o "$out" "$out.start.o" "$out.semi.o" "$src" \
    "$M4_BUILD/target/libnuvel_target.a" "$M4_BUILD/target/libnuvel_testbench.a" \
    "$M4_BUILD/target/libnuvel_corelib.a" \
    -nostartfiles -T "$ROOT/target/board/mps2_an386.ld" -Wl,--gc-sections -Wl,--no-warn-rwx-segments
}

m4_insns() {
  elf=$1; shift
  start=$(arm-none-eabi-nm "$elf" | awk '$3 == "BenchMarkStart" { print "0x" $1 }')
  stop=$(arm-none-eabi-nm "$elf" | awk '$3 == "BenchMarkStop" { print "0x" $1 }')
  [ -n "$start" ] && [ -n "$stop" ] || { echo "m4_insns: $elf has no bench markers" >&2; return 1; }
  NUVEL_QEMU_PLUGIN="$M4_BUILD/libinsncount.so,start=$start,stop=$stop,out=$elf.count" \
    "$ROOT/target/board/run-m4" "$elf" "$@" >/dev/null || return 1
  awk '$1 == "insncount" { print $2 }' "$elf.count"
}
