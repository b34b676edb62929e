/*
 * GUIDRV_SLin_SetSSD1325.cpp: SSD1325 adapter of the linear-memory driver, 4 bits per pixel.
 * Commands and their parameters go through Write8_A0, data through Write8_A1; a read returns a
 * dummy byte, then the value (both through Read8_A1).
 */
#include "GUIDRV_SLin_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))

static void _SetAddr(SLIN_CONTEXT *p, U32 Addr) {
  const U32 Col = Addr % U32(p->BytesPerLine), Row = Addr / U32(p->BytesPerLine);
  C(0x15);
  C(Col);
  C(Col);
  C(0x75);
  C(Row);
  C(Row);
}

static void _WriteData(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  _SetAddr(p, Addr);
  p->Port.pfWrite8_A1(Data);
}

static U8 _ReadData(SLIN_CONTEXT *p, U32 Addr) {
  _SetAddr(p, Addr);
  p->Port.pfRead8_A1();
  return p->Port.pfRead8_A1();
}

static void _SendRect(SLIN_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (y0 > y1) {
    return;
  }
  const int b0 = x0 >> 1, b1 = x1 >> 1;
  C(0x15);
  C(b0);
  C(b1);
  C(0x75);
  C(y0);
  C(y1);
  for (int y = y0; y <= y1; y++) { /* int: a row counter of 8 bits would never pass 255 */
    p->Port.pfWriteM8_A1(p->pCache + y * p->BytesPerLine + b0, b1 - b0 + 1);
  }
}

static void _Init(DEVICE *pDevice) {
  static const SLIN_ADAPTER Adapter = {_SetAddr, _WriteData, _ReadData, _SendRect, nullptr, 0, 0};
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  if (p->BitsPerPixel != 4) {
    return; /* FUNC_INIT then reports failure */
  }
  GUIDRV__SLin_SetAdapter(p, &Adapter);
}

extern "C" void GUIDRV_SLin_SetSSD1325(DEVICE *pDevice) {
  GUIDRV__SLin_SetInit(pDevice, _Init);
}
