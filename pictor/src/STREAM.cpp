/* STREAM: not built yet; every entry reports that it is not available. */
#include "STREAM.h"

#include "ERR.h"

static void _NotYet(const char* sWhat) { ERR_Reportf("%s is not available in this build.", sWhat); }

int STREAM_Write(FILE*, const SAVE_REQUEST*, IMAGE_DATA*, int) { _NotYet("C-stream output"); return 1; }
