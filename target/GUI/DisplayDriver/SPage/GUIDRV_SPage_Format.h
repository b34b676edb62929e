/*
 * GUIDRV_SPage_Format.h: the pixel-format modules of the page-organised driver, written once
 * for every depth (1, 2, 4 bits per pixel), cache (C1) or none (C0) and orientation. Each
 * module source instantiates Format (or PixelsOnlyApi) with its parameters and exports the
 * tables. Pixel access, answers and FUNC_INIT are shared by all tables (GUIDRV_SPage_Pixel.cpp);
 * the template adds the rectangle and bitmap drawing of the tables with their own drawing.
 *
 * Logical pixel (x, y) maps to physical column and row by the orientation (swap first, then the
 * mirrors on the physical axes); the row is offset by ComOffset and split into page (row / P)
 * and position k (row mod P, topmost pixel in the least significant bits), P = 8 / bits.
 * Drawing is clipped to what the mapping and the cache were sized for, so no write lands
 * outside them, and every index is masked to the display's bits before it is stored.
 */
#ifndef GUIDRV_SPAGE_FORMAT_H
#define GUIDRV_SPAGE_FORMAT_H

#include "GUIDRV_SPage_Private.h"

namespace spage {

/* How SetPixelIndex writes a byte to the display. */
enum class WriteVia {
  VMem = SPAGE_WRITE_VMEM,            /* pfWriteVMem */
  AddrPort = SPAGE_WRITE_ADDR_PORT,   /* pfSetAddrW, then the port's Write8_A1 */
  AddrWrite = SPAGE_WRITE_ADDR_WRITE  /* pfSetAddrW, then pfWrite */
};
/* How the uncached GetPixelIndex reads a byte. */
enum class ReadVia {
  VMem = SPAGE_READ_VMEM,            /* pfReadVMem */
  DummyReads = SPAGE_READ_DUMMIES    /* pfSetAddrR, then NumDummyReads + 1 bytes through ReadM8_A1, the last one used */
};

/* Internal linkage: each module keeps only what its tables use, and nothing of the template is
 * exported. What does not depend on the table's constants is shared (GUIDRV_SPage_Pixel.cpp). */
namespace {

template <int BPP, bool CACHED, int ORIENT, bool OWN, bool OWN_XOR, WriteVia WV, ReadVia RV>
struct Format {
  static constexpr int P = 8 / BPP;
  static constexpr unsigned MASK = (1u << BPP) - 1;
  static constexpr U8 PATTERN_UNIT = U8(0xFF / MASK); /* 0xFF, 0x55, 0x11 */
  static constexpr bool SW = (ORIENT & ORIENT_SWAP_XY) != 0;
  static constexpr SPAGE_FORMAT kFmt = {U8(BPP), U8(CACHED), U8(ORIENT), U8(WV), U8(RV)};

  static SPAGE_CONTEXT *_Ready(DEVICE *pDevice) { return GUIDRV__SPage_Ready(pDevice, CACHED); }
  static int _Max(int a, int b) { return a > b ? a : b; }
  static int _Min(int a, int b) { return a < b ? a : b; }
  typedef SPAGE_CLIP Clip;
  static void _GetClip(const SPAGE_CONTEXT *p, Clip *pClip) { GUIDRV__SPage_GetClip(p, &kFmt, pClip); }

  static LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
    return GUIDRV__SPage_GetPixel(pDevice, x, y, &kFmt);
  }
  static void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
    GUIDRV__SPage_SetPixel(pDevice, x, y, Index, &kFmt);
  }
  static I32 GetDevProp(DEVICE *pDevice, int Index) {
    return GUIDRV__SPage_FormatProp(pDevice, Index, &kFmt);
  }

  /* ---- Own drawing (orientation none or swap only) ---- */
  static U8 _RangeMask(int k0, int k1) {
    return U8(((1u << ((k1 - k0 + 1) * BPP)) - 1u) << (k0 * BPP));
  }

  static void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
    SPAGE_CONTEXT *p = _Ready(pDevice);
    if (!p) {
      return;
    }
    Clip c;
    _GetClip(p, &c);
    x0 = _Max(x0, c.x0); y0 = _Max(y0, c.y0);
    x1 = _Min(x1, c.x1); y1 = _Min(y1, c.y1);
    if (x0 > x1 || y0 > y1) {
      return;
    }
    const int c0 = SW ? y0 : x0, c1 = SW ? y1 : x1;
    const unsigned r0 = unsigned((SW ? x0 : y0) + p->ComOffset);
    const unsigned r1 = unsigned((SW ? x1 : y1) + p->ComOffset);
    const bool Xor = (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) != 0;
    const U8 Pattern = U8((*GUI_pContext->LCD_pColorIndex & MASK) * PATTERN_UNIT);
    const int Page0 = int(r0 / P), Page1 = int(r1 / P);
    for (int Page = Page0; Page <= Page1; Page++) {
      const int k0 = (Page == Page0) ? int(r0 % P) : 0;
      const int k1 = (Page == Page1) ? int(r1 % P) : P - 1;
      const U8 m = _RangeMask(k0, k1);
      if (CACHED) {
        GUIDRV__SPage_FillCache(p, Page, c0, c1, m, Pattern, Xor);
      } else if (m == 0xFF && !Xor) {
        p->pfSetAddrW(p, c0, Page);
        for (int Col = c0; Col <= c1; Col++) { p->Port.pfWrite8_A1(Pattern); }
      } else {
        for (int Col = c0; Col <= c1; Col++) {
          U8 b = p->pfReadVMem(p, Col, Page);
          b = Xor ? U8(b ^ m) : U8((b & ~m) | (Pattern & m));
          p->pfWriteVMem(p, Col, Page, b);
        }
      }
    }
    if (CACHED) {
      GUIDRV__SPage_FlushCache(p);
    }
  }

  static void DrawHLine(DEVICE *pDevice, int x0, int y, int x1) {
    pDevice->pDeviceApi->pfFillRect(pDevice, x0, y, x1, y);
  }

  static void DrawVLine(DEVICE *pDevice, int x, int y0, int y1) {
    pDevice->pDeviceApi->pfFillRect(pDevice, x, y0, x, y1);
  }

  /* Source pixels down one column of the bitmap (fixed pixel, successive lines). */
  struct ColumnCursor {
    const U8 *p;
    int BytesPerLine;
    int Shift;
    unsigned Mask;
    unsigned Next() {
      const unsigned v = (unsigned(*p) >> Shift) & Mask;
      p += BytesPerLine;
      return v;
    }
  };
  /* Source pixels along one line of the bitmap. */
  struct LineCursor {
    const U8 *p;
    int Bit;
    int Bpp;
    unsigned Mask;
    unsigned Next() {
      const unsigned v = (unsigned(p[Bit >> 3]) >> (8 - Bpp - (Bit & 7))) & Mask;
      Bit += Bpp;
      return v;
    }
  };

  struct BitmapJob {
    const LCD_PIXELINDEX *pTrans;
    int Mode; /* 0 normal, 1 transparent, 2 XOR (1-bit sources only) */
  };

  static LCD_PIXELINDEX _Trans(const BitmapJob &j, unsigned v) {
    return (j.pTrans ? j.pTrans[v] : v) & MASK;
  }

  /* NumBytes cache bytes, Stride apart, from P source pixels each (normal mode). */
  template <bool TRANS, typename CURSOR>
  static void _WholeBytes(U8 *pDst, int Stride, int NumBytes, const LCD_PIXELINDEX *pTrans, CURSOR &Src) {
    for (; NumBytes > 0; NumBytes--, pDst += Stride) {
      unsigned b = 0;
      for (int q = 0; q < P; q++) {
        const unsigned v = Src.Next();
        b |= ((TRANS ? pTrans[v] : v) & MASK) << (q * BPP);
      }
      *pDst = U8(b);
    }
  }

  /* Writes Count source pixels, taken from the cursor in order, down physical column Col from
   * physical row Row0 (ComOffset included). */
  template <typename CURSOR>
  static void _Strip(SPAGE_CONTEXT *p, const BitmapJob &j, int Col, unsigned Row0, int Count, CURSOR Src) {
    unsigned Row = Row0;
    int i = 0;
    U8 *pCol = CACHED ? p->pCache + Col : nullptr;
    while (i < Count) {
      const int Page = int(Row / P);
      const int k = int(Row % P);
      const int nk = _Min(P - k, Count - i);
      U8 b;
      if (CACHED && j.Mode == 0 && nk == P) {
        /* Whole cache bytes from here, each built from its P source pixels alone. */
        const int NumBytes = (Count - i) / P;
        if (j.pTrans) {
          _WholeBytes<true>(pCol + Page * p->BytesPerPage, p->BytesPerPage, NumBytes, j.pTrans, Src);
        } else {
          _WholeBytes<false>(pCol + Page * p->BytesPerPage, p->BytesPerPage, NumBytes, nullptr, Src);
        }
        i += NumBytes * P;
        Row += unsigned(NumBytes * P);
        continue;
      } else {
        b = CACHED ? pCol[Page * p->BytesPerPage] : p->pfReadVMem(p, Col, Page);
        for (int q = k; q < k + nk; q++) {
          const unsigned v = Src.Next();
          const int Shift = q * BPP;
          LCD_PIXELINDEX Index;
          if (j.Mode == 0) {
            Index = _Trans(j, v);
          } else if (v == 0) {
            continue;
          } else if (j.Mode == 1) {
            Index = _Trans(j, v);
          } else {
            Index = ((b >> Shift) & MASK) ^ MASK;
          }
          b = U8((b & ~(MASK << Shift)) | (Index << Shift));
        }
        if (CACHED) {
          pCol[Page * p->BytesPerPage] = b;
        } else {
          p->pfWriteVMem(p, Col, Page, b);
        }
      }
      i += nk;
      Row += unsigned(nk);
    }
  }

  static void DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                         int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
    SPAGE_CONTEXT *p = _Ready(pDevice);
    if (!p || !pData || xSize <= 0 || ySize <= 0) {
      return;
    }
    if (BitsPerPixel != 1 && BitsPerPixel != 2 && BitsPerPixel != 4 && BitsPerPixel != 8) {
      return;
    }
    const int DrawMode = GUI_pContext->DrawMode;
    BitmapJob j = {pTrans, 0};
    if (DrawMode & LCD_DRAWMODE_XOR) {
      if (BitsPerPixel != 1) {
        return; /* XOR draws only 1-bit sources */
      }
      j.Mode = 2;
    } else if (DrawMode & LCD_DRAWMODE_TRANS) {
      j.Mode = 1;
    }
    if (BPP == 1 && (BitsPerPixel == 2 || BitsPerPixel == 4) && !pTrans) {
      return;
    }
    Clip c;
    _GetClip(p, &c);
    const int xd = x0 + Diff; /* logical x of source pixel Diff */
    const int k0 = _Max(0, c.x0 - xd), k1 = _Min(xSize - 1, c.x1 - xd);
    const int n0 = _Max(0, c.y0 - y0), n1 = _Min(ySize - 1, c.y1 - y0);
    if (k0 > k1 || n0 > n1) {
      return;
    }
    const int Com = p->ComOffset;
    const unsigned SrcMask = (1u << BitsPerPixel) - 1;
    if (!SW) {
      const unsigned r0 = unsigned(y0 + n0 + Com);
      for (int k = k0; k <= k1; k++) {
        const int Bit = (Diff + k) * BitsPerPixel;
        const ColumnCursor Src = {pData + n0 * BytesPerLine + (Bit >> 3), BytesPerLine,
                                  8 - BitsPerPixel - (Bit & 7), SrcMask};
        _Strip(p, j, xd + k, r0, n1 - n0 + 1, Src);
      }
    } else {
      const unsigned r0 = unsigned(xd + k0 + Com);
      for (int n = n0; n <= n1; n++) {
        const LineCursor Src = {pData + n * BytesPerLine, (Diff + k0) * BitsPerPixel, BitsPerPixel, SrcMask};
        _Strip(p, j, y0 + n, r0, k1 - k0 + 1, Src);
      }
    }
    if (CACHED) {
      /* Every byte of the area was stored: report each page's run of columns. */
      const int Col0 = SW ? y0 + n0 : xd + k0, Col1 = SW ? y0 + n1 : xd + k1;
      const unsigned Row0 = unsigned((SW ? xd + k0 : y0 + n0) + Com);
      const unsigned Row1 = unsigned((SW ? xd + k1 : y0 + n1) + Com);
      for (int Page = int(Row0 / P); Page <= int(Row1 / P); Page++) {
        GUIDRV__SPage_MarkChanged(p, Page, Col0, Col1);
      }
      GUIDRV__SPage_FlushCache(p);
    }
  }

  static constexpr auto _pfDrawBitmap() {
    if constexpr (OWN) { return &DrawBitmap; } else { return &GUIDRV__NoOpt_DrawBitmap; }
  }
  static constexpr auto _pfDrawHLine() {
    if constexpr (OWN) { return &DrawHLine; } else { return &GUIDRV__NoOpt_DrawHLine; }
  }
  static constexpr auto _pfDrawVLine() {
    if constexpr (OWN) { return &DrawVLine; } else { return &GUIDRV__NoOpt_DrawVLine; }
  }
  static constexpr auto _pfFillRect() {
    if constexpr (OWN) { return &FillRect; } else { return &GUIDRV__NoOpt_FillRect; }
  }
  static constexpr auto _pfXorPixel() {
    if constexpr (OWN_XOR) { return &GUIDRV__SPage_XorPixel; } else { return &GUIDRV__NoOpt_XorPixel; }
  }

  static constexpr DEVICE_API MakeApi() {
    return DEVICE_API{
      0,
      _pfDrawBitmap(),
      _pfDrawHLine(),
      _pfDrawVLine(),
      _pfFillRect(),
      GetPixelIndex,
      SetPixelIndex,
      _pfXorPixel(),
      GUIDRV__SPage_SetOrg,
      CACHED ? GUIDRV__SPage_GetDevFuncCached : GUIDRV__SPage_GetDevFuncUncached,
      GetDevProp,
      GUIDRV__SPage_GetDevData,
      GUIDRV__SPage_GetRect,
    };
  }
};

/* Orientation numbers: mirror X + 2 * mirror Y + 4 * swap. */
enum { O_NONE = 0, O_X = 1, O_Y = 2, O_XY = 3, O_S = 4, O_SX = 5, O_SY = 6, O_SXY = 7 };

/* Modules with pixel access only, one table per orientation. */
template <int BPP, bool CACHED, int ORIENT, WriteVia WV>
constexpr DEVICE_API PixelsOnlyApi() {
  return Format<BPP, CACHED, ORIENT, false, false, WV, ReadVia::VMem>::MakeApi();
}

}  // namespace

}  // namespace spage

#endif

/* One exported table with pixel access only. */
#define SPAGE_PIXELS_ONLY_TABLE(NAME, BPP, CACHED, ORIENT, WV) \
  extern "C" const DEVICE_API NAME = spage::PixelsOnlyApi<BPP, CACHED, spage::ORIENT, spage::WriteVia::WV>();
