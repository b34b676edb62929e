/*
 * GUI_DrawBitmap: draws the bitmaps of generated C sources on the draw device. Palette bitmaps
 * go through the device's colour conversion into a translation table and then through the
 * device's DrawBitmap; clipping to the clip rectangle and the device's rectangle moves the
 * data pointer by whole lines and bytes and passes the remaining pixel offset as Diff. Also
 * the preserve-transparency switch.
 */
#include "GUI.h"

extern "C" {

U8 GUI__PreserveTrans;

int GUI_PreserveTrans(int OnOff) {
  int Old = GUI__PreserveTrans;
  GUI__PreserveTrans = (U8)(OnOff != 0);
  return Old;
}

void GUI_DrawBitmap(const GUI_BITMAP *pBitmap, int x0, int y0) {
  GL_DrawBitmap(pBitmap, x0 + GUI_pContext->xOff, y0 + GUI_pContext->yOff);
}

void GL_DrawBitmap(const GUI_BITMAP *pBitmap, int x0, int y0) {
  DEVICE *pDevice = GUI__GetDrawDevice();
  if (!pBitmap || !pDevice || !pBitmap->pData) {
    return;
  }
  if (pBitmap->pMethods) {
    if (pBitmap->pMethods->pfDraw) {
      pBitmap->pMethods->pfDraw(GUI_pContext->SelLayer, x0, y0, pBitmap->pData, 0, pBitmap->XSize,
                                pBitmap->YSize, pBitmap->BytesPerLine, pBitmap);
    }
    return;
  }
  int Bpp = pBitmap->BitsPerPixel;
  if (Bpp != 1 && Bpp != 2 && Bpp != 4 && Bpp != 8) {
    return;
  }
  /* Translation: palette colours through the layer's conversion; entries the palette does not
   * hold, or all of them without colours or conversion, stay the source value. */
  LCD_PIXELINDEX aTrans[256];
  const GUI_LOGPALETTE *pPal = pBitmap->pPal;
  const LCD_API_COLOR_CONV *pConv = pDevice->pColorConvApi;
  int NumColors = 1 << Bpp;
  /* Preserving transparency on a 32-bit device stores each colour with its alpha. */
  bool Store32 = GUI__PreserveTrans && pDevice->pDeviceApi->pfGetDevProp &&
                 pDevice->pDeviceApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL) == 32;
  for (int i = 0; i < NumColors; i++) {
    if (pPal && pPal->pPalEntries && i < pPal->NumEntries && pConv && pConv->pfColor2Index) {
      LCD_COLOR c = pPal->pPalEntries[i];
      aTrans[i] = pConv->pfColor2Index(c);
      if (Store32) {
        aTrans[i] = (aTrans[i] & 0xFFFFFF) | ((LCD_PIXELINDEX)(255 - (c >> 24)) << 24);
      }
    } else {
      aTrans[i] = (LCD_PIXELINDEX)i;
    }
  }
  /* Clip to the clip rectangle and the device. */
  GUI_RECT r = {0, 0, -1, -1};
  {
    int cx0 = -0x7FFF, cy0 = -0x7FFF, cx1 = 0x7FFF, cy1 = 0x7FFF;
    if (!GUI__ClipToDevice(pDevice, &cx0, &cy0, &cx1, &cy1)) {
      return;
    }
    r = GUI_RECT{(I16)cx0, (I16)cy0, (I16)cx1, (I16)cy1};
  }
  const U8 *pData = pBitmap->pData;
  int BytesPerLine = pBitmap->BytesPerLine;
  int xSize = pBitmap->XSize, ySize = pBitmap->YSize, Diff = 0;
  if (y0 < r.y0) {
    int Skip = r.y0 - y0;
    pData += (size_t)Skip * BytesPerLine;
    ySize -= Skip;
    y0 = r.y0;
  }
  if (y0 + ySize - 1 > r.y1) {
    ySize = r.y1 - y0 + 1;
  }
  if (x0 < r.x0) {
    int Skip = r.x0 - x0, PixelsPerByte = 8 / Bpp;
    pData += Skip / PixelsPerByte;
    x0 += (Skip / PixelsPerByte) * PixelsPerByte;
    Diff = Skip % PixelsPerByte;
    xSize -= Skip;
  }
  if (x0 + Diff + xSize - 1 > r.x1) {
    xSize = r.x1 - (x0 + Diff) + 1;
  }
  if (xSize <= 0 || ySize <= 0) {
    return;
  }
  U8 Mode = GUI_pContext->DrawMode;
  if (pPal && pPal->HasTrans) {
    GUI_pContext->DrawMode = (U8)(Mode | LCD_DRAWMODE_TRANS);
  }
  /* Without palette colours, 2 to 8 bits are device indices: no table. 1 bit always has one. */
  bool HasColors = pPal && pPal->pPalEntries && pConv && pConv->pfColor2Index;
  pDevice->pDeviceApi->pfDrawBitmap(pDevice, x0, y0, xSize, ySize, Bpp, BytesPerLine, pData, Diff,
                                    (HasColors || Bpp == 1) ? aTrans : nullptr);
  GUI_pContext->DrawMode = Mode;
}

}  // extern "C"
