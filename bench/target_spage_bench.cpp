// Benchmark of the page-organised driver (see target_spage.sh).
//
//   target_spage_bench bus                bytes on the bus for a scripted UI sequence
//   target_spage_bench ipp MODE N         MODE = fill-own | fill-noopt | bitmap-own | bitmap-noopt:
//                                         N operations inside BenchRun (for callgrind)
#include "GUI.h"
#include "GUIDRV_SPage.h"
#include "BENCH_Bus.h"
#include "controllers/SPageControllers.h"
#include "bench_marks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kXSize = 256, kYSize = 128;

DEVICE *Open(const DEVICE_API *pApi, const PORT_API *pPort, const char *sController) {
  DEVICE *d = GUI_DEVICE_CreateAndLink(pApi, &LCD_API_ColorConv_4, 0, 0);
  GUIDRV_SPage_SetBus8(d, pPort);
  if (!std::strcmp(sController, "ST75256")) {
    GUIDRV_SPage_SetST75256(d);
  } else {
    GUIDRV_SPage_SetUC1611(d);
  }
  LCD_SetSizeEx(0, kXSize, kYSize);
  if (GUI_Init()) {
    std::fprintf(stderr, "init failed\n");
    std::exit(1);
  }
  return d;
}

// A 4-bit grey glyph-like bitmap: BytesPerLine = (w + 1) / 2.
std::vector<U8> Glyph(int w, int h, unsigned Seed) {
  std::vector<U8> a(size_t((w + 1) / 2) * h);
  for (size_t i = 0; i < a.size(); i++) {
    Seed = Seed * 1103515245u + 12345u;
    a[i] = U8((Seed >> 16) & 0xFF);
  }
  return a;
}

// One UI update of the script: what a small application redraws per frame.
void Update(int Frame) {
  GUI_SetDrawMode(0);
  // Clock in the status bar: background and four digit cells (8 x 16 glyph bitmaps).
  GUI_SetColorIndex(15);
  GUI_FillRect(200, 0, 255, 15);
  for (int i = 0; i < 4; i++) {
    static std::vector<U8> aDigit[10];
    int d = (Frame / (i + 1)) % 10;
    if (aDigit[d].empty()) aDigit[d] = Glyph(8, 16, unsigned(d + 1));
    DEVICE *p = GUI_DEVICE_GetFirst(0);
    p->pDeviceApi->pfDrawBitmap(p, 206 + 10 * i, 0, 8, 16, 4, 4, aDigit[d].data(), 0, nullptr);
  }
  // List selection moves: old row cleared, new row highlighted (120 x 14, rows 14 apart).
  int Old = 20 + ((Frame + 6) % 7) * 14, New = 20 + (Frame % 7) * 14;
  GUI_SetColorIndex(0);
  GUI_FillRect(8, Old, 127, Old + 13);
  GUI_SetColorIndex(6);
  GUI_FillRect(8, New, 127, New + 13);
  // A text label of 10 glyphs redrawn in a value field (odd row: partial bytes).
  for (int i = 0; i < 10; i++) {
    static std::vector<U8> aGlyph = Glyph(7, 13, 99);
    DEVICE *p = GUI_DEVICE_GetFirst(0);
    p->pDeviceApi->pfDrawBitmap(p, 140 + 8 * i, 41 + (Frame % 3), 7, 13, 4, 4, aGlyph.data(), 0, nullptr);
  }
  // Progress bar grows by 3 pixels.
  GUI_SetColorIndex(9);
  GUI_FillRect(140, 100, 140 + (Frame * 3) % 110, 105);
}

struct Result {
  size_t BusBytes = 0;
  size_t Changed = 0;
};

// Runs the script on a fresh display; Locked = one cache lock/unlock around each update.
Result RunBus(const DEVICE_API *pApi, const char *sController, bool Locked, int NumFrames) {
  auto pModel = tb::SPAGE_CreateModel(sController);
  BENCH_Bus_Reset();
  BENCH_Bus_SetRecording(false);
  BENCH_Bus_Attach(pModel.get());
  Open(pApi, BENCH_Bus_GetPort(), sController);
  Result r;
  std::vector<U8> aBefore(size_t(kXSize) * kYSize / 2), aAfter(aBefore.size());
  auto Snap = [&](std::vector<U8> &a) {
    for (int p = 0; p < kYSize / 2; p++)
      for (int c = 0; c < kXSize; c++) a[size_t(p) * kXSize + c] = pModel->Byte(c, p);
  };
  for (int f = 0; f < NumFrames; f++) {
    Snap(aBefore);
    BENCH_Bus_ClearEvents();
    if (Locked) LCD_ControlCacheEx(0, CACHE_LOCK);
    Update(f);
    if (Locked) LCD_ControlCacheEx(0, CACHE_UNLOCK);
    r.BusBytes += BENCH_Bus_GetNumItemsWritten() + BENCH_Bus_GetNumItemsRead();
    Snap(aAfter);
    for (size_t i = 0; i < aBefore.size(); i++) r.Changed += aBefore[i] != aAfter[i];
  }
  if (!pModel->Errors().empty()) {
    std::fprintf(stderr, "controller model: %s\n", pModel->Errors().front().c_str());
    std::exit(1);
  }
  GUI_Exit();
  BENCH_Bus_Attach(nullptr);
  return r;
}

size_t AddressBytes(const char *sController) {
  return std::strcmp(sController, "ST75256") ? 4 : 7;  // address sequence + write command
}

// A port that only counts, for instruction measurements.
size_t g_NumBytes;
void NullWrite(U8) { g_NumBytes++; }
void NullWriteM(U8 *, int n) { g_NumBytes += size_t(n); }
void NullReadM(U8 *p, int n) { std::memset(p, 0, size_t(n)); }

}  // namespace

// Measured region for callgrind (--toggle-collect=BenchRun).
extern "C" __attribute__((noinline)) void BenchRun(DEVICE *d, const char *sMode, int N, const U8 *pBitmap) {
  const bool NoOpt = std::strstr(sMode, "noopt") != nullptr;
  LCD_ControlCacheEx(0, CACHE_LOCK);
  for (int i = 0; i < N; i++) {
    const int x = (i * 37) % 128, y = (i * 11) % 64;
    if (!std::strncmp(sMode, "fill", 4)) {
      GUI_pContext->DrawMode = 0;
      *GUI_pContext->LCD_pColorIndex = LCD_PIXELINDEX(i & 15);
      if (NoOpt) GUIDRV__NoOpt_FillRect(d, x, y, x + 63, y + 31);
      else d->pDeviceApi->pfFillRect(d, x, y, x + 63, y + 31);
    } else {
      GUI_pContext->DrawMode = 0;
      if (NoOpt) GUIDRV__NoOpt_DrawBitmap(d, x, y, 64, 32, 4, 32, pBitmap, 0, nullptr);
      else d->pDeviceApi->pfDrawBitmap(d, x, y, 64, 32, 4, 32, pBitmap, 0, nullptr);
    }
  }
  LCD_ControlCacheEx(0, CACHE_UNLOCK);
}

int main(int argc, char **argv) {
  if (argc >= 2 && !std::strcmp(argv[1], "bus")) {
    const int NumFrames = 60;
    std::printf("%-8s %-28s %10s %10s %7s\n", "ctrl", "variant", "bus bytes", "changed", "ratio");
    for (const char *sCtl : {"ST75256", "UC1611"}) {
      Result c = RunBus(&GUIDRV_SPage_4C1_API, sCtl, true, NumFrames);
      Result cu = RunBus(&GUIDRV_SPage_4C1_API, sCtl, false, NumFrames);
      Result u = RunBus(&GUIDRV_SPage_4C0_API, sCtl, false, NumFrames);
      const size_t Full = size_t(NumFrames) * (kYSize / 2) * (AddressBytes(sCtl) + kXSize);
      const double Low = double(c.Changed);
      std::printf("%-8s %-28s %10zu %10zu %7.2f\n", sCtl, "4C1 locked per update", c.BusBytes, c.Changed, c.BusBytes / Low);
      std::printf("%-8s %-28s %10zu %10s %7.2f\n", sCtl, "4C1 unlocked (write-through)", cu.BusBytes, "", cu.BusBytes / Low);
      std::printf("%-8s %-28s %10zu %10s %7.2f\n", sCtl, "4C0 (no cache, reads)", u.BusBytes, "", u.BusBytes / Low);
      std::printf("%-8s %-28s %10zu %10s %7.2f\n", sCtl, "full-frame redraw", Full, "", Full / Low);
      if (c.Changed != cu.Changed || c.Changed != u.Changed) {
        std::fprintf(stderr, "variants changed different amounts of display memory\n");
        return 1;
      }
    }
    return 0;
  }
  if (argc == 4 && !std::strcmp(argv[1], "ipp")) {
    static const PORT_API Port = {NullWrite, NullWrite, NullWriteM, NullWriteM, nullptr, nullptr,
                                  NullReadM, NullReadM};
    DEVICE *d = Open(&GUIDRV_SPage_4C1_API, &Port, "ST75256");
    std::vector<U8> aBitmap = Glyph(64, 32, 5);
    BenchMarkStart();
    BenchRun(d, argv[2], std::atoi(argv[3]), aBitmap.data());
    BenchMarkStop();
    std::printf("%zu bytes\n", g_NumBytes);
    GUI_Exit();
    return 0;
  }
  std::fprintf(stderr, "usage: target_spage_bench bus | ipp fill-own|fill-noopt|bitmap-own|bitmap-noopt N\n");
  return 2;
}
