/*
 * GUIDRV_FlexColor_SetFunc66725.cpp: function set of the 66725 controller group, 8-bit bus
 * only, driven by command bytes alone: cursor nibbles (column 0x00/0x10, row 0x60/0x70), window
 * commands 0xF4 to 0xF7 each followed by its value as a command byte, scan orientation through
 * 0x88 (increment direction) and 0xC0 (mirrors). With swapped axes the driver exchanges x and y.
 */
#include "GUIDRV_FlexColor_FuncSet_Private.h"

using namespace flexcolor;

namespace {

void SetReg(FLEXCOLOR_CONTEXT *p, U32 r) { p->Port.pfWrite8_A0(U8(r)); }
void WritePara(FLEXCOLOR_CONTEXT *p, U32 v) {
  p->Port.pfWrite8_A1(U8(v >> 8));
  p->Port.pfWrite8_A1(U8(v));
}

void C(FLEXCOLOR_CONTEXT *p, U32 b) { p->Port.pfWrite8_A0(U8(b)); }

bool Swapped(const FLEXCOLOR_CONTEXT *p) { return (p->Orientation & ORIENT_SWAP_XY) != 0; }

void SetCursor(FLEXCOLOR_CONTEXT *p, int x, int y) {
  if (Swapped(p)) {
    int t = x; x = y; y = t;
  }
  const U32 X = U32(x + p->XOffset), Y = U32(y + p->YOffset);
  C(p, X & 0x0F);
  C(p, (X >> 4) | 0x10);
  C(p, (Y & 0x0F) | 0x60);
  C(p, (Y >> 4) | 0x70);
}

void SetWindow(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  int cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
  if (Swapped(p)) {
    cx0 = y0; cy0 = x0; cx1 = y1; cy1 = x1;
  }
  C(p, 0xF4); C(p, U32(cx0 + p->XOffset));
  C(p, 0xF5); C(p, U32(cy0 + p->YOffset));
  C(p, 0xF6); C(p, U32(cx1 + p->XOffset));
  C(p, 0xF7); C(p, U32(cy1 + p->YOffset));
  SetCursor(p, x0, y0);
}

void SetOrientation(FLEXCOLOR_CONTEXT *p) {
  static const U8 aDir[2] = {0x01, 0x03};
  static const U8 aMirror[4] = {0x00, 0x02, 0x04, 0x06};
  C(p, 0x88 | aDir[(p->Orientation & 7) / 4]);
  C(p, 0xC0 | aMirror[p->Orientation & 3]);
}

void SetInterface(FLEXCOLOR_CONTEXT *p, int BusWidth) {
  if (BusWidth == 8) {
    p->pfSetReg = SetReg;
    p->pfWritePara = WritePara;
  }
}

LCD_PIXELINDEX ReadPixel(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U8 a[2];
  SetCursor(p, x, y);
  ReadBytes(p, a, 2);
  return LCD_PIXELINDEX((a[0] << 8) | a[1]);
}

void ReadRect(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
  const int n = (x1 - x0 + 1) * (y1 - y0 + 1);
  SetWindow(p, x0, y0, x1, y1);
  ReadBytes(p, (U8 *)pBuffer, 2 * n);
  PairsToItems(pBuffer, n);
}

}  // namespace

extern "C" void GUIDRV_FlexColor_SetFunc66725(DEVICE *pDevice) {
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
  p->pfReadPixel16_B8 = ReadPixel;
  p->pfReadPixel16_B16 = nullptr;
  p->pfReadPixel18 = nullptr;
  p->pfReadRect16_B8 = ReadRect;
  p->pfReadRect16_B16 = nullptr;
  p->pfReadRect18 = nullptr;
  if (p->InterfaceWidth) {
    SetInterface(p, p->InterfaceWidth);
  }
}
