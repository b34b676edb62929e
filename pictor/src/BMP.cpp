/* BMP: not built yet; every entry reports that it is not available. */
#include "BMP.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

IMAGE_DATA* BMP_Load(FILE*) { _NotYet("BMP reading"); return nullptr; }
IMAGE_DATA* BMP_Decode(const unsigned char*, size_t) { _NotYet("BMP reading"); return nullptr; }
int BMP_Save(IMAGE_DATA*, FILE*) { _NotYet("BMP writing"); return 1; }
