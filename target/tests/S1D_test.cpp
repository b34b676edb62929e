/*
 * S1D13781 and S1D13748 tables against models of the controllers: random drawing in every
 * table (display memory decoded by the test, mapped back by the table's orientation, equals
 * the canvas; GetPixelIndex and FUNC_READRECT agree), the choice between memory fill and the
 * block-transfer engine and its registers, properties, allocation failures.
 */
#include "BENCH_Alloc.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "GUI_Core.h"
#include "controllers/S1DControllers.h"
#include "../GUI/DisplayDriver/S1D137xx/GUIDRV_S1D13781.h"

#include <gtest/gtest.h>

#include <random>

using namespace tb;

namespace {

// One driver table under test. Orient is a bit mask: 1 mirrors X, 2 mirrors Y, 4 swaps the axes,
// so OSX is 4 + 1 = 5. It must agree with pApi, because the expected physical image is computed
// from it.
struct Table {
  const char *Name;
  const DEVICE_API *pApi;
  int Bpp, Orient;
};

const Table k13781[] = {
  {"8C0", &GUIDRV_S1D13781_8C0_API, 8, 0},        {"OXY_8C0", &GUIDRV_S1D13781_OXY_8C0_API, 8, 3},
  {"OSX_8C0", &GUIDRV_S1D13781_OSX_8C0_API, 8, 5}, {"OSY_8C0", &GUIDRV_S1D13781_OSY_8C0_API, 8, 6},
  {"16C0", &GUIDRV_S1D13781_16C0_API, 16, 0},      {"OXY_16C0", &GUIDRV_S1D13781_OXY_16C0_API, 16, 3},
  {"OSX_16C0", &GUIDRV_S1D13781_OSX_16C0_API, 16, 5}, {"OSY_16C0", &GUIDRV_S1D13781_OSY_16C0_API, 16, 6},
};

const Table k13748[] = {
  {"OX", &GUIDRV_S1D13748_OX_16_API, 16, 1},   {"OY", &GUIDRV_S1D13748_OY_16_API, 16, 2},
  {"OXY", &GUIDRV_S1D13748_OXY_16_API, 16, 3}, {"OS", &GUIDRV_S1D13748_OS_16_API, 16, 4},
  {"OSX", &GUIDRV_S1D13748_OSX_16_API, 16, 5}, {"OSY", &GUIDRV_S1D13748_OSY_16_API, 16, 6},
  {"OSXY", &GUIDRV_S1D13748_OSXY_16_API, 16, 7},
};

// Asks the device for the function behind Code and casts it to F, which the caller must match to
// the code. The query takes a DEVICE **, so it gets a local copy's address.
template <class F> F Func(DEVICE *d, int Code) {
  DEVICE *p = d;
  return (F)d->pDeviceApi->pfGetDevFunc(&p, Code);
}

// Ties one device to a controller model. The constructor leaves out FUNC_INIT so that a test can
// check its result or do without it. T is a reference, so the table must outlive the rig.
struct Rig13781 {
  const Table &T;
  S1D13781Model Model;
  DEVICE *pDevice;
  int xs, ys, Bytes, PhysW;
  Rig13781(const Table &t, int x, int y) : T(t), xs(x), ys(y), Bytes(t.Bpp / 8) {
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    BENCH_Bus_Attach(&Model);
    pDevice = GUI_DEVICE_Create(t.pApi, t.Bpp == 8 ? &LCD_API_ColorConv_8 : &LCD_API_ColorConv_M565, 0, 0);
    GUIDRV_S1D13781_SetBus16(pDevice, BENCH_Bus_GetPort());
    Func<DEVFUNC_SETSIZE>(pDevice, FUNC_SETSIZE)(pDevice, x, y);
    // With the axes swapped a physical line runs along logical y: 31 x 22 becomes 22 pixels wide
    // and 31 lines high.
    PhysW = (t.Orient & 4) ? y : x;
  }
  int Init() { return Func<DEVFUNC_INIT>(pDevice, FUNC_INIT)(pDevice); }
  /* Display memory as physical pixels: row r at r * width * bytes. */
  BENCH_IMAGE Memory() const {
    const int w = PhysW, h = (T.Orient & 4) ? xs : ys;
    BENCH_IMAGE Image(w, h);
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++) {
        // 16-bit pixels are stored low byte first. At a width of 40, pixel (29, 17) starts at (17
        // * 40 + 29) * 2 = 1418.
        const U32 a = U32((r * w + c) * Bytes);
        Image.At(c, r) = Bytes == 2 ? U32(Model.Byte(a) | (Model.Byte(a + 1) << 8)) : Model.Byte(a);
      }
    return Image;
  }
  ~Rig13781() {
    // The model stays attached until the device is gone, so whatever FUNC_EXIT puts on the bus
    // still reaches it.
    Func<DEVFUNC_DEVICE>(pDevice, FUNC_EXIT)(pDevice);
    GUI_DEVICE_Delete(pDevice);
    BENCH_Bus_Attach(nullptr);
  }
};

/* Random drawing through a table's operations on the device and the canvas alike. */
void RandomSteps(DEVICE *d, BENCH_CANVAS &Ref, std::mt19937 &Rnd, int n) {
  auto R = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); };
  const DEVICE_API *a = d->pDeviceApi;
  const int xs = Ref.XSize(), ys = Ref.YSize();
  for (int i = 0; i < n; i++) {
    // c carries 32 random bits, more than a pixel holds, so driver and canvas must cut it to the
    // depth in the same way.
    const U32 c = U32(Rnd());
    const int Mode = R(0, 4) == 0 ? LCD_DRAWMODE_XOR : 0;
    GUI_pContext->DrawMode = U8(Mode);
    *GUI_pContext->LCD_pColorIndex = c;
    switch (R(0, 5)) {
    case 0: case 1: {
      // The rectangle may start 3 pixels outside or wholly past the far edge, so clipping is
      // tested on all four sides.
      int x0 = R(-3, xs), y0 = R(-3, ys), x1 = x0 + R(0, 18), y1 = y0 + R(0, 18);
      a->pfFillRect(d, x0, y0, x1, y1);
      Ref.FillRect(x0, y0, x1, y1, c, Mode);
      break;
    }
    case 2: {
      int x = R(0, xs - 1), y = R(0, ys - 1);
      a->pfSetPixelIndex(d, x, y, c);
      // The canvas gets no mode here: a set pixel must store c even while DrawMode is XOR.
      Ref.Set(x, y, c);
      break;
    }
    case 3: {
      int x = R(0, xs - 1), y = R(0, ys - 1);
      a->pfXorPixel(d, x, y);
      Ref.Xor(x, y);
      break;
    }
    default: {
      static const int aBpp[] = {1, 2, 4, 8, 16};
      const int Bpp = aBpp[R(0, 4)], ppb = Bpp < 8 ? 8 / Bpp : 1, Diff = R(0, ppb - 1);
      // bpl rounds the skipped and the drawn pixels up to whole bytes: Diff 3 and 6 pixels at 2
      // bits are 18 bits, so 3 bytes.
      const int bxs = R(1, 14), bys = R(1, 10), bpl = ((Diff + bxs) * Bpp + 7) / 8;
      std::vector<U8> aData(size_t(bpl) * bys);
      // About a third of the bytes is forced to zero, as index 0 would be rare in random 8 and
      // 16-bit data.
      for (U8 &b : aData) b = R(0, 2) ? U8(R(0, 255)) : 0;
      std::vector<LCD_PIXELINDEX> aTrans(Bpp <= 8 ? 1u << Bpp : 0);
      for (auto &v : aTrans) v = U32(Rnd());
      // A 1-bit bitmap needs the table every time; a 16-bit one never gets it, and aTrans is then
      // empty.
      const bool UseTrans = Bpp == 1 || (Bpp <= 8 && R(0, 1));
      int M = R(0, 2) == 0 ? LCD_DRAWMODE_TRANS : 0;
      if (Bpp == 1 && R(0, 3) == 0) M = LCD_DRAWMODE_XOR;
      const int x0 = R(-5, xs), y0 = R(-5, ys);
      GUI_pContext->DrawMode = U8(M);
      a->pfDrawBitmap(d, x0, y0, bxs, bys, Bpp, bpl, aData.data(), Diff, UseTrans ? aTrans.data() : nullptr);
      Ref.DrawBitmap(x0, y0, bxs, bys, Bpp, bpl, aData.data(), Diff, UseTrans ? aTrans.data() : nullptr, M);
      break;
    }
    }
  }
  // The last step may leave XOR or TRANS behind, which would spoil the clearing fill of the next
  // table.
  GUI_pContext->DrawMode = 0;
}

TEST(S1D13781, RandomDrawingEqualsCanvas) {
  for (const Table &t : k13781) {
    const int xs = 31, ys = 22;
    Rig13781 R(t, xs, ys);
    ASSERT_EQ(0, R.Init()) << t.Name;
    BENCH_CANVAS Ref(xs, ys, t.Bpp);
    /* Display memory starts undefined: clear both through the driver. */
    *GUI_pContext->LCD_pColorIndex = 0;
    R.pDevice->pDeviceApi->pfFillRect(R.pDevice, 0, 0, xs - 1, ys - 1);
    std::mt19937 Rnd(unsigned(t.Orient + t.Bpp));
    for (int Round = 0; Round < 4; Round++) {
      RandomSteps(R.pDevice, Ref, Rnd, 50);
      // Compares the physical layout. The loop below reads through the driver in logical
      // coordinates, where a mapping error made alike in writing and reading would cancel out.
      ASSERT_EQ("", BENCH_Image_Diff(R.Memory(), Ref.Physical(t.Orient))) << t.Name << " round " << Round;
      for (int y = 0; y < ys; y++)
        for (int x = 0; x < xs; x++)
          ASSERT_EQ(Ref.Get(x, y), R.pDevice->pDeviceApi->pfGetPixelIndex(R.pDevice, x, y)) << t.Name;
    }
    /* FUNC_READRECT: the rectangle in logical order. */
    std::vector<U8> aBuf(size_t(7 * 5 * R.Bytes));
    Func<DEVFUNC_READRECT>(R.pDevice, FUNC_READRECT)(R.pDevice, 3, 4, 9, 8, aBuf.data());
    for (int y = 4; y <= 8; y++)
      for (int x = 3; x <= 9; x++) {
        // Rows are packed without padding: (9, 8) is pixel 4 * 7 + 6 = 34, at byte 68 with 16
        // bits.
        const U8 *pb = &aBuf[size_t(((y - 4) * 7 + (x - 3)) * R.Bytes)];
        const U32 v = R.Bytes == 2 ? U32(pb[0] | (pb[1] << 8)) : pb[0];
        ASSERT_EQ(Ref.Get(x, y), v) << t.Name << " read rectangle at " << x << ", " << y;
      }
    // Proves that the random fills reached the engine and not just the memory path.
    EXPECT_GT(R.Model.Fills(), 0) << t.Name;
    EXPECT_TRUE(R.Model.Errors().empty()) << t.Name << ": " << R.Model.Errors()[0];
  }
}

TEST(S1D13781, FillUsesMemoryUpTo80PixelsElseTheEngine) {
  Rig13781 R(k13781[5], 40, 30); /* OXY, 16 bits */
  ASSERT_EQ(0, R.Init());
  GUI_pContext->DrawMode = 0;
  *GUI_pContext->LCD_pColorIndex = 0xBEEF;
  // 8 x 10 pixels is exactly 80, the largest fill still written to memory directly; the next one
  // is 9 x 10 = 90.
  R.pDevice->pDeviceApi->pfFillRect(R.pDevice, 0, 0, 7, 9);
  EXPECT_EQ(0, R.Model.Fills());
  R.pDevice->pDeviceApi->pfFillRect(R.pDevice, 2, 3, 10, 12);
  EXPECT_EQ(1, R.Model.Fills());
  EXPECT_EQ(90, R.Model.FilledPixels());
  /* Logical (2, 3) to (10, 12) is physical (29, 17) to (37, 26) under OXY. */
  const U32 Dest = (17 * 40 + 29) * 2;
  // The start is the upper left physical corner, which is the logical lower right one. Dest is
  // 1418, so its upper half is 0.
  EXPECT_EQ(Dest & 0xFFFF, R.Model.Reg(0x6088C));
  EXPECT_EQ(Dest >> 16, R.Model.Reg(0x6088E));
  EXPECT_EQ(9, R.Model.Reg(0x60892));
  EXPECT_EQ(10, R.Model.Reg(0x60894));
  EXPECT_EQ(80, R.Model.Reg(0x60890));
  EXPECT_EQ(0xBEEF, R.Model.Reg(0x6089A));
  EXPECT_EQ(2, R.Model.Reg(0x60886));
  EXPECT_EQ(4, R.Model.Reg(0x60882));
  /* The status register is read until the engine is done. */
  size_t NumReads = 0;
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) NumReads += e.IsRead ? 1 : 0;
  EXPECT_GE(NumReads, 2u);
  EXPECT_TRUE(R.Model.Errors().empty());
}

TEST(S1D13781, Properties) {
  struct { int i; I32 mx, my, sw, colors; const DEVICE_API *pMemdev; } a[] = {
    {0, 0, 0, 0, 256, &GUI_MEMDEV_DEVICE_8}, {1, 1, 1, 0, 256, &GUI_MEMDEV_DEVICE_8},
    {2, 1, 0, 1, 256, &GUI_MEMDEV_DEVICE_8}, {3, 0, 1, 1, 256, &GUI_MEMDEV_DEVICE_8},
    {7, 0, 1, 1, 65536, &GUI_MEMDEV_DEVICE_16},
  };
  for (const auto &c : a) {
    // Init is not called: the properties must be available from the table and the size alone.
    Rig13781 R(k13781[c.i], 20, 10);
    const DEVICE_API *p = R.pDevice->pDeviceApi;
    EXPECT_EQ(c.mx, p->pfGetDevProp(R.pDevice, PROP_MIRROR_X)) << k13781[c.i].Name;
    EXPECT_EQ(c.my, p->pfGetDevProp(R.pDevice, PROP_MIRROR_Y)) << k13781[c.i].Name;
    EXPECT_EQ(c.sw, p->pfGetDevProp(R.pDevice, PROP_SWAP_XY)) << k13781[c.i].Name;
    EXPECT_EQ(c.colors, p->pfGetDevProp(R.pDevice, PROP_NUMCOLORS));
    EXPECT_EQ(20, p->pfGetDevProp(R.pDevice, PROP_XSIZE));
    EXPECT_EQ(c.pMemdev, p->pfGetDevData(R.pDevice, DATA_MEMDEV));
  }
}

TEST(S1D13781, AllocationFailures) {
  const int Before = GUI_ALLOC_GetNumLiveBlocks();
  // k = 0 runs without a failure, each later k fails that allocation, and the result is the number
  // of allocations.
  int n = BENCH_Alloc_ForEachFailure([&](int k) {
    {
      // The inner block ends the rig, and with it runs FUNC_EXIT, before the live blocks are
      // counted.
      Rig13781 R(k13781[2], 16, 12);
      EXPECT_EQ(k == 0 ? 0 : 1, R.Init()) << k;
      R.pDevice->pDeviceApi->pfFillRect(R.pDevice, 0, 0, 15, 11);
    }
    EXPECT_EQ(Before, GUI_ALLOC_GetNumLiveBlocks()) << k;
  });
  EXPECT_EQ(2, n);
}

TEST(S1D13748, RandomPixelAccessEqualsCanvas) {
  for (const Table &t : k13748) {
    const int xs = 23, ys = 17;
    const bool Swap = (t.Orient & 4) != 0;
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    S1D13748Model Model(Swap ? ys : xs, Swap ? xs : ys);
    BENCH_Bus_Attach(&Model);
    DEVICE *d = GUI_DEVICE_Create(t.pApi, &LCD_API_ColorConv_M565, 0, 0);
    GUIDRV_S1D13748_SetBus16(d, BENCH_Bus_GetPort());
    Func<DEVFUNC_SETSIZE>(d, FUNC_SETSIZE)(d, xs, ys);
    ASSERT_EQ(0, Func<DEVFUNC_INIT>(d, FUNC_INIT)(d));
    // These tables report 32768 colors although a pixel has 16 bits, unlike the 65536 of the
    // S1D13781 ones.
    EXPECT_EQ(32768, d->pDeviceApi->pfGetDevProp(d, PROP_NUMCOLORS));
    EXPECT_EQ(16, d->pDeviceApi->pfGetDevProp(d, PROP_BITSPERPIXEL));
    EXPECT_EQ((t.Orient >> 2) & 1, d->pDeviceApi->pfGetDevProp(d, PROP_SWAP_XY));
    EXPECT_EQ(&GUI_MEMDEV_DEVICE_16, d->pDeviceApi->pfGetDevData(d, DATA_MEMDEV));
    BENCH_CANVAS Ref(xs, ys, 16);
    *GUI_pContext->LCD_pColorIndex = 0;
    d->pDeviceApi->pfFillRect(d, 0, 0, xs - 1, ys - 1);
    std::mt19937 Rnd(unsigned(t.Orient));
    RandomSteps(d, Ref, Rnd, 60);
    BENCH_IMAGE Mem(Swap ? ys : xs, Swap ? xs : ys);
    for (int r = 0; r < Mem.ySize; r++)
      for (int c = 0; c < Mem.xSize; c++) Mem.At(c, r) = Model.Pixel(c, r);
    EXPECT_EQ("", BENCH_Image_Diff(Mem, Ref.Physical(t.Orient))) << t.Name;
    for (int y = 0; y < ys; y++)
      for (int x = 0; x < xs; x++) ASSERT_EQ(Ref.Get(x, y), d->pDeviceApi->pfGetPixelIndex(d, x, y)) << t.Name;
    EXPECT_TRUE(Model.Errors().empty()) << t.Name << ": " << Model.Errors()[0];
    Func<DEVFUNC_DEVICE>(d, FUNC_EXIT)(d);
    GUI_DEVICE_Delete(d);
    BENCH_Bus_Attach(nullptr);
  }
}

}  // namespace
