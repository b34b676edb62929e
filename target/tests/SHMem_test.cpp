/*
 * The memory-in-pixel tables: buffer layout worked by hand, random drawing on every table into
 * a model of the display's line protocol (its memory must equal the canvas mapped to lines and
 * positions), lines sent on demand and held back by the cache lock, allocation failures.
 */
#include "BENCH_Alloc.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "GUI_Core.h"
#include "controllers/SHMemController.h"
#include "../GUI/DisplayDriver/SH_MEM/GUIDRV_SH_MEM.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace tb;

namespace {

// Orient is a bit mask: 1 mirrors X, 2 mirrors Y, 4 swaps the axes, so OSY is 4 + 2 = 6. Bpp also
// sets the largest index, 1 or 7.
struct Table {
  const char *Name;
  const DEVICE_API *pApi;
  int Bpp, Orient;
};

const Table kTables[] = {
  {"OXY", &GUIDRV_SH_MEM_API_OXY, 1, 3},
  {"OSY", &GUIDRV_SH_MEM_API_OSY, 1, 6},
  {"3_OXY", &GUIDRV_SH_MEM_3_API_OXY, 3, 3},
  {"3_OSX", &GUIDRV_SH_MEM_3_API_OSX, 3, 5},
  {"3_OSY", &GUIDRV_SH_MEM_3_API_OSY, 3, 6},
};

// Ties a device to a display model. FUNC_INIT is left to the test. The destructor body runs before
// pModel is released, so FUNC_EXIT still finds the model attached.
struct Rig {
  const Table &T;
  std::unique_ptr<SHMemController> pModel;
  DEVICE *pDevice = nullptr;
  int xs, ys;
  Rig(const Table &t, int x, int y) : T(t), xs(x), ys(y) {
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    const bool Swap = (t.Orient & 4) != 0;
    // The model is sized in positions per line and in lines: 16 x 40 with swapped axes gives 40
    // positions on 16 lines.
    pModel.reset(new SHMemController(Swap ? y : x, Swap ? x : y, t.Bpp));
    BENCH_Bus_Attach(pModel.get());
    pDevice = GUI_DEVICE_Create(t.pApi, t.Bpp == 1 ? &LCD_API_ColorConv_1 : nullptr, 0, 0);
    GUIDRV_SH_MEM_SetBus8(pDevice, BENCH_Bus_GetPort());
    Func<DEVFUNC_SETSIZE>(FUNC_SETSIZE)(pDevice, x, y);
  }
  int Init() { return Func<DEVFUNC_INIT>(FUNC_INIT)(pDevice); }
  template <class F> F Func(int Code) {
    DEVICE *p = pDevice;
    return (F)pDevice->pDeviceApi->pfGetDevFunc(&p, Code);
  }
  SH_MEM_CONTEXT *Ctx() { return (SH_MEM_CONTEXT *)pDevice->pDriverContext; }
  // Reads what the display shows, not the driver's buffer, with lines as rows and positions as
  // columns, the form that Ref.Physical is compared with.
  BENCH_IMAGE Memory() const {
    BENCH_IMAGE Image(pModel->Positions(), pModel->Lines());
    for (int l = 0; l < Image.ySize; l++)
      for (int p = 0; p < Image.xSize; p++) Image.At(p, l) = pModel->Pixel(p, l);
    return Image;
  }
  ~Rig() {
    Func<DEVFUNC_DEVICE>(FUNC_EXIT)(pDevice);
    GUI_DEVICE_Delete(pDevice);
    BENCH_Bus_Attach(nullptr);
  }
};

TEST(SHMem, BufferLayoutByHand) {
  {
    Rig R(kTables[0], 128, 128);
    ASSERT_EQ(0, R.Init());
    R.pDevice->pDeviceApi->pfSetPixelIndex(R.pDevice, 0, 0, 1);
    EXPECT_EQ(16, R.Ctx()->BytesPerLine);
    EXPECT_EQ(0x80, R.Ctx()->pVRAM[127 * 16 + 15]);
    /* On the wire: line address 128, the 16 bytes, trailer. */
    const BENCH_BUS_EVENT *pLine = nullptr;
    for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
      if (e.Slot == BENCH_WRITEM8_A1) pLine = &e;
    }
    ASSERT_TRUE(pLine);
    ASSERT_EQ(18u, pLine->aItem.size());
    EXPECT_EQ(128u, pLine->aItem[0]);
    EXPECT_EQ(0x80u, pLine->aItem[16]);
    EXPECT_EQ(0u, pLine->aItem[17]);
    EXPECT_EQ(1u, R.pModel->Pixel(127, 127));
  }
  {
    Rig R(kTables[2], 8, 5);
    ASSERT_EQ(0, R.Init());
    R.pDevice->pDeviceApi->pfSetPixelIndex(R.pDevice, 7, 0, 5);
    EXPECT_EQ(3, R.Ctx()->BytesPerLine);
    EXPECT_EQ(0x05, R.Ctx()->pVRAM[4 * 3]);
    EXPECT_EQ(5u, R.pModel->Pixel(0, 4));
    /* Position 3 sits in bits 9 to 11 of the group: low bit in byte 1. */
    R.pDevice->pDeviceApi->pfSetPixelIndex(R.pDevice, 4, 0, 7);
    // 7 << 9 is 0xE00, so byte 1 holds 0x0E.
    EXPECT_EQ(0x0E, R.Ctx()->pVRAM[4 * 3 + 1]);
  }
}

TEST(SHMem, Properties) {
  struct { int Table; I32 mx, my, sw, bpp, colors; } a[] = {
    {0, 1, 1, 0, 1, 2}, {1, 0, 1, 1, 1, 2}, {2, 1, 1, 0, 3, 8}, {3, 1, 0, 1, 3, 8}, {4, 0, 1, 1, 3, 8},
  };
  for (const auto &c : a) {
    // The rig is left without FUNC_INIT: the properties must depend on table and size only.
    Rig R(kTables[c.Table], 20, 10);
    const DEVICE_API *p = R.pDevice->pDeviceApi;
    EXPECT_EQ(c.mx, p->pfGetDevProp(R.pDevice, PROP_MIRROR_X)) << kTables[c.Table].Name;
    EXPECT_EQ(c.my, p->pfGetDevProp(R.pDevice, PROP_MIRROR_Y)) << kTables[c.Table].Name;
    EXPECT_EQ(c.sw, p->pfGetDevProp(R.pDevice, PROP_SWAP_XY)) << kTables[c.Table].Name;
    EXPECT_EQ(c.bpp, p->pfGetDevProp(R.pDevice, PROP_BITSPERPIXEL));
    EXPECT_EQ(c.colors, p->pfGetDevProp(R.pDevice, PROP_NUMCOLORS));
    EXPECT_EQ(20, p->pfGetDevProp(R.pDevice, PROP_VXSIZE));
    EXPECT_EQ(10, p->pfGetDevProp(R.pDevice, PROP_YSIZE));
    EXPECT_EQ(-1, p->pfGetDevProp(R.pDevice, 5));
    EXPECT_EQ(c.bpp == 1 ? &GUI_MEMDEV_DEVICE_1 : &GUI_MEMDEV_DEVICE_8, p->pfGetDevData(R.pDevice, DATA_MEMDEV));
  }
}

TEST(SHMem, RandomDrawingEqualsCanvas) {
  for (const Table &t : kTables) {
    // Neither side is a multiple of 8, so lines end within a byte at 1 and at 3 bits: 29 * 3 = 87
    // bits.
    const int xs = 29, ys = 19;
    Rig R(t, xs, ys);
    ASSERT_EQ(0, R.Init());
    // FUNC_INIT has cleared the display, so canvas and display start alike without a clearing
    // fill.
    EXPECT_EQ(1, R.pModel->Clears());
    BENCH_CANVAS Ref(xs, ys, t.Bpp);
    std::mt19937 Rnd(unsigned(t.Orient * 3 + t.Bpp));
    auto Rn = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); };
    const DEVICE_API *a = R.pDevice->pDeviceApi;
    DEVICE *d = R.pDevice;
    const unsigned Max = (1u << t.Bpp) - 1;
    for (int Round = 0; Round < 6; Round++) {
      // Odd rounds draw with the cache locked, even ones without; both must end in the canvas's
      // image.
      const bool Lock = Round % 2 == 1;
      if (Lock) {
        ASSERT_EQ(0, R.Func<DEVFUNC_CONTROLCACHE>(FUNC_CONTROLCACHE)(d, CACHE_LOCK));
      }
      const long Lines = R.pModel->LinesWritten();
      for (int i = 0; i < 60; i++) {
        const unsigned c = unsigned(Rn(0, int(Max)));
        const int Mode = Rn(0, 4) == 0 ? LCD_DRAWMODE_XOR : 0;
        GUI_pContext->DrawMode = U8(Mode);
        *GUI_pContext->LCD_pColorIndex = c;
        switch (Rn(0, 4)) {
        case 0: {
          int x0 = Rn(-3, xs), y0 = Rn(-3, ys), x1 = x0 + Rn(0, 15), y1 = y0 + Rn(0, 15);
          a->pfFillRect(d, x0, y0, x1, y1);
          Ref.FillRect(x0, y0, x1, y1, c, Mode);
          break;
        }
        case 1: {
          int x = Rn(0, xs - 1), y = Rn(0, ys - 1);
          a->pfSetPixelIndex(d, x, y, c);
          Ref.Set(x, y, c);
          break;
        }
        case 2: {
          int x = Rn(0, xs - 1), y = Rn(0, ys - 1);
          a->pfXorPixel(d, x, y);
          Ref.Xor(x, y);
          break;
        }
        default: {
          static const int aBpp[] = {1, 2, 4, 8};
          const int Bpp = aBpp[Rn(0, 3)], ppb = 8 / Bpp, Diff = Rn(0, ppb - 1);
          // bpl covers the Diff skipped pixels too: Diff 1 and 12 pixels at 4 bits are 52 bits, so
          // 7 bytes.
          const int bxs = Rn(1, 12), bys = Rn(1, 12), bpl = ((Diff + bxs) * Bpp + 7) / 8;
          std::vector<U8> aData(size_t(bpl) * bys);
          for (U8 &b : aData) b = Rn(0, 2) ? U8(Rn(0, 255)) : 0;
          std::vector<LCD_PIXELINDEX> aTrans(1u << Bpp);
          for (auto &v : aTrans) v = LCD_PIXELINDEX(Rn(0, int(Max)));
          // Without a table the raw bitmap indices go to the driver, up to 255 against a maximum
          // of 1 or 7, so both sides must reduce them alike.
          const bool UseTrans = Bpp == 1 || Rn(0, 1);
          int M = Rn(0, 2) == 0 ? LCD_DRAWMODE_TRANS : 0;
          if (Bpp == 1 && Rn(0, 3) == 0) M = LCD_DRAWMODE_XOR;
          const int x0 = Rn(-5, xs), y0 = Rn(-5, ys);
          GUI_pContext->DrawMode = U8(M);
          a->pfDrawBitmap(d, x0, y0, bxs, bys, Bpp, bpl, aData.data(), Diff, UseTrans ? aTrans.data() : nullptr);
          Ref.DrawBitmap(x0, y0, bxs, bys, Bpp, bpl, aData.data(), Diff, UseTrans ? aTrans.data() : nullptr, M);
          break;
        }
        }
      }
      if (Lock) {
        EXPECT_EQ(Lines, R.pModel->LinesWritten()) << t.Name << ": lines sent while locked";
        // The unlock has to precede the comparison, since the model has none of this round's
        // drawing until then.
        ASSERT_EQ(0, R.Func<DEVFUNC_CONTROLCACHE>(FUNC_CONTROLCACHE)(d, CACHE_UNLOCK));
      }
      ASSERT_EQ("", BENCH_Image_Diff(R.Memory(), Ref.Physical(t.Orient))) << t.Name << " round " << Round;
      for (int y = 0; y < ys; y++)
        for (int x = 0; x < xs; x++) ASSERT_EQ(Ref.Get(x, y), a->pfGetPixelIndex(d, x, y)) << t.Name;
    }
    EXPECT_TRUE(R.pModel->Errors().empty()) << t.Name << ": " << R.pModel->Errors()[0];
  }
  GUI_pContext->DrawMode = 0;
}

/* A fill sends exactly the lines it covers, in one frame. */
TEST(SHMem, FillSendsItsLinesOnce) {
  Rig R(kTables[1], 16, 40); /* OSY: line = 15 - x */
  ASSERT_EQ(0, R.Init());
  const long Frames = R.pModel->Frames(), Lines = R.pModel->LinesWritten();
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 1;
  R.pDevice->pDeviceApi->pfFillRect(R.pDevice, 3, 5, 6, 30);
  EXPECT_EQ(Frames + 1, R.pModel->Frames());
  EXPECT_EQ(Lines + 4, R.pModel->LinesWritten());
  EXPECT_TRUE(R.pModel->Errors().empty());
}

/* Only lines that differ from what the display shows go out: a locked frame that clears and
 * redraws the same content sends nothing (no frame at all), one changed pixel sends its line. */
TEST(SHMem, OnlyChangedLinesAreSent) {
  Rig R(kTables[0], 32, 24); /* 1 bit OXY: line 23 - y, position 31 - x */
  ASSERT_EQ(0, R.Init());
  DEVICE *pd = R.pDevice;
  DEVFUNC_CONTROLCACHE pfCache = (DEVFUNC_CONTROLCACHE)pd->pDeviceApi->pfGetDevFunc(&pd, FUNC_CONTROLCACHE);
  GUI_pContext->DrawMode = 0;
  // Draws a whole frame under the lock, so only its net result counts at the unlock. The mark at x
  // = 30 is outside the box; a negative yMark leaves it out.
  auto Frame = [&](int yMark) {
    pfCache(R.pDevice, CACHE_LOCK);
    *GUI_pContext->LCD_pColorIndex = 0;
    R.pDevice->pDeviceApi->pfFillRect(R.pDevice, 0, 0, 31, 23);
    *GUI_pContext->LCD_pColorIndex = 1;
    R.pDevice->pDeviceApi->pfFillRect(R.pDevice, 4, 2, 20, 9);
    if (yMark >= 0) R.pDevice->pDeviceApi->pfSetPixelIndex(R.pDevice, 30, yMark, 1);
    pfCache(R.pDevice, CACHE_UNLOCK);
  };
  Frame(-1);
  long Frames = R.pModel->Frames(), Lines = R.pModel->LinesWritten();
  Frame(-1);
  EXPECT_EQ(Frames, R.pModel->Frames());
  EXPECT_EQ(Lines, R.pModel->LinesWritten());
  Frame(15);
  EXPECT_EQ(Frames + 1, R.pModel->Frames());
  EXPECT_EQ(Lines + 1, R.pModel->LinesWritten());
  EXPECT_EQ(1u, R.pModel->Pixel(31 - 30, 23 - 15));
  Frame(17);  /* the mark moves: two lines */
  EXPECT_EQ(Lines + 3, R.pModel->LinesWritten());
  EXPECT_EQ(0u, R.pModel->Pixel(31 - 30, 23 - 15));
  EXPECT_EQ(1u, R.pModel->Pixel(31 - 30, 23 - 17));
  EXPECT_TRUE(R.pModel->Errors().empty());
}

TEST(SHMem, AllocationFailures) {
  const int Before = GUI_ALLOC_GetNumLiveBlocks();
  // k = 0 runs without a failure; each later run fails the k-th allocation, and the return value
  // is the number of allocations.
  int n = BENCH_Alloc_ForEachFailure([&](int k) {
    {
      // The block ends the rig before live blocks are counted; a pixel set after a failed
      // FUNC_INIT must leave nothing allocated either.
      Rig R(kTables[3], 30, 20);
      EXPECT_EQ(k == 0 ? 0 : 1, R.Init()) << k;
      R.pDevice->pDeviceApi->pfSetPixelIndex(R.pDevice, 1, 1, 1);
    }
    EXPECT_EQ(Before, GUI_ALLOC_GetNumLiveBlocks()) << k;
  });
  EXPECT_EQ(4, n);  /* context, frame buffer, line transfer, what the display shows */
}

}  // namespace
