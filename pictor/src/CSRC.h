/*
 * CSRC: the C bitmap source writer and the helpers it shares with the stream and sprite
 * writers: the text output buffer with line wrapping, identifiers, the banner, the palette
 * block, the index rows, the run finder, the run-length texts and the pixel encodings.
 */
#ifndef CSRC_H
#define CSRC_H

#include "IMAGE.h"
#include "SAVE.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* Writes the whole C text of the image in the request's FORMAT into an open, empty file and
   flushes it. FORMAT 0 picks the default FORMAT of the image (16 or 8 for true colour, the
   smallest palette FORMAT that holds the palette). The image is not changed. 0 on success;
   1 when the identifier cannot be made, the FORMAT does not fit the image, the image is too
   large for GUI_BITMAP (a size or BytesPerLine above 65535; nothing written in these cases)
   or a write failed (message reported). */
int CSRC_Write(FILE* pFile, const SAVE_REQUEST* pRequest, IMAGE_DATA* pImage, const char* sFileName);
/* Identifier from a file name: the base name without extension, every character that is not
   an ASCII letter, digit or "_" removed, cut to BufferSize - 1 (at most 259) characters.
   0 on success; 1 with "Path is too long" (name of 260 characters or more) or "Illegal
   identifier" (nothing left) reported. */
int CSRC_MakeIdentifier(const char* sFileName, char* acBuffer, size_t BufferSize);

/* Text output: 8-bit characters through a 100-byte buffer that is flushed to the file when
   full and by CSRC_Flush. Col is the column of the current line, used by CSRC_Token.
   After the first failed write nothing more is written and Error stays set. */
struct CSRC_OUT {
  FILE* pFile;
  char acBuf[100];
  size_t NumBytes;
  size_t Col;
  int Error;
};
void CSRC_Init(CSRC_OUT* pOut, FILE* pFile);
void CSRC_Put(CSRC_OUT* pOut, const char* s, size_t Len);
void CSRC_Puts(CSRC_OUT* pOut, const char* s);
void CSRC_Printf(CSRC_OUT* pOut, const char* sFormat, ...) __attribute__((format(printf, 2, 3)));
/* Appends a token to the current line when the line then holds at most 254 characters;
   otherwise starts a new line of 8 spaces first. Set Col to 0 at the start of a row or block. */
void CSRC_Token(CSRC_OUT* pOut, const char* s, size_t Len);
/* Writes the buffer out and flushes the file; 0 when every write succeeded, else 1. */
int CSRC_Flush(CSRC_OUT* pOut);

/* Banner kinds. */
enum { CSRC_KIND_BITMAP, CSRC_KIND_SPRITE, CSRC_KIND_CURSOR };
/* The comment banner and the includes. Bitmap: source line with the identifier, dimensions
   and sNumColors. Sprite and cursor: source line "<id>.gif (Animated Sprite|Cursor)",
   dimensions of pImage (the first frame), sNumImages, sDuration (ms) and the usage lines. */
void CSRC_WriteBanner(CSRC_OUT* pOut, const char* sIdentifier, const char* sNumColors, const IMAGE_DATA* pImage,
                      int Kind, const char* sNumImages = nullptr, const char* sDuration = nullptr);
/* The colour array (ABGR and ARGB forms, digits by SETTINGS.UseARGB) and the GUI_LOGPALETTE
   _Pal<id>; with NoPalette the colours are kept for reference only ("#if 0") and the palette
   points to NULL. */
/* The "Palette" description comment that stands before the colour tables. */
void CSRC_WritePaletteComment(CSRC_OUT* pOut);
void CSRC_WritePalette(CSRC_OUT* pOut, const char* sIdentifier, const IMAGE_DATA* pImage, int NoPalette);
/* Uncompressed palette rows packed at Bits (1, 2, 4, 8) per pixel, closed by "};". */
void CSRC_WriteIndices(CSRC_OUT* pOut, const IMAGE_DATA* pImage, int Bits);
/* Palette run-length data at Bits 4 or 8 (indices), or with Alpha the transparency bytes at
   8 bits, closed by the end line. */
void CSRC_WriteRLE(CSRC_OUT* pOut, const IMAGE_DATA* pImage, int Bits, int Alpha);

/* Run finder over Num values in row-major order. At Pos: returns 1 and the run length (3 or
   more, or 1 for a single value) or 0 and the literal length (2 to 255). */
int CSRC_FindRun(const uint32_t* pValues, size_t Num, size_t Pos, size_t* pLen);

/* Channel quantisation of an 8-bit channel value. */
static inline uint32_t CSRC_Quant5(uint32_t v) { return (v * 31 + 128) / 255; }
static inline uint32_t CSRC_Quant6(uint32_t v) { return (v * 63 + 127) / 255; }
static inline uint32_t CSRC_Quant4(uint32_t v) { return (v + 8) / 17; }

/* Colour of pixel (x, y) as the true-colour encodings see it: through the palette,
   transparency byte 0 unless the image has HasAlpha set; with HasTrans palette index 0 is
   fully transparent. */
COLOR CSRC_GetColor(const IMAGE_DATA* pImage, int x, int y);
/* Row y of such colours into pColors (xSize entries). */
void CSRC_GetRowColors(const IMAGE_DATA* pImage, int y, COLOR* pColors);
/* 16-bit encoding of FORMAT 8-13 and 19-24, and the 555/565 part of FORMAT 25-28. */
uint32_t CSRC_Encode16(int Format, COLOR Color);
/* 32-bit encoding of FORMAT 16 (0xTTBBGGRR) and 29 (0xAARRGGBB, AA = 255 - TT). */
uint32_t CSRC_Encode32(int Format, COLOR Color);

#endif
