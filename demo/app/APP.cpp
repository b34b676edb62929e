/*
 * APP: the screen player of the sample application (see APP.h). Each object is a child window
 * of its screen window whose user data is a pointer to its record; painting reads the record.
 * A click is a press and release of the primary button on the same button object.
 */
#include "APP.h"

#include "GUI_MEMDEV_Anim.h"
#include "GUI_PID.h"

namespace {

WM_HWIN s_hScreen;
int s_Screen = -1;
int s_NumChanges;
int s_LastClick;
int s_Pending = -1;
int s_PressedId;
bool s_WasPressed;
const int kShiftPeriod = 400;

const APP_OBJECT *Obj(WM_HWIN hWin) {
  const APP_OBJECT *p = nullptr;
  WM_GetUserData(hWin, &p, sizeof p);
  return p;
}

void PaintText(const APP_OBJECT *p, int xSize, int ySize, bool Centre) {
  const char *s = (const char *)p->pRes;
  if (!s || !p->pFont) {
    return;
  }
  GUI_SetFont(p->pFont);
  GUI_SetTextMode(GUI_TM_TRANS);
  GUI_SetColor(p->Color);
  int x = 0, y = 0;
  if (Centre) {
    x = (xSize - GUI_GetStringDistX(s)) / 2;
    y = (ySize - p->pFont->YSize) / 2;
  }
  GUI_DispStringAt(s, x, y);
}

void cbObject(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId != WM_PAINT) {
    WM_DefaultProc(pMsg);
    return;
  }
  const APP_OBJECT *p = Obj(pMsg->hWin);
  if (!p) {
    return;
  }
  int xSize = WM_GetWindowSizeX(pMsg->hWin), ySize = WM_GetWindowSizeY(pMsg->hWin);
  switch (p->Kind) {
    case APP_OBJ_BOX:
      GUI_SetColor(p->Color);
      GUI_FillRect(0, 0, xSize - 1, ySize - 1);
      break;
    case APP_OBJ_IMAGE:
      if (p->pRes) {
        GUI_DrawBitmap((const GUI_BITMAP *)p->pRes, 0, 0);
      }
      break;
    case APP_OBJ_TEXT:
      PaintText(p, xSize, ySize, false);
      break;
    case APP_OBJ_BUTTON: {
      APP_OBJECT Label = *p;
      GUI_SetColor(p->Color);
      GUI_FillRect(0, 0, xSize - 1, ySize - 1);
      Label.Color = 0xFFFFFF;
      PaintText(&Label, xSize, ySize, true);
      break;
    }
    default:
      break;
  }
}

void cbScreen(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId != WM_PAINT) {
    WM_DefaultProc(pMsg);
    return;
  }
  int i = -1;
  WM_GetUserData(pMsg->hWin, &i, sizeof i);
  if (i >= 0 && i < APP_NumScreens) {
    GUI_SetBkColor(APP_aScreen[i].BkColor);
    GUI_Clear();
  }
}

/* The screen window with its objects, hidden. 0 on failure. */
WM_HWIN CreateScreen(int Index) {
  const APP_SCREEN *s = &APP_aScreen[Index];
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, APP_XSIZE, APP_YSIZE, WM_GetDesktopWindow(), 0,
                                     cbScreen, sizeof(int));
  if (!h) {
    return 0;
  }
  WM_SetUserData(h, &Index, sizeof Index);
  WM_SetId(h, s->Id);
  for (int i = 0; i < s->NumObj; i++) {
    const APP_OBJECT *p = &s->aObj[i];
    WM_HWIN c = WM_CreateWindowAsChild(p->x0, p->y0, p->xSize, p->ySize, h,
                                       WM_CF_SHOW | (p->Kind == APP_OBJ_BOX ? 0 : WM_CF_HASTRANS),
                                       cbObject, sizeof p);
    if (!c) {
      WM_DeleteWindow(h);
      return 0;
    }
    WM_SetUserData(c, &p, sizeof p);
    WM_SetId(c, p->Id);
  }
  return h;
}

const APP_OBJECT *ObjectAt(int x, int y) {
  if (!s_hScreen) {
    return nullptr;
  }
  const APP_OBJECT *pHit = nullptr;
  for (WM_HWIN c = WM_GetFirstChild(s_hScreen); c; c = WM_GetNextSibling(c)) {
    GUI_RECT r;
    WM_GetWindowRectEx(c, &r);
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
      pHit = Obj(c);  /* the last child lies on top */
    }
  }
  return pHit;
}

void HandlePointer() {
  GUI_PID_STATE State;
  GUI_PID_GetState(&State);
  bool Pressed = State.Pressed & 1;
  const APP_OBJECT *p = State.x >= 0 ? ObjectAt(State.x, State.y) : nullptr;
  if (Pressed && !s_WasPressed) {
    s_PressedId = p ? p->Id : 0;
  } else if (!Pressed && s_WasPressed) {
    if (p && p->Id == s_PressedId) {
      s_LastClick = p->Id;
      if (p->Kind == APP_OBJ_BUTTON && p->Action == APP_ACTION_SCREEN) {
        s_Pending = p->Param;
      }
    }
    s_PressedId = 0;
  }
  s_WasPressed = Pressed;
}

}  // namespace

extern "C" {

int APP_ShowScreen(int Index, int Period) {
  if (Index < 0 || Index >= APP_NumScreens) {
    return 1;
  }
  WM_HWIN hNew = CreateScreen(Index);
  if (!hNew) {
    return 1;
  }
  WM_HWIN hOld = s_hScreen;
  if (hOld && Period > 0) {
    WM_Exec();  /* the old screen is complete before the new one slides over it */
    GUI_MEMDEV_ShiftInWindow(hNew, Period, Index > s_Screen ? 1 : 0);
  }
  WM_ShowWindow(hNew);
  if (hOld) {
    WM_DeleteWindow(hOld);
    s_NumChanges++;
  }
  s_hScreen = hNew;
  s_Screen = Index;
  WM_InvalidateWindow(hNew);
  return 0;
}

int APP_Init(void) {
  s_hScreen = 0;
  s_Screen = -1;
  s_NumChanges = s_LastClick = s_PressedId = 0;
  s_Pending = -1;
  s_WasPressed = false;
  return APP_ShowScreen(0, 0);
}

int APP_Exec(void) {
  HandlePointer();
  int Did = 0;
  if (s_Pending >= 0) {
    int i = s_Pending;
    s_Pending = -1;
    Did = APP_ShowScreen(i, kShiftPeriod) == 0;
  }
  return GUI_Exec() | Did;
}

int APP_GetScreen(void) { return s_Screen; }
int APP_GetNumChanges(void) { return s_NumChanges; }
int APP_GetLastClick(void) { return s_LastClick; }

int APP_HitTest(int x, int y) {
  const APP_OBJECT *p = ObjectAt(x, y);
  return p ? p->Id : 0;
}

void APP_Exit(void) {
  if (s_hScreen) {
    WM_DeleteWindow(s_hScreen);
  }
  s_hScreen = 0;
  s_Screen = -1;
}

}  // extern "C"
