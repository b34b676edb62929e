/*
 * GUIDRV_BitmapPixel.h: pixel i of a line of bitmap data as the core hands it to DrawBitmap:
 * 1, 2, 4 bits packed from the most significant bit, 8 bits a byte, 16 and 32 bits little-endian
 * words. Inline, shared by the drivers' bitmap paths.
 */
#ifndef GUIDRV_BITMAPPIXEL_H
#define GUIDRV_BITMAPPIXEL_H

#include "LCD.h"

static inline LCD_PIXELINDEX GUIDRV__GetBitmapPixel(const U8 *pLine, int i, int BitsPerPixel) {
  switch (BitsPerPixel) {
  case 1: return (pLine[i >> 3] >> (7 - (i & 7))) & 1;
  case 2: return (pLine[i >> 2] >> (6 - 2 * (i & 3))) & 3;
  case 4: return (pLine[i >> 1] >> (4 - 4 * (i & 1))) & 15;
  case 8: return pLine[i];
  case 16: return LCD_PIXELINDEX(pLine[2 * i] | (pLine[2 * i + 1] << 8));
  default:
    return LCD_PIXELINDEX(pLine[4 * i]) | (LCD_PIXELINDEX(pLine[4 * i + 1]) << 8) |
           (LCD_PIXELINDEX(pLine[4 * i + 2]) << 16) | (LCD_PIXELINDEX(pLine[4 * i + 3]) << 24);
  }
}

#endif
