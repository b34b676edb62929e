/*
 * GUIDRV_SH_MEM_OXY.cpp: memory-in-pixel table, 1-bit, both axes mirrored.
 */
#include "GUIDRV_SH_MEM_Format.h"

SH_MEM_TABLE(GUIDRV_SH_MEM_API_OXY, 1, 3)
