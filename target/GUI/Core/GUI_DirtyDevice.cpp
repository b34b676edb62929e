/*
 * GUI_DirtyDevice.cpp: the dirty device. It sits first in a layer's chain, widens its
 * rectangle (logical coordinates) on every drawing operation and hands the operation to the
 * next device. Function codes it does not answer itself are asked of the next device, and the
 * caller gets the device that device names as the owner, so chains of several forwarding
 * devices stay intact.
 *
 * Orientation, bytes per pixel and the sizes are read from the layer when the device is made
 * and again on FUNC_INIT, so a dirty device added to a running layer reports correctly.
 */
#include "GUI_DirtyDevice.h"

#include "GUI.h"

namespace {

// Collects the bounding box of everything drawn on a layer and converts it to display memory
// coordinates when it is fetched. Drawing calls enter through the function table, widen the box in
// the device's context and go on to the next device. Setup calls for address, sizes and init are
// obtained through the device's function lookup; they refresh the values that a fetch needs and
// then continue down the chain. A fetch turns the box by orientation and virtual size, then
// empties it, so each change is reported once. An empty box holds reversed extremes, so the first
// rectangle replaces all four edges.
enum { EMPTY_MIN = 32767, EMPTY_MAX = -32767 };

// State of one dirty device, held in a fixed block that creation allocates and deletion frees.
typedef struct {
  void *pVRAM;
  // Inclusive edges in logical coordinates; they mean something only while IsDirty is set.
  I32 xMin, yMin, xMax, yMax;
  I32 IsDirty;
  I32 xSize, ySize;
  // Logical virtual size. A fetch mirrors against it and takes the line length of display memory
  // from it.
  I32 vxSize, vySize;
  I32 Orientation;
  I32 BytesPerPixel;
  // Belongs to the caller and is written on every recorded drawing, so it must outlive the device.
  // May be null.
  GUI_DIRTYDEVICE_INFO *pInfo;
} DIRTYDEVICE_CONTEXT;

typedef void (*DEVFUNC_SETVRAMADDR)(DEVICE *pDevice, void *pVRAM);

extern const DEVICE_API _DirtyDevice_API;

DIRTYDEVICE_CONTEXT *_GetContext(DEVICE *pDevice) {
  return (DIRTYDEVICE_CONTEXT *)pDevice->pDriverContext;
}

// Resets the context only. The caller's pInfo keeps its last rectangle until the next drawing
// operation.
void _Empty(DIRTYDEVICE_CONTEXT *pContext) {
  pContext->xMin = pContext->yMin = EMPTY_MIN;
  pContext->xMax = pContext->yMax = EMPTY_MAX;
  pContext->IsDirty = 0;
}

// Rounds the depth up to whole bytes: 1 bit per pixel gives 1, 18 gives 3. Above 32 the result is
// 0.
int _GetBytesPerPixel(int BitsPerPixel) {
  if (BitsPerPixel <= 8) return 1;
  if (BitsPerPixel <= 16) return 2;
  if (BitsPerPixel <= 24) return 3;
  if (BitsPerPixel <= 32) return 4;
  return 0;
}

/* Orientation and depth of the layer, as the devices below report them. */
void _ReadLayer(DIRTYDEVICE_CONTEXT *pContext, int LayerIndex) {
  pContext->Orientation = (LCD_GetMirrorXEx(LayerIndex) ? ORIENT_MIRROR_X : 0) |
                          (LCD_GetMirrorYEx(LayerIndex) ? ORIENT_MIRROR_Y : 0) |
                          (LCD_GetSwapXYEx(LayerIndex) ? ORIENT_SWAP_XY : 0);
  pContext->BytesPerPixel = _GetBytesPerPixel(LCD_GetBitsPerPixelEx(LayerIndex));
}

void _AddRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  DIRTYDEVICE_CONTEXT *p = _GetContext(pDevice);
  // Reversed edges are not recorded, because they would corrupt the box; the callers still pass
  // such an operation on. A device without a context records nothing.
  if (!p || x0 > x1 || y0 > y1) {
    return;
  }
  if (x0 < p->xMin) p->xMin = x0;
  if (y0 < p->yMin) p->yMin = y0;
  if (x1 > p->xMax) p->xMax = x1;
  if (y1 > p->yMax) p->yMax = y1;
  p->IsDirty = 1;
  if (p->pInfo) {
    p->pInfo->x0 = p->xMin;
    p->pInfo->y0 = p->yMin;
    // Edges are inclusive, hence the + 1: xMin 10 and xMax 19 give a width of 10.
    p->pInfo->xSize = p->xMax - p->xMin + 1;
    p->pInfo->ySize = p->yMax - p->yMin + 1;
    p->pInfo->IsDirty = 1;
  }
}

/* ---- Drawing: record, then pass on --------------------------------------------------------- */

void _DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                 int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
  // Diff shifts the first column that is recorded: x0 = 10, Diff = 3 and xSize = 5 record columns
  // 13 to 17. The next device still gets x0 and Diff separately.
  _AddRect(pDevice, x0 + Diff, y0, x0 + Diff + xSize - 1, y0 + ySize - 1);
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfDrawBitmap(pNext, x0, y0, xSize, ySize, BitsPerPixel, BytesPerLine,
                                    pData, Diff, pTrans);
  }
}

void _DrawHLine(DEVICE *pDevice, int x0, int y, int x1) {
  _AddRect(pDevice, x0, y, x1, y);
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfDrawHLine(pNext, x0, y, x1);
  }
}

void _DrawVLine(DEVICE *pDevice, int x, int y0, int y1) {
  _AddRect(pDevice, x, y0, x, y1);
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfDrawVLine(pNext, x, y0, y1);
  }
}

void _FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  _AddRect(pDevice, x0, y0, x1, y1);
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfFillRect(pNext, x0, y0, x1, y1);
  }
}

void _SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  _AddRect(pDevice, x, y, x, y);
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfSetPixelIndex(pNext, x, y, Index);
  }
}

void _XorPixel(DEVICE *pDevice, int x, int y) {
  _AddRect(pDevice, x, y, x, y);
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfXorPixel(pNext, x, y);
  }
}

/* ---- Passed on unchanged ------------------------------------------------------------------- */

LCD_PIXELINDEX _GetPixelIndex(DEVICE *pDevice, int x, int y) {
  // Reading changes nothing on the display, so the box stays as it is. Without a next device the
  // index is 0.
  DEVICE *pNext = pDevice->pNext;
  return pNext ? pNext->pDeviceApi->pfGetPixelIndex(pNext, x, y) : 0;
}

void _SetOrg(DEVICE *pDevice, int x, int y) {
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfSetOrg(pNext, x, y);
  }
}

I32 _GetDevProp(DEVICE *pDevice, int Index) {
  DEVICE *pNext = pDevice->pNext;
  return pNext ? pNext->pDeviceApi->pfGetDevProp(pNext, Index) : -1;
}

void *_GetDevData(DEVICE *pDevice, int Index) {
  DEVICE *pNext = pDevice->pNext;
  return pNext ? pNext->pDeviceApi->pfGetDevData(pNext, Index) : nullptr;
}

void _GetRect(DEVICE *pDevice, RECT16 *pRect) {
  if (DEVICE *pNext = pDevice->pNext) {
    pNext->pDeviceApi->pfGetRect(pNext, pRect);
  }
}

/* The function of code Index below this device; *ppOwner becomes the device to call it on. */
GUI_DEVFUNC _GetNextFunc(DEVICE *pDevice, int Index, DEVICE **ppOwner) {
  *ppOwner = pDevice->pNext;
  // *ppOwner is already set here even when null is returned, so callers must test the function
  // before using the owner.
  if (!*ppOwner || !(*ppOwner)->pDeviceApi->pfGetDevFunc) {
    return nullptr;
  }
  // Handing on ppOwner lets a forwarding device below replace it with the device that really
  // implements the function.
  return (*ppOwner)->pDeviceApi->pfGetDevFunc(ppOwner, Index);
}

/* ---- Own functions: store, then pass on ---------------------------------------------------- */

void _SetVRAMAddr(DEVICE *pDevice, void *pVRAM) {
  // Kept so that a fetch can compute pData; drawing does not need it.
  if (DIRTYDEVICE_CONTEXT *p = _GetContext(pDevice)) {
    p->pVRAM = pVRAM;
  }
  DEVICE *pOwner;
  if (DEVFUNC_SETVRAMADDR pf = (DEVFUNC_SETVRAMADDR)_GetNextFunc(pDevice, FUNC_SETVRAMADDR, &pOwner)) {
    pf(pOwner, pVRAM);
  }
}

void _SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  if (DIRTYDEVICE_CONTEXT *p = _GetContext(pDevice)) {
    p->vxSize = vxSize;
    p->vySize = vySize;
  }
  DEVICE *pOwner;
  if (DEVFUNC_SETSIZE pf = (DEVFUNC_SETSIZE)_GetNextFunc(pDevice, FUNC_SETVSIZE, &pOwner)) {
    pf(pOwner, vxSize, vySize);
  }
}

void _SetSize(DEVICE *pDevice, int xSize, int ySize) {
  if (DIRTYDEVICE_CONTEXT *p = _GetContext(pDevice)) {
    p->xSize = xSize;
    p->ySize = ySize;
  }
  DEVICE *pOwner;
  if (DEVFUNC_SETSIZE pf = (DEVFUNC_SETSIZE)_GetNextFunc(pDevice, FUNC_SETSIZE, &pOwner)) {
    pf(pOwner, xSize, ySize);
  }
  /* The driver below may have set a virtual size that was still 0. */
  if (DIRTYDEVICE_CONTEXT *p = _GetContext(pDevice)) {
    // Read back only after the devices below have handled the new size; reading earlier would keep
    // the old virtual size.
    if (pDevice->pNext) {
      p->vxSize = LCD_GetVXSizeEx(pDevice->LayerIndex);
      p->vySize = LCD_GetVYSizeEx(pDevice->LayerIndex);
    }
  }
}

// Also discards whatever was recorded before. Returns 1 when no device below offers an init
// function.
int _Init(DEVICE *pDevice) {
  if (DIRTYDEVICE_CONTEXT *p = _GetContext(pDevice)) {
    _ReadLayer(p, pDevice->LayerIndex);
    _Empty(p);
  }
  DEVICE *pOwner;
  DEVFUNC_INIT pf = (DEVFUNC_INIT)_GetNextFunc(pDevice, FUNC_INIT, &pOwner);
  return pf ? pf(pOwner) : 1;
}

// For its own four codes *ppDevice stays unchanged, so the caller calls back into this device. For
// other codes it changes only when a function was found.
GUI_DEVFUNC _GetDevFunc(DEVICE **ppDevice, int Index) {
  switch (Index) {
    case FUNC_SETVRAMADDR: return (GUI_DEVFUNC)(DEVFUNC_SETVRAMADDR)_SetVRAMAddr;
    case FUNC_SETVSIZE: return (GUI_DEVFUNC)(DEVFUNC_SETSIZE)_SetVSize;
    case FUNC_SETSIZE: return (GUI_DEVFUNC)(DEVFUNC_SETSIZE)_SetSize;
    case FUNC_INIT: return (GUI_DEVFUNC)(DEVFUNC_INIT)_Init;
  }
  DEVICE *pOwner;
  GUI_DEVFUNC pf = _GetNextFunc(*ppDevice, Index, &pOwner);
  if (pf) {
    *ppDevice = pOwner;
  }
  return pf;
}

const DEVICE_API _DirtyDevice_API = {
  0,
  _DrawBitmap,
  _DrawHLine,
  _DrawVLine,
  _FillRect,
  _GetPixelIndex,
  _SetPixelIndex,
  _XorPixel,
  _SetOrg,
  _GetDevFunc,
  _GetDevProp,
  _GetDevData,
  _GetRect,
};

/* The layer's dirty device, or null when its top driver-class device is something else. */
DEVICE *_FindDirtyDevice(int LayerIndex) {
  DEVICE *pDevice = GUI_DEVICE__GetpDevice(LayerIndex, 0);
  return (pDevice && pDevice->pDeviceApi == &_DirtyDevice_API) ? pDevice : nullptr;
}

int _CreateEx(GUI_DIRTYDEVICE_INFO *pInfo, int LayerIndex) {
  // Runs before the driver check, so an earlier dirty device is gone even if creation then fails.
  // Its result is ignored, as 1 only means there was none.
  GUI_DIRTYDEVICE_DeleteEx(LayerIndex);
  DEVICE *pDriver = GUI_DEVICE__GetpDriver(LayerIndex);
  if (!pDriver) {
    return 1;
  }
  // Shares the driver's colour conversion, so colours convert the same way with this device on
  // top.
  DEVICE *pDevice = GUI_DEVICE_Create(&_DirtyDevice_API, pDriver->pColorConvApi, 1, LayerIndex);
  if (!pDevice) {
    return 1;
  }
  if (GUI_DEVICE_Link(pDevice)) {
    GUI_DEVICE_Delete(pDevice);
    return 1;
  }
  DIRTYDEVICE_CONTEXT *p = (DIRTYDEVICE_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(DIRTYDEVICE_CONTEXT));
  if (!p) {
    // Undoes the steps in reverse order: the device is already linked and must leave the chain
    // before it is deleted.
    GUI_DEVICE_Unlink(pDevice);
    GUI_DEVICE_Delete(pDevice);
    return 1;
  }
  GUI__pfMemset(p, 0, sizeof(DIRTYDEVICE_CONTEXT));
  p->pInfo = pInfo;
  p->xSize = LCD_GetXSizeEx(LayerIndex);
  p->ySize = LCD_GetYSizeEx(LayerIndex);
  p->vxSize = LCD_GetVXSizeEx(LayerIndex);
  p->vySize = LCD_GetVYSizeEx(LayerIndex);
  _ReadLayer(p, LayerIndex);
  // Needed after the memset: edges of 0 would pull every later box to the origin.
  _Empty(p);
  pDevice->pDriverContext = p;
  return 0;
}

}  // namespace

extern "C" {

int GUI_DIRTYDEVICE_CreateExInfo(GUI_DIRTYDEVICE_INFO *pInfo, int LayerIndex) {
  return _CreateEx(pInfo, LayerIndex);
}

int GUI_DIRTYDEVICE_CreateEx(int LayerIndex) {
  return _CreateEx(nullptr, LayerIndex);
}

int GUI_DIRTYDEVICE_Create(void) {
  return _CreateEx(nullptr, GUI_pContext->SelLayer);
}

int GUI_DIRTYDEVICE_DeleteEx(int LayerIndex) {
  DEVICE *pDevice = _FindDirtyDevice(LayerIndex);
  if (!pDevice) {
    return 1;
  }
  GUI_ALLOC_FreeFixedBlock(pDevice->pDriverContext);
  // Cleared before unlinking, so a call arriving through the chain meets the null checks instead
  // of the freed block.
  pDevice->pDriverContext = nullptr;
  GUI_DEVICE_Unlink(pDevice);
  GUI_DEVICE_Delete(pDevice);
  return 0;
}

int GUI_DIRTYDEVICE_Delete(void) {
  return GUI_DIRTYDEVICE_DeleteEx(GUI_pContext->SelLayer);
}

int GUI_DIRTYDEVICE_FetchEx(GUI_DIRTYDEVICE_INFO *pInfo, int LayerIndex) {
  DEVICE *pDevice = _FindDirtyDevice(LayerIndex);
  DIRTYDEVICE_CONTEXT *p = pDevice ? _GetContext(pDevice) : nullptr;
  // Each early exit leaves both pInfo and the record untouched, so the change can still be fetched
  // later.
  if (!p || !pInfo || !p->IsDirty || p->Orientation < 0 || p->Orientation > 7) {
    return 0;
  }
  const I32 W = p->vxSize, H = p->vySize;
  const I32 xSize = p->xMax - p->xMin + 1, ySize = p->yMax - p->yMin + 1;
  /* Swap first, then the mirrors act on the physical axes. */
  const int Swap = (p->Orientation & ORIENT_SWAP_XY) != 0;
  I32 x0, y0;
  if (!Swap) {
    // Mirroring makes the far edge the near one: with W = 320, columns 10 to 19 become 300 to 309,
    // so x0 = 320 - 19 - 1 = 300.
    x0 = (p->Orientation & ORIENT_MIRROR_X) ? W - p->xMax - 1 : p->xMin;
    y0 = (p->Orientation & ORIENT_MIRROR_Y) ? H - p->yMax - 1 : p->yMin;
    pInfo->xSize = xSize;
    pInfo->ySize = ySize;
    pInfo->LineOff = W;
  } else {
    // With swapped axes the physical x comes from logical y and is mirrored against H: with H =
    // 240, rows 20 to 29 give x0 = 240 - 29 - 1 = 210.
    x0 = (p->Orientation & ORIENT_MIRROR_X) ? H - p->yMax - 1 : p->yMin;
    y0 = (p->Orientation & ORIENT_MIRROR_Y) ? W - p->xMax - 1 : p->xMin;
    pInfo->xSize = ySize;
    pInfo->ySize = xSize;
    pInfo->LineOff = H;
  }
  pInfo->x0 = x0;
  pInfo->y0 = y0;
  pInfo->BytesPerPixel = p->BytesPerPixel;
  // LineOff counts pixels, so the scaling to bytes comes last: x0 = 300, y0 = 20, LineOff = 320
  // and 2 bytes per pixel give offset (300 + 6400) * 2 = 13400.
  pInfo->pData = p->pVRAM ? (U8 *)p->pVRAM + (x0 + y0 * pInfo->LineOff) * p->BytesPerPixel
                          : nullptr;
  pInfo->IsDirty = 1;
  _Empty(p);
  return 1;
}

int GUI_DIRTYDEVICE_Fetch(GUI_DIRTYDEVICE_INFO *pInfo) {
  return GUI_DIRTYDEVICE_FetchEx(pInfo, GUI_pContext->SelLayer);
}

}  // extern "C"
