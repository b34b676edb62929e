/*
 * GUIDRV_DCache_1bpp.cpp: the display cache's 1-bit mode. The cache is laid out like a
 * page-organised display: pixel (x, y) is bit y mod 8 of byte (y / 8) * xSize + x. A flush
 * compares the current and the shadow cache page by page and sends runs of changed columns,
 * each as one rectangle of the lower device's 16-bit indices, row by row through its DrawBitmap.
 * The core has clipped every operation to the display.
 */
#include "../GUIDRV_BitmapPixel.h"
#include "../GUIDRV_Geometry.h"
#include "GUIDRV_DCache.h"

namespace {

DCACHE_CONTEXT *Ctx(DEVICE *pDevice) { return (DCACHE_CONTEXT *)pDevice->pDriverContext; }

/* Sends now, or adds to the dirty rectangle while deferred. */
void Touch(DCACHE_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (p->Defer) {
    GUIDRV_DCache__AddDirtyRect(p, x0, y0, x1, y1);
  } else {
    GUIDRV_DCache__SendNow(p, x0, y0, x1, y1);
  }
}

void SendRect(DCACHE_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (p->LowerBitsPerPixel < 9 || p->LowerBitsPerPixel > 16 || x0 > x1 || y0 > y1) {
    return;
  }
  if (y1 > p->ySize - 1) y1 = p->ySize - 1;
  if (x1 > p->xSize - 1) x1 = p->xSize - 1;
  DEVICE *pLower = p->pLower;
  const U8 Mode = GUI_pContext->DrawMode;
  GUI_pContext->DrawMode = LCD_DRAWMODE_NORMAL; /* the rows are plain indices */
  if (p->pfBracket) p->pfBracket(pLower, x0, y0, x1, y1, 1);
  const int n = x1 - x0 + 1;
  const U16 a[2] = {U16(p->paIndex[0]), U16(p->paIndex[1])};
  for (int y = y0; y <= y1; y++) {
    const U8 *pb = p->pCache + size_t(y >> 3) * p->xSize + x0;
    const int Shift = y & 7;
    for (int i = 0; i < n; i++) {
      p->pLineBuffer[i] = a[(pb[i] >> Shift) & 1];
    }
    /* 9 to 16 bits all travel as 16-bit items. */
    pLower->pDeviceApi->pfDrawBitmap(pLower, x0, y, n, 1, 16, 2 * n, (const U8 *)p->pLineBuffer, 0, nullptr);
  }
  if (p->pfBracket) p->pfBracket(pLower, 0, 0, 0, 0, 0);
  GUI_pContext->DrawMode = Mode;
}

void SendRun(DCACHE_CONTEXT *p, int a, int b, int Page) {
  SendRect(p, a, Page * 8, b, Page * 8 + 7);
}

void Flush(DCACHE_CONTEXT *p) {
  if (p->Defer) {
    return; /* deferred: the dirty rectangle waits for the end of the deferral */
  }
  const int x0 = p->DirtyX0, x1 = p->DirtyX1;
  if (x0 <= x1 && p->DirtyY0 <= p->DirtyY1) {
    for (int Page = p->DirtyY0 / 8; Page <= p->DirtyY1 / 8; Page++) {
      const U8 *pc = p->pCache + size_t(Page) * p->xSize;
      const U8 *ps = p->pShadow + size_t(Page) * p->xSize;
      int Start = -1;
      int x = x0;
      while (x <= x1) {
        if (pc[x] != ps[x]) {
          if (Start < 0) Start = x;
          x++;
        } else if (Start >= 0) {
          if (x >= x1 - 1) {
            SendRun(p, Start, x - 1, Page);
            Start = -1;
            x++;
          } else if (pc[x + 2] != ps[x + 2]) {
            x++;
          } else {
            SendRun(p, Start, x + 1, Page);
            Start = -1;
            x += 3;
          }
        } else {
          x++;
        }
      }
      if (Start >= 0) SendRun(p, Start, x1, Page);
    }
  }
  GUIDRV_DCache__ClearDirtyRect(p);
}

LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  return (p->pCache[size_t(y >> 3) * p->xSize + x] >> (y & 7)) & 1;
}

void Put(DCACHE_CONTEXT *p, int x, int y, LCD_PIXELINDEX Index) {
  U8 &b = p->pCache[size_t(y >> 3) * p->xSize + x];
  const U8 m = U8(1u << (y & 7));
  b = (Index & 1) ? U8(b | m) : U8(b & ~m);
}

void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  Put(p, x, y, Index);
  Touch(p, x, y, x, y);
}

void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  const bool Xor = (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) != 0;
  const bool Set = (*GUI_pContext->LCD_pColorIndex & 1) != 0;
  for (int Page = y0 >> 3; Page <= (y1 >> 3); Page++) {
    const int k0 = Page == (y0 >> 3) ? (y0 & 7) : 0;
    const int k1 = Page == (y1 >> 3) ? (y1 & 7) : 7;
    const U8 m = U8(((1u << (k1 - k0 + 1)) - 1) << k0); /* 0xFF: the column covers the byte */
    U8 *pb = p->pCache + size_t(Page) * p->xSize;
    for (int x = x0; x <= x1; x++) {
      if (Xor) {
        pb[x] ^= m;
      } else if (m == 0xFF) {
        pb[x] = Set ? 0xFF : 0x00;
      } else {
        pb[x] = Set ? U8(pb[x] | m) : U8(pb[x] & ~m);
      }
    }
  }
  Touch(p, x0, y0, x1, y1);
}

void DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int Bpp, int BytesPerLine,
                const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  const int Mode = GUI_pContext->DrawMode;
  const bool Xor = (Mode & LCD_DRAWMODE_XOR) != 0;
  const bool Trans = (Mode & LCD_DRAWMODE_TRANS) != 0;
  if (Bpp != 1 && Xor) {
    return; /* XOR is defined for 1-bit sources only */
  }
  const LCD_PIXELINDEX *pT = Bpp <= 8 ? pTrans : nullptr;
  const int xa = x0 + Diff;
  for (int n = 0; n < ySize; n++) {
    const U8 *pLine = pData + size_t(n) * BytesPerLine;
    const int y = y0 + n;
    U8 *pb = p->pCache + size_t(y >> 3) * p->xSize;
    const U8 m = U8(1u << (y & 7));
    for (int k = 0; k < xSize; k++) {
      const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pLine, Diff + k, Bpp);
      if (Xor) {
        if (v) pb[xa + k] ^= m;
        continue;
      }
      if (Trans && v == 0) {
        continue;
      }
      const LCD_PIXELINDEX Index = pT ? pT[v] : v;
      pb[xa + k] = (Index & 1) ? U8(pb[xa + k] | m) : U8(pb[xa + k] & ~m);
    }
  }
  Touch(p, xa, y0, xa + xSize - 1, y0 + ySize - 1);
}

I32 GetDevProp(DEVICE *pDevice, int Index) {
  static const I32 aProp[7] = {1, 2, 1, 1, 0, 0, 0}; /* codes 8 to 14 */
  if (Index >= PROP_BITSPERPIXEL && Index <= PROP_SWAP_XY) {
    return aProp[Index - PROP_BITSPERPIXEL];
  }
  DEVICE *pLower = pDevice->pNext;
  return (pLower && pLower->pDeviceApi->pfGetDevProp) ? pLower->pDeviceApi->pfGetDevProp(pLower, Index) : -1;
}

/* Cache size, index table, line buffer, memory-device table. 1 on failure (nothing kept). */
int Init(DCACHE_CONTEXT *p) {
  if (!p->pLower || !p->pLower->pColorConvApi) {
    return 1;
  }
  /* Worked out in 64 bits; the dirty rectangle holds signed 16-bit coordinates. */
  p->CacheSize = (p->xSize > 0x7FFF || p->ySize > 0x7FFF) ? 0 : GUIDRV__BlockBytes(p->xSize, (p->ySize + 7LL) / 8);
  const int BytesPerPixel = (p->LowerBitsPerPixel + 7) / 8 < 2 ? 2 : (p->LowerBitsPerPixel + 7) / 8;
  const GUI_ALLOC_DATATYPE LineBytes = GUIDRV__BlockBytes(p->xSize, BytesPerPixel);
  if (!p->CacheSize || !LineBytes) {
    return 1;
  }
  p->paIndex = (U32 *)GUI_ALLOC_GetFixedBlock(2 * sizeof(U32));
  if (!p->paIndex) {
    return 1;
  }
  for (int i = 0; i < 2; i++) {
    p->paIndex[i] = p->pLower->pColorConvApi->pfColor2Index(LCD_API_ColorConv_1.pfIndex2Color(LCD_PIXELINDEX(i)));
  }
  p->pLineBuffer = (U16 *)GUI_ALLOC_GetFixedBlock(LineBytes);
  if (!p->pLineBuffer) {
    GUI_ALLOC_FreeFixedBlock(p->paIndex);
    p->paIndex = nullptr;
    return 1;
  }
  p->pMemdev = &GUI_MEMDEV_DEVICE_1;
  return 0;
}

}  // namespace

extern "C" void GUIDRV_DCache_SetMode1bpp(DEVICE *pDevice) {
  DCACHE_CONTEXT *p = GUIDRV_DCache__InitOnce(pDevice);
  if (!p) {
    return;
  }
  p->pfDrawBitmap = DrawBitmap;
  p->pfFillRect = FillRect;
  p->pfGetPixelIndex = GetPixelIndex;
  p->pfSetPixelIndex = SetPixelIndex;
  p->pfGetDevProp = GetDevProp;
  p->pfInit = Init;
  p->pfFlush = Flush;
  p->pfSendRect = SendRect;
  p->BitsPerPixel = 1;
  p->Mode2 = 1;
  p->NumColors = 2;
}
