/*
 * GUIDRV_DCache: core of the display cache: context with the lower device, the device table
 * (drawing through the mode's slots, everything else through the lower device), FUNC_INIT
 * (lower device first, then the mode's tables, the cache and its shadow), dirty rectangle,
 * cache control and FUNC_EXIT.
 */
#include "GUIDRV_DCache_Private.h"

namespace {

// Puts a cache in front of the next device in the chain and keeps a second buffer, the shadow,
// holding what was last passed on. Drawing calls enter through the device table, are dropped
// unless Ready finds cache, shadow and lower device, are clipped to the display, and then run
// through function pointers the display mode put in the context. GUIDRV_DCache__InitOnce must come
// first, since it creates the context; Init then sizes and allocates the buffers. The modes report
// changes with GUIDRV_DCache__AddDirtyRect, and sending ends in GUIDRV_DCache__ClearDirtyRect or
// GUIDRV_DCache__SendNow, which bring the shadow up to date.
DCACHE_CONTEXT *Ctx(DEVICE *pDevice) { return pDevice ? (DCACHE_CONTEXT *)pDevice->pDriverContext : nullptr; }

/* Context ready for drawing: initialised with a lower device. */
DCACHE_CONTEXT *Ready(DEVICE *pDevice) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  return (p && p->pCache && p->pShadow && p->pLower) ? p : nullptr;
}

// Inverted limits mark an empty rectangle: the first rectangle added replaces all four sides, and
// UpdateShadow returns at once because x0 > x1.
void EmptyDirty(DCACHE_CONTEXT *p) {
  p->DirtyX0 = p->DirtyY0 = 0x7FFF;
  p->DirtyX1 = p->DirtyY1 = -1;
}

// Corners are inclusive and changed in place. A rectangle wholly outside ends up inverted, which
// gives false: x from -1 to -1 becomes 0 to -1.
bool Clip(DCACHE_CONTEXT *p, int *x0, int *y0, int *x1, int *y1) {
  if (*x0 < 0) *x0 = 0;
  if (*y0 < 0) *y0 = 0;
  if (*x1 > p->xSize - 1) *x1 = p->xSize - 1;
  if (*y1 > p->ySize - 1) *y1 = p->ySize - 1;
  return *x0 <= *x1 && *y0 <= *y1;
}

void LowerLock(DEVICE *pLower, int x0, int y0, int x1, int y1, int OnOff) {
  (void)x0; (void)y0; (void)x1; (void)y1;
  DEVICE *p = pLower;
  // The lookup may move p to a device further down the chain, so the function found is called with
  // p, not with pLower.
  DEVFUNC_CONTROLCACHE pf = (DEVFUNC_CONTROLCACHE)pLower->pDeviceApi->pfGetDevFunc(&p, FUNC_CONTROLCACHE);
  if (pf) {
    pf(p, OnOff ? CACHE_LOCK : CACHE_UNLOCK);
  }
}

void FreeAll(DCACHE_CONTEXT *p) {
  GUI_ALLOC_FreeFixedBlock(p->paIndex);
  GUI_ALLOC_FreeFixedBlock(p->pLineBuffer);
  GUI_ALLOC_FreeFixedBlock(p->pCache);
  GUI_ALLOC_FreeFixedBlock(p->pShadow);
  p->paIndex = nullptr;
  p->pLineBuffer = nullptr;
  p->pCache = p->pShadow = nullptr;
}

/* ---- Device table ---- */

void DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
  DCACHE_CONTEXT *p = Ready(pDevice);
  if (!p || !pData || xSize <= 0 || ySize <= 0) {
    return;
  }
  switch (BitsPerPixel) {
  case 1: case 2: case 4: case 8: case 16: case 32: break;
  default: return;
  }
  // Stays 1 from 8 bits per pixel up, which makes NewDiff 0 there.
  const int PixPerByte = BitsPerPixel < 8 ? 8 / BitsPerPixel : 1;
  int xl = x0 + Diff, xr = x0 + Diff + xSize - 1, yt = y0, yb = y0 + ySize - 1;
  if (!Clip(p, &xl, &yt, &xr, &yb)) {
    return;
  }
  pData += (size_t)(yt - y0) * BytesPerLine;
  // Pixels to skip in each row, counted from the byte pData points to. With 1 bit per pixel, x0 =
  // -10, Diff = 2 and xSize = 20, the visible part is 0 to 11 and Skip is 10: one whole byte, and
  // NewDiff = 2.
  const int Skip = Diff + (xl - (x0 + Diff));
  pData += (size_t)(Skip / PixPerByte) * (BitsPerPixel < 8 ? 1 : BitsPerPixel / 8);
  const int NewDiff = Skip % PixPerByte;
  // The first pixel lands at x plus NewDiff, so NewDiff is taken off xl: in the example -2 + 2 =
  // 0.
  p->pfDrawBitmap(pDevice, xl - NewDiff, yt, xr - xl + 1, yb - yt + 1, BitsPerPixel, BytesPerLine, pData,
                  NewDiff, pTrans);
}

void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  DCACHE_CONTEXT *p = Ready(pDevice);
  if (p && Clip(p, &x0, &y0, &x1, &y1)) {
    p->pfFillRect(pDevice, x0, y0, x1, y1);
  }
}

void DrawHLine(DEVICE *pDevice, int x0, int y, int x1) { pDevice->pDeviceApi->pfFillRect(pDevice, x0, y, x1, y); }
void DrawVLine(DEVICE *pDevice, int x, int y0, int y1) { pDevice->pDeviceApi->pfFillRect(pDevice, x, y0, x, y1); }

LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
  DCACHE_CONTEXT *p = Ready(pDevice);
  // Copies of the position form a rectangle of one pixel, so Clip serves as the bounds check.
  int x1 = x, y1 = y;
  return (p && Clip(p, &x, &y, &x1, &y1)) ? p->pfGetPixelIndex(pDevice, x, y) : 0;
}

void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  DCACHE_CONTEXT *p = Ready(pDevice);
  int x1 = x, y1 = y;
  if (p && Clip(p, &x, &y, &x1, &y1)) {
    p->pfSetPixelIndex(pDevice, x, y, Index);
  }
}

void XorPixel(DEVICE *pDevice, int x, int y) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  pApi->pfSetPixelIndex(pDevice, x, y, pApi->pfGetPixelIndex(pDevice, x, y) ^ GUI__GetIndexMask(pDevice));
}

void SetOrg(DEVICE *pDevice, int x, int y) {
  DEVICE *pLower = pDevice->pNext;
  if (pLower && pLower->pDeviceApi->pfSetOrg) {
    pLower->pDeviceApi->pfSetOrg(pLower, x, y);
  }
}

int Init(DEVICE *pDevice) {
  DCACHE_CONTEXT *p = GUIDRV_DCache__InitOnce(pDevice);
  if (!p || !p->pLower || !p->pfInit) {
    return 1;
  }
  // Drops the buffers of an earlier initialisation; until new ones exist, Ready refuses all
  // drawing.
  FreeAll(p);
  DEVICE *pl = p->pLower;
  // The lower device is initialised before its size and colour depth are read below.
  DEVFUNC_INIT pfLowerInit = (DEVFUNC_INIT)pl->pDeviceApi->pfGetDevFunc(&pl, FUNC_INIT);
  if (pfLowerInit && pfLowerInit(pl)) {
    return 1;
  }
  const DEVICE_API *pApi = p->pLower->pDeviceApi;
  p->xSize = p->vxSize = pApi->pfGetDevProp(p->pLower, PROP_XSIZE);
  p->ySize = p->vySize = pApi->pfGetDevProp(p->pLower, PROP_YSIZE);
  p->LowerBitsPerPixel = pApi->pfGetDevProp(p->pLower, PROP_BITSPERPIXEL);
  if (!GUI__SizesFit(p->xSize, p->ySize, p->vxSize, p->vySize) || p->pfInit(p)) {
    FreeAll(p);
    return 1;
  }
  p->pCache = p->CacheSize ? (U8 *)GUI_ALLOC_GetFixedBlock(p->CacheSize) : nullptr;
  p->pShadow = p->pCache ? (U8 *)GUI_ALLOC_GetFixedBlock(p->CacheSize) : nullptr;
  // One test covers both buffers, as the shadow is only requested once the cache exists. A
  // CacheSize of 0 fails here too.
  if (!p->pShadow) {
    FreeAll(p);
    return 1;
  }
  GUI__pfMemset(p->pCache, 0, p->CacheSize);
  GUI__pfMemset(p->pShadow, 0, p->CacheSize);
  EmptyDirty(p);
  p->Defer = 0;
  return 0;
}

void Exit(DEVICE *pDevice) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  if (p) {
    // The buffers go first because their pointers live in the context.
    FreeAll(p);
    GUI_ALLOC_FreeFixedBlock(p);
    pDevice->pDriverContext = nullptr;
  }
}

int ControlCache(DEVICE *pDevice, int Cmd) {
  DCACHE_CONTEXT *p = Ready(pDevice);
  if (!p) {
    return 1;
  }
  switch (Cmd) {
  case CACHE_LOCK: p->Defer = 1; return 0;
  // Defer is cleared before the flush, whereas CACHE_FLUSH leaves it as it is.
  case CACHE_UNLOCK: p->Defer = 0; p->pfFlush(p); return 0;
  case CACHE_FLUSH: p->pfFlush(p); return 0;
  }
  return 1;
}

GUI_DEVFUNC GetDevFunc(DEVICE **ppDevice, int Index) {
  switch (Index) {
  case FUNC_INIT: return (GUI_DEVFUNC)Init;
  case FUNC_EXIT: return (GUI_DEVFUNC)Exit;
  case FUNC_CONTROLCACHE: return (GUI_DEVFUNC)ControlCache;
  }
  DEVICE *pLower = (*ppDevice)->pNext;
  if (!pLower || !pLower->pDeviceApi->pfGetDevFunc) {
    return nullptr;
  }
  *ppDevice = pLower;
  // The caller's device pointer has moved along with the lookup, so it matches the function
  // returned.
  return pLower->pDeviceApi->pfGetDevFunc(ppDevice, Index);
}

I32 GetDevProp(DEVICE *pDevice, int Index) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  if (p && p->pfGetDevProp) {
    return p->pfGetDevProp(pDevice, Index);
  }
  DEVICE *pLower = pDevice->pNext;
  return pLower ? pLower->pDeviceApi->pfGetDevProp(pLower, Index) : -1;
}

void *GetDevData(DEVICE *pDevice, int Index) {
  DCACHE_CONTEXT *p = Ctx(pDevice);
  return (p && Index == DATA_MEMDEV) ? (void *)p->pMemdev : nullptr;
}

void GetRect(DEVICE *pDevice, RECT16 *pRect) {
  DCACHE_CONTEXT *p = Ready(pDevice);
  pRect->x0 = 0;
  pRect->y0 = 0;
  // Without a ready context the result is the empty rectangle 0, 0, -1, -1.
  pRect->x1 = I16(p ? p->xSize - 1 : -1);
  pRect->y1 = I16(p ? p->ySize - 1 : -1);
}

}  // namespace

extern "C" {

const DEVICE_API GUIDRV_DCache_API = {
  0, DrawBitmap, DrawHLine, DrawVLine, FillRect, GetPixelIndex, SetPixelIndex, XorPixel,
  SetOrg, GetDevFunc, GetDevProp, GetDevData, GetRect,
};

DCACHE_CONTEXT *GUIDRV_DCache__InitOnce(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    DCACHE_CONTEXT *p = (DCACHE_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(DCACHE_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(*p));
    p->pDevice = pDevice;
    // Set only when the context is created, so later calls keep a replacement.
    p->pfBracket = LowerLock;
    EmptyDirty(p);
    pDevice->pDriverContext = p;
  }
  DCACHE_CONTEXT *p = Ctx(pDevice);
  // Read again on every call, so a lower device linked after the first call is picked up.
  p->pLower = pDevice->pNext;
  if (p->pLower) {
    p->LowerBitsPerPixel = p->pLower->pDeviceApi->pfGetDevProp(p->pLower, PROP_BITSPERPIXEL);
  }
  return p;
}

void GUIDRV_DCache__AddDirtyRect(DCACHE_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (x0 < p->DirtyX0) p->DirtyX0 = I16(x0);
  if (y0 < p->DirtyY0) p->DirtyY0 = I16(y0);
  if (x1 > p->DirtyX1) p->DirtyX1 = I16(x1);
  if (y1 > p->DirtyY1) p->DirtyY1 = I16(y1);
}

/* The shadow holds the same layout as the cache: byte (y / 8) * xSize + x. */
static void UpdateShadow(DCACHE_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (!p->pCache || x0 > x1 || y0 > y1) {
    return;
  }
  for (int Page = y0 / 8; Page <= y1 / 8; Page++) {
    // One byte covers eight rows of a column. With xSize 128 and x0 = 10, page 1 starts at offset
    // 138.
    const size_t Off = size_t(Page) * p->xSize + x0;
    GUI__pfMemcpy(p->pShadow + Off, p->pCache + Off, size_t(x1 - x0 + 1));
  }
}

void GUIDRV_DCache__ClearDirtyRect(DCACHE_CONTEXT *p) {
  // Must run before EmptyDirty, which wipes the limits it copies by.
  UpdateShadow(p, p->DirtyX0, p->DirtyY0, p->DirtyX1, p->DirtyY1);
  EmptyDirty(p);
}

void GUIDRV_DCache__SendNow(DCACHE_CONTEXT *p, int x0, int y0, int x1, int y1) {
  // The shadow keeps the previous content until pfSendRect returns. The dirty rectangle is not
  // changed here.
  p->pfSendRect(p, x0, y0, x1, y1);
  UpdateShadow(p, x0, y0, x1, y1);
}

}  // extern "C"
