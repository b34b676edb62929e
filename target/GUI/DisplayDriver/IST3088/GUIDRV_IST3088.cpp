/*
 * GUIDRV_IST3088.cpp: core of the IST3088 driver: context, bus, sizes, the item cache with its
 * dirty rectangle, orientation mapping, the window flush, on, off, exit.
 *
 * The cache is cleared when it is made. An item is dirty only when its stored value changes;
 * until the display has received an item once (after FUNC_INIT nothing is known of the
 * display's content) it counts as changed whatever its value.
 *
 * Flush: with item columns c0, c1 and rows r0, r1 of the dirty rectangle, registers (item with
 * A0 low) and values (A0 high): 0x0D window columns (0x4F - c0, 0x4F - c1), 0x0E window rows
 * (0xEF - r0, 0xEF - r1), 0x08 start address (row 0xEF - r0, column 0x4F - c0), 0x09 memory
 * write, then one block of items per row.
 */
#include "GUIDRV_IST3088_Private.h"
#include "../GUIDRV_Geometry.h"

extern "C" {

static const int kEmptyLo = 9999, kEmptyHi = -9999;

static void _ResetDirty(IST3088_CONTEXT *p) {
  p->DirtyX0 = kEmptyLo;
  p->DirtyY0 = kEmptyLo;
  p->DirtyX1 = kEmptyHi;
  p->DirtyY1 = kEmptyHi;
}

IST3088_CONTEXT *GUIDRV__IST3088_CreateContext(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    IST3088_CONTEXT *p = (IST3088_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(IST3088_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(IST3088_CONTEXT));
    _ResetDirty(p);
    pDevice->pDriverContext = p;
  }
  return (IST3088_CONTEXT *)pDevice->pDriverContext;
}

static void _CheckBus(IST3088_CONTEXT *) {}

void GUIDRV_IST3088_SetBus16(DEVICE *pDevice, const PORT_API *pPort) {
  if (!pDevice || !pDevice->pDriverContext || !pPort) {
    return;
  }
  IST3088_CONTEXT *p = (IST3088_CONTEXT *)pDevice->pDriverContext;
  p->Port = *pPort;
  p->pfCheckBus = _CheckBus;
}

IST3088_CONTEXT *GUIDRV__IST3088_Ready(DEVICE *pDevice) {
  IST3088_CONTEXT *p = (IST3088_CONTEXT *)pDevice->pDriverContext;
  if (!p || !p->pCache || !p->Port.pfWrite16_A0 || !p->Port.pfWrite16_A1 || !p->Port.pfWriteM16_A1) {
    return nullptr;
  }
  return p;
}

/* ---- Cache ---- */

unsigned GUIDRV__IST3088_GetPixel(const IST3088_CONTEXT *p, int x, int y) {
  return (p->pCache[y * p->ItemsPerLine + x / 4] >> (4 * (x & 3))) & 0xF;
}

void GUIDRV__IST3088_PutItem(IST3088_CONTEXT *p, int Item, int Row, U16 Value) {
  const U32 i = U32(Row * p->ItemsPerLine + Item);
  const bool Sent = (p->paSent[i >> 3] >> (i & 7)) & 1;
  if (p->pCache[i] == Value && Sent) {
    return;
  }
  p->pCache[i] = Value;
  const int x = 4 * Item;
  if (x < p->DirtyX0) { p->DirtyX0 = I16(x); }
  if (x > p->DirtyX1) { p->DirtyX1 = I16(x); }
  if (Row < p->DirtyY0) { p->DirtyY0 = I16(Row); }
  if (Row > p->DirtyY1) { p->DirtyY1 = I16(Row); }
}

void GUIDRV__IST3088_Flush(IST3088_CONTEXT *p) {
  if (p->DirtyY0 > 9998) {
    return;
  }
  const int c0 = (p->DirtyX0 / 4) & 0xFF, c1 = (p->DirtyX1 / 4) & 0xFF;
  const int r0 = p->DirtyY0 & 0xFF, r1 = p->DirtyY1 & 0xFF;
  p->Port.pfWrite16_A0(0x0D);
  p->Port.pfWrite16_A1(U16(((0x4F - c0) << 8) | (0x4F - c1)));
  p->Port.pfWrite16_A0(0x0E);
  p->Port.pfWrite16_A1(U16(((0xEF - r0) << 8) | (0xEF - r1)));
  p->Port.pfWrite16_A0(0x08);
  p->Port.pfWrite16_A1(U16(((0xEF - r0) << 8) + (0x4F - c0)));
  p->Port.pfWrite16_A0(0x09);
  for (int r = r0; r <= r1; r++) {
    p->Port.pfWriteM16_A1(p->pCache + r * p->ItemsPerLine + c0, c1 - c0 + 1);
    for (int c = c0; c <= c1; c++) {
      const U32 i = U32(r * p->ItemsPerLine + c);
      p->paSent[i >> 3] = U8(p->paSent[i >> 3] | (1u << (i & 7)));
    }
  }
  _ResetDirty(p);
}

/* ---- Orientation mapping (logical to physical, over the virtual size) ---- */

static void _MapNone(const IST3088_CONTEXT *, int *, int *) {}
static void _MapX(const IST3088_CONTEXT *p, int *px, int *) { *px = p->vxSize - 1 - *px; }
static void _MapY(const IST3088_CONTEXT *p, int *, int *py) { *py = p->vySize - 1 - *py; }
static void _MapXY(const IST3088_CONTEXT *p, int *px, int *py) { _MapX(p, px, py); _MapY(p, px, py); }
static void _MapS(const IST3088_CONTEXT *, int *px, int *py) { const int t = *px; *px = *py; *py = t; }
static void _MapSX(const IST3088_CONTEXT *p, int *px, int *py) { const int x = *px; *px = p->vySize - 1 - *py; *py = x; }
static void _MapSY(const IST3088_CONTEXT *p, int *px, int *py) { const int x = *px; *px = *py; *py = p->vxSize - 1 - x; }
static void _MapSXY(const IST3088_CONTEXT *p, int *px, int *py) {
  const int x = *px;
  *px = p->vySize - 1 - *py;
  *py = p->vxSize - 1 - x;
}

static void (*const _apfMap[8])(const IST3088_CONTEXT *, int *, int *) = {
  _MapNone, _MapX, _MapY, _MapXY, _MapS, _MapSX, _MapSY, _MapSXY,
};

/* Both corners, then ordered again. */
static void _MapRect(const IST3088_CONTEXT *p, int *px0, int *py0, int *px1, int *py1) {
  p->pfMapPixel(p, px0, py0);
  p->pfMapPixel(p, px1, py1);
  if (*px0 > *px1) { const int t = *px0; *px0 = *px1; *px1 = t; }
  if (*py0 > *py1) { const int t = *py0; *py0 = *py1; *py1 = t; }
}

/* ---- Device functions ---- */

I32 GUIDRV__IST3088_GetDevProp(DEVICE *pDevice, int Index) {
  return GUIDRV__GetSizeProp((const IST3088_CONTEXT *)pDevice->pDriverContext, Index);
}

void GUIDRV__IST3088_GetRect(DEVICE *pDevice, RECT16 *pRect) {
  GUIDRV__GetVirtualRect((const IST3088_CONTEXT *)pDevice->pDriverContext, pRect);
}

void GUIDRV__IST3088_SetOrg(DEVICE *pDevice, int x, int y) { GUIDRV__SetOrgByCallback(pDevice, x, y); }

static void _SetSize(DEVICE *pDevice, int xSize, int ySize) {
  GUIDRV__StoreSize(GUIDRV__IST3088_CreateContext(pDevice), xSize, ySize);
}

static void _SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  GUIDRV__StoreVSize(GUIDRV__IST3088_CreateContext(pDevice), vxSize, vySize);
}

static void _FreeCache(IST3088_CONTEXT *p) {
  GUI_ALLOC_FreeFixedBlock(p->pCache);
  GUI_ALLOC_FreeFixedBlock(p->paSent);
  p->pCache = nullptr;
  p->paSent = nullptr;
  p->NumLines = 0;
}

static int _Init(DEVICE *pDevice) {
  IST3088_CONTEXT *p = GUIDRV__IST3088_CreateContext(pDevice);
  if (!p) {
    return 1;
  }
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  const bool Swap = pApi->pfGetDevProp(pDevice, PROP_SWAP_XY) > 0;
  p->BitsPerPixel = pApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL);
  /* The mapping addresses the virtual area (at least the visible one). */
  const int xExt = p->vxSize > p->xSize ? p->vxSize : p->xSize;
  const int yExt = p->vySize > p->ySize ? p->vySize : p->ySize;
  const int Columns = Swap ? yExt : xExt, Rows = Swap ? xExt : yExt;
  _FreeCache(p);
  _ResetDirty(p);
  /* The window and address registers count down from 320 / 4 - 1 items and 240 - 1 rows. */
  if (Columns <= 0 || Rows <= 0 || Columns > 320 || Rows > 240 || p->BitsPerPixel != 4) {
    return 1;
  }
  p->ItemsPerLine = (Columns * p->BitsPerPixel + 15) / 16;
  const int NumItems = p->ItemsPerLine * Rows;
  p->pCache = (U16 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(2 * NumItems));
  p->paSent = p->pCache ? (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE((NumItems + 7) / 8)) : nullptr;
  if (!p->paSent) {
    _FreeCache(p);
    return 1;
  }
  GUI__pfMemset(p->pCache, 0, size_t(2 * NumItems));
  GUI__pfMemset(p->paSent, 0, size_t((NumItems + 7) / 8));
  p->NumLines = Rows;
  if (p->pfCheckBus) {
    p->pfCheckBus(p);
  }
  const int Orient = (pApi->pfGetDevProp(pDevice, PROP_MIRROR_X) > 0 ? 1 : 0) +
                     (pApi->pfGetDevProp(pDevice, PROP_MIRROR_Y) > 0 ? 2 : 0) + (Swap ? 4 : 0);
  p->pfMapPixel = _apfMap[Orient];
  p->pfMapRect = _MapRect;
  return LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
}

static void _On(DEVICE *pDevice) {
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_ON, nullptr);
}

static void _Off(DEVICE *pDevice) {
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_OFF, nullptr);
}

static void _ExitDevice(DEVICE *pDevice) {
  IST3088_CONTEXT *p = (IST3088_CONTEXT *)pDevice->pDriverContext;
  if (!p) {
    return;
  }
  _FreeCache(p);
  GUI_ALLOC_FreeFixedBlock(p);
  pDevice->pDriverContext = nullptr;
}

GUI_DEVFUNC GUIDRV__IST3088_GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  switch (Index) {
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)_SetVSize;
  case FUNC_SETSIZE: return (GUI_DEVFUNC)_SetSize;
  case FUNC_INIT: return (GUI_DEVFUNC)_Init;
  case FUNC_ON: return (GUI_DEVFUNC)_On;
  case FUNC_OFF: return (GUI_DEVFUNC)_Off;
  case FUNC_EXIT: return (GUI_DEVFUNC)_ExitDevice;
  }
  return nullptr;
}

}  // extern "C"
