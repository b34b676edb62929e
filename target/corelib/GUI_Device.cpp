/*
 * GUI_Device: device records, the per-layer chains and the core's layer sequence (size, init,
 * exit, cache control, origin) plus the per-layer queries. Records come from the host heap:
 * they are the core's, not a driver's, and do not count as allocator blocks.
 */
#include "GUI_Core.h"

#include <cstdlib>

namespace {

// Keeps one doubly linked chain of devices per layer and sends layer calls to its head; a null
// head is an empty layer. GUI_DEVICE_Link puts each new record at the front, so the device linked
// last sees calls first. LayerFunc asks that head for a function and lets it name another device
// as the one to call, while LayerProp asks the head alone. LCD_ExitEx takes the chain apart from
// head to tail, freeing the records.
DEVICE *s_apFirst[GUI_NUM_LAYERS];

bool ValidLayer(int LayerIndex) { return LayerIndex >= 0 && LayerIndex < GUI_NUM_LAYERS; }

/* The function of code Index for the layer's chain; *ppDevice becomes the device to call. */
GUI_DEVFUNC LayerFunc(int LayerIndex, int Index, DEVICE **ppDevice) {
  *ppDevice = ValidLayer(LayerIndex) ? s_apFirst[LayerIndex] : nullptr;
  if (!*ppDevice || !(*ppDevice)->pDeviceApi->pfGetDevFunc) {
    return nullptr;
  }
  // The device gets the address of the caller's pointer and may replace it, so callers must pass
  // on the updated pointer, not the chain's head.
  return (*ppDevice)->pDeviceApi->pfGetDevFunc(ppDevice, Index);
}

I32 LayerProp(int LayerIndex, int Index) {
  DEVICE *p = ValidLayer(LayerIndex) ? s_apFirst[LayerIndex] : nullptr;
  if (!p || !p->pDeviceApi->pfGetDevProp) {
    return 0;
  }
  I32 r = p->pDeviceApi->pfGetDevProp(p, Index);
  // Negative answers become 0, so callers cannot tell a failed query or an empty layer from a real
  // 0.
  return r < 0 ? 0 : r;
}

}  // namespace

extern "C" {

DEVICE *GUI_DEVICE_Create(const DEVICE_API *pDeviceApi, const LCD_API_COLOR_CONV *pColorConvApi,
                          U16 Flags, int LayerIndex) {
  if (!pDeviceApi || !ValidLayer(LayerIndex)) {
    return nullptr;
  }
  // calloc leaves both links null: the record is in no chain until GUI_DEVICE_Link adds it.
  DEVICE *p = (DEVICE *)std::calloc(1, sizeof(DEVICE));
  if (!p) {
    return nullptr;
  }
  p->pDeviceApi = pDeviceApi;
  p->pColorConvApi = pColorConvApi;
  p->Flags = Flags;
  p->LayerIndex = LayerIndex;
  return p;
}

int GUI_DEVICE_Link(DEVICE *pDevice) {
  if (!pDevice || !ValidLayer(pDevice->LayerIndex)) {
    return 1;
  }
  // Linking a record twice would corrupt the chain: a head linked again would become its own
  // pNext, and every walk would loop forever. Only the chain of LayerIndex is searched, so that
  // field must not change while the record is linked.
  for (DEVICE *p = s_apFirst[pDevice->LayerIndex]; p; p = p->pNext) {
    if (p == pDevice) {
      return 1;
    }
  }
  pDevice->pPrev = nullptr;
  pDevice->pNext = s_apFirst[pDevice->LayerIndex];
  if (pDevice->pNext) {
    pDevice->pNext->pPrev = pDevice;
  }
  s_apFirst[pDevice->LayerIndex] = pDevice;
  return 0;
}

DEVICE *GUI_DEVICE_CreateAndLink(const DEVICE_API *pDeviceApi,
                                 const LCD_API_COLOR_CONV *pColorConvApi, U16 Flags,
                                 int LayerIndex) {
  DEVICE *p = GUI_DEVICE_Create(pDeviceApi, pColorConvApi, Flags, LayerIndex);
  if (p && GUI_DEVICE_Link(p)) {
    // The record never entered a chain, so it is freed directly.
    std::free(p);
    p = nullptr;
  }
  return p;
}

void GUI_DEVICE_Unlink(DEVICE *pDevice) {
  if (!pDevice || !ValidLayer(pDevice->LayerIndex)) {
    return;
  }
  // An unlinked record has a null pPrev, just like a head. Without this search it would take the
  // else branch below and overwrite the real head with its own pNext, losing the chain.
  bool Linked = false;
  for (DEVICE *p = s_apFirst[pDevice->LayerIndex]; p; p = p->pNext) {
    Linked |= (p == pDevice);
  }
  if (!Linked) {
    return;
  }
  if (pDevice->pPrev) {
    pDevice->pPrev->pNext = pDevice->pNext;
  } else {
    s_apFirst[pDevice->LayerIndex] = pDevice->pNext;
  }
  if (pDevice->pNext) {
    pDevice->pNext->pPrev = pDevice->pPrev;
  }
  pDevice->pNext = pDevice->pPrev = nullptr;
}

// Does not call the device's exit function; LCD_ExitEx does that first.
void GUI_DEVICE_Delete(DEVICE *pDevice) {
  if (!pDevice) {
    return;
  }
  GUI_DEVICE_Unlink(pDevice);
  std::free(pDevice);
}

DEVICE *GUI_DEVICE__GetpDevice(int LayerIndex, int DeviceClass) {
  if (!ValidLayer(LayerIndex)) {
    return nullptr;
  }
  for (DEVICE *p = s_apFirst[LayerIndex]; p; p = p->pNext) {
    if (p->pDeviceApi->DeviceClass == DeviceClass) {
      return p;
    }
  }
  return nullptr;
}

// Returns null only for an invalid or empty layer.
DEVICE *GUI_DEVICE__GetpDriver(int LayerIndex) {
  DEVICE *p = GUI_DEVICE__GetpDevice(LayerIndex, DEVICE_CLASS_DRIVER);
  if (!p && ValidLayer(LayerIndex)) {
    /* A layer whose display is a memory device: that device, at the end of the chain. */
    for (p = s_apFirst[LayerIndex]; p && p->pNext; p = p->pNext) {
    }
  }
  return p;
}

DEVICE *GUI_DEVICE_GetFirst(int LayerIndex) {
  return ValidLayer(LayerIndex) ? s_apFirst[LayerIndex] : nullptr;
}

GUI_DEVFUNC GUI_DEVICE_GetDevFunc(DEVICE *pDevice, int Index) {
  if (!pDevice || !pDevice->pDeviceApi || !pDevice->pDeviceApi->pfGetDevFunc) {
    return nullptr;
  }
  // A local copy takes any redirection, so the caller learns the function but not which device it
  // belongs to.
  DEVICE *p = pDevice;
  return pDevice->pDeviceApi->pfGetDevFunc(&p, Index);
}

int LCD_SetSizeEx(int LayerIndex, int xSize, int ySize) {
  DEVICE *p;
  DEVFUNC_SETSIZE pf = (DEVFUNC_SETSIZE)LayerFunc(LayerIndex, FUNC_SETSIZE, &p);
  if (!pf) {
    return 1;
  }
  // 0 means the function was found and called; nothing it reports is passed on.
  pf(p, xSize, ySize);
  return 0;
}

int LCD_SetVSizeEx(int LayerIndex, int vxSize, int vySize) {
  DEVICE *p;
  DEVFUNC_SETSIZE pf = (DEVFUNC_SETSIZE)LayerFunc(LayerIndex, FUNC_SETVSIZE, &p);
  if (!pf) {
    return 1;
  }
  pf(p, vxSize, vySize);
  return 0;
}

int LCD_InitEx(int LayerIndex) {
  DEVICE *p;
  DEVFUNC_INIT pf = (DEVFUNC_INIT)LayerFunc(LayerIndex, FUNC_INIT, &p);
  return pf ? pf(p) : 1;
}

int LCD_ControlCacheEx(int LayerIndex, int Cmd) {
  DEVICE *p;
  DEVFUNC_CONTROLCACHE pf = (DEVFUNC_CONTROLCACHE)LayerFunc(LayerIndex, FUNC_CONTROLCACHE, &p);
  // Having no cache function yields 0, whereas LCD_InitEx answers 1 when there is no init
  // function.
  return pf ? pf(p, Cmd) : 0;
}

int LCD_SetOrgEx(int LayerIndex, int x, int y) {
  DEVICE *p = GUI_DEVICE_GetFirst(LayerIndex);
  if (!p || !p->pDeviceApi->pfSetOrg) {
    return 1;
  }
  p->pDeviceApi->pfSetOrg(p, x, y);
  return 0;
}

void LCD_ExitEx(int LayerIndex) {
  if (!ValidLayer(LayerIndex)) {
    return;
  }
  // The head is read again on each pass, and the loop ends because GUI_DEVICE_Delete moves it on.
  // An exit function must therefore not free its own record.
  while (DEVICE *p = s_apFirst[LayerIndex]) {
    /* Each device exits itself; a forwarded answer belongs to a device further down, which
     * gets its own turn. */
    DEVICE *pOwner = p;
    DEVFUNC_DEVICE pf = p->pDeviceApi->pfGetDevFunc
                            ? (DEVFUNC_DEVICE)p->pDeviceApi->pfGetDevFunc(&pOwner, FUNC_EXIT)
                            : nullptr;
    // With chain B, A where B forwards to A, the first pass finds pOwner A and only deletes B; the
    // second calls A's exit, so it runs once.
    if (pf && pOwner == p) {
      pf(p);
    }
    GUI_DEVICE_Delete(p);
  }
}

int LCD_GetMirrorXEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_MIRROR_X); }
int LCD_GetMirrorYEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_MIRROR_Y); }
int LCD_GetSwapXYEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_SWAP_XY); }
int LCD_GetBitsPerPixelEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_BITSPERPIXEL); }
int LCD_GetXSizeEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_XSIZE); }
int LCD_GetYSizeEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_YSIZE); }
int LCD_GetVXSizeEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_VXSIZE); }
int LCD_GetVYSizeEx(int LayerIndex) { return LayerProp(LayerIndex, PROP_VYSIZE); }
// The forms without a layer argument use the context's selected layer, so GUI_pContext must be
// set.
int LCD_GetXSize(void) { return LCD_GetXSizeEx(GUI_pContext->SelLayer); }
int LCD_GetYSize(void) { return LCD_GetYSizeEx(GUI_pContext->SelLayer); }
int LCD_GetVXSize(void) { return LCD_GetVXSizeEx(GUI_pContext->SelLayer); }
int LCD_GetVYSize(void) { return LCD_GetVYSizeEx(GUI_pContext->SelLayer); }
int LCD_GetBitsPerPixel(void) { return LCD_GetBitsPerPixelEx(GUI_pContext->SelLayer); }

}  // extern "C"
