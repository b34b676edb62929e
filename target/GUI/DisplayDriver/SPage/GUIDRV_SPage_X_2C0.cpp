/*
 * GUIDRV_SPage_X_2C0.cpp: 2 bits per pixel without cache, pixel access in seven orientations; drawing is the generic one.
 */
#include "GUIDRV_SPage_Format.h"

SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OX_2C0_API, 2, false, O_X, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OY_2C0_API, 2, false, O_Y, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OXY_2C0_API, 2, false, O_XY, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OS_2C0_API, 2, false, O_S, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSX_2C0_API, 2, false, O_SX, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSY_2C0_API, 2, false, O_SY, VMem)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSXY_2C0_API, 2, false, O_SXY, VMem)
