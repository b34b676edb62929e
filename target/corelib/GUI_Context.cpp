/*
 * GUI_Context: the drawing context, GUI_Init and GUI_Exit, layer selection and the drawing
 * entry points of the application. The entry points clip to the layer's virtual area (GetRect)
 * and then call the first device of the selected layer's chain.
 */
#include "GUI_Core.h"

namespace {

GUI_CONTEXT s_Context = {0, &s_Context.ColorIndex, &s_Context.BkColorIndex, 1, 0, 0xFFFFFF, 0, 0};

void ResetContext(void) {
  s_Context = GUI_CONTEXT();
  s_Context.LCD_pColorIndex = &s_Context.ColorIndex;
  s_Context.LCD_pBkColorIndex = &s_Context.BkColorIndex;
  s_Context.ColorIndex = 1;
  s_Context.BkColorIndex = 0;
  s_Context.Color = 0xFFFFFF;
  s_Context.BkColor = 0;
}

DEVICE *Selected(void) { return GUI_DEVICE_GetFirst(GUI_pContext->SelLayer); }

/* Clips the rectangle to the device's virtual area; false when nothing is left. */
bool Clip(DEVICE *p, int *x0, int *y0, int *x1, int *y1) {
  RECT16 r = {0, 0, -1, -1};
  if (p->pDeviceApi->pfGetRect) {
    p->pDeviceApi->pfGetRect(p, &r);
  }
  if (*x0 < r.x0) *x0 = r.x0;
  if (*y0 < r.y0) *y0 = r.y0;
  if (*x1 > r.x1) *x1 = r.x1;
  if (*y1 > r.y1) *y1 = r.y1;
  return *x0 <= *x1 && *y0 <= *y1;
}

LCD_PIXELINDEX Convert(LCD_COLOR Color) {
  DEVICE *p = Selected();
  if (p && p->pColorConvApi && p->pColorConvApi->pfColor2Index) {
    return p->pColorConvApi->pfColor2Index(Color);
  }
  return 0;
}

}  // namespace

extern "C" {

GUI_CONTEXT *GUI_pContext = &s_Context;

int GUI_Init(void) {
  ResetContext();
  GUI_pContext = &s_Context;
  int r = 0;
  for (int i = 0; i < GUI_NUM_LAYERS; i++) {
    if (GUI_DEVICE_GetFirst(i) && LCD_InitEx(i)) {
      r = 1;
    }
  }
  return r;
}

void GUI_Exit(void) {
  for (int i = 0; i < GUI_NUM_LAYERS; i++) {
    LCD_ExitEx(i);
  }
  ResetContext();
}

int GUI_SelectLayer(int LayerIndex) {
  int Old = GUI_pContext->SelLayer;
  if (LayerIndex >= 0 && LayerIndex < GUI_NUM_LAYERS) {
    GUI_pContext->SelLayer = LayerIndex;
  }
  return Old;
}

void GUI_SetDrawMode(int DrawMode) { GUI_pContext->DrawMode = (U8)DrawMode; }
void GUI_SetColorIndex(LCD_PIXELINDEX Index) { *GUI_pContext->LCD_pColorIndex = Index; }
void GUI_SetBkColorIndex(LCD_PIXELINDEX Index) { *GUI_pContext->LCD_pBkColorIndex = Index; }

void GUI_SetColor(LCD_COLOR Color) {
  GUI_pContext->Color = Color;
  *GUI_pContext->LCD_pColorIndex = Convert(Color);
}

void GUI_SetBkColor(LCD_COLOR Color) {
  GUI_pContext->BkColor = Color;
  *GUI_pContext->LCD_pBkColorIndex = Convert(Color);
}

void GUI_FillRect(int x0, int y0, int x1, int y1) {
  DEVICE *p = Selected();
  if (p && Clip(p, &x0, &y0, &x1, &y1)) {
    p->pDeviceApi->pfFillRect(p, x0, y0, x1, y1);
  }
}

void GUI_DrawHLine(int y, int x0, int x1) {
  DEVICE *p = Selected();
  if (p && Clip(p, &x0, &y, &x1, &y)) {
    p->pDeviceApi->pfDrawHLine(p, x0, y, x1);
  }
}

void GUI_DrawVLine(int x, int y0, int y1) {
  DEVICE *p = Selected();
  if (p && Clip(p, &x, &y0, &x, &y1)) {
    p->pDeviceApi->pfDrawVLine(p, x, y0, y1);
  }
}

void GUI_DrawPixel(int x, int y) {
  DEVICE *p = Selected();
  int x1 = x, y1 = y;
  if (!p || !Clip(p, &x, &y, &x1, &y1)) {
    return;
  }
  if (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) {
    p->pDeviceApi->pfXorPixel(p, x, y);
  } else {
    p->pDeviceApi->pfSetPixelIndex(p, x, y, *GUI_pContext->LCD_pColorIndex);
  }
}

void GUI_Clear(void) {
  U8 Mode = GUI_pContext->DrawMode;
  LCD_PIXELINDEX Index = *GUI_pContext->LCD_pColorIndex;
  GUI_pContext->DrawMode = LCD_DRAWMODE_NORMAL;
  *GUI_pContext->LCD_pColorIndex = *GUI_pContext->LCD_pBkColorIndex;
  GUI_FillRect(0, 0, 0x7FFF, 0x7FFF);
  *GUI_pContext->LCD_pColorIndex = Index;
  GUI_pContext->DrawMode = Mode;
}

}  // extern "C"
