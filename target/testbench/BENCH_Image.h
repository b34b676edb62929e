/*
 * BENCH_Image: a plain image of pixel indices and its dumps. PNG and binary PGM are written
 * as grey, index i of b bits per pixel as i * 255 / (2^b - 1) (b at most 8). PGM files (P5,
 * maxval up to 255, as ImageMagick writes them) can be read back for comparisons.
 */
#ifndef BENCH_IMAGE_H
#define BENCH_IMAGE_H

#include "LCD.h"

#include <string>
#include <vector>

struct BENCH_IMAGE {
  int xSize = 0;
  int ySize = 0;
  std::vector<LCD_PIXELINDEX> aPix;  /* row-major */

  BENCH_IMAGE() {}
  BENCH_IMAGE(int x, int y) : xSize(x), ySize(y), aPix((size_t)x * y, 0) {}
  LCD_PIXELINDEX At(int x, int y) const { return aPix[(size_t)y * xSize + x]; }
  LCD_PIXELINDEX &At(int x, int y) { return aPix[(size_t)y * xSize + x]; }
  bool operator==(const BENCH_IMAGE &o) const {
    return xSize == o.xSize && ySize == o.ySize && aPix == o.aPix;
  }
};

/* "" when equal, else the first difference ("size 4x3 vs 3x4", "(2,1): 5 vs 0"). */
std::string BENCH_Image_Diff(const BENCH_IMAGE &Got, const BENCH_IMAGE &Want);

/* 0 on success, 1 on failure. */
int BENCH_Image_WritePNG(const BENCH_IMAGE &Image, int BitsPerPixel, const char *pPath);
int BENCH_Image_WritePGM(const BENCH_IMAGE &Image, int BitsPerPixel, const char *pPath);
/* Reads a P5 file; pixel values are the stored grey values (0 to maxval). */
int BENCH_Image_ReadPGM(const char *pPath, BENCH_IMAGE *pImage);

#endif
