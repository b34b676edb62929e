/*
 * GUIDRV_SLin_Format.h: the pixel-format modules of the linear-memory driver, written once for
 * every depth (1, 2, 4 bits per pixel) and orientation. Each module source exports its tables
 * with SLIN_TABLE. The tables supply pixel access only; drawing is the generic one.
 *
 * Logical (x, y) maps to physical (c, r) by the orientation (swap first, then the mirrors on
 * the physical axes, over the virtual size); c' = c + XOffset, r' = r + YOffset; the byte is at
 * r' * BytesPerLine + c' / P. Within it: 1 and 2 bits, leftmost pixel in the most significant
 * bits; 4 bits, the even pixel in the low nibble. Indices are masked to the depth. The pixel
 * code itself is shared by all tables (GUIDRV_SLin_Pixel.cpp); a table binds depth and
 * orientation.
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

  static LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
    return GUIDRV__SLin_GetPixel(pDevice, x, y, BPP, ORIENT);
  }

  static void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
    GUIDRV__SLin_SetPixel(pDevice, x, y, Index, BPP, ORIENT);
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
