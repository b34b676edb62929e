/* Readers and writers of PNG, GIF, JPEG and streamed RLE bitmaps. */
#ifndef IMAGEIO_H
#define IMAGEIO_H

#include "IMAGE.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* Readers: nullptr on failure (message reported). */
IMAGE_DATA* PNG_Load(FILE* pFile);
IMAGE_DATA* GIF_Load(FILE* pFile);
IMAGE_DATA* JPEG_Load(FILE* pFile);
IMAGE_DATA* SBMP_Load(FILE* pFile);
/* Writers: return the image written (may be a converted replacement of pImage, which is then
   consumed), nullptr on failure (message reported, pImage kept). */
IMAGE_DATA* PNG_Save(IMAGE_DATA* pImage, FILE* pFile);
/* Writes the best-palette form of pImage; a palette image with HasTrans keeps exactly its
   index-0 pixels transparent (entry 0 of the result, the old entry 0's colour). */
IMAGE_DATA* GIF_Save(IMAGE_DATA* pImage, FILE* pFile);

/* In-memory forms of the readers (the file readers read the whole file and call these). */
IMAGE_DATA* PNG_Decode(const uint8_t* pData, size_t NumBytes);
IMAGE_DATA* JPEG_Decode(const uint8_t* pData, size_t NumBytes);
IMAGE_DATA* SBMP_Decode(const uint8_t* pData, size_t NumBytes);

/* GIF files larger than this are refused ("File too long"). */
#define GIF_MAX_FILE_BYTES 8000000u
/* Largest logical screen width and height of a GIF the reader accepts. */
#define GIF_MAX_SCREEN 2000

/* What a first pass over a GIF learns (GIF_GetInfo). */
struct GIF_INFO {
  int xSize;      /* logical screen */
  int ySize;
  int NumImages;
  int Duration;   /* sum of the frame delays in ms */
};
/* Per frame, filled by the frame readers. */
struct GIF_FRAME_INFO {
  int Delay;            /* ms: graphic control delay x 10, 100 when that delay is 0 */
  bool HasLocalTable;   /* the frame has its own colour table */
  int TransIndex;       /* transparent index in force for the frame (within its table), -1 none */
  int x0, y0;           /* frame rectangle as stored (before clipping to the screen) */
  int xSize, ySize;
};

/* First pass: counts the images and sums their delays. 0 on success, 1 (message reported)
   when the file is not a GIF the reader accepts. */
int GIF_GetInfo(const uint8_t* pData, size_t NumBytes, GIF_INFO* pInfo);
/* Frame Index (0-based) as stored: a palette image of the logical screen size whose palette
   is the frame's table; without transparency the screen starts as index 0; with a
   transparent index it starts as that index, whose entry becomes the marker 0xFFFFFFFF.
   No post-processing. nullptr (message reported) on failure. */
IMAGE_DATA* GIF_DecodeFrame(const uint8_t* pData, size_t NumBytes, int Index, GIF_FRAME_INFO* pFrame);
/* Frame Index with the post-processing the loader applies for a GIF of NumImages images
   (1: best palette, transparent frames get white transparent entry 0; more: frames with a
   local table get "best palette + transparency", the others keep the decoded palette; a
   transparent marker entry is then moved to index 0). */
IMAGE_DATA* GIF_LoadFrame(const uint8_t* pData, size_t NumBytes, int Index, int NumImages,
                          GIF_FRAME_INFO* pFrame);
/* Writes a palette image as it is (its palette, HasTrans as transparent index 0) as a
   single-image GIF89a. 0 on success, 1 (message reported) on failure. */
int GIF_Write(const IMAGE_DATA* pImage, FILE* pFile);

#endif
