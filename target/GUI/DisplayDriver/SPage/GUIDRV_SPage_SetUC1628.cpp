/*
 * GUIDRV_SPage_SetUC1628.cpp: controller adapter for UC1628 controllers of the page-organised driver.
 * Commands go through Write8_A0, data through Write8_A1; column = column + SegOffset.
 */
#include "GUIDRV_SPage_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))
#define D(Byte) p->Port.pfWrite8_A1(U8(Byte))

static void _SetAddr(SPAGE_CONTEXT *p, int Column, int Page) {
  const unsigned X = unsigned(Column + p->SegOffset);
  const unsigned P = unsigned(Page);
  C(0x04);
  D(X & 0xFF);
  C(0x60);
  D(P & 0xFF);
}

static void _SetAddrW(SPAGE_CONTEXT *p, int Column, int Page) {
  _SetAddr(p, Column, Page);
  C(0x01);
}

static void _SetAddrR(SPAGE_CONTEXT *p, int Column, int Page) {
  _SetAddr(p, Column, Page);
  C(0x02);
}

extern "C" void GUIDRV_SPage_SetUC1628(DEVICE *pDevice) {
  GUIDRV__SPage_SetAdapter(pDevice, _SetAddrW, _SetAddrR);
}
