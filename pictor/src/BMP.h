/* BMP: the Windows bitmap reader and writer. */
#ifndef BMP_H
#define BMP_H

#include "IMAGE.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* Reads a .bmp file; nullptr on failure (message reported). */
IMAGE_DATA* BMP_Load(FILE* pFile);
/* Decodes a bitmap file held in memory (file header included). */
IMAGE_DATA* BMP_Decode(const unsigned char* pData, size_t NumBytes);
/* Decodes a device-independent bitmap without file header (information header, palette and
   pixels, as the clipboard holds it). PixelOffset is the position of the pixel data within
   pInfo, or -1 when the pixels follow the palette directly (12 bytes later with bit fields).
   nullptr on failure (message reported). */
IMAGE_DATA* BMP_DecodeDIB(const unsigned char* pInfo, size_t NumBytes, int64_t PixelOffset);
/* Writes the image uncompressed: 1, 4 or 8 bits for palettes of up to 2, 16 or 256 entries,
   else 24 bits (32 with alpha). 0 on success, 1 when a write failed. */
int BMP_Save(IMAGE_DATA* pImage, FILE* pFile);

#endif
