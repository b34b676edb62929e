/*
 * The sample application's own object kinds for generated screens, built like the runtime's
 * box: an object window (WM_CF_OBJECT) that keeps its layout record, answers the runtime's
 * messages and paints from what its setup command gave it. Text: a UTF-8 string in a font and
 * colour, aligned in the object. Image: a KIVO_DRAW resource, aligned in the object.
 */
#include "APP.h"

namespace {

struct OBJ {
  KIVO_DISPOSE Dispose;
  const void *pData;        /* text or KIVO_DRAW */
  const GUI_FONT *pFont;
  U32 Color;                /* ARGB */
  I32 Align;
};

OBJ *Get(WM_HWIN hWin) { return (OBJ *)WM__GetExtraPtr(hWin); }

void PaintText(WM_HWIN hWin, const OBJ *p) {
  const char *s = (const char *)p->pData;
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
  if (!p || !pSetup || pSetup->Command != kCommand) {
    return 1;
  }
  p->pData = pSetup->aPara[0].Ptr;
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
  WM_SetId(h, Id);
  return h;
}

}  // namespace

extern "C" {

WM_HWIN APP_OBJECT_TEXT_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  return Create<APP_SETUP_TEXT>(pDispose, hParent, Id);
}

WM_HWIN APP_OBJECT_IMAGE_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  return Create<APP_SETUP_IMAGE>(pDispose, hParent, Id);
}

}  // extern "C"
