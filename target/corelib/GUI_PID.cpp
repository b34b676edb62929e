/*
 * GUI_PID: pointer input (see GUI_PID.h). States are processed as they are stored: the press
 * captures the window under the pointer, which then gets every WM_TOUCH until the release,
 * unless the window-motion service takes the pointer away. The last state and a count of
 * changes are kept for applications that poll.
 */
#include "GUI_PID.h"
#include "WM_Motion.h"

namespace {

GUI_PID_STATE s_State = {-1, -1, 0, 0};
U32 s_NumEvents;
WM_HWIN s_hCapture;

void SendTouch(WM_HWIN hWin, const GUI_PID_STATE *pState) {
  GUI_PID_STATE Local;
  WM_MESSAGE Msg = {WM_TOUCH, hWin, 0, {nullptr}};
  if (pState) {
    Local = *pState;
    Local.x -= WM_GetWindowOrgX(hWin);
    Local.y -= WM_GetWindowOrgY(hWin);
    Msg.Data.p = &Local;
  }
  WM_SendMessage(hWin, &Msg);
}

}  // namespace

extern "C" {

void GUI_PID_StoreState(const GUI_PID_STATE *pState) {
  if (!pState) {
    return;
  }
  const GUI_PID_STATE State = *pState;
  if (State.x != s_State.x || State.y != s_State.y || State.Pressed != s_State.Pressed ||
      State.Layer != s_State.Layer) {
    s_NumEvents++;
  }
  const bool WasPressed = s_State.Pressed != 0;
  s_State = State;
  if (State.Pressed && !WasPressed) {
    s_hCapture = WM_Screen2hWin(State.x, State.y);
  }
  int TakeAway = 0;
  int Motion = WM_MOTION__OnPID(&State, &TakeAway);
  if (!WM_IsWindow(s_hCapture)) {
    s_hCapture = 0;
  }
  if (!s_hCapture || (!State.Pressed && !WasPressed)) {
    return;
  }
  WM_HWIN h = s_hCapture;
  if (!State.Pressed) {
    s_hCapture = 0;
  }
  if (TakeAway) {
    s_hCapture = 0;
    SendTouch(h, nullptr);
  } else if (!Motion) {
    SendTouch(h, &State);
  }
}

int GUI_PID_GetState(GUI_PID_STATE *pState) {
  if (pState) {
    *pState = s_State;
  }
  return s_State.Pressed;
}

U32 GUI_PID_GetNumEvents(void) { return s_NumEvents; }

I32 GUI_PID_GetCapture(void) { return WM_IsWindow(s_hCapture) ? s_hCapture : 0; }

}  // extern "C"
