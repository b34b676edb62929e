/*
 * The command-driven colour family byte by byte: register sequences of the function sets, the
 * pixel modes' bytes on the bus, the 66721 fill engine, cache control, and FUNC_INIT's
 * allocation (by the virtual size, failures reported and nothing left behind).
 */
#include "BENCH_Alloc.h"
#include "FlexColor_Rig.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tb;

namespace {

/* A device on the recording bus without a model: reads return 0. */
struct Plain {
  DEVICE *pDevice = nullptr;
  Plain(const std::string &Group, const std::string &Mode, int Orient = 0, int xs = 240, int ys = 320,
        I32 RegEntryMode = 0, int vxs = 0, int vys = 0) {
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    pDevice = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, FLEX_Mode(Mode).pConv, 0, 0);
    GUIDRV_FlexColor_SetBus(pDevice, BENCH_Bus_GetPort());
    CONFIG_FLEXCOLOR c = {Orient, 0, 0, 1, RegEntryMode};
    GUIDRV_FlexColor_Config(pDevice, &c);
    FLEX_SetFunc(pDevice, Group);
    FLEX_Mode(Mode).pfSet(pDevice);
    Func<DEVFUNC_SETSIZE>(FUNC_SETSIZE)(pDevice, xs, ys);
    if (vxs) Func<DEVFUNC_SETSIZE>(FUNC_SETVSIZE)(pDevice, vxs, vys);
  }
  int Init() { return Func<DEVFUNC_INIT>(FUNC_INIT)(pDevice); }
  template <class F> F Func(int Code) {
    DEVICE *p = pDevice;
    return (F)pDevice->pDeviceApi->pfGetDevFunc(&p, Code);
  }
  FLEXCOLOR_CONTEXT *Ctx() { return (FLEXCOLOR_CONTEXT *)pDevice->pDriverContext; }
  ~Plain() {
    Func<DEVFUNC_DEVICE>(FUNC_EXIT)(pDevice);
    GUI_DEVICE_Delete(pDevice);
  }
};

void Normal(U32 Color) {
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = Color;
}

TEST(FlexColorBus, Window66712) {
  Plain P("66712", "16bppC1B8");
  ASSERT_EQ(0, P.Init());
  BENCH_Bus_ClearEvents();
  P.Ctx()->pfSetWindow(P.Ctx(), 0, 0, 239, 319);
  EXPECT_EQ("C00 C03 D00 C00 C02 D00 C00 C07 D00 C00 C06 D00 C00 C05 DEF C00 C04 D00 C00 C09 D3F C00 C08 D01 C00 C22",
            BENCH_Bus_Trace());
}

/* Offsets are added to what goes to the controller; the shifted 18-bit variant moves registers
 * and values up by one bit. */
TEST(FlexColorBus, OffsetsAndShiftedBus) {
  {
    BENCH_Bus_Reset();
    DEVICE *d = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 0);
    GUIDRV_FlexColor_SetBus(d, BENCH_Bus_GetPort());
    CONFIG_FLEXCOLOR c = {0, 0x102, 3, 1, 0};
    GUIDRV_FlexColor_Config(d, &c);
    GUIDRV_FlexColor_SetFunc66712(d);
    GUIDRV_FlexColor_SetMode16bppC1B8(d);
    FLEXCOLOR_CONTEXT *p = (FLEXCOLOR_CONTEXT *)d->pDriverContext;
    p->pfSetWindow(p, 1, 2, 5, 7);
    EXPECT_EQ("C00 C03 D03 C00 C02 D01 C00 C07 D05 C00 C06 D00 C00 C05 D07 C00 C04 D01 C00 C09 D0A C00 C08 D00 C00 C22",
              BENCH_Bus_Trace());
    GUIDRV_FlexColor_SetInterface66712_B18(d, 1);
    GUIDRV_FlexColor_SetMode18bppC1B18(d);
    BENCH_Bus_ClearEvents();
    p->pfSetReg(p, 0x16);
    p->pfWritePara(p, 0x20);
    ASSERT_EQ(2u, BENCH_Bus_GetEvents().size());
    EXPECT_EQ(BENCH_WRITE32_A0, BENCH_Bus_GetEvents()[0].Slot);
    EXPECT_EQ(0x2Cu, BENCH_Bus_GetEvents()[0].aItem[0]);
    EXPECT_EQ(0x40u, BENCH_Bus_GetEvents()[1].aItem[0]);
    EXPECT_EQ(1, p->BusShift);
    DEVICE *pd = d;
    ((DEVFUNC_DEVICE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_EXIT))(d);
    GUI_DEVICE_Delete(d);
  }
}

TEST(FlexColorBus, OrientationRegisters) {
  struct {
    const char *Group;
    int Orient;
    I32 Default;
    const char *Want;
  } a[] = {
    {"66712", 4, 0, "C00 C16 D20"},
    {"66712", 4, 0x1F, "C00 C16 D3F"},  /* scan bits replaced, the rest of the default kept */
    {"66712", 3, 0xE7, "C00 C16 DC7"},
    {"66720", 4, 0, "C00 C36 D20"},
    {"66720", 1, 0x08, "C00 C36 D48"},
    {"66725", 5, 0, "C8B CC2"},
    {"66725", 0, 0, "C89 CC0"},
    {"66721", 6, 0, ""},
  };
  for (const auto &c : a) {
    Plain P(c.Group, "16bppC1B8", c.Orient, 100, 100, c.Default);
    ASSERT_EQ(0, P.Init());
    const std::string s = BENCH_Bus_Trace();
    EXPECT_EQ(c.Want, s) << c.Group << " orientation " << c.Orient;
  }
}

TEST(FlexColorBus, SixteenBitIndexOnByteBusIsHighByteFirst) {
  Plain P("66712", "16bppC1B8", 0, 8, 4);
  ASSERT_EQ(0, P.Init());
  BENCH_Bus_ClearEvents();
  P.pDevice->pDeviceApi->pfSetPixelIndex(P.pDevice, 1, 0, 0x1234);
  const std::string s = BENCH_Bus_Trace();
  ASSERT_GE(s.size(), 7u);
  EXPECT_EQ("D12 D34", s.substr(s.size() - 7));
  const U8 *pCache = (const U8 *)P.Ctx()->pCache;
  EXPECT_EQ(0x12, pCache[2]);
  EXPECT_EQ(0x34, pCache[3]);
  EXPECT_EQ(0x1234u, P.pDevice->pDeviceApi->pfGetPixelIndex(P.pDevice, 1, 0));
}

TEST(FlexColorBus, TwentyFourBitIndexIsSentMostSignificantFirst) {
  Plain P("66712", "24bppC0B8", 0, 8, 4);
  ASSERT_EQ(0, P.Init());
  BENCH_Bus_ClearEvents();
  P.pDevice->pDeviceApi->pfSetPixelIndex(P.pDevice, 0, 0, 0xABCDEF);
  const std::vector<BENCH_BUS_EVENT> &e = BENCH_Bus_GetEvents();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(BENCH_WRITEM8_A1, e.back().Slot);
  EXPECT_EQ((std::vector<U32>{0xAB, 0xCD, 0xEF}), e.back().aItem);
}

TEST(FlexColorBus, ThreeByteModeSendsBoundedBlocks) {
  Plain P("66712", "24bppC0B8", 0, 300, 4);
  ASSERT_EQ(0, P.Init());
  /* Fill: one staging buffer of 249 pixels resent until all 600 are out. */
  BENCH_Bus_ClearEvents();
  Normal(0x010203);
  P.pDevice->pDeviceApi->pfFillRect(P.pDevice, 0, 0, 299, 1);
  std::vector<size_t> Blocks;
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
    if (e.Slot == BENCH_WRITEM8_A1) Blocks.push_back(e.aItem.size());
  }
  EXPECT_EQ((std::vector<size_t>{747, 747, 306}), Blocks);
  /* A bitmap line of 300 pixels: blocks of 250 pixels, the remainder last. */
  std::vector<U32> aLine(300, 0x00ABCDEF);
  BENCH_Bus_ClearEvents();
  P.pDevice->pDeviceApi->pfDrawBitmap(P.pDevice, 0, 2, 300, 1, 32, 1200, (const U8 *)aLine.data(), 0, nullptr);
  Blocks.clear();
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
    if (e.Slot == BENCH_WRITEM8_A1) Blocks.push_back(e.aItem.size());
  }
  EXPECT_EQ((std::vector<size_t>{750, 150}), Blocks);
}

TEST(FlexColorBus, UntranslatedIndexBitmapDrawsNothingInCachedModes) {
  for (const char *Mode : {"16bppC1B8", "16bppC1B16", "18bppC1B18"}) {
    Plain P("66712", Mode, 0, 16, 8);
    ASSERT_EQ(0, P.Init());
    BENCH_Bus_ClearEvents();
    const U8 aData[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (int Mode2 : {0, LCD_DRAWMODE_TRANS}) {
      GUI_pContext->DrawMode = U8(Mode2);
      P.pDevice->pDeviceApi->pfDrawBitmap(P.pDevice, 0, 0, 8, 2, 2, 2, aData, 0, nullptr);
    }
    EXPECT_EQ(0u, BENCH_Bus_GetEvents().size()) << Mode;
    EXPECT_EQ(0u, P.pDevice->pDeviceApi->pfGetPixelIndex(P.pDevice, 3, 1)) << Mode;
  }
}

TEST(FlexColorBus, LockedCacheHoldsBackAndUnlockSendsWhatChanged) {
  Plain P("66712", "16bppC1B16", 0, 20, 10);
  ASSERT_EQ(0, P.Init());
  DEVFUNC_CONTROLCACHE pfCache = P.Func<DEVFUNC_CONTROLCACHE>(FUNC_CONTROLCACHE);
  ASSERT_TRUE(pfCache);
  ASSERT_EQ(0, pfCache(P.pDevice, CACHE_LOCK));
  BENCH_Bus_ClearEvents();
  Normal(0x7);
  P.pDevice->pDeviceApi->pfFillRect(P.pDevice, 2, 1, 4, 2);
  P.pDevice->pDeviceApi->pfSetPixelIndex(P.pDevice, 9, 5, 0x55);
  EXPECT_EQ(0u, BENCH_Bus_GetEvents().size());
  ASSERT_EQ(0, pfCache(P.pDevice, CACHE_UNLOCK));
  /* Two windows, (2, 1) to (4, 2) and (9, 5): 8 registers with their values and 0x22 each, then
   * the rows: 2 of 3 items, 1 of 1. */
  size_t NumRegs = 0;
  std::vector<size_t> aRow;
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
    if (e.Slot == BENCH_WRITE16_A0) NumRegs++;
    if (e.Slot == BENCH_WRITEM16_A1) aRow.push_back(e.aItem.size());
  }
  EXPECT_EQ(18u, NumRegs);
  EXPECT_EQ((std::vector<size_t>{3, 3, 1}), aRow);
  /* Drawing what is already there sends nothing; a partly new fill only its new part. */
  BENCH_Bus_ClearEvents();
  P.pDevice->pDeviceApi->pfFillRect(P.pDevice, 2, 1, 4, 2);
  P.pDevice->pDeviceApi->pfSetPixelIndex(P.pDevice, 9, 5, 0x55);
  EXPECT_EQ(0u, BENCH_Bus_GetEvents().size());
  P.pDevice->pDeviceApi->pfFillRect(P.pDevice, 2, 1, 6, 1);
  aRow.clear();
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
    if (e.Slot == BENCH_WRITEM16_A1) aRow.push_back(e.aItem.size());
  }
  EXPECT_EQ((std::vector<size_t>{2}), aRow);
  /* Nothing left to flush; refresh sends the whole cache. */
  BENCH_Bus_ClearEvents();
  ASSERT_EQ(0, pfCache(P.pDevice, CACHE_FLUSH));
  EXPECT_EQ(0u, BENCH_Bus_GetEvents().size());
  P.Func<DEVFUNC_DEVICE>(FUNC_REFRESH)(P.pDevice);
  EXPECT_EQ(10u, BENCH_Bus_GetNumCalls(BENCH_WRITEM16_A1));
  /* Uncached modes have no cache control. */
  Plain Q("66712", "18bppC0B18", 0, 20, 10);
  ASSERT_EQ(0, Q.Init());
  EXPECT_FALSE(Q.Func<DEVFUNC_CONTROLCACHE>(FUNC_CONTROLCACHE));
}

size_t DataItems() {
  size_t n = 0;
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
    /* Pixel data (parameters go singly); the 66721 sends data with A0 low. */
    if (e.Slot == BENCH_WRITEM16_A1 || e.Slot == BENCH_WRITEM16_A0) n += e.aItem.size();
  }
  return n;
}

/* Within one lock, content cleared and drawn again as it was sends nothing: the flush keeps only
 * what differs from what the display shows. A changed pixel inside redrawn content goes out
 * alone, and the controller's own fill counts as shown. */
TEST(FlexColorBus, RedrawnEqualContentSendsNothing) {
  for (const char *sGroup : {"66712", "66721"}) {
    Plain P(sGroup, "16bppC1B16", 0, 40, 20);
    ASSERT_EQ(0, P.Init());
    DEVFUNC_CONTROLCACHE pfCache = P.Func<DEVFUNC_CONTROLCACHE>(FUNC_CONTROLCACHE);
    const DEVICE_API *a = P.pDevice->pDeviceApi;
    static const U8 aGlyph[] = {0x3C, 0x42, 0x81, 0xFF, 0x81, 0x81};
    const LCD_PIXELINDEX aTrans[] = {0x1111, 0xF00F};
    auto Frame = [&](int xMark) {
      pfCache(P.pDevice, CACHE_LOCK);
      Normal(0x1111);
      a->pfFillRect(P.pDevice, 0, 0, 39, 19);
      GUI_pContext->DrawMode = 0;
      a->pfDrawBitmap(P.pDevice, 10, 5, 8, 6, 1, 1, aGlyph, 0, aTrans);
      if (xMark >= 0) a->pfSetPixelIndex(P.pDevice, xMark, 15, 0x0A0A);
      pfCache(P.pDevice, CACHE_UNLOCK);
    };
    BENCH_Bus_ClearEvents();
    Frame(-1);
    EXPECT_EQ(40u * 20u, DataItems()) << sGroup;  /* first frame: every item once */
    BENCH_Bus_ClearEvents();
    Frame(-1);
    EXPECT_EQ(0u, DataItems()) << sGroup;
    EXPECT_EQ(0u, BENCH_Bus_GetEvents().size()) << sGroup;
    BENCH_Bus_ClearEvents();
    Frame(30);
    EXPECT_EQ(1u, DataItems()) << sGroup;
    BENCH_Bus_ClearEvents();
    Frame(-1);
    EXPECT_EQ(1u, DataItems()) << sGroup;  /* the mark is cleared again */
    /* Unlocked, a fill of what the display shows sends nothing either (66721: no fill engine
     * run), and a fill that changes it does. */
    BENCH_Bus_ClearEvents();
    Normal(0x1111);
    a->pfFillRect(P.pDevice, 0, 16, 39, 19);
    EXPECT_EQ(0u, BENCH_Bus_GetEvents().size()) << sGroup;
    Normal(0x2222);
    a->pfFillRect(P.pDevice, 0, 16, 39, 19);
    EXPECT_GT(BENCH_Bus_GetEvents().size(), 0u) << sGroup;
    EXPECT_EQ(0x2222u, a->pfGetPixelIndex(P.pDevice, 5, 17));
  }
}

/* 66721: commands travel with A0 high. Fill engine for 16-bit modes, registers low byte first,
 * then the status register until bit 7 clears. */
TEST(FlexColorBus, Fill66721) {
  Plain P("66721", "16bppC1B8", 0, 64, 32);
  ASSERT_EQ(0, P.Init());
  EXPECT_EQ(2, P.Ctx()->NumDummyReads);
  BENCH_Bus_ClearEvents();
  BENCH_Bus_ScriptReads({0x80, 0x80, 0x00});
  Normal(0xF81F); /* red 31, green 0, blue 31 */
  P.pDevice->pDeviceApi->pfFillRect(P.pDevice, 3, 2, 12, 5);
  EXPECT_EQ("D58 C03 D59 C00 D5A C02 D5B C00 D5C C0A D5D C00 D5E C04 D5F C00 D63 C1F D64 C00 D65 C1F D51 C0C D50 C80"
            " D50 R0 D50 R0 D50 R0",
            BENCH_Bus_Trace());
  /* The cache follows (high byte first in this mode). */
  EXPECT_EQ(0xF81Fu, P.pDevice->pDeviceApi->pfGetPixelIndex(P.pDevice, 12, 5));
  EXPECT_EQ(0u, P.pDevice->pDeviceApi->pfGetPixelIndex(P.pDevice, 13, 5));
  /* XOR: no fill register, the cached fill instead. */
  BENCH_Bus_ClearEvents();
  GUI_pContext->DrawMode = LCD_DRAWMODE_XOR;
  P.pDevice->pDeviceApi->pfFillRect(P.pDevice, 3, 2, 4, 2);
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
    if (!e.A0 || e.IsRead) continue;
    EXPECT_FALSE(e.aItem[0] >= 0x50 && e.aItem[0] <= 0x65) << "fill register " << e.aItem[0];
  }
  EXPECT_EQ(0x07E0u, P.pDevice->pDeviceApi->pfGetPixelIndex(P.pDevice, 3, 2));
  GUI_pContext->DrawMode = 0;
}

TEST(FlexColorBus, Fill66721OnlyInSixteenBitModes) {
  Plain P("66721", "24bppC0B8", 0, 16, 8);
  ASSERT_EQ(0, P.Init());
  BENCH_Bus_ClearEvents();
  Normal(0x123456);
  P.pDevice->pDeviceApi->pfFillRect(P.pDevice, 0, 0, 3, 3);
  const std::string s = BENCH_Bus_Trace();
  EXPECT_EQ(std::string::npos, s.find("D50")) << s;
  EXPECT_NE(std::string::npos, s.find("C12 C34 C56")) << s;  /* pixel bytes with A0 low */
}

/* The cache is made at FUNC_INIT (the mode may be chosen before the size), by the virtual size
 * and cleared; FUNC_INIT reports a failed allocation, and every failure leaves nothing behind. */
TEST(FlexColorBus, CacheAllocatedAtInitByVirtualSize) {
  Plain P("66712", "18bppC1B18", 0, 10, 6, 0, 16, 12);
  EXPECT_EQ(nullptr, P.Ctx()->pCache);
  ASSERT_EQ(0, P.Init());
  ASSERT_NE(nullptr, P.Ctx()->pCache);
  EXPECT_EQ(16, P.Ctx()->CacheStride);
  const U32 *pc = (const U32 *)P.Ctx()->pCache;
  for (int i = 0; i < 16 * 12; i++) ASSERT_EQ(0u, pc[i]) << i;
  /* The virtual area beyond the visible one is drawable. */
  P.pDevice->pDeviceApi->pfSetPixelIndex(P.pDevice, 15, 11, 0x2AAAA);
  EXPECT_EQ(0x2AAAAu, P.pDevice->pDeviceApi->pfGetPixelIndex(P.pDevice, 15, 11));

  for (const char *Mode : {"16bppC1B8", "24bppC0B8"}) {
    const int Before = GUI_ALLOC_GetNumLiveBlocks();
    int n = BENCH_Alloc_ForEachFailure([&](int k) {
      {
        BENCH_Bus_Reset();
        DEVICE *d = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 0);
        GUIDRV_FlexColor_SetBus(d, BENCH_Bus_GetPort());
        GUIDRV_FlexColor_SetFunc66712(d);
        FLEX_Mode(Mode).pfSet(d);
        DEVICE *p = d;
        DEVFUNC_SETSIZE pfSize = (DEVFUNC_SETSIZE)d->pDeviceApi->pfGetDevFunc(&p, FUNC_SETSIZE);
        pfSize(d, 32, 16);
        int r = ((DEVFUNC_INIT)d->pDeviceApi->pfGetDevFunc(&p, FUNC_INIT))(d);
        if (k == 0) {
          EXPECT_EQ(0, r);
        } else {
          EXPECT_NE(0, r) << Mode << ", failing allocation " << k;
        }
        /* Drawing after a failed FUNC_INIT does nothing and does not crash. */
        Normal(1);
        d->pDeviceApi->pfFillRect(d, 0, 0, 5, 5);
        ((DEVFUNC_DEVICE)d->pDeviceApi->pfGetDevFunc(&p, FUNC_EXIT))(d);
        GUI_DEVICE_Delete(d);
      }
      EXPECT_EQ(Before, GUI_ALLOC_GetNumLiveBlocks()) << Mode << ", failing allocation " << k;
    });
    EXPECT_GE(n, 2) << Mode;
  }
}

}  // namespace
