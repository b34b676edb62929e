/* PNG: not built yet; every entry reports that it is not available. */
#include "IMAGEIO.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

IMAGE_DATA* PNG_Load(FILE*) { _NotYet("PNG reading"); return nullptr; }
IMAGE_DATA* PNG_Save(IMAGE_DATA*, FILE*) { _NotYet("PNG writing"); return nullptr; }
