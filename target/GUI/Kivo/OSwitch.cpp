/*
 * OSwitch: the switch object of generated screens. It puts the core's switch widget on a
 * screen as an object window, draws it with up to six bitmap resources (backgrounds of
 * states 0, 1 and disabled; thumb, pressed thumb, disabled thumb) and language texts, applies
 * setup commands and offers jobs for actions. Texts named by id are fetched in the current
 * language at the next draw after they were named or the language changed.
 */
#include "Kivo.h"
#include "SWITCH.h"

namespace {

enum { FLAG_FETCH_TEXTS = 1, FLAG_HAS_TEXT_IDS = 2 };
const int kNumSlots = 6;
const int kTextSize = 100;

struct OBJ {
  KIVO_DRAW aDraw[kNumSlots];
  I32 xSizeThumb, ySizeThumb;
  U32 Flags;
  KIVO_DISPOSE Dispose;
  GUI_XBF_DATA XBF;
  GUI_FONT Font;
  I32 aTextId[2];
};

OBJ *Obj(WM_HWIN hWin) { return (OBJ *)SWITCH__GetUserPtr(hWin); }

void FetchTexts(WM_HWIN hWin, OBJ *p) {
  for (int i = 0; i < 2; i++) {
    if (p->aTextId[i] < 0) {
      continue;
    }
    char ac[kTextSize];
    GUI_LANG_GetTextBuffered(p->aTextId[i], ac, sizeof ac);
    SWITCH_SetText(hWin, i, ac);
    p = Obj(hWin);
  }
  p->Flags &= ~(U32)FLAG_FETCH_TEXTS;
}

int Skin(const WIDGET_ITEM_DRAW_INFO *pInfo) {
  OBJ *p = Obj(pInfo->hWin);
  if (!p) {
    return SWITCH_DrawSkin(pInfo);
  }
  switch (pInfo->Cmd) {
    case WIDGET_ITEM_CREATE:
      WM_SetHasTrans(pInfo->hWin);
      return 0;
    case WIDGET_ITEM_DRAW_BITMAP: {
      const unsigned n = (unsigned)pInfo->ItemIndex;
      if (n < (unsigned)kNumSlots && p->aDraw[n].pfDraw) {
        KIVO_DrawObjectAt(&p->aDraw[n], pInfo->x0, pInfo->y0);
      }
      return 0;
    }
    case WIDGET_ITEM_DRAW_TEXT: {
      if (!(p->Flags & FLAG_FETCH_TEXTS)) {
        return SWITCH_DrawSkin(pInfo);
      }
      FetchTexts(pInfo->hWin, p);
      /* The texts were replaced: draw the new one of the same side. */
      char ac[kTextSize];
      int Side = SWITCH_GetThumbPos(pInfo->hWin) * 2 >= GUI_ANIM_RANGE ? 1 : 0;
      WIDGET_ITEM_DRAW_INFO Info = *pInfo;
      Info.p = SWITCH_GetText(pInfo->hWin, Side, ac, sizeof ac) ? ac : nullptr;
      return SWITCH_DrawSkin(&Info);
    }
    case WIDGET_ITEM_GET_XSIZE:
      return p->aDraw[0].pfDraw ? p->aDraw[0].xSize : 0;
    case WIDGET_ITEM_GET_YSIZE:
      return p->aDraw[0].pfDraw ? p->aDraw[0].ySize : 0;
    default:
      return SWITCH_DrawSkin(pInfo);
  }
}

int Setup(const KIVO_SETUP_ITEM *pSetup, WM_HWIN hWin) { return WM_OBJECT_SWITCH_Setup(hWin, pSetup); }

int JobSetValue(WM_HWIN hWin, WM_HWIN, KIVO_PARA *pPara, int) {
  SWITCH_SetState(hWin, pPara[0].Value ? 1 : 0);
  return 0;
}
int JobSet(WM_HWIN hWin, WM_HWIN, KIVO_PARA *, int) {
  SWITCH_SetState(hWin, 1);
  return 0;
}
int JobClear(WM_HWIN hWin, WM_HWIN, KIVO_PARA *, int) {
  SWITCH_SetState(hWin, 0);
  return 0;
}
int JobToggle(WM_HWIN hWin, WM_HWIN, KIVO_PARA *, int) {
  SWITCH_Toggle(hWin);
  return 0;
}

const KIVO_JOB kJobs[] = {
    {1, KIVO_ACTION_SetEnable, 1}, {11, JobSetValue, 1}, {15, JobSet, 1}, {16, JobClear, 1}, {17, JobToggle, 1},
};

void Callback(WM_MESSAGE *pMsg) {
  WM_HWIN hWin = pMsg->hWin;
  if (!WIDGET_HandleActive(hWin, pMsg)) {
    return;
  }
  OBJ *p = Obj(hWin);
  switch (pMsg->MsgId) {
    case KIVO_MSG_GET_DISPOSE:
      pMsg->Data.p = p ? &p->Dispose : nullptr;
      return;
    case KIVO_MSG_GET_SETUP:
      pMsg->Data.p = (const void *)Setup;
      return;
    case KIVO_MSG_LANG_CHANGED:
      if (p && (p->Flags & FLAG_HAS_TEXT_IDS)) {
        p->Flags |= FLAG_FETCH_TEXTS;
        WM_InvalidateWindow(hWin);
      }
      return;
    case KIVO_MSG_SET_VALUE:
      SWITCH_SetState(hWin, pMsg->Data.v ? 1 : 0);
      return;
    case KIVO_MSG_GET_JOBS:
      pMsg->Data.p = kJobs;
      pMsg->MsgId = (int)(sizeof kJobs / sizeof kJobs[0]);  /* the answer's row count */
      return;
    default:
      SWITCH_Callback(pMsg);
      return;
  }
}

}  // namespace

extern "C" {

WM_HWIN WM_OBJECT_SWITCH_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  WM_HWIN h = SWITCH_CreateUser(0, 0, 0, 0, hParent, 0xA00002, 0, Id, (int)sizeof(OBJ));
  if (!h) {
    return 0;
  }
  WM_SetCallback(h, Callback);
  OBJ *p = Obj(h);
  if (pDispose) {
    p->Dispose = *pDispose;
  }
  p->aTextId[0] = p->aTextId[1] = -1;
  SWITCH_SetSkin(h, Skin);
  return h;
}

int WM_OBJECT_SWITCH_Setup(WM_HWIN hWin, const KIVO_SETUP_ITEM *pSetup) {
  OBJ *p = WM__GetCallback(hWin) == Callback ? Obj(hWin) : nullptr;
  if (!p || !pSetup) {
    return 1;
  }
  const KIVO_PARA *a = pSetup->aPara;
  int r = 0;
  switch (pSetup->Command) {
    case 1:
      for (int i = 0; i < 3; i++) {
        SWITCH_SetTextColor(hWin, i, GUI_ARGB2Color((U32)a[i].Value));
      }
      break;
    case 8:
      for (int k = 0; k < kNumSlots; k++) {
        if (!a[k].Aux) {
          continue;
        }
        KIVO_RES_IMAGE Res = {(const char *)a[k].Value, (const void *)a[k].Aux};
        KIVO_SetStreamedBitmap(&p->aDraw[k], &Res, nullptr);
        if (k == 3) {
          p->xSizeThumb = p->aDraw[3].xSize;
          p->ySizeThumb = p->aDraw[3].ySize;
        }
      }
      break;
    case 11:
    case 35:
      p->aTextId[pSetup->Command == 11 ? 0 : 1] = (I32)a[0].Value;
      p->Flags |= FLAG_FETCH_TEXTS | FLAG_HAS_TEXT_IDS;
      break;
    case 14: {
      /* The setup item is laid out as a font resource; making a font selects it, so the
       * current font is kept. */
      const GUI_FONT *pOld = GUI_GetFont();
      int Failed = KIVO_MakeFont((const KIVO_RES_FONT *)pSetup, &p->Font, &p->XBF);
      GUI_SetFont(pOld);
      if (Failed) {
        r = 1;
      } else {
        SWITCH_SetFont(hWin, &p->Font);
      }
      break;
    }
    case 26:
      SWITCH_SetPeriod(hWin, (I32)a[0].Value);
      break;
    case 32:
      SWITCH_SetMode(hWin, 1);
      break;
    default:
      r = 1;
      break;
  }
  WM_InvalidateWindow(hWin);
  return r;
}

}  // extern "C"
