/*
 * GUIDRV_SLin_Pixel.cpp: pixel access shared by every table of the linear-memory driver.
 *
 * Logical (x, y) maps to physical (c, r) by the orientation (swap first, then the mirrors on
 * the physical axes, over the virtual size); c' = c + XOffset, r' = r + YOffset; the byte is at
 * r' * BytesPerLine + c' / P. Within it: 1 and 2 bits, leftmost pixel in the most significant
 * bits; 4 bits, the even pixel in the low nibble. Indices are masked to the depth.
 */
#include "GUIDRV_SLin_Private.h"

extern "C" {

static SLIN_CONTEXT *_Ready(DEVICE *pDevice) {
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  if (!p || !p->pfReadVMEM || p->BytesPerLine <= 0 || (p->UseCache && !p->pCache)) {
    return nullptr;
  }
  return p;
}

/* Byte address, bit position and physical pixel (offsets included) of logical (x, y); false
 * outside the mapped area. */
static bool _Locate(const SLIN_CONTEXT *p, int x, int y, int Bpp, int Orient, U32 *pAddr, int *pShift, int *pc, int *pr) {
  const int xExt = p->vxSize > p->xSize ? p->vxSize : p->xSize;
  const int yExt = p->vySize > p->ySize ? p->vySize : p->ySize;
  if (x < 0 || y < 0 || x >= xExt || y >= yExt) {
    return false;
  }
  const bool SW = (Orient & ORIENT_SWAP_XY) != 0;
  int c = SW ? y : x, r = SW ? x : y;
  if (Orient & ORIENT_MIRROR_X) { c = (SW ? yExt : xExt) - 1 - c; }
  if (Orient & ORIENT_MIRROR_Y) { r = (SW ? xExt : yExt) - 1 - r; }
  c += p->XOffset;
  r += p->YOffset;
  const int P = 8 / Bpp;
  if (c / P >= p->BytesPerLine) {
    return false;
  }
  *pAddr = U32(r) * U32(p->BytesPerLine) + U32(c / P);
  const int k = c % P;
  *pShift = (Bpp == 4) ? 4 * k : 8 - Bpp * (k + 1);
  *pc = c;
  *pr = r;
  return true;
}

LCD_PIXELINDEX GUIDRV__SLin_GetPixel(DEVICE *pDevice, int x, int y, int Bpp, int Orient) {
  SLIN_CONTEXT *p = _Ready(pDevice);
  U32 Addr;
  int Shift, c, r;
  if (!p || !_Locate(p, x, y, Bpp, Orient, &Addr, &Shift, &c, &r)) {
    return 0;
  }
  return (p->pfReadVMEM(p, Addr) >> Shift) & ((1u << Bpp) - 1);
}

void GUIDRV__SLin_SetPixel(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index, int Bpp, int Orient) {
  SLIN_CONTEXT *p = _Ready(pDevice);
  U32 Addr;
  int Shift, c, r;
  if (!p || !_Locate(p, x, y, Bpp, Orient, &Addr, &Shift, &c, &r)) {
    return;
  }
  const unsigned Mask = (1u << Bpp) - 1;
  U8 b = p->pfReadVMEM(p, Addr);
  b = U8((b & ~(Mask << Shift)) | ((Index & Mask) << Shift));
  GUIDRV__SLin_WriteVMEM(p, Addr, b, c, r);
}

}  // extern "C"
