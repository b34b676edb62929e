/*
 * GUIDRV_Geometry.h: what the driver family cores answer alike about a device's visible and
 * virtual size. CONTEXT is a family's context record with the fields xSize, ySize, vxSize and
 * vySize; a null context (not created yet) answers 0 sizes and an empty rectangle. Buffer
 * sizes are worked out in 64 bits and refused when they do not fit (GUIDRV__BlockBytes). Inline,
 * so the families share the code without exporting it.
 */
#ifndef GUIDRV_GEOMETRY_H
#define GUIDRV_GEOMETRY_H

#include "GUI_Core.h"
#include "LCD.h"
#include "LCD_Private.h"

/* Bytes of a buffer of a times b times c bytes, worked out in 64 bits: 0 (refuse it) when a
 * factor is not positive or the product exceeds the largest block a driver takes, 2^31 - 1
 * bytes, so that every offset into the block fits a signed 32-bit value. */
static inline GUI_ALLOC_DATATYPE GUIDRV__BlockBytes(long long a, long long b = 1, long long c = 1) {
  const long long kMax = 0x7FFFFFFFLL;
  if (a <= 0 || b <= 0 || c <= 0 || a > kMax || b > kMax || c > kMax || a * b > kMax || a * b * c > kMax) {
    return 0;
  }
  return GUI_ALLOC_DATATYPE(a * b * c);
}

/* Sizes a driver can serve: the core's rectangles (RECT16) hold signed 16-bit coordinates, so
 * visible sizes are 1 to 32767 and virtual sizes 0 (not set) to 32767. */
template <class CONTEXT>
static inline bool GUIDRV__SizesFit(const CONTEXT *p) {
  return p->xSize > 0 && p->ySize > 0 && p->xSize <= 0x7FFF && p->ySize <= 0x7FFF && p->vxSize >= 0 &&
         p->vySize >= 0 && p->vxSize <= 0x7FFF && p->vySize <= 0x7FFF;
}

/* PROP_XSIZE/YSIZE/VXSIZE/VYSIZE and PROP_CODE10/11; -1 for every other property. */
template <class CONTEXT>
static inline I32 GUIDRV__GetSizeProp(const CONTEXT *p, int Index) {
  switch (Index) {
  case PROP_XSIZE: return p ? p->xSize : 0;
  case PROP_YSIZE: return p ? p->ySize : 0;
  case PROP_VXSIZE: return p ? p->vxSize : 0;
  case PROP_VYSIZE: return p ? p->vySize : 0;
  case PROP_CODE10:
  case PROP_CODE11: return 1;
  }
  return -1;
}

/* The virtual area, from 0, 0. */
template <class CONTEXT>
static inline void GUIDRV__GetVirtualRect(const CONTEXT *p, RECT16 *pRect) {
  pRect->x0 = 0;
  pRect->y0 = 0;
  pRect->x1 = I16(p ? p->vxSize - 1 : -1);
  pRect->y1 = I16(p ? p->vySize - 1 : -1);
}

/* FUNC_SETSIZE: the visible size; a virtual size not set yet becomes the same. */
template <class CONTEXT>
static inline void GUIDRV__StoreSize(CONTEXT *p, int xSize, int ySize) {
  if (!p) {
    return;
  }
  p->xSize = xSize;
  p->ySize = ySize;
  if (p->vxSize == 0) {
    p->vxSize = xSize;
  }
  if (p->vySize == 0) {
    p->vySize = ySize;
  }
}

/* FUNC_SETVSIZE. */
template <class CONTEXT>
static inline void GUIDRV__StoreVSize(CONTEXT *p, int vxSize, int vySize) {
  if (p) {
    p->vxSize = vxSize;
    p->vySize = vySize;
  }
}

/* SetOrg of a controller without a start address: the application's callback moves it. */
static inline void GUIDRV__SetOrgByCallback(DEVICE *pDevice, int x, int y) {
  SETORG_INFO Info;
  Info.xPos = x;
  Info.yPos = y;
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_SETORG, &Info);
}

#endif
