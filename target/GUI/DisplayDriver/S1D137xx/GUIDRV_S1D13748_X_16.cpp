/*
 * GUIDRV_S1D13748_X_16.cpp: S1D13748 at 16 bits per pixel in seven orientations: pixel access
 * through a one-pixel window of the core, drawing the generic one. Orientation maps logical
 * (x, y) to the physical pixel (swap first, then the mirrors on the physical axes).
 */
#include "GUIDRV_S1D13781.h"

namespace {

// One set of functions per orientation: ORIENT is a compile-time constant, so the tables below
// differ only in their instantiation and no orientation is kept in the context. Pixel access
// checks that the core is ready, maps the position, opens the window and then moves one 16-bit
// value.
template <int ORIENT>
struct Module {
  static constexpr bool SW = (ORIENT & ORIENT_SWAP_XY) != 0;

  static bool _Map(const S1D13748_CONTEXT *p, int x, int y, int *pc, int *pr) {
    // xSize and ySize are logical sizes, so the test is made before the axes are swapped.
    if (x < 0 || y < 0 || x >= p->xSize || y >= p->ySize) {
      return false;
    }
    int c = SW ? y : x, r = SW ? x : y;
    // With swapped axes the physical columns run over ySize and the rows over xSize. Example for
    // Module<5> at 320 x 240: logical (10, 20) gives c = 20, r = 10, then c = 239 - 20 = 219.
    if (ORIENT & ORIENT_MIRROR_X) c = (SW ? p->ySize : p->xSize) - 1 - c;
    if (ORIENT & ORIENT_MIRROR_Y) r = (SW ? p->xSize : p->ySize) - 1 - r;
    *pc = c;
    *pr = r;
    return true;
  }

  static LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
    S1D13748_CONTEXT *p = GUIDRV__S1D13748_GetReady(pDevice);
    int c, r;
    if (!p || !_Map(p, x, y, &c, &r)) {
      return 0;
    }
    // The window must be set before the data access; the last argument is 1 for reading and 0 for
    // writing.
    GUIDRV__S1D13748_SetupRect(p, c, r, c, r, 1);
    return p->Port.pfRead16_A1();
  }

  static void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
    S1D13748_CONTEXT *p = GUIDRV__S1D13748_GetReady(pDevice);
    int c, r;
    if (!p || !_Map(p, x, y, &c, &r)) {
      return;
    }
    GUIDRV__S1D13748_SetupRect(p, c, r, c, r, 0);
    p->Port.pfWrite16_A1(U16(Index));
  }

  static I32 GetDevProp(DEVICE *pDevice, int Index) {
    switch (Index) {
    case PROP_BITSPERPIXEL: return 16;
    case PROP_NUMCOLORS: return 32768;
    case PROP_MIRROR_X: return (ORIENT & ORIENT_MIRROR_X) ? 1 : 0;
    case PROP_MIRROR_Y: return (ORIENT & ORIENT_MIRROR_Y) ? 1 : 0;
    case PROP_SWAP_XY: return SW ? 1 : 0;
    }
    // Sizes and other properties that do not depend on depth or orientation are left to the core.
    return GUIDRV__S1D13748_GetDevProp(pDevice, Index);
  }

  static void *GetDevData(DEVICE *pDevice, int Index) {
    (void)pDevice;
    return Index == DATA_MEMDEV ? (void *)&GUI_MEMDEV_DEVICE_16 : nullptr;
  }

  static constexpr DEVICE_API MakeApi() {
    // The initialiser is positional, so its order must follow the members of DEVICE_API.
    return DEVICE_API{0, GUIDRV__NoOpt_DrawBitmap, GUIDRV__NoOpt_DrawHLine, GUIDRV__NoOpt_DrawVLine,
                      GUIDRV__NoOpt_FillRect, GetPixelIndex, SetPixelIndex, GUIDRV__NoOpt_XorPixel,
                      GUIDRV__S1D13748_SetOrg, GUIDRV__S1D13748_GetDevFunc, GetDevProp, GetDevData,
                      GUIDRV__S1D13748_GetRect};
  }
};

}  // namespace

extern "C" const DEVICE_API GUIDRV_S1D13748_OX_16_API = Module<1>::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13748_OY_16_API = Module<2>::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13748_OXY_16_API = Module<3>::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13748_OS_16_API = Module<4>::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13748_OSX_16_API = Module<5>::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13748_OSY_16_API = Module<6>::MakeApi();
extern "C" const DEVICE_API GUIDRV_S1D13748_OSXY_16_API = Module<7>::MakeApi();
