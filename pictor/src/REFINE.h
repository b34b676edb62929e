/*
 * REFINE: improves a palette found by the octree with a few rounds of nearest-colour
 * assignment and centroid update (k-means) on a colour histogram of the image. Used by the
 * best-palette commands when the setting RefinePalette is on.
 */
#ifndef REFINE_H
#define REFINE_H

#include "IMAGE.h"
#include "PAL.h"

#include <cstdint>

/* Refines the pPal->NumEntries colours of pPal for the pixels of pImage (through its palette
   for palette images). With SkipTransparent, fully transparent pixels take no part (they end
   on a reserved entry). The result is kept only when its squared error over all pixels is not
   above that of the given palette, so refinement never makes a palette worse. aCount, when
   given, receives the number of pixels nearest to each entry of the final palette. Returns 1
   when the palette was changed, 0 when it was kept, -1 when memory ran out and
   REFINE_CANCELLED when cancelled through PROGRESS (palette kept in both cases).
   With Wanted above pPal->NumEntries (the octree may give fewer colours than asked for),
   entries are added up to Wanted where the image has the colours; every entry of the result
   is the nearest entry of at least one pixel when the image has that many colours.
   pPal->NumEntries then tells the result's size. */
enum { REFINE_CANCELLED = -2 };
int REFINE_Palette(const IMAGE_DATA* pImage, PALETTE* pPal, bool SkipTransparent, uint32_t* aCount,
                   uint32_t Wanted = 0);

/* Squared RGB error of mapping every pixel to its nearest entry of pPal (transparent pixels
   left out with SkipTransparent); aCount (optional, 256 entries) gets the pixels per entry. */
uint64_t REFINE_Error(const IMAGE_DATA* pImage, const PALETTE* pPal, bool SkipTransparent, uint32_t* aCount);

#endif
