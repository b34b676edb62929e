/*
 * GUIDRV_SLin_SetT6963.cpp: T6963 adapter of the linear-memory driver. Commands go through
 * Write8_A1, parameters and data through Write8_A0 (the parameters precede their command),
 * status is read through Read8_A1 and data through Read8_A0.
 *
 * Status bits awaited when UseCheckBusy is set (every wait is bounded): 1 before a command, 2
 * before a parameter or data byte, 8 before an automatic write block. Single bytes are written
 * with "write and advance" (0xC0); LastAddr tracks the controller's address pointer (in the form
 * sent on the bus), so a byte written where the pointer stands needs no address: bytes 10 and 11
 * in a row send the address once. Reads (0xC5) leave the pointer where it is. After a wait that
 * never ends the pointer is unknown and the next byte sends its address. With UseCheckBusy,
 * initialisation checks that the controller answers (FUNC_INIT fails on a dead bus).
 */
#include "GUIDRV_SLin_Private.h"

#define C(Byte) p->Port.pfWrite8_A1(U8(Byte))
#define P(Byte) p->Port.pfWrite8_A0(U8(Byte))

static int _Wait(SLIN_CONTEXT *p, int Mask) {
  return p->UseCheckBusy ? GUIDRV__SLin_WaitStatus(p, p->Port.pfRead8_A1, Mask) : 0;
}

/* The address as the controller takes it: on dual-scan panels the lower half from 0x8000. */
static U32 _Bus(const SLIN_CONTEXT *p, U32 Addr) {
  if (p->DualScan == 1) {
    const U32 Half = U32(((p->xSize / 8) * p->ySize) / 2);
    if (Addr >= U32(p->StartAddr) + Half) {
      return Addr - Half + 0x8000;
    }
  }
  return Addr;
}

/* No address the controller can hold: the next byte sends its address. */
static const I32 kUnknownAddr = -1;

static void _SetAddr(SLIN_CONTEXT *p, U32 Addr) {
  const U32 A = _Bus(p, Addr);
  if (I32(A) == p->LastAddr) {
    return;
  }
  p->LastAddr = kUnknownAddr;
  if (_Wait(p, 2)) return;
  P(A & 0xFF);
  P((A >> 8) & 0xFF);
  if (_Wait(p, 1)) return;
  C(0x24);
  p->LastAddr = I32(A);
}

static void _WriteData(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  _SetAddr(p, Addr);
  if (_Wait(p, 2)) return;
  P(Data);
  if (_Wait(p, 1)) {
    p->LastAddr = kUnknownAddr;
    return;
  }
  C(0xC0);
  p->LastAddr += 1;
}

static U8 _ReadData(SLIN_CONTEXT *p, U32 Addr) {
  _SetAddr(p, Addr);
  if (_Wait(p, 1)) return 0;
  C(0xC5);
  if (_Wait(p, 2)) return 0;
  return p->Port.pfRead8_A0();
}

static void _SendRect(SLIN_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (y0 > y1) {
    return;
  }
  const int s = GUIDRV__SLin_Shift(p);
  const int b0 = x0 >> s, n = (x1 >> s) - b0 + 1;
  for (int y = y0; y <= y1; y++) {
    const U32 Addr = U32(y * p->BytesPerLine + b0);
    _SetAddr(p, Addr);
    if (_Wait(p, 1)) return;
    C(0xB0);
    if (_Wait(p, 8)) return;
    p->Port.pfWriteM8_A0(p->pCache + Addr, n);
    p->LastAddr += n;
    if (_Wait(p, 1)) { p->LastAddr = kUnknownAddr; return; }
    C(0xB2);
  }
}

static void _SetStartAddr(SLIN_CONTEXT *p) {
  if (_Wait(p, 2)) return;
  P(p->StartAddr & 0xFF);
  P((p->StartAddr >> 8) & 0xFF);
  if (_Wait(p, 1)) return;
  C(0x42);
}

static void _Init(DEVICE *pDevice) {
  static const SLIN_ADAPTER Adapter = {_SetAddr, _WriteData, _ReadData, _SendRect, nullptr, 1, 1};
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  GUIDRV__SLin_SetAdapter(p, &Adapter);
  p->LastAddr = 0xFFFF;
  p->StartAddr = 0;
  /* Scrolling exists only when the virtual height exceeds the visible one. */
  p->pfSetStartAddr = (p->vySize > p->ySize) ? _SetStartAddr : nullptr;
  /* A controller that never reports ready makes FUNC_INIT fail instead of every later wait. */
  _Wait(p, 3);
}

extern "C" void GUIDRV_SLin_SetT6963(DEVICE *pDevice) {
  GUIDRV__SLin_SetInit(pDevice, _Init);
}
