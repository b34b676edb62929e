// Colour mixing and rounded division, against hand-worked values.
#include "GUI.h"

#include <gtest/gtest.h>

namespace {

// The intensity weights the first colour and 255 minus it the second, so 255 returns the first and
// 0 the second. The top byte is mixed like the other three.
TEST(CoreMix, MixesEveryByteByIntensity) {
  struct {
    LCD_COLOR c, bk;
    U8 i;
    LCD_COLOR Want;
  } const aCase[] = {
      {0xFFFFFFFF, 0x00000000, 255, 0xFFFFFFFF},
      {0xFFFFFFFF, 0x00000000, 0, 0x00000000},
      {0xFFFFFFFF, 0x00000000, 128, 0x80808080},  // (255 * 128 + 127) / 255 = 128
      {0x00FF8040, 0xFF000000, 64, 0xBF402010},   // FF*191/255=191; 255*64/255=64; 128*64=32; 64*64=16
      {0x12345678, 0x12345678, 77, 0x12345678},   // equal colours stay
      {0x000000FF, 0x0000FF00, 1, 0x0000FE01},    // (255 + 127) / 255 = 1; (255 * 254 + 127) / 255 = 254
  };
  for (const auto &c : aCase) {
    EXPECT_EQ(c.Want, GUI__pfMixColors(c.c, c.bk, c.i)) << std::hex << c.c << " " << c.bk << " " << int(c.i);
  }
}

// Halves go away from zero, so 7 / 2 gives 4 and -7 / 2 gives -4, whichever operand carries the
// sign. A divisor of 0 yields 0. 0x7FFFFFFF / 2 is 1073741823.5, and adding half the divisor in 32
// bits would overflow.
TEST(CoreMix, DivideRoundsToNearest) {
  struct {
    I32 a, r, Want;
  } const aCase[] = {
      {7, 2, 4},   {5, 2, 3},  {4, 3, 1},   {5, 3, 2},   {-7, 2, -4},  {-5, 3, -2}, {7, -2, -4},
      {-7, -2, 4}, {0, 5, 0},  {1, 3, 0},   {2, 3, 1},   {9, 0, 0},
      {0x7FFFFFFF, 2, 0x40000000},  // the sum must not overflow
      {(I32)0x80000000, 1, (I32)0x80000000},
      {1048575, 4096, 256},  // 255.99...
  };
  for (const auto &c : aCase) {
    EXPECT_EQ(c.Want, GUI__DivideRound32(c.a, c.r)) << c.a << " / " << c.r;
  }
}

}  // namespace
