/*
 * GUIDEV_DrawBitmap.h: 32-bit images with alpha drawn at positions in eighths of a pixel
 * (high-resolution coordinates), resampled bilinearly and blended over what is on the screen.
 * C-compatible.
 */
#ifndef GUIDEV_DRAWBITMAP_H
#define GUIDEV_DRAWBITMAP_H

#include "GUI.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Draws the bitmap with its upper left corner at (x, y) eighths of a pixel relative to the
 * current window (the window offset is added). The bitmap is first drawn into a 32-bit memory
 * device with transparency preserved, so every format the core draws can be used. */
void GUI_MEMDEV_DrawBitmap32HQHR(const GUI_BITMAP *pBitmap, int x, int y);

/* Draws a 32-bit memory device (0xAARRGGBB, alpha 0 transparent) at (x, y) eighths of a pixel
 * in screen coordinates. Nothing happens for 0 or a device of another depth. */
void GUI_MEMDEV_DrawDevice32HQHR(GUI_MEMDEV_Handle hMem, int x, int y);

/* An object drawable at high resolution: its block starts with a pointer to a table whose
 * first entry draws it; GUI_MEMDEV_DrawBitmapObj32HQHR calls that entry with
 * (hObj, pParam, 0, 0). Nothing happens for 0 or a null entry. */
typedef void GUI_HQHR_DRAWOBJ_FUNC(GUI_HMEM hObj, void *pParam, int x, int y);
typedef struct {
  GUI_HQHR_DRAWOBJ_FUNC *pfDraw;
} GUI_HQHR_OBJ_API;
void GUI_MEMDEV_DrawBitmapObj32HQHR(GUI_HMEM hObj, void *pParam);

#ifdef __cplusplus
}
#endif

#endif
