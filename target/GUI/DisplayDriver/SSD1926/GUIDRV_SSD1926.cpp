/*
 * GUIDRV_SSD1926.cpp: core of the SSD1926 driver: context, configuration, the bus layer (address
 * phases, the line buffer of packed 16-bit items and its flush), colour table, sizes, on, exit.
 *
 * Address phase: two items through WriteM16_A0: bit 15 memory (1) or register (0) and address
 * bits 18-8 in bits 10-0; then address bits 7-0 in bits 15-8 and bit 0 set for a word transfer.
 */
#include "GUIDRV_SSD1926_Private.h"
#include "../GUIDRV_Geometry.h"

extern "C" {

// Returns the device's one cleared context and makes it on first use, so the size setters can run
// before anything else. Null means no device or no memory. Clearing matters: later code takes a
// null function pointer or buffer to mean that this part has not been set up.
SSD1926_CONTEXT *GUIDRV__SSD1926_CreateContext(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    SSD1926_CONTEXT *p = (SSD1926_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(SSD1926_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(SSD1926_CONTEXT));
    pDevice->pDriverContext = p;
  }
  return (SSD1926_CONTEXT *)pDevice->pDriverContext;
}

/* ---- Bus layer ---- */

static void _AddressPhase(SSD1926_CONTEXT *p, bool Memory, U32 Addr, bool Word) {
  // Memory address 0x12345 as a word transfer gives 0x8123, then 0x4501. The same address as a
  // byte transfer ends in 0x4500.
  U16 a[2];
  a[0] = U16((Memory ? 0x8000u : 0u) | ((Addr >> 8) & 0x07FFu));
  a[1] = U16(((Addr & 0xFFu) << 8) | (Word ? 1u : 0u));
  p->Port.pfWriteM16_A0(a, 2);
}

// Bytes at even addresses travel in the high half of the bus item, odd ones in the low half;
// _WriteByte packs and _ReadByte unpacks the same way.
static U16 _Item(U32 Addr, U8 Data) {
  return (Addr & 1) ? U16(Data) : U16(Data << 8);
}

static void _WriteReg(SSD1926_CONTEXT *p, U32 Reg, U8 Value) {
  _AddressPhase(p, false, Reg, false);
  p->Port.pfWrite16_A1(_Item(Reg, Value));
}

static void _SetWordAddr(SSD1926_CONTEXT *p, U32 Addr) {
  p->Addr = Addr;
  _AddressPhase(p, true, Addr, true);
}

static void _SetByteAddr(SSD1926_CONTEXT *p, U32 Addr) {
  p->Addr = Addr;
  _AddressPhase(p, true, Addr, false);
}

// Starts a run without touching the bus. Bytes still buffered are dropped, so flush the previous
// run first.
static void _SetAddr(SSD1926_CONTEXT *p, U32 Addr) {
  p->Addr = Addr;
  p->OddByte = int(Addr & 1);
  p->WritePos = 0;
  p->NumBuffered = 0;
}

// Sends the buffered run as an optional odd first byte, then whole words, then an optional last
// byte. With Addr 5 and 4 bytes buffered: a byte at 5, a word at 6, a byte at 8. Addr ends at 9
// and OddByte at 1, so writing can go on without a new pfSetAddr.
static void _Flush(SSD1926_CONTEXT *p) {
  int n = p->NumBuffered;
  // Works on a local copy because the two address functions overwrite p->Addr.
  U32 a = p->Addr;
  const U16 *pItem = p->pLineBuf;
  if (n > 0 && (a & 1)) {
    _SetByteAddr(p, a);
    p->Port.pfWrite16_A1(*pItem++);
    a++;
    n--;
  }
  const int NumWords = n / 2; /* the bytes left after an odd first byte, in pairs */
  if (NumWords > 0) {
    _SetWordAddr(p, a);
    p->Port.pfWriteM16_A1((U16 *)pItem, NumWords);
    pItem += NumWords;
    a += U32(2 * NumWords);
    n -= 2 * NumWords;
  }
  if (n > 0) {
    _SetByteAddr(p, a);
    p->Port.pfWrite16_A1(*pItem);
    a++;
  }
  p->Addr = a;
  p->OddByte = int(a & 1);
  p->NumBuffered = 0;
  p->WritePos = 0;
}

// Fills the high half of an item at even addresses and the low half at odd ones, keeping the other
// half. Nothing reaches the display memory until the buffer fills or pfFlush is called.
static void _WriteByte(SSD1926_CONTEXT *p, U8 Data) {
  U16 *pItem = p->pLineBuf + p->WritePos;
  if (!p->OddByte) {
    *pItem = U16((*pItem & 0x00FF) | (Data << 8));
    p->OddByte = 1;
  } else {
    *pItem = U16((*pItem & 0xFF00) | Data);
    p->OddByte = 0;
    p->WritePos++;
  }
  p->NumBuffered++;
  if (p->WritePos >= p->LineBufItems) {
    _Flush(p); /* full: the next byte starts a new buffer at the following address */
  }
}

// Reads display memory only, so bytes still in the line buffer are not seen until they are
// flushed. Addr and the buffer state stay as they were.
static U8 _ReadByte(SSD1926_CONTEXT *p, U32 Addr) {
  _AddressPhase(p, true, Addr, false);
  p->Port.pfRead16_A1(); /* dummy */
  const U16 v = p->Port.pfRead16_A1();
  return (Addr & 1) ? U8(v & 0xFF) : U8(v >> 8);
}

static void _CheckBus(SSD1926_CONTEXT *) {}

static void _NoFlush(void) {}

static void _InitController(SSD1926_CONTEXT *p) {
  if (!p->Port.pfFlushBus) {
    p->Port.pfFlushBus = _NoFlush;
  }
  if (p->pfCheckBus) {
    p->pfCheckBus(p);
  }
}

// Has to come before FUNC_INIT, since _Init fails while pfFlush is null. A null pPort keeps the
// port table already in the context.
void GUIDRV_SSD1926_SetBus16(DEVICE *pDevice, const PORT_API *pPort) {
  if (!pDevice || !pDevice->pDriverContext) {
    return;
  }
  SSD1926_CONTEXT *p = (SSD1926_CONTEXT *)pDevice->pDriverContext;
  if (pPort) {
    p->Port = *pPort;
  }
  p->pfWriteReg = _WriteReg;
  p->pfSetWordAddr = _SetWordAddr;
  p->pfSetByteAddr = _SetByteAddr;
  p->pfSetAddr = _SetAddr;
  p->pfWriteByte = _WriteByte;
  p->pfReadByte = _ReadByte;
  p->pfFlush = _Flush;
  p->pfCheckBus = _CheckBus;
}

void GUIDRV_SSD1926_Config(DEVICE *pDevice, const SSD1926_CONFIG *pConfig) {
  if (!pDevice || !pDevice->pDriverContext || !pConfig || pConfig->XOffset < 0 || pConfig->YOffset < 0) {
    return;
  }
  SSD1926_CONTEXT *p = (SSD1926_CONTEXT *)pDevice->pDriverContext;
  p->XOffset = pConfig->XOffset;
  p->YOffset = pConfig->YOffset;
  // _Init runs this hook only if it is set, so a refused configuration leaves an earlier hook, or
  // none, in place.
  p->pfInitController = _InitController;
}

// Null until _Init has allocated the line buffer and the bus functions checked here are present.
// pDevice itself must not be null.
SSD1926_CONTEXT *GUIDRV__SSD1926_Ready(DEVICE *pDevice) {
  SSD1926_CONTEXT *p = (SSD1926_CONTEXT *)pDevice->pDriverContext;
  if (!p || !p->pLineBuf || !p->pfFlush || !p->Port.pfWriteM16_A0 || !p->Port.pfWrite16_A1 ||
      !p->Port.pfWriteM16_A1 || !p->Port.pfRead16_A1) {
    return nullptr;
  }
  return p;
}

void GUIDRV__SSD1926_GetExtent(const SSD1926_CONTEXT *p, int *pxExt, int *pyExt) {
  *pxExt = p->vxSize > p->xSize ? p->vxSize : p->xSize;
  *pyExt = p->vySize > p->ySize ? p->vySize : p->ySize;
}

/* ---- Device functions ---- */

I32 GUIDRV__SSD1926_GetDevProp(DEVICE *pDevice, int Index) {
  return GUIDRV__GetSizeProp((const SSD1926_CONTEXT *)pDevice->pDriverContext, Index);
}

void GUIDRV__SSD1926_GetRect(DEVICE *pDevice, RECT16 *pRect) {
  GUIDRV__GetVirtualRect((const SSD1926_CONTEXT *)pDevice->pDriverContext, pRect);
}

void GUIDRV__SSD1926_SetOrg(DEVICE *pDevice, int x, int y) { GUIDRV__SetOrgByCallback(pDevice, x, y); }

static void _SetSize(DEVICE *pDevice, int xSize, int ySize) {
  GUIDRV__StoreSize(GUIDRV__SSD1926_CreateContext(pDevice), xSize, ySize);
}

static void _SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  GUIDRV__StoreVSize(GUIDRV__SSD1926_CreateContext(pDevice), vxSize, vySize);
}

static void _SetLUTEntry(DEVICE *pDevice, LCD_PIXELINDEX Index, LCD_COLOR Color) {
  SSD1926_CONTEXT *p = GUIDRV__SSD1926_CreateContext(pDevice);
  // Before _Init stores the depth, BitsPerPixel is 0 and only index 0 passes; at 8 bits the range
  // is 0 to 255.
  if (!p || p->BitsPerPixel > 8 || Index >= (1u << p->BitsPerPixel) || !p->pfWriteReg ||
      !p->Port.pfWriteM16_A0 || !p->Port.pfWrite16_A1) {
    return;
  }
  if (!p->paLUT) {
    p->paLUT = (U32 *)GUI_ALLOC_GetFixedBlock(256 * sizeof(U32));
    if (!p->paLUT) {
      return;
    }
    GUI__pfMemset(p->paLUT, 0, 256 * sizeof(U32));
  }
  p->paLUT[Index] = Color;
  // Color 0x112233 sends 0x33, 0x22 and 0x11 to registers 0x0A, 0x09 and 0x08. The index goes
  // last, when all three components are in place.
  p->pfWriteReg(p, 0x0A, U8(Color));
  p->pfWriteReg(p, 0x09, U8(Color >> 8));
  p->pfWriteReg(p, 0x08, U8(Color >> 16));
  p->pfWriteReg(p, 0x0B, U8(Index));
}

static int _Init(DEVICE *pDevice) {
  SSD1926_CONTEXT *p = GUIDRV__SSD1926_CreateContext(pDevice);
  if (!p || !GUIDRV__SizesFit(p)) {
    return 1;
  }
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  int xExt, yExt;
  GUIDRV__SSD1926_GetExtent(p, &xExt, &yExt);
  const bool Swap = pApi->pfGetDevProp(pDevice, PROP_SWAP_XY) > 0;
  // With swapped axes the logical y extent runs along the physical columns, so it decides the line
  // length.
  const int Columns = Swap ? yExt : xExt, Rows = Swap ? xExt : yExt;
  p->BitsPerPixel = pApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL);
  GUI_ALLOC_FreeFixedBlock(p->pLineBuf);
  // Cleared before the checks below, so a failed repeat of _Init leaves GUIDRV__SSD1926_Ready
  // returning null.
  p->pLineBuf = nullptr;
  /* Worked out in 64 bits; the memory is addressed with 32-bit offsets. */
  const long long LineBytes = ((long long)p->XOffset + Columns) * p->BitsPerPixel;
  if (LineBytes <= 0 || !GUIDRV__BlockBytes((LineBytes + 7) / 8, (long long)Rows + p->YOffset) || !p->pfFlush) {
    return 1;
  }
  // LineBytes counts bits, rounded up here to bytes. 320 columns at 8 bits without offset give
  // 2560 bits, 320 bytes and 161 items.
  p->BytesPerLine = int((LineBytes + 7) / 8);
  /* One item more than a line: a full-width run may start at an odd address. */
  p->LineBufItems = p->BytesPerLine / 2 + 1;
  p->pLineBuf = (U16 *)GUI_ALLOC_GetFixedBlock(GUIDRV__BlockBytes(p->LineBufItems, 2));
  if (!p->pLineBuf) {
    return 1;
  }
  // _WriteByte keeps the half it does not write, so the items need a defined start value.
  GUI__pfMemset(p->pLineBuf, 0, size_t(2 * p->LineBufItems));
  p->NumBuffered = 0;
  p->WritePos = 0;
  if (p->pfInitController) {
    p->pfInitController(p);
  }
  return LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
}

static void _On(DEVICE *pDevice) {
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_ON, nullptr);
}

static void _ExitDevice(DEVICE *pDevice) {
  SSD1926_CONTEXT *p = (SSD1926_CONTEXT *)pDevice->pDriverContext;
  if (!p) {
    return;
  }
  // The blocks the context points to go first, as their pointers are lost with it. Clearing
  // pDriverContext makes a second exit return early.
  GUI_ALLOC_FreeFixedBlock(p->paLUT);
  GUI_ALLOC_FreeFixedBlock(p->pLineBuf);
  GUI_ALLOC_FreeFixedBlock(p);
  pDevice->pDriverContext = nullptr;
}

GUI_DEVFUNC GUIDRV__SSD1926_GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  switch (Index) {
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)_SetVSize;
  case FUNC_SETSIZE: return (GUI_DEVFUNC)_SetSize;
  case FUNC_INIT: return (GUI_DEVFUNC)_Init;
  case FUNC_ON: return (GUI_DEVFUNC)_On;
  case FUNC_SETLUTENTRY: return (GUI_DEVFUNC)_SetLUTEntry;
  case FUNC_EXIT: return (GUI_DEVFUNC)_ExitDevice;
  }
  return nullptr;
}

}  // extern "C"
