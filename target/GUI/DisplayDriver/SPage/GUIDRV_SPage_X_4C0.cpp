/*
 * GUIDRV_SPage_X_4C0.cpp: 4 bits per pixel without cache, pixel access in seven orientations; drawing is the generic one.
 */
#include "GUIDRV_SPage_Format.h"

SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OX_4C0_API, 4, false, O_X, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OY_4C0_API, 4, false, O_Y, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OXY_4C0_API, 4, false, O_XY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OS_4C0_API, 4, false, O_S, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSX_4C0_API, 4, false, O_SX, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSY_4C0_API, 4, false, O_SY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSXY_4C0_API, 4, false, O_SXY, AddrPort)
