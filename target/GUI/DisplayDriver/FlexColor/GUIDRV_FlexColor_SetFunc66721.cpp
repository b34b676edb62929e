/*
 * GUIDRV_FlexColor_SetFunc66721.cpp: function set of the 66721 controller group. Its bus sense
 * is inverted (commands with A0 high, data with A0 low), so the core's copy of the port table
 * has its A0 low and A0 high slots exchanged. Window registers 0x30 to 0x37, write cursor
 * 0x46 to 0x49, read cursor 0x4A to 0x4D, memory access 0x02, and a rectangle fill engine
 * (0x58 to 0x65, started through 0x51 and 0x50, busy while bit 7 of the status register is set)
 * that takes a 16-bit colour index and is installed only in 16-bit modes. 8- and 16-bit buses;
 * the controller keeps one scan orientation.
 */
#include "GUIDRV_FlexColor_FuncSet_Private.h"

using namespace flexcolor;

namespace {

const U32 kOptionCursor = 4; /* option bit 2: the window ends with the cursor function */
const int kMaxStatusReads = 100000;

void Low(FLEXCOLOR_CONTEXT *p, U32 r, U32 v) {
  RegPara(p, r, v & 0xFF);
  RegPara(p, r + 1, (v >> 8) & 0xFF);
}

void CursorWrite(FLEXCOLOR_CONTEXT *p, int x, int y) {
  Low(p, 0x46, U32(x + p->XOffset));
  Low(p, 0x48, U32(y + p->YOffset));
  Reg(p, 0x02);
}

void CursorRead(FLEXCOLOR_CONTEXT *p, int x, int y) {
  Low(p, 0x4A, U32(x + p->XOffset));
  Low(p, 0x4C, U32(y + p->YOffset));
  Reg(p, 0x02);
}

void SetWindow(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (!p->WindowLock) {
    p->WinX0 = x0;
    p->WinY0 = y0;
    p->WinX1 = x1;
    p->WinY1 = y1;
  }
  Low(p, 0x30, U32(x0 + p->XOffset));
  Low(p, 0x34, U32(x1 + p->XOffset));
  Low(p, 0x32, U32(y0 + p->YOffset));
  Low(p, 0x36, U32(y1 + p->YOffset));
  if (p->Options & kOptionCursor) {
    p->pfSetCursor(p, x0, y0);
  } else {
    Reg(p, 0x02);
  }
}

void SetOrientation(FLEXCOLOR_CONTEXT *p) { (void)p; }

void SetReadMode(FLEXCOLOR_CONTEXT *p, int OnOff, int OptionBit2) {
  p->pfSetCursor = OnOff ? CursorRead : CursorWrite;
  if (OptionBit2) {
    p->Options |= kOptionCursor;
  } else {
    p->Options &= ~kOptionCursor;
  }
}

/* Status register; 0 (ready) when the bus cannot read single items. */
U32 ReadStatus(FLEXCOLOR_CONTEXT *p) {
  Reg(p, 0x50);
  if (p->InterfaceWidth == 16) {
    return p->Port.pfRead16_A1 ? p->Port.pfRead16_A1() : 0;
  }
  return p->Port.pfRead8_A1 ? p->Port.pfRead8_A1() : 0;
}

/* Rectangle fill by the controller; XOR goes to the fill this one replaced, and so does every
 * fill while the cache is locked (it then sends only what changed, when the lock ends). With a
 * cache, a fill the display already shows sends nothing. */
void FillRectHW(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  if ((GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) || p->IndexSize != 16 || p->CacheLocked) {
    if (p->pfFillRectPrev) p->pfFillRectPrev(pDevice, x0, y0, x1, y1);
    return;
  }
  const U32 c = *GUI_pContext->LCD_pColorIndex & p->IndexMask & 0xFFFF;
  if (p->pCache && !GUIDRV_FlexColor__FillShown16(p, x0, y0, x1, y1, p->SwapBytes ? U16((c >> 8) | (c << 8)) : U16(c))) {
    return;
  }
  Low(p, 0x58, U32(x0 + p->XOffset));
  Low(p, 0x5A, U32(y0 + p->YOffset));
  Low(p, 0x5C, U32(x1 - x0 + 1));
  Low(p, 0x5E, U32(y1 - y0 + 1));
  RegPara(p, 0x63, (c >> 11) & 0x1F);
  RegPara(p, 0x64, (c >> 5) & 0x3F);
  RegPara(p, 0x65, c & 0x1F);
  RegPara(p, 0x51, 0x0C);
  RegPara(p, 0x50, 0x80);
  for (int i = 0; i < kMaxStatusReads && (ReadStatus(p) & 0x80); i++) {
  }
}

void SetInterface(FLEXCOLOR_CONTEXT *p, int BusWidth) {
  switch (BusWidth) {
  case 8:
    p->pfSetReg = SetReg_B8_1;
    p->pfWritePara = WritePara_B8;
    if (p->NumDummyReads <= 1) p->NumDummyReads = 2;
    break;
  case 16:
    p->pfSetReg = SetReg_B16;
    p->pfWritePara = WritePara_B16;
    break;
  default:
    return;
  }
  /* The fill engine takes a 16-bit colour index: 16-bit modes only. */
  if (p->BitsPerPixel == 16 && p->pfFillRect && p->pfFillRect != FillRectHW) {
    p->pfFillRectPrev = p->pfFillRect;
    p->pfFillRect = FillRectHW;
  }
}

LCD_PIXELINDEX ReadPixel16_B8(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U8 a[2];
  CursorRead(p, x, y);
  ReadBytes(p, a, 2);
  return LCD_PIXELINDEX((a[0] << 8) | a[1]);
}

LCD_PIXELINDEX ReadPixel16_B16(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U16 v;
  CursorRead(p, x, y);
  ReadItems16(p, &v, 1);
  return v;
}

/* 24-bit pixels over 8 bits: three bytes, most significant first. */
LCD_PIXELINDEX ReadPixel24_B8(FLEXCOLOR_CONTEXT *p, int x, int y) {
  U8 a[3];
  CursorRead(p, x, y);
  ReadBytes(p, a, 3);
  return (LCD_PIXELINDEX(a[0]) << 16) | (a[1] << 8) | a[2];
}

}  // namespace

extern "C" void GUIDRV_FlexColor_SetFunc66721(DEVICE *pDevice) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
  if (!p) {
    return;
  }
  if (!p->PortSwapped) {
    void (**pp)(void) = (void (**)(void))(void *)&p->Port;
    for (int i = 0; i < 16; i += 2) {
      void (*t)(void) = pp[i];
      pp[i] = pp[i + 1];
      pp[i + 1] = t;
    }
    p->PortSwapped = 1;
  }
  p->Options |= kOptionCursor;
  p->pfSetWindow = SetWindow;
  p->pfSetCursor = CursorWrite;
  p->pfSetOrientation = SetOrientation;
  p->pfSetInterface = SetInterface;
  p->pfSetReadMode = SetReadMode;
  p->pfReadPixel16_B8 = ReadPixel16_B8;
  p->pfReadPixel16_B16 = ReadPixel16_B16;
  p->pfReadPixel18 = ReadPixel24_B8;
  p->pfReadRect16_B8 = nullptr;
  p->pfReadRect16_B16 = nullptr;
  p->pfReadRect18 = nullptr;
  if (p->InterfaceWidth) {
    SetInterface(p, p->InterfaceWidth);
  }
}
