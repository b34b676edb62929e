/* CSRC: not built yet; every entry reports that it is not available. */
#include "CSRC.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

int CSRC_Write(FILE*, const SAVE_REQUEST*, IMAGE_DATA*, const char*) { _NotYet("C source output"); return 1; }
int CSRC_MakeIdentifier(const char*, char*, size_t) { _NotYet("C source output"); return 1; }
