/*
 * GUIDRV_SPage.cpp: core of the page-organised driver: context creation, the configuration
 * entry points, sizes, origin, the shared property and function answers, the FUNC_INIT tail and
 * FUNC_EXIT, and the helpers the controller adapters share.
 */
#include "GUIDRV_SPage_Private.h"
#include "../GUIDRV_Geometry.h"

extern "C" {

// Builds and tears down the driver context and supplies the byte transfers that controller
// adapters plug into it. Size, configuration and bus calls create the context on demand, whichever
// comes first; the adapter setter only fills one that exists, so it has to follow one of them.
// Uncached pixel access then sets an address through the adapter and moves one byte over the port.
// FUNC_EXIT frees the cache buffers and the context together.
U8 GUIDRV__SPage_ReadData(U8 *pData) {
  return *pData;
}

void GUIDRV__SPage_WriteData(U8 *pData, U8 Data) {
  *pData = Data;
}

void GUIDRV__SPage_Write(SPAGE_CONTEXT *pContext, U8 Data) {
  pContext->Port.pfWrite8_A1(Data);
}

// Returns the existing context unchanged, so repeated calls keep earlier settings. Null means no
// device or no memory.
SPAGE_CONTEXT *GUIDRV__SPage_CreateContext(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(SPAGE_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(SPAGE_CONTEXT));
    // SetAdapter leaves these three slots alone, and HasBusAndAdapter rejects a context that lacks
    // any of them. GUIDRV__SPage_Write looks up the port when called, so the bus may be set later.
    p->pfReadData = GUIDRV__SPage_ReadData;
    p->pfWriteData = GUIDRV__SPage_WriteData;
    p->pfWrite = GUIDRV__SPage_Write;
    pDevice->pDriverContext = p;
  }
  return (SPAGE_CONTEXT *)pDevice->pDriverContext;
}

void GUIDRV_SPage_Config(DEVICE *pDevice, const SPAGE_CONFIG *pConfig) {
  // One negative offset refuses the whole configuration, before a context is created.
  if (!pConfig || pConfig->SegOffset < 0 || pConfig->ComOffset < 0) {
    return;
  }
  SPAGE_CONTEXT *p = GUIDRV__SPage_CreateContext(pDevice);
  if (p) {
    p->SegOffset = pConfig->SegOffset;
    p->ComOffset = pConfig->ComOffset;
  }
}

void GUIDRV_SPage_SetBus8(DEVICE *pDevice, const PORT_API *pPort) {
  if (!pPort) {
    return;
  }
  SPAGE_CONTEXT *p = GUIDRV__SPage_CreateContext(pDevice);
  if (p) {
    // The port table is copied, so later changes to the caller's structure have no effect here.
    p->Port = *pPort;
  }
}

void GUIDRV__SPage_SetAdapter(DEVICE *pDevice, void (*pfSetAddrW)(SPAGE_CONTEXT *, int, int),
                              void (*pfSetAddrR)(SPAGE_CONTEXT *, int, int)) {
  // Without a context the call is dropped and nothing is remembered for later.
  if (!pDevice || !pDevice->pDriverContext) {
    return;
  }
  SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)pDevice->pDriverContext;
  p->pfSetAddrW = pfSetAddrW;
  p->pfSetAddrR = pfSetAddrR;
  p->pfReadVMem = GUIDRV__SPage_ReadVMem;
  p->pfWriteVMem = GUIDRV__SPage_WriteVMem;
  p->NumDummyReads = 1;
}

U8 GUIDRV__SPage_ReadVMem(SPAGE_CONTEXT *pContext, int Column, int Page) {
  U8 aBuf[2];
  pContext->pfSetAddrR(pContext, Column, Page);
  pContext->Port.pfReadM8_A1(aBuf, 2);
  // The first byte read after setting an address is a dummy; the second is the display byte.
  return aBuf[1];
}

void GUIDRV__SPage_WriteVMem(SPAGE_CONTEXT *pContext, int Column, int Page, U8 Data) {
  pContext->pfSetAddrW(pContext, Column, Page);
  pContext->Port.pfWrite8_A1(Data);
}

int GUIDRV__SPage_HasBusAndAdapter(const SPAGE_CONTEXT *p, int Cached) {
  if (!p->pfSetAddrW || !p->pfSetAddrR || !p->pfReadVMem || !p->pfWriteVMem ||
      !p->pfReadData || !p->pfWriteData || !p->pfWrite) {
    return 0;
  }
  if (!p->Port.pfWrite8_A0 || !p->Port.pfWrite8_A1) {
    return 0;
  }
  // A cached driver needs the block write; an uncached one needs the block read, because
  // GUIDRV__SPage_ReadVMem fetches its two bytes through it.
  return Cached ? (p->Port.pfWriteM8_A1 != nullptr) : (p->Port.pfReadM8_A1 != nullptr);
}

void GUIDRV__SPage_SetOrg(DEVICE *pDevice, int x, int y) { GUIDRV__SetOrgByCallback(pDevice, x, y); }

void GUIDRV__SPage_GetRect(DEVICE *pDevice, RECT16 *pRect) {
  GUIDRV__GetVirtualRect((const SPAGE_CONTEXT *)pDevice->pDriverContext, pRect);
}

I32 GUIDRV__SPage_GetDevProp(DEVICE *pDevice, int Index) {
  return GUIDRV__GetSizeProp((const SPAGE_CONTEXT *)pDevice->pDriverContext, Index);
}

static void _SetSize(DEVICE *pDevice, int xSize, int ySize) {
  GUIDRV__StoreSize(GUIDRV__SPage_CreateContext(pDevice), xSize, ySize);
}

static void _SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  GUIDRV__StoreVSize(GUIDRV__SPage_CreateContext(pDevice), vxSize, vySize);
}

// Each pointer is cleared once freed, so a second call finds nothing to free.
void GUIDRV__SPage_FreeCache(SPAGE_CONTEXT *p) {
  if (p->pCache) {
    GUI_ALLOC_FreeFixedBlock(p->pCache);
    p->pCache = nullptr;
  }
  if (p->paMinX) {
    GUI_ALLOC_FreeFixedBlock(p->paMinX);
    p->paMinX = nullptr;
  }
  if (p->paMaxX) {
    GUI_ALLOC_FreeFixedBlock(p->paMaxX);
    p->paMaxX = nullptr;
  }
  if (p->paSent) {
    GUI_ALLOC_FreeFixedBlock(p->paSent);
    p->paSent = nullptr;
  }
  if (p->pShown) {
    GUI_ALLOC_FreeFixedBlock(p->pShown);
    p->pShown = nullptr;
  }
}

static void _ExitDevice(DEVICE *pDevice) {
  SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)pDevice->pDriverContext;
  if (!p) {
    return;
  }
  // The buffers go first, since their pointers are held in the context itself.
  GUIDRV__SPage_FreeCache(p);
  GUI_ALLOC_FreeFixedBlock(p);
  pDevice->pDriverContext = nullptr;
}

GUI_DEVFUNC GUIDRV__SPage_GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  switch (Index) {
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)_SetVSize;
  case FUNC_SETSIZE: return (GUI_DEVFUNC)_SetSize;
  case FUNC_EXIT: return (GUI_DEVFUNC)_ExitDevice;
  }
  // FUNC_INIT is not answered here and yields null like any other index.
  return nullptr;
}

// Returns 1 when no context can be made, otherwise whatever the application's CMD_INIT callback
// reports.
int GUIDRV__SPage_Init(DEVICE *pDevice) {
  if (!GUIDRV__SPage_CreateContext(pDevice)) {
    return 1;
  }
  return LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
}

}  // extern "C"
