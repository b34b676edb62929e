/*
 * Byte-exact bus traffic of the page-organised driver: the address sequences of every
 * controller adapter (hand-worked from the controllers' command tables), display byte reads and
 * writes, and what the write cache sends: one address sequence and one multi-byte write per
 * dirty page, covering only its dirty column span.
 */
#include "SPage_Rig.h"
#include "../GUI/DisplayDriver/SPage/GUIDRV_SPage_Private.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tb;

namespace {

SPAGE_CONTEXT * Ctx(const SPageRig & Rig) { return (SPAGE_CONTEXT *)Rig.pDevice->pDriverContext; }

struct AdapterCase {
  const char * sController;
  int Column, Page, SegOffset;
  const char * sAddrW;  /* pfSetAddrW */
  const char * sAddrR;  /* pfSetAddrR */
};

/* Column 0x3A + SegOffset 5 = 0x3F, page 0x13, unless the case says otherwise. */
const AdapterCase kAdapters[] = {
  {"ST75256", 0, 2, 4, "C15 D04 DFF C75 D02 D28 C5C", "C15 D04 DFF C75 D02 D28 C5D"},
  {"ST75256", 0x3A, 0x13, 5, "C15 D3F DFF C75 D13 D28 C5C", "C15 D3F DFF C75 D13 D28 C5D"},
  {"ST75320", 0x3A, 0x13, 5, "C13 D00 D3F CB1 D13 C1D", "C13 D00 D3F CB1 D13 C1C"},
  {"ST75320", 0x120, 0x45, 5, "C13 D01 D25 CB1 D05 C1D", "C13 D01 D25 CB1 D05 C1C"},
  {"UC1628", 0x3A, 0x13, 5, "C04 D3F C60 D13 C01", "C04 D3F C60 D13 C02"},
  {"ST7591", 0x3A, 0x13, 5, "C7C C13 C13 C0F", "C7C C13 C13 C0F"},
  {"UC1610", 0x23, 5, 0, "C03 C12 C65", "C03 C12 C65"},
  {"UC1610", 0x3A, 0x33, 5, "C0F C13 C73", "C0F C13 C73"},
  {"UC1638", 0x3A, 0x13, 5, "C04 D3F C63 C71 C01", "C04 D3F C63 C71 C02"},
  {"1510", 0x3A, 0x13, 5, "CB3 C13 C0F", "CB3 C13 C0F"},
  {"1502", 0x45, 9, 0, "CB9 C45", "CB9 C45"},
  {"1512", 0x3A, 0x33, 5, "C13 D3F CB1 D13 C1D", "C13 D3F CB1 D13 C1C"},
  {"UC1611", 0x3A, 0x13, 5, "C0F C13 C63 C71", "C0F C13 C63 C71"},
};

TEST(SPageBus, AdapterAddressSequences) {
  GUI_Init();
  for (const AdapterCase & c : kAdapters) {
    SCOPED_TRACE(c.sController);
    SPageRig Rig;
    ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_OX_1C0_API"), c.sController, 16, 16, c.SegOffset, 0), 0);
    SPAGE_CONTEXT * p = Ctx(Rig);
    EXPECT_EQ(p->NumDummyReads, 1);
    BENCH_Bus_ClearEvents();
    p->pfSetAddrW(p, c.Column, c.Page);
    EXPECT_EQ(BENCH_Bus_Trace(), c.sAddrW);
    BENCH_Bus_ClearEvents();
    p->pfSetAddrR(p, c.Column, c.Page);
    EXPECT_EQ(BENCH_Bus_Trace(), c.sAddrR);
    /* A display byte written and read back: the read skips the controller's dummy byte. */
    BENCH_Bus_ClearEvents();
    p->pfWriteVMem(p, c.Column, c.Page, 0x5B);
    EXPECT_EQ(BENCH_Bus_Trace(), std::string(c.sAddrW) + " D5B");
    BENCH_Bus_ClearEvents();
    EXPECT_EQ(p->pfReadVMem(p, c.Column, c.Page), 0x5B);
    EXPECT_EQ(BENCH_Bus_Trace(), std::string(c.sAddrR) + " R1x2");
    EXPECT_TRUE(Rig.pModel->Errors().empty()) << Rig.pModel->Errors().front();
  }
}

TEST(SPageBus, SetterWithoutContextChangesNothing) {
  GUI_Init();
  DEVICE * d = GUI_DEVICE_Create(&GUIDRV_SPage_1C1_API, &LCD_API_ColorConv_1, 0, 0);
  GUIDRV_SPage_SetUC1610(d);
  EXPECT_EQ(d->pDriverContext, nullptr);
  GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
  ASSERT_NE(d->pDriverContext, nullptr);
  EXPECT_EQ(((SPAGE_CONTEXT *)d->pDriverContext)->pfSetAddrW, nullptr);
  ((DEVFUNC_DEVICE)GUIDRV__SPage_GetDevFunc(&d, FUNC_EXIT))(d);
  GUI_DEVICE_Delete(d);
}

TEST(SPageBus, S1D15IsThe1512Adapter) {
  GUI_Init();
  SPageRig A, B;
  ASSERT_EQ(A.Open(*SPAGE_FindTable("GUIDRV_SPage_1C1_API"), "1512", 16, 16), 0);
  ASSERT_EQ(B.Open(*SPAGE_FindTable("GUIDRV_SPage_1C1_API"), "UC1628", 16, 16), 0);
  GUIDRV_SPage_SetS1D15(B.pDevice);
  const SPAGE_CONTEXT * a = Ctx(A), * b = Ctx(B);
  EXPECT_EQ(a->pfSetAddrW, b->pfSetAddrW);
  EXPECT_EQ(a->pfSetAddrR, b->pfSetAddrR);
  EXPECT_EQ(a->pfReadVMem, b->pfReadVMem);
  EXPECT_EQ(a->pfWriteVMem, b->pfWriteVMem);
  EXPECT_EQ(b->NumDummyReads, 1);
}

TEST(SPageBus, UncachedFillSendsOneAddressPerWholePage) {
  GUI_Init();
  SPageRig Rig;
  ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_2C0_API"), "UC1628", 16, 16), 0);
  BENCH_Bus_ClearEvents();
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 2;
  /* Rows 4 to 7 are page 1 exactly at 2 bits per pixel; index 2 repeats as 0xAA. */
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 3, 4, 5, 7);
  EXPECT_EQ(BENCH_Bus_Trace(), "C04 D03 C60 D01 C01 DAA DAA DAA");
}

class SPageCache : public ::testing::Test {
protected:
  SPageRig Rig;
  void SetUp() override {
    GUI_Init();
    ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_1C1_API"), "ST75256", 32, 24), 0);
    GUI_pContext->DrawMode = 0;
    BENCH_Bus_ClearEvents();
  }
  void Set(int x, int y) { Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, x, y, 1); }
};

TEST_F(SPageCache, UnlockedPixelIsWrittenThrough) {
  Set(3, 9);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D03 DFF C75 D01 D28 C5C D02");
  EXPECT_EQ(Rig.ControlCache(CACHE_FLUSH), 0);
}

TEST_F(SPageCache, LockedWritesToOnePageGoOutAsOneSpan) {
  EXPECT_EQ(Rig.ControlCache(CACHE_LOCK), 0);
  Set(3, 9);   /* page 1, bit 1 */
  Set(10, 12); /* page 1, bit 4 */
  Set(7, 8);   /* page 1, bit 0 */
  EXPECT_EQ(BENCH_Bus_Trace(), "");
  EXPECT_EQ(Rig.ControlCache(CACHE_UNLOCK), 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D03 DFF C75 D01 D28 C5C D02 D00 D00 D00 D01 D00 D00 D10");
  EXPECT_EQ(BENCH_Bus_GetNumCalls(BENCH_WRITEM8_A1), 1u);
}

TEST_F(SPageCache, SingleColumnSpanIsWritten) {
  Rig.ControlCache(CACHE_LOCK);
  Set(5, 23);
  Rig.ControlCache(CACHE_UNLOCK);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D05 DFF C75 D02 D28 C5C D80");
}

TEST_F(SPageCache, DirtyRectWithLastPageBelowFirstMarksTheFirst) {
  SPAGE_CONTEXT * p = Ctx(Rig);
  Rig.ControlCache(CACHE_LOCK);
  GUIDRV__SPage_AddDirtyRect(p, 2, 1, 3, 5);
  EXPECT_EQ(p->CacheDirty, 1);
  EXPECT_EQ(BENCH_Bus_Trace(), "");
  EXPECT_EQ(Rig.ControlCache(CACHE_UNLOCK), 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D03 DFF C75 D02 D28 C5C D00 D00 D00");
}

TEST_F(SPageCache, FlushWhileLockedStaysLocked) {
  Rig.ControlCache(CACHE_LOCK);
  Set(0, 0);
  EXPECT_EQ(Rig.ControlCache(CACHE_FLUSH), 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D00 DFF C75 D00 D28 C5C D01");
  BENCH_Bus_ClearEvents();
  Set(1, 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "");
  EXPECT_EQ(Rig.ControlCache(CACHE_UNLOCK), 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D01 DFF C75 D00 D28 C5C D01");
  EXPECT_EQ(Rig.Physical(0, 0), 1u);
  EXPECT_EQ(Rig.Physical(1, 0), 1u);
}

TEST_F(SPageCache, FillOfThreePagesIsThreeTransfers) {
  *GUI_pContext->LCD_pColorIndex = 1;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 4, 0, 9, 23);
  EXPECT_EQ(BENCH_Bus_Trace(),
            "C15 D04 DFF C75 D00 D28 C5C DFF DFF DFF DFF DFF DFF "
            "C15 D04 DFF C75 D01 D28 C5C DFF DFF DFF DFF DFF DFF "
            "C15 D04 DFF C75 D02 D28 C5C DFF DFF DFF DFF DFF DFF");
  /* The dirty flag stays set after the write-through, so locking reports 1 once. */
  EXPECT_EQ(Rig.ControlCache(CACHE_LOCK), 1);
  BENCH_Bus_ClearEvents();
  EXPECT_EQ(Rig.ControlCache(CACHE_UNLOCK), 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "");  /* nothing was left to send */
  EXPECT_EQ(Rig.ControlCache(CACHE_FLUSH), 0);
}

TEST_F(SPageCache, LockedPartialRowsAcrossPages) {
  /* Rows 6 to 9 of columns 2 to 3: bits 6-7 of page 0 and bits 0-1 of page 1. */
  Rig.ControlCache(CACHE_LOCK);
  *GUI_pContext->LCD_pColorIndex = 1;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 2, 6, 3, 9);
  Set(30, 20);  /* page 2 */
  EXPECT_EQ(Rig.ControlCache(CACHE_UNLOCK), 0);
  EXPECT_EQ(BENCH_Bus_Trace(),
            "C15 D02 DFF C75 D00 D28 C5C DC0 DC0 "
            "C15 D02 DFF C75 D01 D28 C5C D03 D03 "
            "C15 D1E DFF C75 D02 D28 C5C D10");
  EXPECT_EQ(BENCH_Bus_GetNumCalls(BENCH_READM8_A1), 0u);
}

}  // namespace

namespace {

/* The cache sends only bytes whose value changes, once the display has received them: after
 * FUNC_INIT a byte goes out whatever its value. */
TEST_F(SPageCache, UnchangedBytesAreNotSentAgain) {
  *GUI_pContext->LCD_pColorIndex = 0;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 4, 0, 5, 7);  /* zeros, as the cache, but unsent */
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D04 DFF C75 D00 D28 C5C D00 D00");
  BENCH_Bus_ClearEvents();
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 4, 0, 5, 7);
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 4, 3, 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "");
  /* Locked: of a redrawn span only the changed bytes count; the span runs from the first to
   * the last changed column. */
  Rig.ControlCache(CACHE_LOCK);
  *GUI_pContext->LCD_pColorIndex = 1;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 8, 31, 15);   /* page 1: all change */
  Rig.ControlCache(CACHE_UNLOCK);
  BENCH_Bus_ClearEvents();
  Rig.ControlCache(CACHE_LOCK);
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 8, 31, 15);   /* unchanged */
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 6, 9, 0);   /* column 6 changes */
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 8, 9, 0);   /* column 8 changes */
  Rig.ControlCache(CACHE_UNLOCK);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D06 DFF C75 D01 D28 C5C DFD DFF DFD");
  /* A bitmap that repeats what the display shows sends nothing. */
  BENCH_Bus_ClearEvents();
  static const U8 aBits[] = {0xFF, 0xFF};
  static const LCD_PIXELINDEX aTrans[] = {0, 1};
  Rig.pDevice->pDeviceApi->pfDrawBitmap(Rig.pDevice, 16, 8, 16, 1, 1, 2, aBits, 0, aTrans);
  EXPECT_EQ(BENCH_Bus_Trace(), "");
}

}  // namespace

namespace {

/* Locked: a widget cleared and redrawn as it was sends nothing; changes far apart on one page
 * go out as separate runs, changes close together as one. */
TEST_F(SPageCache, OnlyWhatDiffersFromTheDisplayIsSent) {
  *GUI_pContext->LCD_pColorIndex = 1;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 8, 31, 15);
  BENCH_Bus_ClearEvents();
  Rig.ControlCache(CACHE_LOCK);
  *GUI_pContext->LCD_pColorIndex = 0;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 4, 8, 20, 15);
  *GUI_pContext->LCD_pColorIndex = 1;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 4, 8, 20, 15);
  EXPECT_EQ(Rig.ControlCache(CACHE_UNLOCK), 0);
  EXPECT_EQ(BENCH_Bus_Trace(), "");
  Rig.ControlCache(CACHE_LOCK);
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 1, 8, 0);
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 29, 8, 0);
  Rig.ControlCache(CACHE_UNLOCK);
  EXPECT_EQ(BENCH_Bus_Trace(), "C15 D01 DFF C75 D01 D28 C5C DFE C15 D1D DFF C75 D01 D28 C5C DFE");
}

}  // namespace

namespace {

/* Random locked frames on a display the cache has sent in full: the unlock must send exactly
 * the bytes that changed on the display (by the controller model's memory before and after),
 * as one transfer per run, runs joined across at most six unchanged bytes. A width that is not
 * a multiple of eight puts the pages at every alignment of the cache's bit map. */
TEST(SPageCacheRuns, UnlockSendsTheChangedRunsOfEachFrame) {
  GUI_Init();
  SPageRig Rig;
  const int W = 117, H = 12, Pages = H / 2;
  ASSERT_EQ(Rig.Open(*SPAGE_FindTable("GUIDRV_SPage_4C1_API"), "ST75256", W, H), 0);
  const DEVICE_API * pApi = Rig.pDevice->pDeviceApi;
  DEVICE * d = Rig.pDevice;
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 3;
  pApi->pfFillRect(d, 0, 0, W - 1, H - 1);
  std::mt19937 Rnd(77);
  auto R = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); };
  auto Snap = [&] {
    std::vector<U8> a;
    for (int pg = 0; pg < Pages; pg++) for (int c = 0; c < W; c++) a.push_back(Rig.pModel->Byte(c, pg));
    return a;
  };
  size_t NumSent = 0;
  for (int Frame = 0; Frame < 60; Frame++) {
    SCOPED_TRACE("frame " + std::to_string(Frame));
    const std::vector<U8> aBefore = Snap();
    Rig.ControlCache(CACHE_LOCK);
    for (int n = R(0, 6); n > 0; n--) {
      const int x0 = R(-2, W), y0 = R(-2, H), x1 = x0 + R(0, 40), y1 = y0 + R(0, 6);
      switch (R(0, 3)) {
      case 0:  /* drawn and drawn back: nothing to send */
        GUI_pContext->DrawMode = LCD_DRAWMODE_XOR;
        pApi->pfFillRect(d, x0, y0, x1, y1);
        pApi->pfFillRect(d, x0, y0, x1, y1);
        break;
      case 1:
        GUI_pContext->DrawMode = R(0, 3) ? 0 : LCD_DRAWMODE_XOR;
        *GUI_pContext->LCD_pColorIndex = LCD_PIXELINDEX(R(0, 3) ? 3 : R(0, 15));
        pApi->pfFillRect(d, x0, y0, x1, y1);
        break;
      case 2: {
        std::vector<U8> aBits(size_t(20 * 8));
        for (U8 & b : aBits) { b = U8(R(0, 2) ? 0x33 : R(0, 255)); }
        GUI_pContext->DrawMode = 0;
        pApi->pfDrawBitmap(d, x0, y0, R(1, 40), R(1, 8), 4, 20, aBits.data(), R(0, 1), nullptr);
        break;
      }
      default:
        pApi->pfSetPixelIndex(d, R(0, W - 1), R(0, H - 1), LCD_PIXELINDEX(R(0, 15)));
        break;
      }
    }
    const size_t CallsBefore = BENCH_Bus_GetNumCalls(BENCH_WRITEM8_A1);
    const long BytesBefore = Rig.pModel->DataBytesWritten();
    Rig.ControlCache(CACHE_UNLOCK);
    const std::vector<U8> aAfter = Snap();
    size_t Runs = 0;
    long Bytes = 0;
    for (int pg = 0; pg < Pages; pg++) {
      int First = -1, Last = -1;
      for (int c = 0; c < W; c++) {
        if (aBefore[size_t(pg * W + c)] == aAfter[size_t(pg * W + c)]) {
          continue;
        }
        if (First >= 0 && c - Last - 1 <= 6) {
          Last = c;
          continue;
        }
        if (First >= 0) { Runs++; Bytes += Last - First + 1; }
        First = Last = c;
      }
      if (First >= 0) { Runs++; Bytes += Last - First + 1; }
    }
    EXPECT_EQ(BENCH_Bus_GetNumCalls(BENCH_WRITEM8_A1) - CallsBefore, Runs);
    EXPECT_EQ(Rig.pModel->DataBytesWritten() - BytesBefore, Bytes);
    NumSent += Runs;
    for (int y = 0; y < H; y++) {
      for (int x = 0; x < W; x++) {
        ASSERT_EQ(Rig.Logical(x, y), pApi->pfGetPixelIndex(d, x, y)) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(NumSent, 60u);  /* the frames did change the display */
  EXPECT_TRUE(Rig.pModel->Errors().empty()) << Rig.pModel->Errors().front();
}

}  // namespace
