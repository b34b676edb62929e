// Record layouts the drivers, the application and generated sources rely on (32-bit target).
#include "GUI.h"

#include <gtest/gtest.h>

#include <cstddef>

// Pins the sizes and field offsets of shared records at compile time, so a moved or inserted
// member stops the build, then checks at run time the numeric codes, the bit-mirror table and the
// byte readers. The offsets assume 4-byte pointers, hence the first assertion: slot n of PORT_API
// lies at 4 * (n - 1).
static_assert(sizeof(void *) == 4, "the target tests run with 32-bit pointers");
static_assert(sizeof(PORT_API) == 104, "PORT_API: 26 pointers");
static_assert(offsetof(PORT_API, pfWrite8_A1) == 4, "slot 2");
static_assert(offsetof(PORT_API, pfWrite16_A0) == 32, "slot 9");
static_assert(offsetof(PORT_API, pfWrite32_A0) == 64, "slot 17");
static_assert(offsetof(PORT_API, pfSpareEntry) == 96, "slot 25");
static_assert(offsetof(PORT_API, pfFlushBus) == 100, "slot 26");
static_assert(sizeof(DEVICE_API) == 52, "class word and 12 operations");
static_assert(offsetof(DEVICE_API, pfDrawBitmap) == 4, "entry 2");
static_assert(offsetof(DEVICE_API, pfGetRect) == 48, "entry 13");
static_assert(sizeof(RECT16) == 8 && offsetof(RECT16, y1) == 6, "RECT16");
static_assert(sizeof(SETORG_INFO) == 8 && offsetof(SETORG_INFO, yPos) == 4, "SETORG_INFO");

TEST(CoreLayout, CodesHaveTheirNumbers) {
  // Spot checks of the wire-level numbers shared with applications.
  EXPECT_EQ(12, PROP_MIRROR_X);
  EXPECT_EQ(14, PROP_SWAP_XY);
  EXPECT_EQ(48, FUNC_EXIT);
  EXPECT_EQ(119, FUNC_INITORIENTATION);
  EXPECT_EQ(3, CMD_SETORG);
  EXPECT_EQ(4, ORIENT_SWAP_XY);
}

TEST(CoreLayout, MirrorTableReversesBits) {
  // Bit i must land at bit 7 - i in all 256 entries, so index 0x06 expects 0x60.
  for (int b = 0; b < 256; b++) {
    int r = 0;
    for (int i = 0; i < 8; i++) {
      if (b & (1 << i)) r |= 0x80 >> i;
    }
    ASSERT_EQ(r, LCD_aMirror[b]) << b;
  }
}

TEST(CoreLayout, ReadersAreLittleEndianAndAdvance) {
  const U8 a[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
  const U8 *p = a;
  // Each read moves p past what it took, 2 bytes and then 4, so the reads depend on their order.
  EXPECT_EQ(0x1234, GUI__Read16(&p));
  EXPECT_EQ(0x12345678u, GUI__Read32(&p));
  EXPECT_EQ(a + 6, p);
}
