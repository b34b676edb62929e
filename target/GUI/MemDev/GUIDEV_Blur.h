/*
 * GUIDEV_Blur.h: blurred copies of 32-bit memory devices and blending a 32-bit memory device
 * towards one colour. Pixels of 32-bit devices: blue bits 0-7, green 8-15, red 16-23, alpha
 * 24-31. C-compatible.
 */
#ifndef GUIDEV_BLUR_H
#define GUIDEV_BLUR_H

#include "GUI.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new 32-bit device of the same size and position holding the blurred source, or 0 (no or
 * not 32-bit source, bad depth, no memory). The caller deletes it.
 *   LQ: box blur of radius Depth (0 ... 65535; 0 gives a copy), horizontal then vertical,
 *       every byte (alpha too) the exact truncated mean of its 2 Depth + 1 neighbours along
 *       the line, indices clamped to the device.
 *   HQ: weighted blur over the square of radius Depth (1 ... 10), weight of the centre
 *       8192 (Depth + 1), of a pixel at Chebyshev distance k 65536 (Depth + 1 - k) / (8 k)
 *       (truncated), only pixels inside the device counted; alpha becomes 255. Devices
 *       narrower or lower than 20 pixels give 0.
 * CreateBlurredDevice32 uses the variant selected last (LQ at start). */
GUI_MEMDEV_Handle GUI_MEMDEV_CreateBlurredDevice32(GUI_MEMDEV_Handle hMem, int Depth);
GUI_MEMDEV_Handle GUI_MEMDEV_CreateBlurredDevice32LQ(GUI_MEMDEV_Handle hMem, int Depth);
GUI_MEMDEV_Handle GUI_MEMDEV_CreateBlurredDevice32HQ(GUI_MEMDEV_Handle hMem, int Depth);
void GUI_MEMDEV_SetBlurLQ(void);
void GUI_MEMDEV_SetBlurHQ(void);

/* Every pixel becomes GUI__pfMixColors(Color, pixel, Intens), Color taken in the pixel layout
 * (opaque colours have alpha 255). 0, or 1 when hMem is 0 or not 32 bits per pixel. */
int GUI_MEMDEV_BlendColor32(GUI_MEMDEV_Handle hMem, LCD_COLOR Color, U8 Intens);

/* A new cleared 32-bit device (LCD_API_ColorConv_M888, no transparency) of hMem's size and
 * position, which go to the out-pointers that are not null; 0 on failure. */
GUI_MEMDEV_Handle GUI_MEMDEV__GetEmptyCopy32(GUI_MEMDEV_Handle hMem, int *pxSize, int *pySize,
                                             int *pxPos, int *pyPos);

#ifdef __cplusplus
}
#endif

#endif
