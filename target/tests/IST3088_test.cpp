/*
 * The IST3088 driver against a model of the controller's registers: the window flush of a
 * single pixel byte for byte, nothing for an empty or unchanged window, the size limit of
 * FUNC_INIT, random drawing equal to the reference canvas, and allocation failure.
 */
#include "BENCH_Alloc.h"
#include "BENCH_Bus.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "GUI_Core.h"
#include "controllers/IST3088Controller.h"
#include "../GUI/DisplayDriver/IST3088/GUIDRV_IST3088_Private.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace tb;

namespace {

struct Rig {
  IST3088Model Model;
  DEVICE * pDevice = nullptr;
  int Open(int xs, int ys, int vxs = 0, int vys = 0) {
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    BENCH_Bus_Attach(&Model);
    pDevice = GUI_DEVICE_Create(&GUIDRV_IST3088_4_API, &LCD_API_ColorConv_4, 0, 0);
    ((DEVFUNC_SETSIZE)Func(FUNC_SETSIZE))(pDevice, xs, ys);
    if (vxs > 0) {
      ((DEVFUNC_SETSIZE)Func(FUNC_SETVSIZE))(pDevice, vxs, vys);
    }
    GUIDRV_IST3088_SetBus16(pDevice, BENCH_Bus_GetPort());
    return ((DEVFUNC_INIT)Func(FUNC_INIT))(pDevice);
  }
  ~Rig() {
    if (pDevice) {
      ((DEVFUNC_DEVICE)Func(FUNC_EXIT))(pDevice);
      GUI_DEVICE_Delete(pDevice);
    }
    BENCH_Bus_Attach(nullptr);
  }
  GUI_DEVFUNC Func(int Code) const {
    DEVICE * p = pDevice;
    return pDevice->pDeviceApi->pfGetDevFunc(&p, Code);
  }
};

/* "rXXXX" register select, "vXXXX" one value, "m" a block of items. */
std::string Trace16() {
  std::string s;
  char a[16];
  for (const BENCH_BUS_EVENT & e : BENCH_Bus_GetEvents()) {
    for (size_t i = 0; i < e.aItem.size(); i++) {
      const char c = e.Slot == BENCH_WRITE16_A0 ? 'r' : e.Slot == BENCH_WRITE16_A1 ? 'v' : e.Slot == BENCH_WRITEM16_A1 ? 'm' : '?';
      if (i) { std::snprintf(a, sizeof(a), ",%04X", unsigned(e.aItem[i])); } else { std::snprintf(a, sizeof(a), " %c%04X", c, unsigned(e.aItem[i])); }
      s += a;
    }
  }
  return s.empty() ? s : s.substr(1);
}

}  // namespace

/* Pixel (5, 0): window columns 0x4E to 0x4E, rows 0xEF to 0xEF, address row 0xEF column 0x4E,
 * one item with the pixel in its second nibble. */
TEST(IST3088Bus, SinglePixelIsFlushedAsAOneItemWindow) {
  Rig r;
  ASSERT_EQ(0, r.Open(32, 16));
  BENCH_Bus_ClearEvents();
  r.pDevice->pDeviceApi->pfSetPixelIndex(r.pDevice, 5, 0, 7);
  EXPECT_EQ("r000D v4E4E r000E vEFEF r0008 vEF4E r0009 m0070", Trace16());
  EXPECT_EQ(7u, r.Model.Pixel(5, 0));
  /* The same value again changes nothing and sends nothing; so does an empty flush. */
  BENCH_Bus_ClearEvents();
  r.pDevice->pDeviceApi->pfSetPixelIndex(r.pDevice, 5, 0, 7);
  GUIDRV__IST3088_Flush((IST3088_CONTEXT *)r.pDevice->pDriverContext);
  EXPECT_EQ("", Trace16());
  EXPECT_EQ(nullptr, r.Func(FUNC_CONTROLCACHE));
  ((DEVFUNC_DEVICE)r.Func(FUNC_ON))(r.pDevice);
  ((DEVFUNC_DEVICE)r.Func(FUNC_OFF))(r.pDevice);
  EXPECT_EQ(1u, BENCH_Display_Count(CMD_ON));
  EXPECT_EQ(1u, BENCH_Display_Count(CMD_OFF));
}

/* After FUNC_INIT the display's content is unknown: a fill with the cache's own value (0) goes
 * out once, then no more. A fill over two rows covering items 1 to 2 sends two blocks. */
TEST(IST3088Bus, ChangedItemsOnlyOnceTheDisplayHasThem) {
  Rig r;
  ASSERT_EQ(0, r.Open(32, 16));
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 0;
  BENCH_Bus_ClearEvents();
  r.pDevice->pDeviceApi->pfFillRect(r.pDevice, 6, 2, 9, 3);
  EXPECT_EQ("r000D v4E4D r000E vEDEC r0008 vED4E r0009 m0000,0000 m0000,0000", Trace16());
  BENCH_Bus_ClearEvents();
  r.pDevice->pDeviceApi->pfFillRect(r.pDevice, 6, 2, 9, 3);
  EXPECT_EQ("", Trace16());
  *GUI_pContext->LCD_pColorIndex = 0xA;
  r.pDevice->pDeviceApi->pfFillRect(r.pDevice, 6, 3, 7, 3);  /* item 1 of row 3 only */
  EXPECT_EQ("r000D v4E4E r000E vECEC r0008 vEC4E r0009 mAA00", Trace16());
}

TEST(IST3088Init, DisplaysLargerThan320x240AreRefused) {
  struct Case { int xs, ys, vxs, vys, Want; };
  static const Case aCase[] = {{320, 240, 0, 0, 0}, {321, 240, 0, 0, 1}, {320, 241, 0, 0, 1}, {160, 120, 320, 248, 1}};
  for (const Case & c : aCase) {
    Rig r;
    EXPECT_EQ(c.Want, r.Open(c.xs, c.ys, c.vxs, c.vys)) << c.xs << " x " << c.ys;
  }
}

TEST(IST3088Draw, RandomDrawingEqualsTheCanvas) {
  std::mt19937 Rnd(3088);
  auto R = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); };
  for (int Round = 0; Round < 3; Round++) {
    Rig r;
    const int xs = 37 + Round, ys = 21 + Round;
    ASSERT_EQ(0, r.Open(xs, ys, Round ? xs + 6 : 0, Round ? ys + 3 : 0));
    BENCH_Bus_SetRecording(false);
    const int vx = Round ? xs + 6 : xs, vy = Round ? ys + 3 : ys;
    BENCH_CANVAS Ref(vx, vy, 4);
    DEVICE * d = r.pDevice;
    const DEVICE_API * pApi = d->pDeviceApi;
    for (int i = 0; i < 150; i++) {
      const unsigned Color = unsigned(R(0, 255));
      const int Mode = R(0, 5) == 0 ? LCD_DRAWMODE_XOR : 0;
      GUI_pContext->DrawMode = U8(Mode);
      *GUI_pContext->LCD_pColorIndex = Color;
      const int x0 = R(-2, vx), y0 = R(-2, vy), x1 = x0 + R(0, 14), y1 = y0 + R(0, 9);
      switch (R(0, 5)) {
      case 0: pApi->pfFillRect(d, x0, y0, x1, y1); Ref.FillRect(x0, y0, x1, y1, Color, Mode); break;
      case 1: pApi->pfDrawHLine(d, x0, y0, x1); Ref.DrawHLine(x0, y0, x1, Color, Mode); break;
      case 2: pApi->pfDrawVLine(d, x0, y0, y1); Ref.DrawVLine(x0, y0, y1, Color, Mode); break;
      case 3: pApi->pfSetPixelIndex(d, x0, y0, Color); Ref.Set(x0, y0, Color); break;
      case 4: pApi->pfXorPixel(d, x0, y0); Ref.Xor(x0, y0); break;
      default: {
        static const int aBpp[] = {1, 2, 4, 8};
        const int Bpp = aBpp[R(0, 3)], Diff = R(0, 8 / Bpp - 1), w = R(1, 12), h = R(1, 8);
        const int Bpl = ((Diff + w) * Bpp + 7) / 8;
        std::vector<U8> aData(size_t(Bpl * h));
        for (U8 & b : aData) { b = R(0, 2) ? U8(R(0, 255)) : 0; }
        std::vector<LCD_PIXELINDEX> aTrans(1u << Bpp);
        for (LCD_PIXELINDEX & v : aTrans) { v = LCD_PIXELINDEX(R(0, 255)); }
        int BmMode = R(0, 2) == 0 ? LCD_DRAWMODE_TRANS : 0;
        if (Bpp == 1 && R(0, 3) == 0) { BmMode = LCD_DRAWMODE_XOR; }
        const LCD_PIXELINDEX * pTrans = (Bpp == 1 || R(0, 1)) ? aTrans.data() : nullptr;
        GUI_pContext->DrawMode = U8(BmMode);
        pApi->pfDrawBitmap(d, x0, y0, w, h, Bpp, Bpl, aData.data(), Diff, pTrans);
        Ref.DrawBitmap(x0, y0, w, h, Bpp, Bpl, aData.data(), Diff, pTrans, BmMode);
        break;
      }
      }
    }
    EXPECT_EQ(0u, BENCH_Bus_GetNumItemsRead());
    for (int y = 0; y < vy; y++) {
      for (int x = 0; x < vx; x++) {
        ASSERT_EQ(Ref.Get(x, y), r.Model.Pixel(x, y)) << "display pixel (" << x << ", " << y << ")";
        ASSERT_EQ(Ref.Get(x, y), pApi->pfGetPixelIndex(d, x, y)) << "GetPixelIndex(" << x << ", " << y << ")";
      }
    }
    ASSERT_TRUE(r.Model.Errors().empty()) << r.Model.Errors().front();
  }
}

TEST(IST3088Alloc, EveryFailedAllocationLeavesNothingBehind) {
  const int Live = GUI_ALLOC_GetNumLiveBlocks();
  const int n = BENCH_Alloc_ForEachFailure([&](int k) {
    {
      Rig r;
      const int Result = r.Open(40, 20);
      EXPECT_EQ(k == 0 ? 0 : 1, Result) << "allocation " << k;
      GUI_pContext->DrawMode = 0;
      r.pDevice->pDeviceApi->pfFillRect(r.pDevice, 0, 0, 39, 19);
    }
    EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << "allocation " << k;
  });
  EXPECT_EQ(3, n);  /* context, cache, sent bits */
}
