/* BEST: best-palette colour reduction (octree quantiser, nearest-colour mapping). */
#ifndef BEST_H
#define BEST_H

#include "IMAGE.h"

/* Each consumes pImage and returns the new palette image, nullptr on failure. */
IMAGE_DATA* BEST_Convert(IMAGE_DATA* pImage);
IMAGE_DATA* BEST_ConvertTrans(IMAGE_DATA* pImage, COLOR Color0);
IMAGE_DATA* BEST_Reduce(IMAGE_DATA* pImage, int NumColors);

#endif
