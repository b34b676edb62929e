/*
 * The direct-colour conversions of the core (565, 666, 888 and the forms with red high) against
 * the bench's colour reference, over every index and a spread of colours, plus hand-worked
 * values.
 */
#include "BENCH_Color.h"
#include "LCD.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Conv {
  const char *Name;
  const LCD_API_COLOR_CONV *p;
  int r, g, b;
  bool RedHigh;
};

const Conv kAll[] = {
  {"565", &LCD_API_ColorConv_565, 5, 6, 5, false},
  {"M565", &LCD_API_ColorConv_M565, 5, 6, 5, true},
  {"666", &LCD_API_ColorConv_666, 6, 6, 6, false},
  {"M666", &LCD_API_ColorConv_M666, 6, 6, 6, true},
  {"888", &LCD_API_ColorConv_888, 8, 8, 8, false},
  {"M888", &LCD_API_ColorConv_M888, 8, 8, 8, true},
};

TEST(CoreColorConv, MatchesReference) {
  std::mt19937 Rnd(5);
  for (const Conv &c : kAll) {
    const U32 Mask = (1u << (c.r + c.g + c.b)) - 1;
    EXPECT_EQ(Mask, c.p->pfGetIndexMask()) << c.Name;
    for (int n = 0; n < 50000; n++) {
      const LCD_COLOR Color = Rnd() & 0xFFFFFF;
      ASSERT_EQ(BENCH_Color2Index(Color, c.r, c.g, c.b, c.RedHigh), c.p->pfColor2Index(Color))
        << c.Name << " colour " << std::hex << Color;
    }
    const U32 Step = Mask > 0x3FFFF ? 251 : 1;
    for (U32 i = 0; i <= Mask; i += Step) {
      const LCD_COLOR Color = c.p->pfIndex2Color(i);
      ASSERT_EQ(BENCH_Index2Color(i, c.r, c.g, c.b, c.RedHigh), Color) << c.Name << " index " << i;
      ASSERT_EQ(i, c.p->pfColor2Index(Color)) << c.Name << " round trip of " << i;
    }
  }
}

TEST(CoreColorConv, HandWorked) {
  /* 0xAABBGGRR: pure red, green and blue, white. */
  EXPECT_EQ(0xF800u, LCD_API_ColorConv_M565.pfColor2Index(0x0000FF));
  EXPECT_EQ(0x001Fu, LCD_API_ColorConv_565.pfColor2Index(0x0000FF));
  EXPECT_EQ(0x07E0u, LCD_API_ColorConv_565.pfColor2Index(0x00FF00));
  EXPECT_EQ(0xFFFFu, LCD_API_ColorConv_M565.pfColor2Index(0xFFFFFF));
  EXPECT_EQ(0x3F000u, LCD_API_ColorConv_M666.pfColor2Index(0x0000FF));
  EXPECT_EQ(0x563412u, LCD_API_ColorConv_888.pfColor2Index(0x563412));
  EXPECT_EQ(0x123456u, LCD_API_ColorConv_M888.pfColor2Index(0x563412));
  /* 5-bit level 0b10110 back to 8 bits repeats its top bits: 0b10110101. */
  EXPECT_EQ(0xB5u, LCD_API_ColorConv_565.pfIndex2Color(0x16) & 0xFF);
  /* Transparency bits of the colour are ignored. */
  EXPECT_EQ(0xF800u, LCD_API_ColorConv_M565.pfColor2Index(0xFF0000FF));
}

}  // namespace
