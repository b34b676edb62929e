/* GIF: not built yet; every entry reports that it is not available. */
#include "IMAGEIO.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

IMAGE_DATA* GIF_Load(FILE*) { _NotYet("GIF reading"); return nullptr; }
IMAGE_DATA* GIF_Save(IMAGE_DATA*, FILE*) { _NotYet("GIF writing"); return nullptr; }
