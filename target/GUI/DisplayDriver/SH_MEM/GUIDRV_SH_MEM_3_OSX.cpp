/*
 * GUIDRV_SH_MEM_3_OSX.cpp: memory-in-pixel table, 3-bit, axes swapped, columns mirrored.
 */
#include "GUIDRV_SH_MEM_Format.h"

SH_MEM_TABLE(GUIDRV_SH_MEM_3_API_OSX, 3, 5)
