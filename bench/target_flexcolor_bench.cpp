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
#include "BENCH_Display.h"
#include "bench_marks.h"
#include "controllers/FlexColorControllers.h"
#include "controllers/S1DControllers.h"

#include <cstdio>
#include <cstdlib>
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

std::vector<U8> Glyph(int w, int h, unsigned Seed) {
  std::vector<U8> a(size_t((w + 7) / 8) * h);
  for (U8 &b : a) {
    Seed = Seed * 1103515245u + 12345u;
    b = U8(Seed >> 16);
  }
  return a;
}

// One widget redraw: the rectangle it owns, its drawing inside it.
struct Update {
  int x0, y0, x1, y1;
};

void Draw(DEVICE *d, int Frame, int Widget, Update *pU) {
  const DEVICE_API *a = d->pDeviceApi;
  GUI_SetDrawMode(0);
  static LCD_PIXELINDEX aTrans[2] = {0x0000, 0xFFFF};
  switch (Widget) {
  case 0: {  // clock: background and four 8 x 16 digits, transparent over it
    *pU = {240, 4, 315, 23};
    GUI_SetColorIndex(0x001F);
    a->pfFillRect(d, pU->x0, pU->y0, pU->x1, pU->y1);
    GUI_SetDrawMode(LCD_DRAWMODE_TRANS);
    for (int i = 0; i < 4; i++) {
      static std::vector<U8> aDigit[10];
      const int n = (Frame / (i + 1)) % 10;
      if (aDigit[n].empty()) aDigit[n] = Glyph(8, 16, unsigned(n + 1));
      a->pfDrawBitmap(d, 246 + 16 * i, 6, 8, 16, 1, 1, aDigit[n].data(), 0, aTrans);
    }
    break;
  }
  case 1: {  // list: the selected row moves; old and new row are each one update
    const int Row = (Frame / 2) % 8;
    *pU = {10, 40 + 20 * Row, 200, 59 + 20 * Row};
    GUI_SetColorIndex((Frame & 1) ? 0xFFE0 : 0x0000);
    a->pfFillRect(d, pU->x0, pU->y0, pU->x1, pU->y1);
    GUI_SetDrawMode(LCD_DRAWMODE_TRANS);
    static std::vector<U8> aText = Glyph(120, 12, 7);
    a->pfDrawBitmap(d, 20, pU->y0 + 4, 120, 12, 1, 15, aText.data(), 0, aTrans);
    break;
  }
  case 2: {  // progress bar: filled part and rest
    *pU = {20, 210, 299, 225};
    const int x = 20 + (Frame * 7) % 280;
    GUI_SetColorIndex(0x07E0);
    a->pfFillRect(d, 20, 210, x, 225);
    GUI_SetColorIndex(0x8410);
    if (x < 299) a->pfFillRect(d, x + 1, 210, 299, 225);
    break;
  }
  default: {  // status label: text on a background
    *pU = {220, 40, 315, 55};
    GUI_SetColorIndex(0xF800);
    a->pfFillRect(d, pU->x0, pU->y0, pU->x1, pU->y1);
    static std::vector<U8> aLabel = Glyph(88, 12, unsigned(Frame % 5 + 3));
    GUI_SetDrawMode(LCD_DRAWMODE_TRANS);
    a->pfDrawBitmap(d, 224, 42, 88, 12, 1, 11, aLabel.data(), 0, aTrans);
    break;
  }
  }
  GUI_SetDrawMode(0);
}

int Bus() {
  std::printf("%-34s %12s %12s %8s\n", "variant (60 frames, 4 widgets)", "bus bytes", "lower limit", "ratio");
  for (int Locked = 1; Locked >= 0; Locked--) {
    BENCH_Bus_Reset();
    BENCH_Bus_SetRecording(false);
    auto pModel = tb::FLEX_CreateModel("66720", kXSize, kYSize, tb::FlexPixel::P16_B8);
    BENCH_Bus_Attach(pModel.get());
    DEVICE *d = OpenFlex(BENCH_Bus_GetPort());
    BENCH_Bus_ClearEvents();
    long Limit = 0;
    for (int Frame = 0; Frame < 60; Frame++) {
      for (int w = 0; w < 4; w++) {
        if (Locked) LCD_ControlCacheEx(0, CACHE_LOCK);
        Update U;
        Draw(d, Frame, w, &U);
        if (Locked) LCD_ControlCacheEx(0, CACHE_UNLOCK);
        Limit += 2L * (U.x1 - U.x0 + 1) * (U.y1 - U.y0 + 1) + kWindowBytes;
      }
    }
    const long Bytes = long(BENCH_Bus_GetNumItemsWritten());
    std::printf("%-34s %12ld %12ld %8.2f\n", Locked ? "cached, one lock per widget" : "cached, unlocked", Bytes,
                Limit, double(Bytes) / double(Limit));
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
