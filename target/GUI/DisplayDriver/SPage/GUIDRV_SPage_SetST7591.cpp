/*
 * GUIDRV_SPage_SetST7591.cpp: controller adapter for ST7591 controllers of the page-organised driver.
 * Commands go through Write8_A0, data through Write8_A1; column = column + SegOffset.
 */
#include "GUIDRV_SPage_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))
#define D(Byte) p->Port.pfWrite8_A1(U8(Byte))

static void _SetAddr(SPAGE_CONTEXT *p, int Column, int Page) {
  const unsigned X = unsigned(Column + p->SegOffset);
  const unsigned P = unsigned(Page);
  C(0x7C);
  C(P & 0xFF);
  C(0x10 + ((X & 0xFF) >> 4));
  C(X & 0x0F);
}

extern "C" void GUIDRV_SPage_SetST7591(DEVICE *pDevice) {
  GUIDRV__SPage_SetAdapter(pDevice, _SetAddr, _SetAddr);
}
