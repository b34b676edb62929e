/*
 * GUIDRV_SLin_SetSSD1848.cpp: SSD1848 adapter of the linear-memory driver, 1 or 2 bits per
 * pixel. Commands go through Write8_A0, their parameters and data through Write8_A1, reads
 * through Read8_A1. With UseMirror the two bits of every pair are exchanged in each data byte
 * (the cache holds the controller's form).
 */
#include "GUIDRV_SLin_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))
#define P(Byte) p->Port.pfWrite8_A1(U8(Byte))

static U8 _SwapPairs(SLIN_CONTEXT *, U8 b) {
  return U8(((b & 0x55) << 1) | ((b >> 1) & 0x55));
}

static void _SetAddr(SLIN_CONTEXT *p, U32 Addr) {
  const U32 Col = Addr % U32(p->BytesPerLine), Row = Addr / U32(p->BytesPerLine);
  C(0x15);
  P(Col & 0xFF);
  P(Col & 0xFF);
  C(0x75);
  P(Row & 0xFF);
  P(Row & 0xFF);
}

static void _WriteData(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  _SetAddr(p, Addr);
  C(0x5C);
  P(Data);
}

static U8 _ReadData(SLIN_CONTEXT *p, U32 Addr) {
  _SetAddr(p, Addr);
  C(0x5D);
  return p->Port.pfRead8_A1();
}

static void _SendRect(SLIN_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (y0 > y1) {
    return;
  }
  const int s = GUIDRV__SLin_Shift(p);
  const int b0 = x0 >> s, b1 = x1 >> s, n = b1 - b0 + 1;
  C(0x15);
  P(b0);
  P(b1);
  C(0x75);
  P(y0);
  P(y1);
  C(0x5C);
  U8 *pRow = p->pCache + y0 * p->BytesPerLine + b0;
  if (n == p->BytesPerLine) {
    p->Port.pfWriteM8_A1(pRow, n * (y1 - y0 + 1));
    return;
  }
  for (int y = y0; y <= y1; y++, pRow += p->BytesPerLine) {
    p->Port.pfWriteM8_A1(pRow, n);
  }
}

static void _Init(DEVICE *pDevice) {
  static const SLIN_ADAPTER Plain = {_SetAddr, _WriteData, _ReadData, _SendRect, nullptr, 0, 0};
  static const SLIN_ADAPTER Mirrored = {_SetAddr, _WriteData, _ReadData, _SendRect, _SwapPairs, 0, 0};
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  if (p->BitsPerPixel != 1 && p->BitsPerPixel != 2) {
    return; /* FUNC_INIT then reports failure */
  }
  GUIDRV__SLin_SetAdapter(p, p->UseMirror ? &Mirrored : &Plain);
}

extern "C" void GUIDRV_SLin_SetSSD1848(DEVICE *pDevice) {
  GUIDRV__SLin_SetInit(pDevice, _Init);
}
