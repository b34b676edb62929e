/*
 * GUI_MEMDEV_Device: the memory-device tables a driver hands out for GetDevData code 1, and a
 * small memory device behind them: a pixel buffer of 1 (packed, leftmost pixel in the most
 * significant bit), 8, 16 or 32 bits per pixel. Drawing other than single pixels is the generic
 * one. Pixels outside the buffer are ignored on write and read as 0.
 */
#include "GUI_Core.h"

#include <cstdlib>

namespace {

struct MEMDEV_CONTEXT {
  I32 xSize, ySize, vxSize, vySize;
  I32 BitsPerPixel;
  I32 BytesPerLine;
  U8 *pData;
};

const I32 kMemdevClass = 1;

MEMDEV_CONTEXT *Ctx(DEVICE *pDevice) { return (MEMDEV_CONTEXT *)pDevice->pDriverContext; }

bool Inside(const MEMDEV_CONTEXT *c, int x, int y) {
  return c && x >= 0 && y >= 0 && x < c->xSize && y < c->ySize;
}

template <int kBpp>
LCD_PIXELINDEX GetPixel(DEVICE *pDevice, int x, int y) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  if (!Inside(c, x, y)) {
    return 0;
  }
  U8 *pLine = c->pData + (size_t)y * c->BytesPerLine;
  switch (kBpp) {
    case 1: return (pLine[x >> 3] >> (7 - (x & 7))) & 1;
    case 8: return pLine[x];
    case 16: return ((U16 *)pLine)[x];
    default: return ((U32 *)pLine)[x];
  }
}

template <int kBpp>
void SetPixel(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  if (!Inside(c, x, y)) {
    return;
  }
  U8 *pLine = c->pData + (size_t)y * c->BytesPerLine;
  switch (kBpp) {
    case 1: {
      U8 m = (U8)(0x80 >> (x & 7));
      pLine[x >> 3] = (U8)((Index & 1) ? (pLine[x >> 3] | m) : (pLine[x >> 3] & ~m));
      break;
    }
    case 8: pLine[x] = (U8)Index; break;
    case 16: ((U16 *)pLine)[x] = (U16)Index; break;
    default: ((U32 *)pLine)[x] = Index; break;
  }
}

void SetOrg(DEVICE *, int, int) {}

GUI_DEVFUNC GetDevFunc(DEVICE **, int) { return nullptr; }

template <int kBpp>
I32 GetDevProp(DEVICE *pDevice, int Index) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  switch (Index) {
    case PROP_XSIZE: return c ? c->xSize : 0;
    case PROP_YSIZE: return c ? c->ySize : 0;
    case PROP_VXSIZE: return c ? c->vxSize : 0;
    case PROP_VYSIZE: return c ? c->vySize : 0;
    case PROP_BITSPERPIXEL: return kBpp;
    case PROP_NUMCOLORS: return kBpp >= 31 ? 0x7FFFFFFF : (I32)(1u << kBpp);
    case PROP_CODE10: case PROP_CODE11: return 1;
    case PROP_MIRROR_X: case PROP_MIRROR_Y: case PROP_SWAP_XY: return 0;
    default: return -1;
  }
}

void *GetDevData(DEVICE *, int) { return nullptr; }

void GetRect(DEVICE *pDevice, RECT16 *pRect) {
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  pRect->x0 = pRect->y0 = 0;
  pRect->x1 = (I16)((c ? c->vxSize : 0) - 1);
  pRect->y1 = (I16)((c ? c->vySize : 0) - 1);
}

template <int kBpp>
constexpr DEVICE_API MakeApi() {
  return DEVICE_API{kMemdevClass,          GUIDRV__NoOpt_DrawBitmap, GUIDRV__NoOpt_DrawHLine,
                    GUIDRV__NoOpt_DrawVLine, GUIDRV__NoOpt_FillRect, GetPixel<kBpp>,
                    SetPixel<kBpp>,         GUIDRV__NoOpt_XorPixel,  SetOrg,
                    GetDevFunc,             GetDevProp<kBpp>,        GetDevData,
                    GetRect};
}

}  // namespace

extern "C" {

const DEVICE_API GUI_MEMDEV_DEVICE_1 = MakeApi<1>();
const DEVICE_API GUI_MEMDEV_DEVICE_8 = MakeApi<8>();
const DEVICE_API GUI_MEMDEV_DEVICE_16 = MakeApi<16>();
const DEVICE_API GUI_MEMDEV_DEVICE_32 = MakeApi<32>();

DEVICE *GUI_MEMDEV_CreateDevice(int xSize, int ySize, int BitsPerPixel,
                                const LCD_API_COLOR_CONV *pColorConvApi) {
  const DEVICE_API *pApi;
  switch (BitsPerPixel) {
    case 1: pApi = &GUI_MEMDEV_DEVICE_1; break;
    case 8: pApi = &GUI_MEMDEV_DEVICE_8; break;
    case 16: pApi = &GUI_MEMDEV_DEVICE_16; break;
    case 32: pApi = &GUI_MEMDEV_DEVICE_32; break;
    default: return nullptr;
  }
  if (xSize <= 0 || ySize <= 0 || xSize > 0x7FFF || ySize > 0x7FFF) {
    return nullptr;
  }
  I32 BytesPerLine = BitsPerPixel == 1 ? (xSize + 7) / 8 : xSize * (BitsPerPixel / 8);
  DEVICE *pDevice = GUI_DEVICE_Create(pApi, pColorConvApi, 0, 0);
  MEMDEV_CONTEXT *c = (MEMDEV_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(MEMDEV_CONTEXT));
  U8 *pData = (U8 *)GUI_ALLOC_GetFixedBlock((GUI_ALLOC_DATATYPE)(BytesPerLine * ySize));
  if (!pDevice || !c || !pData) {
    GUI_ALLOC_FreeFixedBlock(pData);
    GUI_ALLOC_FreeFixedBlock(c);
    GUI_DEVICE_Delete(pDevice);
    return nullptr;
  }
  GUI__pfMemset(pData, 0, (size_t)BytesPerLine * ySize);
  c->xSize = c->vxSize = xSize;
  c->ySize = c->vySize = ySize;
  c->BitsPerPixel = BitsPerPixel;
  c->BytesPerLine = BytesPerLine;
  c->pData = pData;
  pDevice->pDriverContext = c;
  return pDevice;
}

void GUI_MEMDEV_DeleteDevice(DEVICE *pDevice) {
  if (!pDevice) {
    return;
  }
  MEMDEV_CONTEXT *c = Ctx(pDevice);
  if (c) {
    GUI_ALLOC_FreeFixedBlock(c->pData);
    GUI_ALLOC_FreeFixedBlock(c);
  }
  GUI_DEVICE_Delete(pDevice);
}

}  // extern "C"
