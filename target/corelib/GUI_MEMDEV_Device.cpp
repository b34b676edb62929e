/*
 * GUI_MEMDEV_Device: the memory-device tables a driver hands out for GetDevData code 1, and the
 * memory device behind them: a pixel buffer of 1 (packed, leftmost pixel in the most
 * significant bit), 8, 16 or 32 bits per pixel placed at a screen position (x0, y0). Pixels
 * outside the buffer are ignored on write and read as 0. Rectangles are filled row by row;
 * lines, bitmaps and XOR are the generic drawing.
 */
#include "GUI_Core.h"

namespace {

typedef GUI_MEMDEV_CONTEXT MEMDEV_CONTEXT;

// The context is null until GUI_MEMDEV_CreateDeviceAt attaches it, which is why the functions
// below check it.
MEMDEV_CONTEXT *Ctx(DEVICE *pDevice) { return (MEMDEV_CONTEXT *)pDevice->pDriverContext; }

/* Buffer line of screen row y, or null outside. */
inline U8 *Line(const MEMDEV_CONTEXT *c, int y) {
  y -= c->y0;
  return (y >= 0 && y < c->ySize) ? c->pData + (size_t)y * c->BytesPerLine : nullptr;
}

template <int kBpp>
LCD_PIXELINDEX GetPixel(DEVICE *pDevice, int x, int y) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  U8 *pLine = c ? Line(c, y) : nullptr;
  x -= c ? c->x0 : 0;
  // Without a context pLine is null, so the test ends before c is read.
  if (!pLine || x < 0 || x >= c->xSize) {
    return 0;
  }
  switch (kBpp) {
    // For x = 10 the pixel is in byte 1, and shifting by 7 - 2 = 5 brings its bit down to bit 0.
    case 1: return (pLine[x >> 3] >> (7 - (x & 7))) & 1;
    case 8: return pLine[x];
    case 16: return ((U16 *)pLine)[x];
    default: return ((U32 *)pLine)[x];
  }
}

// Stores one pixel at a buffer column, not a screen column. There is no range check here; SetPixel
// and FillRect limit x first.
template <int kBpp>
inline void Put(U8 *pLine, int x, LCD_PIXELINDEX Index) {
  switch (kBpp) {
    case 1: {
      // For x = 10 the mask is 0x80 >> 2 = 0x20 in byte 1; the other seven pixels of the byte are
      // kept.
      U8 m = (U8)(0x80 >> (x & 7));
      pLine[x >> 3] = (U8)((Index & 1) ? (pLine[x >> 3] | m) : (pLine[x >> 3] & ~m));
      break;
    }
    case 8: pLine[x] = (U8)Index; break;
    case 16: ((U16 *)pLine)[x] = (U16)Index; break;
    default: ((U32 *)pLine)[x] = Index; break;
  }
}

template <int kBpp>
void SetPixel(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  U8 *pLine = c ? Line(c, y) : nullptr;
  x -= c ? c->x0 : 0;
  if (pLine && x >= 0 && x < c->xSize) {
    Put<kBpp>(pLine, x, Index);
  }
}

template <int kBpp>
void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  // The direct fill overwrites pixels, so XOR, which has to combine with them, goes to the generic
  // fill.
  if (!c || (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR)) {
    GUIDRV__NoOpt_FillRect(pDevice, x0, y0, x1, y1);
    return;
  }
  x0 -= c->x0;
  x1 -= c->x0;
  if (x0 < 0) x0 = 0;
  if (x1 >= c->xSize) x1 = c->xSize - 1;
  // Read once for the whole fill: the index of the context's current drawing colour.
  LCD_PIXELINDEX Index = *GUI_pContext->LCD_pColorIndex;
  // Rows are not clamped; Line returns null for those outside the buffer and they are skipped.
  for (int y = y0; y <= y1; y++) {
    U8 *pLine = Line(c, y);
    if (!pLine) {
      continue;
    }
    if (kBpp == 8) {
      GUI__pfMemset(pLine + x0, (U8)Index, (size_t)(x1 - x0 + 1));
      continue;
    }
    for (int x = x0; x <= x1; x++) {
      Put<kBpp>(pLine, x, Index);
    }
  }
}

// Nothing to do here: the position is kept in the context, where GUI_MEMDEV_SetOrg writes it
// directly.
void SetOrg(DEVICE *, int, int) {}

GUI_DEVFUNC GetDevFunc(DEVICE **, int) { return nullptr; }

// Sizes come from the context and are 0 without one, the depth comes from the template argument,
// and an unknown property gives -1.
template <int kBpp>
I32 GetDevProp(DEVICE *pDevice, int Index) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  switch (Index) {
    case PROP_XSIZE: return c ? c->xSize : 0;
    case PROP_YSIZE: return c ? c->ySize : 0;
    case PROP_VXSIZE: return c ? c->vxSize : 0;
    case PROP_VYSIZE: return c ? c->vySize : 0;
    case PROP_BITSPERPIXEL: return kBpp;
    // 1 bit gives 2 and 16 bits give 65536. At 32 bits the shift would be undefined and the count
    // would not fit an I32, so the largest I32 is returned.
    case PROP_NUMCOLORS: return kBpp >= 31 ? 0x7FFFFFFF : (I32)(1u << kBpp);
    case PROP_CODE10: case PROP_CODE11: return 1;
    case PROP_MIRROR_X: case PROP_MIRROR_Y: case PROP_SWAP_XY: return 0;
    default: return -1;
  }
}

// Declared ahead because MakeApi needs its address, while its body needs the tables that MakeApi
// builds.
template <int kBpp>
void *GetDevData(DEVICE *, int Index);

void GetRect(DEVICE *pDevice, RECT16 *pRect) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  if (!c) {
    *pRect = RECT16{0, 0, -1, -1};
    return;
  }
  // Corners are inclusive: x0 = 10 with a width of 100 gives x1 = 109. The narrowing to I16 relies
  // on the range limits kept at creation and by GUI_MEMDEV_SetOrg.
  pRect->x0 = (I16)c->x0;
  pRect->y0 = (I16)c->y0;
  pRect->x1 = (I16)(c->x0 + c->vxSize - 1);
  pRect->y1 = (I16)(c->y0 + c->vySize - 1);
}

// The entries are positional, so their order must match the members of DEVICE_API.
template <int kBpp>
constexpr DEVICE_API MakeApi() {
  return DEVICE_API{DEVICE_CLASS_MEMDEV,     GUIDRV__NoOpt_DrawBitmap, GUIDRV__NoOpt_DrawHLine,
                    GUIDRV__NoOpt_DrawVLine, FillRect<kBpp>,           GetPixel<kBpp>,
                    SetPixel<kBpp>,          GUIDRV__NoOpt_XorPixel,   SetOrg,
                    GetDevFunc,              GetDevProp<kBpp>,         GetDevData<kBpp>,
                    GetRect};
}

}  // namespace

extern "C" {

// The addresses of these four tables also identify a device's depth in GUI_MEMDEV.cpp, so there
// must be just one table for each depth.
const DEVICE_API GUI_MEMDEV_DEVICE_1 = MakeApi<1>();
const DEVICE_API GUI_MEMDEV_DEVICE_8 = MakeApi<8>();
const DEVICE_API GUI_MEMDEV_DEVICE_16 = MakeApi<16>();
const DEVICE_API GUI_MEMDEV_DEVICE_32 = MakeApi<32>();

}  // extern "C"

namespace {

/* A memory device's own memory-device table is its table. */
template <int kBpp>
void *GetDevData(DEVICE *, int Index) {
  if (Index != DATA_MEMDEV) {
    return nullptr;
  }
  switch (kBpp) {
    case 1: return (void *)&GUI_MEMDEV_DEVICE_1;
    case 8: return (void *)&GUI_MEMDEV_DEVICE_8;
    case 16: return (void *)&GUI_MEMDEV_DEVICE_16;
    default: return (void *)&GUI_MEMDEV_DEVICE_32;
  }
}

}  // namespace

extern "C" {

// Returns a complete device or null; an unsupported depth or a rectangle out of range is refused
// before anything is allocated.
DEVICE *GUI_MEMDEV_CreateDeviceAt(int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                                  const LCD_API_COLOR_CONV *pColorConvApi, int LayerIndex) {
  const DEVICE_API *pApi;
  switch (BitsPerPixel) {
    case 1: pApi = &GUI_MEMDEV_DEVICE_1; break;
    case 8: pApi = &GUI_MEMDEV_DEVICE_8; break;
    case 16: pApi = &GUI_MEMDEV_DEVICE_16; break;
    case 32: pApi = &GUI_MEMDEV_DEVICE_32; break;
    default: return nullptr;
  }
  /* The rectangle must stay inside the 16-bit coordinates of RECT16. */
  if (xSize <= 0 || ySize <= 0 || xSize > 0x7FFF || ySize > 0x7FFF || x0 < -0x7FFF ||
      y0 < -0x7FFF || x0 + xSize - 1 > 0x7FFF || y0 + ySize - 1 > 0x7FFF) {
    return nullptr;
  }
  // One-bit lines are rounded up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes. At 16 bits
  // 10 pixels take 20 bytes, with no padding.
  I32 BytesPerLine = BitsPerPixel == 1 ? (xSize + 7) / 8 : xSize * (BitsPerPixel / 8);
  DEVICE *pDevice = GUI_DEVICE_Create(pApi, pColorConvApi, 0, LayerIndex);
  MEMDEV_CONTEXT *c = (MEMDEV_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(MEMDEV_CONTEXT));
  U8 *pData = (U8 *)GUI_ALLOC_GetFixedBlock((GUI_ALLOC_DATATYPE)BytesPerLine * ySize);
  // All three allocations are tried before the check, so one failure path releases whatever was
  // obtained.
  if (!pDevice || !c || !pData) {
    GUI_ALLOC_FreeFixedBlock(pData);
    GUI_ALLOC_FreeFixedBlock(c);
    GUI_DEVICE_Delete(pDevice);
    return nullptr;
  }
  // Index 0 is what Transfer skips on devices with transparency, so a new device starts fully
  // transparent there.
  GUI__pfMemset(pData, 0, (size_t)BytesPerLine * ySize);
  c->xSize = c->vxSize = xSize;
  c->ySize = c->vySize = ySize;
  c->BitsPerPixel = BitsPerPixel;
  c->BytesPerLine = BytesPerLine;
  c->pData = pData;
  c->x0 = x0;
  c->y0 = y0;
  // Attached last, once every field is set. From here on GUI_MEMDEV_DeleteDevice owns the release
  // of the context and its pixels.
  pDevice->pDriverContext = c;
  return pDevice;
}

// For callers that need no screen position: the origin is (0, 0) and the layer is 0.
DEVICE *GUI_MEMDEV_CreateDevice(int xSize, int ySize, int BitsPerPixel,
                                const LCD_API_COLOR_CONV *pColorConvApi) {
  return GUI_MEMDEV_CreateDeviceAt(0, 0, xSize, ySize, BitsPerPixel, pColorConvApi, 0);
}

void GUI_MEMDEV_DeleteDevice(DEVICE *pDevice) {
  if (!pDevice) {
    return;
  }
  // The pixels are reachable only through the context, and the context only through the device, so
  // they are freed from the inside out.
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  if (c) {
    GUI_ALLOC_FreeFixedBlock(c->pData);
    GUI_ALLOC_FreeFixedBlock(c);
  }
  GUI_DEVICE_Delete(pDevice);
}

}  // extern "C"
