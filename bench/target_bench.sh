# What the target benchmarks share (sourced, not run):
#
#   . "$ROOT/bench/target_bench.sh"
#   tb_setup NAME SOURCE.cpp      checks the target-i386 libraries in $BUILD (default
#                                 build/target-i386), makes the work folder $WORK (removed at
#                                 exit) and builds SOURCE as the 32-bit program $WORK/bench
#   tb_callgrind FUNC TAG ARGS... runs $WORK/bench ARGS under callgrind and prints the
#                                 instructions executed inside FUNC (--toggle-collect)
#
# The Cortex-M4 side (m4_available, m4_link, m4_insns) comes from bench/m4count.sh, sourced here.
BUILD=${BUILD:-$ROOT/build/target-i386}
# The driver headers sit in one folder per family below DisplayDriver/.
TB_DRIVER_INCLUDES=$(for d in "$ROOT"/target/GUI/DisplayDriver/*/; do printf ' -I%s' "${d%/}"; done)
TB_INCLUDES="-I$ROOT/bench -I$ROOT/target/corelib -I$ROOT/target/testbench -I$ROOT/target/GUI/DisplayDriver
  $TB_DRIVER_INCLUDES -I$ROOT/target/GUI/MemDev -I$ROOT/target/GUI/Core -I$ROOT/target/GUI/Kivo"

tb_setup() {
  name=$1 src=$2
  LIB=$BUILD/target
  for l in nuvel_target nuvel_testbench nuvel_corelib; do
    [ -f "$LIB/lib$l.a" ] || { echo "$LIB/lib$l.a not found (build the target-i386 preset first)" >&2; exit 1; }
  done
  WORK=$(mktemp -d "/tmp/$name-bench.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT INT TERM
  # shellcheck disable=SC2086
  g++ -m32 -std=c++17 -O2 -g -o "$WORK/bench" "$src" $TB_INCLUDES \
    "$LIB/libnuvel_target.a" "$LIB/libnuvel_testbench.a" "$LIB/libnuvel_corelib.a"
}

tb_callgrind() {
  func=$1 tag=$2
  shift 2
  valgrind --tool=callgrind --toggle-collect="$func" --callgrind-out-file="$WORK/cg.$tag" \
    "$WORK/bench" "$@" >/dev/null 2>"$WORK/cg.$tag.log" || { cat "$WORK/cg.$tag.log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$WORK/cg.$tag"
}

. "$ROOT/bench/m4count.sh"
