/* BMP: the Windows bitmap reader and writer. */
#ifndef BMP_H
#define BMP_H

#include "IMAGE.h"

#include <cstddef>
#include <cstdio>

/* Reads a .bmp file; nullptr on failure (message reported). */
IMAGE_DATA* BMP_Load(FILE* pFile);
/* Decodes a bitmap held in memory (file header included). */
IMAGE_DATA* BMP_Decode(const unsigned char* pData, size_t NumBytes);
/* Writes the image; 0 on success, 1 when a write failed. */
int BMP_Save(IMAGE_DATA* pImage, FILE* pFile);

#endif
