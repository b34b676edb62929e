/*
 * GUI_Context: the drawing context, GUI_Init and GUI_Exit, layer selection, colours, the clip
 * rectangle and the drawing entry points. Every entry point clips to the context's clip
 * rectangle and the draw device's rectangle (GetRect) and then calls the draw device: the
 * selected memory device, else the first device of the selected layer's chain. GUI_ entry
 * points add the window offset first.
 */
#include "GUI_Core.h"

namespace {

// 32767 in both directions fits the signed 16-bit fields of GUI_RECT. This widest rectangle stands
// in where no device supplies one.
const I16 kMaxCoord = 0x7FFF;
const GUI_RECT kMaxRect = {-kMaxCoord, -kMaxCoord, kMaxCoord, kMaxCoord};

GUI_CONTEXT s_Context;

// The two index pointers are aimed back into s_Context after the wipe, because the setters write
// through them without a null check. The indices 1 and 0 are set directly, not converted from
// Color and BkColor; they stay so until a colour is set or GUI__UpdateColorIndices runs.
void ResetContext(void) {
  s_Context = GUI_CONTEXT();
  s_Context.LCD_pColorIndex = &s_Context.ColorIndex;
  s_Context.LCD_pBkColorIndex = &s_Context.BkColorIndex;
  s_Context.ColorIndex = 1;
  s_Context.BkColorIndex = 0;
  s_Context.Color = 0xFFFFFF;
  s_Context.BkColor = 0;
  s_Context.ClipRect = kMaxRect;
}

// Runs ResetContext during static initialisation, so the index pointers are valid even for calls
// made before GUI_Init.
struct CONTEXT_INIT {
  CONTEXT_INIT() { ResetContext(); }
} s_ContextInit;

// Passes the colour on with its transparency byte. Without a draw device or a conversion the
// result is index 0.
LCD_PIXELINDEX Convert(LCD_COLOR Color) {
  DEVICE *p = GUI__GetDrawDevice();
  if (p && p->pColorConvApi && p->pColorConvApi->pfColor2Index) {
    return p->pColorConvApi->pfColor2Index(Color);
  }
  return 0;
}

}  // namespace

extern "C" {

GUI_CONTEXT *GUI_pContext = &s_Context;

DEVICE *GUI__GetDrawDevice(void) {
  if (GUI_pContext->pDevice) {
    return GUI_pContext->pDevice;
  }
  return GUI_DEVICE_GetFirst(GUI_pContext->SelLayer);
}

void GUI__GetDeviceRect(DEVICE *pDevice, GUI_RECT *pRect) {
  // An empty inclusive rectangle (x1 < x0): if it is left unfilled, clipping against it leaves
  // nothing.
  RECT16 r = {0, 0, -1, -1};
  if (pDevice && pDevice->pDeviceApi->pfGetRect) {
    pDevice->pDeviceApi->pfGetRect(pDevice, &r);
  }
  pRect->x0 = r.x0;
  pRect->y0 = r.y0;
  pRect->x1 = r.x1;
  pRect->y1 = r.y1;
}

// Shrinks the caller's edges in place, also when the result is 0, so they are of use only after a
// nonzero return. Example: x 0 to 100, clip 10 to 50 and device 0 to 319 give 10 to 50. Edges are
// inclusive, so x0 == x1 is one pixel wide.
int GUI__ClipToDevice(DEVICE *pDevice, int *px0, int *py0, int *px1, int *py1) {
  if (!pDevice) {
    return 0;
  }
  GUI_RECT d;
  GUI__GetDeviceRect(pDevice, &d);
  const GUI_RECT &c = GUI_pContext->ClipRect;
  int x0 = c.x0 > d.x0 ? c.x0 : d.x0, y0 = c.y0 > d.y0 ? c.y0 : d.y0;
  int x1 = c.x1 < d.x1 ? c.x1 : d.x1, y1 = c.y1 < d.y1 ? c.y1 : d.y1;
  if (*px0 < x0) *px0 = x0;
  if (*py0 < y0) *py0 = y0;
  if (*px1 > x1) *px1 = x1;
  if (*py1 > y1) *py1 = y1;
  return *px0 <= *px1 && *py0 <= *py1;
}

void GUI__UpdateColorIndices(void) {
  *GUI_pContext->LCD_pColorIndex = Convert(GUI_pContext->Color);
  *GUI_pContext->LCD_pBkColorIndex = Convert(GUI_pContext->BkColor);
}

void LCD_SetClipRectMax(void) {
  DEVICE *p = GUI__GetDrawDevice();
  if (p) {
    GUI__GetDeviceRect(p, &GUI_pContext->ClipRect);
  } else {
    GUI_pContext->ClipRect = kMaxRect;
  }
}

void GUI_SetClipRect(const GUI_RECT *pRect) {
  if (pRect) {
    // Stored as given, even if larger than the device; GUI__ClipToDevice intersects the two at
    // each draw.
    GUI_pContext->ClipRect = *pRect;
  } else {
    LCD_SetClipRectMax();
  }
}

int GUI_Init(void) {
  // The reset comes first: it clears pDevice and SelLayer, so LCD_SetClipRectMax below takes the
  // rectangle of layer 0's first device.
  ResetContext();
  GUI_pContext = &s_Context;
  int r = 0;
  for (int i = 0; i < GUI_NUM_LAYERS; i++) {
    if (GUI_DEVICE_GetFirst(i) && LCD_InitEx(i)) {
      // One failing layer makes the result 1, but the remaining layers are still initialised.
      r = 1;
    }
  }
  LCD_SetClipRectMax();
  return r;
}

static GUI_REGISTER_EXIT *s_pFirstExit;

void GUI__RegisterExit(GUI_REGISTER_EXIT *pRegisterExit) {
  if (!pRegisterExit) {
    return;
  }
  // Linking a record that is already in the list would overwrite its pNext and could close the
  // list into a loop.
  for (GUI_REGISTER_EXIT *p = s_pFirstExit; p; p = p->pNext) {
    if (p == pRegisterExit) {
      return;
    }
  }
  pRegisterExit->pNext = s_pFirstExit;
  s_pFirstExit = pRegisterExit;
}

void GUI_UC_SetEncodeUTF8(void) {}

void GUI_Exit(void) {
  // Each record is unlinked before its hook runs, so the hook may register records again. The head
  // is read anew each round, so a hook registered meanwhile is called by this same loop.
  while (GUI_REGISTER_EXIT *p = s_pFirstExit) {
    s_pFirstExit = p->pNext;
    p->pNext = nullptr;
    if (p->pfVoid) {
      p->pfVoid();
    }
  }
  for (int i = 0; i < GUI_NUM_LAYERS; i++) {
    LCD_ExitEx(i);
  }
  // Also drops the selected memory device and the clip rectangle, which belonged to the state just
  // shut down.
  ResetContext();
}

int GUI_SelectLayer(int LayerIndex) {
  int Old = GUI_pContext->SelLayer;
  if (LayerIndex >= 0 && LayerIndex < GUI_NUM_LAYERS) {
    // Must precede the two calls below, which find the new draw device through SelLayer. An index
    // out of range changes nothing and just returns the current layer.
    GUI_pContext->SelLayer = LayerIndex;
    // With a memory device selected the draw device stays the same, so its clip rectangle and
    // indices are kept. Otherwise a real layer change replaces a clip rectangle set by the
    // application.
    if (!GUI_pContext->pDevice && LayerIndex != Old) {
      LCD_SetClipRectMax();
      GUI__UpdateColorIndices();
    }
  }
  return Old;
}

void GUI_SetDrawMode(int DrawMode) { GUI_pContext->DrawMode = (U8)DrawMode; }
int GUI_GetDrawMode(void) { return GUI_pContext->DrawMode; }
// Leaves Color untouched, so GUI_GetColor does not reflect this index and GUI__UpdateColorIndices
// overwrites it.
void GUI_SetColorIndex(LCD_PIXELINDEX Index) { *GUI_pContext->LCD_pColorIndex = Index; }
void GUI_SetBkColorIndex(LCD_PIXELINDEX Index) { *GUI_pContext->LCD_pBkColorIndex = Index; }
LCD_PIXELINDEX GUI_GetColorIndex(void) { return *GUI_pContext->LCD_pColorIndex; }
LCD_PIXELINDEX GUI_GetBkColorIndex(void) { return *GUI_pContext->LCD_pBkColorIndex; }
LCD_COLOR GUI_GetColor(void) { return GUI_pContext->Color; }
LCD_COLOR GUI_GetBkColor(void) { return GUI_pContext->BkColor; }

void GUI_SetColor(LCD_COLOR Color) {
  GUI_pContext->Color = Color;
  *GUI_pContext->LCD_pColorIndex = Convert(Color);
}

void GUI_SetBkColor(LCD_COLOR Color) {
  GUI_pContext->BkColor = Color;
  *GUI_pContext->LCD_pBkColorIndex = Convert(Color);
}

/* ---- Screen coordinates ---- */

void LCD_FillRect(int x0, int y0, int x1, int y1) {
  DEVICE *p = GUI__GetDrawDevice();
  if (GUI__ClipToDevice(p, &x0, &y0, &x1, &y1)) {
    p->pDeviceApi->pfFillRect(p, x0, y0, x1, y1);
  }
}

void LCD_DrawHLine(int x0, int y, int x1) {
  DEVICE *p = GUI__GetDrawDevice();
  int y1 = y;  /* one variable for both edges would clip a line above the device onto it */
  if (GUI__ClipToDevice(p, &x0, &y, &x1, &y1)) {
    p->pDeviceApi->pfDrawHLine(p, x0, y, x1);
  }
}

void LCD_DrawVLine(int x, int y0, int y1) {
  DEVICE *p = GUI__GetDrawDevice();
  int x1 = x;
  if (GUI__ClipToDevice(p, &x, &y0, &x1, &y1)) {
    p->pDeviceApi->pfDrawVLine(p, x, y0, y1);
  }
}

void LCD_DrawPixel(int x, int y) {
  DEVICE *p = GUI__GetDrawDevice();
  // Separate copies let a pixel outside be rejected: with a left edge of 0, x = -5 becomes 0 while
  // x1 stays -5, an empty range.
  int x1 = x, y1 = y;
  if (!GUI__ClipToDevice(p, &x, &y, &x1, &y1)) {
    return;
  }
  if (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) {
    p->pDeviceApi->pfXorPixel(p, x, y);
  } else {
    p->pDeviceApi->pfSetPixelIndex(p, x, y, *GUI_pContext->LCD_pColorIndex);
  }
}

void LCD_SetPixelIndex(int x, int y, LCD_PIXELINDEX Index) {
  DEVICE *p = GUI__GetDrawDevice();
  int x1 = x, y1 = y;
  if (GUI__ClipToDevice(p, &x, &y, &x1, &y1)) {
    p->pDeviceApi->pfSetPixelIndex(p, x, y, Index);
  }
}

LCD_PIXELINDEX LCD_GetPixelIndex(int x, int y) {
  DEVICE *p = GUI__GetDrawDevice();
  GUI_RECT r;
  GUI__GetDeviceRect(p, &r);
  // Tests only the device rectangle, so pixels outside ClipRect can still be read.
  if (!p || x < r.x0 || y < r.y0 || x > r.x1 || y > r.y1) {
    return 0;
  }
  return p->pDeviceApi->pfGetPixelIndex(p, x, y);
}

/* ---- Window coordinates ---- */

void GUI_FillRect(int x0, int y0, int x1, int y1) {
  int dx = GUI_pContext->xOff, dy = GUI_pContext->yOff;
  // Blending needs a nonzero transparency byte and draw mode 0; in other cases the fill uses the
  // current index.
  if (GUI__IsAlphaEnabled() && (GUI_pContext->Color >> 24) && !GUI_pContext->DrawMode) {
    GUI__FillRectColor(x0 + dx, y0 + dy, x1 + dx, y1 + dy, GUI_pContext->Color);
    return;
  }
  LCD_FillRect(x0 + dx, y0 + dy, x1 + dx, y1 + dy);
}

void GUI_FillRectEx(const GUI_RECT *pRect) {
  if (pRect) {
    GUI_FillRect(pRect->x0, pRect->y0, pRect->x1, pRect->y1);
  }
}

void GUI_DrawHLine(int y, int x0, int x1) {
  LCD_DrawHLine(x0 + GUI_pContext->xOff, y + GUI_pContext->yOff, x1 + GUI_pContext->xOff);
}

void GUI_DrawVLine(int x, int y0, int y1) {
  LCD_DrawVLine(x + GUI_pContext->xOff, y0 + GUI_pContext->yOff, y1 + GUI_pContext->yOff);
}

void GUI_DrawPixel(int x, int y) { LCD_DrawPixel(x + GUI_pContext->xOff, y + GUI_pContext->yOff); }

void GUI_Clear(void) {
  if (GUI__IsAlphaEnabled() && (GUI_pContext->BkColor >> 24)) {
    // ClipRect is already in screen coordinates, so no window offset is added here or in the fill
    // below.
    const GUI_RECT &c = GUI_pContext->ClipRect;
    GUI__FillRectColor(c.x0, c.y0, c.x1, c.y1, GUI_pContext->BkColor);
    return;
  }
  // LCD_FillRect takes no colour, so the background index is lent to the foreground slot and the
  // mode set to normal for the fill. Both are restored afterwards, or later drawing would use the
  // background index.
  U8 Mode = GUI_pContext->DrawMode;
  LCD_PIXELINDEX Index = *GUI_pContext->LCD_pColorIndex;
  GUI_pContext->DrawMode = LCD_DRAWMODE_NORMAL;
  *GUI_pContext->LCD_pColorIndex = *GUI_pContext->LCD_pBkColorIndex;
  const GUI_RECT &c = GUI_pContext->ClipRect;
  LCD_FillRect(c.x0, c.y0, c.x1, c.y1);
  *GUI_pContext->LCD_pColorIndex = Index;
  GUI_pContext->DrawMode = Mode;
}

}  // extern "C"
