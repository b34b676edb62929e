/*
 * GUIDRV_SH_MEM_3_OSY.cpp: memory-in-pixel table, 3-bit, axes swapped, rows mirrored.
 */
#include "GUIDRV_SH_MEM_Format.h"

SH_MEM_TABLE(GUIDRV_SH_MEM_3_API_OSY, 3, 6)
