/*
 * GUIDRV_SSD1926_8.cpp: SSD1926 at 8 bits per pixel with its own drawing, no orientation.
 * Lines go out through the line buffer as packed 16-bit items with one address phase; a
 * rectangle fill converts its colour once and resends the same buffer for every row.
 * Drawing is clipped to the virtual area.
 */
#include "../GUIDRV_BitmapPixel.h"
#include "GUIDRV_SSD1926_Private.h"

namespace {

// One byte per pixel, and no range check, so callers clip first. With BytesPerLine 320, XOffset 0
// and YOffset 2, pixel (5, 1) is at 3 * 320 + 5 = 965, an odd address and so the low half of its
// item.
U32 _Addr(const SSD1926_CONTEXT *p, int x, int y) {
  return U32((y + p->YOffset) * p->BytesPerLine + x + p->XOffset);
}

bool _Inside(const SSD1926_CONTEXT *p, int x, int y) {
  int xExt, yExt;
  GUIDRV__SSD1926_GetExtent(p, &xExt, &yExt);
  return x >= 0 && y >= 0 && x < xExt && y < yExt;
}

/* Clips an inclusive rectangle to the virtual area; false when nothing is left. */
bool _Clip(const SSD1926_CONTEXT *p, int *x0, int *y0, int *x1, int *y1) {
  int xExt, yExt;
  GUIDRV__SSD1926_GetExtent(p, &xExt, &yExt);
  if (*x0 < 0) { *x0 = 0; }
  if (*y0 < 0) { *y0 = 0; }
  if (*x1 > xExt - 1) { *x1 = xExt - 1; }
  if (*y1 > yExt - 1) { *y1 = yExt - 1; }
  // A rectangle wholly outside ends up reversed: with xExt 320, columns 330 to 340 become 330 to
  // 319. One passed in reversed fails here too.
  return *x0 <= *x1 && *y0 <= *y1;
}

LCD_PIXELINDEX _GetPixelIndex(DEVICE *pDevice, int x, int y) {
  SSD1926_CONTEXT *p = GUIDRV__SSD1926_Ready(pDevice);
  if (!p || !_Inside(p, x, y)) {
    return 0;
  }
  return p->pfReadByte(p, _Addr(p, x, y));
}

void _SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  SSD1926_CONTEXT *p = GUIDRV__SSD1926_Ready(pDevice);
  if (!p || !_Inside(p, x, y)) {
    return;
  }
  p->pfSetAddr(p, _Addr(p, x, y));
  p->pfWriteByte(p, U8(Index));
  p->pfFlush(p);
}

void _XorPixel(DEVICE *pDevice, int x, int y) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  // Reads the pixel back and flips the bits in the index mask; with a mask of 0xFF, 0x12 becomes
  // 0xED. Outside the area the read gives 0 and the write is dropped.
  pApi->pfSetPixelIndex(pDevice, x, y, pApi->pfGetPixelIndex(pDevice, x, y) ^ GUI__GetIndexMask(pDevice));
}

void _DrawHLine(DEVICE *pDevice, int x0, int y, int x1) {
  SSD1926_CONTEXT *p = GUIDRV__SSD1926_Ready(pDevice);
  // The row is clipped as a rectangle one pixel high, which needs its own copy of y. For y = -1
  // the clip raises y to 0 but leaves y1 at -1, so the line is rejected instead of landing on row
  // 0.
  int y1 = y;
  if (!p || !_Clip(p, &x0, &y, &x1, &y1)) {
    return;
  }
  // Inverting depends on what each pixel holds, so the run cannot be streamed from one colour.
  if (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) {
    for (int x = x0; x <= x1; x++) {
      pDevice->pDeviceApi->pfXorPixel(pDevice, x, y);
    }
    return;
  }
  const U8 Index = U8(*GUI_pContext->LCD_pColorIndex);
  p->pfSetAddr(p, _Addr(p, x0, y));
  for (int x = x0; x <= x1; x++) {
    p->pfWriteByte(p, Index);
  }
  p->pfFlush(p);
}

void _DrawVLine(DEVICE *pDevice, int x, int y0, int y1) {
  // Clipping and XOR handling come from the fill, as a rectangle one pixel wide.
  pDevice->pDeviceApi->pfFillRect(pDevice, x, y0, x, y1);
}

void _FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  SSD1926_CONTEXT *p = GUIDRV__SSD1926_Ready(pDevice);
  if (!p || !_Clip(p, &x0, &y0, &x1, &y1)) {
    return;
  }
  if (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) {
    for (int y = y0; y <= y1; y++) {
      // DrawMode still has the XOR bit here, so each row is inverted pixel by pixel.
      _DrawHLine(pDevice, x0, y, x1);
    }
    return;
  }
  /* The colour in both halves of every item, so the buffer serves rows of either parity. */
  const U8 Index = U8(*GUI_pContext->LCD_pColorIndex);
  // Counted in bytes after clipping: columns 10 to 14 give 5.
  const int Len = x1 - x0 + 1;
  GUI__memset16(p->pLineBuf, U16(Index * 0x0101u), p->LineBufItems);
  U32 Addr = _Addr(p, x0, y0);
  for (int y = y0; y <= y1; y++, Addr += U32(p->BytesPerLine)) {
    p->pfSetAddr(p, Addr);
    // The fill bypasses pfWriteByte, so the number of waiting bytes is set by hand for each row,
    // after the address.
    p->NumBuffered = Len;
    p->pfFlush(p);
  }
}

void _DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel, int BytesPerLine,
                 const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
  SSD1926_CONTEXT *p = GUIDRV__SSD1926_Ready(pDevice);
  if (!p || !pData || xSize <= 0 || ySize <= 0) {
    return;
  }
  if (BitsPerPixel != 1 && BitsPerPixel != 2 && BitsPerPixel != 4 && BitsPerPixel != 8) {
    return;
  }
  if (BitsPerPixel == 1 && !pTrans) {
    return;
  }
  // Diff moves both the target and the source start. With x0 = 10 and Diff = 3, drawing starts at
  // x = 13 and reads source pixel 3 + 13 - 13 = 3; xSize counts from there, so a row must hold
  // Diff + xSize pixels.
  const int xd = x0 + Diff;
  int cx0 = xd, cy0 = y0, cx1 = xd + xSize - 1, cy1 = y0 + ySize - 1;
  if (!_Clip(p, &cx0, &cy0, &cx1, &cy1)) {
    return;
  }
  const int Mode = GUI_pContext->DrawMode;
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  for (int y = cy0; y <= cy1; y++) {
    // Rows clipped off the top are skipped in the source too: with y0 = -2 the first visible row,
    // 0, reads source row 2.
    const U8 *pLine = pData + (y - y0) * BytesPerLine;
    if (Mode == LCD_DRAWMODE_NORMAL) {
      p->pfSetAddr(p, _Addr(p, cx0, y));
      for (int x = cx0; x <= cx1; x++) {
        const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pLine, Diff + x - xd, BitsPerPixel);
        // The raw pixel value indexes pTrans, so the table needs an entry for each value the
        // bitmap contains.
        p->pfWriteByte(p, U8(pTrans ? pTrans[v] : v));
      }
      p->pfFlush(p);
      continue;
    }
    for (int x = cx0; x <= cx1; x++) {
      const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pLine, Diff + x - xd, BitsPerPixel);
      if (v == 0) {
        continue; /* transparent and XOR modes leave clear pixels alone */
      }
      // XOR ignores the bitmap's colours: a nonzero pixel just inverts what is on the display.
      if (Mode & LCD_DRAWMODE_XOR) {
        pApi->pfXorPixel(pDevice, x, y);
      } else {
        pApi->pfSetPixelIndex(pDevice, x, y, pTrans ? pTrans[v] : v);
      }
    }
  }
}

I32 _GetDevProp(DEVICE *pDevice, int Index) {
  switch (Index) {
  case PROP_BITSPERPIXEL: return 8;
  case PROP_NUMCOLORS: return 256;
  case PROP_MIRROR_X:
  case PROP_MIRROR_Y:
  case PROP_SWAP_XY: return 0;
  }
  return GUIDRV__SSD1926_GetDevProp(pDevice, Index);
}

void *_GetDevData(DEVICE *, int Index) {
  return Index == DATA_MEMDEV ? (void *)&GUI_MEMDEV_DEVICE_8 : nullptr;
}

}  // namespace

// The entries are matched to DEVICE_API by position, so their order must follow that struct.
extern "C" const DEVICE_API GUIDRV_SSD1926_8_API = {
  0,
  _DrawBitmap,
  _DrawHLine,
  _DrawVLine,
  _FillRect,
  _GetPixelIndex,
  _SetPixelIndex,
  _XorPixel,
  GUIDRV__SSD1926_SetOrg,
  GUIDRV__SSD1926_GetDevFunc,
  _GetDevProp,
  _GetDevData,
  GUIDRV__SSD1926_GetRect,
};
