/*
 * GUIDRV_S1D13748: core of the S1D13748 module: context, 16-bit register bus (see
 * GUIDRV_S1D13781_Private.h), window set-up for pixel access, sizes and function answers.
 */
#include "GUIDRV_S1D13781_Private.h"

namespace {

// Drives the S1D13748 through a 16-bit port where one write selects a register and the next one
// stores its value. Each device owns a zeroed context, created by whichever size, bus or init call
// comes first and freed by Exit. Sizes and bus have to be in place before Init, which refuses
// otherwise and then marks the context ready. Drawing code takes the context from
// GUIDRV__S1D13748_GetReady, opens a window with SetupRect and moves pixels through the memory
// port that call leaves selected.
S1D13748_CONTEXT *Ctx(DEVICE *pDevice) { return pDevice ? (S1D13748_CONTEXT *)pDevice->pDriverContext : nullptr; }

S1D13748_CONTEXT *Create(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    S1D13748_CONTEXT *p = (S1D13748_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(S1D13748_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(*p));
    pDevice->pDriverContext = p;
  }
  return Ctx(pDevice);
}

void Reg(S1D13748_CONTEXT *p, U16 r, U16 v) {
  p->Port.pfWrite16_A0(r);
  p->Port.pfWrite16_A1(v);
}

void SetSize(DEVICE *pDevice, int xSize, int ySize) {
  S1D13748_CONTEXT *p = Create(pDevice);
  if (p && xSize > 0 && ySize > 0) {
    p->xSize = p->vxSize = xSize;
    p->ySize = p->vySize = ySize;
  }
}

/* Pixel access maps over the visible size: no virtual area. */
void SetVSize(DEVICE *, int, int) {}

int Init(DEVICE *pDevice) {
  S1D13748_CONTEXT *p = Create(pDevice);
  if (!p || !GUI__SizesFit(p->xSize, p->ySize, p->vxSize, p->vySize) || !p->Port.pfWrite16_A0 || !p->Port.pfWrite16_A1 ||
      !p->Port.pfRead16_A1) {
    return 1;
  }
  // Set before the CMD_INIT callback, so GUIDRV__S1D13748_GetReady already returns the context
  // while the callback runs.
  p->IsInitialised = 1;
  return LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
}

void Exit(DEVICE *pDevice) {
  S1D13748_CONTEXT *p = Ctx(pDevice);
  if (p) {
    GUI_ALLOC_FreeFixedBlock(p);
    pDevice->pDriverContext = nullptr;
  }
}

}  // namespace

extern "C" {

void GUIDRV_S1D13748_SetBus16(DEVICE *pDevice, const PORT_API *pPort) {
  S1D13748_CONTEXT *p = pPort ? Create(pDevice) : nullptr;
  if (p) {
    // The table is copied, so the caller's PORT_API need not outlive this call.
    p->Port = *pPort;
  }
}

S1D13748_CONTEXT *GUIDRV__S1D13748_GetReady(DEVICE *pDevice) {
  S1D13748_CONTEXT *p = Ctx(pDevice);
  return (p && p->IsInitialised) ? p : nullptr;
}

void GUIDRV__S1D13748_SetupRect(S1D13748_CONTEXT *p, int x0, int y0, int x1, int y1, int ForRead) {
  Reg(p, 0x20, U16(x0));
  Reg(p, 0x22, U16(y0));
  Reg(p, 0x24, U16(x1));
  Reg(p, 0x26, U16(y1));
  // Selected last, because each Reg call moves the register selection; data written after this
  // lands in the memory port.
  p->Port.pfWrite16_A0(0x28);
  if (ForRead) {
    (void)p->Port.pfRead16_A1();
  }
}

void GUIDRV__S1D13748_SetOrg(DEVICE *pDevice, int x, int y) {
  SETORG_INFO Info = {x, y};
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_SETORG, &Info);
}

void GUIDRV__S1D13748_GetRect(DEVICE *pDevice, RECT16 *pRect) {
  S1D13748_CONTEXT *p = Ctx(pDevice);
  pRect->x0 = 0;
  pRect->y0 = 0;
  // Corners are inclusive: a width of 320 gives 319. Without a context the result is -1, an empty
  // rectangle.
  pRect->x1 = I16(p ? p->xSize - 1 : -1);
  pRect->y1 = I16(p ? p->ySize - 1 : -1);
}

I32 GUIDRV__S1D13748_GetDevProp(DEVICE *pDevice, int Index) {
  S1D13748_CONTEXT *p = Ctx(pDevice);
  switch (Index) {
  case PROP_XSIZE: case PROP_VXSIZE: return p ? p->xSize : 0;
  case PROP_YSIZE: case PROP_VYSIZE: return p ? p->ySize : 0;
  case PROP_CODE10: case PROP_CODE11: return 1;
  }
  return -1;
}

GUI_DEVFUNC GUIDRV__S1D13748_GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  switch (Index) {
  case FUNC_SETSIZE: return (GUI_DEVFUNC)SetSize;
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)SetVSize;
  case FUNC_INIT: return (GUI_DEVFUNC)Init;
  case FUNC_EXIT: return (GUI_DEVFUNC)Exit;
  }
  return nullptr;
}

}  // extern "C"
