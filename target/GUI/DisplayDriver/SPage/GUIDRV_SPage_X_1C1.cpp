/*
 * GUIDRV_SPage_X_1C1.cpp: 1 bit per pixel with write cache, pixel access in six orientations (OS is GUIDRV_SPage_1C1_OS); drawing is the generic one.
 */
#include "GUIDRV_SPage_Format.h"

SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OX_1C1_API, 1, true, O_X, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OY_1C1_API, 1, true, O_Y, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OXY_1C1_API, 1, true, O_XY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSX_1C1_API, 1, true, O_SX, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSY_1C1_API, 1, true, O_SY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSXY_1C1_API, 1, true, O_SXY, AddrPort)
