// Benchmark of the linear-memory driver (see target_slin.sh): bytes on the bus for 60 frames
// of the scripted UI (target_ui_script.h) on each controller, cached (locked per frame and
// unlocked), with the old cache behaviour (every touched byte dirty) and uncached, against the
// display bytes that really changed (counted in the controller model).
#include "GUI.h"
#include "GUIDRV_SLin.h"
#include "GUIDRV_SLin_Private.h"
#include "BENCH_Bus.h"
#include "controllers/SLinControllers.h"
#include "target_ui_script.h"
#include "bench_marks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Locked and OldLocked wrap each frame in a cache lock and unlock, Unlocked keeps the cache but
// draws without the lock, and Uncached turns the cache off in the driver configuration.
enum class Run { Locked, Unlocked, OldLocked, Uncached };

struct Result {
  // Sums over all frames. A display byte that changes in three frames adds three to Changed,
  // because each frame is compared with the one before it.
  size_t BusBytes = 0, Payload = 0, Changed = 0;
};

struct Config {
  const char *sCtl;
  const DEVICE_API *pApi;
  int W, H, Bpp;
};

// The same name also selects the controller model in RunBus, so the two must agree. A name that
// matches none of the tests gets the SSD1325 set-up.
void SetController(DEVICE *d, const std::string &s) {
  if (s == "T6963") GUIDRV_SLin_SetT6963(d);
  else if (s == "SSD1848") GUIDRV_SLin_SetSSD1848(d);
  else if (s == "UC1617") GUIDRV_SLin_SetUC1617(d);
  else if (s == "S1D13700") GUIDRV_SLin_SetS1D13700(d);
  else GUIDRV_SLin_SetSSD1325(d);
}

Result RunBus(const Config &c, Run Mode, int NumFrames) {
  auto pModel = tb::SLIN_CreateModel(c.sCtl, c.Bpp);
  BENCH_Bus_Reset();
  BENCH_Bus_SetRecording(false);
  BENCH_Bus_Attach(pModel.get());
  DEVICE *d = GUI_DEVICE_CreateAndLink(c.pApi, LCD_GetColorConvForBpp(c.Bpp), 0, 0);
  LCD_SetSizeEx(0, c.W, c.H);
  // The third field is the cache switch: 1 for every mode except Uncached.
  SLIN_CONFIG Cfg = {0, 0, Mode != Run::Uncached, 0, 0, 0};
  GUIDRV_SLin_Config(d, &Cfg);
  GUIDRV_SLin_SetBus8(d, BENCH_Bus_GetPort());
  SetController(d, c.sCtl);
  if (GUI_Init()) {
    std::fprintf(stderr, "%s: init failed\n", c.sCtl);
    std::exit(1);
  }
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)d->pDriverContext;
  const int Bpl = p->BytesPerLine, Lines = c.H;
  std::vector<U8> aBefore(size_t(Bpl) * Lines), aAfter(aBefore.size());
  // Copies the display memory straight from the model. Both snapshots of a frame lie outside the
  // span in which bus items are counted, so they cannot affect BusBytes.
  auto Snap = [&](std::vector<U8> &a) {
    for (int y = 0; y < Lines; y++)
      for (int x = 0; x < Bpl; x++) a[size_t(y) * Bpl + x] = pModel->Byte(x, y, Bpl);
  };
  // The model's counter is cumulative, so what it stored during initialisation is subtracted at
  // the end.
  const long Data0 = pModel->DataBytesWritten();
  BENCH_Bus_ClearEvents();  // the controller's initialisation is not part of the UI
  Result r;
  const bool Locked = Mode == Run::Locked || Mode == Run::OldLocked;
  for (int f = 0; f < NumFrames; f++) {
    Snap(aBefore);
    // paSent holds one bit per cache byte, rounded up to whole bytes: 3841 cache bytes take 481.
    // Clearing it makes the driver regard nothing as sent, so bytes redrawn with their old value
    // go out again.
    if (Mode == Run::OldLocked && p->paSent) {
      std::memset(p->paSent, 0, size_t((p->CacheSize + 7) / 8));
    }
    BENCH_Bus_ClearEvents();
    if (Locked) LCD_ControlCacheEx(0, CACHE_LOCK);
    uiscript::Frame(f, c.W, c.H, c.Bpp);
    if (Locked) LCD_ControlCacheEx(0, CACHE_UNLOCK);
    // Read after the unlock, because a locked frame reaches the bus only then. Reads count too,
    // which is what makes drawing without a cache expensive.
    r.BusBytes += BENCH_Bus_GetNumItemsWritten() + BENCH_Bus_GetNumItemsRead();
    Snap(aAfter);
    for (size_t i = 0; i < aBefore.size(); i++) r.Changed += aBefore[i] != aAfter[i];
  }
  r.Payload = size_t(pModel->DataBytesWritten() - Data0);
  if (!pModel->Errors().empty()) {
    std::fprintf(stderr, "controller model: %s\n", pModel->Errors().front().c_str());
    std::exit(1);
  }
  // The bus was given a raw pointer to the model, so it is detached before pModel goes out of
  // scope.
  GUI_Exit();
  BENCH_Bus_Attach(nullptr);
  return r;
}

}  // namespace

// Measured region (callgrind --toggle-collect=BenchRun; the board counts between the marks):
// N fills of 64 x 32 into the locked cache of the device, by the table or the generic path.
extern "C" __attribute__((noinline)) void BenchRun(DEVICE *d, bool NoOpt, int N) {
  for (int i = 0; i < N; i++) {
    // Keeps every fill on the 240 x 128 display: x is at most 175 and x + 63 at most 238, y at
    // most 95 and y + 31 at most 126. As 37 is odd and 176 a multiple of 8, eight fills in a row
    // start at all eight bit positions of a byte. For i = 5 the corner is (9, 55).
    const int x = (i * 37) % 176, y = (i * 11) % 96;
    GUI_pContext->DrawMode = 0;
    *GUI_pContext->LCD_pColorIndex = LCD_PIXELINDEX(i & 1);
    if (NoOpt) GUIDRV__NoOpt_FillRect(d, x, y, x + 63, y + 31);
    else d->pDeviceApi->pfFillRect(d, x, y, x + 63, y + 31);
  }
}

// "ipp own|noopt N": fills on a cached 1-bit 240 x 128 S1D13700 table, cache locked (the flush
// at the end is not measured).
static int RunIpp(bool NoOpt, int N) {
  auto pModel = tb::SLIN_CreateModel("S1D13700", 1);
  BENCH_Bus_Reset();
  BENCH_Bus_SetRecording(false);
  BENCH_Bus_Attach(pModel.get());
  DEVICE *d = GUI_DEVICE_CreateAndLink(&GUIDRV_SLin_OX_1_API, LCD_GetColorConvForBpp(1), 0, 0);
  LCD_SetSizeEx(0, 240, 128);
  SLIN_CONFIG Cfg = {0, 0, 1, 0, 0, 0};
  GUIDRV_SLin_Config(d, &Cfg);
  GUIDRV_SLin_SetBus8(d, BENCH_Bus_GetPort());
  GUIDRV_SLin_SetS1D13700(d);
  if (GUI_Init()) return 1;
  LCD_ControlCacheEx(0, CACHE_LOCK);
  BenchMarkStart();
  BenchRun(d, NoOpt, N);
  BenchMarkStop();
  LCD_ControlCacheEx(0, CACHE_UNLOCK);
  GUI_Exit();
  BENCH_Bus_Attach(nullptr);
  return 0;
}

int main(int argc, char **argv) {
  // Any second argument other than "noopt" selects the driver's own fill, and a count that is not
  // a number becomes 0, which draws nothing.
  if (argc == 4 && !std::strcmp(argv[1], "ipp")) return RunIpp(!std::strcmp(argv[2], "noopt"), std::atoi(argv[3]));
  const int NumFrames = 60;
  static const Config aConfig[] = {
    {"T6963", &GUIDRV_SLin_OX_1_API, 240, 128, 1},
    {"S1D13700", &GUIDRV_SLin_OX_1_API, 320, 240, 1},
    {"SSD1848", &GUIDRV_SLin_OX_2_API, 128, 128, 2},
    {"UC1617", &GUIDRV_SLin_OX_2_API, 128, 128, 2},
    {"SSD1325", &GUIDRV_SLin_OX_4_API, 128, 64, 4},
  };
  std::printf("%-9s %-8s %-36s %10s %8s %8s %7s\n", "ctrl", "display", "variant", "bus bytes", "payload", "changed", "ratio");
  for (const Config &c : aConfig) {
    char sDisplay[32];
    std::snprintf(sDisplay, sizeof(sDisplay), "%dx%dx%d", c.W, c.H, c.Bpp);
    // Runs first because its Changed value is the divisor of the ratio in every row and the
    // reference the other variants are checked against.
    const Result l = RunBus(c, Run::Locked, NumFrames);
    const double Low = double(l.Changed);
    auto Row = [&](const char *sVariant, const Result &x) {
      std::printf("%-9s %-8s %-36s %10zu %8zu %8zu %7.2f\n", c.sCtl, sDisplay, sVariant, x.BusBytes, x.Payload, l.Changed,
                  x.BusBytes / Low);
      // All variants draw the same script, so they must change the same number of bytes. If not,
      // the ratios cannot be compared and the program stops.
      if (x.Changed != l.Changed) {
        std::fprintf(stderr, "variants changed different amounts of display memory\n");
        std::exit(1);
      }
    };
    Row("cached, locked per frame", l);
    Row("cached, unlocked (write-through)", RunBus(c, Run::Unlocked, NumFrames));
    Row("old cache (touched = dirty), locked", RunBus(c, Run::OldLocked, NumFrames));
    Row("no cache (reads the display)", RunBus(c, Run::Uncached, NumFrames));
    // With 10000 changed bytes the goal allows 15000 on the bus. The payload ratio leaves out
    // addresses and commands, so the gap between it and the row's ratio is the protocol overhead.
    std::printf("%-9s %-8s goal: cached, locked at most 1.5 times the changed bytes: %s (payload alone %.2f)\n", c.sCtl,
                sDisplay, l.BusBytes <= 1.5 * Low ? "met" : "NOT met", l.Payload / Low);
  }
  return 0;
}
