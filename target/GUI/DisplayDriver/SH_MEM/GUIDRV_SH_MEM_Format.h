/*
 * GUIDRV_SH_MEM_Format.h: the memory-in-pixel tables, written once for both depths and every
 * orientation. Logical (x, y) maps to a physical line and a position in it (swap first, then
 * the mirrors on the physical axes). 1 bit: position p is bit p mod 8 of byte p / 8; 3 bits:
 * eight positions share a 24-bit little-endian group of three bytes, 3 bits each from the low
 * end. Drawing is clipped to the display and ends with one send of the lines it touched.
 */
#ifndef GUIDRV_SH_MEM_FORMAT_H
#define GUIDRV_SH_MEM_FORMAT_H

#include "../GUIDRV_BitmapPixel.h"
#include "GUIDRV_SH_MEM.h"

/* Buffer access at (line, position), one copy per depth for all tables (GUIDRV_SH_MEM_Pixel.cpp). */
extern "C" {
// Draws into a line-organised pixel buffer in RAM and reports the touched line range for sending.
// A table entry fetches the ready context, clips in logical coordinates, maps the result to a line
// and a position, and goes through these accessors, except 1-bit fills, which work on whole bytes.
// The accessors take mapped coordinates and check no bounds, so clipping has to come first. Depth
// and orientation are template arguments, so one source yields all tables.
LCD_PIXELINDEX GUIDRV__SH_MEM_Get1(const SH_MEM_CONTEXT *pContext, int Line, int Pos);
void GUIDRV__SH_MEM_Put1(SH_MEM_CONTEXT *pContext, int Line, int Pos, LCD_PIXELINDEX Index);
LCD_PIXELINDEX GUIDRV__SH_MEM_Get3(const SH_MEM_CONTEXT *pContext, int Line, int Pos);
void GUIDRV__SH_MEM_Put3(SH_MEM_CONTEXT *pContext, int Line, int Pos, LCD_PIXELINDEX Index);
}

namespace shmem {

/* Internal linkage: each module keeps only what its tables use, and nothing of the template is
 * exported. */
namespace {

template <int BPP, int ORIENT>
struct Format {
  static constexpr bool MX = (ORIENT & ORIENT_MIRROR_X) != 0;
  static constexpr bool MY = (ORIENT & ORIENT_MIRROR_Y) != 0;
  static constexpr bool SW = (ORIENT & ORIENT_SWAP_XY) != 0;
  static constexpr LCD_PIXELINDEX MASK = (1u << BPP) - 1;

  static void _Map(const SH_MEM_CONTEXT *p, int x, int y, int *pLine, int *pPos) {
    int Pos = SW ? y : x, Line = SW ? x : y;
    if (MX) Pos = p->NumPositions - 1 - Pos;
    if (MY) Line = p->NumLines - 1 - Line;
    *pLine = Line;
    *pPos = Pos;
  }

  static bool _Inside(const SH_MEM_CONTEXT *p, int x, int y) {
    return x >= 0 && y >= 0 && x < p->xSize && y < p->ySize;
  }

  static LCD_PIXELINDEX _Get(const SH_MEM_CONTEXT *p, int Line, int Pos) {
    return BPP == 1 ? GUIDRV__SH_MEM_Get1(p, Line, Pos) : GUIDRV__SH_MEM_Get3(p, Line, Pos);
  }

  static void _Put(SH_MEM_CONTEXT *p, int Line, int Pos, LCD_PIXELINDEX Index) {
    if (BPP == 1) {
      GUIDRV__SH_MEM_Put1(p, Line, Pos, Index);
    } else {
      GUIDRV__SH_MEM_Put3(p, Line, Pos, Index);
    }
  }

  static LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
    SH_MEM_CONTEXT *p = GUIDRV_SH_MEM__GetReady(pDevice);
    if (!p || !_Inside(p, x, y)) {
      return 0;
    }
    int Line, Pos;
    _Map(p, x, y, &Line, &Pos);
    return _Get(p, Line, Pos);
  }

  // Sends the line at once unless the core defers it, so drawing many pixels this way costs a send
  // request per pixel; FillRect and DrawBitmap collect their lines into one.
  static void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
    SH_MEM_CONTEXT *p = GUIDRV_SH_MEM__GetReady(pDevice);
    if (!p || !_Inside(p, x, y)) {
      return;
    }
    int Line, Pos;
    _Map(p, x, y, &Line, &Pos);
    _Put(p, Line, Pos, Index);
    GUIDRV_SH_MEM__SendCacheOnDemand(p, Line, Line);
  }

  static void XorPixel(DEVICE *pDevice, int x, int y) {
    const DEVICE_API *pApi = pDevice->pDeviceApi;
    // Reads and writes through the device's own table, so clipping, mapping and sending are left
    // to the two pixel functions.
    pApi->pfSetPixelIndex(pDevice, x, y, pApi->pfGetPixelIndex(pDevice, x, y) ^ GUI__GetIndexMask(pDevice));
  }

  static void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
    SH_MEM_CONTEXT *p = GUIDRV_SH_MEM__GetReady(pDevice);
    if (!p) {
      return;
    }
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > p->xSize - 1) x1 = p->xSize - 1;
    if (y1 > p->ySize - 1) y1 = p->ySize - 1;
    if (x0 > x1 || y0 > y1) {
      return;
    }
    int la, pa, lb, pb;
    _Map(p, x0, y0, &la, &pa);
    _Map(p, x1, y1, &lb, &pb);
    // A mirror can swap the order of the two mapped corners, so both ranges are sorted again
    // before the loops.
    const int L0 = la < lb ? la : lb, L1 = la < lb ? lb : la;
    const int P0 = pa < pb ? pa : pb, P1 = pa < pb ? pb : pa;
    const bool Xor = (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) != 0;
    const LCD_PIXELINDEX Index = *GUI_pContext->LCD_pColorIndex;
    for (int Line = L0; Line <= L1; Line++) {
      if (BPP == 1) {
        U8 *pl = p->pVRAM + size_t(Line) * p->BytesPerLine;
        const int b0 = P0 >> 3, b1 = P1 >> 3;
        for (int b = b0; b <= b1; b++) {
          const int k0 = b == b0 ? (P0 & 7) : 0, k1 = b == b1 ? (P1 & 7) : 7;
          // Covers bits k0 to k1 of this byte. Positions 3 to 12 give 0xF8 in byte 0 (bits 3 to 7)
          // and 0x1F in byte 1 (bits 0 to 4).
          const U8 m = U8(((1u << (k1 - k0 + 1)) - 1) << k0);
          if (Xor) {
            pl[b] ^= m;
          } else if (m == 0xFF) {
            pl[b] = Index ? 0xFF : 0x00;
          } else {
            pl[b] = Index ? U8(pl[b] | m) : U8(pl[b] & ~m);
          }
        }
      } else {
        for (int Pos = P0; Pos <= P1; Pos++) {
          _Put(p, Line, Pos, Xor ? (_Get(p, Line, Pos) ^ MASK) : Index);
        }
      }
    }
    GUIDRV_SH_MEM__SendCacheOnDemand(p, L0, L1);
  }

  static void DrawHLine(DEVICE *pDevice, int x0, int y, int x1) { pDevice->pDeviceApi->pfFillRect(pDevice, x0, y, x1, y); }
  static void DrawVLine(DEVICE *pDevice, int x, int y0, int y1) { pDevice->pDeviceApi->pfFillRect(pDevice, x, y0, x, y1); }

  // Diff skips leading pixels in source and target alike: the pixel read at Diff + k lands at x0 +
  // Diff + k. Clipping is done per pixel, so a bitmap that starts left of or above the display
  // keeps its alignment.
  static void DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int Bpp, int BytesPerLine,
                         const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
    SH_MEM_CONTEXT *p = GUIDRV_SH_MEM__GetReady(pDevice);
    switch (Bpp) {
    case 1: case 2: case 4: case 8: case 16: case 32: break;
    default: return;
    }
    const int Mode = GUI_pContext->DrawMode;
    // XOR is accepted for 1-bit bitmaps alone; deeper ones draw nothing in that mode.
    if (!p || !pData || xSize <= 0 || ySize <= 0 || (Bpp != 1 && (Mode & LCD_DRAWMODE_XOR))) {
      return;
    }
    // Up to 8 bits the source value is an index into pTrans; above that the table is ignored and
    // the low BPP bits of the value are stored.
    const LCD_PIXELINDEX *pT = Bpp <= 8 ? pTrans : nullptr;
    const LCD_PIXELINDEX Mask = GUI__GetIndexMask(pDevice);
    // Starts as an empty range. It grows by the lines really written, so a bitmap that is wholly
    // clipped or transparent sends nothing.
    int L0 = 0x7FFFFFFF, L1 = -1;
    for (int n = 0; n < ySize; n++) {
      const int y = y0 + n;
      if (y < 0 || y >= p->ySize) continue;
      const U8 *pl = pData + size_t(n) * BytesPerLine;
      for (int k = 0; k < xSize; k++) {
        const int x = x0 + Diff + k;
        if (x < 0 || x >= p->xSize) continue;
        const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pl, Diff + k, Bpp);
        int Line, Pos;
        _Map(p, x, y, &Line, &Pos);
        if (Mode & LCD_DRAWMODE_XOR) {
          if (!v) continue;
          _Put(p, Line, Pos, _Get(p, Line, Pos) ^ Mask);
        } else if ((Mode & LCD_DRAWMODE_TRANS) && v == 0) {
          continue;
        } else {
          _Put(p, Line, Pos, (pT ? pT[v] : v) & MASK);
        }
        if (Line < L0) L0 = Line;
        if (Line > L1) L1 = Line;
      }
    }
    if (L0 <= L1) {
      GUIDRV_SH_MEM__SendCacheOnDemand(p, L0, L1);
    }
  }

  static I32 GetDevProp(DEVICE *pDevice, int Index) {
    // Takes the context as it is, without the ready check, so sizes can be asked for early and
    // read 0 while there is no context.
    const SH_MEM_CONTEXT *p = (const SH_MEM_CONTEXT *)pDevice->pDriverContext;
    switch (Index) {
    case PROP_XSIZE: case PROP_VXSIZE: return p ? p->xSize : 0;
    case PROP_YSIZE: case PROP_VYSIZE: return p ? p->ySize : 0;
    case PROP_BITSPERPIXEL: return BPP;
    case PROP_NUMCOLORS: return 1 << BPP;
    case PROP_CODE10: case PROP_CODE11: return 1;
    case PROP_MIRROR_X: return MX ? 1 : 0;
    case PROP_MIRROR_Y: return MY ? 1 : 0;
    case PROP_SWAP_XY: return SW ? 1 : 0;
    }
    return -1;
  }

  static constexpr DEVICE_API MakeApi() {
    return DEVICE_API{0, DrawBitmap, DrawHLine, DrawVLine, FillRect, GetPixelIndex, SetPixelIndex, XorPixel,
                      GUIDRV_SH_MEM__SetOrg,
                      BPP == 1 ? GUIDRV_SH_MEM__GetDevFunc : GUIDRV_SH_MEM_3__GetDevFunc,
                      GetDevProp,
                      BPP == 1 ? GUIDRV_SH_MEM__GetDevData : GUIDRV_SH_MEM_3__GetDevData,
                      GUIDRV_SH_MEM__GetRect};
  }
};

}  // namespace

}  // namespace shmem

#define SH_MEM_TABLE(NAME, BPP, ORIENT) extern "C" const DEVICE_API NAME = shmem::Format<BPP, ORIENT>::MakeApi();

#endif
