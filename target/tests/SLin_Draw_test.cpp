/*
 * Random drawing through every table of the linear-memory driver and every controller that
 * serves its depth, uncached, cached write-through and cached with the cache locked, on a
 * display whose virtual area is larger than the visible one and with offsets: the memory the
 * controller model rebuilds from the bus, mapped back through the orientation, must equal a
 * plain reference canvas, and GetPixelIndex must agree. Cached variants never read the display.
 */
#include "SLin_Rig.h"

#include <gtest/gtest.h>

#include <random>

using namespace tb;

namespace {

// Performs each random operation twice, once through the driver's function table and once on the
// reference canvas, with the same arguments. Both sides and the caller share one generator, so
// adding or removing a single R() call changes everything drawn after it.
struct Drawer {
  SLinRig & Rig;
  BENCH_CANVAS & Ref;
  std::mt19937 & Rnd;

  // Both bounds are inclusive, hence the "- 1" wherever a size is the limit.
  int R(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); }

  void Step() {
    DEVICE * d = Rig.pDevice;
    const DEVICE_API * pApi = d->pDeviceApi;
    const int xs = Ref.XSize(), ys = Ref.YSize();
    const unsigned Color = unsigned(R(0, 255)); /* bits above the depth must be dropped */
    // About one step in six uses XOR. The driver takes the mode from the context, while the canvas
    // gets it as an argument.
    const int Mode = R(0, 5) == 0 ? LCD_DRAWMODE_XOR : 0;
    GUI_pContext->DrawMode = U8(Mode);
    *GUI_pContext->LCD_pColorIndex = Color;
    switch (R(0, 5)) {
    case 0: {
      const int x0 = R(0, xs - 1), y0 = R(0, ys - 1);
      // The far corner is clamped to the canvas: with 26 columns, x0 = 20 and a draw of 12 give x1
      // = 25, not 32.
      const int x1 = std::min(xs - 1, x0 + R(0, 12)), y1 = std::min(ys - 1, y0 + R(0, 12));
      pApi->pfFillRect(d, x0, y0, x1, y1);
      Ref.FillRect(x0, y0, x1, y1, Color, Mode);
      break;
    }
    case 1: {
      const int x0 = R(0, xs - 1), y = R(0, ys - 1), x1 = std::min(xs - 1, x0 + R(0, 20));
      pApi->pfDrawHLine(d, x0, y, x1);
      Ref.DrawHLine(x0, y, x1, Color, Mode);
      break;
    }
    case 2: {
      const int x = R(0, xs - 1), y0 = R(0, ys - 1), y1 = std::min(ys - 1, y0 + R(0, 20));
      pApi->pfDrawVLine(d, x, y0, y1);
      Ref.DrawVLine(x, y0, y1, Color, Mode);
      break;
    }
    case 3: {
      const int x = R(0, xs - 1), y = R(0, ys - 1);
      pApi->pfSetPixelIndex(d, x, y, Color);
      // No Mode is passed: the canvas stores the index even in a step that set XOR, and the driver
      // must do the same.
      Ref.Set(x, y, Color);
      break;
    }
    case 4: {
      const int x = R(0, xs - 1), y = R(0, ys - 1);
      pApi->pfXorPixel(d, x, y);
      Ref.Xor(x, y);
      break;
    }
    default: Bitmap(); break;
    }
  }

  void Bitmap() {
    static const int aBpp[] = {1, 2, 4, 8};
    const int SrcBpp = aBpp[R(0, 3)];
    // Source pixels to skip in the first byte of each line, always less than one byte: 0 to 3 at 2
    // bits per pixel.
    const int Diff = R(0, 8 / SrcBpp - 1);
    const int x0 = R(0, Ref.XSize() - 1), y0 = R(0, Ref.YSize() - 1);
    // Diff also comes off the room to the right, so bxs can drop below 1: x0 = 25 of 26 columns
    // with Diff 3 gives at most -2, and the step draws nothing.
    const int bxs = std::min(R(1, 10), Ref.XSize() - x0 - Diff), bys = std::min(R(1, 10), Ref.YSize() - y0);
    if (bxs <= 0 || bys <= 0) {
      return;
    }
    // Skipped pixels count towards the line: Diff 3 and 10 pixels at 2 bits are 26 bits, so 4
    // bytes.
    const int BytesPerLine = ((Diff + bxs) * SrcBpp + 7) / 8;
    std::vector<U8> aData(size_t(BytesPerLine) * bys);
    // About a quarter of the bytes are forced to zero, so that transparent mode meets whole runs
    // of index 0.
    for (U8 & b : aData) { b = R(0, 3) ? U8(R(0, 255)) : 0; }
    // One entry per possible source index, so no data byte can index past the table.
    std::vector<LCD_PIXELINDEX> aTrans(1u << SrcBpp);
    for (LCD_PIXELINDEX & t : aTrans) { t = LCD_PIXELINDEX(R(0, 255)); }
    const bool UseTrans = SrcBpp == 1 || R(0, 1);
    int Mode = R(0, 2) == 0 ? LCD_DRAWMODE_TRANS : 0;
    // XOR is tried only with 1-bit sources, which also always have a translation table.
    if (SrcBpp == 1 && R(0, 3) == 0) { Mode = LCD_DRAWMODE_XOR; }
    GUI_pContext->DrawMode = U8(Mode);
    const LCD_PIXELINDEX * pTrans = UseTrans ? aTrans.data() : nullptr;
    Rig.pDevice->pDeviceApi->pfDrawBitmap(Rig.pDevice, x0, y0, bxs, bys, SrcBpp, BytesPerLine, aData.data(), Diff, pTrans);
    Ref.DrawBitmap(x0, y0, bxs, bys, SrcBpp, BytesPerLine, aData.data(), Diff, pTrans, Mode);
  }
};

::testing::AssertionResult SameAsCanvas(const SLinRig & Rig, const BENCH_CANVAS & Ref) {
  for (int y = 0; y < Ref.YSize(); y++) {
    for (int x = 0; x < Ref.XSize(); x++) {
      const unsigned Want = Ref.Get(x, y);
      // Memory is compared before the driver is asked, so the message tells a wrong display from a
      // wrong read-back.
      if (Rig.Logical(x, y) != Want) {
        return ::testing::AssertionFailure() << "display pixel (" << x << ", " << y << ") is " << Rig.Logical(x, y)
                                             << ", canvas " << Want;
      }
      const unsigned Got = Rig.pDevice->pDeviceApi->pfGetPixelIndex(Rig.pDevice, x, y);
      if (Got != Want) {
        return ::testing::AssertionFailure() << "GetPixelIndex(" << x << ", " << y << ") is " << Got << ", canvas " << Want;
      }
    }
  }
  if (!Rig.pModel->Errors().empty()) {
    return ::testing::AssertionFailure() << Rig.pModel->Errors().front();
  }
  return ::testing::AssertionSuccess();
}

struct Geometry {
  int xSize, ySize, vxSize, vySize, XOffset, YOffset;
};

}  // namespace

TEST(SLinDraw, RandomDrawingThroughEveryTableAndControllerEqualsTheCanvas) {
  /* The second geometry puts 2-bit UC1617 columns beyond byte 15 and the third reaches the
   * last row an 8-bit row address can name. */
  static const Geometry aGeo[] = {{20, 12, 26, 17, 0, 0}, {18, 10, 22, 14, 61, 3}, {16, 9, 16, 16, 5, 240}};
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 Rnd(20);
  int NumRuns = 0, NumChecked = 0;
  for (const SLinTable & t : SLIN_Tables()) {
    for (const std::string & sCtl : SLIN_ModelNames()) {
      if (!SLIN_Supports(sCtl, t.Bpp)) {
        continue;
      }
      for (int CacheMode = 0; CacheMode < 3; CacheMode++) {
        // NumRuns advances for skipped runs too, three times per table and controller, so the
        // geometry index equals CacheMode.
        const Geometry & g = aGeo[(NumRuns++) % 3];
        // With the swap bit set, the virtual width runs along the rows. Offset 240 plus 16 rows is
        // exactly 256 and passes, but exceeds the 128 rows of UC1617.
        if (g.YOffset + ((t.Orient & 4) ? g.vxSize : g.vySize) > (sCtl == "UC1617" ? 128 : 256)) {
          continue; /* beyond the controller's rows */
        }
        SCOPED_TRACE(t.Name + " on " + sCtl + ", cache mode " + std::to_string(CacheMode) + ", offsets " +
                     std::to_string(g.XOffset) + "/" + std::to_string(g.YOffset));
        SLinRig Rig;
        SLIN_CONFIG Cfg = {g.XOffset, g.YOffset, CacheMode > 0, 0, 0, 0};
        Cfg.UseMirror = (sCtl == "SSD1848") && (NumRuns & 1);
        ASSERT_EQ(0, Rig.Open(t, sCtl, g.xSize, g.ySize, Cfg, g.vxSize, g.vySize));
        BENCH_Bus_SetRecording(false);
        BENCH_CANVAS Ref(Rig.vxSize, Rig.vySize, t.Bpp);
        Drawer Draw{Rig, Ref, Rnd};
        if (CacheMode == 2) {
          Rig.ControlCache(CACHE_LOCK);
        }
        // Traffic from opening and locking must not count in the checks below.
        BENCH_Bus_ClearEvents();
        for (int i = 0; i < 60; i++) {
          Draw.Step();
        }
        if (CacheMode > 0) {
          EXPECT_EQ(0u, BENCH_Bus_GetNumItemsRead()) << "a cached variant read the display";
        }
        if (CacheMode == 2) {
          EXPECT_EQ(0u, BENCH_Bus_GetNumItemsWritten()) << "the locked cache wrote to the display";
          // Unlocking sends the cached drawing, so it has to follow the write check and precede
          // the comparison with display memory.
          Rig.ControlCache(CACHE_UNLOCK);
        }
        ASSERT_TRUE(SameAsCanvas(Rig, Ref));
        NumChecked++;
        int NumSet = 0;
        for (int y = 0; y < Ref.YSize(); y++) for (int x = 0; x < Ref.XSize(); x++) NumSet += Ref.Get(x, y) != 0;
        EXPECT_GT(NumSet, 20) << "the drawing left the canvas almost empty";
      }
    }
  }
  // Guards against the skip conditions above quietly dropping most combinations.
  EXPECT_GE(NumChecked, 150);
}
