/*
 * GUIDRV_SPage_Set1512.cpp: controller adapter for 1512-type controllers of the page-organised driver.
 * Commands go through Write8_A0, data through Write8_A1; column = column + SegOffset.
 */
#include "GUIDRV_SPage_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))
#define D(Byte) p->Port.pfWrite8_A1(U8(Byte))

static void _SetAddr(SPAGE_CONTEXT *p, int Column, int Page) {
  const unsigned X = unsigned(Column + p->SegOffset);
  const unsigned P = unsigned(Page);
  C(0x13);
  D(X & 0xFF);
  C(0xB1);
  D(P & 0x1F);
}

static void _SetAddrW(SPAGE_CONTEXT *p, int Column, int Page) {
  _SetAddr(p, Column, Page);
  C(0x1D);
}

static void _SetAddrR(SPAGE_CONTEXT *p, int Column, int Page) {
  _SetAddr(p, Column, Page);
  C(0x1C);
}

extern "C" void GUIDRV_SPage_Set1512(DEVICE *pDevice) {
  GUIDRV__SPage_SetAdapter(pDevice, _SetAddrW, _SetAddrR);
}

/* Same controllers, second name. */
extern "C" void GUIDRV_SPage_SetS1D15(DEVICE *pDevice) {
  GUIDRV_SPage_Set1512(pDevice);
}
