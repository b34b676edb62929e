/*
 * GUIDRV_SH_MEM: core of the memory-in-pixel display driver: context, bus, sizes, FUNC_INIT
 * (frame buffer by the device's orientation, clear frame), the line transfer on demand and
 * cache control.
 */
#include "GUIDRV_SH_MEM_Private.h"

#include <string.h>

namespace {

// Keeps a frame buffer in RAM and sends changed lines to a display that is addressed by whole
// lines. Next to the buffer lies a copy of what the display shows, and SendLines compares the two
// so that unchanged lines cost no bus traffic. Drawing code changes pVRAM and then reports the
// touched lines to GUIDRV_SH_MEM__SendCacheOnDemand, which sends them at once or, while the cache
// is locked, only widens a dirty range for a later Flush. Sizes and bus must be set before Init,
// which allocates the buffers for 1 or 3 bits per pixel.
SH_MEM_CONTEXT *Ctx(DEVICE *pDevice) { return pDevice ? (SH_MEM_CONTEXT *)pDevice->pDriverContext : nullptr; }

SH_MEM_CONTEXT *Create(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    SH_MEM_CONTEXT *p = (SH_MEM_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(SH_MEM_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(*p));
    // An empty range: the start lies above the end, so the first reported lines replace both
    // limits.
    p->DirtyLine0 = 0x7FFFFFFF;
    p->DirtyLine1 = -1;
    pDevice->pDriverContext = p;
  }
  return Ctx(pDevice);
}

bool BusReady(const SH_MEM_CONTEXT *p) {
  return p->Port.pfWrite8_A0 && p->Port.pfWrite8_A1 && p->Port.pfWriteM8_A1 && p->Port.pfFlushBus;
}

// Bit 0x40 alternates with every frame started. In a new context the clear frame of Init gets
// 0x60, the next line frame 0x80 and the one after it 0xC0.
U8 ModeByte(SH_MEM_CONTEXT *p, U8 Mode) {
  p->VCom ^= 1;
  return U8(Mode | (p->VCom ? 0x40 : 0x00));
}

/* Sends, in one frame, the lines from Line0 to Line1 that differ from what the display shows. */
void SendLines(SH_MEM_CONTEXT *p, int Line0, int Line1) {
  if (Line0 < 0) Line0 = 0;
  if (Line1 > p->NumLines - 1) Line1 = p->NumLines - 1;
  const size_t n = size_t(p->BytesPerLine);
  bool Open = false;
  for (int l = Line0; l <= Line1; l++) {
    const U8 *pLine = p->pVRAM + size_t(l) * n;
    U8 *pShown = p->pShown + size_t(l) * n;
    if (memcmp(pLine, pShown, n) == 0) {
      continue;
    }
    if (!Open) {
      // The mode byte opens the frame only at the first differing line, so without changes nothing
      // is sent and VCom does not toggle.
      p->Port.pfWrite8_A0(ModeByte(p, 0x80));
      Open = true;
    }
    // Line addresses start at 1. The limit of 255 lines set in InitBpp keeps l + 1 within the
    // byte.
    p->pTransfer[0] = U8(l + 1);
    GUI__pfMemcpy(p->pTransfer + 1, pLine, n);
    p->pTransfer[1 + n] = 0x00;
    p->Port.pfWriteM8_A1(p->pTransfer, int(n) + 2);
    // Must follow each transfer, or later comparisons would work against outdated contents.
    GUI__pfMemcpy(pShown, pLine, n);
  }
  if (Open) {
    // One more zero byte after the last line's own trailing zero ends the frame.
    p->Port.pfWrite8_A1(0x00);
    p->Port.pfFlushBus();
  }
}

void FreeBuffers(SH_MEM_CONTEXT *p) {
  GUI_ALLOC_FreeFixedBlock(p->pVRAM);
  GUI_ALLOC_FreeFixedBlock(p->pTransfer);
  GUI_ALLOC_FreeFixedBlock(p->pShown);
  // With null pointers GUIDRV_SH_MEM__GetReady refuses the context, and a later FreeBuffers cannot
  // free the blocks twice.
  p->pVRAM = p->pTransfer = p->pShown = nullptr;
}

// New sizes take effect at the next Init only; until then NumLines and BytesPerLine still describe
// the allocated buffers.
void SetSize(DEVICE *pDevice, int xSize, int ySize) {
  SH_MEM_CONTEXT *p = Create(pDevice);
  if (p && xSize > 0 && ySize > 0) {
    p->xSize = p->vxSize = xSize;
    p->ySize = p->vySize = ySize;
  }
}

/* The frame buffer has exactly the display's pixels: a virtual size is not kept. */
void SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  (void)pDevice;
  (void)vxSize;
  (void)vySize;
}

int InitBpp(DEVICE *pDevice, int Bpp) {
  SH_MEM_CONTEXT *p = Create(pDevice);
  if (!p || !GUI__SizesFit(p->xSize, p->ySize, p->vxSize, p->vySize) || !BusReady(p)) {
    return 1;
  }
  FreeBuffers(p);
  const bool Swap = pDevice->pDeviceApi->pfGetDevProp(pDevice, PROP_SWAP_XY) == 1;
  p->BitsPerPixel = Bpp;
  // Display lines run along x when the axes are swapped, so the logical width then gives their
  // number.
  p->NumLines = Swap ? p->xSize : p->ySize;
  p->NumPositions = Swap ? p->ySize : p->xSize;
  if (p->NumLines > 255) {
    return 1; /* line addresses travel in one byte */
  }
  if (p->NumPositions > 0x7FFF) {
    return 1; /* positions are signed 16-bit coordinates */
  }
  // Both depths round up to groups of 8 positions, a group taking 1 byte or 3. 130 positions need
  // 17 bytes at 1 bit and 51 at 3 bits.
  p->BytesPerLine = Bpp == 1 ? (p->NumPositions + 7) / 8 : 3 * ((p->NumPositions + 7) / 8);
  const GUI_ALLOC_DATATYPE Size = GUI__BlockBytes(p->NumLines, p->BytesPerLine);
  p->pVRAM = Size ? (U8 *)GUI_ALLOC_GetFixedBlock(Size) : nullptr;
  // Each allocation is tried only if the one before succeeded, so testing pShown covers all three.
  // The 2 extra bytes hold the line address and the trailing zero.
  p->pTransfer = p->pVRAM ? (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(p->BytesPerLine) + 2) : nullptr;
  p->pShown = p->pTransfer ? (U8 *)GUI_ALLOC_GetFixedBlock(Size) : nullptr;
  if (!p->pShown) {
    FreeBuffers(p);
    return 1;
  }
  GUI__pfMemset(p->pVRAM, 0, Size);
  GUI__pfMemset(p->pShown, 0, Size); /* the clear frame below leaves every pixel 0 */
  p->DirtyLine0 = 0x7FFFFFFF;
  p->DirtyLine1 = -1;
  // Runs before the first bus access of Init, so the application can prepare the hardware in this
  // callback.
  const int r = LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
  p->Port.pfWrite8_A0(ModeByte(p, 0x20));
  p->Port.pfWrite8_A1(0x00);
  p->Port.pfFlushBus();
  return r;
}

int Init1(DEVICE *pDevice) { return InitBpp(pDevice, 1); }
int Init3(DEVICE *pDevice) { return InitBpp(pDevice, 3); }

void Exit(DEVICE *pDevice) {
  SH_MEM_CONTEXT *p = Ctx(pDevice);
  if (p) {
    FreeBuffers(p);
    GUI_ALLOC_FreeFixedBlock(p);
    pDevice->pDriverContext = nullptr;
  }
}

// Sends nothing for an empty range. The range is reset afterwards so that the next lock starts
// collecting anew.
void Flush(SH_MEM_CONTEXT *p) {
  if (p->DirtyLine0 <= p->DirtyLine1) {
    SendLines(p, p->DirtyLine0, p->DirtyLine1);
  }
  p->DirtyLine0 = 0x7FFFFFFF;
  p->DirtyLine1 = -1;
}

int ControlCache(DEVICE *pDevice, int Cmd) {
  SH_MEM_CONTEXT *p = GUIDRV_SH_MEM__GetReady(pDevice);
  if (!p) {
    return 1;
  }
  switch (Cmd) {
  case CACHE_LOCK: p->CacheLocked = 1; return 0;
  // The lock is released before flushing, so later drawing is sent directly again.
  case CACHE_UNLOCK: p->CacheLocked = 0; Flush(p); return 0;
  case CACHE_FLUSH: Flush(p); return 0;
  }
  return 1;
}

void On(DEVICE *pDevice) { LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_ON, nullptr); }
void Off(DEVICE *pDevice) { LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_OFF, nullptr); }

// Shared by both depths; only the init function differs.
GUI_DEVFUNC GetDevFunc(int Index, DEVFUNC_INIT pfInit) {
  switch (Index) {
  case FUNC_SETSIZE: return (GUI_DEVFUNC)SetSize;
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)SetVSize;
  case FUNC_INIT: return (GUI_DEVFUNC)pfInit;
  case FUNC_EXIT: return (GUI_DEVFUNC)Exit;
  case FUNC_CONTROLCACHE: return (GUI_DEVFUNC)ControlCache;
  case FUNC_ON: return (GUI_DEVFUNC)On;
  case FUNC_OFF: return (GUI_DEVFUNC)Off;
  }
  return nullptr;
}

}  // namespace

extern "C" {

void GUIDRV_SH_MEM_SetBus8(DEVICE *pDevice, const PORT_API *pPort) {
  SH_MEM_CONTEXT *p = pPort ? Create(pDevice) : nullptr;
  if (p) {
    p->Port = *pPort;
  }
}

SH_MEM_CONTEXT *GUIDRV_SH_MEM__GetReady(DEVICE *pDevice) {
  SH_MEM_CONTEXT *p = Ctx(pDevice);
  return (p && p->pVRAM && p->pTransfer) ? p : nullptr;
}

void GUIDRV_SH_MEM__SendCacheOnDemand(SH_MEM_CONTEXT *p, int Line0, int Line1) {
  if (p->CacheLocked) {
    if (Line0 < p->DirtyLine0) p->DirtyLine0 = Line0;
    if (Line1 > p->DirtyLine1) p->DirtyLine1 = Line1;
    return;
  }
  SendLines(p, Line0, Line1);
}

void GUIDRV_SH_MEM__SetOrg(DEVICE *pDevice, int x, int y) {
  SETORG_INFO Info = {x, y};
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_SETORG, &Info);
}

void GUIDRV_SH_MEM__GetRect(DEVICE *pDevice, RECT16 *pRect) {
  SH_MEM_CONTEXT *p = Ctx(pDevice);
  pRect->x0 = 0;
  pRect->y0 = 0;
  pRect->x1 = I16(p ? p->xSize - 1 : -1);
  pRect->y1 = I16(p ? p->ySize - 1 : -1);
}

GUI_DEVFUNC GUIDRV_SH_MEM__GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  return GetDevFunc(Index, Init1);
}

GUI_DEVFUNC GUIDRV_SH_MEM_3__GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  return GetDevFunc(Index, Init3);
}

void *GUIDRV_SH_MEM__GetDevData(DEVICE *pDevice, int Index) {
  (void)pDevice;
  return Index == DATA_MEMDEV ? (void *)&GUI_MEMDEV_DEVICE_1 : nullptr;
}

void *GUIDRV_SH_MEM_3__GetDevData(DEVICE *pDevice, int Index) {
  (void)pDevice;
  return Index == DATA_MEMDEV ? (void *)&GUI_MEMDEV_DEVICE_8 : nullptr;
}

}  // extern "C"
