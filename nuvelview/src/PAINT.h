/*
 * PAINT: the pictures of the viewer's windows, computed from the live layer sections without
 * any toolkit: the zoomed client picture of a layer or of the composite, the composite blend,
 * the clipboard's device-independent bitmap and the fixed colour-ramp picture.
 *
 * Client pictures are 32-bit 0xFFRRGGBB pixels. Only pixels inside a layer's virtual area (the
 * sizes copied at set-up) are read; anything outside the shown area is background.
 */
#ifndef PAINT_H
#define PAINT_H

#include <cstddef>
#include <cstdint>
#include <vector>

/* The rectangle a layer window shows: the virtual area, or the visible rectangle at
   (OrgX, OrgY). Zero-sized when the layer has no header. */
struct PAINT_AREA {
  int x, y, w, h;
};
PAINT_AREA PAINT_ShownArea(int layer, bool virt);

/* Fills the layer's BitmapHeader slot (40 bytes at offset 256) as the buffer's description. */
void PAINT_FillBitmapHeader(int layer);

/* The part of a layer's buffer that a dstW x dstH client at zoom and scroll position (sx, sy)
   shows, clipped to the buffer (w or h 0 when nothing). */
PAINT_AREA PAINT_ShownRect(int layer, bool virt, int sx, int sy, int zoom, int dstW, int dstH);

/* A fast hash of what a layer window shows: the buffer pixels of r (a PAINT_ShownRect) and, for
   8 bits or less, the palette. Any changed pixel changes it (short of contrived collisions), so
   a window sees changes that come without a new version field. 0 without header. */
uint64_t PAINT_ShownHash(int layer, const PAINT_AREA& r);

/* Renders client pixel (px, py) = shown-area pixel (sx + px / zoom, sy + py / zoom) for a
   dstW x dstH client. Background is black. False (all black) when the layer has no header.
   With pHash, also gives PAINT_ShownHash of the rectangle it showed, taken from the rows as
   they are drawn (no second pass over the buffer). */
bool PAINT_LayerPicture(int layer, bool virt, int sx, int sy, int zoom, uint32_t* dst, int dstW, int dstH,
                        size_t dstStride, uint64_t* pHash = nullptr);

/* The same for a composite image of w x h B,G,R,0 pixels. */
void PAINT_CompositePicture(const uint32_t* comp, int w, int h, int sx, int sy, int zoom, uint32_t* dst,
                            int dstW, int dstH, size_t dstStride);

/* Draws grid lines of colour (0xFFRRGGBB) at x = zoom, 2 zoom, ... below limitW and at
   y = zoom, 2 zoom, ... below limitH, over the limitW x limitH corner of the picture. */
void PAINT_Grid(uint32_t* dst, int dstW, int dstH, size_t dstStride, int zoom, int limitW, int limitH,
                uint32_t color);

/* Computes the composite into comp (w x h pixels B,G,R,0), from the top layer
   (layer count - 1) down. Nothing is written while layer 0 has no header. */
bool PAINT_Composite(uint32_t* comp, int w, int h);

/* The composite colour of (x, y) from layer L down (B,G,R,0). */
uint32_t PAINT_CompositeColor(int x, int y, int layer);

/* The clipboard block of a window: a 40-byte bitmap info header, the palette and bottom-up
   rows. layer < 0 is the composite window (its source is layer 0; comp may be null). False
   while the simulation is not valid or the source layer has no header. */
bool PAINT_CopyDib(int layer, bool virt, const uint32_t* comp, int compW, int compH, std::vector<uint8_t>* out);

/* The 32 x 16 colour ramp, 5 bits per channel (red 10-14), bottom row first. */
void PAINT_ColorRamp(uint16_t out[16 * 32]);

#endif
