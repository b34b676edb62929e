/*
 * Kivo_Action: what generated screens do on events. Notifications are matched against the
 * screen's action items; each match prepares its parameters, asks the generated slot
 * function, and runs a job of the runtime tables or of the target object's own table. Jobs
 * show, hide, enable, place and size objects, animate values and coordinates on the core's
 * animation service, show, swap and slide screens, set values and the language. Motion
 * messages of the core's window-motion service move screens and objects and bring their
 * swipe partners along.
 *
 * Animated values are Start + (End - Start) x position / GUI_ANIM_RANGE, worked in 64 bits so
 * that any two 32-bit values can be animated between. Screens and objects made for a screen
 * change are deleted through one helper that asks the keep query and clears the screen's
 * root info, so each goes exactly once.
 */
#include "Kivo.h"

#include <string.h>

namespace {

typedef long long I64;
typedef uintptr_t UWORD;

/* ---- Helpers ---- */

I32 Interpolate(I32 Start, I32 End, I32 Pos) {
  return (I32)((I64)Start + ((I64)End - Start) * Pos / GUI_ANIM_RANGE);
}

I32 GetValue(WM_HWIN hWin) {
  WM_MESSAGE Msg = {WM_GET_VALUE, hWin, 0, {nullptr}};
  Msg.Data.v = 0;
  WM_SendMessage(hWin, &Msg);
  return Msg.Data.v;
}

void SendValue(WM_HWIN hWin, WM_HWIN hSrc, I32 Value) {
  WM_MESSAGE Msg = {KIVO_MSG_SET_VALUE, hWin, hSrc, {nullptr}};
  Msg.Data.v = Value;
  WM_SendMessage(hWin, &Msg);
}

void Notify(WM_HWIN hScreen, WM_HWIN hSrc, int Code) {
  if (!WM_IsWindow(hScreen)) {
    return;
  }
  WM_MESSAGE Msg = {WM_NOTIFY_PARENT, hScreen, hSrc, {nullptr}};
  Msg.Data.v = Code;
  WM_SendMessage(hScreen, &Msg);
}

void SelectVar(KIVO_VAR *pVar) {
  WM_MESSAGE Msg = {KIVO_MSG_SET_VAR, 0, 0, {pVar}};
  WM_SendMessage(KIVO_GetVarWin(), &Msg);
}

WM_HWIN ScreenOf(WM_HWIN hWin) { return KIVO_IsRoot(hWin) ? hWin : KIVO_GetRoot(hWin); }

KIVO_ROOT_INFO *RootInfoOf(WM_HWIN hScreen) {
  KIVO_ROOT_INFO *p = (KIVO_ROOT_INFO *)WM_OBJECT_WINDOW_GetPara(hScreen);
  return p ? p : KIVO_GetRootInfo(hScreen, nullptr);
}

KIVO_ROOT_INFO *RootInfoById(KIVO_WORD Id) { return KIVO_GetRootInfoByRootId((int)(Id & 0xFFFF)); }

/* The window covers part of its parent (the display for screens). */
bool IsOnParent(WM_HWIN hWin) {
  GUI_RECT r, p;
  WM_GetWindowRectEx(hWin, &r);
  WM_GetWindowRectEx(WM_GetParent(hWin), &p);
  return r.x0 <= r.x1 && r.y0 <= r.y1 && r.x1 >= p.x0 && r.x0 <= p.x1 && r.y1 >= p.y0 && r.y0 <= p.y1;
}

/* Deletes a screen unless it answers the keep query with bit 0; its root info forgets the
 * window. Returns 1 when it was deleted. */
int DeleteScreen(WM_HWIN hScreen) {
  if (!WM_IsWindow(hScreen)) {
    return 0;
  }
  WM_MESSAGE Msg = {KIVO_MSG_QUERY_KEEP, hScreen, 0, {nullptr}};
  Msg.Data.v = 0;
  WM_SendMessage(hScreen, &Msg);
  if (Msg.Data.v & 1) {
    return 0;
  }
  KIVO_ROOT_INFO *pRoot = RootInfoOf(hScreen);
  if (pRoot && pRoot->hWin == hScreen) {
    pRoot->hWin = 0;
  }
  WM_DeleteWindow(hScreen);
  return 1;
}

/* Moves a window's layout by (dx, dy) from the record saved at the start and lays it out. */
void PlaceFrom(WM_HWIN hWin, const KIVO_DISPOSE *pStart, int dx, int dy) {
  KIVO_DISPOSE *pD = KIVO__GetDispose(hWin);
  if (!pD) {
    return;
  }
  KIVO_MoveDispose(pStart, pD, dx, dy);
  KIVO_Dispose(hWin);
}

/* Moves a screen's layout so that its window stands at 0, 0, and lays it out. */
void PlaceAtOrigin(WM_HWIN hScreen) {
  KIVO_DISPOSE *pD = KIVO__GetDispose(hScreen);
  if (!pD) {
    return;
  }
  KIVO_DISPOSE Start = *pD;
  KIVO_MoveDispose(&Start, pD, -WM_GetWindowOrgX(hScreen), -WM_GetWindowOrgY(hScreen));
  KIVO_Dispose(hScreen);
}

/* After a rule of the object changed: the object with its children, its parent's drawing and
 * every direct child of the screen with a rule that refers to it. */
void Relayout(WM_HWIN hObj) {
  KIVO_Dispose(hObj);
  WM_InvalidateWindow(WM_GetParent(hObj));
  WM_HWIN hScreen = ScreenOf(hObj);
  const int Id = WM_GetId(hObj);
  for (WM_HWIN h = WM_GetFirstChild(hScreen); h; h = WM_GetNextSibling(h)) {
    KIVO_DISPOSE *pD = h != hObj ? KIVO__GetDispose(h) : nullptr;
    if (!pD) {
      continue;
    }
    for (const KIVO_COORD &c : pD->Coord) {
      if ((c.Mode == KIVO_MODE_BESIDE_OBJECT || c.Mode == KIVO_MODE_ALIGN_OBJECT) && c.ObjId == Id) {
        KIVO_Dispose(h);
        break;
      }
    }
  }
}

void SetCoordValue(WM_HWIN hObj, unsigned Index, I32 Value) {
  KIVO_DISPOSE *pD = KIVO__GetDispose(hObj);
  if (!pD || Index > 3u) {
    return;
  }
  pD->Coord[Index].Value = Value;
  pD->Coord[Index].Resolved = 0;
  pD->Flags &= (U8)~(1u << Index);
  Relayout(hObj);
}

/* ---- Animations of values and coordinates ---- */

struct ANIM_CTX {
  I32 Start, End;
  WM_HWIN hTarget, hSender;
  U16 IdSender, IdTarget;
  int ScreenIndex;
  int Index;               /* coordinate, -1 for a value */
  int TargetIsVar;
  WM_HWIN hScreen;         /* coordinate animations: the sender's screen */
  ANIM_CTX *pFollower;     /* coordinate animations: the followers' contexts */
  ANIM_CTX *pNext;         /* running animations */
};

ANIM_CTX *s_pFirstAnim;

bool IsRunning(U16 IdSender, U16 IdTarget, int ScreenIndex) {
  for (ANIM_CTX *p = s_pFirstAnim; p; p = p->pNext) {
    if (p->IdSender == IdSender && p->IdTarget == IdTarget && p->ScreenIndex == ScreenIndex) {
      return true;
    }
  }
  return false;
}

ANIM_CTX *NewCtx(void) {
  ANIM_CTX *p = (ANIM_CTX *)GUI_ALLOC_GetFixedBlock(sizeof(ANIM_CTX));
  if (p) {
    memset(p, 0, sizeof *p);
    p->Index = -1;
  }
  return p;
}

void FreeCtx(ANIM_CTX *p) {
  while (p) {
    ANIM_CTX *pNext = p->pFollower;
    GUI_ALLOC_FreeFixedBlock(p);
    p = pNext;
  }
}

void Unregister(ANIM_CTX *pCtx) {
  for (ANIM_CTX **pp = &s_pFirstAnim; *pp; pp = &(*pp)->pNext) {
    if (*pp == pCtx) {
      *pp = pCtx->pNext;
      return;
    }
  }
}

WM_HWIN ScreenWindow(int ScreenIndex) {
  KIVO_ROOT_INFO *p = KIVO_GetRootInfoByIndex(ScreenIndex);
  return p ? p->hWin : 0;
}

void OnValueFrame(GUI_ANIM_INFO *pInfo, void *pVoid) {
  ANIM_CTX *p = (ANIM_CTX *)pVoid;
  WM_HWIN hTarget = p->hTarget;
  if (p->TargetIsVar) {
    SelectVar(KIVO_GetVar(p->IdTarget));
    hTarget = KIVO_GetVarWin();
  }
  if (WM_IsWindow(hTarget) && (p->TargetIsVar || (U16)WM_GetId(hTarget) == p->IdTarget)) {
    SendValue(hTarget, p->hSender, Interpolate(p->Start, p->End, pInfo->Pos));
  }
}

void OnValueEnd(void *pVoid) {
  ANIM_CTX *p = (ANIM_CTX *)pVoid;
  Unregister(p);
  WM_HWIN hSrc = p->TargetIsVar ? KIVO_GetVarWin() : p->hTarget;
  WM_HWIN hScreen = ScreenWindow(p->ScreenIndex);
  int Code = KIVO_NOTIFICATION_ANIM_ENDED;
  FreeCtx(p);
  Notify(hScreen, hSrc, Code);
}

void OnCoordFrame(GUI_ANIM_INFO *pInfo, void *pVoid) {
  ANIM_CTX *p = (ANIM_CTX *)pVoid;
  /* The object may have gone with its screen (and its handle been given out again). */
  if (WM_IsWindow(p->hTarget) && (U16)WM_GetId(p->hTarget) == p->IdTarget) {
    SetCoordValue(p->hTarget, (unsigned)p->Index, Interpolate(p->Start, p->End, pInfo->Pos));
  }
}

void OnCoordEnd(void *pVoid) {
  ANIM_CTX *p = (ANIM_CTX *)pVoid;
  Unregister(p);
  WM_HWIN hScreen = p->hScreen;
  U16 IdTarget = p->IdTarget;
  FreeCtx(p);
  if (WM_IsWindow(hScreen)) {
    Notify(hScreen, KIVO__GetObject(hScreen, IdTarget), KIVO_NOTIFICATION_ANIM_ENDED);
  }
}

GUI_ANIM_GETPOS_FUNC *PosFunc(const void *p) {
  return p ? (GUI_ANIM_GETPOS_FUNC *)p : GUI_ANIM__Linear;
}

I32 Duration(KIVO_WORD v) { return v < 25 ? 25 : v > 0x7FFFFFFF ? 0x7FFFFFFF : (I32)v; }

/* Creates, fills and starts the animation of a context (and the items of its followers);
 * on failure everything is freed and false returned. */
bool StartAnim(ANIM_CTX *pCtx, I32 Period, const void *pfPos, GUI_ANIMATION_FUNC *pfFrame, void (*pfEnd)(void *)) {
  GUI_ANIM_HANDLE h = GUI_ANIM_Create(Period, 25, pCtx);
  bool Ok = h && !GUI_ANIM_AddItem(h, 0, Period - 1, PosFunc(pfPos), pCtx, pfFrame);
  for (ANIM_CTX *f = pCtx->pFollower; Ok && f; f = f->pFollower) {
    Ok = !GUI_ANIM_AddItem(h, 0, Period - 1, PosFunc(pfPos), f, pfFrame);
  }
  if (Ok && !GUI_ANIM_StartEx(h, 1, pfEnd)) {
    pCtx->pNext = s_pFirstAnim;
    s_pFirstAnim = pCtx;
    return true;
  }
  GUI_ANIM_Delete(h);
  FreeCtx(pCtx);
  return false;
}

int AnimValue(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int ScreenIndex, bool Range) {
  if (!hWin || !pPara) {
    return 0;
  }
  U16 IdSender = (U16)WM_GetId(hWinSrc), IdTarget = (U16)WM_GetId(hWin);
  if (IsRunning(IdSender, IdTarget, ScreenIndex)) {
    return 0;
  }
  const bool IsVar = hWin == KIVO_GetVarWin();
  I32 Start, End;
  const void *pfPos;
  I32 Period;
  if (Range) {
    Start = (I32)pPara[0].Value;
    End = (I32)pPara[1].Value;
    pfPos = pPara[2].Ptr;
    Period = Duration(pPara[3].Value);
  } else {
    if (IsVar) {
      WM_AttachWindow(hWin, ScreenOf(hWinSrc));
    }
    Start = GetValue(hWin);
    End = (I32)pPara[0].Value;
    if (Start == End) {
      return 0;
    }
    pfPos = pPara[1].Ptr;
    Period = Duration(pPara[2].Value);
  }
  ANIM_CTX *p = NewCtx();
  if (!p) {
    return 0;
  }
  p->Start = Start;
  p->End = End;
  p->hTarget = hWin;
  p->hSender = hWinSrc;
  p->IdSender = IdSender;
  p->IdTarget = IdTarget;
  p->ScreenIndex = ScreenIndex;
  p->TargetIsVar = IsVar;
  if (!StartAnim(p, Period, pfPos, OnValueFrame, OnValueEnd)) {
    return 0;
  }
  if (ScreenIndex >= 0 && ScreenIndex < KIVO_NumScreens) {
    Notify(ScreenWindow(ScreenIndex), hWin, KIVO_NOTIFICATION_ANIM_STARTED);
  }
  return 0;
}

/* ---- Screen shift ---- */

struct SHIFT_CTX {
  WM_HWIN hOld, hNew;
  KIVO_ROOT_INFO *pOld;    /* the old screen's root info: it still owns hOld at the end? */
  int x0, y0, x1, y1;      /* offsets of the old screen at the start and the end */
  KIVO_DISPOSE Old, New;   /* their layouts at the start */
  GUI_ANIM_HANDLE hAnim;
  int Cover;
};

int s_ShiftActive;

void ShiftPlace(SHIFT_CTX *p, I32 Pos) {
  int dx = Interpolate(p->x0, p->x1, Pos), dy = Interpolate(p->y0, p->y1, Pos);
  if (WM_IsWindow(p->hOld)) {
    PlaceFrom(p->hOld, &p->Old, dx, dy);
  }
  if (p->Cover) {
    WM_BringToTop(p->hOld);
    WM_InvalidateWindow(p->hNew);
  } else if (WM_IsWindow(p->hNew)) {
    PlaceFrom(p->hNew, &p->New, dx - p->x1, dy - p->y1);
  }
}

void OnShiftFrame(GUI_ANIM_INFO *pInfo, void *pVoid) { ShiftPlace((SHIFT_CTX *)pVoid, pInfo->Pos); }

void OnShiftEnd(void *pVoid) {
  SHIFT_CTX *p = (SHIFT_CTX *)pVoid;
  WM_HWIN hOld = p->hOld;
  bool Owned = !p->pOld || p->pOld->hWin == hOld;  /* not deleted and replaced meanwhile */
  GUI_ALLOC_FreeFixedBlock(p);
  s_ShiftActive = 0;
  if (Owned) {
    DeleteScreen(hOld);
  }
}

/* Brings the screen of pRoot up: an existing one back to 0, 0, else a new one (as child of
 * hParent); *pCreated tells which. 0 when it cannot be created. */
WM_HWIN BringUp(KIVO_ROOT_INFO *pRoot, WM_HWIN hParent, int *pCreated) {
  *pCreated = 0;
  if (WM_IsWindow(pRoot->hWin)) {
    WM_ShowWindow(pRoot->hWin);
    WM_BringToTop(pRoot->hWin);
    PlaceAtOrigin(pRoot->hWin);
    return pRoot->hWin;
  }
  *pCreated = 1;
  return KIVO_CreateRoot(pRoot, hParent);
}

/* The screen at the centre of hNew other than hNew itself. */
WM_HWIN CurrentScreenBehind(WM_HWIN hNew) {
  WM_HideWindow(hNew);
  KIVO_ROOT_INFO *pCur = KIVO_GetCurrentRootInfo(hNew);
  WM_ShowWindow(hNew);
  return pCur && pCur->hWin != hNew ? pCur->hWin : 0;
}

/* ---- Runtime jobs ---- */

int _ACTION_SetVis(WM_HWIN hWin, WM_HWIN, KIVO_PARA *pPara, int) {
  switch (pPara[0].Value) {
    case 0: WM_HideWindow(hWin); return 0;
    case 1: WM_ShowWindow(hWin); return 0;
    case 2:
      (WM_GetStatus(hWin) & WM_CF_SHOW) ? WM_HideWindow(hWin) : WM_ShowWindow(hWin);
      return 0;
    default: return 1;
  }
}

int _ACTION_AnimCoord(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int ScreenIndex) {
  KIVO_DISPOSE *pD = hWin ? KIVO__GetDispose(hWin) : nullptr;
  if (!pD) {
    return 0;
  }
  U16 IdSender = (U16)WM_GetId(hWinSrc), IdTarget = (U16)WM_GetId(hWin);
  if (IsRunning(IdSender, IdTarget, ScreenIndex)) {
    return 0;
  }
  /* An index above 3 (compared unsigned) names no coordinate: the animation runs from 0 and
   * moves nothing, and its start and end are told as for any other. */
  const KIVO_WORD Index = pPara[1].Value;
  I32 Start = (UWORD)Index <= 3u ? pD->Coord[Index].Value : 0, End = (I32)pPara[0].Value;
  if (Start == End) {
    return 0;
  }
  ANIM_CTX *p = NewCtx();
  if (!p) {
    return 0;
  }
  WM_HWIN hScreen = ScreenOf(hWinSrc);
  const int Coord = (UWORD)Index <= 3u ? (int)Index : 4;  /* 4: frames set nothing */
  *p = ANIM_CTX{Start, End, hWin, hWinSrc, IdSender, IdTarget, ScreenIndex, Coord, 0, hScreen, nullptr, nullptr};
  /* Followers: job 13 actions of the screen that name this target and this sender. */
  const KIVO_ROOT_INFO *pRoot = RootInfoOf(hScreen);
  ANIM_CTX **ppLast = &p->pFollower;
  for (int i = 0; pRoot && pRoot->aAction && i < pRoot->NumActions; i++) {
    const KIVO_ACTION_ITEM &a = pRoot->aAction[i];
    if (a.Job != 13 || (U16)a.IdSrc != IdTarget || (U16)a.aPara[2].Value != IdSender) {
      continue;
    }
    WM_HWIN hF = KIVO__GetObject(hScreen, a.IdTarget);
    KIVO_DISPOSE *pF = hF ? KIVO__GetDispose(hF) : nullptr;
    if (!pF || (UWORD)a.aPara[1].Value > 3u) {
      continue;
    }
    ANIM_CTX *f = NewCtx();
    if (!f) {
      FreeCtx(p);
      return 0;
    }
    *f = ANIM_CTX{pF->Coord[a.aPara[1].Value].Value, (I32)a.aPara[0].Value, hF, hWinSrc, 0,
                  (U16)a.IdTarget, ScreenIndex, (int)a.aPara[1].Value, 0, hScreen, nullptr, nullptr};
    *ppLast = f;
    ppLast = &f->pFollower;
  }
  if (!StartAnim(p, Duration(pPara[3].Value), pPara[2].Ptr, OnCoordFrame, OnCoordEnd)) {
    return 0;
  }
  Notify(hScreen, hWin, KIVO_NOTIFICATION_ANIM_STARTED);
  return 0;
}

int _ACTION_SetCoord(WM_HWIN hWin, WM_HWIN, KIVO_PARA *pPara, int) {
  if (hWin && (UWORD)pPara[1].Value <= 3u) {
    SetCoordValue(hWin, (unsigned)pPara[1].Value, (I32)pPara[0].Value);
  }
  return 0;
}

int _ACTION_SetSize(WM_HWIN hWin, WM_HWIN, KIVO_PARA *pPara, int) {
  KIVO_DISPOSE *pD = hWin ? KIVO__GetDispose(hWin) : nullptr;
  if (!pD) {
    return 0;
  }
  switch (pPara[1].Value) {
    case 0:
      pD->xSize = (I32)pPara[0].Value;
      pD->Flags &= (U8)~5u;
      pD->Coord[0].Resolved = pD->Coord[2].Resolved = 0;
      break;
    case 1:
      pD->ySize = (I32)pPara[0].Value;
      pD->Flags &= (U8)~10u;
      pD->Coord[1].Resolved = pD->Coord[3].Resolved = 0;
      break;
    default:
      return 0;
  }
  Relayout(hWin);
  return 0;
}

int _ACTION_SwapScreen(WM_HWIN, WM_HWIN, KIVO_PARA *pPara, int) {
  KIVO_ROOT_INFO *pRoot = RootInfoById(pPara[0].Value);
  if (!pRoot) {
    return 0;
  }
  int Created;
  WM_HWIN hNew = BringUp(pRoot, 0, &Created);
  if (!hNew) {
    return 0;
  }
  WM_HWIN hCur = CurrentScreenBehind(hNew);
  if (hCur) {
    DeleteScreen(hCur);
  }
  return 0;
}

int _ACTION_ShiftScreen(WM_HWIN, WM_HWIN, KIVO_PARA *pPara, int) {
  if (s_ShiftActive) {
    return 0;
  }
  KIVO_ROOT_INFO *pRoot = RootInfoById(pPara[0].Value);
  if (!pRoot) {
    return 0;
  }
  int Created;
  WM_HWIN hNew = BringUp(pRoot, 0, &Created);
  if (!hNew) {
    return 0;
  }
  WM_HWIN hOld = CurrentScreenBehind(hNew);
  if (!hOld) {
    return 0;
  }
  WM_BringToTop(hOld);
  const int X = LCD_GetXSize(), Y = LCD_GetYSize();
  SHIFT_CTX *p = (SHIFT_CTX *)GUI_ALLOC_GetFixedBlock(sizeof(SHIFT_CTX));
  GUI_ANIM_HANDLE h = 0;
  if (p) {
    memset(p, 0, sizeof *p);
    p->hOld = hOld;
    p->hNew = hNew;
    p->pOld = RootInfoOf(hOld);
    switch (pPara[1].Value) {
      case 0: p->x1 = -X; break;
      case 1: p->x1 = X; break;
      case 2: p->y1 = -Y; break;
      case 3: p->y1 = Y; break;
      default: break;
    }
    p->Cover = pPara[4].Value ? 1 : 0;
    KIVO_Dispose(hNew);
    p->Old = *KIVO__GetDispose(hOld);
    p->New = *KIVO__GetDispose(hNew);
    I32 Period = Duration(pPara[3].Value);
    h = GUI_ANIM_Create(Period, 25, p);
    if (h && !GUI_ANIM_AddItem(h, 0, Period - 1, PosFunc(pPara[2].Ptr), p, OnShiftFrame) &&
        !GUI_ANIM_StartEx(h, 1, OnShiftEnd)) {
      p->hAnim = h;
      s_ShiftActive = 1;
      ShiftPlace(p, 0);  /* the new screen beside the old one before the first frame */
      return 0;
    }
  }
  /* No memory: nothing changes but a screen made for the shift goes again. */
  GUI_ANIM_Delete(h);
  GUI_ALLOC_FreeFixedBlock(p);
  if (Created) {
    pRoot->hWin = 0;
    WM_DeleteWindow(hNew);
  }
  return 0;
}

int _ACTION_ShowScreen(WM_HWIN, WM_HWIN hWinSrc, KIVO_PARA *pPara, int) {
  KIVO_ROOT_INFO *pRoot = RootInfoById(pPara[0].Value);
  if (!pRoot) {
    return 0;
  }
  if (WM_IsWindow(pRoot->hWin)) {
    WM_ShowWindow(pRoot->hWin);
    WM_BringToTop(pRoot->hWin);
  } else {
    KIVO_CreateRoot(pRoot, WM_GetParent(ScreenOf(hWinSrc)));
  }
  return 0;
}

void BroadcastLang(WM_HWIN hWin) {
  for (WM_HWIN h = WM_GetFirstChild(hWin); h; h = WM_GetNextSibling(h)) {
    WM_SendMessageNoPara(h, KIVO_MSG_LANG_CHANGED);
    BroadcastLang(h);
  }
}

int _ACTION_SetLang(WM_HWIN, WM_HWIN, KIVO_PARA *pPara, int) {
  GUI_LANG_SetLang((int)pPara[0].Value);
  WM_HWIN hDesk = WM_GetDesktopWindow();
  WM_SendMessageNoPara(hDesk, KIVO_MSG_LANG_CHANGED);
  BroadcastLang(hDesk);
  return 0;
}

int _ACTION_AnimRange(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int ScreenIndex) {
  return AnimValue(hWin, hWinSrc, pPara, ScreenIndex, true);
}

int _ACTION_SetValue(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int) {
  if (hWin) {
    SendValue(hWin, hWinSrc, (I32)pPara[0].Value);
  }
  return 0;
}

int _ACTION_AddValue(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int) {
  if (hWin) {
    SendValue(hWin, hWinSrc, (I32)((U32)GetValue(hWin) + (U32)pPara[0].Value));
  }
  return 0;
}

const KIVO_JOB s_aJobs[] = {
    {2, _ACTION_SetVis, 1},       {3, _ACTION_AnimCoord, 1},     {6, _ACTION_SetCoord, 1},
    {7, _ACTION_SwapScreen, 0},   {12, _ACTION_SetSize, 1},      {14, _ACTION_ShiftScreen, 0},
    {4, KIVO_ACTION_AnimValue, 1}, {5, _ACTION_AnimRange, 1},    {19, _ACTION_ShowScreen, 0},
    {20, _ACTION_SetLang, 0},
};
const KIVO_JOB s_aJobsAnim[] = {{13, nullptr, 1}};
const KIVO_JOB s_aJobsVar[] = {{11, _ACTION_SetValue, 1}, {10, _ACTION_AddValue, 1}};

const KIVO_JOB *Find(const KIVO_JOB *a, int n, int Job) {
  for (int i = 0; i < n; i++) {
    if (a[i].Job == Job) {
      return &a[i];
    }
  }
  return nullptr;
}

/* ---- Motion ---- */

struct MOTION_CTX {
  KIVO_DISPOSE Start;        /* the mover at the start */
  KIVO_DISPOSE PartnerStart; /* the partner when it was chosen */
  int Side;                  /* -1 none */
  int Restart;
  int Pos;
  int Min, Max;
  int xSize, ySize;          /* the partner's */
  int f;
  int Pending;
  const KIVO_ROOT_INFO *pPartner;  /* screen motion */
  WM_HWIN hPartner;
};

MOTION_CTX s_ScreenMotion, s_WindowMotion;

void Report(WM_MOTION_INFO *pInfo, const KIVO_SWIPE *pSwipe, const MOTION_CTX &c) {
  if (!pSwipe || pSwipe->Axis == KIVO_SWIPE_AXIS_X) {
    pInfo->xPos = c.Pos;
  }
  if (!pSwipe || pSwipe->Axis == KIVO_SWIPE_AXIS_Y) {
    pInfo->yPos = c.Pos;
  }
  if (pSwipe) {
    pInfo->Period = (int)pSwipe->Period;
  }
}

void PlacePartner(MOTION_CTX &c, bool Horizontal, int Mode) {
  if (!WM_IsWindow(c.hPartner)) {
    return;
  }
  int Size = Horizontal ? c.xSize : c.ySize;
  int Off = Mode == 0 ? c.Pos + c.f * Size : 0;
  PlaceFrom(c.hPartner, &c.PartnerStart, Horizontal ? Off : 0, Horizontal ? 0 : Off);
}

/* Screen motion: deletes the partner when it left the display; forgets the side then. */
void DropPartnerIfGone(MOTION_CTX &c, bool Screens) {
  if (Screens && WM_IsWindow(c.hPartner) && !IsOnParent(c.hPartner) && DeleteScreen(c.hPartner)) {
    c.hPartner = 0;
    c.Side = -1;
  }
}

void ChooseSide(MOTION_CTX &c, WM_HWIN hMover, const KIVO_SWIPE *pSwipe, bool Screens, WM_MOTION_INFO *pInfo,
                int *pd) {
  const bool Horizontal = pSwipe->Axis == KIVO_SWIPE_AXIS_X;
  c.Side = *pd < 1 ? 1 : 0;
  if (c.Restart) {
    c.Restart = 0;
    *pd = 0;
  }
  c.f = 2 * c.Side - 1;
  const KIVO_WORD Partner = c.Side ? pSwipe->Partner1 : pSwipe->Partner0;
  c.hPartner = 0;
  c.Min = c.Max = 0;
  if (Screens) {
    KIVO_ROOT_INFO *pRoot = (KIVO_ROOT_INFO *)Partner;
    c.pPartner = pRoot;
    if (pRoot && WM_IsWindow(pRoot->hWin)) {
      WM_BringToTop(pRoot->hWin);
      PlaceAtOrigin(pRoot->hWin);
      if (!IsOnParent(pRoot->hWin)) {
        DeleteScreen(pRoot->hWin);
      }
    } else if (pRoot) {
      KIVO_CreateRoot(pRoot, WM_GetParent(hMover));
    }
    c.hPartner = pRoot && WM_IsWindow(pRoot->hWin) ? pRoot->hWin : 0;
  } else {
    WM_HWIN hScreen = ScreenOf(hMover);
    WM_HWIN h = Partner ? KIVO__GetObject(hScreen, (int)Partner) : 0;
    KIVO_DISPOSE *pD = h && h != hMover ? KIVO__GetDispose(h) : nullptr;
    if (pD) {
      *pD = c.Start;
      pD->IsRoot = 0;
      KIVO_Dispose(h);
      c.hPartner = h;
    }
  }
  if (c.hPartner) {
    if (KIVO_DISPOSE *pD = KIVO__GetDispose(c.hPartner)) {
      c.PartnerStart = *pD;
    }
    c.xSize = WM_GetWindowSizeX(c.hPartner);
    c.ySize = WM_GetWindowSizeY(c.hPartner);
    int Size = Horizontal ? c.xSize : c.ySize;
    if (Horizontal) {
      pInfo->SnapX = Size;
    } else {
      pInfo->SnapY = Size;
    }
    c.Min = c.Side ? -Size : 0;
    c.Max = c.Side ? 0 : Size;
  }
  WM_BringToTop(hMover);
}

void Move(MOTION_CTX &c, WM_HWIN hMover, const KIVO_SWIPE *pSwipe, bool Screens, WM_MOTION_INFO *pInfo) {
  const bool Horizontal = pSwipe->Axis == KIVO_SWIPE_AXIS_X;
  int d = Horizontal ? pInfo->dx : pInfo->dy;
  for (int Round = 0; Round < 4; Round++) {
    if (c.Side < 0) {
      ChooseSide(c, hMover, pSwipe, Screens, pInfo, &d);
    }
    c.Pos += d;
    d = 0;
    if (c.Pos < c.Min || c.Pos > c.Max) {
      int Clamped = c.Pos < c.Min ? c.Min : c.Max;
      d = c.Pos - Clamped;
      c.Pos = Clamped;
      const int Mode = (int)(c.Side ? pSwipe->Mode1 : pSwipe->Mode0);
      if (Screens) {
        PlacePartner(c, Horizontal, Mode);
        c.Side = -1;
        c.Restart = 1;
        DropPartnerIfGone(c, Screens);
        c.Side = -1;
        continue;
      }
      /* Windows: the side is chosen again at once from the rest of the step, which is
       * dropped. */
      c.Restart = 1;
      ChooseSide(c, hMover, pSwipe, Screens, pInfo, &d);
    }
    break;
  }
  Report(pInfo, pSwipe, c);
  if (!WM_IsWindow(hMover)) {
    return;
  }
  PlaceFrom(hMover, &c.Start, Horizontal ? c.Pos : 0, Horizontal ? 0 : c.Pos);
  const int Mode = (int)(c.Side ? pSwipe->Mode1 : pSwipe->Mode0);
  if (Screens && !IsOnParent(hMover)) {
    DeleteScreen(hMover);
  }
  if (c.Side >= 0) {
    PlacePartner(c, Horizontal, Mode);
    DropPartnerIfGone(c, Screens);
  }
}

}  // namespace

extern "C" {

KIVO_ROOT_INFO **KIVO_SetData(KIVO_ROOT_INFO **ppRootList, int NumScreens, KIVO_VAR *paVarList, int NumVars) {
  KIVO_ROOT_INFO **ppOld = KIVO_ppRootList;
  KIVO_ppRootList = ppRootList;
  KIVO_NumScreens = NumScreens;
  KIVO_paVarList = paVarList;
  KIVO_NumVars = NumVars;
  return ppOld;
}

void KIVO_SendNotification(WM_HWIN hWin, int Code) { Notify(hWin, hWin, Code); }

const KIVO_JOB *KIVO_GetJob(int Job) {
  const KIVO_JOB *p = Find(s_aJobs, (int)(sizeof s_aJobs / sizeof s_aJobs[0]), Job);
  if (!p) {
    p = Find(s_aJobsAnim, 1, Job);
  }
  if (!p && KIVO_NumVars) {
    p = Find(s_aJobsVar, 2, Job);
  }
  return p;
}

const KIVO_JOB *KIVO_GetJobs(int *pNum) {
  if (pNum) *pNum = (int)(sizeof s_aJobs / sizeof s_aJobs[0]);
  return s_aJobs;
}

const KIVO_JOB *KIVO_GetJobsAnim(int *pNum) {
  if (pNum) *pNum = 1;
  return s_aJobsAnim;
}

const KIVO_JOB *KIVO_GetJobsVar(int *pNum) {
  if (pNum) *pNum = 2;
  return s_aJobsVar;
}

void KIVO_ClearShiftScreenActive(void) { s_ShiftActive = 0; }

int KIVO_ACTION_AnimValue(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int ScreenIndex) {
  return AnimValue(hWin, hWinSrc, pPara, ScreenIndex, false);
}

int KIVO_ACTION_SetEnable(WM_HWIN hWin, WM_HWIN, KIVO_PARA *pPara, int) {
  switch (pPara ? pPara[0].Value : -1) {
    case 0: WM_DisableWindow(hWin); return 0;
    case 1: WM_EnableWindow(hWin); return 0;
    case 2:
      WM_IsEnabled(hWin) ? WM_DisableWindow(hWin) : WM_EnableWindow(hWin);
      return 0;
    default: return 1;
  }
}

int KIVO_ProcessActions(WM_MESSAGE *pMsg, int ScreenIndex) {
  if (!pMsg) {
    return 1;
  }
  WM_HWIN hScreen = ScreenOf(pMsg->hWin);
  if (!hScreen) {
    return 1;
  }
  WM_HWIN hVar = KIVO_GetVarWin();
  const KIVO_ROOT_INFO *pRoot = RootInfoOf(hScreen);
  if (!pRoot || !pRoot->aAction || pRoot->NumActions <= 0) {
    return 0;
  }
  const WM_HWIN hSender = pMsg->hWinSrc;
  const int IdSender = WM_GetId(hSender);
  const int Code = pMsg->Data.v;
  int r = 0;
  for (int i = 0; i < pRoot->NumActions; i++) {
    const KIVO_ACTION_ITEM &a = pRoot->aAction[i];
    if (a.IdSrc != IdSender || a.Code != Code) {
      continue;
    }
    KIVO_ACTION_ITEM c = a;
    U16 aVarId[6];
    for (int k = 0; k < 6; k++) {
      aVarId[k] = (U16)c.aPara[k].Value;
    }
    if (Code == KIVO_NOTIFICATION_VALUE_CHANGED && !(c.Flags & KIVO_ACTION_FLAG_KEEP_PARA0)) {
      c.aPara[5] = c.aPara[0];
      KIVO_VAR *pVar = KIVO__GetObject(hScreen, c.IdSrc) ? nullptr : KIVO_GetVar(c.IdSrc);
      if (pVar) {
        SelectVar(pVar);
      }
      if (c.IdTarget) {
        I32 v = GetValue(hSender);
        c.aPara[0].Value = v;
        c.aPara[0].Ptr = (const void *)(KIVO_WORD)v;
        c.aPara[0].Aux = WM_GET_VALUE;
      }
    }
    for (int k = 0; k < 6; k++) {
      if (c.Flags & (1u << k)) {
        KIVO_VAR *pVar = KIVO_GetVar(aVarId[k]);
        c.aPara[k].Value = pVar ? pVar->Value : 0;
      }
    }
    WM_HWIN hTarget = 0;
    if (c.IdTarget) {
      hTarget = KIVO__GetObject(hScreen, c.IdTarget);
      if (!hTarget) {
        if (KIVO_VAR *pVar = KIVO_GetVar(c.IdTarget)) {
          SelectVar(pVar);
          hTarget = hVar = KIVO_GetVarWin();
        }
      }
    }
    WM_MESSAGE MsgCopy = *pMsg;
    MsgCopy.hWin = hTarget;
    int Veto = 0;
    if (a.pfSlot) {
      a.pfSlot(&c, hScreen, &MsgCopy, &Veto);
    }
    if (Veto) {
      r |= 1;
      continue;
    }
    if (const KIVO_JOB *pJob = KIVO_GetJob(c.Job)) {
      if (pJob->pfJob) {
        r |= pJob->pfJob(hTarget, hSender, c.aPara, ScreenIndex);
      }
    } else if (hTarget) {
      WM_MESSAGE Msg = {KIVO_MSG_GET_JOBS, hTarget, 0, {nullptr}};
      WM_SendMessage(hTarget, &Msg);
      /* The object answers its table and, in the message id, the number of rows. */
      const KIVO_JOB *aJob = (const KIVO_JOB *)Msg.Data.p;
      for (int k = 0; aJob && k < Msg.MsgId; k++) {
        if (aJob[k].Job == c.Job && aJob[k].pfJob) {
          aJob[k].pfJob(hTarget, hSender, c.aPara, ScreenIndex);
        }
      }
    }
  }
  return r ? 1 : 0;
}

int KIVO_ProcessMotion(WM_MESSAGE *pMsg, const KIVO_SWIPE *pSwipe) {
  WM_MOTION_INFO *pInfo = pMsg ? (WM_MOTION_INFO *)pMsg->Data.p : nullptr;
  if (!pInfo) {
    return 1;
  }
  const WM_HWIN hMover = pMsg->hWin;
  /* The generated slot of a motion action sees every motion message. */
  WM_HWIN hScreen = ScreenOf(hMover);
  const KIVO_ROOT_INFO *pRoot = RootInfoOf(hScreen);
  const int IdSender = WM_GetId(pMsg->hWinSrc ? pMsg->hWinSrc : hMover);
  for (int i = 0; pRoot && pRoot->aAction && i < pRoot->NumActions; i++) {
    const KIVO_ACTION_ITEM &a = pRoot->aAction[i];
    if (a.IdSrc == IdSender && a.Code == KIVO_NOTIFICATION_MOTION) {
      KIVO_ACTION_ITEM c = a;
      int Veto = 0;
      if (a.pfSlot) {
        a.pfSlot(&c, hScreen, pMsg, &Veto);
      }
      break;
    }
  }
  const bool Screens = KIVO_IsRoot(hMover) != 0;
  MOTION_CTX &c = Screens ? s_ScreenMotion : s_WindowMotion;
  switch (pInfo->Cmd) {
    case WM_MOTION_INIT: {
      c = MOTION_CTX();
      c.Side = -1;
      pInfo->Flags |= 0x60001;
      if (KIVO_DISPOSE *pD = KIVO__GetDispose(hMover)) {
        c.Start = *pD;
      }
      Report(pInfo, pSwipe, c);
      return 0;
    }
    case WM_MOTION_GETPOS:
      Report(pInfo, pSwipe, c);
      return 0;
    case WM_MOTION_MOVE:
      if (!pSwipe) {
        return 1;
      }
      Move(c, hMover, pSwipe, Screens, pInfo);
      return 0;
    default:
      return 0;
  }
}

}  // extern "C"
