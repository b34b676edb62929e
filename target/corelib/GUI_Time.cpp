/*
 * GUI_Time: the virtual clock. GUI_GetTime reads it, GUI_X_Delay and every frame written to
 * the display advance it (GUI_X__FrameWritten, at the configured cost).
 */
#include "GUI_Timer.h"

namespace {

GUI_TIMER_TIME s_Now;
int s_FrameCost;
int s_NumFrames;
void (*s_pfFrameHook)(void);

}  // namespace

extern "C" {

GUI_TIMER_TIME GUI_GetTime(void) { return s_Now; }

void GUI_X_Delay(int ms) {
  if (ms > 0) {
    s_Now += ms;
  }
}

void GUI_X_SetTime(GUI_TIMER_TIME t) { s_Now = t; }
void GUI_X_SetFrameCost(int ms) { s_FrameCost = ms > 0 ? ms : 0; }
int GUI_X_GetFrameCost(void) { return s_FrameCost; }
int GUI_X_GetNumFrames(void) { return s_NumFrames; }
void GUI_X_ResetFrames(void) { s_NumFrames = 0; }

void GUI_X__FrameWritten(void) {
  s_NumFrames++;
  s_Now += s_FrameCost;
  if (s_pfFrameHook) {
    s_pfFrameHook();
  }
}

void GUI_X_SetFrameHook(void (*pfHook)(void)) { s_pfFrameHook = pfHook; }

}  // extern "C"
