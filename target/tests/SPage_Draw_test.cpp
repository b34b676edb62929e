/*
 * Random drawing through every exported table of the page-organised driver into a controller
 * model: the display memory the model rebuilds from the bus, mapped back by the table's
 * orientation, must equal a plain reference canvas; GetPixelIndex must agree; cached tables
 * must never read the display and must hold back, flush and release writes as the cache
 * commands say; nothing may stay allocated after FUNC_EXIT.
 */
#include "BENCH_Canvas.h"
#include "SPage_Rig.h"

#include <gtest/gtest.h>

#include <random>

using namespace tb;

namespace {

struct Drawer {
  SPageRig & Rig;
  BENCH_CANVAS & Ref;
  std::mt19937 & Rnd;

  int R(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); }

  void SetMode(int Mode, unsigned Color) {
    GUI_pContext->DrawMode = U8(Mode);
    *GUI_pContext->LCD_pColorIndex = Color;
  }

  /* One random operation on driver and canvas alike. */
  void Step() {
    const DEVICE_API * pApi = Rig.pDevice->pDeviceApi;
    DEVICE * d = Rig.pDevice;
    const int xs = Ref.XSize(), ys = Ref.YSize();
    const unsigned Color = unsigned(R(0, 255));  /* bits above the display's depth must be dropped */
    const int Mode = R(0, 5) == 0 ? LCD_DRAWMODE_XOR : 0;
    switch (R(0, 6)) {
    case 0: {
      int x0 = R(-3, xs), y0 = R(-3, ys);
      int x1 = x0 + R(0, 14), y1 = y0 + R(0, 14);
      SetMode(Mode, Color);
      pApi->pfFillRect(d, x0, y0, x1, y1);
      Ref.FillRect(x0, y0, x1, y1, Color, Mode);
      break;
    }
    case 1: {
      int x0 = R(-3, xs), y = R(-1, ys), x1 = x0 + R(0, 20);
      SetMode(Mode, Color);
      pApi->pfDrawHLine(d, x0, y, x1);
      Ref.FillRect(x0, y, x1, y, Color, Mode);
      break;
    }
    case 2: {
      int x = R(-1, xs), y0 = R(-3, ys), y1 = y0 + R(0, 20);
      SetMode(Mode, Color);
      pApi->pfDrawVLine(d, x, y0, y1);
      Ref.FillRect(x, y0, x, y1, Color, Mode);
      break;
    }
    case 3: {
      int x = R(0, xs - 1), y = R(0, ys - 1);
      pApi->pfSetPixelIndex(d, x, y, Color);
      Ref.Set(x, y, Color);
      break;
    }
    case 4: {
      int x = R(0, xs - 1), y = R(0, ys - 1);
      pApi->pfXorPixel(d, x, y);
      Ref.Xor(x, y);
      break;
    }
    default:
      Bitmap();
      break;
    }
  }

  void Bitmap() {
    static const int aBpp[] = {1, 2, 4, 8};
    const int SrcBpp = aBpp[R(0, 3)];
    const int PixPerByte = 8 / SrcBpp;
    const int Diff = R(0, PixPerByte - 1);
    const int bxs = R(1, 13), bys = R(1, 13);
    const int BytesPerLine = ((Diff + bxs) * SrcBpp + 7) / 8 + R(0, 1);
    std::vector<U8> aData(size_t(BytesPerLine) * bys);
    for (U8 & b : aData) {
      b = U8(R(0, 255));
      if (R(0, 3) == 0) { b = 0; }  /* runs of zero for the transparent mode */
    }
    std::vector<LCD_PIXELINDEX> aTrans(1u << SrcBpp);
    for (LCD_PIXELINDEX & t : aTrans) {
      t = LCD_PIXELINDEX(R(0, 255));
    }
    const bool UseTrans = SrcBpp == 1 || R(0, 1);
    int Mode = R(0, 2) == 0 ? LCD_DRAWMODE_TRANS : 0;
    /* XOR: 1-bit sources invert; deeper sources draw nothing with the table's own drawing (the
     * generic drawing leaves that combination open, so it is not asked of it). */
    if (R(0, 4) == 0 && (SrcBpp == 1 || Rig.pTable->OwnDrawing)) {
      Mode = LCD_DRAWMODE_XOR | (R(0, 1) ? LCD_DRAWMODE_TRANS : 0);
    }
    const int x0 = R(-4, Ref.XSize()), y0 = R(-4, Ref.YSize());
    SetMode(Mode, 0);
    Rig.pDevice->pDeviceApi->pfDrawBitmap(Rig.pDevice, x0, y0, bxs, bys, SrcBpp, BytesPerLine,
                                          aData.data(), Diff, UseTrans ? aTrans.data() : nullptr);
    Ref.DrawBitmap(x0, y0, bxs, bys, SrcBpp, BytesPerLine, aData.data(), Diff,
                   UseTrans ? aTrans.data() : nullptr, Mode);
  }
};

/* Every pixel of the canvas: display memory (through the orientation) and GetPixelIndex. */
::testing::AssertionResult SameAsCanvas(const SPageRig & Rig, const BENCH_CANVAS & Ref, bool CheckDisplay) {
  for (int y = 0; y < Ref.YSize(); y++) {
    for (int x = 0; x < Ref.XSize(); x++) {
      const unsigned Want = Ref.Get(x, y);
      if (CheckDisplay && Rig.Logical(x, y) != Want) {
        return ::testing::AssertionFailure() << "display pixel (" << x << ", " << y << ") is "
                                             << Rig.Logical(x, y) << ", canvas " << Want;
      }
      const unsigned Got = Rig.pDevice->pDeviceApi->pfGetPixelIndex(Rig.pDevice, x, y);
      if (Got != Want) {
        return ::testing::AssertionFailure() << "GetPixelIndex(" << x << ", " << y << ") is " << Got
                                             << ", canvas " << Want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

/* Draws NumOps random operations through table t onto controller sCtl and checks the result;
 * cached tables also go through a locked, flushed and unlocked phase. With Virtual the visible
 * size is smaller than the virtual one: the canvas then covers what the display keeps, the
 * virtual extent on an unmirrored axis and the visible one on a mirrored axis. */
void RunRandom(const SPageTable & t, const std::string & sCtl, unsigned Seed, int NumOps, bool Virtual = false) {
  std::mt19937 Rnd(Seed);
  std::unique_ptr<SPageController> pProbe = SPAGE_CreateModel(sCtl);
  const int P = 8 / t.Bpp;
  const int Seg = int(Rnd() % 4), Com = int(Rnd() % 4);
  const int W = std::min(37, pProbe->Columns() - Seg);
  const int H = std::min(35, pProbe->Pages() * P - Com);
  const bool Swap = t.Orient & 4;
  const int vxs = Swap ? H : W, vys = Swap ? W : H;
  const int xs = Virtual ? vxs - 9 : vxs, ys = Virtual ? vys - 7 : vys;
  const bool MirroredX = (t.Orient & (Swap ? 2 : 1)) != 0, MirroredY = (t.Orient & (Swap ? 1 : 2)) != 0;
  const int cxs = MirroredX ? xs : vxs, cys = MirroredY ? ys : vys;
  SCOPED_TRACE(t.Name + " on " + sCtl + " " + std::to_string(xs) + "x" + std::to_string(ys) +
               (Virtual ? " virtual " + std::to_string(vxs) + "x" + std::to_string(vys) : std::string()) +
               " seg " + std::to_string(Seg) + " com " + std::to_string(Com));

  GUI_Init();
  const int LiveBefore = GUI_ALLOC_GetNumLiveBlocks();
  {
    SPageRig Rig;
    ASSERT_EQ(Rig.Open(t, sCtl, xs, ys, Seg, Com, Virtual ? vxs : 0, Virtual ? vys : 0), 0);
    BENCH_Bus_SetRecording(false);
    /* The table reports what its name says. */
    EXPECT_EQ(t.pApi->pfGetDevProp(Rig.pDevice, PROP_BITSPERPIXEL), t.Bpp);
    EXPECT_EQ(t.pApi->pfGetDevProp(Rig.pDevice, PROP_NUMCOLORS), 1 << t.Bpp);
    EXPECT_EQ(t.pApi->pfGetDevProp(Rig.pDevice, PROP_MIRROR_X), t.Orient & 1);
    EXPECT_EQ(t.pApi->pfGetDevProp(Rig.pDevice, PROP_MIRROR_Y), (t.Orient >> 1) & 1);
    EXPECT_EQ(t.pApi->pfGetDevProp(Rig.pDevice, PROP_SWAP_XY), (t.Orient >> 2) & 1);
    EXPECT_EQ(t.pApi->pfGetDevData(Rig.pDevice, DATA_MEMDEV),
              t.Bpp == 1 ? (void *)&GUI_MEMDEV_DEVICE_1 : (void *)&GUI_MEMDEV_DEVICE_8);
    EXPECT_EQ(Rig.Func(FUNC_CONTROLCACHE) != nullptr, t.Cached);

    BENCH_CANVAS Ref(cxs, cys, t.Bpp);
    Ref.SkipUntranslated2And4 = t.OwnDrawing && t.Bpp == 1;
    Drawer Dr{Rig, Ref, Rnd};
    for (int n = 0; n < NumOps; n++) {
      Dr.Step();
    }
    EXPECT_TRUE(SameAsCanvas(Rig, Ref, true));
    /* The sequence really drew: a good share of the pixels is not 0, and the bus carried it. */
    int NumSet = 0;
    for (int y = 0; y < cys; y++) for (int x = 0; x < cxs; x++) NumSet += Ref.Get(x, y) != 0;
    EXPECT_GT(NumSet, cxs * cys / 4);
    EXPECT_GT(Rig.pModel->DataBytesWritten(), long(cxs * cys / P / 4));

    if (t.Cached) {
      EXPECT_EQ(BENCH_Bus_GetNumCalls(BENCH_READM8_A1) + BENCH_Bus_GetNumCalls(BENCH_READ8_A1), 0u)
        << "a cached table read the display";
      /* Locked: nothing reaches the bus, the cache already answers. */
      Rig.ControlCache(CACHE_LOCK);
      const std::vector<unsigned> aShown = [&] {
        std::vector<unsigned> a;
        for (int y = 0; y < cys; y++) for (int x = 0; x < cxs; x++) a.push_back(Rig.Logical(x, y));
        return a;
      }();
      BENCH_Bus_ClearEvents();
      for (int n = 0; n < 100; n++) {
        Dr.Step();
      }
      EXPECT_EQ(BENCH_Bus_GetNumItemsWritten(), 0u) << "bus traffic while locked";
      EXPECT_TRUE(SameAsCanvas(Rig, Ref, false));
      std::vector<unsigned> aNow;
      for (int y = 0; y < cys; y++) for (int x = 0; x < cxs; x++) aNow.push_back(Rig.Logical(x, y));
      EXPECT_EQ(aNow, aShown);
      /* Flush: the display catches up and the cache stays locked. */
      EXPECT_EQ(Rig.ControlCache(CACHE_FLUSH), 0);
      EXPECT_TRUE(SameAsCanvas(Rig, Ref, true));
      BENCH_Bus_ClearEvents();
      Dr.Step();
      Dr.Step();
      EXPECT_EQ(BENCH_Bus_GetNumItemsWritten(), 0u) << "flush unlocked the cache";
      /* Unlock: the rest goes out, and later drawing is written through at once. */
      EXPECT_EQ(Rig.ControlCache(CACHE_UNLOCK), 0);
      EXPECT_TRUE(SameAsCanvas(Rig, Ref, true));
      for (int n = 0; n < 20; n++) {
        Dr.Step();
      }
      EXPECT_TRUE(SameAsCanvas(Rig, Ref, true));
    }
    EXPECT_TRUE(Rig.pModel->Errors().empty()) << Rig.pModel->Errors().front();
    Rig.Close();
    EXPECT_EQ(Rig.pDevice, nullptr);
  }
  EXPECT_EQ(GUI_ALLOC_GetNumLiveBlocks(), LiveBefore);
}

class SPageDraw : public ::testing::TestWithParam<size_t> {};

/* Every exported table, each on one of the controllers in turn. */
TEST_P(SPageDraw, RandomDrawingMatchesCanvas) {
  const size_t i = GetParam();
  RunRandom(SPAGE_Tables()[i], SPAGE_ModelNames()[i % SPAGE_ModelNames().size()], unsigned(1000 + i), 400);
}

INSTANTIATE_TEST_SUITE_P(AllTables, SPageDraw, ::testing::Range<size_t>(0, SPAGE_Tables().size()),
                         [](const ::testing::TestParamInfo<size_t> & Info) {
                           std::string s = SPAGE_Tables()[Info.param].Name.substr(13);
                           return s.substr(0, s.size() - 4);
                         });

/* A virtual area larger than the visible one, for every table: drawing reaches what the
 * display keeps beyond the visible size and nothing else. */
class SPageDrawVirtual : public ::testing::TestWithParam<size_t> {};

TEST_P(SPageDrawVirtual, RandomDrawingMatchesCanvas) {
  const size_t i = GetParam();
  static const char * const aCtl[] = {"UC1611", "UC1628", "ST7591", "ST75256"};
  RunRandom(SPAGE_Tables()[i], aCtl[i % 4], unsigned(3000 + i), 300, true);
}

INSTANTIATE_TEST_SUITE_P(AllTables, SPageDrawVirtual, ::testing::Range<size_t>(0, SPAGE_Tables().size()),
                         [](const ::testing::TestParamInfo<size_t> & Info) {
                           std::string s = SPAGE_Tables()[Info.param].Name.substr(13);
                           return s.substr(0, s.size() - 4);
                         });

/* Every controller under the tables with their own drawing: uncached fills and bitmaps read and
 * write single bytes and rely on the column auto-increment; the cached ones send spans. */
class SPageDrawController : public ::testing::TestWithParam<size_t> {};

TEST_P(SPageDrawController, OwnDrawingTablesMatchCanvas) {
  const std::string & sCtl = SPAGE_ModelNames()[GetParam()];
  unsigned Seed = unsigned(5000 + 10 * GetParam());
  for (const char * s : {"GUIDRV_SPage_4C0_API", "GUIDRV_SPage_2C0_API", "GUIDRV_SPage_1C1_API",
                         "GUIDRV_SPage_4C1_API", "GUIDRV_SPage_OS_1C1_API"}) {
    RunRandom(*SPAGE_FindTable(s), sCtl, Seed++, 250);
  }
}

INSTANTIATE_TEST_SUITE_P(AllControllers, SPageDrawController, ::testing::Range<size_t>(0, SPAGE_ModelNames().size()),
                         [](const ::testing::TestParamInfo<size_t> & Info) {
                           return "C" + SPAGE_ModelNames()[Info.param];
                         });

}  // namespace
