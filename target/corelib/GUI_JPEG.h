/*
 * GUI_JPEG.h: JPEG drawing of the stand-in core (baseline and progressive, grey and colour).
 * C-compatible (C99 and C++).
 */
#ifndef GUI_JPEG_H
#define GUI_JPEG_H

#include "GUI_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  int XSize;
  int YSize;
} GUI_JPEG_INFO;

/* Size of the picture in pFileData; 0 on success, 1 when it is no JPEG data this core reads. */
int GUI_JPEG_GetInfo(const void *pFileData, int DataSize, GUI_JPEG_INFO *pInfo);
/* Decodes and draws the picture with its top left corner at (x0, y0) (window coordinates) on
 * the draw device, clipped; each pixel goes through the device's colour conversion. Counts as
 * one frame written to the display (GUI_X__FrameWritten). 0 on success, 1 when the data does
 * not decode (nothing drawn) or memory is exhausted. */
int GUI_JPEG_Draw(const void *pFileData, int DataSize, int x0, int y0);

#ifdef __cplusplus
}
#endif

#endif
