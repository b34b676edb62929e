/*
 * GUIDRV_SH_MEM_OSY.cpp: memory-in-pixel table, 1-bit, axes swapped, rows mirrored.
 */
#include "GUIDRV_SH_MEM_Format.h"

SH_MEM_TABLE(GUIDRV_SH_MEM_API_OSY, 1, 6)
