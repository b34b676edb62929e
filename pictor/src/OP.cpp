/* OP: not built yet; every entry reports that it is not available. */
#include "OP.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

IMAGE_DATA* OP_FlipH(IMAGE_DATA* p) { _NotYet("Flipping"); return p; }
IMAGE_DATA* OP_FlipV(IMAGE_DATA* p) { _NotYet("Flipping"); return p; }
IMAGE_DATA* OP_Rotate180(IMAGE_DATA* p) { _NotYet("Rotation"); return p; }
IMAGE_DATA* OP_InvertIndices(IMAGE_DATA* p) { _NotYet("Inversion"); return p; }
IMAGE_DATA* OP_InvertColors(IMAGE_DATA* p) { _NotYet("Inversion"); return p; }
IMAGE_DATA* OP_SetTransIndex(IMAGE_DATA* p, int) { _NotYet("Transparency"); return p; }
IMAGE_DATA* OP_RotateCCW(IMAGE_DATA*) { _NotYet("Rotation"); return nullptr; }
IMAGE_DATA* OP_RotateCW(IMAGE_DATA*) { _NotYet("Rotation"); return nullptr; }
IMAGE_DATA* OP_Scale(IMAGE_DATA*, int, int) { _NotYet("Scaling"); return nullptr; }
IMAGE_DATA* OP_CreateAlpha(const char*, const char*) { _NotYet("Alpha creation"); return nullptr; }
IMAGE_DATA* OP_LoadAlphaMask(IMAGE_DATA*, const char*) { _NotYet("Alpha masks"); return nullptr; }
