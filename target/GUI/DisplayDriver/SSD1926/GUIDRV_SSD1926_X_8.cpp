/*
 * GUIDRV_SSD1926_X_8.cpp: SSD1926 at 8 bits per pixel, pixel access in seven orientations
 * (swap first, then the mirrors on the physical axes, over the virtual size); drawing is the
 * generic one. A pixel is written with a byte address phase and one item.
 */
#include "GUIDRV_SSD1926_Private.h"

namespace {

// ORIENT is a set of ORIENT_ flags fixed at compile time, so each orientation gets its own
// functions and the mapping needs no run-time state.
template <int ORIENT>
struct Orient {
  static constexpr bool MX = (ORIENT & ORIENT_MIRROR_X) != 0;
  static constexpr bool MY = (ORIENT & ORIENT_MIRROR_Y) != 0;
  static constexpr bool SW = (ORIENT & ORIENT_SWAP_XY) != 0;

  // Turns a logical position into a byte address. When it returns false, *pAddr is left unset and
  // must not be used.
  static bool _Locate(const SSD1926_CONTEXT *p, int x, int y, U32 *pAddr) {
    int xExt, yExt;
    GUIDRV__SSD1926_GetExtent(p, &xExt, &yExt);
    if (x < 0 || y < 0 || x >= xExt || y >= yExt) {
      return false;
    }
    int c = SW ? y : x, r = SW ? x : y;
    // After a swap the physical columns run over yExt, so the mirror must use that size. With yExt
    // 320, swap and mirror X, logical (10, 20) gives c = 20, then 320 - 1 - 20 = 299, and r = 10.
    if (MX) { c = (SW ? yExt : xExt) - 1 - c; }
    if (MY) { r = (SW ? xExt : yExt) - 1 - r; }
    *pAddr = U32((r + p->YOffset) * p->BytesPerLine + c + p->XOffset);
    return true;
  }

  static LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
    SSD1926_CONTEXT *p = GUIDRV__SSD1926_Ready(pDevice);
    U32 Addr;
    if (!p || !_Locate(p, x, y, &Addr)) {
      return 0;
    }
    return p->pfReadByte(p, Addr);
  }

  static void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
    SSD1926_CONTEXT *p = GUIDRV__SSD1926_Ready(pDevice);
    U32 Addr;
    if (!p || !_Locate(p, x, y, &Addr)) {
      return;
    }
    p->pfSetByteAddr(p, Addr);
    // The byte goes into the half that its address selects: 0x5A is sent as 0x5A00 at an even
    // address and as 0x005A at an odd one. It goes straight to the port, past the line buffer, so
    // no flush follows.
    p->Port.pfWrite16_A1((Addr & 1) ? U16(Index & 0xFF) : U16((Index & 0xFF) << 8));
  }

  static I32 GetDevProp(DEVICE *pDevice, int Index) {
    switch (Index) {
    case PROP_BITSPERPIXEL: return 8;
    case PROP_NUMCOLORS: return 256;
    case PROP_MIRROR_X: return MX ? 1 : 0;
    case PROP_MIRROR_Y: return MY ? 1 : 0;
    case PROP_SWAP_XY: return SW ? 1 : 0;
    }
    return GUIDRV__SSD1926_GetDevProp(pDevice, Index);
  }

  static void *GetDevData(DEVICE *, int Index) {
    return Index == DATA_MEMDEV ? (void *)&GUI_MEMDEV_DEVICE_8 : nullptr;
  }

  // Being constexpr, it lets the tables below be filled in before any run-time initialisation. The
  // entries go by position and must keep the order of DEVICE_API.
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
      GUIDRV__SSD1926_SetOrg,
      GUIDRV__SSD1926_GetDevFunc,
      GetDevProp,
      GetDevData,
      GUIDRV__SSD1926_GetRect,
    };
  }
};

}  // namespace

extern "C" const DEVICE_API GUIDRV_SSD1926_OX_8_API = Orient<1>::MakeApi();
extern "C" const DEVICE_API GUIDRV_SSD1926_OY_8_API = Orient<2>::MakeApi();
extern "C" const DEVICE_API GUIDRV_SSD1926_OXY_8_API = Orient<3>::MakeApi();
extern "C" const DEVICE_API GUIDRV_SSD1926_OS_8_API = Orient<4>::MakeApi();
extern "C" const DEVICE_API GUIDRV_SSD1926_OSX_8_API = Orient<5>::MakeApi();
extern "C" const DEVICE_API GUIDRV_SSD1926_OSY_8_API = Orient<6>::MakeApi();
extern "C" const DEVICE_API GUIDRV_SSD1926_OSXY_8_API = Orient<7>::MakeApi();
