/* CONV: not built yet; every entry reports that it is not available. */
#include "CONV.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

const CONV_FORMAT* CONV_GetFormat(int) { return nullptr; }
IMAGE_DATA* CONV_ToFormat(IMAGE_DATA*, const CONV_FORMAT*) { _NotYet("Colour conversion"); return nullptr; }
IMAGE_DATA* CONV_Dither(IMAGE_DATA*, const CONV_FORMAT*) { _NotYet("Dithering"); return nullptr; }
