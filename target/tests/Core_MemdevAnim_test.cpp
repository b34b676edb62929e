// Static devices of windows, rotation and fading of 32-bit memory devices (stand-in core).
#include "GUI.h"

#include <gtest/gtest.h>

namespace {

// Checks rotation, fading and static window devices by comparing single pixels with values
// computed in the tests. The fixture links a 64 x 48 32-bit memory device as the display and
// counts allocated blocks around each test. Rotation and fading work on devices that Make fills
// from a function and Pix reads back; the static-device test instead lets the window manager run
// the paint callbacks and inspects the devices that result.
class CoreMemdevAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the display device exists, so the comparison in TearDown also covers that
    // device.
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pDisplay = GUI_MEMDEV_CreateDevice(64, 48, 32, &LCD_API_ColorConv_M888);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_pDisplay));
    GUI_SelectLayer(0);
    LCD_SetClipRectMax();
  }
  void TearDown() override {
    // Windows go before the display they paint on, and the count is compared last. The
    // static-device test deletes nothing itself, so the count matches only if its windows and
    // devices are released here.
    WM_Exit();
    GUI_MEMDEV_DeleteDevice(m_pDisplay);
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  // A 32-bit device at (x0, y0) whose pixel (i, j) is f(i, j).
  GUI_MEMDEV_Handle Make(int x0, int y0, int w, int h, U32 (*f)(int, int)) {
    GUI_MEMDEV_Handle hMem = GUI_MEMDEV_CreateFixed32(x0, y0, w, h);
    for (int j = 0; j < h; j++) {
      for (int i = 0; i < w; i++) {
        Pix(hMem, x0 + i, y0 + j) = f(i, j);
      }
    }
    return hMem;
  }
  static U32 &Pix(GUI_MEMDEV_Handle hMem, int x, int y) {  // screen coordinates
    GUI_MEMDEV *r = GUI_MEMDEV__GetRecord(hMem);
    // The row offset is in bytes, so it is added before the cast to U32. Nothing checks the range:
    // x and y must lie inside the device.
    return ((U32 *)(r->pData + (size_t)(y - r->y0) * r->BytesPerLine))[x - r->x0];
  }
  int m_Live = 0;
  DEVICE *m_pDisplay = nullptr;
};

// Gives each pixel of the small test pictures its own value, so a wrong source position shows: (2,
// 1) yields 0x030233. The top byte stays 0.
U32 Src(int i, int j) { return 0x010000u * (U32)(i + 1) + 0x100u * (U32)(j + 1) + 0x33; }
U32 Fill(int, int) { return 0x00111111; }

TEST_F(CoreMemdevAnim, RotateTurnsAndScalesAboutTheCentre) {
  struct {
    const char *pWhat;
    // Angle 1000 is a half turn and 500 a quarter; Mag 1000 is full size.
    int w, h, Angle, Mag;
    // For the quarter turn of a 4 x 4 picture, destination (0, 0) takes source (3, 0), the top
    // right corner. At half size, destination columns 2 to 5 take source columns 1, 3, 5 and 7.
    int (*fi)(int i, int j, int w, int h);  // source column of destination pixel (i, j)
    int (*fj)(int i, int j, int w, int h);
    int xIn0, xIn1, yIn0, yIn1;            // covered part, relative to (x, y), exclusive end
  } const aCase[] = {
      {"identity", 6, 4, 0, 1000, [](int i, int, int, int) { return i; },
       [](int, int j, int, int) { return j; }, 0, 6, 0, 4},
      {"half turn", 6, 4, 1000, 1000, [](int i, int, int w, int) { return w - 1 - i; },
       [](int, int j, int, int h) { return h - 1 - j; }, 0, 6, 0, 4},
      {"quarter turn, counter-clockwise", 4, 4, 500, 1000,
       [](int, int j, int w, int) { return w - 1 - j; }, [](int i, int, int, int) { return i; },
       0, 4, 0, 4},
      {"half size: every other pixel", 8, 8, 0, 500, [](int i, int, int, int) { return 2 * (i - 2) + 1; },
       [](int, int j, int, int) { return 2 * (j - 2) + 1; }, 2, 6, 2, 6},
  };
  for (const auto &c : aCase) {
    GUI_MEMDEV_Handle hSrc = Make(0, 0, c.w, c.h, Src);
    GUI_MEMDEV_Handle hDst = Make(0, 0, 20, 20, Fill);
    GUI_MEMDEV__Rotate(hSrc, hDst, 5, 7, c.Angle, c.Mag, 0xFF000000);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 20; x++) {
        int i = x - 5, j = y - 7;
        bool In = i >= c.xIn0 && i < c.xIn1 && j >= c.yIn0 && j < c.yIn1;
        // Covered pixels are expected with the top byte set, which Src leaves 0; the others must
        // still hold Fill's value, so a write outside the picture fails too.
        U32 Want = In ? (Src(c.fi(i, j, c.w, c.h), c.fj(i, j, c.w, c.h)) | 0xFF000000) : 0x00111111;
        ASSERT_EQ(Want, Pix(hDst, x, y)) << c.pWhat << " at " << x << "," << y;
      }
    }
    GUI_MEMDEV__Rotate(hSrc, hDst, 0, 0, 0, 0, 0);  // magnification 0: nothing
    EXPECT_EQ(0x00111111u, Pix(hDst, 0, 0));
    GUI_MEMDEV_Delete(hSrc);
    GUI_MEMDEV_Delete(hDst);
  }
}

TEST_F(CoreMemdevAnim, FadeMixesEveryByte) {
  GUI_MEMDEV_Handle hWin = Make(10, 10, 4, 3, [](int, int) -> U32 { return 0x00FF8040u; });
  GUI_MEMDEV_Handle hBk = Make(0, 0, 64, 48, [](int, int) -> U32 { return 0x00204060u; });
  GUI_MEMDEV_Handle hDst = Make(10, 10, 4, 3, Fill);
  for (int I : {0, 1, 128, 255}) {
    GUI_MEMDEV__FadeDeviceEx(hWin, hBk, hDst, I, 10, 10);
    U32 Want = 0;
    for (int k = 0; k < 24; k += 8) {
      U32 a = (0xFF8040u >> k) & 0xFF, b = (0x204060u >> k) & 0xFF;
      // Adding 127 rounds to the nearest value. The lowest byte at I = 128 is (64 * 128 + 96 * 127
      // + 127) / 255 = 80; I = 0 gives the background exactly and 255 the window.
      Want |= ((a * I + b * (255 - I) + 127) / 255) << k;
    }
    EXPECT_EQ(Want, Pix(hDst, 11, 12)) << I;
  }
  // The window device placed elsewhere: where it does not reach, the background shows.
  GUI_MEMDEV__FadeDeviceEx(hWin, hBk, hDst, 255, 12, 10);
  EXPECT_EQ(0x00204060u, Pix(hDst, 11, 10));
  EXPECT_EQ(0x00FF8040u, Pix(hDst, 12, 10));
  GUI_MEMDEV_Delete(hWin);
  GUI_MEMDEV_Delete(hBk);
  GUI_MEMDEV_Delete(hDst);
}

void cbRed(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_PAINT) {
    // Drawing colours keep red in the low byte, but the device's pixels keep it in bits 16 to 23,
    // so this red reads back as 0xFF0000.
    GUI_SetBkColor(0x0000FF);
    GUI_Clear();
    GUI_SetColor(0x00FF00);
    GUI_DrawPixel(0, 0);  // window coordinates
  }
}
void cbBlue(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_PAINT) {
    GUI_SetBkColor(0xFF0000);
    GUI_Clear();
  }
}

TEST_F(CoreMemdevAnim, StaticDeviceHoldsWhatTheWindowAndItsChildrenPaint) {
  WM_SetDesktopColor(0x808080);
  WM_HWIN a = WM_CreateWindow(10, 8, 20, 10, WM_CF_SHOW, cbRed, 0);
  // The position is relative to a, so the child starts at screen (25, 13), and a's last pixel (29,
  // 17) cuts it off.
  WM_CreateWindowAsChild(15, 5, 10, 10, a, WM_CF_SHOW, cbBlue, 0);  // reaches out of a
  // Created without WM_CF_SHOW over the whole desktop: if it were painted, the desktop's pixel (0,
  // 0) would be blue instead of grey.
  WM_HWIN hidden = WM_CreateWindow(0, 0, 64, 48, 0, cbBlue, 0);
  GUI_MEMDEV_Handle h = GUI_MEMDEV__CreateStatic(a);
  ASSERT_NE(0, h);
  EXPECT_EQ(h, GUI_MEMDEV_GetWindowDevice(a));
  EXPECT_EQ(10, GUI_MEMDEV_GetXPos(h));
  EXPECT_EQ(20, GUI_MEMDEV_GetXSize(h));
  EXPECT_EQ(0x00FF00u, Pix(h, 10, 8) & 0xFFFFFF);
  EXPECT_EQ(0xFF0000u, Pix(h, 11, 8) & 0xFFFFFF);   // red window
  EXPECT_EQ(0x0000FFu, Pix(h, 29, 17) & 0xFFFFFF);  // blue child, cut at the window's edge
  EXPECT_EQ(0xFF0000u, Pix(h, 24, 17) & 0xFFFFFF);
  // The desktop's: the desktop colour and the visible windows only.
  WM_HWIN hDesk = WM_GetDesktopWindow();
  GUI_MEMDEV_Handle hd = GUI_MEMDEV__CreateStatic(hDesk);
  ASSERT_NE(0, hd);
  EXPECT_EQ(0x808080u, Pix(hd, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(0xFF0000u, Pix(hd, 11, 8) & 0xFFFFFF);
  WM_HideWindow(a);
  GUI_MEMDEV__CreateStatic(hDesk);  // renewed: the old one is freed
  // The handle is fetched again because hd went with the old device. With a hidden, its former
  // place shows the desktop colour.
  EXPECT_EQ(0x808080u, Pix(GUI_MEMDEV_GetWindowDevice(hDesk), 11, 8) & 0xFFFFFF);
  EXPECT_EQ(0, GUI_MEMDEV__CreateStatic(0));
  (void)hidden;
  // The context is as before: no device selected, no offset.
  EXPECT_EQ(0, GUI_MEMDEV_GetSelected());
  EXPECT_EQ(0, GUI_pContext->xOff);
}

}  // namespace
