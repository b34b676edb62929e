/* JPEG: not built yet; every entry reports that it is not available. */
#include "IMAGEIO.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

IMAGE_DATA* JPEG_Load(FILE*) { _NotYet("JPEG reading"); return nullptr; }
