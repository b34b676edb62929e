/*
 * GUI_JPEG_Decode.h: the JPEG decoders behind GUI_JPEG (private to the stand-in core).
 *
 * Every hosted build decodes with libjpeg-turbo (GUI_JPEG_Turbo); the emulated board, which
 * has no libjpeg, with the core's own baseline decoder (GUI_JPEG_Base), which every build
 * compiles so that the host can test and fuzz it.
 *
 * Both have the same contract. Info: 0 and the picture's size when the headers up to the first
 * frame header describe a picture the decoder reads, else 1. Decode: the whole picture as
 * 8-bit red, green, blue triples, row after row, into a buffer from malloc (*ppRGB, freed by
 * the caller with free); 0 on success. Any error, any sign of corrupt data (also what a
 * lenient decoder would only warn about) and any picture over GUI_JPEG__MAX_PIXELS is 1 with
 * nothing allocated: a caller never sees part of a picture.
 */
#ifndef GUI_JPEG_DECODE_H
#define GUI_JPEG_DECODE_H

#include "GUI_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The largest picture decoded: bounds the decoder's memory on hostile headers. */
#define GUI_JPEG__MAX_PIXELS (1L << 22)

int GUI_JPEG__TurboInfo(const U8 *pData, int DataSize, int *pxSize, int *pySize);
int GUI_JPEG__TurboDecode(const U8 *pData, int DataSize, U8 **ppRGB, int *pxSize, int *pySize);
int GUI_JPEG__BaseInfo(const U8 *pData, int DataSize, int *pxSize, int *pySize);
int GUI_JPEG__BaseDecode(const U8 *pData, int DataSize, U8 **ppRGB, int *pxSize, int *pySize);

#ifdef __cplusplus
}
#endif

#endif
