// Memory devices by handle: creation and its failures, drawing going to the selected device in
// screen coordinates, writing back (opaque, transparent index 0, 32-bit alpha), copying from
// the display, the data pointer, moving and deleting. The display is an 8-bit grey memory
// device linked as layer 0; expected values are worked by hand from the colour rules.
#include "BENCH_Alloc.h"
#include "GUI.h"

#include <gtest/gtest.h>

namespace {

class CoreMemdev : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pLcd = GUI_MEMDEV_CreateDevice(16, 10, 8, &LCD_API_ColorConv_8);
    ASSERT_NE(nullptr, m_pLcd);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_pLcd));
    GUI_Init();
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(0, GUI_MEMDEV_GetSelected());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
    GUI_MEMDEV_DeleteDevice(m_pLcd);
    GUI_Exit();
  }
  LCD_PIXELINDEX Lcd(int x, int y) { return m_pLcd->pDeviceApi->pfGetPixelIndex(m_pLcd, x, y); }
  void FillLcd(LCD_PIXELINDEX Index) {
    GUI_SetColorIndex(Index);
    LCD_FillRect(0, 0, 15, 9);
  }
  DEVICE *m_pLcd = nullptr;
  int m_Live = 0;
};

U32 Pixel32(GUI_MEMDEV_Handle h, int x, int y) {
  const U8 *p = (const U8 *)GUI_MEMDEV_GetDataPtr(h);
  return ((const U32 *)(p + y * GUI_MEMDEV_GetBytesPerLine(h)))[x];
}

TEST_F(CoreMemdev, CreationRefusesBadArgumentsAndFailsCleanly) {
  EXPECT_EQ(0, GUI_MEMDEV_CreateFixed(0, 0, 0, 5, 0, &GUI_MEMDEV_DEVICE_8, &LCD_API_ColorConv_8));
  EXPECT_EQ(0, GUI_MEMDEV_CreateFixed(0, 0, 5, -1, 0, &GUI_MEMDEV_DEVICE_8, &LCD_API_ColorConv_8));
  EXPECT_EQ(0, GUI_MEMDEV_CreateFixed(0, 0, 5, 5, 0, nullptr, &LCD_API_ColorConv_8));
  EXPECT_EQ(0, GUI_MEMDEV_CreateFixed(0, 0, 5, 5, 0, &GUI_MEMDEV_DEVICE_8, nullptr));
  EXPECT_EQ(0, GUI_MEMDEV_CreateFixed32(0x7FF0, 0, 100, 5));  // beyond the 16-bit coordinates
  int n = BENCH_Alloc_ForEachFailure([&](int k) {
    int Live = GUI_ALLOC_GetNumLiveBlocks();
    GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(3, 4, 7, 5);
    if (k) {
      EXPECT_EQ(0, h) << "request " << k << " failed";
      EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
      return;
    }
    ASSERT_NE(0, h);
    EXPECT_EQ(7, GUI_MEMDEV_GetXSize(h));
    EXPECT_EQ(5, GUI_MEMDEV_GetYSize(h));
    EXPECT_EQ(3, GUI_MEMDEV_GetXPos(h));
    EXPECT_EQ(4, GUI_MEMDEV_GetYPos(h));
    EXPECT_EQ(32, GUI_MEMDEV_GetBitsPerPixel(h));
    EXPECT_EQ(28, GUI_MEMDEV_GetBytesPerLine(h));
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 7; x++) EXPECT_EQ(0u, Pixel32(h, x, y));  // cleared: transparent
    GUI_MEMDEV_Delete(h);
    EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  });
  EXPECT_GE(n, 2);
  // Getters of no device.
  EXPECT_EQ(nullptr, GUI_MEMDEV_GetDataPtr(0));
  EXPECT_EQ(0, GUI_MEMDEV_GetXSize(0));
  GUI_MEMDEV_Delete(0);
  GUI_MEMDEV_Write(0);
}

TEST_F(CoreMemdev, DrawingGoesToTheSelectedDeviceInScreenCoordinates) {
  FillLcd(10);
  GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(4, 2, 6, 5);  // covers x 4..9, y 2..6
  ASSERT_NE(0, h);
  EXPECT_EQ(0, GUI_MEMDEV_Select(h));
  EXPECT_EQ(h, GUI_MEMDEV_GetSelected());
  // The clip rectangle is the device's own.
  EXPECT_EQ(4, GUI_pContext->ClipRect.x0);
  EXPECT_EQ(6, GUI_pContext->ClipRect.y1);
  GUI_SetColor(0x0000FF);   // red
  GUI_FillRect(0, 0, 5, 3);  // only x 4..5, y 2..3 lie inside
  GUI_pContext->xOff = 6;
  GUI_SetColor(0x00FF00);
  GUI_DrawPixel(3, 6);       // screen (9, 6): the device's last pixel
  GUI_pContext->xOff = 0;
  EXPECT_EQ(h, GUI_MEMDEV_Select(0));
  for (int y = 0; y < 5; y++) {
    for (int x = 0; x < 6; x++) {
      U32 Want = (x < 2 && y < 2) ? 0xFF0000u : (x == 5 && y == 4) ? 0x00FF00u : 0u;
      EXPECT_EQ(Want, Pixel32(h, x, y)) << x << "," << y;
    }
  }
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 16; x++) ASSERT_EQ(10u, Lcd(x, y)) << "display untouched at " << x << "," << y;
  GUI_MEMDEV_Delete(h);
}

TEST_F(CoreMemdev, WriteConvertsAndHonoursTransparency) {
  struct {
    int Flags;
    U32 aPix[3];       // 32-bit pixels 0xAARRGGBB
    LCD_PIXELINDEX aWant[3];
  } const aCase[] = {
      // Opaque: every pixel through its colour: red = grey 76, white 255, black 0.
      {GUI_MEMDEV_NOTRANS, {0xFFFF0000, 0x00FFFFFF, 0x00000000}, {76, 255, 0}},
      // With transparency: alpha 0 keeps the display (40), 255 replaces, 128 mixes white over
      // grey 40: (255 * 128 + 40 * 127 + 127) / 255 = 148.
      {GUI_MEMDEV_HASTRANS, {0x00FFFFFF, 0xFF0000FF, 0x80FFFFFF}, {40, 29, 148}},
  };
  for (const auto &c : aCase) {
    FillLcd(40);
    GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed(-1, 3, 4, 1, c.Flags, &GUI_MEMDEV_DEVICE_32,
                                                 &LCD_API_ColorConv_M888);
    ASSERT_NE(0, h);
    U32 *p = (U32 *)GUI_MEMDEV_GetDataPtr(h);
    p[0] = 0x00123456;  // at x = -1: off the display
    for (int i = 0; i < 3; i++) p[1 + i] = c.aPix[i];
    GUI_MEMDEV_Write(h);
    for (int i = 0; i < 3; i++) EXPECT_EQ(c.aWant[i], Lcd(i, 3)) << "flags " << c.Flags << " pixel " << i;
    EXPECT_EQ(40u, Lcd(3, 3));
    EXPECT_EQ(40u, Lcd(0, 2));
    // WriteAt places it elsewhere; Write while selected still goes to the display.
    FillLcd(40);
    GUI_MEMDEV_Select(h);
    GUI_MEMDEV_WriteAt(h, 10, 8);
    GUI_MEMDEV_Select(0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(c.aWant[i], Lcd(11 + i, 8));
    EXPECT_EQ(40u, Lcd(10, 3));
    GUI_MEMDEV_Delete(h);
  }
  // 8-bit devices with transparency skip index 0; the clip rectangle limits the write.
  FillLcd(40);
  GUI_MEMDEV_Handle h = GUI_MEMDEV_Create(0, 0, 3, 1);
  ASSERT_NE(0, h);
  EXPECT_EQ(8, GUI_MEMDEV_GetBitsPerPixel(h));
  U8 *p = (U8 *)GUI_MEMDEV_GetDataPtr(h);
  p[0] = 0;
  p[1] = 7;
  p[2] = 9;
  GUI_RECT Clip = {0, 0, 1, 9};
  GUI_SetClipRect(&Clip);
  GUI_MEMDEV_Write(h);
  LCD_SetClipRectMax();
  EXPECT_EQ(40u, Lcd(0, 0));
  EXPECT_EQ(7u, Lcd(1, 0));
  EXPECT_EQ(40u, Lcd(2, 0));
  GUI_MEMDEV_Delete(h);
}

TEST_F(CoreMemdev, CopyFromLcdTakesTheDisplayUnderTheDevice) {
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 16; x++) {
      m_pLcd->pDeviceApi->pfSetPixelIndex(m_pLcd, x, y, (LCD_PIXELINDEX)(x * 16 + y));
    }
  }
  GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(13, -2, 5, 4);  // partly off the display
  ASSERT_NE(0, h);
  U32 *p = (U32 *)GUI_MEMDEV_GetDataPtr(h);
  for (int i = 0; i < 20; i++) p[i] = 0xAB000000;
  GUI_MEMDEV_CopyFromLCD(h);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 5; x++) {
      int sx = 13 + x, sy = -2 + y;
      U32 g = (U32)(sx * 16 + sy);
      U32 Want = (sx < 16 && sy >= 0) ? (g | g << 8 | g << 16) : 0xAB000000;
      EXPECT_EQ(Want, Pixel32(h, x, y)) << x << "," << y;
    }
  }
  // Moved, it writes the copy back where it now lies.
  GUI_MEMDEV_SetOrg(h, 0, 0);
  EXPECT_EQ(0, GUI_MEMDEV_GetXPos(h));
  GUI_MEMDEV_Write(h);
  EXPECT_EQ((LCD_PIXELINDEX)(13 * 16 + 0), Lcd(0, 2));
  EXPECT_EQ((LCD_PIXELINDEX)(15 * 16 + 1), Lcd(2, 3));
  GUI_MEMDEV_Delete(h);
}

TEST_F(CoreMemdev, DeletingTheSelectedDeviceSelectsTheDisplay) {
  GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(0, 0, 2, 2);
  ASSERT_NE(0, h);
  GUI_MEMDEV_Select(h);
  GUI_MEMDEV_Delete(h);
  EXPECT_EQ(0, GUI_MEMDEV_GetSelected());
  EXPECT_EQ(m_pLcd, GUI__GetDrawDevice());
  EXPECT_EQ(15, GUI_pContext->ClipRect.x1);
  GUI_SetColorIndex(3);
  GUI_FillRect(0, 0, 0, 0);
  EXPECT_EQ(3u, Lcd(0, 0));
}

}  // namespace
