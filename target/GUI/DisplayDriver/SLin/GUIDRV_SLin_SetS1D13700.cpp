/*
 * GUIDRV_SLin_SetS1D13700.cpp: S1D13700 adapter of the linear-memory driver. Commands go
 * through Write8_A1, parameters and data through Write8_A0, reads through Read8_A1.
 * Initialisation clears the controller's 32 KB of display memory.
 */
#include "GUIDRV_SLin_Private.h"

// Each access sends a 16-bit address, low byte first, then 0x42 to write or 0x43 to read. _Init
// hands these routines to the core as one adapter table, which fills the context's slots for
// cached or direct use.
#define C(Byte) p->Port.pfWrite8_A1(U8(Byte))
#define P(Byte) p->Port.pfWrite8_A0(U8(Byte))

static void _SetAddr(SLIN_CONTEXT *p, U32 Addr) {
  C(0x46);
  P(Addr & 0xFF);
  P((Addr >> 8) & 0xFF);
}

static void _WriteData(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  _SetAddr(p, Addr);
  C(0x42);
  P(Data);
}

static U8 _ReadData(SLIN_CONTEXT *p, U32 Addr) {
  _SetAddr(p, Addr);
  C(0x43);
  return p->Port.pfRead8_A1();
}

static void _SendRect(SLIN_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (y0 > y1) {
    return;
  }
  const int s = GUIDRV__SLin_Shift(p);
  const int b0 = x0 >> s, n = (x1 >> s) - b0 + 1;
  for (int y = y0; y <= y1; y++) {
    // Every line needs its own address, because a span narrower than BytesPerLine leaves bytes
    // between one line's end and the next line's start.
    const U32 Addr = U32(y * p->BytesPerLine + b0);
    _SetAddr(p, Addr);
    C(0x42);
    p->Port.pfWriteM8_A0(p->pCache + Addr, n);
  }
}

static void _Init(DEVICE *pDevice) {
  static const SLIN_ADAPTER Adapter = {_SetAddr, _WriteData, _ReadData, _SendRect, nullptr, 0, 1};
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  GUIDRV__SLin_SetAdapter(p, &Adapter);
  // The clear below needs the block write even without a cache; when a slot is missing it is
  // skipped rather than called through null.
  if (!p->Port.pfWrite8_A1 || !p->Port.pfWrite8_A0 || !p->Port.pfWriteM8_A0) {
    return;
  }
  U8 aZero[64];
  GUI__pfMemset(aZero, 0, sizeof(aZero));
  _SetAddr(p, 0);
  C(0x42);
  // 512 blocks of 64 bytes follow a single address.
  for (int i = 0; i < 32768 / int(sizeof(aZero)); i++) {
    p->Port.pfWriteM8_A0(aZero, int(sizeof(aZero)));
  }
}

extern "C" void GUIDRV_SLin_SetS1D13700(DEVICE *pDevice) {
  GUIDRV__SLin_SetInit(pDevice, _Init);
}
