/*
 * GUIDRV_SPage_X_1C0.cpp: 1 bit per pixel without cache, pixel access in seven orientations; drawing is the generic one.
 */
#include "GUIDRV_SPage_Format.h"

SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OX_1C0_API, 1, false, O_X, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OY_1C0_API, 1, false, O_Y, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OXY_1C0_API, 1, false, O_XY, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OS_1C0_API, 1, false, O_S, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSX_1C0_API, 1, false, O_SX, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSY_1C0_API, 1, false, O_SY, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSXY_1C0_API, 1, false, O_SXY, VMem)
