/*
 * GUIDRV_IST3088_4.cpp: the IST3088 table at 4 bits per pixel. Everything is drawn into the
 * item cache (never read from the controller); each operation ends with one flush of the
 * window that covers the items it changed.
 */
#include "../GUIDRV_BitmapPixel.h"
#include "GUIDRV_IST3088_Private.h"

namespace {

/* Physical position of a logical pixel; false outside the cache. */
bool _Map(const IST3088_CONTEXT *p, int *px, int *py) {
  // The extents are the larger of virtual and visible size, the same choice _Init makes when it
  // sizes the cache. They are in logical coordinates, so they have to be compared before the
  // mapping changes px and py.
  const int xExt = p->vxSize > p->xSize ? p->vxSize : p->xSize;
  const int yExt = p->vySize > p->ySize ? p->vySize : p->ySize;
  if (*px < 0 || *py < 0 || *px >= xExt || *py >= yExt) {
    return false;
  }
  p->pfMapPixel(p, px, py);
  // The mapped position is checked again because GetPixel and PutItem index the cache without a
  // bounds check. The column limit is whole items: a width of 318 pixels gives 80 items, so
  // columns up to 319 pass.
  return *px >= 0 && *py >= 0 && *px < 4 * p->ItemsPerLine && *py < p->NumLines;
}

U16 _Item(const IST3088_CONTEXT *p, int x, int y) {
  return p->pCache[y * p->ItemsPerLine + x / 4];
}

/* Stores one pixel (physical) without flushing. */
void _Put(IST3088_CONTEXT *p, int x, int y, LCD_PIXELINDEX Index) {
  // Replaces one nibble and keeps the other three pixels of the item. Example: x = 6 is item 1
  // with shift 8, so index 0xA turns 0x1234 into 0x1A34.
  const int Shift = 4 * (x & 3);
  const U16 v = U16((_Item(p, x, y) & ~(0xFu << Shift)) | ((Index & 0xFu) << Shift));
  GUIDRV__IST3088_PutItem(p, x / 4, y, v);
}

LCD_PIXELINDEX _GetPixelIndex(DEVICE *pDevice, int x, int y) {
  IST3088_CONTEXT *p = GUIDRV__IST3088_Ready(pDevice);
  if (!p || !_Map(p, &x, &y)) {
    return 0;
  }
  return GUIDRV__IST3088_GetPixel(p, x, y);
}

void _SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  IST3088_CONTEXT *p = GUIDRV__IST3088_Ready(pDevice);
  if (!p || !_Map(p, &x, &y)) {
    return;
  }
  _Put(p, x, y, Index);
  // If the pixel already had this value and was sent before, PutItem left the dirty rectangle
  // empty and the flush returns without bus traffic.
  GUIDRV__IST3088_Flush(p);
}

void _XorPixel(DEVICE *pDevice, int x, int y) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  // Both calls go through the device table. Outside the cache the read gives 0 and the write is
  // dropped, so no check is needed here.
  pApi->pfSetPixelIndex(pDevice, x, y, pApi->pfGetPixelIndex(pDevice, x, y) ^ 0xF);
}

void _FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  IST3088_CONTEXT *p = GUIDRV__IST3088_Ready(pDevice);
  if (!p) {
    return;
  }
  const int xExt = p->vxSize > p->xSize ? p->vxSize : p->xSize;
  const int yExt = p->vySize > p->ySize ? p->vySize : p->ySize;
  if (x0 < 0) { x0 = 0; }
  if (y0 < 0) { y0 = 0; }
  if (x1 > xExt - 1) { x1 = xExt - 1; }
  if (y1 > yExt - 1) { y1 = yExt - 1; }
  if (x0 > x1 || y0 > y1) {
    return;
  }
  // Clipping comes first, in logical coordinates; pfMapRect then puts the corners in ascending
  // order again, which the item loops rely on.
  p->pfMapRect(p, &x0, &y0, &x1, &y1);
  if (x0 < 0 || y0 < 0 || x1 >= 4 * p->ItemsPerLine || y1 >= p->NumLines) {
    return;
  }
  const bool Xor = (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) != 0;
  // Multiplying by 0x1111 copies the nibble into all four pixels of an item: colour 5 becomes
  // 0x5555.
  const U16 Pattern = U16((*GUI_pContext->LCD_pColorIndex & 0xF) * 0x1111u);
  const int i0 = x0 / 4, i1 = x1 / 4;
  for (int y = y0; y <= y1; y++) {
    for (int i = i0; i <= i1; i++) {
      const int k0 = (i == i0) ? (x0 & 3) : 0, k1 = (i == i1) ? (x1 & 3) : 3;
      // Mask of the pixels k0 to k1. For x0 = 5 and x1 = 10, item 1 gets 0xFFF0 and item 2 gets
      // 0x0FFF. A full item shifts by 16, which needs the 32-bit unsigned operand.
      const U16 m = U16(((1u << (4 * (k1 - k0 + 1))) - 1u) << (4 * k0));
      const U16 Old = p->pCache[y * p->ItemsPerLine + i];
      GUIDRV__IST3088_PutItem(p, i, y, Xor ? U16(Old ^ m) : U16((Old & ~m) | (Pattern & m)));
    }
  }
  GUIDRV__IST3088_Flush(p);
}

void _DrawHLine(DEVICE *pDevice, int x0, int y, int x1) {
  // Clipping, draw mode and flush all come from _FillRect; ends given in reverse order draw
  // nothing.
  _FillRect(pDevice, x0, y, x1, y);
}

void _DrawVLine(DEVICE *pDevice, int x, int y0, int y1) {
  _FillRect(pDevice, x, y0, x, y1);
}

void _DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel, int BytesPerLine,
                 const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
  IST3088_CONTEXT *p = GUIDRV__IST3088_Ready(pDevice);
  if (!p || !pData || xSize <= 0 || ySize <= 0) {
    return;
  }
  // One-bit data is refused without a translation table; for the other depths pTrans may be null.
  if ((BitsPerPixel != 1 && BitsPerPixel != 2 && BitsPerPixel != 4 && BitsPerPixel != 8) ||
      (BitsPerPixel == 1 && !pTrans)) {
    return;
  }
  const int Mode = GUI_pContext->DrawMode;
  for (int n = 0; n < ySize; n++) {
    const U8 *pLine = pData + n * BytesPerLine;
    for (int k = 0; k < xSize; k++) {
      // Diff moves source and destination alike. x and y are fresh copies for each pixel because
      // _Map overwrites them.
      int x = x0 + Diff + k, y = y0 + n;
      if (!_Map(p, &x, &y)) {
        continue;
      }
      const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pLine, Diff + k, BitsPerPixel);
      if (Mode != LCD_DRAWMODE_NORMAL && v == 0) {
        continue; /* transparent and XOR modes leave clear pixels alone */
      }
      if (Mode & LCD_DRAWMODE_XOR) {
        // XOR ignores the bitmap's colour: a set pixel inverts the cached one, for example 3 to
        // 12.
        _Put(p, x, y, GUIDRV__IST3088_GetPixel(p, x, y) ^ 0xF);
      } else {
        // Without a table, _Put keeps the low four bits of the value, so 0x1C is stored as 0xC.
        _Put(p, x, y, pTrans ? pTrans[v] : v);
      }
    }
  }
  GUIDRV__IST3088_Flush(p);
}

I32 _GetDevProp(DEVICE *pDevice, int Index) {
  // _Init asks for these values: it fails unless the depth is 4, and the three zeros make it
  // choose the mapping that leaves coordinates unchanged.
  switch (Index) {
  case PROP_BITSPERPIXEL: return 4;
  case PROP_NUMCOLORS: return 16;
  case PROP_MIRROR_X:
  case PROP_MIRROR_Y:
  case PROP_SWAP_XY: return 0;
  }
  return GUIDRV__IST3088_GetDevProp(pDevice, Index);
}

void *_GetDevData(DEVICE *, int Index) {
  return Index == DATA_MEMDEV ? (void *)&GUI_MEMDEV_DEVICE_8 : nullptr;
}

}  // namespace

extern "C" const DEVICE_API GUIDRV_IST3088_4_API = {
  0,
  _DrawBitmap,
  _DrawHLine,
  _DrawVLine,
  _FillRect,
  _GetPixelIndex,
  _SetPixelIndex,
  _XorPixel,
  GUIDRV__IST3088_SetOrg,
  GUIDRV__IST3088_GetDevFunc,
  _GetDevProp,
  _GetDevData,
  GUIDRV__IST3088_GetRect,
};
