/*
 * GUIDRV_SLin_Format.h: the pixel-format modules of the linear-memory driver, written once for
 * every depth (1, 2, 4 bits per pixel) and orientation. Each module source exports its tables
 * with SLIN_TABLE. The tables supply pixel access only; drawing is the generic one.
 *
 * Logical (x, y) maps to physical (c, r) by the orientation (swap first, then the mirrors on
 * the physical axes, over the virtual size); c' = c + XOffset, r' = r + YOffset; the byte is at
 * r' * BytesPerLine + c' / P. Within it: 1 and 2 bits, leftmost pixel in the most significant
 * bits; 4 bits, the even pixel in the low nibble. Indices are masked to the depth.
 */
#ifndef GUIDRV_SLIN_FORMAT_H
#define GUIDRV_SLIN_FORMAT_H

#include "GUIDRV_SLin_Private.h"

namespace slin {
namespace {

template <int BPP, int ORIENT>
struct Format {
  static constexpr int P = 8 / BPP;
  static constexpr unsigned MASK = (1u << BPP) - 1;
  static constexpr bool MX = (ORIENT & ORIENT_MIRROR_X) != 0;
  static constexpr bool MY = (ORIENT & ORIENT_MIRROR_Y) != 0;
  static constexpr bool SW = (ORIENT & ORIENT_SWAP_XY) != 0;

  static SLIN_CONTEXT *_Ready(DEVICE *pDevice) {
    SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
    if (!p || !p->pfReadVMEM || p->BytesPerLine <= 0 || (p->UseCache && !p->pCache)) {
      return nullptr;
    }
    return p;
  }

  /* Byte address and bit position of logical (x, y); false outside the mapped area. */
  static bool _Locate(const SLIN_CONTEXT *p, int x, int y, U32 *pAddr, int *pShift, int *pc, int *pr) {
    const int xExt = p->vxSize > p->xSize ? p->vxSize : p->xSize;
    const int yExt = p->vySize > p->ySize ? p->vySize : p->ySize;
    if (x < 0 || y < 0 || x >= xExt || y >= yExt) {
      return false;
    }
    int c = SW ? y : x, r = SW ? x : y;
    if (MX) { c = (SW ? yExt : xExt) - 1 - c; }
    if (MY) { r = (SW ? xExt : yExt) - 1 - r; }
    c += p->XOffset;
    r += p->YOffset;
    if (c / P >= p->BytesPerLine) {
      return false;
    }
    *pAddr = U32(r) * U32(p->BytesPerLine) + U32(c / P);
    const int k = c % P;
    *pShift = (BPP == 4) ? 4 * k : 8 - BPP * (k + 1);
    *pc = c;
    *pr = r;
    return true;
  }

  static LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
    SLIN_CONTEXT *p = _Ready(pDevice);
    U32 Addr;
    int Shift, c, r;
    if (!p || !_Locate(p, x, y, &Addr, &Shift, &c, &r)) {
      return 0;
    }
    return (p->pfReadVMEM(p, Addr) >> Shift) & MASK;
  }

  static void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
    SLIN_CONTEXT *p = _Ready(pDevice);
    U32 Addr;
    int Shift, c, r;
    if (!p || !_Locate(p, x, y, &Addr, &Shift, &c, &r)) {
      return;
    }
    U8 b = p->pfReadVMEM(p, Addr);
    b = U8((b & ~(MASK << Shift)) | ((Index & MASK) << Shift));
    GUIDRV__SLin_WriteVMEM(p, Addr, b, c, r);
  }

  static I32 GetDevProp(DEVICE *pDevice, int Index) {
    switch (Index) {
    case PROP_BITSPERPIXEL: return BPP;
    case PROP_NUMCOLORS: return 1 << BPP;
    case PROP_MIRROR_X: return MX ? 1 : 0;
    case PROP_MIRROR_Y: return MY ? 1 : 0;
    case PROP_SWAP_XY: return SW ? 1 : 0;
    }
    return GUIDRV__SLin_GetDevProp(pDevice, Index);
  }

  static void *GetDevData(DEVICE *, int Index) {
    if (Index == DATA_MEMDEV) {
      return (void *)(BPP == 1 ? &GUI_MEMDEV_DEVICE_1 : &GUI_MEMDEV_DEVICE_8);
    }
    return nullptr;
  }

  static constexpr DEVICE_API MakeApi() {
    return DEVICE_API{
      0,
      GUIDRV__NoOpt_DrawBitmap,
      GUIDRV__NoOpt_DrawHLine,
      GUIDRV__NoOpt_DrawVLine,
      GUIDRV__NoOpt_FillRect,
      GetPixelIndex,
      SetPixelIndex,
      GUIDRV__NoOpt_XorPixel,
      GUIDRV__SLin_SetOrg,
      GUIDRV__SLin_GetDevFunc,
      GetDevProp,
      GetDevData,
      GUIDRV__SLin_GetRect,
    };
  }
};

}  // namespace
}  // namespace slin

#endif

/* One exported table. */
#define SLIN_TABLE(NAME, BPP, ORIENT) extern "C" const DEVICE_API NAME = slin::Format<BPP, ORIENT>::MakeApi();
