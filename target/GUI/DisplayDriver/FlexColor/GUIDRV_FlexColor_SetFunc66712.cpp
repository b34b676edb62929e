/*
 * GUIDRV_FlexColor_SetFunc66712.cpp: function set of the 66712 controller group: window and
 * cursor through low/high byte registers 0x02 to 0x09, memory access register 0x22, scan
 * orientation in register 0x16. Buses of 8, 9, 16 and 18 bits (9 and 18 in two variants).
 */
#include "GUIDRV_FlexColor_FuncSet_Private.h"

using namespace flexcolor;

namespace {

// Function set that turns window, cursor, orientation and read requests into register accesses,
// plus the calls that install it in a device context. Window setup and orientation go through the
// register and parameter pair that SetInterface picks for the bus width, so that pair must be in
// place first. Reads open a window or cursor, which ends by selecting memory access, and then
// fetch pixels through the port. The set function installs the defaults; the variant calls then
// change the bus shift or the 16-bit read pair.
void SetReg_B9(FLEXCOLOR_CONTEXT *p, U32 r) { p->Port.pfWrite16_A0(U16(r << p->BusShift)); }
void WritePara_B9(FLEXCOLOR_CONTEXT *p, U32 v) { p->Port.pfWrite16_A1(U16(v << p->BusShift)); }
// The shift is applied at each access, so with BusShift 1 register 0x22 goes out as 0x44.
void SetReg_B18(FLEXCOLOR_CONTEXT *p, U32 r) { p->Port.pfWrite32_A0(r << p->BusShift); }
void WritePara_B18(FLEXCOLOR_CONTEXT *p, U32 v) { p->Port.pfWrite32_A1(v << p->BusShift); }

// Corners are inclusive and go out without orientation mapping, only the offsets added. A start
// column of 300 (0x12C) puts 0x2C in 0x03 and 0x01 in 0x02.
void SetWindow(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  const U32 X0 = U32(x0 + p->XOffset), Y0 = U32(y0 + p->YOffset);
  const U32 X1 = U32(x1 + p->XOffset), Y1 = U32(y1 + p->YOffset);
  RegPara(p, 0x03, X0 & 0xFF);
  RegPara(p, 0x02, X0 >> 8);
  RegPara(p, 0x07, Y0 & 0xFF);
  RegPara(p, 0x06, Y0 >> 8);
  RegPara(p, 0x05, X1 & 0xFF);
  RegPara(p, 0x04, X1 >> 8);
  RegPara(p, 0x09, Y1 & 0xFF);
  RegPara(p, 0x08, Y1 >> 8);
  // Must come last: the data items that follow then go to or come from display memory.
  Reg(p, 0x22);
}

void SetCursor(FLEXCOLOR_CONTEXT *p, int x, int y) { SetWindow(p, x, y, x, y); }

void SetOrientation(FLEXCOLOR_CONTEXT *p) { RegPara(p, 0x16, OrientationBits(p)); }

// Any other width leaves the current pair untouched.
void SetInterface(FLEXCOLOR_CONTEXT *p, int BusWidth) {
  switch (BusWidth) {
  case 8: p->pfSetReg = SetReg_B8_2; p->pfWritePara = WritePara_B8; break;
  case 9: p->pfSetReg = SetReg_B9; p->pfWritePara = WritePara_B9; break;
  case 16: p->pfSetReg = SetReg_B16; p->pfWritePara = WritePara_B16; break;
  case 18: p->pfSetReg = SetReg_B18; p->pfWritePara = WritePara_B18; break;
  }
}

U16 Exchange(U16 v) { return U16((v >> 8) | (v << 8)); }

LCD_PIXELINDEX ReadPixel16_B8(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U8 a[2];
  p->pfSetCursor(p, x, y);
  ReadBytes(p, a, 2);
  return LCD_PIXELINDEX((a[0] << 8) | a[1]);
}

LCD_PIXELINDEX ReadPixel16_B16_I(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U16 v;
  p->pfSetCursor(p, x, y);
  ReadItems16(p, &v, 1);
  return v;
}

// Variant II swaps the bytes of variant I's item: 0x3412 becomes 0x1234.
LCD_PIXELINDEX ReadPixel16_B16_II(FLEXCOLOR_CONTEXT *p, int x, int y) {
  return Exchange(U16(ReadPixel16_B16_I(p, x, y)));
}

LCD_PIXELINDEX ReadPixel18(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U32 v;
  p->pfSetCursor(p, x, y);
  ReadItems32(p, &v, 1);
  return v;
}

void ReadRect16_B8(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
  const int n = (x1 - x0 + 1) * (y1 - y0 + 1);
  SetWindow(p, x0, y0, x1, y1);
  // The bytes land in the caller's buffer, which needs room for n 16-bit items, and are then
  // combined in place.
  ReadBytes(p, (U8 *)pBuffer, 2 * n);
  PairsToItems(pBuffer, n);
}

void ReadRect16_B16_I(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
  SetWindow(p, x0, y0, x1, y1);
  ReadItems16(p, (U16 *)pBuffer, (x1 - x0 + 1) * (y1 - y0 + 1));
}

void ReadRect16_B16_II(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
  const int n = (x1 - x0 + 1) * (y1 - y0 + 1);
  ReadRect16_B16_I(p, x0, y0, x1, y1, pBuffer);
  for (int i = 0; i < n; i++) ((U16 *)pBuffer)[i] = Exchange(((U16 *)pBuffer)[i]);
}

void ReadRect18(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
  SetWindow(p, x0, y0, x1, y1);
  ReadItems32(p, (U32 *)pBuffer, (x1 - x0 + 1) * (y1 - y0 + 1));
}

// Both pointers change together so that single and rectangle reads agree on byte order; other
// variants are ignored.
void SetReadVariant(DEVICE *pDevice, int Variant) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  if (p && (Variant == 0 || Variant == 1)) {
    p->pfReadPixel16_B16 = Variant ? ReadPixel16_B16_II : ReadPixel16_B16_I;
    p->pfReadRect16_B16 = Variant ? ReadRect16_B16_II : ReadRect16_B16_I;
  }
}

void SetBusVariant(DEVICE *pDevice, int Variant) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  if (p && (Variant == 0 || Variant == 1)) {
    p->BusShift = Variant;
  }
}

}  // namespace

extern "C" {

void GUIDRV_FlexColor__SetFunc66712(DEVICE *pDevice, U32 Mask) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
  if (!p) {
    return;
  }
  // With mask 0xFFFD, option bit 1 and bits 16 to 31 are cleared here and bit 0 next: 0x7 ends as
  // 0x4.
  p->Options &= Mask;
  p->Options &= ~1u;
  p->pfSetWindow = SetWindow;
  p->pfSetCursor = SetCursor;
  p->pfSetOrientation = SetOrientation;
  p->pfSetInterface = SetInterface;
  p->pfSetReadMode = nullptr;
  p->pfReadPixel16_B8 = ReadPixel16_B8;
  // Running the set function again restores read variant I, so choose a variant after it.
  p->pfReadPixel16_B16 = ReadPixel16_B16_I;
  p->pfReadPixel18 = ReadPixel18;
  p->pfReadRect16_B8 = ReadRect16_B8;
  p->pfReadRect16_B16 = ReadRect16_B16_I;
  p->pfReadRect18 = ReadRect18;
  // A width already known gets its access pair now; otherwise the pair waits for the interface
  // hook.
  if (p->InterfaceWidth) {
    SetInterface(p, p->InterfaceWidth);
  }
}

void GUIDRV_FlexColor_SetFunc66712(DEVICE *pDevice) { GUIDRV_FlexColor__SetFunc66712(pDevice, 0xFFFD); }
// Shares one BusShift with the 18-bit call, so the later call wins.
void GUIDRV_FlexColor_SetInterface66712_B9(DEVICE *pDevice, int Variant) { SetBusVariant(pDevice, Variant); }
void GUIDRV_FlexColor_SetInterface66712_B18(DEVICE *pDevice, int Variant) { SetBusVariant(pDevice, Variant); }
void GUIDRV_FlexColor_SetReadFunc66712_B9(DEVICE *pDevice, int Variant) { SetReadVariant(pDevice, Variant); }
void GUIDRV_FlexColor_SetReadFunc66712_B16(DEVICE *pDevice, int Variant) { SetReadVariant(pDevice, Variant); }

}  // extern "C"
