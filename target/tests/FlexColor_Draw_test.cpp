/*
 * Random drawing through every pixel mode x function set x orientation of the command-driven
 * colour family into a model of the controller group: the memory the model builds from the bus
 * must equal the reference canvas mapped to physical order, GetPixelIndex must agree with it,
 * cached modes must never read the controller (but the 66721's fill status) and must hold back
 * their writes while the cache is locked.
 */
#include "FlexColor_Rig.h"

#include <gtest/gtest.h>

#include <random>

using namespace tb;

namespace {

// Applies one random operation at a time to both the device and the reference canvas. It holds
// references only, so the rig, canvas and generator must outlive it.
struct Drawer {
  FlexRig &Rig;
  BENCH_CANVAS &Ref;
  std::mt19937 &Rnd;

  // Both bounds are inclusive, so R(0, 5) == 0 holds one time in six.
  int R(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rnd); }
  U32 Color() { return U32(Rnd()); } /* bits above the index width must be dropped */

  // The fill, line and bitmap entry points get no colour or mode argument; they work from the
  // current context, so this must run before each of those calls.
  void SetMode(int Mode, U32 Color) {
    GUI_pContext->DrawMode = U8(Mode);
    *GUI_pContext->LCD_pColorIndex = Color;
  }

  void Step() {
    const DEVICE_API *pApi = Rig.pDevice->pDeviceApi;
    DEVICE *d = Rig.pDevice;
    const int xs = Ref.XSize(), ys = Ref.YSize();
    const U32 c = Color();
    const int Mode = R(0, 5) == 0 ? LCD_DRAWMODE_XOR : 0;
    // Cases 0 to 4 are the primitives; 5 and 6 both reach default, so bitmaps make up two steps in
    // seven.
    switch (R(0, 6)) {
    case 0: {
      // Starts from -3 up to one past the last column or row give rectangles partly or wholly
      // outside the display, so the driver's clipping is compared with the canvas's.
      int x0 = R(-3, xs), y0 = R(-3, ys), x1 = x0 + R(0, 14), y1 = y0 + R(0, 14);
      SetMode(Mode, c);
      pApi->pfFillRect(d, x0, y0, x1, y1);
      Ref.FillRect(x0, y0, x1, y1, c, Mode);
      break;
    }
    case 1: {
      int x0 = R(-3, xs), y = R(-1, ys), x1 = x0 + R(0, 20);
      SetMode(Mode, c);
      pApi->pfDrawHLine(d, x0, y, x1);
      Ref.FillRect(x0, y, x1, y, c, Mode);
      break;
    }
    case 2: {
      int x = R(-1, xs), y0 = R(-3, ys), y1 = y0 + R(0, 20);
      SetMode(Mode, c);
      pApi->pfDrawVLine(d, x, y0, y1);
      Ref.FillRect(x, y0, x, y1, c, Mode);
      break;
    }
    case 3: {
      // Unlike the shapes above, single pixels stay inside the display: the coordinates run from 0
      // to size - 1.
      int x = R(0, xs - 1), y = R(0, ys - 1);
      // The colour is passed directly and SetMode is not called, so an XOR or transparent mode
      // left by an earlier step is still set. The canvas expects a plain write regardless.
      pApi->pfSetPixelIndex(d, x, y, c);
      Ref.Set(x, y, c);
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
    const int Wide = Rig.pMode->Bits > 16 ? 32 : 16;
    static const int aBpp[] = {1, 2, 4, 8, 0};
    int SrcBpp = aBpp[R(0, 4)];
    // The 0 entry stands for bitmaps whose pixels are already device indices: 16 bits wide for
    // 16-bit modes, 32 for the 18- and 24-bit ones.
    if (!SrcBpp) SrcBpp = Wide;
    const int PixPerByte = SrcBpp < 8 ? 8 / SrcBpp : 1;
    // Diff is the number of pixels skipped at the start of each line, less than one byte's worth:
    // 0 to 7 at 1 bpp, 0 from 8 bpp up.
    const int Diff = R(0, PixPerByte - 1);
    const int bxs = R(1, 13), bys = R(1, 13);
    // Rounded up to whole bytes, then padded half of the time so the stride differs from the
    // packed width. With 4 bpp, Diff 1 and 4 pixels: (5 * 4 + 7) / 8 = 3 bytes, or 4 with the
    // padding.
    const int BytesPerLine = ((Diff + bxs) * SrcBpp + 7) / 8 + R(0, 1) * (SrcBpp / 8 + 1);
    std::vector<U8> aData(size_t(BytesPerLine) * bys);
    for (U8 &b : aData) {
      b = U8(R(0, 255));
      if (R(0, 3) == 0) b = 0; /* runs of zero for the transparent mode */
    }
    std::vector<LCD_PIXELINDEX> aTrans(SrcBpp <= 8 ? 1u << SrcBpp : 0);
    for (LCD_PIXELINDEX &t : aTrans) t = Color();
    // 1 bpp bitmaps always get a table, 2 to 8 bpp ones three times in four, and wider ones never,
    // as their table is empty.
    const bool UseTrans = SrcBpp == 1 || (SrcBpp <= 8 && R(0, 3) != 0);
    int Mode = R(0, 2) == 0 ? LCD_DRAWMODE_TRANS : 0;
    // One bitmap in five replaces the mode chosen above with XOR, half of those combined with
    // transparency.
    if (R(0, 4) == 0) Mode = LCD_DRAWMODE_XOR | (R(0, 1) ? LCD_DRAWMODE_TRANS : 0);
    const int x0 = R(-4, Ref.XSize()), y0 = R(-4, Ref.YSize());
    SetMode(Mode, 0);
    Rig.pDevice->pDeviceApi->pfDrawBitmap(Rig.pDevice, x0, y0, bxs, bys, SrcBpp, BytesPerLine,
                                          aData.data(), Diff, UseTrans ? aTrans.data() : nullptr);
    Ref.DrawBitmap(x0, y0, bxs, bys, SrcBpp, BytesPerLine, aData.data(), Diff,
                   UseTrans ? aTrans.data() : nullptr, Mode);
  }
};

::testing::AssertionResult SameAsCanvas(const FlexRig &Rig, const BENCH_CANVAS &Ref) {
  // Compared in physical order, so a wrong mirror or swap shows up here even if the driver reads
  // back consistently through its own mapping.
  std::string s = BENCH_Image_Diff(Rig.Memory(), Ref.Physical(Rig.Orient));
  if (!s.empty()) {
    return ::testing::AssertionFailure() << "display memory: " << s;
  }
  // Reads back through the driver in logical coordinates. In cached modes this checks that the
  // cache agrees with what was sent to the controller.
  for (int y = 0; y < Ref.YSize(); y++) {
    for (int x = 0; x < Ref.XSize(); x++) {
      const unsigned Got = Rig.pDevice->pDeviceApi->pfGetPixelIndex(Rig.pDevice, x, y);
      if (Got != Ref.Get(x, y)) {
        return ::testing::AssertionFailure() << "GetPixelIndex(" << x << ", " << y << ") is " << Got
                                             << ", canvas " << Ref.Get(x, y);
      }
    }
  }
  if (!Rig.pModel->Errors().empty()) {
    return ::testing::AssertionFailure() << Rig.pModel->Errors()[0];
  }
  return ::testing::AssertionSuccess();
}

struct Case {
  std::string Group, Mode;
  int Orient;
  int BusVariant; /* 1: the 66712's 18-bit bus with registers shifted by one bit */
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.Group << " " << c.Mode << " orientation " << c.Orient << (c.BusVariant ? " bus II" : "");
}

// Gives 77 cases: 40 for the 66712 (5 modes, 8 orientations), 24 for the 66720, 3 for the 66721, 8
// for the 66725, and the two bus variants added by hand.
std::vector<Case> AllCases() {
  std::vector<Case> a;
  for (const char *g : {"66712", "66720", "66721", "66725"}) {
    for (const FlexMode &m : FLEX_Modes()) {
      for (int o = 0; o < 8; o++) {
        if (FLEX_Supports(g, m.Name, o)) a.push_back({g, m.Name, o, 0});
      }
    }
  }
  a.push_back({"66712", "18bppC1B18", 6, 1});
  a.push_back({"66712", "18bppC0B18", 1, 1});
  return a;
}

class FlexColorRandom : public ::testing::TestWithParam<Case> {};

TEST_P(FlexColorRandom, DisplayMemoryEqualsCanvas) {
  const Case &c = GetParam();
  const FlexMode &m = FLEX_Mode(c.Mode);
  FlexRig Rig;
  // Unequal sides make swapped axes visible. The rectangle read back below, (30, 18) to (35, 21),
  // has to stay inside this size.
  const int xs = 37, ys = 23;
  ASSERT_EQ(0, Rig.Open(c.Group, m, c.Orient, xs, ys, c.Orient == 3, c.BusVariant));
  BENCH_CANVAS Ref(xs, ys, m.Bits);
  Ref.SkipUntranslated = true;
  // The seed depends only on the case, so a failure repeats with the same standard library. For
  // the 66712 at orientation 0 in 16 bits it is 0 + 112 + 50 ('2') = 162.
  std::mt19937 Rnd(unsigned(c.Orient * 131 + m.Bits * 7 + c.Group[4]));
  Drawer D{Rig, Ref, Rnd};
  for (int Round = 0; Round < 6; Round++) {
    // Rounds 1, 3 and 5 draw under a lock in cached modes; the even rounds write through.
    const bool Lock = m.Cached && (Round % 2 == 1);
    if (Lock) {
      ASSERT_EQ(0, Rig.ControlCache(CACHE_LOCK));
    }
    const long Before = Rig.pModel->PixelsWritten();
    for (int i = 0; i < 60; i++) D.Step();
    if (Lock) {
      // The 66721 is exempt because its rectangle fills can run in the controller's own fill
      // engine, started by register writes instead of pixel data.
      if (c.Group != "66721") {
        EXPECT_EQ(Before, Rig.pModel->PixelsWritten()) << "pixels sent while locked";
      }
      // Unlocking has to come before the comparison: it sends the held-back pixels, without which
      // the model's memory would lag behind the canvas.
      ASSERT_EQ(0, Rig.ControlCache(CACHE_UNLOCK));
    }
    ASSERT_TRUE(SameAsCanvas(Rig, Ref)) << "round " << Round;
    /* FUNC_READRECT gives the rectangle's items in logical order. */
    std::vector<U32> aBuf(size_t(6 * 4));
    DEVICE *pd = Rig.pDevice;
    ((void (*)(DEVICE *, int, int, int, int, void *))Rig.Func(FUNC_READRECT))(pd, 30, 18, 35, 21, aBuf.data());
    for (int i = 0; i < 24; i++) {
      // Items are 32 bits wide above 16 index bits, otherwise packed 16-bit values in the same
      // buffer. Item 8 is pixel (30 + 2, 18 + 1).
      const U32 v = m.Bits > 16 ? aBuf[size_t(i)] : ((const U16 *)aBuf.data())[i];
      ASSERT_EQ(Ref.Get(30 + i % 6, 18 + i / 6), v) << "read rectangle item " << i;
    }
  }
  // Counts reads since Open reset the bus, including those GetPixelIndex and FUNC_READRECT might
  // have caused in all six rounds.
  if (m.Cached && c.Group != "66721") {
    EXPECT_EQ(0u, BENCH_Bus_GetNumItemsRead());
  }
}

INSTANTIATE_TEST_SUITE_P(All, FlexColorRandom, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           // GoogleTest needs unique names made of letters, digits and
                           // underscores; the _II suffix separates a bus variant from the plain
                           // case with the same group, mode and orientation.
                           return "F" + i.param.Group + "_" + i.param.Mode + "_O" + std::to_string(i.param.Orient) +
                                  (i.param.BusVariant ? "_II" : "");
                         });

}  // namespace
