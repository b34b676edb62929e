/*
 * The SSD1926 driver against a model of the controller's bus: byte-exact address phases and
 * packed items for runs of either parity, the colour table registers, random drawing through
 * every table equal to the reference canvas (offsets, virtual area, odd line lengths), and
 * allocation failure.
 */
#include "BENCH_Alloc.h"
#include "BENCH_Bus.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "GUI_Core.h"
#include "controllers/SSD1926Controller.h"
#include "../GUI/DisplayDriver/SSD1926/GUIDRV_SSD1926_Private.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace tb;

namespace {

// Ties one device to its own controller model for the length of a test; Open() must run before
// Func() or Logical(), as both rely on the device or the geometry it stores.
struct Rig {
  SSD1926Model Model;
  DEVICE * pDevice = nullptr;
  int Orient = 0, vx = 0, vy = 0;
  SSD1926_CONFIG Cfg = {0, 0};

  int Open(const DEVICE_API * pApi, int Orientation, int xs, int ys, SSD1926_CONFIG c, int vxs = 0, int vys = 0) {
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    // Attached before the device exists, so the model also receives what the driver sends during
    // initialisation.
    BENCH_Bus_Attach(&Model);
    Orient = Orientation;
    Cfg = c;
    // Without a virtual size the display size counts: 20 and 0 give 20, 19 and 25 give 25.
    vx = std::max(xs, vxs);
    vy = std::max(ys, vys);
    pDevice = GUI_DEVICE_Create(pApi, &LCD_API_ColorConv_8, 0, 0);
    ((DEVFUNC_SETSIZE)Func(FUNC_SETSIZE))(pDevice, xs, ys);
    // Only the width is tested, so callers pass both virtual sizes or neither.
    if (vxs > 0) {
      ((DEVFUNC_SETSIZE)Func(FUNC_SETVSIZE))(pDevice, vxs, vys);
    }
    GUIDRV_SSD1926_SetBus16(pDevice, BENCH_Bus_GetPort());
    GUIDRV_SSD1926_Config(pDevice, &c);
    return ((DEVFUNC_INIT)Func(FUNC_INIT))(pDevice);
  }
  // The model is a member and dies after this body, so the bus is detached here, but only once the
  // driver's exit function has run.
  ~Rig() {
    if (pDevice) {
      ((DEVFUNC_DEVICE)Func(FUNC_EXIT))(pDevice);
      GUI_DEVICE_Delete(pDevice);
    }
    BENCH_Bus_Attach(nullptr);
  }
  GUI_DEVFUNC Func(int Code) const {
    // pfGetDevFunc takes the address of a device pointer, and in a const method the member's own
    // address would be a pointer to const; hence the local copy.
    DEVICE * p = pDevice;
    return pDevice->pDeviceApi->pfGetDevFunc(&p, Code);
  }
  /* Display memory of logical (x, y), decoded from the model. */
  unsigned Logical(int x, int y) const {
    int c, r;
    BENCH_MapToPhysical(Orient, vx, vy, x, y, &c, &r);
    // With the axes swapped, a line of display memory runs along the logical y axis.
    const int Columns = (Orient & 4) ? vy : vx;
    // Each line is Columns + XOffset bytes long. With 25 columns and offsets 3 and 2, physical
    // column 4 of row 1 is at (1 + 2) * 28 + 4 + 3 = 91.
    return Model.Mem(uint32_t((r + Cfg.YOffset) * (Columns + Cfg.XOffset) + c + Cfg.XOffset));
  }
};

/* The 16-bit traffic: "A" address phase, "D" one data item, "M" several, "R" a read. */
std::string Trace16() {
  std::string s;
  char a[16];
  for (const BENCH_BUS_EVENT & e : BENCH_Bus_GetEvents()) {
    if (e.IsRead) { s += " R"; continue; }
    if (e.Slot == BENCH_WRITEM16_A0) {
      std::snprintf(a, sizeof(a), " A%04X,%04X", unsigned(e.aItem.at(0)), unsigned(e.aItem.at(1)));
      s += a;
    } else if (e.Slot == BENCH_WRITE16_A1 || e.Slot == BENCH_WRITEM16_A1) {
      s += e.Slot == BENCH_WRITE16_A1 ? " D" : " M";
      for (size_t i = 0; i < e.aItem.size(); i++) {
        std::snprintf(a, sizeof(a), "%s%04X", i ? "," : "", unsigned(e.aItem[i]));
        s += a;
      }
    } else if (e.Slot != BENCH_FLUSH) {
      // An access through any other slot stays visible as "?" and its number, so it breaks the
      // comparison instead of passing unnoticed.
      s += " ?" + std::to_string(e.Slot);
    }
  }
  // Drops the leading blank; substr(1) on an empty string would throw.
  return s.empty() ? s : s.substr(1);
}

}  // namespace

/* Runs from an odd address: 6 bytes go out as 1 single byte, 2 words, 1 single byte; 5 bytes as
 * 1 single byte and 2 words (the words are the bytes left after the odd first one, in pairs). */
TEST(SSD1926Bus, RunsFromAnOddAddressArePackedIntoWords) {
  struct Case { int Len; const char * sTrace; };
  // XOffset 1 puts pixel 0 at address 1. The second address word holds the address in its upper
  // byte (0100, 0201, 0600 for 1, 2 and 6) and 01 below it ahead of a word run. A single byte
  // travels in the lower half at an odd address and in the upper half at an even one.
  static const Case aCase[] = {
    {6, "A8000,0100 D005A A8000,0201 M5A5A,5A5A A8000,0600 D5A00"},
    {5, "A8000,0100 D005A A8000,0201 M5A5A,5A5A"},
    {1, "A8000,0100 D005A"},
  };
  for (const Case & c : aCase) {
    Rig r;
    ASSERT_EQ(0, r.Open(&GUIDRV_SSD1926_8_API, 0, 16, 4, {1, 0}));
    BENCH_Bus_ClearEvents();
    GUI_pContext->DrawMode = 0;
    *GUI_pContext->LCD_pColorIndex = 0x5A;
    r.pDevice->pDeviceApi->pfDrawHLine(r.pDevice, 0, 0, c.Len - 1);
    EXPECT_EQ(c.sTrace, Trace16()) << c.Len;
    // Checks the whole line, so a byte written past either end of the run shows as well.
    for (int x = 0; x < 16; x++) {
      EXPECT_EQ(x < c.Len ? 0x5Au : 0u, r.Logical(x, 0)) << c.Len << " pixel " << x;
    }
    EXPECT_TRUE(r.Model.Errors().empty());
  }
}

TEST(SSD1926Bus, ColourTableEntryGoesThroughFourRegisters) {
  Rig r;
  ASSERT_EQ(0, r.Open(&GUIDRV_SSD1926_8_API, 0, 16, 4, {0, 0}));
  BENCH_Bus_ClearEvents();
  DEVFUNC_SETLUTENTRY pf = (DEVFUNC_SETLUTENTRY)r.Func(FUNC_SETLUTENTRY);
  ASSERT_NE(nullptr, pf);
  pf(r.pDevice, 3, 0x112233);
  // The colour goes out from its lowest byte, 33, 22, 11, and the index follows last. Even
  // registers take their byte in the upper half of the word, odd ones in the lower.
  EXPECT_EQ("A0000,0A00 D3300 A0000,0900 D0022 A0000,0800 D1100 A0000,0B00 D0003", Trace16());
  EXPECT_EQ(0x112233u, r.Model.LUT(3));
  SSD1926_CONTEXT * p = (SSD1926_CONTEXT *)r.pDevice->pDriverContext;
  EXPECT_EQ(0x112233u, p->paLUT[3]);
  /* Ignored: an index beyond the depth, and any depth above 8 bits. The table has 256 entries
   * whatever the depth. */
  BENCH_Bus_ClearEvents();
  pf(r.pDevice, 256, 0x445566);
  // The depth is changed in the driver's context directly: at 4 bits, 15 is the last valid index
  // and 16 the first ignored.
  p->BitsPerPixel = 4;
  pf(r.pDevice, 16, 0x445566);
  pf(r.pDevice, 15, 0x445566);
  EXPECT_EQ(0x445566u, p->paLUT[15]);
  p->BitsPerPixel = 16;
  pf(r.pDevice, 1, 0x778899);
  // One entry costs four address phases, so a second accepted call would give 8.
  EXPECT_EQ(4u, BENCH_Bus_GetNumCalls(BENCH_WRITEM16_A0));  /* entry 15 only */
  EXPECT_EQ(0u, r.Model.LUT(1));
  EXPECT_EQ(nullptr, r.Func(FUNC_CONTROLCACHE));
  EXPECT_EQ(nullptr, r.Func(FUNC_OFF));
  ((DEVFUNC_DEVICE)r.Func(FUNC_ON))(r.pDevice);
  EXPECT_EQ(1u, BENCH_Display_Count(CMD_ON));
}

TEST(SSD1926Draw, RandomDrawingThroughEveryTableEqualsTheCanvas) {
  struct Table { const DEVICE_API * pApi; int Orient; };
  static const Table aTable[] = {
    {&GUIDRV_SSD1926_8_API, 0}, {&GUIDRV_SSD1926_OX_8_API, 1}, {&GUIDRV_SSD1926_OY_8_API, 2},
    {&GUIDRV_SSD1926_OXY_8_API, 3}, {&GUIDRV_SSD1926_OS_8_API, 4}, {&GUIDRV_SSD1926_OSX_8_API, 5},
    {&GUIDRV_SSD1926_OSY_8_API, 6}, {&GUIDRV_SSD1926_OSXY_8_API, 7},
  };
  struct Geo { int xs, ys, vx, vy, XOffset, YOffset; };
  static const Geo aGeo[] = {{20, 12, 0, 0, 0, 0}, {19, 11, 25, 15, 3, 2}, {16, 9, 21, 9, 1, 0}};
  // The fixed seed repeats the same sequence on each run with the same standard library.
  std::mt19937 Rnd(1926);
  auto R = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); };
  for (const Table & t : aTable) {
    for (const Geo & g : aGeo) {
      SCOPED_TRACE("orientation " + std::to_string(t.Orient) + ", offsets " + std::to_string(g.XOffset));
      Rig r;
      ASSERT_EQ(0, r.Open(t.pApi, t.Orient, g.xs, g.ys, {g.XOffset, g.YOffset}, g.vx, g.vy));
      BENCH_Bus_SetRecording(false);
      BENCH_CANVAS Ref(r.vx, r.vy, 8);
      DEVICE * d = r.pDevice;
      const DEVICE_API * pApi = d->pDeviceApi;
      for (int i = 0; i < 80; i++) {
        const unsigned Color = unsigned(R(0, 255));
        const int Mode = R(0, 5) == 0 ? LCD_DRAWMODE_XOR : 0;
        GUI_pContext->DrawMode = U8(Mode);
        *GUI_pContext->LCD_pColorIndex = Color;
        const int x0 = R(0, r.vx - 1), y0 = R(0, r.vy - 1);
        // The driver functions are called directly, so the ends are limited to the virtual area
        // here.
        const int x1 = std::min(r.vx - 1, x0 + R(0, 25)), y1 = std::min(r.vy - 1, y0 + R(0, 8));
        switch (R(0, 4)) {
        case 0: pApi->pfFillRect(d, x0, y0, x1, y1); Ref.FillRect(x0, y0, x1, y1, Color, Mode); break;
        case 1: pApi->pfDrawHLine(d, x0, y0, x1); Ref.DrawHLine(x0, y0, x1, Color, Mode); break;
        case 2: pApi->pfDrawVLine(d, x0, y0, y1); Ref.DrawVLine(x0, y0, y1, Color, Mode); break;
        // The canvas gets no mode: a single pixel is stored as it is, even in an XOR turn.
        case 3: pApi->pfSetPixelIndex(d, x0, y0, Color); Ref.Set(x0, y0, Color); break;
        default: {
          static const int aBpp[] = {1, 2, 4, 8};
          const int Bpp = aBpp[R(0, 3)], Diff = R(0, 8 / Bpp - 1);
          // Diff is taken off the width too; at x0 = 18 of 20 with Diff 5 the result is -3 and the
          // turn draws nothing.
          const int w = std::min(R(1, 12), r.vx - x0 - Diff), h = std::min(R(1, 6), r.vy - y0);
          if (w <= 0) break;
          // Rounded up to whole bytes: Diff 3 and 6 pixels at 2 bits are 18 bits, so 3 bytes.
          const int Bpl = ((Diff + w) * Bpp + 7) / 8;
          std::vector<U8> aData(size_t(Bpl * h));
          // About a third of the bytes are zero, otherwise index 0 would be rare at 8 bits.
          for (U8 & b : aData) { b = R(0, 2) ? U8(R(0, 255)) : 0; }
          std::vector<LCD_PIXELINDEX> aTrans(1u << Bpp);
          for (LCD_PIXELINDEX & v : aTrans) { v = LCD_PIXELINDEX(R(0, 255)); }
          int BmMode = R(0, 2) == 0 ? LCD_DRAWMODE_TRANS : 0;
          if (Bpp == 1 && R(0, 3) == 0) { BmMode = LCD_DRAWMODE_XOR; }
          const LCD_PIXELINDEX * pTrans = (Bpp == 1 || R(0, 1)) ? aTrans.data() : nullptr;
          // Replaces the mode set at the top of the turn; the next turn sets it again.
          GUI_pContext->DrawMode = U8(BmMode);
          pApi->pfDrawBitmap(d, x0, y0, w, h, Bpp, Bpl, aData.data(), Diff, pTrans);
          Ref.DrawBitmap(x0, y0, w, h, Bpp, Bpl, aData.data(), Diff, pTrans, BmMode);
          break;
        }
        }
      }
      for (int y = 0; y < r.vy; y++) {
        for (int x = 0; x < r.vx; x++) {
          ASSERT_EQ(Ref.Get(x, y), r.Logical(x, y)) << "display pixel (" << x << ", " << y << ")";
          // Reading back through the driver is checked apart from the memory, so matching errors
          // in writing and reading cannot cancel out.
          ASSERT_EQ(Ref.Get(x, y), pApi->pfGetPixelIndex(d, x, y)) << "GetPixelIndex(" << x << ", " << y << ")";
        }
      }
      ASSERT_TRUE(r.Model.Errors().empty()) << r.Model.Errors().front();
    }
  }
}

TEST(SSD1926Alloc, EveryFailedAllocationLeavesNothingBehind) {
  const int Live = GUI_ALLOC_GetNumLiveBlocks();
  const int n = BENCH_Alloc_ForEachFailure([&](int k) {
    {
      // The inner block destroys the rig before the live blocks are counted.
      Rig r;
      const int Result = r.Open(&GUIDRV_SSD1926_8_API, 0, 16, 8, {1, 1});
      // Run 0 has to succeed; for the others the result is left open, and the calls below must
      // still cope with a failed Open().
      if (k == 0) {
        EXPECT_EQ(0, Result);
      }
      DEVFUNC_SETLUTENTRY pf = (DEVFUNC_SETLUTENTRY)r.Func(FUNC_SETLUTENTRY);
      pf(r.pDevice, 1, 0xFF);
      GUI_pContext->DrawMode = 0;
      r.pDevice->pDeviceApi->pfFillRect(r.pDevice, 0, 0, 15, 7);
    }
    EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << "allocation " << k;
  });
  EXPECT_EQ(3, n);  /* context, line buffer, colour table */
}
