/*
 * GUIDEV_MoveAndFadeWin: animated transitions of whole windows: move in or out (turning and
 * growing or shrinking), fade in or out, shift in or out from a display edge, and swap (the new
 * content pushes the old one out). Each effect is a blocking loop that composes every frame in
 * 32-bit memory devices of the core and writes it to the display, paced by the core's frame
 * time. On every path, failures included, the devices made are deleted, the static devices
 * removed, the desktop size restored and the window left shown (in, swap) or hidden (out).
 */
#include "GUI.h"

namespace {

enum { kIn = 0, kOut = 1 };

/* What a running effect owns. */
struct EFFECT {
  WM_HWIN hWin;
  WM_HWIN hDesk;
  GUI_MEMDEV_DESKTOP_SAVE Save;
  GUI_MEMDEV_Handle hWinDev;   /* the window's content (its static device) */
  GUI_MEMDEV_Handle hBk;       /* the screen without the window (the desktop's static device) */
  GUI_MEMDEV_Handle hDst;      /* the frame */
  GUI_MEMDEV_Handle hOld;      /* swap: the content now on screen */
  GUI_MEMDEV_Handle hSel;      /* device selected before the effect */
  WM_HWIN hSelWin;             /* window selected before the effect */
  int xWin, yWin, wWin, hWinSize;  /* window device */
  int xDisp, yDisp;            /* display size */
  int tStart;
};

/* Steps 1 and 2 of every effect: clip the desktop, take the window and background devices. */
void Begin(EFFECT *e, WM_HWIN hWin) {
  e->hWin = hWin;
  e->hSelWin = WM_GetActiveWindow();
  e->hSel = GUI_MEMDEV_Select(0);
  GUI_MEMDEV__ClipBK(&e->Save);
  e->hDesk = WM_GetDesktopWindow();
  WM_ShowWindow(hWin);
  GUI_MEMDEV__CreateStatic(hWin);
  e->hWinDev = GUI_MEMDEV_GetWindowDevice(hWin);
  WM_HideWindow(hWin);
  GUI_MEMDEV__CreateStatic(e->hDesk);
  WM_SelectWindow(e->hDesk);
  e->hBk = GUI_MEMDEV_GetWindowDevice(e->hDesk);
  e->xWin = GUI_MEMDEV_GetXPos(e->hWinDev);
  e->yWin = GUI_MEMDEV_GetYPos(e->hWinDev);
  e->wWin = GUI_MEMDEV_GetXSize(e->hWinDev);
  e->hWinSize = GUI_MEMDEV_GetYSize(e->hWinDev);
  e->xDisp = LCD_GetXSize();
  e->yDisp = LCD_GetYSize();
}

GUI_MEMDEV_Handle CreateDst(int x0, int y0, int xSize, int ySize,
                            const LCD_API_COLOR_CONV *pConv = &LCD_API_ColorConv_M888) {
  return GUI_MEMDEV_CreateFixed(x0, y0, xSize, ySize, GUI_MEMDEV_NOTRANS, &GUI_MEMDEV_DEVICE_32,
                                pConv);
}

/* Step 6, also the failure path: returns Result. */
int End(EFFECT *e, int Show, int ValidateWin, int Result) {
  GUI_MEMDEV_Select(0);
  GUI_SetClipRect(nullptr);
  GUI_MEMDEV_Delete(e->hDst);
  GUI_MEMDEV_Delete(e->hOld);
  GUI_MEMDEV__RemoveStaticDevice(e->hDesk);
  GUI_MEMDEV__UndoClipBK(&e->Save);
  if (Show) {
    WM_ShowWindow(e->hWin);
  } else {
    WM_HideWindow(e->hWin);
  }
  WM_ValidateWindow(e->hDesk);
  if (ValidateWin) {
    WM_ValidateWindow(e->hWin);
  }
  WM_SelectWindow(e->hSelWin);
  GUI_MEMDEV_Select(e->hSel);
  return Result;
}

int Now() { return GUI_GetTime(); }

/* Step 4 after composing: the frame goes to the display with the window manager off; the rest
 * of the frame time is waited. */
void WriteFrame(EFFECT *e, int tFrame) {
  GUI_MEMDEV_Select(0);
  WM_Deactivate();
  GUI_MEMDEV__pfMEMDEV_Write(e->hDst);
  WM_Activate();
  int Used = Now() - tFrame;
  if (Used < GUI_MEMDEV__TimePerFrame) {
    GUI_X_Delay(GUI_MEMDEV__TimePerFrame - Used);
  }
}

/* The animation callback of fade, shift and swap: non-zero stops. */
bool Stopped(const EFFECT *e, int Period) {
  return GUI_MEMDEV__pCbAnimation &&
         GUI_MEMDEV__pCbAnimation(e->tStart + Period - Now(), GUI_MEMDEV__pVoid) != 0;
}

int Elapsed(const EFFECT *e, int Period) {
  int t = Now() - e->tStart;
  return t < Period ? t : Period;
}

/* Copies the background's pixels into a destination of the same size and position. */
void CopyBackground(const EFFECT *e) {
  GUI_MEMDEV *b = GUI_MEMDEV__GetRecord(e->hBk), *d = GUI_MEMDEV__GetRecord(e->hDst);
  int x0 = b->x0 > d->x0 ? b->x0 : d->x0, y0 = b->y0 > d->y0 ? b->y0 : d->y0;
  int x1 = b->x0 + b->XSize < d->x0 + d->XSize ? b->x0 + b->XSize : d->x0 + d->XSize;
  int y1 = b->y0 + b->YSize < d->y0 + d->YSize ? b->y0 + b->YSize : d->y0 + d->YSize;
  if (x0 >= x1) {
    return;
  }
  for (int y = y0; y < y1; y++) {
    GUI__pfMemcpy(d->pData + (size_t)(y - d->y0) * d->BytesPerLine + (size_t)(x0 - d->x0) * 4,
                  b->pData + (size_t)(y - b->y0) * b->BytesPerLine + (size_t)(x0 - b->x0) * 4,
                  (size_t)(x1 - x0) * 4);
  }
}

/* Easing of shift and swap: slow start, slow end; a period below 2 ends at once. */
float Ease(int Period, int t) {
  int h = Period >> 1;
  if (Period < 2 || h == 0) {
    return 1.0f;
  }
  if (t < h) {
    float q = (float)t / (float)h;
    return 0.5f * q * q * q;
  }
  float q = (float)(Period - t) / (float)h;
  return 1.0f - 0.5f * q * q * q;
}

int Scale(int Offset, float f) { return (int)((float)Offset * f); }  /* toward zero */

/* ---- Move --------------------------------------------------------------------------------- */

int Move(WM_HWIN hWin, int x, int y, int a180, int Period, int Dir) {
  EFFECT e = {};
  Begin(&e, hWin);
  if (!e.hWinDev || !e.hBk) {
    return End(&e, Dir == kIn, Dir == kIn, 1);
  }
  e.hDst = CreateDst(0, 0, e.xDisp, e.yDisp);
  if (!e.hDst) {
    return End(&e, Dir == kIn, Dir == kIn, 1);
  }
  int dx = x - ((e.xWin + e.xWin + e.wWin - 1) >> 1);
  int dy = y - ((e.yWin + e.yWin + e.hWinSize - 1) >> 1);
  e.tStart = Now();
  GUI_X_Delay(GUI_MEMDEV__TimePerFrame);
  int t;
  do {
    int tFrame = Now();
    t = Elapsed(&e, Period);
    /* With Period 0 the one frame shows the end values. Products in 64 bits: long periods
     * and many turns stay exact. */
    long long Num = Period ? t : 1, Den = Period ? Period : 1, Turn = 1000LL * a180;
    int Angle, Mag, xOff, yOff;
    if (Dir == kIn) {
      Angle = (int)(Turn - Turn * Num / Den);
      Mag = (int)(1000 * Num / Den);
      xOff = (int)(dx - dx * Num / Den);
      yOff = (int)(dy - dy * Num / Den);
    } else {
      Angle = (int)(Turn * Num / Den);
      Mag = (int)(1000 - 1000 * Num / Den);
      xOff = (int)(dx * Num / Den);
      yOff = (int)(dy * Num / Den);
    }
    CopyBackground(&e);
    GUI_MEMDEV__Rotate(e.hWinDev, e.hDst, e.xWin + xOff, e.yWin + yOff, Angle, Mag, 0xFF000000);
    WriteFrame(&e, tFrame);
  } while (t < Period);
  return End(&e, Dir == kIn, Dir == kIn, 0);
}

/* ---- Fade --------------------------------------------------------------------------------- */

int Fade(WM_HWIN hWin, int Period, int Dir) {
  EFFECT e = {};
  Begin(&e, hWin);
  if (!e.hWinDev || !e.hBk) {
    return End(&e, Dir == kIn, 0, 1);
  }
  e.hDst = CreateDst(e.xWin, e.yWin, e.wWin, e.hWinSize);
  if (!e.hDst) {
    return End(&e, Dir == kIn, 0, 1);
  }
  e.tStart = Now();
  GUI_X_Delay(GUI_MEMDEV__TimePerFrame);
  int t;
  do {
    int tFrame = Now();
    t = Elapsed(&e, Period);
    int I = GUI_MEMDEV__CalcParaFadeIn(Period, t);
    if (Dir == kOut) {
      I = Period == 0 ? 0 : 255 - 255 * t / Period;
      I = I < 0 ? 0 : I;
    }
    GUI_MEMDEV__FadeDeviceEx(e.hWinDev, e.hBk, e.hDst, I, e.xWin, e.yWin);
    WriteFrame(&e, tFrame);
    if (Stopped(&e, Period)) {
      break;
    }
  } while (t < Period);
  return End(&e, Dir == kIn, 0, 0);
}

/* ---- Shift -------------------------------------------------------------------------------- */

int Shift(WM_HWIN hWin, int Period, int Direction, int Dir) {
  EFFECT e = {};
  Begin(&e, hWin);
  if (!e.hWinDev || !e.hBk) {
    return End(&e, Dir == kIn, 0, 1);
  }
  e.hDst = CreateDst(0, 0, e.xDisp, e.yDisp);
  if (!e.hDst) {
    return End(&e, Dir == kIn, 0, 1);
  }
  int x = e.xWin, y = e.yWin, w = e.wWin, h = e.hWinSize, X = e.xDisp, Y = e.yDisp;
  int xs = x, ys = y, ox = 0, oy = 0;
  switch (Direction) {
    case 0: if (Dir == kIn) { xs = -w; ox = x + w; } else { ox = -x - w; } break;
    case 1: if (Dir == kIn) { xs = X; ox = x - X; } else { ox = X - x; } break;
    case 2: if (Dir == kIn) { ys = -h; oy = h + y; } else { oy = -y - h; } break;
    default: if (Dir == kIn) { ys = Y; oy = y - Y; } else { oy = Y - y; } break;
  }
  e.tStart = Now();
  int t;
  do {
    int tFrame = Now();
    t = Elapsed(&e, Period);
    float f = Ease(Period, t);
    CopyBackground(&e);
    GUI_MEMDEV_Select(e.hDst);
    GUI_MEMDEV_WriteAt(e.hWinDev, xs + Scale(ox, f), ys + Scale(oy, f));
    WriteFrame(&e, tFrame);
    if (Stopped(&e, Period)) {
      break;
    }
  } while (t < Period);
  return End(&e, Dir == kIn, 0, 0);
}

/* ---- Swap --------------------------------------------------------------------------------- */

int Swap(WM_HWIN hWin, int Period, int Edge) {
  EFFECT e = {};
  Begin(&e, hWin);
  if (!e.hWinDev || !e.hBk) {
    return End(&e, 1, 0, 1);
  }
  int x = e.xWin, y = e.yWin, w = e.wWin, h = e.hWinSize, X = e.xDisp, Y = e.yDisp;
  /* The window's area clipped to the display. */
  int ax = x, ay = y, aw = w, ah = h;
  if (ax < 0) { aw += ax; ax = 0; }
  if (ay < 0) { ah += ay; ay = 0; }
  if (ax >= X) aw = 0;
  if (ay >= Y) ah = 0;
  if (ax + aw > X) aw = X - ax;
  if (ay + ah > Y) ah = Y - ay;
  if (aw <= 0 || ah <= 0) {
    return End(&e, 1, 0, 1);
  }
  e.hOld = CreateDst(ax, ay, aw, ah, &LCD_API_ColorConv_M8888I);
  e.hDst = CreateDst(ax, ay, aw, ah, &LCD_API_ColorConv_M8888I);
  if (!e.hOld || !e.hDst) {
    return End(&e, 1, 0, 1);
  }
  GUI_MEMDEV_Select(e.hOld);
  GUI_MEMDEV_Write(e.hBk);
  int xs = x, ys = y, ox = 0, oy = 0;
  switch (Edge) {
    case 0: if (x < 0) { xs = -w; ox = x + w; } else { xs = x - w; ox = w; } break;
    case 1: if (x + w > X) { xs = X; ox = x - X; } else { xs = x + w; ox = -w; } break;
    case 2: if (y < 0) { ys = -h; oy = y + h; } else { ys = y - h; oy = h; } break;
    default: if (y + h > Y) { ys = Y; oy = y - Y; } else { ys = y + h; oy = -h; } break;
  }
  GUI_RECT Area = {(I16)ax, (I16)ay, (I16)(ax + aw - 1), (I16)(ay + ah - 1)};
  e.tStart = Now();
  int t;
  do {
    int tFrame = Now();
    t = Elapsed(&e, Period);
    float f = Ease(Period, t);
    int mx = Scale(ox, f), my = Scale(oy, f);
    /* Where neither content lies, the frame shows the old screen. */
    CopyBackground(&e);
    GUI_MEMDEV_Select(e.hDst);
    GUI_SetClipRect(&Area);
    GUI_MEMDEV_WriteAt(e.hWinDev, xs + mx, ys + my);
    GUI_MEMDEV_WriteAt(e.hOld, ax + mx, ay + my);
    GUI_SetClipRect(nullptr);
    WriteFrame(&e, tFrame);
    if (Stopped(&e, Period)) {
      break;
    }
  } while (t < Period);
  return End(&e, 1, 0, 0);
}

}  // namespace

extern "C" {

int GUI_MEMDEV_MoveInWindow(WM_HWIN hWin, int x, int y, int a180, int Period) {
  return Move(hWin, x, y, a180, Period, kIn);
}

int GUI_MEMDEV_MoveOutWindow(WM_HWIN hWin, int x, int y, int a180, int Period) {
  return Move(hWin, x, y, a180, Period, kOut);
}

int GUI_MEMDEV_FadeInWindow(WM_HWIN hWin, int Period) { return Fade(hWin, Period, kIn); }
int GUI_MEMDEV_FadeOutWindow(WM_HWIN hWin, int Period) { return Fade(hWin, Period, kOut); }

int GUI_MEMDEV_ShiftInWindow(WM_HWIN hWin, int Period, int Direction) {
  return Shift(hWin, Period, Direction, kIn);
}

int GUI_MEMDEV_ShiftOutWindow(WM_HWIN hWin, int Period, int Direction) {
  return Shift(hWin, Period, Direction, kOut);
}

int GUI_MEMDEV_SwapWindow(WM_HWIN hWin, int Period, int Edge) { return Swap(hWin, Period, Edge); }

int GUI_MEMDEV__CalcParaFadeIn(int Period, int t) {
  if (Period == 0) {
    return 255;
  }
  int I = 255 * t / Period;
  return I > 255 ? 255 : I;
}

void GUI_MEMDEV__ClipBK(GUI_MEMDEV_DESKTOP_SAVE *pSave) {
  WM_HWIN hDesk = WM_GetDesktopWindow();
  int xSize = WM_GetWindowSizeX(hDesk), ySize = WM_GetWindowSizeY(hDesk);
  pSave->xSize = xSize;
  pSave->ySize = ySize;
  int X = LCD_GetXSize(), Y = LCD_GetYSize();
  if (xSize > X || ySize > Y) {
    WM_SetSize(hDesk, X, Y);
  }
}

void GUI_MEMDEV__UndoClipBK(const GUI_MEMDEV_DESKTOP_SAVE *pSave) {
  WM_HWIN hDesk = WM_GetDesktopWindow();
  if (WM_GetWindowSizeX(hDesk) != pSave->xSize || WM_GetWindowSizeY(hDesk) != pSave->ySize) {
    WM_SetSize(hDesk, pSave->xSize, pSave->ySize);
  }
}

void GUI_MEMDEV__RemoveStaticDevice(WM_HWIN hWin) {
  WM__SetStaticDevice(hWin, 0);
  for (WM_HWIN h = WM_GetFirstChild(hWin); h; h = WM_GetNextSibling(h)) {
    GUI_MEMDEV__RemoveStaticDevice(h);
  }
}

}  // extern "C"
