/* PALFILE: not built yet; every entry reports that it is not available. */
#include "PALFILE.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

int PALFILE_Load(const char*) { _NotYet("Palette files"); return 1; }
int PALFILE_Save(IMAGE_DATA*, FILE*) { _NotYet("Palette files"); return 1; }
IMAGE_DATA* CUSTOM_Convert(IMAGE_DATA*) { _NotYet("Custom palette"); return nullptr; }
