/*
 * BINFONT: what the binary font writers (XBF and SIF) share: the header metrics, the
 * magnified fields of a character with the check that each fits its 16-bit field, and pixel
 * rows packed with the first pixel in the highest bits. Also the byte-order tables the
 * binary and C readers use to turn file bytes into the planes' order (first pixel lowest).
 */
#ifndef BINFONT_H
#define BINFONT_H

#include "CFONT.h"
#include "FILEOUT.h"
#include "FONT.h"

#include <cstdint>

/* Font height, baseline and the heights of lowercase and capital characters, each x MagY,
   always the computed values of the model. */
struct BINFONT_METRICS {
  int YSize;
  int Baseline;
  int LHeight;
  int CHeight;
};
void BINFONT_GetMetrics(FONT_DATA* pFont, const SAVE_OPTIONS* pOptions, BINFONT_METRICS* pMetrics);
/* 0, or 1 with "The font can not be saved in <format>-format: ..." reported. */
int BINFONT_CheckMetrics(const BINFONT_METRICS* pMetrics, const char* sFormat);

/* A character as the binary formats store it, magnified. YPosTop counts from the top of the
   cell down to the top row of the bitmap: (stored baseline - YPos) x MagY. */
struct BINFONT_CHAR {
  int XSize;
  int Rows;
  int XPos;
  int YPosTop;
  int XDist;         /* the advance: XDist (extended types) or XSize (standard types) */
  int BytesPerLine;
  long PixelBytes;   /* BytesPerLine x Rows: one plane */
};
void BINFONT_GetChar(const FONT_DATA* pFont, unsigned Code, const SAVE_OPTIONS* pOptions, BINFONT_CHAR* pChar);
/* 0 when every field of the format fits (sizes and the byte count NumBytes, if not negative,
   unsigned; positions signed); else 1 with a message naming the character reported. */
int BINFONT_CheckChar(const FONT_DATA* pFont, unsigned Code, const BINFONT_CHAR* pChar, const char* sFormat,
                      long NumBytes);
/* Writes the rows of the pixel plane (Frame 0: ink, a frame pixel is 0) or of the frame plane
   (Frame 1, 1 bit per pixel). */
void BINFONT_WriteRows(FILEOUT* pOut, const FONT_DATA* pFont, unsigned Code, const SAVE_OPTIONS* pOptions,
                       const BINFONT_CHAR* pChar, int Frame);

/* File byte (first pixel in the highest bits) to plane byte (first pixel in the lowest bits)
   for 1, 2 or 4 bits per pixel. */
const uint8_t* BINFONT_GetUnpackTable(int Bpp);

#endif
