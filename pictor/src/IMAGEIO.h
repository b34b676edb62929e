/* Readers and writers of PNG, GIF, JPEG and streamed RLE bitmaps. */
#ifndef IMAGEIO_H
#define IMAGEIO_H

#include "IMAGE.h"

#include <cstdio>

/* Readers: nullptr on failure (message reported). */
IMAGE_DATA* PNG_Load(FILE* pFile);
IMAGE_DATA* GIF_Load(FILE* pFile);
IMAGE_DATA* JPEG_Load(FILE* pFile);
IMAGE_DATA* SBMP_Load(FILE* pFile);
/* Writers: return the image written (may be a converted replacement of pImage, which is then
   consumed), nullptr on failure (message reported, pImage kept). */
IMAGE_DATA* PNG_Save(IMAGE_DATA* pImage, FILE* pFile);
IMAGE_DATA* GIF_Save(IMAGE_DATA* pImage, FILE* pFile);

#endif
