// Generic drawing (GUIDRV__NoOpt_*) on a plain pixel device, against hand-worked cases and
// against the reference canvas for random sequences in every depth and draw mode.
#include "BENCH_Canvas.h"
#include "GUI.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A display with nothing but pixel access: indices masked to its depth, like a driver stores
// them. Everything else in its table is the generic drawing.
struct PIXEL_DEVICE {
  int xSize, ySize, Bpp;
  // Row by row, one full entry per pixel at every depth, so a pixel lies at y * xSize + x.
  std::vector<LCD_PIXELINDEX> aPix;
  int NumGet = 0;
};

PIXEL_DEVICE *Px(DEVICE *p) { return (PIXEL_DEVICE *)p->pDriverContext; }

// Depth 32 is handled apart because shifting a 32-bit value by 32 is undefined; depth 4 gives 15.
LCD_PIXELINDEX MaskOf(int Bpp) { return Bpp >= 32 ? 0xFFFFFFFFu : (1u << Bpp) - 1; }

LCD_PIXELINDEX GetPixel(DEVICE *p, int x, int y) {
  PIXEL_DEVICE *d = Px(p);
  d->NumGet++;
  EXPECT_TRUE(x >= 0 && y >= 0 && x < d->xSize && y < d->ySize) << x << "," << y;
  return d->aPix[y * d->xSize + x];
}
void SetPixel(DEVICE *p, int x, int y, LCD_PIXELINDEX Index) {
  PIXEL_DEVICE *d = Px(p);
  // ASSERT_TRUE returns from this void function, so a write outside the display fails the test and
  // leaves the vector untouched.
  ASSERT_TRUE(x >= 0 && y >= 0 && x < d->xSize && y < d->ySize) << x << "," << y;
  d->aPix[y * d->xSize + x] = Index & MaskOf(d->Bpp);
}
void SetOrg(DEVICE *, int, int) {}
GUI_DEVFUNC GetDevFunc(DEVICE **, int) { return nullptr; }
I32 GetDevProp(DEVICE *p, int Index) { return Index == PROP_BITSPERPIXEL ? Px(p)->Bpp : -1; }
void *GetDevData(DEVICE *, int) { return nullptr; }
void GetRect(DEVICE *p, RECT16 *r) {
  // The corners are inclusive: a width of 23 gives x1 = 22.
  r->x0 = r->y0 = 0;
  r->x1 = (I16)(Px(p)->xSize - 1);
  r->y1 = (I16)(Px(p)->ySize - 1);
}

// The entries are positional and must keep the member order of DEVICE_API.
const DEVICE_API kPixelApi = {0, GUIDRV__NoOpt_DrawBitmap, GUIDRV__NoOpt_DrawHLine,
                              GUIDRV__NoOpt_DrawVLine, GUIDRV__NoOpt_FillRect, GetPixel, SetPixel,
                              GUIDRV__NoOpt_XorPixel, SetOrg, GetDevFunc, GetDevProp, GetDevData,
                              GetRect};

class CoreNoOpt : public ::testing::Test {
 protected:
  // Must run before any drawing, since it sets the table and context pointers the callbacks depend
  // on. It leaves the draw mode alone, so a mode set earlier survives a new Make.
  void Make(int xSize, int ySize, int Bpp, LCD_PIXELINDEX Fill = 0) {
    m_Px.xSize = xSize;
    m_Px.ySize = ySize;
    m_Px.Bpp = Bpp;
    m_Px.aPix.assign(xSize * ySize, Fill);
    m_Dev = DEVICE();
    m_Dev.pDeviceApi = &kPixelApi;
    m_Dev.pColorConvApi = nullptr;  // index mask comes from PROP_BITSPERPIXEL
    m_Dev.pDriverContext = &m_Px;
  }
  std::vector<LCD_PIXELINDEX> Row(int y) const {
    return std::vector<LCD_PIXELINDEX>(m_Px.aPix.begin() + y * m_Px.xSize,
                                       m_Px.aPix.begin() + (y + 1) * m_Px.xSize);
  }
  void Mode(int m) { GUI_pContext->DrawMode = (U8)m; }
  // The mode lives in the global context and would otherwise carry over into the next test.
  void TearDown() override { GUI_pContext->DrawMode = 0; }
  PIXEL_DEVICE m_Px;
  DEVICE m_Dev;
};

typedef std::vector<LCD_PIXELINDEX> V;

TEST_F(CoreNoOpt, OneBitSourceInEachMode) {
  const U8 Bits[] = {0xB0};  // 1 0 1 1
  // The highest bit is the leftmost pixel. A clear bit takes entry 0, here 2, and a set bit entry
  // 1, here 1.
  const LCD_PIXELINDEX Trans[] = {2, 1};
  Make(4, 1, 2, 0);
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 4, 1, 1, 1, Bits, 0, Trans);
  EXPECT_EQ(V({1, 2, 1, 1}), Row(0));
  Make(4, 1, 2, 0);
  Mode(LCD_DRAWMODE_TRANS);
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 4, 1, 1, 1, Bits, 0, Trans);
  EXPECT_EQ(V({1, 0, 1, 1}), Row(0));
  for (int m : {LCD_DRAWMODE_XOR, LCD_DRAWMODE_XOR | LCD_DRAWMODE_TRANS}) {
    Make(4, 1, 2, 1);
    Mode(m);
    GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 4, 1, 1, 1, Bits, 0, Trans);
    // Set bits invert the pixel within the 2-bit mask, 1 ^ 3 = 2; clear bits leave it, and the
    // table plays no part.
    EXPECT_EQ(V({2, 1, 2, 2}), Row(0)) << "mode " << m;
  }
}

TEST_F(CoreNoOpt, DiffStartsInsideTheFirstByte) {
  // Source pixels 1..3 of 0x3A 0x0F are A, 0, F; they land at x = 1..3.
  const U8 Data[] = {0x3A, 0x0F};
  Make(5, 1, 4, 5);
  // Diff skips source pixels and shifts the destination by the same amount, so x0 = 0 with Diff 1
  // starts drawing at x = 1.
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 3, 1, 4, 2, Data, 1, nullptr);
  EXPECT_EQ(V({5, 0xA, 0, 0xF, 5}), Row(0));
  Make(5, 1, 4, 5);
  Mode(LCD_DRAWMODE_TRANS);
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 3, 1, 4, 2, Data, 1, nullptr);
  // Source index 0 is transparent, so x = 2 keeps the 5.
  EXPECT_EQ(V({5, 0xA, 5, 0xF, 5}), Row(0));
  // Lines start BytesPerLine apart; a 2-bit source with a table, the second line only.
  const U8 Lines[] = {0xFF, 0x00, 0x1B, 0x00};  // line 1: 0 1 2 3
  const LCD_PIXELINDEX Trans[] = {9, 8, 7, 6};
  Make(4, 2, 4, 0);
  Mode(0);
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 4, 1, 2, 2, Lines + 2, 0, Trans);
  EXPECT_EQ(V({9, 8, 7, 6}), Row(0));
}

TEST_F(CoreNoOpt, MultiBitXorDrawsNothingAndXorTwiceRestores) {
  const U8 Data[] = {0xE4};
  Make(4, 2, 4, 3);
  Mode(LCD_DRAWMODE_XOR);
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 4, 1, 2, 1, Data, 0, nullptr);
  // The source holds 3 2 1 0, yet under XOR a source deeper than one bit is skipped.
  EXPECT_EQ(V({3, 3, 3, 3}), Row(0));
  GUIDRV__NoOpt_FillRect(&m_Dev, 1, 0, 2, 1);
  // XOR inverts all four bits, 3 ^ 15 = 12.
  EXPECT_EQ(V({3, 12, 12, 3}), Row(1));
  GUIDRV__NoOpt_FillRect(&m_Dev, 1, 0, 2, 1);
  GUIDRV__NoOpt_XorPixel(&m_Dev, 0, 0);
  EXPECT_EQ(12u, m_Px.aPix[0]);
  GUIDRV__NoOpt_XorPixel(&m_Dev, 0, 0);
  EXPECT_EQ(V(8, 3), m_Px.aPix);
  // Unsupported depths and empty sizes draw nothing.
  Mode(0);
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 4, 1, 3, 1, Data, 0, nullptr);
  GUIDRV__NoOpt_DrawBitmap(&m_Dev, 0, 0, 0, 1, 8, 1, Data, 0, nullptr);
  GUIDRV__NoOpt_FillRect(&m_Dev, 2, 0, 1, 1);
  EXPECT_EQ(V(8, 3), m_Px.aPix);
}

// Random sequences of every primitive, compared with the reference canvas after each step.
TEST_F(CoreNoOpt, RandomSequencesMatchTheReferenceCanvas) {
  // The fixed seed repeats the same sequence on every run, so a reported step can be reproduced.
  std::mt19937 Rng(12345);
  auto R = [&](int n) { return (int)(Rng() % (unsigned)n); };
  const int W = 23, H = 17;
  for (int DstBpp : {1, 2, 4, 8, 16, 32}) {
    Make(W, H, DstBpp, 0);
    BENCH_CANVAS Canvas(W, H, DstBpp);
    for (int Step = 0; Step < 400; Step++) {
      int DrawMode = R(4);
      LCD_PIXELINDEX Color = Rng();
      Mode(DrawMode);
      *GUI_pContext->LCD_pColorIndex = Color;
      int Op = R(6);
      // The corners are drawn independently, so x1 < x0 and y1 < y0 occur too and cover empty
      // shapes, while every coordinate stays on the display.
      int x0 = R(W), y0 = R(H), x1 = R(W), y1 = R(H);
      switch (Op) {
        case 0:
          GUIDRV__NoOpt_FillRect(&m_Dev, x0, y0, x1, y1);
          Canvas.FillRect(x0, y0, x1, y1, Color, DrawMode);
          break;
        case 1:
          GUIDRV__NoOpt_DrawHLine(&m_Dev, x0, y0, x1);
          Canvas.DrawHLine(x0, y0, x1, Color, DrawMode);
          break;
        case 2:
          GUIDRV__NoOpt_DrawVLine(&m_Dev, x0, y0, y1);
          Canvas.DrawVLine(x0, y0, y1, Color, DrawMode);
          break;
        case 3:
          kPixelApi.pfSetPixelIndex(&m_Dev, x0, y0, Color);
          Canvas.Set(x0, y0, Color);
          break;
        case 4:
          GUIDRV__NoOpt_XorPixel(&m_Dev, x0, y0);
          Canvas.Xor(x0, y0);
          break;
        default: {
          static const int kBpp[] = {1, 2, 4, 8, 16, 32};
          int Bpp = kBpp[R(6)];
          // Diff stays within the first byte: a 2-bit source has 4 pixels per byte, giving 0 to 3.
          // From 8 bits up it is 0.
          int PerByte = Bpp < 8 ? 8 / Bpp : 1;
          int Diff = R(PerByte);
          int xs = 1 + R(12), ys = 1 + R(6);
          if (xs > W) xs = W;
          // Whole bytes for the skipped and drawn pixels plus 0 to 2 bytes of padding: Diff 3, 5
          // pixels and 2 bits need (16 + 7) / 8 = 2 bytes.
          int Bpl = ((Diff + xs) * Bpp + 7) / 8 + R(3);
          std::vector<U8> Data(Bpl * ys);
          for (U8 &b : Data) b = (U8)Rng();
          std::vector<LCD_PIXELINDEX> Trans(256);
          for (LCD_PIXELINDEX &t : Trans) t = Rng();
          // One-bit sources get a table every time, the others about half the time; 256 entries
          // cover every index of sources up to 8 bits.
          const LCD_PIXELINDEX *pTrans = (Bpp == 1 || R(2)) ? Trans.data() : nullptr;
          // Keeps the bitmap on the display, because the pixel callbacks fail on anything outside.
          // Passing xd - Diff cancels the shift by Diff, so the first pixel lands at xd even when
          // the argument is negative.
          int xd = R(W - xs + 1), yd = R(H - ys + 1);
          GUIDRV__NoOpt_DrawBitmap(&m_Dev, xd - Diff, yd, xs, ys, Bpp, Bpl, Data.data(), Diff, pTrans);
          Canvas.DrawBitmap(xd - Diff, yd, xs, ys, Bpp, Bpl, Data.data(), Diff, pTrans, DrawMode);
          break;
        }
      }
      // Both sides accumulate all steps of a depth, so the test stops at the first difference,
      // before later steps can paint over it or spread it.
      ASSERT_EQ(Canvas.Logical().aPix, m_Px.aPix)
          << "depth " << DstBpp << " step " << Step << " op " << Op << " mode " << DrawMode;
    }
  }
}

}  // namespace
