/* BENCH_Canvas: the reference canvas (see BENCH_Canvas.h). */
#include "BENCH_Canvas.h"

namespace {

/* Value of source pixel i of a line: the BitsPerPixel bits starting at bit i * BitsPerPixel,
 * counted from the most significant bit of the first byte; 16 and 32 bits are native words. */
LCD_PIXELINDEX Source(const U8 *pLine, int i, int Bpp) {
  // A pixel of 16 or 32 bits fills whole bytes, so i simply counts words from the start of the
  // line: pixel 3 at 16 bits is made of bytes 6 and 7, with byte 7 as the high half.
  if (Bpp >= 16) {
    int n = Bpp / 8;
    LCD_PIXELINDEX v = 0;
    for (int b = n - 1; b >= 0; b--) {  /* little-endian host words */
      v = (v << 8) | pLine[i * n + b];
    }
    return v;
  }
  LCD_PIXELINDEX v = 0;
  for (int b = 0; b < Bpp; b++) {
    // Bit numbers run on across byte borders. Pixel 5 at 2 bits takes bits 10 and 11, which are
    // bits 5 and 4 of byte 1.
    long Bit = (long)i * Bpp + b;
    v = (v << 1) | ((pLine[Bit / 8] >> (7 - Bit % 8)) & 1);
  }
  return v;
}

}  // namespace

// Shifting a 32-bit value by 32 is undefined, so that depth gets its all-ones mask directly; 4
// bits per pixel give 0xF.
BENCH_CANVAS::BENCH_CANVAS(int xSize, int ySize, int BitsPerPixel)
    : m_Image(xSize, ySize), m_Bpp(BitsPerPixel),
      m_Mask(BitsPerPixel >= 32 ? 0xFFFFFFFFu : ((1u << BitsPerPixel) - 1)) {}

LCD_PIXELINDEX BENCH_CANVAS::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= XSize() || y >= YSize()) {
    return 0;
  }
  return m_Image.At(x, y);
}

void BENCH_CANVAS::Set(int x, int y, LCD_PIXELINDEX Index) {
  if (x < 0 || y < 0 || x >= XSize() || y >= YSize()) {
    return;
  }
  m_Image.At(x, y) = Index & m_Mask;
}

// Needs no bounds test of its own: outside the canvas Get gives 0 and Set drops the write. At 4
// bits index 5 becomes 10, and a second call restores it.
void BENCH_CANVAS::Xor(int x, int y) { Set(x, y, Get(x, y) ^ m_Mask); }

void BENCH_CANVAS::FillRect(int x0, int y0, int x1, int y1, LCD_PIXELINDEX Index, int DrawMode) {
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      if (DrawMode & LCD_DRAWMODE_XOR) {
        Xor(x, y);
      } else {
        Set(x, y, Index);
      }
    }
  }
}

void BENCH_CANVAS::DrawHLine(int x0, int y, int x1, LCD_PIXELINDEX Index, int DrawMode) {
  FillRect(x0, y, x1, y, Index, DrawMode);
}

void BENCH_CANVAS::DrawVLine(int x, int y0, int y1, LCD_PIXELINDEX Index, int DrawMode) {
  FillRect(x, y0, x, y1, Index, DrawMode);
}

void BENCH_CANVAS::DrawBitmap(int x0, int y0, int xSize, int ySize, int Bpp, int BytesPerLine,
                              const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans,
                              int DrawMode) {
  bool Xor1 = (DrawMode & LCD_DRAWMODE_XOR) != 0;
  bool Trans = (DrawMode & LCD_DRAWMODE_TRANS) != 0;
  if (Bpp != 1 && Bpp != 2 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 32) {
    return;
  }
  if (Bpp != 1 && Xor1) {
    return;
  }
  if (SkipUntranslated2And4 && (Bpp == 2 || Bpp == 4) && !pTrans) {
    return;
  }
  if (SkipUntranslated && Bpp >= 2 && Bpp <= 8 && !pTrans) {
    return;
  }
  for (int n = 0; n < ySize; n++) {
    for (int k = 0; k < xSize; k++) {
      LCD_PIXELINDEX v = Source(pData + (long)n * BytesPerLine, Diff + k, Bpp);
      // Diff moves the source pixel and the target together: with x0 = 10 and Diff = 3 the first
      // pixel read is source pixel 3, and it lands at x = 13.
      int x = x0 + Diff + k, y = y0 + n;
      if (Bpp == 1) {
        if (Xor1) {
          // XOR is tested before TRANS, so it wins when both are set; pTrans plays no part in it.
          if (v) Xor(x, y);
        } else if (Trans) {
          if (v) Set(x, y, pTrans ? pTrans[1] : 1);
        } else {
          Set(x, y, pTrans ? pTrans[v] : v);
        }
      } else if (!(Trans && v == 0)) {
        // Transparency is decided on the source value, before translation, so value 0 is skipped
        // whatever pTrans[0] holds. Sources of 16 and 32 bits bypass pTrans.
        Set(x, y, (pTrans && Bpp <= 8) ? pTrans[v] : v);
      }
    }
  }
}

void BENCH_MapToPhysical(int Orientation, int xSize, int ySize, int x, int y, int *pCol, int *pRow) {
  bool Swap = (Orientation & ORIENT_SWAP_XY) != 0;
  // The swap comes first, so the mirrors work on physical extents. On a 4x3 canvas with
  // orientation 5, (1, 0) becomes column 0, row 1, and the mirror then gives column 3 - 1 - 0 = 2.
  int Col = Swap ? y : x, Row = Swap ? x : y;
  int Width = Swap ? ySize : xSize, Height = Swap ? xSize : ySize;
  if (Orientation & ORIENT_MIRROR_X) Col = Width - 1 - Col;
  if (Orientation & ORIENT_MIRROR_Y) Row = Height - 1 - Row;
  *pCol = Col;
  *pRow = Row;
}

BENCH_IMAGE BENCH_CANVAS::Physical(int Orientation) const {
  bool Swap = (Orientation & ORIENT_SWAP_XY) != 0;
  BENCH_IMAGE Out(Swap ? YSize() : XSize(), Swap ? XSize() : YSize());
  for (int y = 0; y < YSize(); y++) {
    for (int x = 0; x < XSize(); x++) {
      int c, r;
      BENCH_MapToPhysical(Orientation, XSize(), YSize(), x, y, &c, &r);
      Out.At(c, r) = m_Image.At(x, y);
    }
  }
  return Out;
}
