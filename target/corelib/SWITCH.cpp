/*
 * SWITCH: the two-state switch widget (see SWITCH.h). Its data sits at the start of the
 * window's extra bytes, the user data after it; texts are allocator handles of their own,
 * the thumb's movement a core animation, all freed with the window.
 */
#include "SWITCH.h"

#include <string.h>

namespace {

const U32 kMagic = 0x48435753;  /* "SWCH" */

struct OBJ {
  U32 Magic;
  int State;
  I32 Pos, PosFrom, PosTo;       /* thumb, 0 ... GUI_ANIM_RANGE */
  // Duration of a thumb movement; 0 makes the thumb jump.
  I32 Period;
  // 1 selects the side that was touched; other values toggle.
  int Mode;
  int Pressed;
  // Entries 0 and 1 belong to the two sides, 2 to the disabled switch.
  LCD_COLOR aTextColor[3];
  const GUI_FONT *pFont;
  GUI_HMEM ahText[2];
  WIDGET_DRAW_ITEM_FUNC *pfSkin;
  // 0 while no movement is running.
  GUI_ANIM_HANDLE hAnim;
  int NumUserBytes;
};

// Checks the size before reading Magic, so a window of another kind or a switch already deleted
// yields null. Look the pointer up again after allocations, animation calls and callbacks rather
// than keeping an old one.
OBJ *Obj(WM_HWIN h) {
  OBJ *p = WM__GetNumExtraBytes(h) >= (int)sizeof(OBJ) ? (OBJ *)WM__GetExtraPtr(h) : nullptr;
  return p && p->Magic == kMagic ? p : nullptr;
}

int Skin(WM_HWIN h, int Cmd, int Index, int x0, int y0, int x1, int y1, const void *pData) {
  OBJ *p = Obj(h);
  WIDGET_ITEM_DRAW_INFO Info = {h, Cmd, Index, x0, y0, x1, y1, pData};
  return (p && p->pfSkin ? p->pfSkin : SWITCH_DrawSkin)(&Info);
}

// The parent's handler may delete the switch, so code that continues after this call has to check
// Obj again.
void Notify(WM_HWIN h, int Code) {
  WM_HWIN hParent = WM_GetParent(h);
  WM_MESSAGE Msg = {WM_NOTIFY_PARENT, hParent, h, {nullptr}};
  Msg.Data.v = Code;
  WM_SendMessage(hParent, &Msg);
}

void OnThumb(GUI_ANIM_INFO *pInfo, void *pVoid) {
  WM_HWIN h = (WM_HWIN)(intptr_t)pVoid;
  if (OBJ *p = Obj(h)) {
    // Interpolates from where the thumb stood when the movement began; the product is formed in 64
    // bits so that it cannot overflow.
    p->Pos = p->PosFrom + (I32)((long long)(p->PosTo - p->PosFrom) * pInfo->Pos / GUI_ANIM_RANGE);
    if (pInfo->State == GUI_ANIM_END) {
      p->Pos = p->PosTo;
    }
    WM_InvalidateWindow(h);
  }
}

// Forgets the finished animation, so that MoveThumb and WM_DELETE do not delete its handle later.
void OnThumbDone(void *pVoid) {
  if (OBJ *p = Obj((WM_HWIN)(intptr_t)pVoid)) {
    p->hAnim = 0;
  }
}

/* Moves the thumb to the state's side: animated when there is a period and memory. */
void MoveThumb(WM_HWIN h) {
  // The caller must have checked the handle, as p is not tested here.
  OBJ *p = Obj(h);
  GUI_ANIM_HANDLE hOld = p->hAnim;
  p->hAnim = 0;
  GUI_ANIM_Delete(hOld);
  p = Obj(h);
  // Starting from the present position lets a reversal in mid-movement continue without a jump.
  p->PosFrom = p->Pos;
  p->PosTo = p->State ? GUI_ANIM_RANGE : 0;
  WM_InvalidateWindow(h);
  if (p->Period > 0 && p->PosFrom != p->PosTo) {
    GUI_ANIM_HANDLE hAnim = GUI_ANIM_Create(p->Period, 20, (void *)(intptr_t)h);
    // If creating, filling or starting the animation fails, control falls through to the delete
    // and the thumb jumps to its end position.
    if (hAnim && !GUI_ANIM_AddItem(hAnim, 0, p->Period - 1, GUI_ANIM__AccelDecel, (void *)(intptr_t)h, OnThumb) &&
        !GUI_ANIM_StartEx(hAnim, 1, OnThumbDone)) {
      Obj(h)->hAnim = hAnim;
      return;
    }
    GUI_ANIM_Delete(hAnim);
    p = Obj(h);
  }
  p->Pos = p->PosTo;
}

void Paint(WM_HWIN h) {
  OBJ *p = Obj(h);
  const int xSize = WM_GetWindowSizeX(h), ySize = WM_GetWindowSizeY(h);
  const bool Enabled = WM_IsEnabled(h) != 0;
  // The thumb is a square no wider than half the switch: 60 x 20 gives t = 20, 30 x 20 gives t =
  // 15. Its left edge travels over xSize - t, so at half range in the first case x is 20.
  int t = ySize < xSize / 2 ? ySize : xSize / 2;
  int x = (int)((long long)(xSize - t) * p->Pos / GUI_ANIM_RANGE);
  // Background and text follow the thumb and not State, so they change at the middle of an
  // animated movement.
  int Side = p->Pos * 2 >= GUI_ANIM_RANGE ? 1 : 0;
  Skin(h, WIDGET_ITEM_DRAW_BITMAP, Enabled ? Side : 2, 0, 0, xSize - 1, ySize - 1, nullptr);
  p = Obj(h);
  const char *s = p->ahText[Side] ? (const char *)GUI_ALLOC_h2p(p->ahText[Side]) : nullptr;
  /* Beside the thumb: right of it at the left, left of it at the right. */
  int tx0 = Side ? 0 : t, tx1 = Side ? xSize - t - 1 : xSize - 1;
  Skin(h, WIDGET_ITEM_DRAW_TEXT, Enabled ? Side : SWITCH_CI_DISABLED, tx0, 0, tx1, ySize - 1, s);
  p = Obj(h);
  Skin(h, WIDGET_ITEM_DRAW_BITMAP, !Enabled ? 5 : p && p->Pressed ? 4 : 3, x, (ySize - t) / 2, x + t - 1,
       (ySize - t) / 2 + t - 1, nullptr);
}

void OnTouch(WM_HWIN h, const GUI_PID_STATE *pState) {
  OBJ *p = Obj(h);
  // A null state drops the press without a notification or a change of state.
  if (!pState) {
    p->Pressed = 0;
    WM_InvalidateWindow(h);
    return;
  }
  if (!WM_IsEnabled(h)) {
    return;
  }
  if (pState->Pressed) {
    // Further pressed states during one touch are ignored, so CLICKED is sent once per press.
    if (!p->Pressed) {
      p->Pressed = 1;
      WM_InvalidateWindow(h);
      Notify(h, WM_NOTIFICATION_CLICKED);
    }
    return;
  }
  // A release counts only if the press was seen here.
  if (!p->Pressed) {
    return;
  }
  p->Pressed = 0;
  WM_InvalidateWindow(h);
  Notify(h, WM_NOTIFICATION_RELEASED);
  // The parent may have deleted the switch while handling RELEASED.
  if (!Obj(h)) {
    return;
  }
  bool Inside = pState->x >= 0 && pState->y >= 0 && pState->x < WM_GetWindowSizeX(h) &&
                pState->y < WM_GetWindowSizeY(h);
  // Releasing outside the window cancels the change, although RELEASED has been sent.
  if (!Inside) {
    return;
  }
  if (Obj(h)->Mode == 1) {
    // The window is split in the middle: at width 60, x = 29 selects state 0 and x = 30 state 1.
    SWITCH_SetState(h, pState->x * 2 >= WM_GetWindowSizeX(h) ? 1 : 0);
  } else {
    SWITCH_Toggle(h);
  }
}

}  // namespace

extern "C" {

SWITCH_Handle SWITCH_CreateUser(int x0, int y0, int xSize, int ySize, WM_HWIN hParent, int WinFlags,
                                int ExFlags, int Id, int NumExtraBytes) {
  (void)ExFlags;
  // A negative count would make the extra bytes smaller than OBJ.
  if (NumExtraBytes < 0) {
    return 0;
  }
  WM_HWIN h = WM_CreateWindowAsChild(x0, y0, xSize, ySize, hParent, (U32)WinFlags, SWITCH_Callback,
                                     (int)sizeof(OBJ) + NumExtraBytes);
  if (!h) {
    return 0;
  }
  // Obj cannot be used before Magic is set. Fields not assigned below, such as State, Pos and
  // pfSkin, need the extra bytes to start as zero.
  OBJ *p = (OBJ *)WM__GetExtraPtr(h);
  p->Magic = kMagic;
  p->aTextColor[0] = p->aTextColor[1] = 0xFFFFFF;
  p->aTextColor[2] = 0x808080;
  p->NumUserBytes = NumExtraBytes;
  WM_SetId(h, Id);
  return h;
}

void SWITCH_Callback(WM_MESSAGE *pMsg) {
  WM_HWIN h = pMsg->hWin;
  OBJ *p = Obj(h);
  if (!p) {
    WM_DefaultProc(pMsg);
    return;
  }
  switch (pMsg->MsgId) {
    case WM_PAINT:
      Paint(h);
      break;
    case WM_TOUCH:
      OnTouch(h, (const GUI_PID_STATE *)pMsg->Data.p);
      break;
    case WM_GET_VALUE:
      pMsg->Data.v = p->State;
      break;
    case WM_DELETE: {
      // The handle is saved and Magic cleared before the animation is deleted, so a thumb callback
      // running from then on finds no object and does nothing.
      GUI_ANIM_HANDLE hAnim = p->hAnim;
      p->hAnim = 0;
      GUI_ALLOC_Free(p->ahText[0]);
      GUI_ALLOC_Free(p->ahText[1]);
      p->ahText[0] = p->ahText[1] = 0;
      p->Magic = 0;
      GUI_ANIM_Delete(hAnim);
      break;
    }
    default:
      WM_DefaultProc(pMsg);
      break;
  }
}

int SWITCH_GetUserData(SWITCH_Handle hObj, void *pDest, int NumBytes) {
  OBJ *p = Obj(hObj);
  if (!p || !pDest || NumBytes <= 0) {
    return 0;
  }
  // Copies at most the user bytes reserved at creation and returns the number copied, which is 0
  // if none were reserved.
  int n = NumBytes < p->NumUserBytes ? NumBytes : p->NumUserBytes;
  memcpy(pDest, p + 1, (size_t)n);
  return n;
}

int SWITCH_SetUserData(SWITCH_Handle hObj, const void *pSrc, int NumBytes) {
  OBJ *p = Obj(hObj);
  if (!p || !pSrc || NumBytes <= 0) {
    return 0;
  }
  int n = NumBytes < p->NumUserBytes ? NumBytes : p->NumUserBytes;
  memcpy(p + 1, pSrc, (size_t)n);
  return n;
}

void *SWITCH__GetUserPtr(SWITCH_Handle hObj) {
  OBJ *p = Obj(hObj);
  // Without user bytes, p + 1 would point just past the window's extra bytes.
  return p && p->NumUserBytes ? (void *)(p + 1) : nullptr;
}

void SWITCH_SetSkin(SWITCH_Handle hObj, WIDGET_DRAW_ITEM_FUNC *pfDrawSkin) {
  if (OBJ *p = Obj(hObj)) {
    p->pfSkin = pfDrawSkin;
    // Tells the new skin that it is in use. A null pfDrawSkin selects SWITCH_DrawSkin, which
    // ignores this command.
    Skin(hObj, WIDGET_ITEM_CREATE, 0, 0, 0, 0, 0, nullptr);
    WM_InvalidateWindow(hObj);
  }
}

int SWITCH_DrawSkin(const WIDGET_ITEM_DRAW_INFO *pInfo) {
  if (!pInfo) {
    return 0;
  }
  OBJ *p = Obj(pInfo->hWin);
  switch (pInfo->Cmd) {
    case WIDGET_ITEM_DRAW_BITMAP: {
      static const LCD_COLOR aColor[6] = {0x808080, 0xC08040, 0xD0D0D0, 0xF0F0F0, 0xC0C0C0, 0xA0A0A0};
      // Items 0 to 2 are backgrounds, 3 to 5 thumbs (released, pressed, disabled), as Paint
      // numbers them. The cast also rejects negative indices.
      if ((unsigned)pInfo->ItemIndex < 6u) {
        LCD_COLOR Old = GUI_GetColor();
        GUI_SetColor(aColor[pInfo->ItemIndex]);
        GUI_FillRect(pInfo->x0, pInfo->y0, pInfo->x1, pInfo->y1);
        GUI_SetColor(Old);
      }
      return 0;
    }
    case WIDGET_ITEM_DRAW_TEXT: {
      if (!p || !pInfo->p || (unsigned)pInfo->ItemIndex > 2u) {
        return 0;
      }
      // The font has to be selected before the text is measured. Without a font of its own the
      // switch draws in the current one.
      const GUI_FONT *pOldFont = p->pFont ? GUI_SetFont(p->pFont) : GUI_GetFont();
      LCD_COLOR Old = GUI_GetColor();
      int OldMode = GUI_SetTextMode(GUI_TM_TRANS);
      GUI_SetColor(p->aTextColor[pInfo->ItemIndex]);
      const char *s = (const char *)pInfo->p;
      // Centres the text: in columns 20 to 59 a text 30 wide starts at 20 + (40 - 30) / 2 = 25.
      int x = pInfo->x0 + (pInfo->x1 - pInfo->x0 + 1 - GUI_GetStringDistX(s)) / 2;
      int y = pInfo->y0 + (pInfo->y1 - pInfo->y0 + 1 - GUI_GetFontSizeY()) / 2;
      GUI_DispStringAt(s, x, y);
      GUI_SetTextMode(OldMode);
      GUI_SetColor(Old);
      GUI_SetFont(pOldFont);
      return 0;
    }
    default:
      return 0;
  }
}

WIDGET_DRAW_ITEM_FUNC *SWITCH_GetSkin(SWITCH_Handle hObj) {
  OBJ *p = Obj(hObj);
  return !p ? nullptr : p->pfSkin ? p->pfSkin : SWITCH_DrawSkin;
}

void SWITCH_GetSkinSize(SWITCH_Handle hObj, int *pxSize, int *pySize) {
  // Skin would call the default skin even for an invalid handle, hence the test. The default skin
  // answers 0 to both size commands.
  int x = Obj(hObj) ? Skin(hObj, WIDGET_ITEM_GET_XSIZE, 0, 0, 0, 0, 0, nullptr) : 0;
  int y = Obj(hObj) ? Skin(hObj, WIDGET_ITEM_GET_YSIZE, 0, 0, 0, 0, 0, nullptr) : 0;
  if (pxSize) *pxSize = x;
  if (pySize) *pySize = y;
}

void SWITCH_SetTextColor(SWITCH_Handle hObj, int Index, LCD_COLOR Color) {
  OBJ *p = Obj(hObj);
  if (p && (unsigned)Index <= 2u) {
    p->aTextColor[Index] = Color;
    WM_InvalidateWindow(hObj);
  }
}

void SWITCH_SetFont(SWITCH_Handle hObj, const GUI_FONT *pFont) {
  if (OBJ *p = Obj(hObj)) {
    p->pFont = pFont;
    WM_InvalidateWindow(hObj);
  }
}

int SWITCH_SetText(SWITCH_Handle hObj, int Index, const char *s) {
  OBJ *p = Obj(hObj);
  if (!p || (unsigned)Index > 1u) {
    return 1;
  }
  // The new text is stored before the old one is freed, so a failed allocation leaves the old text
  // in place. A null s removes the text.
  GUI_HMEM hNew = 0;
  if (s) {
    size_t n = strlen(s) + 1;
    hNew = GUI_ALLOC_AllocNoInit((GUI_ALLOC_DATATYPE)n);
    if (!hNew) {
      return 1;
    }
    memcpy(GUI_ALLOC_h2p(hNew), s, n);
    p = Obj(hObj);
  }
  GUI_ALLOC_Free(p->ahText[Index]);
  p->ahText[Index] = hNew;
  WM_InvalidateWindow(hObj);
  return 0;
}

int SWITCH_GetText(SWITCH_Handle hObj, int Index, char *pBuffer, int MaxLen) {
  OBJ *p = Obj(hObj);
  if (!pBuffer || MaxLen <= 0) {
    return 0;
  }
  // The buffer holds an empty string even when the handle or index is invalid or no text is set.
  pBuffer[0] = 0;
  if (!p || (unsigned)Index > 1u || !p->ahText[Index]) {
    return 0;
  }
  const char *s = (const char *)GUI_ALLOC_h2p(p->ahText[Index]);
  int n = (int)strlen(s);
  // Keeps room for the terminator: with MaxLen 5, a six-byte text is cut to 4 bytes. The cut
  // counts bytes, so it can split a multi-byte character.
  if (n > MaxLen - 1) n = MaxLen - 1;
  memcpy(pBuffer, s, (size_t)n);
  pBuffer[n] = 0;
  return n;
}

void SWITCH_SetPeriod(SWITCH_Handle hObj, I32 Period) {
  if (OBJ *p = Obj(hObj)) {
    p->Period = Period > 0 ? Period : 0;
  }
}

void SWITCH_SetMode(SWITCH_Handle hObj, int Mode) {
  if (OBJ *p = Obj(hObj)) {
    p->Mode = Mode;
  }
}

void SWITCH_SetState(SWITCH_Handle hObj, int State) {
  OBJ *p = Obj(hObj);
  // Any nonzero value counts as 1. Setting the present state again neither moves the thumb nor
  // notifies the parent.
  State = State ? 1 : 0;
  if (!p || p->State == State) {
    return;
  }
  // State must be set first because MoveThumb derives its target from it. The parent is notified
  // when the movement starts, not when it ends.
  p->State = State;
  MoveThumb(hObj);
  Notify(hObj, WM_NOTIFICATION_VALUE_CHANGED);
}

int SWITCH_GetState(SWITCH_Handle hObj) {
  OBJ *p = Obj(hObj);
  return p ? p->State : 0;
}

void SWITCH_Toggle(SWITCH_Handle hObj) {
  if (OBJ *p = Obj(hObj)) {
    SWITCH_SetState(hObj, !p->State);
  }
}

I32 SWITCH_GetThumbPos(SWITCH_Handle hObj) {
  OBJ *p = Obj(hObj);
  // During a movement this lies between the two ends, while SWITCH_GetState already gives the new
  // state.
  return p ? p->Pos : 0;
}

}  // extern "C"
