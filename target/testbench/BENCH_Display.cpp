/* BENCH_Display: the recording LCD_X_DisplayDriver (see BENCH_Display.h). */
#include "BENCH_Display.h"

#include <map>

namespace {

// Logs the calls of the display callback in one shared object and answers them with results chosen
// by the test. A call is logged first, then passed to the hook, and only then is its result looked
// up, so a hook finds its own call in the log and can still set the answer. The state lasts until
// BENCH_Display_Reset.
struct DISPLAY {
  std::vector<BENCH_DISPLAY_CALL> aCall;
  std::map<unsigned, int> Result;
  BENCH_DISPLAY_HOOK Hook;
};

DISPLAY &Display() {
  static DISPLAY d;
  return d;
}

}  // namespace

void BENCH_Display_Reset() {
  DISPLAY &d = Display();
  d.aCall.clear();
  d.Result.clear();
  d.Hook = nullptr;
}

void BENCH_Display_SetResult(unsigned Cmd, int Result) { Display().Result[Cmd] = Result; }

void BENCH_Display_SetHook(BENCH_DISPLAY_HOOK Hook) { Display().Hook = Hook; }

const std::vector<BENCH_DISPLAY_CALL> &BENCH_Display_GetCalls() { return Display().aCall; }

size_t BENCH_Display_Count(unsigned Cmd) {
  size_t n = 0;
  for (const BENCH_DISPLAY_CALL &c : Display().aCall) {
    // Counts the command over all layers.
    n += c.Cmd == Cmd;
  }
  return n;
}

extern "C" int LCD_X_DisplayDriver(unsigned LayerIndex, unsigned Cmd, void *pData) {
  DISPLAY &d = Display();
  BENCH_DISPLAY_CALL c = {LayerIndex, Cmd, pData != nullptr, 0, 0};
  if (Cmd == CMD_SETORG && pData) {
    c.xPos = ((SETORG_INFO *)pData)->xPos;
    c.yPos = ((SETORG_INFO *)pData)->yPos;
  }
  d.aCall.push_back(c);
  if (d.Hook) {
    d.Hook(LayerIndex, Cmd, pData);
  }
  auto it = d.Result.find(Cmd);
  return it == d.Result.end() ? 0 : it->second;
}
