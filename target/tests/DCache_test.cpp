/*
 * The display cache's 1-bit mode: end to end over a 16-bit command-driven colour display (the
 * controller model's memory must equal the 1-bit canvas in the lower device's indices), the
 * runs a flush sends (to a recording lower device), deferral, lower depths, and allocation
 * failures.
 */
#include "BENCH_Alloc.h"
#include "FlexColor_Rig.h"
#include "../GUI/DisplayDriver/DCache/GUIDRV_DCache.h"

#include <gtest/gtest.h>

#include <random>

using namespace tb;

namespace {

/* ---- A recording lower device: sizes, depth, and every DrawBitmap it receives. ---- */
struct SpyCall {
  int x0, y, n, Bpp;
  std::vector<U16> aItem;
};
// Holds what the fake lower device reports and what it received. Bad calls are collected as texts
// instead of failing at once, so a test must check aError itself.
struct Spy {
  int xSize = 40, ySize = 12, Bpp = 16;
  std::vector<SpyCall> aCall;
  std::vector<std::string> aError;
};
// Global because the device functions have no parameter for test state; each SpyCache resets it,
// so only one may be alive at a time.
Spy g_Spy;

void SpyDrawBitmap(DEVICE *, int x0, int y0, int xs, int ys, int Bpp, int BytesPerLine, const U8 *pData,
                   int Diff, const LCD_PIXELINDEX *pTrans) {
  // The cache must send single rows in normal mode, without a bit offset or translation table, and
  // with at least two bytes per item.
  if (ys != 1 || Diff || pTrans || GUI_pContext->DrawMode || BytesPerLine < 2 * xs) g_Spy.aError.push_back("bad call");
  if (x0 < 0 || y0 < 0 || x0 + xs > g_Spy.xSize || y0 >= g_Spy.ySize) g_Spy.aError.push_back("outside");
  SpyCall c{x0, y0, xs, Bpp, {}};
  // Items are put together low byte first, whatever the byte order of the host.
  for (int i = 0; i < xs; i++) c.aItem.push_back(U16(pData[2 * i] | (pData[2 * i + 1] << 8)));
  g_Spy.aCall.push_back(c);
}
int SpyInit(DEVICE *) { return 0; }
GUI_DEVFUNC SpyGetDevFunc(DEVICE **, int Index) { return Index == FUNC_INIT ? (GUI_DEVFUNC)SpyInit : nullptr; }
I32 SpyGetDevProp(DEVICE *, int Index) {
  switch (Index) {
  case PROP_XSIZE: case PROP_VXSIZE: return g_Spy.xSize;
  case PROP_YSIZE: case PROP_VYSIZE: return g_Spy.ySize;
  case PROP_BITSPERPIXEL: return g_Spy.Bpp;
  }
  return -1;
}
// The slots are filled by position, so their order must follow DEVICE_API. With the other drawing
// slots null, DrawBitmap is the one way for pixels to reach the spy.
const DEVICE_API kSpyApi = {0, SpyDrawBitmap, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            SpyGetDevFunc, SpyGetDevProp, nullptr, nullptr};

/* Cache device on layer 1 over the spy. */
struct SpyCache {
  DEVICE *pLower, *pCache;
  explicit SpyCache(int Bpp = 16, int ys = 12) {
    // The spy gets its depth and height before any device is linked, so that a property query sees
    // the right values. The lower device is then linked before the cache on the same layer.
    g_Spy = Spy();
    g_Spy.Bpp = Bpp;
    g_Spy.ySize = ys;
    pLower = GUI_DEVICE_CreateAndLink(&kSpyApi, &LCD_API_ColorConv_M565, 0, 1);
    pCache = GUI_DEVICE_CreateAndLink(&GUIDRV_DCache_API, &LCD_API_ColorConv_1, 0, 1);
    GUIDRV_DCache_SetMode1bpp(pCache);
  }
  int Init() { return LCD_InitEx(1); }
  int Cache(int Cmd) { return LCD_ControlCacheEx(1, Cmd); }
  // Runs after a failed Init() as well; the allocation test relies on this to get every block
  // back.
  ~SpyCache() { LCD_ExitEx(1); }
};

// Sets the colour index for fills and returns to normal mode. A caller that wants another drawing
// mode must set it afterwards.
void Normal(U32 Index) {
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = Index;
}

// Lists the runs as first and last column, taking only the top row of each page, since a page's
// run is repeated for its rows. A call at x 2 with 3 items becomes {2, 4}.
std::vector<std::pair<int, int>> Runs() {
  std::vector<std::pair<int, int>> a;
  for (const SpyCall &c : g_Spy.aCall) {
    if (c.y % 8 == 0) a.push_back({c.x0, c.x0 + c.n - 1});
  }
  return a;
}

TEST(DCache, SetPixelGoesOutAsTheLowerIndexOfWhite) {
  SpyCache S;
  ASSERT_EQ(0, S.Init());
  // The cache is not locked, so the pixel is sent at once, alone, without a flush command.
  S.pCache->pDeviceApi->pfSetPixelIndex(S.pCache, 7, 3, 1);
  ASSERT_EQ(1u, g_Spy.aCall.size());
  EXPECT_EQ(7, g_Spy.aCall[0].x0);
  EXPECT_EQ(3, g_Spy.aCall[0].y);
  EXPECT_EQ(16, g_Spy.aCall[0].Bpp);
  EXPECT_EQ((std::vector<U16>{0xFFFF}), g_Spy.aCall[0].aItem);
  // The spy offers no function to read pixels, so this value comes from the cache.
  EXPECT_EQ(1u, S.pCache->pDeviceApi->pfGetPixelIndex(S.pCache, 7, 3));
  EXPECT_TRUE(g_Spy.aError.empty());
}

TEST(DCache, LowerDepths) {
  /* 12 and 15 bits get 16-bit items; 8 and 24 bits receive nothing. */
  for (int Bpp : {12, 15, 8, 24}) {
    SpyCache S(Bpp);
    ASSERT_EQ(0, S.Init());
    Normal(1);
    // Drawn unlocked, the fill arrives as one call for each of its rows 0 to 3.
    S.pCache->pDeviceApi->pfFillRect(S.pCache, 0, 0, 3, 3);
    if (Bpp <= 16 && Bpp >= 9) {
      ASSERT_EQ(4u, g_Spy.aCall.size()) << Bpp;
      EXPECT_EQ(16, g_Spy.aCall[0].Bpp) << Bpp;
    } else {
      EXPECT_EQ(0u, g_Spy.aCall.size()) << Bpp;
    }
  }
}

/* Runs of changed columns per page, from the flush rule: a run ends at an equal column unless
 * the column two further differs; it then takes one more column. */
TEST(DCache, FlushRuns) {
  // Columns 2 and 5 in 0 to 10: column 3 is equal but 5 differs, so the run goes on; 4 is equal
  // and so is 6, so it ends after taking 5, giving {2, 5}. With 2 and 6 it already ends at 3,
  // takes 4, and a new run starts at 6.
  struct {
    std::vector<int> aColumn; /* changed columns of page 0 */
    int DirtyX0, DirtyX1;
    std::vector<std::pair<int, int>> Want;
  } a[] = {
    {{2, 4}, 0, 10, {{2, 4}}},          /* one equal column between: one run */
    {{2, 4}, 2, 4, {{2, 2}, {4, 4}}},   /* rectangle ends too close after them */
    {{2, 5}, 0, 10, {{2, 5}}},
    {{2, 6}, 0, 10, {{2, 4}, {6, 8}}},  /* the run takes the column after the first equal one */
    {{0, 1, 2}, 0, 2, {{0, 2}}},
    {{9}, 0, 9, {{9, 9}}},
  };
  for (const auto &c : a) {
    SpyCache S;
    ASSERT_EQ(0, S.Init());
    // Locking gathers all the pixels into one dirty rectangle, which the unlock then sends in a
    // single flush.
    ASSERT_EQ(0, S.Cache(CACHE_LOCK));
    // The changes go to row 1 and the widening pixels to row 0, so a widening pixel in the same
    // column cannot undo a change.
    for (int x : c.aColumn) S.pCache->pDeviceApi->pfSetPixelIndex(S.pCache, x, 1, 1);
    /* Widen the dirty rectangle with pixels that do not change. */
    S.pCache->pDeviceApi->pfSetPixelIndex(S.pCache, c.DirtyX0, 0, 0);
    S.pCache->pDeviceApi->pfSetPixelIndex(S.pCache, c.DirtyX1, 0, 0);
    EXPECT_EQ(0u, g_Spy.aCall.size());
    ASSERT_EQ(0, S.Cache(CACHE_UNLOCK));
    EXPECT_EQ(c.Want, Runs()) << "first column " << c.aColumn[0];
    /* Each run covers its page's eight rows. */
    EXPECT_EQ(8 * c.Want.size(), g_Spy.aCall.size());
    EXPECT_TRUE(g_Spy.aError.empty());
  }
}

TEST(DCache, RunsStopAtTheDisplayHeight) {
  SpyCache S(16, 12);
  ASSERT_EQ(0, S.Init());
  ASSERT_EQ(0, S.Cache(CACHE_LOCK));
  Normal(1);
  // Rows 9 to 11 lie in the page of rows 8 to 15. The flush starts at the page's first row, 8, and
  // has to stop at 11, the last row of the display.
  S.pCache->pDeviceApi->pfFillRect(S.pCache, 5, 9, 6, 11);
  ASSERT_EQ(0, S.Cache(CACHE_UNLOCK));
  ASSERT_EQ(4u, g_Spy.aCall.size()); /* rows 8 to 11 of page 1 */
  EXPECT_EQ(11, g_Spy.aCall.back().y);
  // The message is evaluated only when the check fails, and then there is a first error to print.
  EXPECT_TRUE(g_Spy.aError.empty()) << g_Spy.aError[0];
}

TEST(DCache, FlushWhileDeferredKeepsThePendingChanges) {
  SpyCache S;
  ASSERT_EQ(0, S.Init());
  ASSERT_EQ(0, S.Cache(CACHE_LOCK));
  Normal(1);
  S.pCache->pDeviceApi->pfFillRect(S.pCache, 1, 0, 2, 7);
  // The flush reports success but sends nothing while locked. It must not mark the changes as sent
  // either, or the unlock would lose them.
  ASSERT_EQ(0, S.Cache(CACHE_FLUSH));
  EXPECT_EQ(0u, g_Spy.aCall.size());
  ASSERT_EQ(0, S.Cache(CACHE_UNLOCK));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}}), Runs());
  /* Nothing changed since: a second flush sends nothing. */
  g_Spy.aCall.clear();
  ASSERT_EQ(0, S.Cache(CACHE_FLUSH));
  EXPECT_EQ(0u, g_Spy.aCall.size());
}

TEST(DCache, PropertiesAndAllocationFailures) {
  {
    SpyCache S;
    ASSERT_EQ(0, S.Init());
    const DEVICE_API *a = S.pCache->pDeviceApi;
    EXPECT_EQ(1, a->pfGetDevProp(S.pCache, PROP_BITSPERPIXEL));
    EXPECT_EQ(2, a->pfGetDevProp(S.pCache, PROP_NUMCOLORS));
    EXPECT_EQ(0, a->pfGetDevProp(S.pCache, PROP_SWAP_XY));
    EXPECT_EQ(40, a->pfGetDevProp(S.pCache, PROP_XSIZE)); /* the lower device's */
    EXPECT_EQ(&GUI_MEMDEV_DEVICE_1, a->pfGetDevData(S.pCache, DATA_MEMDEV));
  }
  // Counted after the block above has destroyed its devices, so it is a clean baseline for each
  // failing run.
  const int Before = GUI_ALLOC_GetNumLiveBlocks();
  // With k 0 nothing fails and Init must succeed; for each other k it must return 1.
  int n = BENCH_Alloc_ForEachFailure([&](int k) {
    {
      SpyCache S;
      const int r = S.Init();
      EXPECT_EQ(k == 0 ? 0 : 1, r) << "failing allocation " << k;
      Normal(1);
      // Drawing after a failed Init must be harmless, so the fill runs in both cases.
      S.pCache->pDeviceApi->pfFillRect(S.pCache, 0, 0, 5, 5);
    }
    // Stands outside the inner block so that the destructor has already released the devices.
    EXPECT_EQ(Before, GUI_ALLOC_GetNumLiveBlocks()) << "failing allocation " << k;
  });
  EXPECT_EQ(5, n); /* context, index table, line buffer, cache, shadow */
}

/* ---- End to end over a 16-bit command-driven colour display ---- */
TEST(DCache, EndToEndOverColourController) {
  BENCH_Bus_Reset();
  BENCH_Display_Reset();
  // Neither size is a multiple of 8: 29 rows make three full pages and one of 5 rows, which tests
  // the partial page and the partial last byte of a row.
  const int xs = 45, ys = 29;
  auto pModel = FLEX_CreateModel("66712", xs, ys, FlexPixel::P16_B16);
  BENCH_Bus_Attach(pModel.get());
  DEVICE *pLower = GUI_DEVICE_CreateAndLink(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 2);
  GUIDRV_FlexColor_SetBus(pLower, BENCH_Bus_GetPort());
  GUIDRV_FlexColor_SetFunc66712(pLower);
  GUIDRV_FlexColor_SetMode16bppC1B16(pLower);
  DEVICE *d = GUI_DEVICE_CreateAndLink(&GUIDRV_DCache_API, &LCD_API_ColorConv_1, 0, 2);
  GUIDRV_DCache_SetMode1bpp(d);
  ASSERT_EQ(0, LCD_SetSizeEx(2, xs, ys));
  ASSERT_EQ(0, LCD_InitEx(2));
  EXPECT_EQ(xs, LCD_GetXSizeEx(2));
  EXPECT_EQ(1, LCD_GetBitsPerPixelEx(2));
  // The same operations are drawn on this plain 1-bit canvas, which gives the expected picture.
  BENCH_CANVAS Ref(xs, ys, 1);
  // A fixed seed repeats the same sequence on each run, though the distribution may map it
  // differently in another standard library.
  std::mt19937 Rnd(11);
  auto R = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); };
  const DEVICE_API *a = d->pDeviceApi;
  for (int Round = 0; Round < 8; Round++) {
    // Even rounds draw straight through, odd rounds gather everything until the unlock.
    const bool Defer = Round % 2 == 1;
    if (Defer) {
      ASSERT_EQ(0, LCD_ControlCacheEx(2, CACHE_LOCK));
    }
    for (int i = 0; i < 40; i++) {
      const int Mode = R(0, 4) == 0 ? LCD_DRAWMODE_XOR : 0;
      // Values 2 and 3 do not fit in one bit; cache and canvas must reduce them alike.
      const U32 c = U32(R(0, 3));
      switch (R(0, 3)) {
      case 0: {
        // Rectangles may start left of or above the display and end beyond it, so clipping is
        // tested on all four sides.
        int x0 = R(-3, xs), y0 = R(-3, ys), x1 = x0 + R(0, 20), y1 = y0 + R(0, 20);
        Normal(c);
        GUI_pContext->DrawMode = U8(Mode);
        a->pfFillRect(d, x0, y0, x1, y1);
        Ref.FillRect(x0, y0, x1, y1, c, Mode);
        break;
      }
      case 1: {
        // Single pixels stay inside the display, unlike the fills and bitmaps.
        int x = R(0, xs - 1), y = R(0, ys - 1);
        a->pfSetPixelIndex(d, x, y, c);
        Ref.Set(x, y, c);
        break;
      }
      case 2: {
        int x = R(0, xs - 1), y = R(0, ys - 1);
        a->pfXorPixel(d, x, y);
        Ref.Xor(x, y);
        break;
      }
      default: {
        // Rows are whole bytes that include the bit offset: an offset of 7 and 20 pixels need 27
        // bits, so (7 + 20 + 7) / 8 gives 4 bytes.
        const int bxs = R(1, 20), bys = R(1, 12), Diff = R(0, 7), bpl = (Diff + bxs + 7) / 8;
        std::vector<U8> aData(size_t(bpl) * bys);
        for (U8 &b : aData) b = U8(R(0, 255));
        // The two entries are drawn independently, so the table may keep, swap or merge the two
        // colours.
        LCD_PIXELINDEX aTrans[2] = {LCD_PIXELINDEX(R(0, 1)), LCD_PIXELINDEX(R(0, 1))};
        const int M = R(0, 3) == 0 ? LCD_DRAWMODE_TRANS : (R(0, 3) == 0 ? LCD_DRAWMODE_XOR : 0);
        const int x0 = R(-5, xs), y0 = R(-5, ys);
        GUI_pContext->DrawMode = U8(M);
        a->pfDrawBitmap(d, x0, y0, bxs, bys, 1, bpl, aData.data(), Diff, aTrans);
        Ref.DrawBitmap(x0, y0, bxs, bys, 1, bpl, aData.data(), Diff, aTrans, M);
        break;
      }
      }
    }
    if (Defer) {
      // The comparison below needs the pending changes on the display, so the unlock must come
      // first.
      ASSERT_EQ(0, LCD_ControlCacheEx(2, CACHE_UNLOCK));
    }
    GUI_pContext->DrawMode = 0;
    for (int y = 0; y < ys; y++) {
      for (int x = 0; x < xs; x++) {
        const U32 Want = Ref.Get(x, y) ? 0xFFFF : 0x0000;
        // Checks both ends: what the controller model shows, then what the cache gives back.
        ASSERT_EQ(Want, pModel->Pixel(x, y)) << "display (" << x << ", " << y << ") round " << Round;
        ASSERT_EQ(Ref.Get(x, y), a->pfGetPixelIndex(d, x, y)) << "(" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_TRUE(pModel->Errors().empty());
  // Even XOR drawing must be worked out from the cache, without reading from the display.
  EXPECT_EQ(0u, BENCH_Bus_GetNumItemsRead());
  LCD_ExitEx(2);
  // The bus was given a plain pointer to the model, so it is detached before the model is
  // destroyed at the end of the test.
  BENCH_Bus_Attach(nullptr);
}

}  // namespace
