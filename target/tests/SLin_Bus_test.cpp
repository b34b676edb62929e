/*
 * The linear-memory driver on the bus: byte-exact traces of the adapters' sequences, the dirty
 * rectangle, the origin, the change-only cache, bounded status waits and allocation failure.
 * Trace tokens: C = A0 low, D = A0 high (see BENCH_Bus.h).
 */
#include "BENCH_Alloc.h"
#include "SLin_Rig.h"

#include <gtest/gtest.h>

using namespace tb;

namespace {

const SLinTable & Table(const std::string & Name) {
  for (const SLinTable & t : SLIN_Tables()) {
    if (t.Name == Name) {
      return t;
    }
  }
  ADD_FAILURE() << "no table " << Name;
  return SLIN_Tables().front();
}

SLIN_CONFIG Cfg(int UseCache, int XOffset = 0, int YOffset = 0) {
  SLIN_CONFIG c = {XOffset, YOffset, UseCache, 0, 0, 0};
  return c;
}

void Set(const SLinRig & Rig, int x, int y, unsigned Index) {
  Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, x, y, Index);
}

size_t CountWrites(int Slot) {
  size_t n = 0;
  for (const BENCH_BUS_EVENT & e : BENCH_Bus_GetEvents()) {
    if (e.Slot == Slot) {
      n += e.aItem.size();
    }
  }
  return n;
}

}  // namespace

TEST(SLinCore, CacheFunctionsExistOnlyWithTheCache) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_1_API"), "T6963", 32, 16, Cfg(0)));
  EXPECT_EQ(nullptr, Rig.Func(FUNC_CONTROLCACHE));
  EXPECT_EQ(nullptr, Rig.Func(FUNC_REFRESH));
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_1_API"), "T6963", 32, 16, Cfg(1)));
  EXPECT_NE(nullptr, Rig.Func(FUNC_CONTROLCACHE));
  EXPECT_NE(nullptr, Rig.Func(FUNC_REFRESH));
}

/* Physical pixels (3, 5) and (10, 2) written while locked: the dirty rectangle starts empty,
 * so it is (3, 2, 10, 5) right after FUNC_INIT as after a flush. */
TEST(SLinCore, DirtyRectangleStartsEmptyAndCoversTheLockedWrites) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_1_API"), "T6963", 32, 16, Cfg(1)));
  SLIN_CONTEXT * p = Rig.Context();
  for (int Round = 0; Round < 2; Round++) {
    Rig.ControlCache(CACHE_LOCK);
    GUIDRV__SLin_WriteVMEM(p, 5 * 4 + 0, U8(0x10 + Round), 3, 5);
    GUIDRV__SLin_WriteVMEM(p, 2 * 4 + 1, U8(0x20 + Round), 10, 2);
    EXPECT_EQ(1, p->CacheDirty);
    EXPECT_EQ(3, p->DirtyX0);
    EXPECT_EQ(2, p->DirtyY0);
    EXPECT_EQ(10, p->DirtyX1);
    EXPECT_EQ(5, p->DirtyY1);
    EXPECT_EQ(0, Rig.ControlCache(CACHE_UNLOCK));
    EXPECT_EQ(9999, p->DirtyX0);
    EXPECT_EQ(-9999, p->DirtyX1);
  }
}

/* The display line of the origin is y' * BytesPerLine: 2 bits, 160 columns (40 bytes), origin
 * line 10 gives 400 (0x190), also with a column offset that widens the lines to 41 bytes. */
TEST(SLinCore, SetOrgMovesTheStartAddressByWholeLines) {
  struct Case { int XOffset; int Want; const char * sTrace; };
  static const Case aCase[] = {{0, 400, "C90 C01 D42"}, {4, 410, "C9A C01 D42"}};
  for (const Case & c : aCase) {
    SLinRig Rig;
    ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_2_API"), "T6963", 160, 32, Cfg(0, c.XOffset), 160, 64));
    BENCH_Display_SetResult(CMD_SETORG, -1);
    BENCH_Bus_ClearEvents();
    Rig.pDevice->pDeviceApi->pfSetOrg(Rig.pDevice, 0, 10);
    EXPECT_EQ(c.Want, Rig.Context()->StartAddr);
    EXPECT_EQ(c.sTrace, BENCH_Bus_Trace());
    EXPECT_EQ(unsigned(c.Want), static_cast<T6963Model &>(*Rig.pModel).GraphicHome);
  }
  /* An application that moves the origin itself leaves the start address alone. */
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_2_API"), "T6963", 160, 32, Cfg(0), 160, 64));
  BENCH_Bus_ClearEvents();
  Rig.pDevice->pDeviceApi->pfSetOrg(Rig.pDevice, 0, 10);
  EXPECT_EQ(0, Rig.Context()->StartAddr);
  EXPECT_EQ("", BENCH_Bus_Trace());
  ASSERT_EQ(1u, BENCH_Display_Count(CMD_SETORG));
  EXPECT_EQ(10, BENCH_Display_GetCalls().back().yPos);
  /* Without a virtual height beyond the visible one there is nothing to scroll. */
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_2_API"), "T6963", 160, 32, Cfg(0)));
  BENCH_Display_SetResult(CMD_SETORG, -1);
  BENCH_Bus_ClearEvents();
  Rig.pDevice->pDeviceApi->pfSetOrg(Rig.pDevice, 0, 10);
  EXPECT_EQ("", BENCH_Bus_Trace());
}

/* OS at 1 bit with 30-byte lines: pixel (x 7, y 9) is column 9, row 7: byte 7 * 30 + 1 = 211
 * (0xD3), bit 6. T6963 uncached: address, read, then the byte written in place. */
TEST(SLinFormat, SwappedOneBitPixelLandsAtItsByteAndBit) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OS_1_API"), "T6963", 16, 240, Cfg(0)));
  EXPECT_EQ(30, Rig.Context()->BytesPerLine);
  BENCH_Bus_ClearEvents();
  Set(Rig, 7, 9, 1);
  EXPECT_EQ("CD3 C00 D24 DC5 R0 C40 DC0 F", BENCH_Bus_Trace());
  EXPECT_EQ(0x40, static_cast<T6963Model &>(*Rig.pModel).At(211));
}

TEST(SLinFormat, FourBitsPutTheEvenPixelInTheLowNibble) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OY_4_API"), "S1D13700", 8, 4, Cfg(1)));
  Set(Rig, 0, 3, 0x3);  /* OY: row 0 */
  Set(Rig, 1, 3, 0xA);
  EXPECT_EQ(0xA3, Rig.pModel->Byte(0, 0, 4));
}

TEST(SLinFormat, OneAndTwoBitIndicesAreMaskedToTheDepth) {
  for (const char * sTable : {"GUIDRV_SLin_OY_1_API", "GUIDRV_SLin_OY_2_API"}) {
    SLinRig Rig;
    ASSERT_EQ(0, Rig.Open(Table(sTable), "T6963", 16, 1, Cfg(1)));
    Set(Rig, 1, 0, 0xFE);  /* would spill into pixel 0 unmasked */
    EXPECT_EQ(0u, Rig.Logical(0, 0)) << sTable;
    EXPECT_EQ(0xFEu & ((1u << Rig.pTable->Bpp) - 1), Rig.Logical(1, 0)) << sTable;
  }
}

TEST(SLinT6963, StatusIsReadOnlyWithUseCheckBusyAndEveryWaitEnds) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_1_API"), "T6963", 32, 8, Cfg(0)));
  T6963Model & m = static_cast<T6963Model &>(*Rig.pModel);
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 1;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 0, 31, 7);
  EXPECT_EQ(0, m.NumStatusReads);
  EXPECT_TRUE(m.Errors().empty());

  SLIN_CONFIG c = Cfg(0);
  c.UseCheckBusy = 1;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_1_API"), "T6963", 32, 8, c));
  T6963Model & m2 = static_cast<T6963Model &>(*Rig.pModel);
  Set(Rig, 0, 0, 1);
  EXPECT_GT(m2.NumStatusReads, 0);
  EXPECT_EQ(1u, Rig.Logical(0, 0));

  /* A controller that never gets ready: FUNC_INIT fails, drawing returns. */
  Rig.Close();
  BENCH_Bus_Reset();
  T6963Model Dead;
  Dead.Dead = true;
  BENCH_Bus_Attach(&Dead);
  DEVICE * d = GUI_DEVICE_Create(&GUIDRV_SLin_OX_1_API, &LCD_API_ColorConv_1, 0, 0);
  DEVICE * pd = d;
  ((DEVFUNC_SETSIZE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_SETSIZE))(d, 32, 8);
  GUIDRV_SLin_Config(d, &c);
  GUIDRV_SLin_SetBus8(d, BENCH_Bus_GetPort());
  GUIDRV_SLin_SetT6963(d);
  EXPECT_EQ(1, ((DEVFUNC_INIT)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_INIT))(d));
  d->pDeviceApi->pfSetPixelIndex(d, 1, 1, 1);
  EXPECT_LT(Dead.NumStatusReads, 100000);
  ((DEVFUNC_DEVICE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_EXIT))(d);
  GUI_DEVICE_Delete(d);
  BENCH_Bus_Attach(nullptr);
}

/* Single bytes go out with "write and advance" (0xC0) and the driver follows the controller's
 * address pointer: writing addresses 10 and 11 in a row sends the address once, writing 10
 * again needs it again, and a read (0xC5) leaves the pointer where it stands. */
TEST(SLinT6963, ConsecutiveBytesSendTheAddressOnce) {
  for (int UseCache = 0; UseCache < 2; UseCache++) {
    SLinRig Rig;
    ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OY_1_API"), "T6963", 128, 4, Cfg(UseCache)));
    T6963Model & m = static_cast<T6963Model &>(*Rig.pModel);
    BENCH_Bus_ClearEvents();
    GUIDRV__SLin_WriteVMEM(Rig.Context(), 10, 0x81, 80, 0);
    GUIDRV__SLin_WriteVMEM(Rig.Context(), 11, 0x42, 88, 0);
    EXPECT_EQ("C0A C00 D24 C81 DC0 F C42 DC0 F", BENCH_Bus_Trace()) << "cache " << UseCache;
    BENCH_Bus_ClearEvents();
    GUIDRV__SLin_WriteVMEM(Rig.Context(), 11, 0x24, 88, 0);
    EXPECT_EQ("C0B C00 D24 C24 DC0 F", BENCH_Bus_Trace()) << "cache " << UseCache;
    EXPECT_EQ(0x81, m.At(10));
    EXPECT_EQ(0x24, m.At(11));
    if (!UseCache) {
      BENCH_Bus_ClearEvents();
      EXPECT_EQ(0x24, Rig.Context()->pfReadVMEM(Rig.Context(), 11));  /* the address just sent */
      EXPECT_EQ("C0B C00 D24 DC5 R0", BENCH_Bus_Trace());
      BENCH_Bus_ClearEvents();
      GUIDRV__SLin_WriteVMEM(Rig.Context(), 11, 0x18, 88, 0);
      EXPECT_EQ("C18 DC0 F", BENCH_Bus_Trace());
    }
    /* A drawn line lands where it should however the pointer moves. */
    GUI_pContext->DrawMode = 0;
    *GUI_pContext->LCD_pColorIndex = 1;
    Rig.pDevice->pDeviceApi->pfDrawHLine(Rig.pDevice, 3, 1, 122);
    for (int x = 0; x < 128; x++) {
      ASSERT_EQ(x >= 3 && x <= 122 ? 1u : 0u, Rig.Logical(x, 1)) << x;
    }
    EXPECT_TRUE(m.Errors().empty());
  }
}

/* FUNC_INIT without the bus (GUIDRV_SLin_SetBus8 never called) reports 1 with every adapter,
 * cached or not, and drawing then touches no bus function. */
TEST(SLinCore, InitWithoutBusFailsAndDrawingDoesNothing) {
  for (const char * sCtl : {"T6963", "SSD1848", "UC1617", "S1D13700", "SSD1325"}) {
    for (int UseCache = 0; UseCache < 2; UseCache++) {
      const SLinTable & t = Table(SLIN_Supports(sCtl, 1) ? "GUIDRV_SLin_OX_1_API" : "GUIDRV_SLin_OX_4_API");
      DEVICE * d = GUI_DEVICE_Create(t.pApi, LCD_GetColorConvForBpp(t.Bpp), 0, 0);
      DEVICE * pd = d;
      ((DEVFUNC_SETSIZE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_SETSIZE))(d, 32, 8);
      SLIN_CONFIG c = Cfg(UseCache);
      GUIDRV_SLin_Config(d, &c);
      SLIN_SetController(d, sCtl);
      EXPECT_EQ(1, ((DEVFUNC_INIT)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_INIT))(d)) << sCtl << " cache " << UseCache;
      GUI_pContext->DrawMode = 0;
      *GUI_pContext->LCD_pColorIndex = 1;
      d->pDeviceApi->pfSetPixelIndex(d, 1, 1, 1);
      EXPECT_EQ(0u, d->pDeviceApi->pfGetPixelIndex(d, 1, 1));
      d->pDeviceApi->pfFillRect(d, 0, 0, 31, 7);
      DEVFUNC_CONTROLCACHE pfCache = (DEVFUNC_CONTROLCACHE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_CONTROLCACHE);
      if (pfCache) {
        pfCache(d, CACHE_LOCK);
        d->pDeviceApi->pfSetPixelIndex(d, 2, 2, 1);
        pfCache(d, CACHE_UNLOCK);
      }
      ((DEVFUNC_DEVICE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_EXIT))(d);
      GUI_DEVICE_Delete(d);
    }
  }
}

TEST(SLinSSD1848, MirrorExchangesBitPairsInCacheAndOnTheBus) {
  SLinRig Rig;
  SLIN_CONFIG c = Cfg(1);
  c.UseMirror = 1;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OY_1_API"), "SSD1848", 16, 1, c));
  BENCH_Bus_ClearEvents();
  Set(Rig, 7, 0, 1);  /* byte 0x01 */
  EXPECT_EQ("C15 D00 D00 C75 D00 D00 C5C D02 F", BENCH_Bus_Trace());
  EXPECT_EQ(0x02, Rig.Context()->pCache[0]);
  EXPECT_EQ(1u, Rig.pDevice->pDeviceApi->pfGetPixelIndex(Rig.pDevice, 7, 0));
}

/* A cached rectangle goes out in one transfer only when its rows are whole lines: with a column
 * offset of 8 a rectangle as wide as the display is 2 of the 3 bytes of a line. */
TEST(SLinSSD1848, FullLinesGoOutInOneTransfer) {
  struct Case { int x1; int XOffset; size_t NumTransfers; };
  for (const Case & k : {Case{15, 0, 1}, Case{7, 0, 3}, Case{15, 8, 3}}) {
    SLinRig Rig;
    ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OY_1_API"), "SSD1848", 16, 3, Cfg(1, k.XOffset)));
    Rig.ControlCache(CACHE_LOCK);
    GUI_pContext->DrawMode = 0;
    *GUI_pContext->LCD_pColorIndex = 1;
    Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 0, k.x1, 2);
    BENCH_Bus_ClearEvents();
    Rig.ControlCache(CACHE_UNLOCK);
    EXPECT_EQ(k.NumTransfers, BENCH_Bus_GetNumCalls(BENCH_WRITEM8_A1)) << k.x1 << " offset " << k.XOffset;
    EXPECT_EQ(size_t(3 * ((k.x1 + 8) / 8)), CountWrites(BENCH_WRITEM8_A1)) << k.x1 << " offset " << k.XOffset;
    for (int y = 0; y < 3; y++) {
      for (int x = 0; x < 16; x++) {
        EXPECT_EQ(x <= k.x1 ? 1u : 0u, Rig.Logical(x, y)) << x << ", " << y << " offset " << k.XOffset;
      }
    }
    EXPECT_TRUE(Rig.pModel->Errors().empty());
  }
}

/* 2 bits: 0x1B (pixels 0, 1, 2, 3) reaches the controller as 0xE4. Column 20 of row 3 needs both
 * column commands. */
TEST(SLinUC1617, BytesAreReversedAndTwoBitColumnsUseBothCommands) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OY_2_API"), "UC1617", 128, 8, Cfg(1)));
  EXPECT_EQ(32, Rig.Context()->BytesPerLine);
  BENCH_Bus_ClearEvents();
  GUIDRV__SLin_WriteVMEM(Rig.Context(), 0, 0x1B, 0, 0);
  EXPECT_EQ("C00 C10 C60 C70 DE4 F", BENCH_Bus_Trace());
  BENCH_Bus_ClearEvents();
  GUIDRV__SLin_WriteVMEM(Rig.Context(), 3 * 32 + 20, 0x80, 80, 3);
  EXPECT_EQ("C04 C11 C63 C70 D02 F", BENCH_Bus_Trace());
  EXPECT_EQ(0x02, Rig.pModel->Byte(20, 3, 32));
}

TEST(SLinS1D13700, InitialisationClearsTheWholeMemory) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OX_1_API"), "S1D13700", 32, 8, Cfg(0)));
  const std::vector<BENCH_BUS_EVENT> & a = BENCH_Bus_GetEvents();
  ASSERT_GE(a.size(), 4u);
  std::string Head;
  size_t NumZero = 0, NumOther = 0;
  for (size_t i = 0; i < a.size(); i++) {
    if (i < 4) {
      Head += (i ? " " : "") + std::string(a[i].A0 ? "D" : "C") + std::to_string(a[i].aItem.at(0));
      continue;
    }
    if (a[i].Slot == BENCH_WRITEM8_A0 || a[i].Slot == BENCH_WRITE8_A0) {
      for (U32 v : a[i].aItem) { (v == 0 ? NumZero : NumOther)++; }
    }
  }
  EXPECT_EQ("D70 C0 C0 D66", Head);  /* 0x46, 0, 0, 0x42 */
  EXPECT_EQ(32768u, NumZero);
  EXPECT_EQ(0u, NumOther);
}

/* The cache sends a byte only when its value changes, except that after FUNC_INIT every byte
 * goes out once whatever its value (the display's content is unknown). */
TEST(SLinCache, OnlyChangedBytesAreSentOnceTheDisplayHasThem) {
  SLinRig Rig;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OY_1_API"), "T6963", 32, 4, Cfg(1)));
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 0;
  BENCH_Bus_ClearEvents();
  Set(Rig, 0, 3, 0);  /* same value as the cleared cache, but never sent */
  EXPECT_EQ("C00 C00 D24 C00 DC0 F", BENCH_Bus_Trace());
  BENCH_Bus_ClearEvents();
  Set(Rig, 1, 3, 0);
  EXPECT_EQ("", BENCH_Bus_Trace());
  /* Locked: a fill that changes nothing sends nothing once the bytes were sent. */
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 0, 31, 3);  /* first fill: all sent */
  BENCH_Bus_ClearEvents();
  Rig.ControlCache(CACHE_LOCK);
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 0, 31, 3);
  EXPECT_EQ(0, Rig.ControlCache(CACHE_UNLOCK));
  EXPECT_EQ("", BENCH_Bus_Trace());
  /* One changed pixel: one auto-write row of one byte. */
  Rig.ControlCache(CACHE_LOCK);
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 0, 31, 3);
  Set(Rig, 9, 2, 1);  /* OY: line 1, byte 1, bit 6 */
  Rig.ControlCache(CACHE_UNLOCK);
  EXPECT_EQ("C05 C00 D24 DB0 C40 DB2 F", BENCH_Bus_Trace());
  /* Cleared and redrawn as before while locked: nothing. Two changes far apart on one line: two
   * runs. */
  BENCH_Bus_ClearEvents();
  Rig.ControlCache(CACHE_LOCK);
  *GUI_pContext->LCD_pColorIndex = 1;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 0, 31, 3);
  *GUI_pContext->LCD_pColorIndex = 0;
  Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, 0, 0, 31, 3);
  Set(Rig, 9, 2, 1);
  Rig.ControlCache(CACHE_UNLOCK);
  EXPECT_EQ("", BENCH_Bus_Trace());
  Rig.ControlCache(CACHE_LOCK);
  Set(Rig, 0, 3, 1);   /* line 0, byte 0 */
  Set(Rig, 31, 3, 1);  /* line 0, byte 3: two equal bytes between, one run */
  Set(Rig, 0, 0, 1);   /* line 3, byte 0 */
  Rig.ControlCache(CACHE_UNLOCK);
  EXPECT_EQ("C00 C00 D24 DB0 C80 C00 C00 C01 DB2 C0C C00 D24 DB0 C80 DB2 F", BENCH_Bus_Trace());
  /* Refresh sends every byte. */
  BENCH_Bus_ClearEvents();
  ((DEVFUNC_DEVICE)Rig.Func(FUNC_REFRESH))(Rig.pDevice);
  EXPECT_EQ(16u, CountWrites(BENCH_WRITEM8_A0));
}

TEST(SLinAlloc, EveryFailedAllocationLeavesNothingBehind) {
  const int Live = GUI_ALLOC_GetNumLiveBlocks();
  const int n = BENCH_Alloc_ForEachFailure([&](int k) {
    SLinRig Rig;
    const int r = Rig.Open(Table("GUIDRV_SLin_OSX_2_API"), "SSD1848", 24, 16, Cfg(1));
    if (k == 0) {
      EXPECT_EQ(0, r);
    } else {
      EXPECT_NE(0, r) << "allocation " << k;
    }
    Set(Rig, 3, 3, 2);
    Rig.ControlCache(CACHE_FLUSH);
    Rig.Close();
    EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << "allocation " << k;
  });
  EXPECT_GE(n, 6);  /* context, cache, two span arrays, sent bits, what the display shows */
}

/* Dual-scan panels: the lower half (from StartAddr + ((xSize / 8) * ySize) / 2) is addressed
 * from 0x8000. 32 x 16 pixels: half = 32; address 40 goes out as 0x8008, address 31 as is. */
TEST(SLinT6963, DualScanAddressesTheLowerHalfFrom0x8000) {
  SLinRig Rig;
  SLIN_CONFIG c = Cfg(1);
  c.DualScan = 1;
  ASSERT_EQ(0, Rig.Open(Table("GUIDRV_SLin_OY_1_API"), "T6963", 32, 16, c));
  BENCH_Bus_ClearEvents();
  GUIDRV__SLin_WriteVMEM(Rig.Context(), 40, 0x81, 0, 10);
  GUIDRV__SLin_WriteVMEM(Rig.Context(), 31, 0x18, 31, 7);
  EXPECT_EQ("C08 C80 D24 C81 DC0 F C1F C00 D24 C18 DC0 F", BENCH_Bus_Trace());
}
