// Draw methods of the compressed and true-colour bitmap formats, drawing C files that Pictor
// wrote (data/Core_BitmapMethods_test/, compiled as C) and comparing with the pictures they
// were made from.
#include "GUI.h"

#include <gtest/gtest.h>

extern "C" {
#define BM(n) extern GUI_CONST_STORAGE GUI_BITMAP bm##n;
BM(colors7) BM(colors8) BM(colors9) BM(colors10) BM(colors11) BM(colors12) BM(colors13)
BM(colors15) BM(colors16) BM(colors17) BM(colors19) BM(colors20) BM(colors21) BM(colors22)
BM(colors23) BM(colors24) BM(colors29) BM(alpha16) BM(alpha18) BM(alpha25) BM(alpha26)
BM(alpha27) BM(alpha28) BM(alpha29) BM(road6)
#undef BM
}

namespace {

// The pictures the files were made from.
LCD_COLOR Colors(int x, int y) {  // 0xBBGGRR
  // The three bits of k switch red, green and blue fully on or off, so eight saturated colours
  // occur. Pixel (1, 1) gives k = (1 + 2 + 1) % 8 = 4 and so 0xFF0000, pure blue.
  int k = (x + 2 * y + (x * y) % 3) % 8;
  return ((k & 1) ? 0xFFu : 0) | ((k & 2) ? 0xFF00u : 0) | ((k & 4) ? 0xFF0000u : 0);
}
// Coverage of the pictures with holes: pixel (1, 0) gives 1 % 4 = 1 and is a hole, while column 0
// gives 0 in each row and stays opaque.
bool Opaque(int x, int y) { return (x * y + x) % 4 != 1; }
// One of 16 greys, its level repeated in all six hex digits: pixel (1, 1) gives (3 + 5 + 1) % 16 =
// 9, so 0x999999.
LCD_COLOR Road(int x, int y) { return ((x * 3 + y * 5 + (x * y) % 7) % 16) * 0x111111u; }

// Swaps red and blue to get the index the M888 device stores, worked out here without the
// conversion under test: 0x00FFFF becomes 0xFFFF00.
LCD_PIXELINDEX M888(LCD_COLOR c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

enum KIND { COLORS, ALPHA, MASK, ROAD };

struct CASE {
  const char *pName;
  const GUI_BITMAP *pBitmap;
  KIND Kind;
};

void PrintTo(const CASE &c, std::ostream *os) { *os << c.pName; }

// This is a device index, not a colour. No picture colour, grey level or mask colour converts to
// it, so a pixel left undrawn cannot pass for a drawn one.
const LCD_PIXELINDEX kBackground = 0x123456;
const LCD_COLOR kMaskColor = 0x00FFFF;  // yellow

class CoreBitmapMethods : public ::testing::TestWithParam<CASE> {};

TEST_P(CoreBitmapMethods, DrawsThePictureClipped) {
  const CASE &c = GetParam();
  const GUI_BITMAP *pBm = c.pBitmap;
  ASSERT_NE(nullptr, pBm->pMethods) << c.pName;
  const int W = 13, H = 7;
  // Each offset gets a fresh device. With {-2, -1} the picture's first two columns and first row
  // are cut off, and device pixel (0, 0) must show picture pixel (2, 1).
  const int aOff[][2] = {{0, 0}, {-2, -1}, {5, 3}};
  for (const auto &Off : aOff) {
    DEVICE *p = GUI_MEMDEV_CreateDevice(W, H, 32, &LCD_API_ColorConv_M888);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(0, GUI_DEVICE_Link(p));
    GUI_SelectLayer(0);
    GUI_SetBkColorIndex(kBackground);
    GUI_Clear();
    // The MASK picture carries coverage only and takes its colour from here; the other kinds must
    // come out the same whatever is set.
    GUI_SetColor(kMaskColor);
    GUI_DrawBitmap(pBm, Off[0], Off[1]);
    for (int y = 0; y < H; y++) {
      for (int x = 0; x < W; x++) {
        int sx = x - Off[0], sy = y - Off[1];
        LCD_PIXELINDEX Want = kBackground;
        // Pixels beyond the picture keep the background as their wanted value, so drawing past its
        // edges fails too.
        if (sx >= 0 && sy >= 0 && sx < pBm->XSize && sy < pBm->YSize) {
          switch (c.Kind) {
            case COLORS: Want = M888(Colors(sx, sy)); break;
            case ALPHA: Want = Opaque(sx, sy) ? M888(Colors(sx, sy)) : kBackground; break;
            case MASK: Want = Opaque(sx, sy) ? M888(kMaskColor) : kBackground; break;
            case ROAD: Want = M888(Road(sx, sy)); break;
          }
        }
        ASSERT_EQ(Want, p->pDeviceApi->pfGetPixelIndex(p, x, y))
            << c.pName << " at offset " << Off[0] << "," << Off[1] << " pixel " << x << "," << y;
      }
    }
    GUI_MEMDEV_DeleteDevice(p);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PictorFiles, CoreBitmapMethods,
    ::testing::Values(
        CASE{"RLE8", &bmcolors7, COLORS}, CASE{"565", &bmcolors8, COLORS},
        CASE{"M565", &bmcolors9, COLORS}, CASE{"555", &bmcolors10, COLORS},
        CASE{"M555", &bmcolors11, COLORS}, CASE{"RLE16", &bmcolors12, COLORS},
        CASE{"RLEM16", &bmcolors13, COLORS}, CASE{"RLE32", &bmcolors15, COLORS},
        CASE{"8888", &bmcolors16, COLORS}, CASE{"24", &bmcolors17, COLORS},
        CASE{"444_12", &bmcolors19, COLORS}, CASE{"M444_12", &bmcolors20, COLORS},
        CASE{"444_12_1", &bmcolors21, COLORS}, CASE{"M444_12_1", &bmcolors22, COLORS},
        CASE{"444_16", &bmcolors23, COLORS}, CASE{"M444_16", &bmcolors24, COLORS},
        CASE{"M8888I", &bmcolors29, COLORS}, CASE{"8888alpha", &bmalpha16, ALPHA},
        CASE{"RLEALPHA", &bmalpha18, MASK}, CASE{"A555", &bmalpha25, ALPHA},
        CASE{"AM555", &bmalpha26, ALPHA}, CASE{"A565", &bmalpha27, ALPHA},
        CASE{"AM565", &bmalpha28, ALPHA}, CASE{"M8888Ialpha", &bmalpha29, ALPHA},
        CASE{"RLE4", &bmroad6, ROAD}),
    [](const ::testing::TestParamInfo<CASE> &i) { return std::string(i.param.pName); });

TEST(CoreBitmapMethodsBlend, HalfTransparentPixelsMixWithTheBackground) {
  // 8888 pixels 0xTTBBGGRR: transparency 0x80 over a grey 0x404040 background.
  static const U32 aPix[] = {0x80FFFFFF, 0x800000FF, 0xFF00FF00, 0x00FF0000};
  GUI_BITMAP bm = {4, 1, 16, 32, (const U8 *)aPix, NULL, GUI_DRAW_BMP8888};
  DEVICE *p = GUI_MEMDEV_CreateDevice(4, 1, 32, &LCD_API_ColorConv_M888);
  ASSERT_EQ(0, GUI_DEVICE_Link(p));
  GUI_SelectLayer(0);
  GUI_SetBkColorIndex(0x404040);
  GUI_Clear();
  GUI_DrawBitmap(&bm, 0, 0);
  // (255 * 127 + 64 * 128 + 127) / 255 = 159 = 0x9F; (0 * 127 + 64 * 128 + 127) / 255 = 32.
  EXPECT_EQ(0x9F9F9Fu, p->pDeviceApi->pfGetPixelIndex(p, 0, 0));
  EXPECT_EQ(0x9F2020u, p->pDeviceApi->pfGetPixelIndex(p, 1, 0));
  EXPECT_EQ(0x404040u, p->pDeviceApi->pfGetPixelIndex(p, 2, 0));  // invisible
  EXPECT_EQ(0x0000FFu, p->pDeviceApi->pfGetPixelIndex(p, 3, 0));  // opaque blue
  GUI_MEMDEV_DeleteDevice(p);
}

TEST(CoreBitmapMethodsBlend, PreserveTransparencyStoresTheAlphaInA32BitDevice) {
  // The same pixels drawn with GL_DrawBitmap (screen coordinates) into a selected 32-bit
  // memory device at (10, 5): stored as 0xAARRGGBB with alpha 255 - T, nothing blended.
  static const U32 aPix[] = {0x80FFFFFF, 0x800000FF, 0xFF00FF00, 0x00FF0000};
  GUI_BITMAP bm = {4, 1, 16, 32, (const U8 *)aPix, NULL, GUI_DRAW_BMP8888};
  GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(10, 5, 5, 1);
  ASSERT_NE(0, h);
  U32 *p = (U32 *)GUI_MEMDEV_GetDataPtr(h);
  // Five words for a four-pixel bitmap: the last one must survive, which shows that drawing stops
  // at the bitmap's width.
  for (int i = 0; i < 5; i++) p[i] = 0xFF404040;
  GUI_MEMDEV_Handle hOld = GUI_MEMDEV_Select(h);
  // The call returns the previous setting, so this expects it off and the call below expects it
  // on; that second call also switches it off again for later tests.
  EXPECT_EQ(0, GUI_PreserveTrans(1));
  GL_DrawBitmap(&bm, 10, 5);
  EXPECT_EQ(1, GUI_PreserveTrans(0));
  GUI_MEMDEV_Select(hOld);
  // 255 - 0x80 = 127 = 0x7F goes to the top byte, and the colour bytes keep their full value
  // instead of being mixed with 0x404040.
  EXPECT_EQ(0x7FFFFFFFu, p[0]);
  EXPECT_EQ(0x7FFF0000u, p[1]);
  EXPECT_EQ(0x0000FF00u, p[2]);  // invisible: alpha 0
  EXPECT_EQ(0xFF0000FFu, p[3]);
  EXPECT_EQ(0xFF404040u, p[4]);
  GUI_MEMDEV_Delete(h);
}

}  // namespace
