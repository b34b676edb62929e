// GUI_DrawBitmap of C bitmap sources in the writer's exact form (compiled as C from
// data/Core_DrawBitmap_test/), drawn on a layer through the device's DrawBitmap.
#include "BENCH_Image.h"
#include "GUI.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
extern GUI_CONST_STORAGE GUI_BITMAP bmgrey4;
extern GUI_CONST_STORAGE GUI_BITMAP bmmono;
extern GUI_CONST_STORAGE GUI_BITMAP bmroad;
}

namespace {

// The pixels of grey4.c, typed from the file's nibbles.
const int kGrey4[3][5] = {{0, 1, 2, 3, 4}, {15, 14, 13, 12, 11}, {5, 0, 10, 0, 15}};

class CoreDrawBitmap : public ::testing::Test {
 protected:
  void Make(int xSize, int ySize, const LCD_API_COLOR_CONV *pConv, LCD_PIXELINDEX Fill) {
    m_p = GUI_MEMDEV_CreateDevice(xSize, ySize, 8, pConv);
    ASSERT_NE(nullptr, m_p);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_p));
    GUI_SelectLayer(0);
    GUI_SetBkColorIndex(Fill);
    GUI_Clear();
  }
  LCD_PIXELINDEX At(int x, int y) { return m_p->pDeviceApi->pfGetPixelIndex(m_p, x, y); }
  void TearDown() override {
    GUI_MEMDEV_DeleteDevice(m_p);
    GUI_SetDrawMode(0);
  }
  DEVICE *m_p = nullptr;
};

TEST_F(CoreDrawBitmap, PaletteGoesThroughTheLayersConversion) {
  // Grey i * 0x11 is level i at 4 bits and value i * 17 at 8 bits.
  struct {
    const LCD_API_COLOR_CONV *pConv;
    int Scale;
  } const aCase[] = {{&LCD_API_ColorConv_4, 1}, {&LCD_API_ColorConv_8, 17}};
  for (const auto &c : aCase) {
    Make(8, 5, c.pConv, 99);
    GUI_DrawBitmap(&bmgrey4, 2, 1);
    for (int y = 0; y < 5; y++) {
      for (int x = 0; x < 8; x++) {
        bool In = x >= 2 && x < 7 && y >= 1 && y < 4;
        LCD_PIXELINDEX Want = In ? (LCD_PIXELINDEX)(kGrey4[y - 1][x - 2] * c.Scale) : 99;
        ASSERT_EQ(Want, At(x, y)) << x << "," << y << " scale " << c.Scale;
      }
    }
    TearDown();
  }
  m_p = nullptr;
}

TEST_F(CoreDrawBitmap, PictorsGreyFileDrawsThePictureItWasMadeFrom) {
  BENCH_IMAGE Truth;
  std::string Path = std::string(NUVEL_SOURCE_DIR) + "/target/tests/data/Core_DrawBitmap_test/road.pgm";
  ASSERT_EQ(0, BENCH_Image_ReadPGM(Path.c_str(), &Truth));
  ASSERT_EQ(Truth.xSize, bmroad.XSize);
  ASSERT_EQ(Truth.ySize, bmroad.YSize);
  ASSERT_EQ(4, bmroad.BitsPerPixel);
  Make(Truth.xSize, Truth.ySize, &LCD_API_ColorConv_4, 99);
  GUI_DrawBitmap(&bmroad, 0, 0);
  for (int y = 0; y < Truth.ySize; y++) {
    for (int x = 0; x < Truth.xSize; x++) {
      ASSERT_EQ(Truth.At(x, y) / 17, At(x, y)) << x << "," << y;
    }
  }
}

TEST_F(CoreDrawBitmap, ClipsOnEverySide) {
  struct {
    int x0, y0;
  } const aPos[] = {{-1, -1}, {-3, 0}, {3, 1}, {1, 2}, {-4, -2}, {6, 0}, {0, 4}};
  for (const auto &Pos : aPos) {
    Make(6, 4, &LCD_API_ColorConv_4, 99);
    GUI_DrawBitmap(&bmgrey4, Pos.x0, Pos.y0);
    for (int y = 0; y < 4; y++) {
      for (int x = 0; x < 6; x++) {
        int sx = x - Pos.x0, sy = y - Pos.y0;
        bool In = sx >= 0 && sx < 5 && sy >= 0 && sy < 3;
        ASSERT_EQ(In ? (LCD_PIXELINDEX)kGrey4[sy][sx] : 99u, At(x, y))
            << "at " << Pos.x0 << "," << Pos.y0 << " pixel " << x << "," << y;
      }
    }
    TearDown();
  }
  m_p = nullptr;
}

TEST_F(CoreDrawBitmap, TransparentPaletteLeavesIndexZeroUndrawn) {
  // mono.c: white (index 0, transparent) and black; rows XXXXXXXX XX______, X_X_X_X_ _X______.
  Make(10, 2, &LCD_API_ColorConv_4, 7);
  GUI_DrawBitmap(&bmmono, 0, 0);
  const char *aRow[] = {"XXXXXXXXXX", "X_X_X_X__X"};
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 10; x++) {
      ASSERT_EQ(aRow[y][x] == 'X' ? 0u : 7u, At(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(0, GUI_pContext->DrawMode);  // the caller's draw mode is restored
}

TEST_F(CoreDrawBitmap, WithoutPaletteColoursValuesAreIndicesAndOddFormatsAreSkipped) {
  static const U8 aData[] = {0x9C, 0x30};
  static const GUI_LOGPALETTE Pal = {16, 0, NULL};
  GUI_BITMAP bm = {3, 1, 2, 4, aData, &Pal, NULL};
  Make(4, 1, &LCD_API_ColorConv_4, 1);
  GUI_DrawBitmap(&bm, 0, 0);
  EXPECT_EQ(9u, At(0, 0));
  EXPECT_EQ(12u, At(1, 0));
  EXPECT_EQ(3u, At(2, 0));
  EXPECT_EQ(1u, At(3, 0));
  bm.BitsPerPixel = 3;
  bm.XSize = 4;
  GUI_DrawBitmap(&bm, 0, 0);
  GUI_DrawBitmap(nullptr, 0, 0);
  EXPECT_EQ(1u, At(3, 0));
}

TEST(CoreDrawBitmapPreserve, PaletteColoursKeepTheirAlphaInA32BitDevice) {
  // Into a selected 32-bit device at (3, 2) in screen coordinates, preserving transparency:
  // opaque palette colours are stored with alpha 255 (0xFFRRGGBB); without preserving, the
  // device's conversion alone (no alpha).
  for (int Preserve : {1, 0}) {
    GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(3, 2, 5, 3);
    ASSERT_NE(0, h);
    GUI_MEMDEV_Handle hOld = GUI_MEMDEV_Select(h);
    GUI_PreserveTrans(Preserve);
    GL_DrawBitmap(&bmgrey4, 3, 2);
    GUI_PreserveTrans(0);
    GUI_MEMDEV_Select(hOld);
    const U32 *p = (const U32 *)GUI_MEMDEV_GetDataPtr(h);
    for (int y = 0; y < 3; y++) {
      for (int x = 0; x < 5; x++) {
        U32 g = (U32)kGrey4[y][x] * 0x11;
        EXPECT_EQ((Preserve ? 0xFF000000u : 0u) | g << 16 | g << 8 | g, p[y * 5 + x]) << x << "," << y;
      }
    }
    GUI_MEMDEV_Delete(h);
  }
}

}  // namespace

