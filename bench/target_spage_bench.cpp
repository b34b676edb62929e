// Benchmark of the page-organised driver (see target_spage.sh).
//
//   target_spage_bench bus                bytes on the bus for the scripted UI (target_ui_script.h)
//   target_spage_bench ipp MODE N         MODE = fill-own | fill-noopt | bitmap-own | bitmap-noopt:
//                                         N operations inside BenchRun (for callgrind)
#include "GUI.h"
#include "GUIDRV_SPage.h"
#include "BENCH_Bus.h"
#include "controllers/SPageControllers.h"
#include "GUIDRV_SPage_Private.h"
#include "bench_marks.h"
#include "target_ui_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Default size for Open, used by the instruction measurement; the bus benchmark passes its own
// sizes.
const int kXSize = 256, kYSize = 128;

// Creates the device, connects the port and the controller functions, and only then sets the size
// and calls GUI_Init. A controller name that matches none of the tests gets the UC1611 set-up. It
// does not return if initialisation fails.
DEVICE *Open(const DEVICE_API *pApi, const PORT_API *pPort, const char *sController, int W = kXSize, int H = kYSize,
             int Bpp = 4) {
  DEVICE *d = GUI_DEVICE_CreateAndLink(pApi, LCD_GetColorConvForBpp(Bpp), 0, 0);
  GUIDRV_SPage_SetBus8(d, pPort);
  if (!std::strcmp(sController, "ST75256")) {
    GUIDRV_SPage_SetST75256(d);
  } else if (!std::strcmp(sController, "1510")) {
    GUIDRV_SPage_Set1510(d);
  } else if (!std::strcmp(sController, "UC1610")) {
    GUIDRV_SPage_SetUC1610(d);
  } else {
    GUIDRV_SPage_SetUC1611(d);
  }
  LCD_SetSizeEx(0, W, H);
  if (GUI_Init()) {
    std::fprintf(stderr, "init failed\n");
    std::exit(1);
  }
  return d;
}

// A 4-bit grey glyph-like bitmap: BytesPerLine = (w + 1) / 2.
std::vector<U8> Glyph(int w, int h, unsigned Seed) {
  // Two pixels share a byte and each line is rounded up to whole bytes: 64 x 32 pixels take 32 *
  // 32 = 1024 bytes, and a line of 5 pixels takes 3.
  std::vector<U8> a(size_t((w + 1) / 2) * h);
  for (size_t i = 0; i < a.size(); i++) {
    // A linear congruential generator that relies on unsigned wrap-around. The byte comes from
    // bits 16 to 23, since the low bits of such a generator repeat after short periods. The same
    // seed gives the same bitmap, which keeps runs comparable.
    Seed = Seed * 1103515245u + 12345u;
    a[i] = U8((Seed >> 16) & 0xFF);
  }
  return a;
}

struct Result {
  size_t BusBytes = 0;
  size_t Changed = 0;
  size_t Payload = 0;  // bytes the controller stored in its memory (the rest: addresses, commands, reads)
};

enum class Run { Locked, Unlocked, OldLocked };

// The scripted UI on a fresh display. Locked: one cache lock/unlock around each frame.
// OldLocked: as Locked, but before each frame every cache byte is marked as not yet sent, so
// every byte a frame touches is sent, as a cache that marks touched bytes dirty would.
Result RunBus(const DEVICE_API *pApi, const char *sController, int W, int H, int Bpp, Run Mode, int NumFrames) {
  auto pModel = tb::SPAGE_CreateModel(sController);
  BENCH_Bus_Reset();
  BENCH_Bus_SetRecording(false);
  BENCH_Bus_Attach(pModel.get());
  DEVICE *d = Open(pApi, BENCH_Bus_GetPort(), sController, W, H, Bpp);
  // A page byte holds 8 / Bpp pixels of one column, one above the other, so the height in bits
  // gives the number of pages: 128 lines at 4 bits are 64 pages, 96 lines at 2 bits are 24.
  const int Pages = (H * Bpp + 7) / 8;
  Result r;
  std::vector<U8> aBefore(size_t(W) * Pages), aAfter(aBefore.size());
  auto Snap = [&](std::vector<U8> &a) {
    for (int p = 0; p < Pages; p++)
      for (int c = 0; c < W; c++) a[size_t(p) * W + c] = pModel->Byte(c, p);
  };
  const bool Locked = Mode != Run::Unlocked;
  for (int f = 0; f < NumFrames; f++) {
    Snap(aBefore);
    SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)d->pDriverContext;
    if (Mode == Run::OldLocked && p->paSent) {
      // One bit per cache byte, rounded up to whole bytes. The bits are cleared again before each
      // frame because sending sets them.
      std::memset(p->paSent, 0, size_t((p->NumPages * p->BytesPerPage + 7) / 8));
    }
    // Starts the count of this frame; in the first pass it also drops what Open sent during
    // initialisation.
    BENCH_Bus_ClearEvents();
    if (Locked) LCD_ControlCacheEx(0, CACHE_LOCK);
    uiscript::Frame(f, W, H, Bpp);
    if (Locked) LCD_ControlCacheEx(0, CACHE_UNLOCK);
    // Must follow the unlock, which sends what a locked frame left in the cache.
    r.BusBytes += BENCH_Bus_GetNumItemsWritten() + BENCH_Bus_GetNumItemsRead();
    Snap(aAfter);
    // Compares only the states before and after the frame, so a byte that is overwritten and then
    // restored within the frame does not count.
    for (size_t i = 0; i < aBefore.size(); i++) r.Changed += aBefore[i] != aAfter[i];
  }
  if (!pModel->Errors().empty()) {
    std::fprintf(stderr, "controller model: %s\n", pModel->Errors().front().c_str());
    std::exit(1);
  }
  r.Payload = size_t(pModel->DataBytesWritten());
  GUI_Exit();
  BENCH_Bus_Attach(nullptr);
  return r;
}

// A port that only counts, for instruction measurements.
size_t g_NumBytes;
void NullWrite(U8) { g_NumBytes++; }
void NullWriteM(U8 *, int n) { g_NumBytes += size_t(n); }
// Gives the driver zeros rather than uninitialised memory; reads are not added to the count.
void NullReadM(U8 *p, int n) { std::memset(p, 0, size_t(n)); }

}  // namespace

// Measured region for callgrind (--toggle-collect=BenchRun).
extern "C" __attribute__((noinline)) void BenchRun(DEVICE *d, const char *sMode, int N, const U8 *pBitmap) {
  const bool NoOpt = std::strstr(sMode, "noopt") != nullptr;
  // Lock and unlock are inside the measured function, so sending the changed bytes after the last
  // operation is part of the result.
  LCD_ControlCacheEx(0, CACHE_LOCK);
  for (int i = 0; i < N; i++) {
    // Keeps the 64 x 32 area on the 256 x 128 display: x + 63 is at most 190 and y + 31 at most
    // 94. For odd i, y is odd too and the area starts in the middle of a page byte, so aligned and
    // unaligned starts alternate. For i = 7 the corner is (3, 13).
    const int x = (i * 37) % 128, y = (i * 11) % 64;
    // Only the prefix is compared, so any mode that does not start with "fill" draws the bitmap.
    if (!std::strncmp(sMode, "fill", 4)) {
      GUI_pContext->DrawMode = 0;
      *GUI_pContext->LCD_pColorIndex = LCD_PIXELINDEX(i & 15);
      if (NoOpt) GUIDRV__NoOpt_FillRect(d, x, y, x + 63, y + 31);
      else d->pDeviceApi->pfFillRect(d, x, y, x + 63, y + 31);
    } else {
      GUI_pContext->DrawMode = 0;
      // 32 bytes per line are 64 pixels at 4 bits, which must match the bitmap main makes with
      // Glyph(64, 32, 5).
      if (NoOpt) GUIDRV__NoOpt_DrawBitmap(d, x, y, 64, 32, 4, 32, pBitmap, 0, nullptr);
      else d->pDeviceApi->pfDrawBitmap(d, x, y, 64, 32, 4, 32, pBitmap, 0, nullptr);
    }
  }
  LCD_ControlCacheEx(0, CACHE_UNLOCK);
}

int main(int argc, char **argv) {
  if (argc >= 2 && !std::strcmp(argv[1], "bus")) {
    const int NumFrames = 60;
    // pUncached is null where no uncached variant is to be run. Here the cache is chosen by the
    // driver table, not by a configuration flag.
    struct Config { const char *sName; const DEVICE_API *pCached; const DEVICE_API *pUncached; const char *sCtl; int W, H, Bpp; };
    static const Config aConfig[] = {
      {"1C1 128x64", &GUIDRV_SPage_1C1_API, nullptr, "1510", 128, 64, 1},
      {"2C1 160x96", &GUIDRV_SPage_2C1_API, &GUIDRV_SPage_2C0_API, "UC1610", 160, 96, 2},
      {"4C1 256x128", &GUIDRV_SPage_4C1_API, &GUIDRV_SPage_4C0_API, "ST75256", 256, 128, 4},
    };
    std::printf("%-12s %-8s %-36s %10s %8s %8s %7s\n", "display", "ctrl", "variant", "bus bytes", "payload", "changed", "ratio");
    for (const Config &c : aConfig) {
      Result l = RunBus(c.pCached, c.sCtl, c.W, c.H, c.Bpp, Run::Locked, NumFrames);
      Result o = RunBus(c.pCached, c.sCtl, c.W, c.H, c.Bpp, Run::OldLocked, NumFrames);
      Result u = RunBus(c.pCached, c.sCtl, c.W, c.H, c.Bpp, Run::Unlocked, NumFrames);
      const double Low = double(l.Changed);
      auto Row = [&](const char *sVariant, const Result &x) {
        std::printf("%-12s %-8s %-36s %10zu %8zu %8zu %7.2f\n", c.sName, c.sCtl, sVariant, x.BusBytes, x.Payload, l.Changed,
                    x.BusBytes / Low);
      };
      Row("cached, locked per frame", l);
      Row("cached, unlocked (write-through)", u);
      Row("old cache (touched = dirty), locked", o);
      if (c.pUncached) {
        // Without a cache there is nothing to lock, so this variant runs in the Unlocked mode.
        Result n = RunBus(c.pUncached, c.sCtl, c.W, c.H, c.Bpp, Run::Unlocked, NumFrames);
        Row("no cache (reads the display)", n);
        if (n.Changed != l.Changed) {
          std::fprintf(stderr, "variants changed different amounts of display memory\n");
          return 1;
        }
      }
      // The script is the same for all variants, so a different number of changed bytes means that
      // one of them drew something else and the ratios do not compare.
      if (o.Changed != l.Changed || u.Changed != l.Changed) {
        std::fprintf(stderr, "variants changed different amounts of display memory\n");
        return 1;
      }
      std::printf("%-12s %-8s goal: cached, locked at most 1.5 times the changed bytes: %s (payload alone %.2f)\n", c.sName,
                  c.sCtl, l.BusBytes <= 1.5 * Low ? "met" : "NOT met", l.Payload / Low);
    }
    return 0;
  }
  if (argc == 4 && !std::strcmp(argv[1], "ipp")) {
    // Both kinds of write slot use the same counting functions, so the total does not separate
    // commands from data. No controller model is attached, which keeps its work out of the
    // instruction count.
    static const PORT_API Port = {NullWrite, NullWrite, NullWriteM, NullWriteM, nullptr, nullptr,
                                  NullReadM, NullReadM};
    DEVICE *d = Open(&GUIDRV_SPage_4C1_API, &Port, "ST75256");
    // Made before the start mark, so that generating it is not measured.
    std::vector<U8> aBitmap = Glyph(64, 32, 5);
    BenchMarkStart();
    BenchRun(d, argv[2], std::atoi(argv[3]), aBitmap.data());
    BenchMarkStop();
    // The counter is never reset, so this total includes whatever Open wrote while setting up the
    // device.
    std::printf("%zu bytes\n", g_NumBytes);
    GUI_Exit();
    return 0;
  }
  std::fprintf(stderr, "usage: target_spage_bench bus | ipp fill-own|fill-noopt|bitmap-own|bitmap-noopt N\n");
  // Status 2 means wrong arguments; failures during a run return 1.
  return 2;
}
