/*
 * Configuration and life cycle of the page-organised driver: offsets, bus table, sizes,
 * answers of the shared core, FUNC_INIT's refusals, allocation failure at every allocation,
 * repeated initialisation and the bounds of the display memory and cache.
 */
#include "SPage_Rig.h"
#include "../GUI/DisplayDriver/SPage/GUIDRV_SPage_Private.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tb;

namespace {

SPAGE_CONTEXT * Ctx(DEVICE * d) { return (SPAGE_CONTEXT *)d->pDriverContext; }

GUI_DEVFUNC Func(DEVICE * d, int Code) { return d->pDeviceApi->pfGetDevFunc(&d, Code); }
void Exit(DEVICE * d) { ((DEVFUNC_DEVICE)Func(d, FUNC_EXIT))(d); }
void SetSize(DEVICE * d, int x, int y) { ((DEVFUNC_SETSIZE)Func(d, FUNC_SETSIZE))(d, x, y); }
void SetVSize(DEVICE * d, int x, int y) { ((DEVFUNC_SETSIZE)Func(d, FUNC_SETVSIZE))(d, x, y); }
int Init(DEVICE * d) { return ((DEVFUNC_INIT)Func(d, FUNC_INIT))(d); }
RECT16 Rect(DEVICE * d) { RECT16 r; d->pDeviceApi->pfGetRect(d, &r); return r; }

/* Draws one of everything; used to show that a device that is not ready draws nothing. */
void DrawSome(DEVICE * d) {
  static const U8 aData[] = {0xF0, 0x0F};
  static const LCD_PIXELINDEX aTrans[] = {0, 1};
  const DEVICE_API * a = d->pDeviceApi;
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 1;
  a->pfFillRect(d, 0, 0, 7, 7);
  a->pfDrawHLine(d, 0, 1, 5);
  a->pfDrawVLine(d, 1, 0, 5);
  a->pfDrawBitmap(d, 0, 0, 8, 2, 1, 1, aData, 0, aTrans);
  a->pfSetPixelIndex(d, 2, 2, 1);
  a->pfXorPixel(d, 3, 3);
  EXPECT_EQ(a->pfGetPixelIndex(d, 2, 2), 0u);
}

class SPageConfig : public ::testing::Test {
protected:
  DEVICE * d = nullptr;
  int Live = 0;
  void SetUp() override {
    GUI_Init();
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void Make(const char * sTable) {
    d = GUI_DEVICE_Create(SPAGE_FindTable(sTable)->pApi, LCD_GetColorConvForBpp(SPAGE_FindTable(sTable)->Bpp), 0, 0);
  }
  void TearDown() override {
    if (d) {
      Exit(d);
      EXPECT_EQ(d->pDriverContext, nullptr);
      GUI_DEVICE_Delete(d);
    }
    GUI_ALLOC_FailNth(0);
    EXPECT_EQ(GUI_ALLOC_GetNumLiveBlocks(), Live);
  }
};

TEST_F(SPageConfig, OffsetsAndBusTable) {
  Make("GUIDRV_SPage_2C1_API");
  GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
  SPAGE_CONFIG c1 = {4, 2}, c2 = {7, 1}, cBad1 = {-1, 0}, cBad2 = {0, -3};
  GUIDRV_SPage_Config(d, &c1);
  GUIDRV_SPage_Config(d, &c2);
  GUIDRV_SPage_Config(d, &cBad1);
  GUIDRV_SPage_Config(d, &cBad2);
  EXPECT_EQ(Ctx(d)->SegOffset, 7);
  EXPECT_EQ(Ctx(d)->ComOffset, 1);
  EXPECT_EQ(std::memcmp(&Ctx(d)->Port, BENCH_Bus_GetPort(), sizeof(PORT_API)), 0);
  EXPECT_EQ(Ctx(d)->pfReadData, GUIDRV__SPage_ReadData);
  /* A refused configuration does not even create the context. */
  DEVICE * d2 = GUI_DEVICE_Create(&GUIDRV_SPage_1C1_API, &LCD_API_ColorConv_1, 0, 0);
  GUIDRV_SPage_Config(d2, &cBad1);
  EXPECT_EQ(d2->pDriverContext, nullptr);
  Exit(d2);  /* nothing to free */
  GUI_DEVICE_Delete(d2);
}

TEST_F(SPageConfig, SizesAndAnswers) {
  Make("GUIDRV_SPage_OSX_4C1_API");
  SetSize(d, 40, 30);
  RECT16 r = Rect(d);
  EXPECT_EQ(r.x1, 39);
  EXPECT_EQ(r.y1, 29);
  SetVSize(d, 50, 60);
  SetSize(d, 20, 10);
  r = Rect(d);
  EXPECT_EQ(r.x0, 0);
  EXPECT_EQ(r.y0, 0);
  EXPECT_EQ(r.x1, 49);
  EXPECT_EQ(r.y1, 59);
  const DEVICE_API * a = d->pDeviceApi;
  EXPECT_EQ(a->pfGetDevProp(d, PROP_XSIZE), 20);
  EXPECT_EQ(a->pfGetDevProp(d, PROP_YSIZE), 10);
  EXPECT_EQ(a->pfGetDevProp(d, PROP_VXSIZE), 50);
  EXPECT_EQ(a->pfGetDevProp(d, PROP_VYSIZE), 60);
  EXPECT_EQ(a->pfGetDevProp(d, PROP_CODE10), 1);
  EXPECT_EQ(a->pfGetDevProp(d, PROP_CODE11), 1);
  EXPECT_EQ(a->pfGetDevProp(d, 5), -1);
  EXPECT_EQ(a->pfGetDevProp(d, 99), -1);
  EXPECT_EQ(GUIDRV__SPage_GetDevProp(d, PROP_BITSPERPIXEL), -1);
  EXPECT_EQ(Func(d, FUNC_READRECT), nullptr);
  EXPECT_EQ(Func(d, FUNC_ON), nullptr);
  EXPECT_EQ(a->pfGetDevData(d, 2), nullptr);
  EXPECT_EQ(GUIDRV__SPage_GetDevFunc(&d, FUNC_INIT), nullptr);
  a->pfSetOrg(d, 3, -4);
  ASSERT_EQ(BENCH_Display_GetCalls().size(), 1u);
  EXPECT_EQ(BENCH_Display_GetCalls()[0].Cmd, unsigned(CMD_SETORG));
  EXPECT_EQ(BENCH_Display_GetCalls()[0].xPos, 3);
  EXPECT_EQ(BENCH_Display_GetCalls()[0].yPos, -4);
}

TEST_F(SPageConfig, ExitWithoutContextDoesNothing) {
  Make("GUIDRV_SPage_1C1_API");
  Exit(d);
  EXPECT_EQ(d->pDriverContext, nullptr);
}

TEST_F(SPageConfig, InitPassesTheDisplayResult) {
  Make("GUIDRV_SPage_4C0_API");
  GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
  GUIDRV_SPage_SetUC1638(d);
  SetSize(d, 16, 16);
  BENCH_Display_SetResult(CMD_INIT, 7);
  EXPECT_EQ(Init(d), 7);
  EXPECT_EQ(BENCH_Display_Count(CMD_INIT), 1u);
  EXPECT_EQ(Ctx(d)->BitsPerPixel, 4);
}

TEST_F(SPageConfig, InitRefusesWithoutContextBusOrAdapter) {
  /* No context at all. */
  Make("GUIDRV_SPage_2C1_API");
  EXPECT_EQ(Init(d), 1);
  EXPECT_EQ(d->pDriverContext, nullptr);
  /* A bus but no controller adapter. */
  GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
  SetSize(d, 16, 16);
  EXPECT_EQ(Init(d), 1);
  EXPECT_EQ(Ctx(d)->pCache, nullptr);
  DrawSome(d);
  EXPECT_EQ(BENCH_Bus_GetNumItemsWritten(), 0u);
  Exit(d);
  /* An adapter but no bus. */
  SetSize(d, 16, 16);
  GUIDRV_SPage_SetST75320(d);
  EXPECT_EQ(Init(d), 1);
  DrawSome(d);
  EXPECT_EQ(BENCH_Display_Count(CMD_INIT), 0u);
}

TEST_F(SPageConfig, SecondInitKeepsNoOldBlocks) {
  Make("GUIDRV_SPage_4C1_API");
  GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
  GUIDRV_SPage_SetUC1611(d);
  SetSize(d, 16, 16);
  ASSERT_EQ(Init(d), 0);
  const int After1 = GUI_ALLOC_GetNumLiveBlocks();
  SetSize(d, 32, 20);
  SetVSize(d, 32, 20);
  ASSERT_EQ(Init(d), 0);
  EXPECT_EQ(GUI_ALLOC_GetNumLiveBlocks(), After1);
  EXPECT_EQ(Ctx(d)->BytesPerPage, 32);
  EXPECT_EQ(Ctx(d)->NumPages, 10);
}

/* Allocation failure at each allocation of the configuration and FUNC_INIT, for a cached and an
 * uncached table: a non-zero result, nothing drawn, nothing left allocated. */
TEST_F(SPageConfig, AllocationFailureAtEachAllocation) {
  for (const char * sTable : {"GUIDRV_SPage_OSY_2C1_API", "GUIDRV_SPage_OXY_4C0_API", "GUIDRV_SPage_1C1_API"}) {
    auto Run = [&](int FailAt) {
      GUI_ALLOC_FailNth(FailAt);
      d = GUI_DEVICE_Create(SPAGE_FindTable(sTable)->pApi, &LCD_API_ColorConv_4, 0, 0);
      SPAGE_CONFIG c = {1, 2};
      GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
      GUIDRV_SPage_Config(d, &c);
      GUIDRV_SPage_SetST75256(d);
      SetSize(d, 24, 20);
      return Init(d);
    };
    const int Before = GUI_ALLOC_GetNumAllocs();
    ASSERT_EQ(Run(0), 0);
    const int NumAllocs = GUI_ALLOC_GetNumAllocs() - Before;
    Exit(d);
    GUI_DEVICE_Delete(d);
    EXPECT_EQ(NumAllocs, SPAGE_FindTable(sTable)->Cached ? 6 : 1) << sTable;
    for (int n = 1; n <= NumAllocs; n++) {
      SCOPED_TRACE(std::string(sTable) + " failing allocation " + std::to_string(n));
      BENCH_Bus_ClearEvents();
      EXPECT_NE(Run(n), 0);
      DrawSome(d);
      EXPECT_EQ(BENCH_Bus_GetNumItemsWritten(), 0u);
      Exit(d);
      GUI_DEVICE_Delete(d);
      EXPECT_EQ(GUI_ALLOC_GetNumLiveBlocks(), Live);
    }
    d = nullptr;
  }
}

TEST_F(SPageConfig, ComOffsetShiftsRowsIntoPages) {
  Make("GUIDRV_SPage_1C1_API");
  SPageRig Rig;
  ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_1C1_API"), "UC1610", 16, 64, 0, 3), 0);
  EXPECT_EQ(Ctx(Rig.pDevice)->NumPages, 9);
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 0, 0, 1);
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 1, 5, 1);
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 2, 63, 1);
  EXPECT_EQ(Rig.pModel->Byte(0, 0), 0x08);
  EXPECT_EQ(Rig.pModel->Byte(1, 1), 0x01);
  EXPECT_EQ(Rig.pModel->Byte(2, 8), 0x04);  /* row 66: page 8, bit 2 */
}

TEST_F(SPageConfig, SwappedCacheIsYSizeColumnsWide) {
  for (const char * s : {"GUIDRV_SPage_OS_1C1_API", "GUIDRV_SPage_OSX_2C1_API", "GUIDRV_SPage_OSY_4C1_API",
                         "GUIDRV_SPage_OSXY_1C1_API"}) {
    SPageRig Rig;
    ASSERT_EQ(Rig.Open(*SPAGE_FindTable(s), "UC1628", 20, 30), 0);
    EXPECT_EQ(Ctx(Rig.pDevice)->BytesPerPage, 30) << s;
    EXPECT_EQ(Ctx(Rig.pDevice)->NumPages, (20 * SPAGE_FindTable(s)->Bpp + 7) / 8) << s;
  }
}

/* A virtual area larger than the visible one: an unmirrored axis keeps the pixels beyond the
 * visible size in the display memory; a mirrored axis has no place for them and drops them.
 * Either way nothing is written outside the cache or the controller's memory. */
TEST_F(SPageConfig, VirtualAreaBeyondTheVisibleSize) {
  struct Case { const char * sTable; bool KeptX, KeptY; };
  for (const Case & c : {Case{"GUIDRV_SPage_1C1_API", true, true}, Case{"GUIDRV_SPage_OY_2C1_API", true, false},
                         Case{"GUIDRV_SPage_OX_2C1_API", false, true}, Case{"GUIDRV_SPage_OX_1C0_API", false, true},
                         Case{"GUIDRV_SPage_OSX_4C1_API", true, false}, Case{"GUIDRV_SPage_4C0_API", true, true}}) {
    SCOPED_TRACE(c.sTable);
    SPageRig Rig;
    ASSERT_EQ(Rig.Open(*SPAGE_FindTable(c.sTable), "UC1610", 16, 16, 0, 0, 40, 24), 0);
    const DEVICE_API * a = Rig.pDevice->pDeviceApi;
    GUI_pContext->DrawMode = 0;
    *GUI_pContext->LCD_pColorIndex = 1;
    a->pfFillRect(Rig.pDevice, 30, 2, 39, 2);
    a->pfSetPixelIndex(Rig.pDevice, 3, 20, 1);
    EXPECT_EQ(a->pfGetPixelIndex(Rig.pDevice, 39, 2), c.KeptX ? 1u : 0u);
    EXPECT_EQ(a->pfGetPixelIndex(Rig.pDevice, 3, 20), c.KeptY ? 1u : 0u);
    a->pfFillRect(Rig.pDevice, 0, 0, 200, 200);  /* far beyond everything */
    EXPECT_TRUE(Rig.pModel->Errors().empty()) << Rig.pModel->Errors().front();
    for (int y = 0; y < 16; y++) {
      for (int x = 0; x < 16; x++) {
        ASSERT_EQ(Rig.Logical(x, y), 1u) << x << "," << y;
      }
    }
  }
}

/* The core's layer sequence: create and link, configure, size, GUI_Init, draw through the core's
 * entry points, GUI_Exit; the driver frees everything it had. */
TEST_F(SPageConfig, CoreLayerSequence) {
  auto pModel = SPAGE_CreateModel("ST75320");
  BENCH_Bus_Attach(pModel.get());
  DEVICE * p = GUI_DEVICE_CreateAndLink(&GUIDRV_SPage_OSY_2C1_API, &LCD_API_ColorConv_2, 0, 0);
  ASSERT_NE(p, nullptr);
  GUIDRV_SPage_SetBus8(p, BENCH_Bus_GetPort());
  GUIDRV_SPage_SetST75320(p);
  ASSERT_EQ(LCD_SetSizeEx(0, 20, 300), 0);
  ASSERT_EQ(GUI_Init(), 0);
  GUI_SetColorIndex(3);
  GUI_FillRect(5, 290, 10, 299);   /* OSY: column = y, row = xSize - 1 - x */
  /* x 5 to 10 are rows 14 down to 9: rows 12-14 are positions 0-2 of page 3, rows 9-11
   * positions 1-3 of page 2. */
  EXPECT_EQ(pModel->Byte(299, 3), 0x3F);
  EXPECT_EQ(pModel->Byte(290, 2), 0xFC);
  EXPECT_EQ(pModel->Byte(289, 2), 0x00);
  EXPECT_EQ(LCD_GetSwapXYEx(0), 1);
  GUI_Exit();
  EXPECT_EQ(GUI_ALLOC_GetNumLiveBlocks(), Live);
  EXPECT_TRUE(pModel->Errors().empty());
  BENCH_Bus_Attach(nullptr);
}

TEST_F(SPageConfig, IndicesAreMaskedToTheDepth) {
  SPageRig Rig;
  ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_2C0_API"), "UC1611", 8, 8), 0);
  const DEVICE_API * a = Rig.pDevice->pDeviceApi;
  a->pfSetPixelIndex(Rig.pDevice, 0, 1, 0xFE);  /* 2 after masking; row 0 must stay 0 */
  EXPECT_EQ(Rig.pModel->Byte(0, 0), 0x08);
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 0x105;  /* 1 after masking */
  a->pfFillRect(Rig.pDevice, 1, 0, 1, 2);
  EXPECT_EQ(Rig.pModel->Byte(1, 0), 0x15);
}

/* Hand-worked display bytes for uncached tables drawing over a display that already holds
 * pixels (the model's memory is preset, so kept pixels show). */
TEST_F(SPageConfig, DrawingKeepsThePixelsItDoesNotDraw) {
  const DEVICE_API * a;
  {
    /* 1-bit source, transparent, on 4 bits: only set bits change, to pTrans[1]. */
    SPageRig Rig;
    ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_4C0_API"), "UC1628", 8, 4), 0);
    Rig.pModel->Fill(0x77);
    a = Rig.pDevice->pDeviceApi;
    static const U8 aBits[] = {0xA5};
    static const LCD_PIXELINDEX aTrans[] = {3, 9};
    GUI_pContext->DrawMode = LCD_DRAWMODE_TRANS;
    a->pfDrawBitmap(Rig.pDevice, 0, 1, 8, 1, 1, 1, aBits, 0, aTrans);
    const U8 aWant[8] = {0x97, 0x77, 0x97, 0x77, 0x77, 0x97, 0x77, 0x97};
    for (int c = 0; c < 8; c++) {
      EXPECT_EQ(Rig.pModel->Byte(c, 0), aWant[c]) << "column " << c;
      EXPECT_EQ(Rig.pModel->Byte(c, 1), 0x77) << "column " << c;
    }
  }
  {
    /* 2-bit source in XOR mode: nothing is drawn, nothing is sent. */
    SPageRig Rig;
    ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_2C0_API"), "UC1628", 8, 8), 0);
    Rig.pModel->Fill(0x1B);
    a = Rig.pDevice->pDeviceApi;
    static const U8 aData[] = {0xFF, 0xFF};
    GUI_pContext->DrawMode = LCD_DRAWMODE_XOR;
    BENCH_Bus_ClearEvents();
    a->pfDrawBitmap(Rig.pDevice, 0, 0, 8, 1, 2, 2, aData, 0, nullptr);
    EXPECT_EQ(BENCH_Bus_GetNumItemsWritten(), 0u);
    EXPECT_EQ(Rig.pModel->Byte(0, 0), 0x1B);
    /* A one-row fill inside a page: row 5 is position 1 of page 1 (bits 2-3). */
    GUI_pContext->DrawMode = 0;
    *GUI_pContext->LCD_pColorIndex = 1;
    a->pfFillRect(Rig.pDevice, 2, 5, 4, 5);
    for (int c = 0; c < 8; c++) {
      EXPECT_EQ(Rig.pModel->Byte(c, 1), (c >= 2 && c <= 4) ? 0x17 : 0x1B) << "column " << c;
      EXPECT_EQ(Rig.pModel->Byte(c, 0), 0x1B) << "column " << c;
    }
  }
}

}  // namespace
