/*
 * GUI_BARCODE.h: one-dimensional barcodes drawn into the current drawing context with filled
 * rectangles: bars in the current colour, spaces and the 15-module quiet zones on both sides
 * in the background colour. C-compatible.
 */
#ifndef GUI_BARCODE_H
#define GUI_BARCODE_H

#ifdef __cplusplus
extern "C" {
#endif

#define GUI_BARCODE_ITF 0  /* Interleaved 2 of 5: digits only, odd counts get a leading 0 */
#define GUI_BARCODE_128 1  /* Code 128, sets A, B and C chosen automatically; bytes 128-131
                              stand for FNC1, FNC2, FNC3 and FNC4 */

/* Draws the barcode with its top left corner (quiet zone included) at (x, y). ModuleWidth is
 * the width of the narrowest element in pixels; every rectangle covers the rows y to
 * y + max(Height, 3 * ModuleWidth) inclusive.
 * Returns -1 for a null string or an unknown type.
 * ITF: 0 on success; 1 for a string that is not all digits or shorter than 2, or when memory
 * runs out (nothing drawn).
 * Code 128: 0 on success; -1 for an empty string, a byte above 131, or when memory runs out
 * (nothing drawn). */
int GUI_BARCODE_Draw(int x, int y, int ModuleWidth, int Height, int Type, const char *s);

/* Width in pixels, both quiet zones included, of what GUI_BARCODE_Draw would draw; -1 for a
 * null string, an unknown type, a non-digit (ITF), or a string Code 128 refuses. */
int GUI_BARCODE_GetXSize(int Type, int ModuleWidth, const char *s);

#ifdef __cplusplus
}
#endif

#endif
