/* OP: image operations (flips, rotations, inversions, scaling, transparency, alpha). */
#ifndef OP_H
#define OP_H

#include "IMAGE.h"

/* In place: return the same image. */
IMAGE_DATA* OP_FlipH(IMAGE_DATA* pImage);
IMAGE_DATA* OP_FlipV(IMAGE_DATA* pImage);
IMAGE_DATA* OP_Rotate180(IMAGE_DATA* pImage);
IMAGE_DATA* OP_InvertIndices(IMAGE_DATA* pImage);
IMAGE_DATA* OP_InvertColors(IMAGE_DATA* pImage);
/* Index -1: no transparent entry (HasTrans cleared). Index k: indices 0 and k swap in the
   pixels and the palette, HasTrans set. Palette images only (message otherwise). */
IMAGE_DATA* OP_SetTransIndex(IMAGE_DATA* pImage, int Index);
/* New image: consume pImage (kept on failure, nullptr returned). */
IMAGE_DATA* OP_RotateCCW(IMAGE_DATA* pImage);
IMAGE_DATA* OP_RotateCW(IMAGE_DATA* pImage);
/* Area average into a true-colour image; the same image when the size is unchanged. Sizes
   below 1 or a result above IMAGE_MAX_BYTES: "Illegal size.", nullptr. */
IMAGE_DATA* OP_Scale(IMAGE_DATA* pImage, int xSize, int ySize);
/* "Shrink to 50%": OP_Scale to ((xSize + 1) / 2, (ySize + 1) / 2). */
IMAGE_DATA* OP_Shrink(IMAGE_DATA* pImage);
/* Both Windows bitmaps are read and checked before anything is built; nullptr on failure. */
IMAGE_DATA* OP_CreateAlpha(const char* sFile1, const char* sFile2);
IMAGE_DATA* OP_LoadAlphaMask(IMAGE_DATA* pImage, const char* sMaskFile);

#endif
