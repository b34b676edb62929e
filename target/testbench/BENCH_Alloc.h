/*
 * BENCH_Alloc: fault injection over a whole scenario. The scenario runs once without faults,
 * which counts its allocation requests n, then n more times with request k (1 to n) failing.
 * The scenario receives k (0 for the clean run) and checks its own results and leaks.
 */
#ifndef BENCH_ALLOC_H
#define BENCH_ALLOC_H

#include <functional>

/* Returns n, the number of allocation requests of the clean run. */
int BENCH_Alloc_ForEachFailure(const std::function<void(int k)> &Scenario);

#endif
