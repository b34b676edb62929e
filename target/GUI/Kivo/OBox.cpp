/*
 * OBox: the box object of generated screens, a rectangle filled with one colour (ARGB, 0xFF
 * opaque; KIVO_BOX_NO_COLOR paints nothing) or with a horizontal or vertical gradient through
 * several points. Setup commands: 0 colour, 15 horizontal gradient, 16 vertical gradient. Job
 * 8 sets the colour.
 */
#include "Kivo.h"

namespace {

enum { MODE_COLOR = 0, MODE_GRADIENT_H = 1, MODE_GRADIENT_V = 2 };

// Lives in the window's extra bytes. Dispose is handed out by address, so whoever asks for it
// works on the live copy.
struct BOX {
  KIVO_DISPOSE Dispose;
  I32 Mode;
  U32 Color;
  I32 NumPoints;
  // Borrowed from the setup item, not copied: the array must stay valid as long as the box may
  // paint its gradient.
  const KIVO_GRADIENT_POINT *pPoints;
  I32 aReserved[KIVO_BOX_EXTRA_SIZE / 4 - 26];   /* room for the object's later state */
};

BOX *GetBox(WM_HWIN hWin) { return (BOX *)WM__GetExtraPtr(hWin); }

// Also ends a gradient, since Paint looks at the points only in the gradient modes.
void SetColor(WM_HWIN hWin, BOX *p, U32 Color) {
  p->Mode = MODE_COLOR;
  p->Color = Color;
  // An opaque fill covers the whole window, so nothing beneath has to show through: 0xFF102030
  // clears the flag, 0x80102030 leaves it.
  if ((Color >> 24) == 0xFF) {
    WM_ClrHasTrans(hWin);
  }
}

int Setup(const KIVO_SETUP_ITEM *pSetup, WM_HWIN hWin) { return WM_OBJECT_BOX_Setup(hWin, pSetup); }

int JobSetColor(WM_HWIN hWin, WM_HWIN, KIVO_PARA *pPara, int) {
  BOX *p = GetBox(hWin);
  if (p && pPara) {
    SetColor(hWin, p, (U32)pPara[0].Value);
    WM_InvalidateWindow(hWin);
  }
  return 0;
}

const KIVO_JOB kJobs[] = {{8, JobSetColor, 1}};

void Paint(WM_HWIN hWin, const BOX *p) {
  const int W = WM_GetWindowSizeX(hWin), H = WM_GetWindowSizeY(hWin);
  if (p->Mode == MODE_COLOR) {
    if (p->Color == KIVO_BOX_NO_COLOR) {
      return;
    }
    // Blending is needed only below alpha 0xFF. The old alpha state and background colour are put
    // back because later drawing shares them.
    int Old = GUI_EnableAlpha((p->Color >> 24) < 0xFF);
    LCD_COLOR OldBk = GUI_GetBkColor();
    GUI_SetBkColor(GUI_ARGB2Color(p->Color));
    GUI_Clear();
    GUI_SetBkColor(OldBk);
    GUI_EnableAlpha(Old);
    return;
  }
  if (!p->pPoints || p->NumPoints < 2) {
    return;
  }
  int Old = GUI_EnableAlpha(1);
  // N points give N - 1 segments, each starting where the previous one ended.
  for (int i = 0; i + 1 < p->NumPoints; i++) {
    const KIVO_GRADIENT_POINT &a = p->pPoints[i], &b = p->pPoints[i + 1];
    LCD_COLOR c0 = GUI_ARGB2Color(a.Color), c1 = GUI_ARGB2Color(b.Color);
    if (p->Mode == MODE_GRADIENT_H) {
      // Positions are fractions of 0xFFFF: with W = 200, Pos 0x8000 gives 100 and 0xFFFF gives
      // 200. The unsigned product holds widths above 32768, where a signed one would overflow.
      int x0 = (int)((unsigned)W * a.Pos / 0xFFFFu), x1 = (int)((unsigned)W * b.Pos / 0xFFFFu);
      GUI_DrawGradientH(x0, 0, x1, H - 1, c0, c1);
    } else {
      int y0 = (int)((unsigned)H * a.Pos / 0xFFFFu), y1 = (int)((unsigned)H * b.Pos / 0xFFFFu);
      GUI_DrawGradientV(0, y0, W - 1, y1, c0, c1);
    }
  }
  GUI_EnableAlpha(Old);
}

void Callback(WM_MESSAGE *pMsg) {
  WM_HWIN hWin = pMsg->hWin;
  // Zero means the message is already dealt with and must not be handled again.
  if (!WIDGET_HandleActive(hWin, pMsg)) {
    return;
  }
  switch (pMsg->MsgId) {
    case WM_PAINT:
      if (const BOX *p = GetBox(hWin)) Paint(hWin, p);
      break;
    case KIVO_MSG_GET_DISPOSE: {
      BOX *p = GetBox(hWin);
      pMsg->Data.p = p ? &p->Dispose : nullptr;
      break;
    }
    case KIVO_MSG_GET_SETUP:
      pMsg->Data.p = (const void *)Setup;
      break;
    case KIVO_MSG_GET_JOBS:
      pMsg->Data.p = kJobs;
      pMsg->MsgId = (int)(sizeof kJobs / sizeof kJobs[0]);  /* the answer's row count */
      break;
    default:
      WM_DefaultProc(pMsg);
      break;
  }
}

}  // namespace

extern "C" {

WM_HWIN WM_OBJECT_BOX_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id) {
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, 0, 0, hParent, WM_CF_OBJECT | WM_CF_SHOW | WM_CF_HASTRANS, Callback,
                                     (int)sizeof(BOX));
  if (!h) {
    return 0;
  }
  BOX *p = GetBox(h);
  if (pDispose) {
    p->Dispose = *pDispose;
  }
  // Until a setup command or job arrives the box paints nothing, which is why it is created with
  // transparency.
  p->Mode = MODE_COLOR;
  p->Color = KIVO_BOX_NO_COLOR;
  WM_SetId(h, Id);
  return h;
}

int WM_OBJECT_BOX_Setup(WM_HWIN hWin, const KIVO_SETUP_ITEM *pSetup) {
  // Comparing the callback proves that the extra bytes hold a BOX; other windows are refused with
  // 1.
  BOX *p = WM__GetCallback(hWin) == Callback ? GetBox(hWin) : nullptr;
  if (!p || !pSetup) {
    return 1;
  }
  int r = 0;
  switch (pSetup->Command) {
    case 0:
      SetColor(hWin, p, (U32)pSetup->aPara[0].Value);
      break;
    case 15:
    case 16:
      p->Mode = pSetup->Command == 15 ? MODE_GRADIENT_H : MODE_GRADIENT_V;
      // Value carries the number of points and Aux their address; Paint draws nothing for fewer
      // than two.
      p->NumPoints = (I32)pSetup->aPara[0].Value;
      p->pPoints = (const KIVO_GRADIENT_POINT *)pSetup->aPara[0].Aux;
      break;
    default:
      r = 1;
      break;
  }
  WM_InvalidateWindow(hWin);
  return r;
}

}  // extern "C"
