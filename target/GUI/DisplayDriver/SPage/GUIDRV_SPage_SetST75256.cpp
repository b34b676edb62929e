/*
 * GUIDRV_SPage_SetST75256.cpp: controller adapter for ST75256 controllers of the page-organised driver.
 * Commands go through Write8_A0, data through Write8_A1; column = column + SegOffset.
 */
#include "GUIDRV_SPage_Private.h"

#define C(Byte) p->Port.pfWrite8_A0(U8(Byte))
#define D(Byte) p->Port.pfWrite8_A1(U8(Byte))

static void _SetAddr(SPAGE_CONTEXT *p, int Column, int Page) {
  const unsigned X = unsigned(Column + p->SegOffset);
  const unsigned P = unsigned(Page);
  C(0x15);
  D(X & 0xFF);
  D(0xFF);
  C(0x75);
  D(P & 0xFF);
  D(0x28);
}

static void _SetAddrW(SPAGE_CONTEXT *p, int Column, int Page) {
  _SetAddr(p, Column, Page);
  C(0x5C);
}

static void _SetAddrR(SPAGE_CONTEXT *p, int Column, int Page) {
  _SetAddr(p, Column, Page);
  C(0x5D);
}

extern "C" void GUIDRV_SPage_SetST75256(DEVICE *pDevice) {
  GUIDRV__SPage_SetAdapter(pDevice, _SetAddrW, _SetAddrR);
  if (pDevice && pDevice->pDriverContext) {
    SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)pDevice->pDriverContext;
    p->pfReadData = GUIDRV__SPage_ReadData;
    p->pfWriteData = GUIDRV__SPage_WriteData;
    p->pfWrite = GUIDRV__SPage_Write;
  }
}
