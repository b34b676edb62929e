/*
 * GUIDRV_S1D13781_Format.h: the S1D13781 modules, written once for both depths. The four
 * tables of a depth share every function; the orientation comes from which table the device
 * has and is stored in the core at FUNC_INIT. Logical coordinates are mapped to physical ones
 * for every access: a rectangle becomes its physical rectangle (fills, block transfers), a
 * logical row a physical row (reversed when columns are mirrored) or, with swapped axes, a
 * physical column written and read pixel by pixel.
 */
#ifndef GUIDRV_S1D13781_FORMAT_H
#define GUIDRV_S1D13781_FORMAT_H

#include "../GUIDRV_BitmapPixel.h"
#include "GUIDRV_S1D13781.h"

namespace s1d13781 {

/* Internal linkage: each module keeps only what its tables use, and nothing of the template is
 * exported. */
namespace {

// Register numbers of the block-transfer engine; in this module only the large fill in FillRect
// uses them.
const U32 kBltCtrl = 0x60880, kBltFormat = 0x60882, kBltStatus = 0x60884, kBltOp = 0x60886;
const U32 kBltDstLo = 0x6088C, kBltDstHi = 0x6088E, kBltStride = 0x60890, kBltWidth = 0x60892;
const U32 kBltHeight = 0x60894, kBltColor = 0x6089A;
// Compared with the area, not the width: 8 x 10 pixels are still written row by row, 9 x 9 go to
// the engine.
const int kMaxMemFill = 80;        /* pixels up to which a fill writes memory itself */
// Bounds the wait for the engine, so a status that never becomes 0 cannot hang the caller.
const int kMaxStatusReads = 100000;

// T0, T3, T5 and T6 are the addresses of the depth's four tables. They serve only to tell the
// orientation from the table a device has, which lets all four share one instantiation.
template <int BPP, const DEVICE_API *T0, const DEVICE_API *T3, const DEVICE_API *T5, const DEVICE_API *T6>
struct Module {
  static constexpr int BYTES = BPP / 8;

  static int _Orient(DEVICE *pDevice) {
    const DEVICE_API *a = pDevice->pDeviceApi;
    // The result is a bit set: 1 mirrors columns, 2 mirrors rows, 4 swaps the axes. A table that
    // matches none of T3, T5 and T6 counts as 0.
    return a == T3 ? 3 : a == T5 ? 5 : a == T6 ? 6 : 0;
  }
  static S1D13781_CONTEXT *_Ready(DEVICE *pDevice) {
    S1D13781_CONTEXT *p = (S1D13781_CONTEXT *)pDevice->pDriverContext;
    return (p && GUIDRV__S1D13781_IsReady(p)) ? p : nullptr;
  }
  // Narrows the logical rectangle in place and returns false when nothing is left, in which case
  // the corners must not be used.
  static bool _Clip(const S1D13781_CONTEXT *p, int *x0, int *y0, int *x1, int *y1) {
    int xs, ys;
    GUIDRV__S1D13781_GetClip(p, &xs, &ys);
    if (*x0 < 0) *x0 = 0;
    if (*y0 < 0) *y0 = 0;
    if (*x1 > xs - 1) *x1 = xs - 1;
    if (*y1 > ys - 1) *y1 = ys - 1;
    return *x0 <= *x1 && *y0 <= *y1;
  }
  static bool _Inside(const S1D13781_CONTEXT *p, int x, int y) {
    int x1 = x, y1 = y;
    // A point outside becomes an empty rectangle: x = -1 gives x0 = 0 and x1 = -1, so _Clip
    // returns false.
    return _Clip(p, &x, &y, &x1, &y1);
  }
  static bool _Swapped(const S1D13781_CONTEXT *p) { return (p->Orientation & ORIENT_SWAP_XY) != 0; }
  static bool _MirrorCols(const S1D13781_CONTEXT *p) { return (p->Orientation & ORIENT_MIRROR_X) != 0; }

  static void _Put(U8 *pb, LCD_PIXELINDEX v) {
    // Low byte first whatever the processor's byte order: 0x1234 is stored as 0x34, 0x12. _Take
    // reads it back the same way.
    pb[0] = U8(v);
    if (BYTES == 2) pb[1] = U8(v >> 8);
  }
  static LCD_PIXELINDEX _Take(const U8 *pb) { return BYTES == 2 ? LCD_PIXELINDEX(pb[0] | (pb[1] << 8)) : pb[0]; }

  /* Physical rectangle of a logical one. */
  static void _PhysRect(const S1D13781_CONTEXT *p, int x0, int y0, int x1, int y1, int *c0, int *r0, int *c1, int *r1) {
    int ca, ra, cb, rb;
    // Mirroring can exchange the corners, so each axis is sorted on its own afterwards.
    GUIDRV__S1D13781_MapXY(p, x0, y0, &ca, &ra);
    GUIDRV__S1D13781_MapXY(p, x1, y1, &cb, &rb);
    *c0 = ca < cb ? ca : cb;
    *c1 = ca < cb ? cb : ca;
    *r0 = ra < rb ? ra : rb;
    *r1 = ra < rb ? rb : ra;
  }

  static LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
    S1D13781_CONTEXT *p = _Ready(pDevice);
    if (!p || !_Inside(p, x, y)) {
      return 0;
    }
    return p->pfReadPixel(p, GUIDRV__S1D13781_GetAddr(p, x, y));
  }

  static void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
    S1D13781_CONTEXT *p = _Ready(pDevice);
    if (!p || !_Inside(p, x, y)) {
      return;
    }
    U8 a[2];
    _Put(a, Index);
    p->pfWriteMem(p, GUIDRV__S1D13781_GetAddr(p, x, y), a, BYTES);
  }

  static void XorPixel(DEVICE *pDevice, int x, int y) {
    const DEVICE_API *pApi = pDevice->pDeviceApi;
    // Uses the table's own get and set, which clip: outside, the read gives 0 and the write does
    // nothing.
    pApi->pfSetPixelIndex(pDevice, x, y, pApi->pfGetPixelIndex(pDevice, x, y) ^ GUI__GetIndexMask(pDevice));
  }

  static void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
    S1D13781_CONTEXT *p = _Ready(pDevice);
    if (!p || !_Clip(p, &x0, &y0, &x1, &y1)) {
      return;
    }
    int c0, r0, c1, r1;
    _PhysRect(p, x0, y0, x1, y1, &c0, &r0, &c1, &r1);
    // These are physical sizes: with swapped axes w is the logical height.
    const int w = c1 - c0 + 1, h = r1 - r0 + 1;
    if (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) {
      const LCD_PIXELINDEX Mask = GUI__GetIndexMask(pDevice);
      for (int r = r0; r <= r1; r++) {
        const U32 Addr = GUIDRV__S1D13781_GetPhysAddr(p, c0, r);
        // Each physical row is read, inverted in the line buffer and written back to the same
        // address. The buffer has to hold w pixels.
        p->pfReadBlock(p, Addr, p->pLineBuffer, U32(w * BYTES));
        for (int i = 0; i < w; i++) _Put(p->pLineBuffer + i * BYTES, _Take(p->pLineBuffer + i * BYTES) ^ Mask);
        p->pfWriteMem(p, Addr, p->pLineBuffer, U32(w * BYTES));
      }
      return;
    }
    const LCD_PIXELINDEX Index = *GUI_pContext->LCD_pColorIndex & ((1u << BPP) - 1);
    if (w * h > kMaxMemFill) {
      const U32 Dest = GUIDRV__S1D13781_GetPhysAddr(p, c0, r0);
      // The engine gets the destination address in two halves, then size, stride and colour. The
      // control register is written last, once every parameter is in place.
      p->pfWriteReg(p, kBltDstLo, U16(Dest & 0xFFFF));
      p->pfWriteReg(p, kBltDstHi, U16(Dest >> 16));
      p->pfWriteReg(p, kBltWidth, U16(w));
      p->pfWriteReg(p, kBltHeight, U16(h));
      p->pfWriteReg(p, kBltStride, U16(p->LineStride));
      p->pfWriteReg(p, kBltColor, U16(Index));
      p->pfWriteReg(p, kBltOp, 2);
      // Gives 0 at 8 bits per pixel and 4 at 16.
      p->pfWriteReg(p, kBltFormat, U16((BYTES - 1) * 4));
      p->pfWriteReg(p, kBltCtrl, 1);
      // The body is empty on purpose: the condition itself polls until the status reads 0, so
      // later memory accesses normally do not overlap the fill.
      for (int i = 0; i < kMaxStatusReads && p->pfReadReg(p, kBltStatus) != 0; i++) {
      }
      return;
    }
    for (int r = r0; r <= r1; r++) {
      // The length here is in pixels, whereas pfWriteMem and pfReadBlock take bytes.
      p->pfFillMem(p, GUIDRV__S1D13781_GetPhysAddr(p, c0, r), Index, U32(w));
    }
  }

  // Lines are one-pixel-wide rectangles, so clipping and XOR mode are handled in FillRect.
  static void DrawHLine(DEVICE *pDevice, int x0, int y, int x1) { pDevice->pDeviceApi->pfFillRect(pDevice, x0, y, x1, y); }
  static void DrawVLine(DEVICE *pDevice, int x, int y0, int y1) { pDevice->pDeviceApi->pfFillRect(pDevice, x, y0, x, y1); }

  static void DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int Bpp, int BytesPerLine,
                         const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
    S1D13781_CONTEXT *p = _Ready(pDevice);
    switch (Bpp) {
    case 1: case 2: case 4: case 8: case 16: case 32: break;
    default: return;
    }
    const int Mode = GUI_pContext->DrawMode;
    // XOR mode is supported for one-bit bitmaps only; other depths draw nothing.
    if (!p || !pData || xSize <= 0 || ySize <= 0 || (Bpp != 1 && (Mode & LCD_DRAWMODE_XOR))) {
      return;
    }
    const DEVICE_API *pApi = pDevice->pDeviceApi;
    // Above 8 bits per pixel the data are colour values rather than table indices, so the table is
    // ignored.
    const LCD_PIXELINDEX *pT = Bpp <= 8 ? pTrans : nullptr;
    int xa = x0 + Diff, xb = xa + xSize - 1, ya = y0, yb = y0 + ySize - 1;
    if (!_Clip(p, &xa, &ya, &xb, &yb)) {
      return;
    }
    // XOR and transparency decide pixel by pixel, and with swapped axes a logical row is a
    // physical column, not one run of memory. Only the remaining case can send whole rows.
    const bool PixelWise = (Mode & (LCD_DRAWMODE_XOR | LCD_DRAWMODE_TRANS)) || _Swapped(p);
    const LCD_PIXELINDEX Mask = (1u << BPP) - 1;
    for (int y = ya; y <= yb; y++) {
      const U8 *pl = pData + size_t(y - y0) * BytesPerLine;
      if (PixelWise) {
        for (int x = xa; x <= xb; x++) {
          // The source column works out as x - x0, so clipping on the left skips source pixels:
          // with x0 = -5 and Diff = 0, drawing starts at x = 0 with source pixel 5.
          const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pl, Diff + (x - x0 - Diff), Bpp);
          if (Mode & LCD_DRAWMODE_XOR) {
            if (v) pApi->pfXorPixel(pDevice, x, y);
          } else if (!((Mode & LCD_DRAWMODE_TRANS) && v == 0)) {
            pApi->pfSetPixelIndex(pDevice, x, y, pT ? pT[v] : v);
          }
        }
        continue;
      }
      const int n = xb - xa + 1;
      const bool Rev = _MirrorCols(p);
      for (int i = 0; i < n; i++) {
        const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pl, Diff + (xa - x0 - Diff) + i, Bpp);
        // With mirrored columns the row is built backwards: for n = 4, source pixel 0 lands in
        // slot 3.
        _Put(p->pLineBuffer + (Rev ? n - 1 - i : i) * BYTES, (pT ? pT[v] : v) & Mask);
      }
      // The write runs towards higher physical columns, so it starts at the lowest one, which is
      // logical xb when columns are mirrored.
      p->pfWriteMem(p, GUIDRV__S1D13781_GetAddr(p, Rev ? xb : xa, y), p->pLineBuffer, U32(n * BYTES));
    }
  }

  static void ReadRect(DEVICE *pDevice, int x0, int y0, int x1, int y1, void *pBuffer) {
    S1D13781_CONTEXT *p = _Ready(pDevice);
    // Nothing is clipped here: unless both corners are inside, the buffer is left untouched. A
    // partial read would shift the rows the caller expects.
    if (!p || !pBuffer || x0 > x1 || y0 > y1 || !_Inside(p, x0, y0) || !_Inside(p, x1, y1)) {
      return;
    }
    U8 *pDest = (U8 *)pBuffer;
    const int n = x1 - x0 + 1;
    for (int y = y0; y <= y1; y++, pDest += n * BYTES) {
      if (_Swapped(p)) {
        // A logical row is a physical column here, so each pixel needs its own address.
        for (int x = x0; x <= x1; x++) _Put(pDest + (x - x0) * BYTES, p->pfReadPixel(p, GUIDRV__S1D13781_GetAddr(p, x, y)));
        continue;
      }
      const bool Rev = _MirrorCols(p);
      p->pfReadBlock(p, GUIDRV__S1D13781_GetAddr(p, Rev ? x1 : x0, y), p->pLineBuffer, U32(n * BYTES));
      if (!Rev) {
        GUI__pfMemcpy(pDest, p->pLineBuffer, size_t(n * BYTES));
      } else {
        // Undoes the mirroring: the block starts at logical x1, so its last pixel belongs at the
        // start of the row.
        for (int i = 0; i < n; i++) GUI__pfMemcpy(pDest + i * BYTES, p->pLineBuffer + (n - 1 - i) * BYTES, BYTES);
      }
    }
  }

  static void InitOrientation(DEVICE *pDevice) {
    S1D13781_CONTEXT *p = GUIDRV__S1D13781_InitOnce(pDevice);
    // Sets the value that _Swapped and _MirrorCols read; Init does not set it itself.
    if (p) p->Orientation = _Orient(pDevice);
  }

  static int Init(DEVICE *pDevice) {
    S1D13781_CONTEXT *p = GUIDRV__S1D13781_InitOnce(pDevice);
    if (!p) {
      return 1;
    }
    // The depth is stored before the core's initialisation is called, so that it runs with these
    // values in the context.
    p->BitsPerPixel = BPP;
    p->BytesPerPixel = BYTES;
    return GUIDRV__S1D13781_Init(pDevice);
  }

  static I32 GetDevProp(DEVICE *pDevice, int Index) {
    if (!GUIDRV__S1D13781_InitOnce(pDevice)) {
      return -1;
    }
    // Taken from the table rather than the context, so the answer is right even before
    // InitOrientation has run. Example: 5 reports mirrored X, unmirrored Y and swapped axes.
    const int o = _Orient(pDevice);
    switch (Index) {
    case PROP_MIRROR_X: return o & 1;
    case PROP_MIRROR_Y: return (o >> 1) & 1;
    case PROP_SWAP_XY: return (o >> 2) & 1;
    case PROP_BITSPERPIXEL: return BPP;
    case PROP_NUMCOLORS: return 1 << BPP;
    }
    return GUIDRV__S1D13781_GetDevProp(pDevice, Index);
  }

  static GUI_DEVFUNC GetDevFunc(DEVICE **ppDevice, int Index) {
    switch (Index) {
    case FUNC_INIT: return (GUI_DEVFUNC)Init;
    case FUNC_INITORIENTATION: return (GUI_DEVFUNC)InitOrientation;
    case FUNC_READRECT: return (GUI_DEVFUNC)ReadRect;
    }
    // Only the three functions that depend on depth or table are answered here; other requests go
    // to the core.
    return GUIDRV__S1D13781_GetDevFunc(ppDevice, Index);
  }

  static void *GetDevData(DEVICE *pDevice, int Index) {
    (void)pDevice;
    return Index == DATA_MEMDEV ? (void *)(BPP == 8 ? &GUI_MEMDEV_DEVICE_8 : &GUI_MEMDEV_DEVICE_16) : nullptr;
  }

  static constexpr DEVICE_API MakeApi() {
    return DEVICE_API{0, DrawBitmap, DrawHLine, DrawVLine, FillRect, GetPixelIndex, SetPixelIndex, XorPixel,
                      GUIDRV__S1D13781_SetOrg, GetDevFunc, GetDevProp, GetDevData, GUIDRV__S1D13781_GetRect};
  }
};

}  // namespace

}  // namespace s1d13781

#endif
