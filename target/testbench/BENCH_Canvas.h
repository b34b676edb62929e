/*
 * BENCH_Canvas: the reference canvas. A plain array of logical pixel indices to which the
 * drawing rules of the device model are applied directly, with no driver in between:
 * indices are masked to the canvas's bits per pixel when stored, and pixels outside the canvas
 * are ignored. Physical() maps the logical picture to what a driver variant of the given
 * orientation (MirrorX + 2 * MirrorY + 4 * SwapXY) holds in display memory.
 */
#ifndef BENCH_CANVAS_H
#define BENCH_CANVAS_H

#include "BENCH_Image.h"

class BENCH_CANVAS {
 public:
  BENCH_CANVAS(int xSize, int ySize, int BitsPerPixel);

  int XSize() const { return m_Image.xSize; }
  int YSize() const { return m_Image.ySize; }
  int BitsPerPixel() const { return m_Bpp; }
  LCD_PIXELINDEX Mask() const { return m_Mask; }

  /* On 1-bit displays of the page-organised family, 2- and 4-bit sources without pTrans are
   * not drawn. Off by default. */
  bool SkipUntranslated2And4 = false;
  /* 2-, 4- and 8-bit sources without pTrans are not drawn (command-driven colour family). */
  bool SkipUntranslated = false;

  LCD_PIXELINDEX Get(int x, int y) const;             /* 0 outside */
  void Set(int x, int y, LCD_PIXELINDEX Index);       /* masked; ignored outside */
  void Xor(int x, int y);                             /* inverts every index bit */

  /* Inclusive; DrawMode bit 0 (XOR) inverts instead of filling. Empty when x0 > x1 or y0 > y1. */
  void FillRect(int x0, int y0, int x1, int y1, LCD_PIXELINDEX Index, int DrawMode);
  void DrawHLine(int x0, int y, int x1, LCD_PIXELINDEX Index, int DrawMode);
  void DrawVLine(int x, int y0, int y1, LCD_PIXELINDEX Index, int DrawMode);
  /* The arguments of DEVICE_API DrawBitmap, plus the draw mode. */
  void DrawBitmap(int x0, int y0, int xSize, int ySize, int BitsPerPixel, int BytesPerLine,
                  const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans, int DrawMode);

  const BENCH_IMAGE &Logical() const { return m_Image; }
  BENCH_IMAGE Physical(int Orientation) const;

 private:
  BENCH_IMAGE m_Image;
  int m_Bpp;
  LCD_PIXELINDEX m_Mask;
};

/* Physical (column, row) of logical (x, y) for a variant of the given orientation. */
void BENCH_MapToPhysical(int Orientation, int xSize, int ySize, int x, int y, int *pCol, int *pRow);

#endif
