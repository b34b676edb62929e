/* BEST: best-palette colour reduction (octree quantiser, nearest-colour mapping). */
#ifndef BEST_H
#define BEST_H

#include "IMAGE.h"
#include "PAL.h"

/* The shared best-palette table filled by BEST_Palette, and the pixel count of each entry. */
extern PALETTE BEST_Pal;
extern uint32_t BEST_aCount[256];

/* Computes at most MaxColors (1..256) colours of the image into BEST_Pal, sorted by pixel
   count, largest first (equal counts keep the tree order). Returns the number of colours,
   0 on failure (message reported). */
int BEST_Palette(IMAGE_DATA* pImage, int MaxColors);

/* Each consumes pImage and returns the new palette image, nullptr on failure (message
   reported, pImage kept). Their steps report through PROGRESS; when it is cancelled they
   return nullptr without a message and pImage stays as it was.
   With the setting PreserveTrans, a true-colour image that has fully transparent pixels gets
   entry 0 (white, HasTrans) reserved for them; the other colours follow from entry 1. */
IMAGE_DATA* BEST_Convert(IMAGE_DATA* pImage);
/* Images with HasAlpha: at most 255 colours from entry 1, entry 0 = Color0 for the fully
   transparent pixels, HasTrans set. Without HasAlpha as BEST_Convert. */
IMAGE_DATA* BEST_ConvertTrans(IMAGE_DATA* pImage, COLOR Color0);
/* At most NumColors (1..256) colours in tree order. */
IMAGE_DATA* BEST_Reduce(IMAGE_DATA* pImage, int NumColors);

#endif
