/*
 * GUIDRV_SH_MEM_3_OXY.cpp: memory-in-pixel table, 3-bit, both axes mirrored.
 */
#include "GUIDRV_SH_MEM_Format.h"

SH_MEM_TABLE(GUIDRV_SH_MEM_3_API_OXY, 3, 3)
