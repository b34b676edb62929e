/*
 * GUI_PID: the last pointer state and a count of changes, so that a polling application sees
 * every press even when it looks only once per frame.
 */
#include "GUI_PID.h"

namespace {

GUI_PID_STATE s_State = {-1, -1, 0, 0};
U32 s_NumEvents;

}  // namespace

extern "C" {

void GUI_PID_StoreState(const GUI_PID_STATE *pState) {
  if (!pState) {
    return;
  }
  if (pState->x != s_State.x || pState->y != s_State.y || pState->Pressed != s_State.Pressed ||
      pState->Layer != s_State.Layer) {
    s_NumEvents++;
  }
  s_State = *pState;
}

int GUI_PID_GetState(GUI_PID_STATE *pState) {
  if (pState) {
    *pState = s_State;
  }
  return s_State.Pressed;
}

U32 GUI_PID_GetNumEvents(void) { return s_NumEvents; }

}  // extern "C"
