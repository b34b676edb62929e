/*
 * GUIDRV_S1D13781: core of the S1D13781 modules: context, bus access over the indirect 16-bit
 * interface (see GUIDRV_S1D13781_Private.h), sizes, orientation and address computation.
 */
#include "GUIDRV_S1D13781_Private.h"

namespace {

// Gives the S1D13781 table modules their context, memory and register access, and the mapping from
// logical coordinates to display addresses. Each transfer starts with an address phase sent by
// Address, followed by data items in chunks of up to kChunk. Sizes, bus, pixel size and VRAM
// address are collected in the context first; GUIDRV__S1D13781_Init then asks for the orientation,
// derives the physical frame and allocates the line buffer. Address computation relies on those
// derived values, so it is meaningful only after Init has succeeded.
S1D13781_CONTEXT *Ctx(DEVICE *pDevice) { return pDevice ? (S1D13781_CONTEXT *)pDevice->pDriverContext : nullptr; }

enum { kWriteWords = 0, kWriteBytes = 1, kReadWords = 2, kReadBytes = 3 };
const int kChunk = 32;

// Packs the access kind and a 19-bit address into two items; higher address bits are dropped.
// Reading words at 0x12345 sends 0x8001, then 0x2345.
void Address(S1D13781_CONTEXT *p, int Kind, U32 Addr) {
  U16 a[2] = {U16((Kind << 14) | ((Addr >> 16) & 7)), U16(Addr & 0xFFFF)};
  p->Port.pfWriteM16_A0(a, 2);
}

void WriteMem(S1D13781_CONTEXT *p, U32 Addr, const U8 *pData, U32 NumBytes) {
  if (!NumBytes) {
    return;
  }
  // Word access needs an even address and an even length; otherwise every byte travels as its own
  // item. Six bytes at 0x100 take three items, at 0x101 six.
  const bool Words = !(Addr & 1) && !(NumBytes & 1);
  Address(p, Words ? kWriteWords : kWriteBytes, Addr);
  U16 a[kChunk];
  const U32 NumItems = Words ? NumBytes / 2 : NumBytes;
  for (U32 i = 0; i < NumItems;) {
    int n = 0;
    for (; n < kChunk && i < NumItems; n++, i++) {
      // Built from single bytes, so neither host byte order nor the alignment of pData matters:
      // 0x34, 0x12 becomes 0x1234.
      a[n] = Words ? U16(pData[2 * i] | (pData[2 * i + 1] << 8)) : U16(pData[i]);
    }
    p->Port.pfWriteM16_A1(a, n);
  }
}

// Counts pixels, not bytes: one item is one pixel at both depths, a word for 16 bits and a byte
// for 8.
void FillMem(S1D13781_CONTEXT *p, U32 Addr, U32 Index, U32 NumPixels) {
  if (!NumPixels) {
    return;
  }
  const bool Words = p->BytesPerPixel == 2;
  Address(p, Words ? kWriteWords : kWriteBytes, Addr);
  U16 a[kChunk];
  for (int i = 0; i < kChunk; i++) a[i] = U16(Words ? Index : (Index & 0xFF));
  // The chunk holds one repeated value, so it is filled once and resent: 70 pixels go out as 32,
  // 32 and 6 items.
  while (NumPixels) {
    const int n = NumPixels < U32(kChunk) ? int(NumPixels) : kChunk;
    p->Port.pfWriteM16_A1(a, n);
    NumPixels -= U32(n);
  }
}

void ReadBlock(S1D13781_CONTEXT *p, U32 Addr, U8 *pData, U32 NumBytes) {
  if (!NumBytes) {
    return;
  }
  const bool Words = !(Addr & 1) && !(NumBytes & 1);
  Address(p, Words ? kReadWords : kReadBytes, Addr);
  U16 Dummy;
  // The dummy item comes once per address phase, not per chunk. Without this read all data would
  // arrive shifted by one item.
  p->Port.pfReadM16_A1(&Dummy, 1);
  U16 a[kChunk];
  const U32 NumItems = Words ? NumBytes / 2 : NumBytes;
  for (U32 i = 0; i < NumItems;) {
    const int n = (NumItems - i) < U32(kChunk) ? int(NumItems - i) : kChunk;
    p->Port.pfReadM16_A1(a, n);
    for (int k = 0; k < n; k++, i++) {
      if (Words) {
        pData[2 * i] = U8(a[k]);
        pData[2 * i + 1] = U8(a[k] >> 8);
      } else {
        pData[i] = U8(a[k]);
      }
    }
  }
}

// Runs a full address phase and dummy read for a single pixel, so reading runs of pixels through
// ReadBlock costs far less bus traffic.
U32 ReadPixel(S1D13781_CONTEXT *p, U32 Addr) {
  U8 a[2] = {0, 0};
  ReadBlock(p, Addr, a, U32(p->BytesPerPixel));
  return p->BytesPerPixel == 2 ? U32(a[0] | (a[1] << 8)) : a[0];
}

void WriteReg(S1D13781_CONTEXT *p, U32 Reg, U16 Value) {
  Address(p, kWriteWords, Reg);
  p->Port.pfWrite16_A1(Value);
}

U16 ReadReg(S1D13781_CONTEXT *p, U32 Reg) {
  U16 a[2];
  Address(p, kReadWords, Reg);
  // a[0] takes the dummy item, a[1] the register value.
  p->Port.pfReadM16_A1(a, 2);
  return a[1];
}

void SetSize(DEVICE *pDevice, int xSize, int ySize) {
  S1D13781_CONTEXT *p = GUIDRV__S1D13781_InitOnce(pDevice);
  if (p && xSize > 0 && ySize > 0) {
    p->xSize = xSize;
    p->ySize = ySize;
    // The virtual size is only ever raised here: with 320 x 480 virtual, setting 320 x 240 keeps
    // the 480 lines. Shrinking the visible size later leaves it as it is.
    if (p->vxSize < xSize) p->vxSize = xSize;
    if (p->vySize < ySize) p->vySize = ySize;
  }
}

void SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  S1D13781_CONTEXT *p = GUIDRV__S1D13781_InitOnce(pDevice);
  if (p && vxSize > 0 && vySize > 0) {
    p->vxSize = vxSize;
    p->vySize = vySize;
  }
}

void SetVRAMAddr(DEVICE *pDevice, U32 Addr) {
  S1D13781_CONTEXT *p = GUIDRV__S1D13781_InitOnce(pDevice);
  if (p) {
    p->VRAMAddr = Addr;
  }
}

void Exit(DEVICE *pDevice) {
  S1D13781_CONTEXT *p = Ctx(pDevice);
  if (p) {
    // The line buffer goes first, since its pointer lives in the context.
    GUI_ALLOC_FreeFixedBlock(p->pLineBuffer);
    GUI_ALLOC_FreeFixedBlock(p);
    pDevice->pDriverContext = nullptr;
  }
}

void On(DEVICE *pDevice) { LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_ON, nullptr); }
void Off(DEVICE *pDevice) { LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_OFF, nullptr); }

}  // namespace

extern "C" {

S1D13781_CONTEXT *GUIDRV__S1D13781_InitOnce(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    S1D13781_CONTEXT *p = (S1D13781_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(S1D13781_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(*p));
    // Installed at creation, so the pointers are valid before a bus is set; calling them still
    // needs the Port functions filled in.
    p->pfWriteMem = WriteMem;
    p->pfFillMem = FillMem;
    p->pfReadBlock = ReadBlock;
    p->pfReadPixel = ReadPixel;
    p->pfWriteReg = WriteReg;
    p->pfReadReg = ReadReg;
    pDevice->pDriverContext = p;
  }
  return Ctx(pDevice);
}

void GUIDRV_S1D13781_SetBus16(DEVICE *pDevice, const PORT_API *pPort) {
  S1D13781_CONTEXT *p = pPort ? GUIDRV__S1D13781_InitOnce(pDevice) : nullptr;
  if (p) {
    p->Port = *pPort;
  }
}

// The line buffer exists only once Init has got as far as allocating it, so it doubles as the sign
// of initialisation.
int GUIDRV__S1D13781_IsReady(const S1D13781_CONTEXT *p) {
  return p && p->pLineBuffer && p->Port.pfWriteM16_A0 && p->Port.pfWriteM16_A1 && p->Port.pfWrite16_A1 &&
         p->Port.pfReadM16_A1;
}

int GUIDRV__S1D13781_Init(DEVICE *pDevice) {
  S1D13781_CONTEXT *p = GUIDRV__S1D13781_InitOnce(pDevice);
  // BytesPerPixel is 0 in a fresh context, so Init fails until the table module has set it.
  if (!p || !GUI__SizesFit(p->xSize, p->ySize, p->vxSize, p->vySize) || !p->BytesPerPixel) {
    return 1;
  }
  DEVICE *pd = pDevice;
  // Asked through the device's own table, and before GUIDRV__S1D13781_GetClip, whose result
  // depends on Orientation. If the table has no such function, Orientation keeps its value, 0 in a
  // new context.
  DEVFUNC_DEVICE pfOrient = (DEVFUNC_DEVICE)pDevice->pDeviceApi->pfGetDevFunc(&pd, FUNC_INITORIENTATION);
  if (pfOrient) {
    pfOrient(pDevice);
  }
  const bool Swap = (p->Orientation & ORIENT_SWAP_XY) != 0;
  int xs, ys;
  GUIDRV__S1D13781_GetClip(p, &xs, &ys);
  // The physical frame is the logical area with its sides exchanged when swapped: 320 x 240
  // logical becomes 240 wide and 320 high.
  p->PhysWidth = Swap ? ys : xs;
  p->PhysHeight = Swap ? xs : ys;
  GUI_ALLOC_FreeFixedBlock(p->pLineBuffer);
  // Cleared at once, so that a repeated Init failing below leaves the driver not ready instead of
  // holding a freed buffer.
  p->pLineBuffer = nullptr;
  /* The whole memory is addressed with 32-bit offsets: refuse what they cannot reach. */
  if (!GUI__BlockBytes(p->PhysWidth, p->BytesPerPixel, p->PhysHeight)) {
    return 1;
  }
  p->LineStride = p->PhysWidth * p->BytesPerPixel;
  // The longer side is used, so the buffer holds a full row or column in any orientation.
  const int Line = p->vxSize > p->vySize ? p->vxSize : p->vySize;
  const GUI_ALLOC_DATATYPE LineBytes = GUI__BlockBytes(Line, 4);
  p->pLineBuffer = LineBytes ? (U8 *)GUI_ALLOC_GetFixedBlock(LineBytes) : nullptr;
  if (!p->pLineBuffer) {
    return 1;
  }
  if (!GUIDRV__S1D13781_IsReady(p)) {
    return 1;
  }
  return LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
}

void GUIDRV__S1D13781_GetClip(const S1D13781_CONTEXT *p, int *pxSize, int *pySize) {
  *pxSize = p->Orientation ? p->xSize : p->vxSize;
  *pySize = p->Orientation ? p->ySize : p->vySize;
}

// Swapping comes first and mirroring then works on physical coordinates. With a 240 x 320 physical
// frame, swap and ORIENT_MIRROR_X, logical (10, 20) becomes column 20, row 10, and finally column
// 219, row 10.
void GUIDRV__S1D13781_MapXY(const S1D13781_CONTEXT *p, int x, int y, int *pCol, int *pRow) {
  const bool Swap = (p->Orientation & ORIENT_SWAP_XY) != 0;
  int c = Swap ? y : x, r = Swap ? x : y;
  if (p->Orientation & ORIENT_MIRROR_X) c = p->PhysWidth - 1 - c;
  if (p->Orientation & ORIENT_MIRROR_Y) r = p->PhysHeight - 1 - r;
  *pCol = c;
  *pRow = r;
}

// Expects physical coordinates. With VRAMAddr 0, 2 bytes per pixel and a stride of 640, column 3
// of row 2 is at 1280 + 6 = 1286.
U32 GUIDRV__S1D13781_GetPhysAddr(const S1D13781_CONTEXT *p, int Col, int Row) {
  return p->VRAMAddr + U32(Row) * U32(p->LineStride) + U32(Col) * U32(p->BytesPerPixel);
}

U32 GUIDRV__S1D13781_GetAddr(const S1D13781_CONTEXT *p, int x, int y) {
  int c, r;
  GUIDRV__S1D13781_MapXY(p, x, y, &c, &r);
  return GUIDRV__S1D13781_GetPhysAddr(p, c, r);
}

void GUIDRV__S1D13781_SetOrg(DEVICE *pDevice, int x, int y) {
  SETORG_INFO Info = {x, y};
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_SETORG, &Info);
}

void GUIDRV__S1D13781_GetRect(DEVICE *pDevice, RECT16 *pRect) {
  S1D13781_CONTEXT *p = Ctx(pDevice);
  int xs = 0, ys = 0;
  if (p) GUIDRV__S1D13781_GetClip(p, &xs, &ys);
  pRect->x0 = 0;
  pRect->y0 = 0;
  pRect->x1 = I16(xs - 1);
  pRect->y1 = I16(ys - 1);
}

I32 GUIDRV__S1D13781_GetDevProp(DEVICE *pDevice, int Index) {
  S1D13781_CONTEXT *p = Ctx(pDevice);
  switch (Index) {
  case PROP_XSIZE: return p ? p->xSize : 0;
  case PROP_YSIZE: return p ? p->ySize : 0;
  case PROP_VXSIZE: return p ? p->vxSize : 0;
  case PROP_VYSIZE: return p ? p->vySize : 0;
  case PROP_CODE10:
  case PROP_CODE11: return 1;
  }
  return -1;
}

// FUNC_INIT and FUNC_INITORIENTATION yield null here: the table module answers them itself, as
// pixel size and orientation differ per table.
GUI_DEVFUNC GUIDRV__S1D13781_GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  switch (Index) {
  case FUNC_SETSIZE: return (GUI_DEVFUNC)SetSize;
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)SetVSize;
  case FUNC_SETVRAMADDR: return (GUI_DEVFUNC)SetVRAMAddr;
  case FUNC_EXIT: return (GUI_DEVFUNC)Exit;
  case FUNC_ON: return (GUI_DEVFUNC)On;
  case FUNC_OFF: return (GUI_DEVFUNC)Off;
  }
  return nullptr;
}

}  // extern "C"
