/* BEST: not built yet; every entry reports that it is not available. */
#include "BEST.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

IMAGE_DATA* BEST_Convert(IMAGE_DATA*) { _NotYet("Best palette"); return nullptr; }
IMAGE_DATA* BEST_ConvertTrans(IMAGE_DATA*, COLOR) { _NotYet("Best palette"); return nullptr; }
IMAGE_DATA* BEST_Reduce(IMAGE_DATA*, int) { _NotYet("Color reduction"); return nullptr; }
