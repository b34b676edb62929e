/*
 * GUIDRV_SPage_Set1502.cpp: controller adapter for 1502-type controllers of the page-organised driver.
 * Commands go through Write8_A0, data through Write8_A1; column = column + SegOffset.
 */
#include "GUIDRV_SPage_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))
#define D(Byte) p->Port.pfWrite8_A1(U8(Byte))

static void _SetAddr(SPAGE_CONTEXT *p, int Column, int Page) {
  const unsigned X = unsigned(Column + p->SegOffset);
  const unsigned P = unsigned(Page);
  C(0xB8 | (P & 0x07));
  C(0x40 | (X & 0x3F));
}

extern "C" void GUIDRV_SPage_Set1502(DEVICE *pDevice) {
  GUIDRV__SPage_SetAdapter(pDevice, _SetAddr, _SetAddr);
  if (pDevice && pDevice->pDriverContext) {
    ((SPAGE_CONTEXT *)pDevice->pDriverContext)->BitsPerPixel = 1;
  }
}
