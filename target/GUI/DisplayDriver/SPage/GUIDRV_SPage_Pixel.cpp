/*
 * GUIDRV_SPage_Pixel.cpp: what every pixel-format table of the page-organised driver shares,
 * written once with the table's format (depth, cache, orientation, how bytes are read and
 * written) as data: clipping, pixel mapping, pixel access, the answers and FUNC_INIT. The
 * tables themselves (GUIDRV_SPage_Format.h) only bind a format and, for own drawing, add their
 * rectangle and bitmap code.
 */
#include "GUIDRV_SPage_Private.h"
#include "../GUIDRV_Geometry.h"

extern "C" {

static int _Max(int a, int b) { return a > b ? a : b; }
static int _Min(int a, int b) { return a < b ? a : b; }

// Gate for pixel access and drawing: callers treat null as nothing to do. A cached table also
// needs pCache, which only a successful FUNC_INIT sets, so drawing before that has no effect.
SPAGE_CONTEXT *GUIDRV__SPage_Ready(DEVICE *pDevice, int Cached) {
  SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)pDevice->pDriverContext;
  if (!p || !GUIDRV__SPage_HasBusAndAdapter(p, Cached) || (Cached && !p->pCache)) {
    return nullptr;
  }
  return p;
}

// Gives the inclusive logical rectangle that can be mapped to memory; an empty one has x1 < x0 or
// y1 < y0. The mirrors act on the physical axes, so with x and y swapped it is ORIENT_MIRROR_Y
// that mirrors logical x.
void GUIDRV__SPage_GetClip(const SPAGE_CONTEXT *p, const SPAGE_FORMAT *pFmt, SPAGE_CLIP *pClip) {
  const int SW = pFmt->Orient & ORIENT_SWAP_XY;
  const bool mxl = (pFmt->Orient & (SW ? ORIENT_MIRROR_Y : ORIENT_MIRROR_X)) != 0; /* logical x mirrored */
  const bool myl = (pFmt->Orient & (SW ? ORIENT_MIRROR_X : ORIENT_MIRROR_Y)) != 0;
  int xlo = 0, ylo = 0;
  // Mirroring subtracts from the visible size, so a coordinate beyond it would give a negative
  // column or row. Only an unmirrored axis may reach into the virtual size.
  int xhi = mxl ? p->xSize : _Max(p->xSize, p->vxSize);
  int yhi = myl ? p->ySize : _Max(p->ySize, p->vySize);
  if (pFmt->Cached) {
    const int w = p->BytesPerPage;
    // Rows the cache can hold once the first ComOffset rows are set aside.
    const int h = p->NumPages * (8 / pFmt->Bpp) - p->ComOffset;
    const int lx = SW ? h : w;
    const int ly = SW ? w : h;
    // On a mirrored axis the low coordinates map to the high columns or rows, so a short cache
    // cuts off the low end. With 8 pages at 1 bit, ComOffset 4 and ySize 64, h is 60: mirrored y
    // starts at 4, which maps to row 59, the last one held.
    if (mxl) { xlo = _Max(xlo, p->xSize - lx); } else { xhi = _Min(xhi, lx); }
    if (myl) { ylo = _Max(ylo, p->ySize - ly); } else { yhi = _Min(yhi, ly); }
  }
  pClip->x0 = xlo;
  pClip->y0 = ylo;
  pClip->x1 = xhi - 1;
  pClip->y1 = yhi - 1;
}

U8 GUIDRV__SPage_ReadByte(SPAGE_CONTEXT *p, int Col, int Page, const SPAGE_FORMAT *pFmt) {
  if (pFmt->Cached) {
    return GUIDRV__SPage_ReadCache(p, Col, Page);
  }
  if (pFmt->ReadVia == SPAGE_READ_DUMMIES) {
    U8 aBuf[8];
    // The wanted byte follows the dummies, so it is the last one read: one dummy means two bytes
    // read and aBuf[1] returned. The count is kept within aBuf.
    int n = p->NumDummyReads + 1;
    if (n < 1) { n = 1; }
    if (n > int(sizeof(aBuf))) { n = int(sizeof(aBuf)); }
    p->pfSetAddrR(p, Col, Page);
    p->Port.pfReadM8_A1(aBuf, n);
    return aBuf[n - 1];
  }
  return p->pfReadVMem(p, Col, Page);
}

void GUIDRV__SPage_WriteByte(SPAGE_CONTEXT *p, int Col, int Page, U8 Data, const SPAGE_FORMAT *pFmt) {
  if (pFmt->Cached) {
    // Equality with the cache alone is not enough: a byte whose sent bit is clear must still go
    // out.
    if (GUIDRV__SPage_CacheHolds(p, Col, Page, Data)) {
      return; /* the display already shows it */
    }
    // Must come before MarkSent, which copies the byte from pCache to pShown. While locked, this
    // call also records the dirty column, and the display write is left to a later flush.
    GUIDRV__SPage_WriteCache(p, Col, Page, Data);
    if (p->CacheLocked) {
      return;
    }
    GUIDRV__SPage_MarkSent(p, Col, Page, 1);
  }
  if (pFmt->WriteVia == SPAGE_WRITE_VMEM) {
    p->pfWriteVMem(p, Col, Page, Data);
  } else {
    p->pfSetAddrW(p, Col, Page);
    if (pFmt->WriteVia == SPAGE_WRITE_ADDR_WRITE) {
      p->pfWrite(p, Data);
    } else {
      p->Port.pfWrite8_A1(Data);
    }
  }
}

/* Column, page and bit position of a logical pixel; false outside the mapped area. */
static bool _Locate(const SPAGE_CONTEXT *p, const SPAGE_FORMAT *pFmt, int x, int y, int *pCol, int *pPage, int *pShift) {
  SPAGE_CLIP c;
  GUIDRV__SPage_GetClip(p, pFmt, &c);
  if (x < c.x0 || x > c.x1 || y < c.y0 || y > c.y1) {
    return false;
  }
  const int SW = pFmt->Orient & ORIENT_SWAP_XY;
  int Col = SW ? y : x;
  int Row = SW ? x : y;
  if (pFmt->Orient & ORIENT_MIRROR_X) { Col = (SW ? p->ySize : p->xSize) - 1 - Col; }
  if (pFmt->Orient & ORIENT_MIRROR_Y) { Row = (SW ? p->xSize : p->ySize) - 1 - Row; }
  // Not negative, because the clip keeps Row at 0 or above and GUIDRV_SPage_Config refuses
  // negative offsets. At 2 bits per pixel, Row 5 with ComOffset 2 gives r = 7, so page 1 and shift
  // 6.
  const unsigned r = unsigned(Row + p->ComOffset);
  const unsigned P = 8u / unsigned(pFmt->Bpp);
  *pCol = Col;
  *pPage = int(r / P);
  *pShift = int(r % P) * pFmt->Bpp;
  return true;
}

LCD_PIXELINDEX GUIDRV__SPage_GetPixel(DEVICE *pDevice, int x, int y, const SPAGE_FORMAT *pFmt) {
  SPAGE_CONTEXT *p = GUIDRV__SPage_Ready(pDevice, pFmt->Cached);
  int Col, Page, Shift;
  if (!p || !_Locate(p, pFmt, x, y, &Col, &Page, &Shift)) {
    return 0;
  }
  return (GUIDRV__SPage_ReadByte(p, Col, Page, pFmt) >> Shift) & ((1u << pFmt->Bpp) - 1);
}

// Read, modify, write: the byte also holds neighbouring pixels, which must survive.
void GUIDRV__SPage_SetPixel(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index, const SPAGE_FORMAT *pFmt) {
  SPAGE_CONTEXT *p = GUIDRV__SPage_Ready(pDevice, pFmt->Cached);
  int Col, Page, Shift;
  if (!p || !_Locate(p, pFmt, x, y, &Col, &Page, &Shift)) {
    return;
  }
  const unsigned Mask = (1u << pFmt->Bpp) - 1;
  U8 b = GUIDRV__SPage_ReadByte(p, Col, Page, pFmt);
  // At 2 bits per pixel with Shift 4, storing index 1 in 0xFF clears 0x30 and sets 0x10, giving
  // 0xDF.
  b = U8((b & ~(Mask << Shift)) | ((Index & Mask) << Shift));
  GUIDRV__SPage_WriteByte(p, Col, Page, b, pFmt);
}

// Works through the device's own table, so depth, orientation and cache are those of that table.
// Applying it twice restores the pixel.
void GUIDRV__SPage_XorPixel(DEVICE *pDevice, int x, int y) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  LCD_PIXELINDEX Mask = LCD_PIXELINDEX((1u << pApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL)) - 1);
  if (pDevice->pColorConvApi && pDevice->pColorConvApi->pfGetIndexMask) {
    // The colour conversion's mask, where there is one, replaces the one derived from the depth.
    Mask = pDevice->pColorConvApi->pfGetIndexMask();
  }
  pApi->pfSetPixelIndex(pDevice, x, y, pApi->pfGetPixelIndex(pDevice, x, y) ^ Mask);
}

I32 GUIDRV__SPage_FormatProp(DEVICE *pDevice, int Index, const SPAGE_FORMAT *pFmt) {
  switch (Index) {
  case PROP_BITSPERPIXEL: return pFmt->Bpp;
  case PROP_NUMCOLORS: return 1 << pFmt->Bpp;
  case PROP_MIRROR_X: return (pFmt->Orient & ORIENT_MIRROR_X) ? 1 : 0;
  case PROP_MIRROR_Y: return (pFmt->Orient & ORIENT_MIRROR_Y) ? 1 : 0;
  case PROP_SWAP_XY: return (pFmt->Orient & ORIENT_SWAP_XY) ? 1 : 0;
  }
  return GUIDRV__SPage_GetDevProp(pDevice, Index);
}

void *GUIDRV__SPage_GetDevData(DEVICE *pDevice, int Index) {
  if (Index == DATA_MEMDEV) {
    // Depths of 2 and 4 bits share the 8-bit memory device.
    const bool One = pDevice->pDeviceApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL) == 1;
    return (void *)(One ? &GUI_MEMDEV_DEVICE_1 : &GUI_MEMDEV_DEVICE_8);
  }
  return nullptr;
}

/* FUNC_INIT: 1 without a context, a bus or a controller adapter, or when the cache cannot be
 * had (nothing is then kept); otherwise the result of CMD_INIT. Depth and orientation come from
 * the device's own answers. */
static int _Init(DEVICE *pDevice, bool Cached) {
  SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)pDevice->pDriverContext;
  if (!p || !GUIDRV__SPage_HasBusAndAdapter(p, Cached) || !GUIDRV__SizesFit(p)) {
    return 1;
  }
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  const int Bpp = pApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL);
  p->BitsPerPixel = Bpp;
  if (Cached) {
    const bool Swap = pApi->pfGetDevProp(pDevice, PROP_SWAP_XY) == 1;
    const bool MirrorX = pApi->pfGetDevProp(pDevice, PROP_MIRROR_X) == 1;
    const bool MirrorY = pApi->pfGetDevProp(pDevice, PROP_MIRROR_Y) == 1;
    /* Logical extents: visible size on a mirrored axis, else the larger of visible and virtual. */
    const bool mxl = Swap ? MirrorY : MirrorX;
    const bool myl = Swap ? MirrorX : MirrorY;
    const int xExt = mxl ? p->xSize : _Max(p->xSize, p->vxSize);
    const int yExt = myl ? p->ySize : _Max(p->ySize, p->vySize);
    // The cache is laid out in physical columns and rows, so swapped tables exchange the extents:
    // 128 x 64 logical at 1 bit with ComOffset 0 becomes 64 columns by 16 pages. A repeated init
    // replaces the old cache and forgets what was sent.
    if (GUIDRV__SPage_AllocCache(p, Swap ? yExt : xExt, Swap ? xExt : yExt, Bpp)) {
      return 1;
    }
  }
  return GUIDRV__SPage_Init(pDevice);
}

static int _InitCached(DEVICE *pDevice) { return _Init(pDevice, true); }
static int _InitUncached(DEVICE *pDevice) { return _Init(pDevice, false); }

GUI_DEVFUNC GUIDRV__SPage_GetDevFuncCached(DEVICE **ppDevice, int Index) {
  if (Index == FUNC_INIT) {
    return (GUI_DEVFUNC)_InitCached;
  }
  // Only cached tables answer this here; the uncached variant passes the query on to the shared
  // function.
  if (Index == FUNC_CONTROLCACHE) {
    return (GUI_DEVFUNC)GUIDRV__SPage_ControlCache;
  }
  return GUIDRV__SPage_GetDevFunc(ppDevice, Index);
}

GUI_DEVFUNC GUIDRV__SPage_GetDevFuncUncached(DEVICE **ppDevice, int Index) {
  if (Index == FUNC_INIT) {
    return (GUI_DEVFUNC)_InitUncached;
  }
  return GUIDRV__SPage_GetDevFunc(ppDevice, Index);
}

}  // extern "C"
