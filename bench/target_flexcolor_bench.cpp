// Benchmark of the command-driven colour family and the S1D13781 (see target_flexcolor.sh).
//
//   target_flexcolor_bench bus              bytes on the bus for a scripted UI, against the limit
//   target_flexcolor_bench ipp MODE N       MODE = fill-own | fill-noopt: N fills of 64 x 32 inside
//                                           BenchRun (for callgrind), cache locked
//   target_flexcolor_bench s1d              S1D13781 screen fill: block transfer against pixels
#include "GUI.h"
#include "GUIDRV_FlexColor.h"
#include "GUIDRV_S1D13781.h"
#include "BENCH_Bus.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "bench_marks.h"
#include "controllers/FlexColorControllers.h"
#include "controllers/S1DControllers.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int kXSize = 320, kYSize = 240;
const long kWindowBytes = 14;  // 0x2A and 0x2B with four parameters each, 0x2C; two command bytes each

DEVICE *OpenFlex(const PORT_API *pPort) {
  DEVICE *d = GUI_DEVICE_CreateAndLink(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 0);
  GUIDRV_FlexColor_SetBus(d, pPort);
  GUIDRV_FlexColor_SetFunc66720(d);
  GUIDRV_FlexColor_SetMode16bppC1B8(d);
  LCD_SetSizeEx(0, kXSize, kYSize);
  if (GUI_Init()) {
    std::fprintf(stderr, "init failed\n");
    std::exit(1);
  }
  return d;
}

// The script draws through these: the device, and a reference canvas that notes every pixel
// an operation changes (the pixels a driver without a copy of the display has to send).
BENCH_CANVAS g_Ref(kXSize, kYSize, 16);
std::vector<bool> g_aTouched(size_t(kXSize) * kYSize);
long g_NumTouched = 0;

void Note(const BENCH_IMAGE &Before, int x0, int y0, int x1, int y1) {
  for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < kYSize; y++)
    for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < kXSize; x++) {
      const size_t i = size_t(y) * kXSize + x;
      if (Before.aPix[i] != g_Ref.Logical().aPix[i] && !g_aTouched[i]) {
        g_aTouched[i] = true;
        g_NumTouched++;
      }
    }
}

void Fill(DEVICE *d, int x0, int y0, int x1, int y1) {
  d->pDeviceApi->pfFillRect(d, x0, y0, x1, y1);
  const BENCH_IMAGE Before = g_Ref.Logical();
  g_Ref.FillRect(x0, y0, x1, y1, *GUI_pContext->LCD_pColorIndex, GUI_pContext->DrawMode);
  Note(Before, x0, y0, x1, y1);
}

void Bmp(DEVICE *d, int x0, int y0, int xs, int ys, int Bpp, int BytesPerLine, const U8 *pData,
         const LCD_PIXELINDEX *pTrans) {
  d->pDeviceApi->pfDrawBitmap(d, x0, y0, xs, ys, Bpp, BytesPerLine, pData, 0, pTrans);
  const BENCH_IMAGE Before = g_Ref.Logical();
  g_Ref.DrawBitmap(x0, y0, xs, ys, Bpp, BytesPerLine, pData, 0, pTrans, GUI_pContext->DrawMode);
  Note(Before, x0, y0, x0 + xs - 1, y0 + ys - 1);
}

// A 1-bit glyph of letter-like strokes, 8 x 12, for character c (BytesPerLine 1).
std::vector<U8> Letter(unsigned c) {
  std::vector<U8> a(12, 0);
  const unsigned h = c * 2654435761u >> 8;
  for (int y = 0; y < 12; y++) {
    U8 b = 0;
    if (h & 1) b |= 0xC0;                                      // left stroke
    if (h & 2) b |= 0x06;                                      // right stroke
    if (((h & 4) && y < 2) || ((h & 8) && (y == 5 || y == 6)) || ((h & 16) && y >= 10)) b |= 0xFE;
    a[size_t(y)] = b;
  }
  return a;
}

// A 7-segment digit, 12 x 20, strokes 3 pixels wide (BytesPerLine 2).
std::vector<U8> Digit(int n) {
  static const U8 aSeg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const U8 m = aSeg[n];
  std::vector<U8> a(40, 0);
  auto Set = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) a[size_t(y * 2 + x / 8)] |= U8(0x80 >> (x % 8));
  };
  if (m & 0x01) Set(0, 0, 11, 2);    // a
  if (m & 0x02) Set(9, 0, 11, 10);   // b
  if (m & 0x04) Set(9, 9, 11, 19);   // c
  if (m & 0x08) Set(0, 17, 11, 19);  // d
  if (m & 0x10) Set(0, 9, 2, 19);    // e
  if (m & 0x20) Set(0, 0, 2, 10);    // f
  if (m & 0x40) Set(0, 9, 11, 11);   // g
  return a;
}

void Text(DEVICE *d, int x, int y, const char *s, LCD_PIXELINDEX Ink) {
  LCD_PIXELINDEX aTrans[2] = {0, Ink};
  GUI_SetDrawMode(LCD_DRAWMODE_TRANS);
  for (; *s; s++, x += 9) {
    const std::vector<U8> g = Letter(unsigned(*s));
    Bmp(d, x, y, 8, 12, 1, 1, g.data(), aTrans);
  }
  GUI_SetDrawMode(0);
}

// One widget redraw: the rectangle it owns, its drawing inside it.
struct Update {
  int x0, y0, x1, y1;
};

const int kWidgets = 5;
const char *const kItems[8] = {"Settings", "Display", "Network", "Sound", "Storage", "Clock", "Power", "About"};

void ListRow(DEVICE *d, int Row, bool Selected, Update *pU) {
  *pU = {10, 40 + 20 * Row, 200, 59 + 20 * Row};
  GUI_SetColorIndex(Selected ? 0xFFE0 : 0x0000);
  Fill(d, pU->x0, pU->y0, pU->x1, pU->y1);
  Text(d, 20, pU->y0 + 4, kItems[Row], Selected ? 0x0000 : 0xFFFF);
}

void Draw(DEVICE *d, int Frame, int Widget, Update *pU) {
  const DEVICE_API *a = d->pDeviceApi;
  GUI_SetDrawMode(0);
  switch (Widget) {
  case 0: {  // clock: background and four 7-segment digits (minutes, seconds) over it
    *pU = {240, 4, 315, 27};
    GUI_SetColorIndex(0x001F);
    Fill(d, pU->x0, pU->y0, pU->x1, pU->y1);
    static LCD_PIXELINDEX aTrans[2] = {0, 0xFFFF};
    const int t = 600 + Frame, aD[4] = {t / 600 % 10, t / 60 % 10, t % 60 / 10, t % 10};
    GUI_SetDrawMode(LCD_DRAWMODE_TRANS);
    for (int i = 0; i < 4; i++) {
      const std::vector<U8> g = Digit(aD[i]);
      Bmp(d, 244 + 18 * i, 6, 12, 20, 1, 2, g.data(), aTrans);
    }
    break;
  }
  case 1:  // list: the row that lost the selection (the selection moves every third frame)
    ListRow(d, (Frame / 3 + 7) % 8, false, pU);
    break;
  case 2:  // list: the selected row
    ListRow(d, Frame / 3 % 8, true, pU);
    break;
  case 3: {  // progress bar: filled part and rest
    *pU = {20, 210, 299, 225};
    const int x = 20 + (Frame * 3) % 280;
    GUI_SetColorIndex(0x07E0);
    Fill(d, 20, 210, x, 225);
    GUI_SetColorIndex(0x8410);
    if (x < 299) Fill(d, x + 1, 210, 299, 225);
    break;
  }
  default: {  // status label: text on a background, a new text every 10 frames
    static const char *const aLabel[3] = {"Ready", "Saving", "Done"};
    *pU = {220, 40, 315, 55};
    GUI_SetColorIndex(0xF800);
    Fill(d, pU->x0, pU->y0, pU->x1, pU->y1);
    Text(d, 224, 42, aLabel[Frame / 10 % 3], 0xFFFF);
    break;
  }
  }
  GUI_SetDrawMode(0);
}

int Bus() {
  std::printf("%-34s %12s %12s %8s\n", "variant (60 frames, 5 widgets)", "bus bytes", "lower limit", "ratio");
  for (int Locked = 1; Locked >= 0; Locked--) {
    BENCH_Bus_Reset();
    BENCH_Bus_SetRecording(false);
    auto pModel = tb::FLEX_CreateModel("66720", kXSize, kYSize, tb::FlexPixel::P16_B8);
    BENCH_Bus_Attach(pModel.get());
    DEVICE *d = OpenFlex(BENCH_Bus_GetPort());
    g_Ref = BENCH_CANVAS(kXSize, kYSize, 16);
    BENCH_Bus_ClearEvents();
    long Limit = 0, Net = 0;
    for (int Frame = 0; Frame < 60; Frame++) {
      for (int w = 0; w < kWidgets; w++) {
        std::fill(g_aTouched.begin(), g_aTouched.end(), false);
        g_NumTouched = 0;
        const long Before = pModel->PixelsChanged();
        if (Locked) LCD_ControlCacheEx(0, CACHE_LOCK);
        Update U;
        Draw(d, Frame, w, &U);
        if (Locked) LCD_ControlCacheEx(0, CACHE_UNLOCK);
        Limit += 2L * g_NumTouched + (g_NumTouched ? kWindowBytes : 0);
        const long Changed = pModel->PixelsChanged() - Before;
        Net += 2L * Changed + (Changed ? kWindowBytes : 0);
      }
    }
    const long Bytes = long(BENCH_Bus_GetNumItemsWritten());
    std::printf("%-34s %12ld %12ld %8.2f\n", Locked ? "cached, one lock per widget" : "cached, unlocked", Bytes,
                Limit, double(Bytes) / double(Limit));
    if (Locked) {
      // For information: against only what differs on the display after each widget (a driver
      // would need a second copy of the display to know that a pixel went back to its value).
      std::printf("%-34s %12ld %12ld %8.2f\n", "  against net display changes", Bytes, Net,
                  double(Bytes) / double(Net));
    }
    if (!pModel->Errors().empty()) {
      std::fprintf(stderr, "model: %s\n", pModel->Errors()[0].c_str());
      return 1;
    }
    GUI_Exit();
    BENCH_Bus_Attach(nullptr);
  }
  return 0;
}

void Nop8(U8) {}
void NopM8(U8 *, int) {}
U8 Read8() { return 0; }
void ReadM8(U8 *, int) {}
const PORT_API kNullPort = {Nop8, Nop8, NopM8, NopM8, Read8, Read8, ReadM8, ReadM8};

int S1D() {
  std::printf("%-34s %12s\n", "S1D13781 320 x 240 x 16 fill", "bus bytes");
  long aBytes[2];
  for (int Blt = 1; Blt >= 0; Blt--) {
    BENCH_Bus_Reset();
    BENCH_Bus_SetRecording(false);
    tb::S1D13781Model Model;
    BENCH_Bus_Attach(&Model);
    DEVICE *d = GUI_DEVICE_CreateAndLink(&GUIDRV_S1D13781_16C0_API, &LCD_API_ColorConv_M565, 0, 0);
    GUIDRV_S1D13781_SetBus16(d, BENCH_Bus_GetPort());
    LCD_SetSizeEx(0, kXSize, kYSize);
    if (GUI_Init()) return 1;
    BENCH_Bus_ClearEvents();
    GUI_SetColorIndex(0x1234);
    if (Blt) {
      d->pDeviceApi->pfFillRect(d, 0, 0, kXSize - 1, kYSize - 1);
    } else {
      for (int y = 0; y < kYSize; y++)
        for (int x = 0; x < kXSize; x++) d->pDeviceApi->pfSetPixelIndex(d, x, y, 0x1234);
    }
    aBytes[Blt] = 2L * long(BENCH_Bus_GetNumItemsWritten() + BENCH_Bus_GetNumItemsRead());
    std::printf("%-34s %12ld\n", Blt ? "block-transfer fill" : "pixel by pixel", aBytes[Blt]);
    GUI_Exit();
    BENCH_Bus_Attach(nullptr);
  }
  std::printf("%-34s %12.0f\n", "ratio (pixels / block transfer)", double(aBytes[0]) / double(aBytes[1]));
  return 0;
}

}  // namespace

// Measured region for callgrind (--toggle-collect=BenchRun).
extern "C" __attribute__((noinline)) void BenchRun(DEVICE *d, const char *sMode, int N) {
  for (int i = 0; i < N; i++) {
    const int x = (i * 37) % (kXSize - 64), y = (i * 23) % (kYSize - 32);
    GUI_SetColorIndex(LCD_PIXELINDEX(i * 2654435761u));
    if (!std::strcmp(sMode, "fill-own")) {
      d->pDeviceApi->pfFillRect(d, x, y, x + 63, y + 31);
    } else {
      GUIDRV__NoOpt_FillRect(d, x, y, x + 63, y + 31);
    }
  }
}

int main(int argc, char **argv) {
  BENCH_Display_Reset();  // the bench's display callback answers the core
  if (argc >= 2 && !std::strcmp(argv[1], "bus")) return Bus();
  if (argc >= 2 && !std::strcmp(argv[1], "s1d")) return S1D();
  if (argc >= 4 && !std::strcmp(argv[1], "ipp")) {
    DEVICE *d = OpenFlex(&kNullPort);
    LCD_ControlCacheEx(0, CACHE_LOCK);
    BenchMarkStart();
    BenchRun(d, argv[2], std::atoi(argv[3]));
    BenchMarkStop();
    LCD_ControlCacheEx(0, CACHE_UNLOCK);
    GUI_Exit();
    return 0;
  }
  std::fprintf(stderr, "usage: target_flexcolor_bench bus | s1d | ipp fill-own|fill-noopt N\n");
  return 2;
}
