/*
 * GUIDRV_SLin_SetUC1617.cpp: UC1617 adapter of the linear-memory driver, 1 or 2 bits per pixel.
 * Commands and address bytes go through Write8_A0, data through Write8_A1, reads through
 * Read8_A1. Lines are 16 bytes at 1 bit, 32 at 2 bits; the controller keeps the pixels of a
 * byte in the reverse order, so every byte is translated through paTrans on the way out and
 * back.
 *
 * Addressing: column address low nibble 0x00-0x0F and high bits 0x10-0x17, row address low
 * nibble 0x60-0x6F and high bits 0x70-0x77. A 2-bit line has 32 byte columns, so its column
 * needs both commands (a single byte 0x10-0x1F would be taken as the high-bits command).
 */
#include "GUIDRV_SLin_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))

/* The four 2-bit pixels of a byte in reverse order. */
struct REVERSE2 {
  U8 a[256];
  constexpr REVERSE2() : a() {
    for (int b = 0; b < 256; b++) {
      a[b] = U8(((b & 0x03) << 6) | ((b & 0x0C) << 2) | ((b & 0x30) >> 2) | ((b & 0xC0) >> 6));
    }
  }
};
static constexpr REVERSE2 _Reverse2;

static U8 _Trans(SLIN_CONTEXT *p, U8 b) {
  return p->paTrans[b];
}

static void _SetAddr(SLIN_CONTEXT *p, U32 Addr) {
  const U32 Col = Addr % U32(p->BytesPerLine), Row = Addr / U32(p->BytesPerLine);
  C(Col & 0x0F);
  C(0x10 | (Col >> 4));
  C(0x60 | (Row & 0x0F));
  C((0x70 | (Row >> 4)) & 0xFF);
}

static void _WriteData(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  _SetAddr(p, Addr);
  p->Port.pfWrite8_A1(Data);
}

static U8 _ReadData(SLIN_CONTEXT *p, U32 Addr) {
  _SetAddr(p, Addr);
  return p->Port.pfRead8_A1();
}

static void _SendRect(SLIN_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (y0 > y1) {
    return;
  }
  const int s = GUIDRV__SLin_Shift(p);
  const int b0 = x0 >> s, b1 = x1 >> s;
  C(0xF4); C(b0);
  C(0xF5); C(y0);
  C(0xF6); C(b1);
  C(0xF7); C(y1);
  C(0xF9);
  for (int y = y0; y <= y1; y++) {
    p->Port.pfWriteM8_A1(p->pCache + y * p->BytesPerLine + b0, b1 - b0 + 1);
  }
  C(0xF8);
}

static void _Init(DEVICE *pDevice) {
  static const SLIN_ADAPTER Adapter = {_SetAddr, _WriteData, _ReadData, _SendRect, _Trans, 0, 0};
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  if (p->BitsPerPixel != 1 && p->BitsPerPixel != 2) {
    return; /* FUNC_INIT then reports failure */
  }
  p->BytesPerLine = 16 * p->BitsPerPixel;
  p->paTrans = (p->BitsPerPixel == 1) ? LCD_aMirror : _Reverse2.a;
  GUIDRV__SLin_SetAdapter(p, &Adapter);
}

extern "C" void GUIDRV_SLin_SetUC1617(DEVICE *pDevice) {
  GUIDRV__SLin_SetInit(pDevice, _Init);
}
