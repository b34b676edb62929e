/*
 * insncount_probe.c: a program whose instruction counts are known by hand, for the test of
 * the instruction-counting plugin. Spin(n) is two instructions per round (subs, bne) plus
 * its return; each measured section calls it between the markers.
 */
#include <stdio.h>
#include <stdlib.h>

__attribute__((noinline)) void BenchMarkStart(void) { __asm__ volatile(""); }
__attribute__((noinline)) void BenchMarkStop(void) { __asm__ volatile(""); }

__attribute__((naked, noinline)) void Spin(int n) {
  __asm__ volatile(
      "1: subs r0, r0, #1\n"
      "   bne 1b\n"
      "   bx lr\n");
  (void)n;
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    int n = atoi(argv[i]);
    BenchMarkStart();
    Spin(n);
    BenchMarkStop();
    printf("spin %d\n", n);
  }
  return 0;
}
