// High-quality bitmaps at eighths of a pixel: drawn over a background and compared with
// ImageMagick's bilinear resampling (translation by the fraction, transparent outside,
// composited over the same background) at all 64 sub-pixel offsets, also at negative
// positions; the whole-pixel and half-pixel cases worked by hand; bitmaps through the window
// offset; drawable objects; allocation failure.
#include "BENCH_Alloc.h"
#include "GUI.h"
#include "../GUI/MemDev/GUIDEV_DrawBitmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kW = 24, kH = 18;  // the display

// Pixels 0xAARRGGBB.
std::vector<U32> Image(int w, int h, U32 Seed) {
  std::vector<U32> a((size_t)w * h);
  U32 s = Seed;
  for (size_t i = 0; i < a.size(); i++) {
    s = s * 1664525u + 1013904223u;
    U32 Alpha = (s >> 24) % 4 == 0 ? 0 : (s >> 24) % 4 == 1 ? 255 : (s >> 16) & 0xFF;
    a[i] = (Alpha << 24) | (s & 0xFFFFFF);
  }
  return a;
}

bool WritePam(const std::string &sPath, const std::vector<U32> &a, int w, int h) {
  FILE *f = std::fopen(sPath.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
  for (U32 p : a) {
    U8 b[4] = {(U8)(p >> 16), (U8)(p >> 8), (U8)p, (U8)(p >> 24)};
    std::fwrite(b, 1, 4, f);
  }
  return std::fclose(f) == 0;
}

bool WritePpm(const std::string &sPath, const std::vector<U32> &a, int w, int h) {
  FILE *f = std::fopen(sPath.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (U32 p : a) {
    U8 b[3] = {(U8)(p >> 16), (U8)(p >> 8), (U8)p};
    std::fwrite(b, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

// A P6 file as written by ImageMagick (no comments), pixels 0x00RRGGBB.
bool ReadPpm(const std::string &sPath, std::vector<U32> *pa, int w, int h) {
  FILE *f = std::fopen(sPath.c_str(), "rb");
  if (!f) return false;
  int fw = 0, fh = 0, Max = 0;
  bool Ok = std::fscanf(f, "P6 %d %d %d", &fw, &fh, &Max) == 3 && fw == w && fh == h && Max == 255 &&
            std::fgetc(f) != EOF;
  pa->assign((size_t)w * h, 0);
  for (size_t i = 0; Ok && i < pa->size(); i++) {
    U8 b[3];
    Ok = std::fread(b, 1, 3, f) == 3;
    (*pa)[i] = (U32)b[0] << 16 | (U32)b[1] << 8 | b[2];
  }
  std::fclose(f);
  return Ok;
}

class HQBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    m_p = GUI_MEMDEV_CreateDevice(kW, kH, 32, &LCD_API_ColorConv_M888);
    ASSERT_NE(nullptr, m_p);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_p));
    GUI_Init();
    m_aBack = Image(kW, kH, 77);
    for (U32 &p : m_aBack) p &= 0xFFFFFF;  // opaque (M888 indices)
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
    EXPECT_EQ(0, GUI_ALLOC_GetNumLocks());
    GUI_MEMDEV_DeleteDevice(m_p);
    GUI_Exit();
  }
  void Paint() {
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) m_p->pDeviceApi->pfSetPixelIndex(m_p, x, y, m_aBack[(size_t)y * kW + x]);
  }
  // The colour of a display pixel (the layer's 32-bit buffer also keeps the alpha byte that a
  // memory device wrote: Raw).
  U32 At(int x, int y) { return Raw(x, y) & 0xFFFFFF; }
  U32 Raw(int x, int y) { return m_p->pDeviceApi->pfGetPixelIndex(m_p, x, y); }
  GUI_MEMDEV_Handle Source(const std::vector<U32> &a, int w, int h) {
    GUI_MEMDEV_Handle hSrc = GUI_MEMDEV_CreateFixed32(0, 0, w, h);
    if (hSrc) {
      U32 *p = (U32 *)GUI_MEMDEV_GetDataPtr(hSrc);
      for (size_t i = 0; i < a.size(); i++) p[i] = a[i];
    }
    return hSrc;
  }
  DEVICE *m_p = nullptr;
  std::vector<U32> m_aBack;
  int m_Live = 0;
};

TEST_F(HQBitmap, WithinTwoLevelsOfImageMagickAtEverySubPixelOffset) {
  if (access("/usr/bin/convert", X_OK) != 0) {
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  }
  char aDir[] = "/tmp/nuvel_hqhr_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(aDir));
  const std::string sDir = aDir, sSrc = sDir + "/src.pam", sBack = sDir + "/back.ppm", sOut = sDir + "/out.ppm";
  const int w = 9, h = 7;
  std::vector<U32> aSrc = Image(w, h, 5);
  ASSERT_TRUE(WritePam(sSrc, aSrc, w, h));
  ASSERT_TRUE(WritePpm(sBack, m_aBack, kW, kH));
  GUI_MEMDEV_Handle hSrc = Source(aSrc, w, h);
  ASSERT_NE(0, hSrc);
  struct {
    int x0, y0;  // pixel part
    int Step;    // offsets tried: every Step-th of 0 ... 7 in each direction
  } const aBase[] = {{3, 2, 1}, {-1, -2, 3}, {17, 13, 3}};  // inside; cut on the top left; on the bottom right
  for (const auto &b : aBase) {
    for (int oy = 0; oy < 8; oy += b.Step) {
      for (int ox = 0; ox < 8; ox += b.Step) {
        SCOPED_TRACE(::testing::Message() << "at " << b.x0 << "+" << ox << "/8, " << b.y0 << "+" << oy << "/8");
        Paint();
        GUI_MEMDEV_DrawDevice32HQHR(hSrc, 8 * b.x0 + ox, 8 * b.y0 + oy);
        char aShift[64], aGeo[64];
        std::snprintf(aShift, sizeof aShift, "0,0 1 0 %g,%g", ox / 8.0, oy / 8.0);
        std::snprintf(aGeo, sizeof aGeo, "%+d%+d", b.x0, b.y0);
        const std::string sCmd = "/usr/bin/convert " + sBack + " \\( " + sSrc +
                                 " -background none -virtual-pixel transparent -interpolate bilinear -filter point"
                                 " -define distort:viewport=" + std::to_string(w + 1) + "x" + std::to_string(h + 1) +
                                 "+0+0 -distort SRT '" + aShift + "' \\) -geometry " + aGeo +
                                 " -composite -depth 8 " + sOut;
        ASSERT_EQ(0, std::system(sCmd.c_str())) << sCmd;
        std::vector<U32> aWant;
        ASSERT_TRUE(ReadPpm(sOut, &aWant, kW, kH));
        for (int y = 0; y < kH; y++) {
          for (int x = 0; x < kW; x++) {
            U32 Got = At(x, y), Want = aWant[(size_t)y * kW + x];
            for (int c = 0; c < 24; c += 8) {
              int d = (int)((Got >> c) & 0xFF) - (int)((Want >> c) & 0xFF);
              ASSERT_LE(std::abs(d), 2) << "pixel " << x << "," << y << ": " << std::hex << Got << " vs " << Want;
            }
          }
        }
      }
    }
  }
  GUI_MEMDEV_Delete(hSrc);
  std::system(("rm -rf " + sDir).c_str());
}

TEST_F(HQBitmap, WholePixelPositionsCopyAndBlendLeavingTheExtraColumnAndRow) {
  // Opaque, transparent and half-transparent pixels at (2, 3) exactly.
  const std::vector<U32> aSrc = {0xFF102030, 0x00FFFFFF, 0x80FFFFFF, 0xFF405060};
  GUI_MEMDEV_Handle hSrc = Source(aSrc, 2, 2);
  Paint();
  GUI_MEMDEV_DrawDevice32HQHR(hSrc, 16, 24);
  EXPECT_EQ(0x102030u, At(2, 3));
  EXPECT_EQ(m_aBack[3 * kW + 3], At(3, 3));
  EXPECT_EQ(GUI__MixColors(0xFFFFFFFF, m_aBack[4 * kW + 2], 128) & 0xFFFFFF, At(2, 4));
  EXPECT_EQ(0x405060u, At(3, 4));
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(m_aBack[(size_t)(3 + i) * kW + 4], At(4, 3 + i)) << "extra column";
    EXPECT_EQ(m_aBack[(size_t)5 * kW + 2 + i], At(2 + i, 5)) << "extra row";
  }
  GUI_MEMDEV_Delete(hSrc);
}

TEST_F(HQBitmap, HalfPixelFractionsSplitBetweenNeighboursInBothDirections) {
  // One opaque row of two pixels; kept as computed (preserve transparency) on a 32-bit layer
  // device to read the alpha: x = 8k + 4 gives half alpha in the first and the extra column.
  const std::vector<U32> aSrc = {0xFF0000FF, 0xFF00FF00};
  GUI_MEMDEV_Handle hSrc = Source(aSrc, 2, 1);
  for (int i = 0; i < kW * kH; i++) m_p->pDeviceApi->pfSetPixelIndex(m_p, i % kW, i / kW, 0);
  GUI_PreserveTrans(1);
  GUI_MEMDEV_DrawDevice32HQHR(hSrc, 8 * 5 + 4, 8 * 6);
  EXPECT_EQ(0x800000FFu, Raw(5, 6));  // alpha (255 * 2048 + 127) / 4096 rounded: 128
  EXPECT_EQ(0xFF008080u, Raw(6, 6));  // half of each colour, opaque
  EXPECT_EQ(0x8000FF00u, Raw(7, 6));  // the extra column: the last pixel at half alpha
  EXPECT_EQ(0u, Raw(5, 7));           // no y fraction: no extra row
  // y = 8k + 4: the row lands half in row k and half in row k + 1.
  for (int i = 0; i < kW * kH; i++) m_p->pDeviceApi->pfSetPixelIndex(m_p, i % kW, i / kW, 0);
  GUI_MEMDEV_DrawDevice32HQHR(hSrc, 8 * 5, 8 * 6 + 4);
  EXPECT_EQ(0x800000FFu, Raw(5, 6));
  EXPECT_EQ(0x800000FFu, Raw(5, 7));
  EXPECT_EQ(0x8000FF00u, Raw(6, 7));
  EXPECT_EQ(0u, Raw(7, 6));
  // Negative positions split with x >> 3 and x & 7: -4 is pixel -1 plus one half.
  for (int i = 0; i < kW * kH; i++) m_p->pDeviceApi->pfSetPixelIndex(m_p, i % kW, i / kW, 0);
  GUI_MEMDEV_DrawDevice32HQHR(hSrc, -4, 8);
  EXPECT_EQ(0xFF008080u, Raw(0, 1));
  EXPECT_EQ(0x8000FF00u, Raw(1, 1));
  GUI_PreserveTrans(0);
  GUI_MEMDEV_Delete(hSrc);
}

TEST_F(HQBitmap, DrawingIntoAMemoryDeviceBlendsOverItsContent) {
  // A selected 32-bit device at (4, 4) filled with grey 0x404040, the display elsewhere
  // different: at x = 8k + 4 the first column is half the image over the device's grey, and
  // the device's other pixels stay grey.
  Paint();
  GUI_MEMDEV_Handle hDev = GUI_MEMDEV_CreateFixed32(4, 4, 6, 3);
  ASSERT_NE(0, hDev);
  U32 *p = (U32 *)GUI_MEMDEV_GetDataPtr(hDev);
  for (int i = 0; i < 18; i++) p[i] = 0x404040;
  const std::vector<U32> aSrc = {0xFFFFFFFF};
  GUI_MEMDEV_Handle hSrc = Source(aSrc, 1, 1);
  GUI_MEMDEV_Select(hDev);
  GUI_MEMDEV_DrawDevice32HQHR(hSrc, 8 * 5 + 4, 8 * 5);
  GUI_MEMDEV_Select(0);
  // (255 * 128 + 64 * 127 + 127) / 255 = 160 = 0xA0 in columns 5 and 6 of row 5.
  for (int i = 0; i < 18; i++) {
    int x = 4 + i % 6, y = 4 + i / 6;
    U32 Want = (y == 5 && (x == 5 || x == 6)) ? 0xA0A0A0u : 0x404040u;
    EXPECT_EQ(Want, p[i] & 0xFFFFFF) << x << "," << y;
  }
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) ASSERT_EQ(m_aBack[(size_t)y * kW + x], At(x, y)) << "display untouched";
  GUI_MEMDEV_Delete(hSrc);
  GUI_MEMDEV_Delete(hDev);
}

extern "C" {
// 8888 pixels 0xTTBBGGRR (transparency): opaque red, invisible, opaque blue.
static const U32 s_aBitmapPix[] = {0x000000FF, 0xFF000000, 0x00FF0000};
}

TEST_F(HQBitmap, BitmapsGoThroughTheWindowOffsetAndLeaveTheContextAsFound) {
  GUI_BITMAP bm = {3, 1, 12, 32, (const U8 *)s_aBitmapPix, NULL, GUI_DRAW_BMP8888};
  Paint();
  GUI_RECT Clip = {1, 1, 20, 15};
  GUI_SetClipRect(&Clip);
  GUI_pContext->xOff = 2;
  GUI_pContext->yOff = 1;
  GUI_SetColor(0x123456);
  GUI_MEMDEV_DrawBitmap32HQHR(&bm, 8 * 1, 8 * 2);  // window (1, 2): screen (3, 3)
  EXPECT_EQ(0xFF0000u, At(3, 3));                 // red as M888
  EXPECT_EQ(m_aBack[3 * kW + 4], At(4, 3));
  EXPECT_EQ(0x0000FFu, At(5, 3));
  EXPECT_EQ(m_aBack[3 * kW + 6], At(6, 3));
  EXPECT_EQ(0x123456u, GUI_GetColor());
  EXPECT_EQ(LCD_API_ColorConv_M888.pfColor2Index(0x123456), GUI_GetColorIndex());
  EXPECT_EQ(0, GUI_MEMDEV_GetSelected());
  EXPECT_EQ(1, GUI_pContext->ClipRect.x0);
  EXPECT_EQ(15, GUI_pContext->ClipRect.y1);
  EXPECT_EQ(0, GUI_PreserveTrans(0));
  // The clip rectangle limits the drawing.
  Paint();
  GUI_pContext->xOff = GUI_pContext->yOff = 0;
  GUI_MEMDEV_DrawBitmap32HQHR(&bm, 0, 0);
  EXPECT_EQ(m_aBack[0], At(0, 0));
  LCD_SetClipRectMax();
}

std::vector<std::pair<GUI_HMEM, void *>> g_aObjCall;
void DrawObj(GUI_HMEM h, void *p, int x, int y) {
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  EXPECT_EQ(0, GUI_ALLOC_GetNumLocks());  // unlocked before the call
  g_aObjCall.push_back({h, p});
}

TEST_F(HQBitmap, DrawableObjectsCallTheirFirstOperation) {
  static const GUI_HQHR_OBJ_API Api = {DrawObj};
  static const GUI_HQHR_OBJ_API NoApi = {nullptr};
  GUI_HMEM h = GUI_ALLOC_AllocZero(16);
  ASSERT_NE(0, h);
  *(const GUI_HQHR_OBJ_API **)GUI_ALLOC_h2p(h) = &Api;
  int Param = 0;
  g_aObjCall.clear();
  GUI_MEMDEV_DrawBitmapObj32HQHR(h, &Param);
  GUI_MEMDEV_DrawBitmapObj32HQHR(0, &Param);
  ASSERT_EQ(1u, g_aObjCall.size());
  EXPECT_EQ(h, g_aObjCall[0].first);
  EXPECT_EQ(&Param, g_aObjCall[0].second);
  *(const GUI_HQHR_OBJ_API **)GUI_ALLOC_h2p(h) = &NoApi;
  GUI_MEMDEV_DrawBitmapObj32HQHR(h, &Param);
  EXPECT_EQ(1u, g_aObjCall.size());
  GUI_ALLOC_Free(h);
}

TEST_F(HQBitmap, FailedAllocationsDrawNothing) {
  GUI_BITMAP bm = {3, 1, 12, 32, (const U8 *)s_aBitmapPix, NULL, GUI_DRAW_BMP8888};
  int n = BENCH_Alloc_ForEachFailure([&](int k) {
    Paint();
    int Live = GUI_ALLOC_GetNumLiveBlocks();
    GUI_MEMDEV_DrawBitmap32HQHR(&bm, 8 * 2 + 3, 8 * 2 + 5);
    EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
    EXPECT_EQ(0, GUI_MEMDEV_GetSelected());
    if (k) {
      for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) ASSERT_EQ(m_aBack[(size_t)y * kW + x], At(x, y)) << "request " << k;
    } else {
      EXPECT_NE(m_aBack[2 * kW + 2], At(2, 2));
    }
  });
  EXPECT_GE(n, 4);
}

}  // namespace
