/*
 * PAL: palettes for mapping and the nearest-colour search. Distance is the squared RGB
 * distance (transparency ignored); among equally near entries the lowest index wins.
 */
#ifndef PAL_H
#define PAL_H

#include "IMAGE.h"

#include <cstdint>

struct PALETTE {
  uint32_t NumEntries;  /* 1..256 */
  COLOR aColor[256];
};

/* Index of the entry nearest to Color (the lowest index among equal distances); 0 for an
   empty palette. */
int PAL_FindNearest(COLOR Color, const PALETTE* pPal);

/* The same answers as PAL_FindNearest, faster for many queries: entries sorted by green,
   searched outward from the query's green with pruning. Fill with PAL_InitSearch. */
struct PAL_SEARCH {
  uint32_t NumEntries;
  uint8_t aG[256], aR[256], aB[256];
  uint16_t aIndex[256];  /* palette index of sorted entry k */
  uint8_t aPos[256];     /* sorted position of palette index i */
};
void PAL_InitSearch(PAL_SEARCH* pSearch, const PALETTE* pPal);
int PAL_Search(const PAL_SEARCH* pSearch, COLOR Color);
/* The same answer, found faster when entry Hint (any valid index) is already near. */
int PAL_SearchFrom(const PAL_SEARCH* pSearch, COLOR Color, int Hint);

/* New palette image of the image's size with NumColors entries (at least the palette's size,
   at most 256): entries 0..n-1 are the palette's colours, the rest 0. Pixels are mapped to
   the nearest entry; with the setting PreserveTrans, fully transparent pixels of a
   true-colour image get index 0 and the result HasTrans. With DeleteInput the input is
   deleted on success. nullptr on failure (message reported, input kept; no message when
   cancelled through PROGRESS). */
IMAGE_DATA* PAL_MapImage(const PALETTE* pPal, IMAGE_DATA* pImage, uint32_t NumColors, int DeleteInput);

#endif
