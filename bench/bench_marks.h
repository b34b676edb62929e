/*
 * bench_marks.h: the two marker functions around what a target benchmark measures. On the
 * emulated Cortex-M4 the instruction-counting plugin counts from BenchMarkStart's entry to
 * BenchMarkStop's (bench/m4count.sh); on the PC they cost two calls and nothing else.
 */
#ifndef BENCH_MARKS_H
#define BENCH_MARKS_H

#ifdef __cplusplus
extern "C" {
#endif
/* Different bodies, so no optimisation folds the two into one address. */
static volatile int BenchMarkPhase;
__attribute__((noinline, used)) static void BenchMarkStart(void) { BenchMarkPhase = 1; }
__attribute__((noinline, used)) static void BenchMarkStop(void) { BenchMarkPhase = 2; }
#ifdef __cplusplus
}
#endif

#endif
