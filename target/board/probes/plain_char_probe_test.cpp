/*
 * plain_char_probe_test.cpp: a fixture with a fault that only the board build shows. The
 * reader below keeps a byte of a text in a plain char and takes a negative value for the end
 * marker 0xFF, as code written on a PC often does. Plain char is signed on x86 and unsigned
 * on ARM, so on the board the end marker is never seen and the count runs past it: this test
 * passes in the 32-bit PC build and must fail on the emulated Cortex-M4.
 */
#include <gtest/gtest.h>

namespace {

/* Counts the bytes before the end marker 0xFF (the faulty way: char compared with < 0). */
int CountUntilEnd(const char *p, int Max) {
  int n = 0;
  while (n < Max) {
    char c = p[n];
    if (c < 0) break;  /* meant: c == (char)0xFF */
    n++;
  }
  return n;
}

TEST(PlainCharProbe, EndMarkerStopsTheCount) {
  const char ac[] = { 'a', 'b', 'c', (char)0xFF, 'd', 'e' };
  EXPECT_EQ(3, CountUntilEnd(ac, 6));
}

}  // namespace
