// Image model: row layout, clipping accessors, palette byte layout, copies and the undo ring.
#include "IMAGE.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Image, BytesPerLineFollowsDepth) {
  // Rows are padded to a multiple of 4 bytes, so 5 one-byte pixels take 8. A palette of 2 or 16
  // colours still uses 8 bits per pixel.
  struct { int w; uint32_t colors; uint32_t bpl; } cases[] = {{1, 0, 4}, {1, 2, 4}, {5, 16, 8}, {3, 0, 12}, {4, 256, 4}};
  for (auto c : cases) {
    IMAGE_DATA* p = IMAGE_Create(c.w, 2, c.colors);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->BytesPerLine, c.bpl) << c.w;
    EXPECT_EQ(p->BitsPerPixel, c.colors ? 8u : 32u);
    IMAGE_Delete(p);
  }
}

TEST(Image, BottomUpRowsAndClipping) {
  IMAGE_DATA* p = IMAGE_Create(3, 2, 4);
  IMAGE_SetPixel(p, 0, 0, 3);
  EXPECT_EQ(p->pData[p->BytesPerLine], 3);  // top row is the second row of the buffer
  EXPECT_EQ(p->pData[0], 0);
  // With width 3 and 4-byte rows, an unclipped x of 3 would land in the row's padding byte, and y
  // of -1 just past the buffer. The loop below therefore checks padding too.
  IMAGE_SetPixel(p, 3, 0, 1);
  IMAGE_SetPixel(p, 0, -1, 1);
  EXPECT_EQ(IMAGE_GetPixel(p, 3, 0), 0u);
  EXPECT_EQ(IMAGE_GetPixel(p, 0, -1), 0u);
  for (uint32_t i = 0; i < p->BytesPerLine * 2; i++)
    if (i != p->BytesPerLine) {
      EXPECT_EQ(p->pData[i], 0) << i;
    }
  IMAGE_Delete(p);
}

TEST(Image, PaletteAndPixelByteLayout) {
  IMAGE_DATA* p = IMAGE_Create(1, 1, 2);
  IMAGE_SetPalEntry(p, 1, COLOR_Make(0x33, 0x22, 0x11, 0));
  // Entry 1 sits after the 40-byte header and one 4-byte entry, at offset 44.
  const uint8_t* e = p->pInfo + 40 + 4;
  EXPECT_EQ(e[0], 0x11);
  EXPECT_EQ(e[1], 0x22);
  EXPECT_EQ(e[2], 0x33);
  EXPECT_EQ(e[3], 0x00);
  EXPECT_EQ(IMAGE_GetPalEntry(p, 1), 0x00112233u);
  IMAGE_SetPixel(p, 0, 0, 1);
  EXPECT_EQ(IMAGE_GetColor(p, 0, 0), 0x00112233u);
  // Information block as a Windows BITMAPINFOHEADER.
  EXPECT_EQ(p->pInfo[0], 40);
  EXPECT_EQ(p->pInfo[12], 1);
  EXPECT_EQ(p->pInfo[14], 8);
  EXPECT_EQ(p->pInfo[32], 2);
  IMAGE_Delete(p);

  IMAGE_DATA* t = IMAGE_Create(2, 1, 0);
  IMAGE_SetPixel(t, 1, 0, 0x80112233u);
  // Pixel 1 of a 32-bit row starts at byte 4; with a single row, bottom-up order adds no offset.
  const uint8_t* px = t->pData + 4;
  EXPECT_EQ(px[0], 0x11);
  EXPECT_EQ(px[2], 0x33);
  EXPECT_EQ(px[3], 0x80);
  IMAGE_Delete(t);
}

TEST(Image, CopyKeepsFlagsAndToTrueColorUsesPalette) {
  IMAGE_DATA* p = IMAGE_Create(2, 2, 2);
  p->HasTrans = 1;
  IMAGE_SetPalEntry(p, 0, 0xFF00FF00u);
  IMAGE_SetPalEntry(p, 1, 0x000000FFu);
  IMAGE_SetPixel(p, 1, 1, 1);
  IMAGE_DATA* c = IMAGE_Copy(p);
  EXPECT_EQ(c->HasTrans, 1);
  EXPECT_EQ(c->NumColorsUsed, 0u);
  // Only the result is deleted below, not c, so the test counts on the conversion taking over its
  // argument. An image without a palette comes back as the same pointer.
  IMAGE_DATA* t = IMAGE_ToTrueColor(c);
  EXPECT_EQ(t->NumColors, 0u);
  EXPECT_EQ(t->HasTrans, 0);
  EXPECT_EQ(IMAGE_GetPixel(t, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(IMAGE_GetPixel(t, 1, 1), 0x000000FFu);
  IMAGE_Delete(t);
  IMAGE_DATA* same = IMAGE_Create(1, 1, 0);
  EXPECT_EQ(IMAGE_ToTrueColor(same), same);
  IMAGE_Delete(same);
  IMAGE_Delete(p);
}

TEST(Image, CountColorsIgnoresTransparency) {
  IMAGE_DATA* t = IMAGE_Create(2, 1, 0);
  IMAGE_SetPixel(t, 0, 0, 0x00123456u);
  IMAGE_SetPixel(t, 1, 0, 0x80123456u);
  EXPECT_EQ(IMAGE_CountColors(t), 1u);
  IMAGE_Delete(t);
}

TEST(Image, RefusesBadSizes) {
  EXPECT_EQ(IMAGE_Create(0, 1, 0), nullptr);
  EXPECT_EQ(IMAGE_Create(1, -1, 0), nullptr);
  EXPECT_EQ(IMAGE_Create(1, 1, 257), nullptr);
  // 8193 * 8192 * 4 bytes is 268468224, which is 32768 more than 256 MiB.
  EXPECT_EQ(IMAGE_Create(8193, 8192, 0), nullptr);  // past 256 MiB
}

TEST(Undo, TenSlotsRing) {
  IMAGE_SetCurrent(IMAGE_Create(1, 1, 0));
  // Eleven pushes of the values 0 to 10 overflow ten slots, so 0 is dropped: slot 0 holds the
  // newest, 10, and slot 9 the oldest, 1. Each push must store its own copy, since the next round
  // overwrites the pixel.
  for (uint32_t i = 0; i < 11; i++) {
    IMAGE_SetPixel(IMAGE_pCurrent, 0, 0, i);
    UNDO_Push();
  }
  EXPECT_EQ(IMAGE_GetPixel(UNDO_GetSlot(0), 0, 0), 10u);
  EXPECT_EQ(IMAGE_GetPixel(UNDO_GetSlot(9), 0, 0), 1u);
  for (uint32_t i = 0; i < 10; i++) {
    UNDO_Pop();
    EXPECT_EQ(IMAGE_GetPixel(IMAGE_pCurrent, 0, 0), 10u - i);
  }
  // The ring is empty after ten pops, and another one must leave the current image in place.
  IMAGE_DATA* last = IMAGE_pCurrent;
  UNDO_Pop();
  EXPECT_EQ(IMAGE_pCurrent, last);
  // The current image and the ring outlive the test, so both are emptied here.
  IMAGE_SetCurrent(nullptr);
  UNDO_Clear();
}

TEST(Image, OfferedFormatsInDialogOrder) {
  IMAGE_DATA* p = IMAGE_Create(1, 1, 16);
  int f[40];
  int n = IMAGE_GetOfferedFormats(p, false, f, 40);
  std::vector<int> got(f, f + n);
  // The order is part of the contract: 10 and 11 come before 8 and 9, and 17 before 16.
  EXPECT_EQ(got, (std::vector<int>{4, 5, 6, 7, 19, 20, 21, 22, 23, 24, 10, 11, 8, 9, 12, 13, 17, 16, 29}));
  IMAGE_Delete(p);
  EXPECT_EQ(IMAGE_GetFormatInfo(3), nullptr);
  EXPECT_EQ(IMAGE_GetFormatInfo(14), nullptr);
  EXPECT_EQ(IMAGE_GetFormatInfo(99)->BitsPerPixel, 32);
}
