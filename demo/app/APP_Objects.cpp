/*
 * The sample application's own object kinds for generated screens, built like the runtime's
 * box: an object window (WM_CF_OBJECT) that keeps its layout record, answers the runtime's
 * messages and paints from what its setup command gave it. Text: a text of the current
 * language (by id, read again after a language change) or a UTF-8 string, in a font and
 * colour, aligned in the object; the pointer input it gets goes on to its parent, so that a
 * label does not hide its button from the pointer. Image: a KIVO_DRAW resource, aligned in
 * the object. Button: the runtime's box (colours, gradients, its setup commands) that tells
 * its screen when a press reaches it and when that press is released over it. Gauge: a bar
 * filled in proportion to its value, which the runtime's value animation and value jobs set.
 */
#include "APP.h"

#include "GUI_PID.h"

namespace {

struct OBJ {
  KIVO_DISPOSE Dispose;
  const void *pData;        /* text or KIVO_DRAW */
  const GUI_FONT *pFont;
  U32 Color;                /* ARGB */
  I32 Align;
  I32 TextId;               /* -1: the string pData */
};

OBJ *Get(WM_HWIN hWin) { return (OBJ *)WM__GetExtraPtr(hWin); }

void PaintText(WM_HWIN hWin, const OBJ *p) {
  char acText[100];
  const char *s = (const char *)p->pData;
  if (p->TextId >= 0) {
    s = GUI_LANG_GetTextBuffered(p->TextId, acText, sizeof acText) >= 0 ? acText : nullptr;
  }
  if (!s || !p->pFont) {
    return;
  }
  int W = WM_GetWindowSizeX(hWin), H = WM_GetWindowSizeY(hWin);
  const GUI_FONT *pOld = GUI_SetFont(p->pFont);
  int Old = GUI_SetTextMode(GUI_TM_TRANS);
  GUI_SetColor(GUI_ARGB2Color(p->Color));
  int x = 0, y = 0;
  switch (p->Align & 3) {
    case 1: x = W - GUI_GetStringDistX(s); break;
    case 2: x = (W - GUI_GetStringDistX(s)) / 2; break;
    default: break;
  }
  switch (p->Align & 12) {
    case 4: y = H - p->pFont->YSize; break;
    case 12: y = (H - p->pFont->YSize) / 2; break;
    default: break;
  }
  GUI_DispStringAt(s, x, y);
  GUI_SetTextMode(Old);
  GUI_SetFont(pOld);
}

void PaintImage(WM_HWIN hWin, const OBJ *p) {
  GUI_RECT r = {0, 0, (I16)(WM_GetWindowSizeX(hWin) - 1), (I16)(WM_GetWindowSizeY(hWin) - 1)};
  KIVO_DrawObject((const KIVO_DRAW *)p->pData, &r, p->Align, 0, 0);
}

template <int kCommand>
int Setup(const KIVO_SETUP_ITEM *pSetup, WM_HWIN hWin) {
  OBJ *p = Get(hWin);
  const bool TextId = kCommand == APP_SETUP_TEXT && pSetup && pSetup->Command == APP_SETUP_TEXT_ID;
  if (!p || !pSetup || (pSetup->Command != kCommand && !TextId)) {
    return 1;
  }
  p->pData = pSetup->aPara[0].Ptr;
  p->TextId = TextId ? (I32)pSetup->aPara[0].Aux : -1;
  if (kCommand == APP_SETUP_TEXT) {
    p->Color = (U32)pSetup->aPara[0].Value;
    p->pFont = (const GUI_FONT *)pSetup->aPara[1].Ptr;
  }
  p->Align = (I32)pSetup->aPara[1].Value;
  WM_InvalidateWindow(hWin);
  return 0;
}

template <int kCommand>
void Callback(WM_MESSAGE *pMsg) {
  WM_HWIN hWin = pMsg->hWin;
  if (!WIDGET_HandleActive(hWin, pMsg)) {
    return;
  }
  OBJ *p = Get(hWin);
  switch (pMsg->MsgId) {
    case WM_TOUCH:
      if (kCommand == APP_SETUP_TEXT && WM_GetParent(hWin)) {
        WM_MESSAGE Msg = *pMsg;
        Msg.hWin = WM_GetParent(hWin);
        WM_SendMessage(Msg.hWin, &Msg);
      }
      break;
    case WM_PAINT:
      if (p) {
        if (kCommand == APP_SETUP_TEXT) PaintText(hWin, p);
        else PaintImage(hWin, p);
      }
      break;
    case KIVO_MSG_GET_DISPOSE:
      pMsg->Data.p = p ? &p->Dispose : nullptr;
      break;
    case KIVO_MSG_GET_SETUP:
      pMsg->Data.p = (const void *)Setup<kCommand>;
      break;
    case KIVO_MSG_LANG_CHANGED:
      WM_InvalidateWindow(hWin);
      break;
    default:
      WM_DefaultProc(pMsg);
      break;
  }
}

template <int kCommand>
WM_HWIN Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, 0, 0, hParent, WM_CF_OBJECT | WM_CF_SHOW | WM_CF_HASTRANS,
                                     Callback<kCommand>, (int)sizeof(OBJ));
  if (!h) {
    return 0;
  }
  OBJ *p = Get(h);
  if (pDispose) {
    p->Dispose = *pDispose;
  }
  p->TextId = -1;
  WM_SetId(h, Id);
  return h;
}

/* Gauge: track and fill colours (ARGB), the value and the value of a full bar. */
struct GAUGE {
  KIVO_DISPOSE Dispose;
  U32 Color, Track;
  I32 Value, Max;
};

GAUGE *GetGauge(WM_HWIN hWin) { return (GAUGE *)WM__GetExtraPtr(hWin); }

int SetupGauge(const KIVO_SETUP_ITEM *pSetup, WM_HWIN hWin) {
  GAUGE *p = GetGauge(hWin);
  if (!p || !pSetup || pSetup->Command != APP_SETUP_GAUGE) {
    return 1;
  }
  p->Color = (U32)pSetup->aPara[0].Value;
  p->Value = KIVO_GetVarData((int)pSetup->aPara[0].Aux);
  p->Track = (U32)pSetup->aPara[1].Value;
  p->Max = pSetup->aPara[2].Value > 0 ? (I32)pSetup->aPara[2].Value : 100;
  WM_InvalidateWindow(hWin);
  return 0;
}

int JobGaugeSetValue(WM_HWIN hWin, WM_HWIN, KIVO_PARA *pPara, int) {
  GAUGE *p = GetGauge(hWin);
  if (!p || !pPara) {
    return 1;
  }
  p->Value = (I32)pPara[0].Value;
  WM_InvalidateWindow(hWin);
  return 0;
}

const KIVO_JOB s_aGaugeJob[] = {{11, JobGaugeSetValue, 1}};

void cbGauge(WM_MESSAGE *pMsg) {
  WM_HWIN hWin = pMsg->hWin;
  GAUGE *p = GetGauge(hWin);
  switch (pMsg->MsgId) {
    case WM_PAINT:
      if (p) {
        const int W = WM_GetWindowSizeX(hWin), H = WM_GetWindowSizeY(hWin);
        const I32 v = p->Value < 0 ? 0 : p->Value > p->Max ? p->Max : p->Value;
        const int xFill = (int)((long long)W * v / p->Max);
        GUI_SetColor(GUI_ARGB2Color(p->Track));
        GUI_FillRect(xFill, 0, W - 1, H - 1);
        GUI_SetColor(GUI_ARGB2Color(p->Color));
        if (xFill > 0) GUI_FillRect(0, 0, xFill - 1, H - 1);
      }
      break;
    case WM_GET_VALUE:
      pMsg->Data.v = p ? p->Value : 0;
      break;
    case KIVO_MSG_SET_VALUE:
      if (p) {
        p->Value = (I32)pMsg->Data.v;
        WM_InvalidateWindow(hWin);
      }
      break;
    case KIVO_MSG_GET_DISPOSE:
      pMsg->Data.p = p ? &p->Dispose : nullptr;
      break;
    case KIVO_MSG_GET_SETUP:
      pMsg->Data.p = (const void *)SetupGauge;
      break;
    case KIVO_MSG_GET_JOBS:
      pMsg->Data.p = s_aGaugeJob;
      pMsg->hWinSrc = (WM_HWIN)1;  /* the row count where the runtime reads it */
      break;
    default:
      WM_DefaultProc(pMsg);
      break;
  }
}

/* Buttons: boxes whose callback is wrapped. One press at a time: the button it went to. */
WM_CALLBACK *s_cbBox;
WM_HWIN s_hPressed;

void NotifyScreen(WM_HWIN hWin, int Code) {
  WM_MESSAGE Msg = {WM_NOTIFY_PARENT, WM_GetParent(hWin), hWin, {nullptr}};
  Msg.Data.v = Code;
  WM_SendMessage(Msg.hWin, &Msg);
}

void cbButton(WM_MESSAGE *pMsg);

/* The box's setup checks that the window is a box by its callback: it runs with the box's. */
int SetupButton(const KIVO_SETUP_ITEM *pSetup, WM_HWIN hWin) {
  WM_SetCallback(hWin, s_cbBox);
  int r = WM_OBJECT_BOX_Setup(hWin, pSetup);
  WM_SetCallback(hWin, cbButton);
  return r;
}

void cbButton(WM_MESSAGE *pMsg) {
  WM_HWIN hWin = pMsg->hWin;
  if (pMsg->MsgId == KIVO_MSG_GET_SETUP) {
    pMsg->Data.p = (const void *)SetupButton;
    return;
  }
  if (pMsg->MsgId != WM_TOUCH) {
    if (s_cbBox) s_cbBox(pMsg);
    return;
  }
  /* The state in the message may be a label's: the button looks at the pointer itself. */
  GUI_PID_STATE State;
  GUI_PID_GetState(&State);
  GUI_RECT r;
  WM_GetWindowRectEx(hWin, &r);
  const bool Over = State.x >= r.x0 && State.x <= r.x1 && State.y >= r.y0 && State.y <= r.y1;
  if (!pMsg->Data.p) {  /* the press became a motion */
    s_hPressed = 0;
  } else if (State.Pressed & 1) {
    if (s_hPressed != hWin) {
      s_hPressed = hWin;
      NotifyScreen(hWin, APP_NOTIFICATION_PRESSED);
    }
  } else if (s_hPressed == hWin) {
    s_hPressed = 0;
    if (Over) {
      NotifyScreen(hWin, APP_NOTIFICATION_RELEASED);  /* may delete the button's screen */
    }
  }
}

}  // namespace

extern "C" {

WM_HWIN APP_OBJECT_BUTTON_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  WM_HWIN h = WM_OBJECT_BOX_Create(pDispose, hParent, Id);
  if (h) {
    s_cbBox = WM_SetCallback(h, cbButton);
  }
  return h;
}

WM_HWIN APP_OBJECT_TEXT_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  return Create<APP_SETUP_TEXT>(pDispose, hParent, Id);
}

WM_HWIN APP_OBJECT_IMAGE_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  return Create<APP_SETUP_IMAGE>(pDispose, hParent, Id);
}

WM_HWIN APP_OBJECT_GAUGE_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, 0, 0, hParent, WM_CF_OBJECT | WM_CF_SHOW, cbGauge, (int)sizeof(GAUGE));
  if (!h) {
    return 0;
  }
  GAUGE *p = GetGauge(h);
  if (pDispose) {
    p->Dispose = *pDispose;
  }
  p->Max = 100;
  WM_SetId(h, Id);
  return h;
}

}  // extern "C"
