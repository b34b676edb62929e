/*
 * GUIDRV__NoOpt: generic drawing built only on a device's GetPixelIndex and SetPixelIndex (and
 * XorPixel), always called through the device's own table so that a variant's pixel mapping
 * applies. No clipping: callers pass coordinates inside the device.
 */
#include "GUI_Core.h"

#include <cstring>

namespace {

/* Source value of pixel i of a line. 16 and 32 bits are native words. */
inline LCD_PIXELINDEX SourcePixel(const U8 *pLine, int i, int BitsPerPixel) {
  switch (BitsPerPixel) {
    case 1: return (pLine[i >> 3] >> (7 - (i & 7))) & 1;
    case 2: return (pLine[i >> 2] >> (6 - 2 * (i & 3))) & 3;
    case 4: return (pLine[i >> 1] >> (4 - 4 * (i & 1))) & 15;
    case 8: return pLine[i];
    case 16: {
      U16 v;
      std::memcpy(&v, pLine + 2 * i, 2);
      return v;
    }
    default: {
      U32 v;
      std::memcpy(&v, pLine + 4 * i, 4);
      return v;
    }
  }
}

}  // namespace

extern "C" {

LCD_PIXELINDEX GUI__GetIndexMask(DEVICE *pDevice) {
  if (pDevice->pColorConvApi && pDevice->pColorConvApi->pfGetIndexMask) {
    return pDevice->pColorConvApi->pfGetIndexMask();
  }
  I32 Bpp = pDevice->pDeviceApi->pfGetDevProp ? pDevice->pDeviceApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL) : -1;
  if (Bpp >= 1 && Bpp < 32) {
    return ((LCD_PIXELINDEX)1 << Bpp) - 1;
  }
  return 0xFFFFFFFFu;
}

void GUIDRV__NoOpt_XorPixel(DEVICE *pDevice, int x, int y) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  LCD_PIXELINDEX Index = pApi->pfGetPixelIndex(pDevice, x, y);
  pApi->pfSetPixelIndex(pDevice, x, y, Index ^ GUI__GetIndexMask(pDevice));
}

void GUIDRV__NoOpt_FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  if (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) {
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        pApi->pfXorPixel(pDevice, x, y);
      }
    }
    return;
  }
  LCD_PIXELINDEX Index = *GUI_pContext->LCD_pColorIndex;
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      pApi->pfSetPixelIndex(pDevice, x, y, Index);
    }
  }
}

void GUIDRV__NoOpt_DrawHLine(DEVICE *pDevice, int x0, int y, int x1) {
  GUIDRV__NoOpt_FillRect(pDevice, x0, y, x1, y);
}

void GUIDRV__NoOpt_DrawVLine(DEVICE *pDevice, int x, int y0, int y1) {
  GUIDRV__NoOpt_FillRect(pDevice, x, y0, x, y1);
}

void GUIDRV__NoOpt_DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize,
                              int BitsPerPixel, int BytesPerLine, const U8 *pData, int Diff,
                              const LCD_PIXELINDEX *pTrans) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  int Mode = GUI_pContext->DrawMode;
  switch (BitsPerPixel) {
    case 1: case 2: case 4: case 8: case 16: case 32: break;
    default: return;
  }
  if (xSize <= 0 || ySize <= 0 || !pData) {
    return;
  }
  if (BitsPerPixel > 1 && (Mode & LCD_DRAWMODE_XOR)) {
    return; /* XOR is defined for 1-bit sources only */
  }
  /* Translation applies to 1 to 8 bits; 16- and 32-bit sources are indices. */
  const LCD_PIXELINDEX *pT = BitsPerPixel <= 8 ? pTrans : nullptr;
  for (int n = 0; n < ySize; n++) {
    const U8 *pLine = pData + (size_t)n * BytesPerLine;
    int y = y0 + n;
    for (int k = 0; k < xSize; k++) {
      LCD_PIXELINDEX v = SourcePixel(pLine, Diff + k, BitsPerPixel);
      int x = x0 + Diff + k;
      if (BitsPerPixel == 1 && (Mode & LCD_DRAWMODE_XOR)) {
        if (v) {
          pApi->pfXorPixel(pDevice, x, y);
        }
        continue;
      }
      if ((Mode & LCD_DRAWMODE_TRANS) && v == 0) {
        continue;
      }
      pApi->pfSetPixelIndex(pDevice, x, y, pT ? pT[v] : v);
    }
  }
}

}  // extern "C"
