// Fuzz target of the movie player: create and play a GUIM or AVI file from memory on the virtual
// clock, jump to a frame chosen by the input, delete; no leak and no timer may remain.
#include "GUI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

static DEVICE *_Display() {
  static DEVICE *p = [] {
    DEVICE *d = GUI_MEMDEV_CreateDevice(96, 64, 32, &LCD_API_ColorConv_M888);
    GUI_DEVICE_Link(d);
    return d;
  }();
  return p;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t Size) {
  _Display();
  int Live = GUI_ALLOC_GetNumLiveBlocks();
  GUI_X_SetTime(0);
  GUI_X_SetFrameCost(Size & 1 ? 30 : 0);  // odd sizes also drop frames
  GUI_MOVIE_INFO Info;
  GUI_MOVIE_GetInfo(pData, (U32)Size, &Info);
  GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(pData, (U32)Size, nullptr);
  if (h) {
    GUI_MOVIE_Show(h, -3, 2, (int)(Size & 2));
    GUI_Delay(1500);
    GUI_MOVIE_GotoFrame(h, Size > 8 ? (I32)pData[Size - 1] * 37 : 1);
    GUI_MOVIE_DrawFrame(h, 0, 5, 5);
    GUI_MOVIE_Delete(h);
  }
  if (GUI_ALLOC_GetNumLiveBlocks() != Live || GUI_TIMER_GetNumTimers() != 0) {
    abort();
  }
  return 0;
}
