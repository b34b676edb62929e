#!/bin/sh
# Bus traffic of every driver family against the protocol's lower limit: two scripted UIs of
# 60 frames on a 128 x 64 display (bench/target_bus_ui.h: a dashboard with small changes, a list
# redrawn every frame with mostly equal content), each frame in one cache lock, on the test
# bench's controller models. Per table the bus bytes, the lower limit (changed display bytes
# plus, per run of them, the shortest positioning the controller's command set allows; for
# memory-in-pixel displays the changed lines with their framing), their ratio and, beside it,
# the ratio to the changed bytes alone; uncached tables for comparison.
# Aim: every cached table at most 1.5 times its lower limit in both scripts.
#
#   bench/target_bus.sh [target-i386 build dir]      (default: build/target-i386)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/target-i386}
. "$ROOT/bench/target_bench.sh"
tb_setup bus "$ROOT/bench/target_bus_bench.cpp"
"$WORK/bench"
