/*
 * GUIDRV_FlexColor_SetFunc66720.cpp: function set of the 66720 controller group: column and row
 * ranges through registers 0x2A and 0x2B (start and end, high byte first), memory write 0x2C,
 * memory read 0x2E (red, green, blue bytes after the dummies), scan orientation in 0x36. The
 * ranges are physical addresses: with an orientation other than 0 the corners are mapped and
 * ordered first, and the scan bits make the controller fill the window in logical order.
 * 8- and 16-bit buses.
 */
#include "GUIDRV_FlexColor_FuncSet_Private.h"

using namespace flexcolor;

namespace {

void Range(FLEXCOLOR_CONTEXT *p, U32 r, U32 a, U32 b) {
  Reg(p, r);
  Para(p, a >> 8);
  Para(p, a & 0xFF);
  Para(p, b >> 8);
  Para(p, b & 0xFF);
}

void SetWindow(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (p->Orientation) {
    const int c0 = GUIDRV_FlexColor__GetPhysCol(p, x0, y0), r0 = GUIDRV_FlexColor__GetPhysRow(p, x0, y0);
    const int c1 = GUIDRV_FlexColor__GetPhysCol(p, x1, y1), r1 = GUIDRV_FlexColor__GetPhysRow(p, x1, y1);
    x0 = c0 < c1 ? c0 : c1;
    x1 = c0 < c1 ? c1 : c0;
    y0 = r0 < r1 ? r0 : r1;
    y1 = r0 < r1 ? r1 : r0;
  }
  Range(p, 0x2A, U32(x0 + p->XOffset), U32(x1 + p->XOffset));
  Range(p, 0x2B, U32(y0 + p->YOffset), U32(y1 + p->YOffset));
  Reg(p, 0x2C);
}

void SetCursor(FLEXCOLOR_CONTEXT *p, int x, int y) {
  if (p->Orientation) {
    const int c = GUIDRV_FlexColor__GetPhysCol(p, x, y), r = GUIDRV_FlexColor__GetPhysRow(p, x, y);
    x = c;
    y = r;
  }
  const U32 X = U32(x + p->XOffset), Y = U32(y + p->YOffset);
  Range(p, 0x2A, X, X);
  Range(p, 0x2B, Y, Y);
  Reg(p, 0x2C);
}

void SetOrientation(FLEXCOLOR_CONTEXT *p) { RegPara(p, 0x36, OrientationBits(p)); }

void SetInterface(FLEXCOLOR_CONTEXT *p, int BusWidth) {
  switch (BusWidth) {
  case 8: p->pfSetReg = SetReg_B8_2; p->pfWritePara = WritePara_B8; break;
  case 16: p->pfSetReg = SetReg_B16; p->pfWritePara = WritePara_B16; break;
  }
}

LCD_PIXELINDEX To16(U32 r, U32 g, U32 b) { return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); }
LCD_PIXELINDEX To24(U32 r, U32 g, U32 b) { return (r << 16) | (g << 8) | b; }

/* Reads n pixels as red, green, blue bytes into 16-bit or 32-bit items. */
template <bool WIDE>
void ReadRGB(FLEXCOLOR_CONTEXT *p, void *pBuffer, int n) {
  U8 aDummy[8];
  if (p->NumDummyReads > 0) p->Port.pfReadM8_A1(aDummy, p->NumDummyReads);
  for (int i = 0; i < n;) {
    const int Num = (n - i) < 250 ? (n - i) : 250;
    p->Port.pfReadM8_A1(p->aStaging, 3 * Num);
    for (int k = 0; k < Num; k++, i++) {
      const U8 *c = p->aStaging + 3 * k;
      if (WIDE) {
        ((U32 *)pBuffer)[i] = To24(c[0], c[1], c[2]);
      } else {
        ((U16 *)pBuffer)[i] = U16(To16(c[0], c[1], c[2]));
      }
    }
  }
}

template <bool WIDE>
LCD_PIXELINDEX ReadPixelB8(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U32 v = 0;
  SetCursor(p, x, y);
  Reg(p, 0x2E);
  if (WIDE) {
    ReadRGB<true>(p, &v, 1);
    return v;
  }
  U16 h;
  ReadRGB<false>(p, &h, 1);
  return h;
}

template <bool WIDE>
void ReadRectB8(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
  SetWindow(p, x0, y0, x1, y1);
  Reg(p, 0x2E);
  ReadRGB<WIDE>(p, pBuffer, (x1 - x0 + 1) * (y1 - y0 + 1));
}

/* 16-bit bus, variant I: one item per pixel. */
void ReadB16_I(FLEXCOLOR_CONTEXT *p, U16 *pDest, int n) { ReadItems16(p, pDest, n); }

/* Variant II: two items per pixel, red << 8 | green, then blue << 8. */
void ReadB16_II(FLEXCOLOR_CONTEXT *p, U16 *pDest, int n) {
  U16 aDummy[8], a[2];
  if (p->NumDummyReads > 0) p->Port.pfReadM16_A1(aDummy, p->NumDummyReads);
  for (int i = 0; i < n; i++) {
    p->Port.pfReadM16_A1(a, 2);
    pDest[i] = U16(To16(a[0] >> 8, a[0] & 0xFF, a[1] >> 8));
  }
}

template <int VARIANT>
LCD_PIXELINDEX ReadPixelB16(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U16 v;
  SetCursor(p, x, y);
  Reg(p, 0x2E);
  (VARIANT ? ReadB16_II : ReadB16_I)(p, &v, 1);
  return v;
}

template <int VARIANT>
void ReadRectB16(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
  SetWindow(p, x0, y0, x1, y1);
  Reg(p, 0x2E);
  (VARIANT ? ReadB16_II : ReadB16_I)(p, (U16 *)pBuffer, (x1 - x0 + 1) * (y1 - y0 + 1));
}

}  // namespace

extern "C" {

void GUIDRV_FlexColor_SetFunc66720(DEVICE *pDevice) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
  if (!p) {
    return;
  }
  p->Options &= ~3u;
  p->pfSetWindow = SetWindow;
  p->pfSetCursor = SetCursor;
  p->pfSetOrientation = SetOrientation;
  p->pfSetInterface = SetInterface;
  p->pfSetReadMode = nullptr;
  p->pfReadPixel16_B8 = ReadPixelB8<false>;
  p->pfReadPixel16_B16 = ReadPixelB16<0>;
  p->pfReadPixel18 = ReadPixelB8<true>;
  p->pfReadRect16_B8 = ReadRectB8<false>;
  p->pfReadRect16_B16 = ReadRectB16<0>;
  p->pfReadRect18 = ReadRectB8<true>;
  if (p->InterfaceWidth) {
    SetInterface(p, p->InterfaceWidth);
  }
}

void GUIDRV_FlexColor_SetReadFunc66720_B16(DEVICE *pDevice, int Variant) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  if (p && (Variant == 0 || Variant == 1)) {
    p->pfReadPixel16_B16 = Variant ? ReadPixelB16<1> : ReadPixelB16<0>;
    p->pfReadRect16_B16 = Variant ? ReadRectB16<1> : ReadRectB16<0>;
  }
}

}  // extern "C"
