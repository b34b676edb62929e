/*
 * GUI_Alpha: the colour convention between LCD_COLOR (0xTTBBGGRR) and ARGB (0xAARRGGBB, 0xFF
 * opaque), alpha blending of fills and the horizontal and vertical gradients (GUI_Core.h).
 * A blended pixel is read, converted to its colour, mixed with GUI__pfMixColors by the
 * colour's opacity and written back through the device's colour conversion.
 */
#include "GUI_Core.h"

namespace {

int s_Alpha;

/* One pixel of colour c (TT < 255) onto the device: opaque colours are written as indices. */
inline void Put(DEVICE *p, const DEVICE_API *pApi, const LCD_API_COLOR_CONV *pConv, int x, int y,
                LCD_COLOR c) {
  unsigned t = c >> 24;
  if (t == 0 || !s_Alpha) {
    pApi->pfSetPixelIndex(p, x, y, pConv->pfColor2Index(c & 0xFFFFFF));
    return;
  }
  LCD_COLOR Under = pConv->pfIndex2Color(pApi->pfGetPixelIndex(p, x, y)) & 0xFFFFFF;
  LCD_COLOR Mix = GUI__pfMixColors(c & 0xFFFFFF, Under, (U8)(255 - t));
  pApi->pfSetPixelIndex(p, x, y, pConv->pfColor2Index(Mix & 0xFFFFFF));
}

/* Channel k of the colour at step i of n between c0 and c1, rounded to the nearest. */
inline LCD_COLOR Between(LCD_COLOR c0, LCD_COLOR c1, int i, int n) {
  if (n <= 0) {
    return c0;
  }
  LCD_COLOR r = 0;
  for (int s = 0; s < 32; s += 8) {
    int a = (int)((c0 >> s) & 0xFF), b = (int)((c1 >> s) & 0xFF);
    int d = (b - a) * i;
    int v = a + (d >= 0 ? (d + n / 2) / n : -((-d + n / 2) / n));
    r |= (LCD_COLOR)v << s;
  }
  return r;
}

void Gradient(int x0, int y0, int x1, int y1, LCD_COLOR c0, LCD_COLOR c1, bool Horizontal) {
  int dx = GUI_pContext->xOff, dy = GUI_pContext->yOff;
  x0 += dx, x1 += dx, y0 += dy, y1 += dy;
  int n = Horizontal ? x1 - x0 : y1 - y0;
  int sx0 = x0, sy0 = y0;
  DEVICE *p = GUI__GetDrawDevice();
  if (!p || !p->pColorConvApi || !GUI__ClipToDevice(p, &x0, &y0, &x1, &y1)) {
    return;
  }
  const DEVICE_API *pApi = p->pDeviceApi;
  const LCD_API_COLOR_CONV *pConv = p->pColorConvApi;
  if (Horizontal) {
    for (int x = x0; x <= x1; x++) {
      LCD_COLOR c = Between(c0, c1, x - sx0, n);
      if ((c >> 24) == 255 && s_Alpha) {
        continue;
      }
      if (!(c >> 24) || !s_Alpha) {
        LCD_PIXELINDEX Old = *GUI_pContext->LCD_pColorIndex;
        *GUI_pContext->LCD_pColorIndex = pConv->pfColor2Index(c & 0xFFFFFF);
        pApi->pfFillRect(p, x, y0, x, y1);
        *GUI_pContext->LCD_pColorIndex = Old;
        continue;
      }
      for (int y = y0; y <= y1; y++) {
        Put(p, pApi, pConv, x, y, c);
      }
    }
    return;
  }
  for (int y = y0; y <= y1; y++) {
    LCD_COLOR c = Between(c0, c1, y - sy0, n);
    if ((c >> 24) == 255 && s_Alpha) {
      continue;
    }
    if (!(c >> 24) || !s_Alpha) {
      LCD_PIXELINDEX Old = *GUI_pContext->LCD_pColorIndex;
      *GUI_pContext->LCD_pColorIndex = pConv->pfColor2Index(c & 0xFFFFFF);
      pApi->pfFillRect(p, x0, y, x1, y);
      *GUI_pContext->LCD_pColorIndex = Old;
      continue;
    }
    for (int x = x0; x <= x1; x++) {
      Put(p, pApi, pConv, x, y, c);
    }
  }
}

}  // namespace

extern "C" {

LCD_COLOR GUI_ARGB2Color(U32 Argb) {
  return ((255 - (Argb >> 24)) << 24) | ((Argb & 0xFF) << 16) | (Argb & 0xFF00) | ((Argb >> 16) & 0xFF);
}

U32 GUI_Color2ARGB(LCD_COLOR Color) {
  return ((255 - (Color >> 24)) << 24) | ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

int GUI_EnableAlpha(int OnOff) {
  int Old = s_Alpha;
  s_Alpha = OnOff ? 1 : 0;
  return Old;
}

int GUI__IsAlphaEnabled(void) { return s_Alpha; }

void GUI__FillRectColor(int x0, int y0, int x1, int y1, LCD_COLOR Color) {
  DEVICE *p = GUI__GetDrawDevice();
  if (!p || !p->pColorConvApi || !GUI__ClipToDevice(p, &x0, &y0, &x1, &y1)) {
    return;
  }
  unsigned t = Color >> 24;
  if (s_Alpha && t == 255) {
    return;
  }
  const DEVICE_API *pApi = p->pDeviceApi;
  const LCD_API_COLOR_CONV *pConv = p->pColorConvApi;
  if (!s_Alpha || t == 0) {
    LCD_PIXELINDEX Old = *GUI_pContext->LCD_pColorIndex;
    *GUI_pContext->LCD_pColorIndex = pConv->pfColor2Index(Color & 0xFFFFFF);
    pApi->pfFillRect(p, x0, y0, x1, y1);
    *GUI_pContext->LCD_pColorIndex = Old;
    return;
  }
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      Put(p, pApi, pConv, x, y, Color);
    }
  }
}

void GUI_DrawGradientH(int x0, int y0, int x1, int y1, LCD_COLOR Color0, LCD_COLOR Color1) {
  Gradient(x0, y0, x1, y1, Color0, Color1, true);
}

void GUI_DrawGradientV(int x0, int y0, int x1, int y1, LCD_COLOR Color0, LCD_COLOR Color1) {
  Gradient(x0, y0, x1, y1, Color0, Color1, false);
}

}  // extern "C"
