/*
 * APP: what the sample application adds to the generated screens (see APP.h): resources, the
 * screen shown, clicks and their actions, screen changes with a shift effect.
 */
#include "APP.h"

#include "GUI_MEMDEV_Anim.h"
#include "GUI_PID.h"

extern "C" {
extern const KIVO_RES_IMAGE APP_ResLogo;
extern const KIVO_RES_FONT APP_ResDejaVu16;
}

namespace {

GUI_XBF_DATA s_XbfDejaVu16;
int s_Screen = -1;
int s_NumChanges;
int s_LastClick;
int s_Pending = -1, s_PendingPeriod;
int s_PressedId;
bool s_WasPressed;

WM_HWIN Current() { return s_Screen >= 0 ? APP_apRoot[s_Screen]->hWin : 0; }

/* The topmost direct child of the screen under the point; labels of buttons are children of
   their box, so a click on a label is a click on its button. */
WM_HWIN ObjectAt(int x, int y) {
  WM_HWIN hHit = 0;
  for (WM_HWIN c = WM_GetFirstChild(Current()); c; c = WM_GetNextSibling(c)) {
    GUI_RECT r;
    WM_GetWindowRectEx(c, &r);
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
      hHit = c;
    }
  }
  return hHit;
}

/* The generated actions of the current screen for a click on object Id. */
void RunClickActions(int Id) {
  const KIVO_ROOT_INFO *pRoot = APP_apRoot[s_Screen];
  WM_HWIN hScreen = pRoot->hWin;
  for (int i = 0; pRoot->aAction && i < pRoot->NumActions; i++) {
    const KIVO_ACTION_ITEM *a = &pRoot->aAction[i];
    if (a->IdSrc == Id && a->Code == APP_CODE_CLICKED && a->pfSlot) {
      int Result = 0;
      a->pfSlot(a, hScreen, nullptr, &Result);
    }
  }
}

void HandlePointer() {
  GUI_PID_STATE State;
  GUI_PID_GetState(&State);
  bool Pressed = State.Pressed & 1;
  WM_HWIN h = State.x >= 0 ? ObjectAt(State.x, State.y) : 0;
  int Id = h ? WM_GetId(h) : 0;
  if (Pressed && !s_WasPressed) {
    s_PressedId = Id;
  } else if (!Pressed && s_WasPressed) {
    if (Id && Id == s_PressedId) {
      s_LastClick = Id;
      RunClickActions(Id);
    }
    s_PressedId = 0;
  }
  s_WasPressed = Pressed;
}

}  // namespace

extern "C" {

GUI_FONT APP_FontDejaVu16;
KIVO_DRAW APP_DrawLogo;

void APP_SlotShowScreen(const KIVO_ACTION_ITEM *pAction, WM_HWIN, WM_MESSAGE *, int *pResult) {
  for (int i = 0; i < APP_NumScreens; i++) {
    if (APP_apRoot[i] && (APP_apRoot[i]->Id & 0xFFFF) == (pAction->IdTarget & 0xFFFF)) {
      s_Pending = i;
      s_PendingPeriod = (int)pAction->aPara[0].Value;
      if (pResult) *pResult = 0;
      return;
    }
  }
  if (pResult) *pResult = 1;
}

int APP_ShowScreen(int Index, int Period) {
  if (Index < 0 || Index >= APP_NumScreens || !APP_apRoot[Index] || Index == s_Screen) {
    return 1;
  }
  WM_HWIN hOld = Current();
  if (hOld) {
    WM_Exec();  /* the old screen is complete before the new one slides over it */
  }
  WM_HWIN hNew = KIVO_CreateRoot(APP_apRoot[Index], 0);
  if (!hNew) {
    return 1;
  }
  if (hOld && Period > 0) {
    GUI_MEMDEV_ShiftInWindow(hNew, Period, Index > s_Screen ? 1 : 0);
  }
  if (hOld) {
    WM_DeleteWindow(hOld);
    APP_apRoot[s_Screen]->hWin = 0;
    s_NumChanges++;
  }
  s_Screen = Index;
  WM_InvalidateWindow(hNew);
  return 0;
}

int APP_Init(void) {
  KIVO_ppRootList = APP_apRoot;
  KIVO_NumScreens = APP_NumScreens;
  s_Screen = s_Pending = -1;
  s_NumChanges = s_LastClick = s_PressedId = 0;
  s_WasPressed = false;
  GUI_BITMAPSTREAM_INFO Info;
  KIVO_SetStreamedBitmap(&APP_DrawLogo, &APP_ResLogo, &Info);
  if (!APP_DrawLogo.pfDraw || KIVO_MakeFont(&APP_ResDejaVu16, &APP_FontDejaVu16, &s_XbfDejaVu16)) {
    return 1;
  }
  return APP_ShowScreen(0, 0);
}

int APP_Exec(void) {
  HandlePointer();
  int Did = 0;
  if (s_Pending >= 0) {
    int i = s_Pending;
    s_Pending = -1;
    Did = APP_ShowScreen(i, s_PendingPeriod) == 0;
  }
  KIVO_Exec();
  return GUI_Exec() | Did;
}

int APP_GetScreen(void) { return s_Screen; }
int APP_GetNumChanges(void) { return s_NumChanges; }
int APP_GetLastClick(void) { return s_LastClick; }

int APP_HitTest(int x, int y) {
  WM_HWIN h = ObjectAt(x, y);
  return h ? WM_GetId(h) : 0;
}

void APP_Exit(void) {
  WM_HWIN h = Current();
  if (h) {
    WM_DeleteWindow(h);
    APP_apRoot[s_Screen]->hWin = 0;
  }
  s_Screen = -1;
  KIVO_ppRootList = nullptr;
  KIVO_NumScreens = 0;
}

}  // extern "C"
