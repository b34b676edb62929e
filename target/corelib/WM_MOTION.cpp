/*
 * WM_MOTION: the window-motion service (see WM_Motion.h). One motion at a time: the window
 * found at the press, the axes it allows, whether it moves itself, and the span and period it
 * answered for snapping. A snap runs on a core animation that sends the remaining steps.
 */
#include "WM_Motion.h"

#include "GUI_Anim.h"

namespace {

int s_Enabled;
int s_Threshold = 5;

struct MOTION {
  WM_HWIN hWin;
  U32 Flags;            /* axes and management of the motion window */
  int xPress, yPress;   /* pointer at the press */
  int xLast, yLast;     /* pointer at the last step */
  int Active;           /* past the threshold */
  int SnapX, SnapY, Period;
};
MOTION s_M;

struct SNAP {
  GUI_ANIM_HANDLE hAnim;
  WM_HWIN hWin;
  int dx, dy;           /* the whole snapping distance */
  int xDone, yDone;     /* already sent */
};
SNAP s_Snap;

void TakeAnswers(const WM_MOTION_INFO &Info) {
  if (Info.SnapX) s_M.SnapX = Info.SnapX;
  if (Info.SnapY) s_M.SnapY = Info.SnapY;
  if (Info.Period) s_M.Period = Info.Period;
}

/* Sends one step; false when the window is gone. */
bool SendMove(WM_HWIN hWin, int dx, int dy, int Final) {
  if (!WM_IsWindow(hWin)) {
    return false;
  }
  WM_MOTION_INFO Info = WM_MOTION_INFO();
  Info.Cmd = WM_MOTION_MOVE;
  Info.dx = dx;
  Info.dy = dy;
  Info.FinalMove = Final;
  WM_MESSAGE Msg = {WM_MOTION, hWin, hWin, {&Info}};
  WM_SendMessage(hWin, &Msg);
  if (hWin == s_M.hWin) {
    TakeAnswers(Info);
  }
  return WM_IsWindow(hWin) != 0;
}

void StopSnap(void) {
  GUI_ANIM_HANDLE h = s_Snap.hAnim;
  s_Snap = SNAP();
  GUI_ANIM_Delete(h);
}

void OnSnapFrame(GUI_ANIM_INFO *pInfo, void *) {
  int x = (int)((long long)s_Snap.dx * pInfo->Pos / GUI_ANIM_RANGE);
  int y = (int)((long long)s_Snap.dy * pInfo->Pos / GUI_ANIM_RANGE);
  if (pInfo->State == GUI_ANIM_END) {
    x = s_Snap.dx, y = s_Snap.dy;
  }
  int sx = x - s_Snap.xDone, sy = y - s_Snap.yDone;
  s_Snap.xDone = x, s_Snap.yDone = y;
  bool Alive = (sx || sy) ? SendMove(s_Snap.hWin, sx, sy, 1) : WM_IsWindow(s_Snap.hWin) != 0;
  if (!Alive || pInfo->State == GUI_ANIM_END) {
    StopSnap();
  }
}

/* The distance from p to the nearest multiple of Span (halves away from zero). */
int ToNearest(int p, int Span) {
  if (Span <= 0) {
    return 0;
  }
  int q = p >= 0 ? (p + Span / 2) / Span : -((-p + Span / 2) / Span);
  return q * Span - p;
}

void StartSnap(void) {
  WM_HWIN hWin = s_M.hWin;
  if (!(s_M.Flags & WM_MOTION_MANAGE_BY_WINDOW) || !WM_IsWindow(hWin) || (!s_M.SnapX && !s_M.SnapY)) {
    return;
  }
  WM_MOTION_INFO Info = WM_MOTION_INFO();
  Info.Cmd = WM_MOTION_GETPOS;
  WM_MESSAGE Msg = {WM_MOTION, hWin, hWin, {&Info}};
  WM_SendMessage(hWin, &Msg);
  int dx = (s_M.Flags & WM_CF_MOTION_X) ? ToNearest(Info.xPos, s_M.SnapX) : 0;
  int dy = (s_M.Flags & WM_CF_MOTION_Y) ? ToNearest(Info.yPos, s_M.SnapY) : 0;
  if (!dx && !dy) {
    return;
  }
  if (s_M.Period > 0) {
    GUI_ANIM_HANDLE h = GUI_ANIM_Create(s_M.Period, 25, nullptr);
    if (h && !GUI_ANIM_AddItem(h, 0, s_M.Period - 1, GUI_ANIM__Decel, nullptr, OnSnapFrame) &&
        !GUI_ANIM_StartEx(h, 1, nullptr)) {
      s_Snap.hAnim = h;
      s_Snap.hWin = hWin;
      s_Snap.dx = dx, s_Snap.dy = dy;
      return;
    }
    GUI_ANIM_Delete(h);  /* no memory for the animation: snap at once */
  }
  SendMove(hWin, dx, dy, 1);
}

/* The motion window for a press at (x, y): the window under it or an ancestor. */
void FindWindow(int x, int y) {
  for (WM_HWIN h = WM_Screen2hWin(x, y); h; h = WM_GetParent(h)) {
    WM_MOTION_INFO Info = WM_MOTION_INFO();
    Info.Cmd = WM_MOTION_INIT;
    WM_MESSAGE Msg = {WM_MOTION, h, h, {&Info}};
    WM_SendMessage(h, &Msg);
    if (!WM_IsWindow(h)) {
      return;
    }
    U32 Axes = Info.Flags & (WM_CF_MOTION_X | WM_CF_MOTION_Y);
    if (Axes) {
      s_M.hWin = h;
      s_M.Flags = Info.Flags;
      TakeAnswers(Info);
      return;
    }
    Axes = WM_GetStatus(h) & (WM_CF_MOTION_X | WM_CF_MOTION_Y);
    if (Axes) {
      s_M.hWin = h;
      s_M.Flags = Axes;
      return;
    }
  }
}

}  // namespace

extern "C" {

int WM_MOTION_Enable(int OnOff) {
  int r = s_Enabled;
  s_Enabled = OnOff ? 1 : 0;
  if (!s_Enabled) {
    StopSnap();
    s_M = MOTION();
  }
  return r;
}

void WM_MOTION_SetThreshold(int Pixels) { s_Threshold = Pixels > 0 ? Pixels : 0; }

WM_HWIN WM_MOTION_GetWindow(void) {
  WM_HWIN h = s_Snap.hAnim ? s_Snap.hWin : s_M.hWin;
  return WM_IsWindow(h) ? h : 0;
}

int WM_MOTION__OnPID(const GUI_PID_STATE *pState, int *pTakeAway) {
  if (pTakeAway) {
    *pTakeAway = 0;
  }
  if (!s_Enabled || !pState) {
    return 0;
  }
  if (pState->Pressed && !s_M.hWin) {
    StopSnap();
    s_M = MOTION();
    s_M.xPress = s_M.xLast = pState->x;
    s_M.yPress = s_M.yLast = pState->y;
    FindWindow(pState->x, pState->y);
    if (!s_M.hWin) {
      s_M.hWin = -1;  /* a press that moves nothing: wait for its release */
    }
    return 0;
  }
  if (s_M.hWin == -1 || !s_M.hWin) {
    if (!pState->Pressed) {
      s_M = MOTION();
    }
    return 0;
  }
  const bool X = (s_M.Flags & WM_CF_MOTION_X) != 0, Y = (s_M.Flags & WM_CF_MOTION_Y) != 0;
  int Result = s_M.Active;
  if (!s_M.Active) {
    int ax = X ? pState->x - s_M.xPress : 0, ay = Y ? pState->y - s_M.yPress : 0;
    if ((ax < 0 ? -ax : ax) > s_Threshold || (ay < 0 ? -ay : ay) > s_Threshold) {
      s_M.Active = 1;
      s_M.xLast = s_M.xPress, s_M.yLast = s_M.yPress;
      Result = 1;
      if (pTakeAway) {
        *pTakeAway = 1;
      }
    }
  }
  if (s_M.Active) {
    int dx = X ? pState->x - s_M.xLast : 0, dy = Y ? pState->y - s_M.yLast : 0;
    s_M.xLast = pState->x, s_M.yLast = pState->y;
    if (dx || dy) {
      if (s_M.Flags & WM_MOTION_MANAGE_BY_WINDOW) {
        SendMove(s_M.hWin, dx, dy, 0);
      } else if (WM_IsWindow(s_M.hWin)) {
        WM_HWIN hParent = WM_GetParent(s_M.hWin);
        WM_MoveTo(s_M.hWin, WM_GetWindowOrgX(s_M.hWin) - WM_GetWindowOrgX(hParent) + dx,
                  WM_GetWindowOrgY(s_M.hWin) - WM_GetWindowOrgY(hParent) + dy);
      }
    }
  }
  if (!pState->Pressed) {
    if (s_M.Active) {
      StartSnap();
    }
    s_M = MOTION();
  }
  return Result;
}

}  // extern "C"
