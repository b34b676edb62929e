/*
 * GUIDRV_SPage_X_4C1.cpp: 4 bits per pixel with write cache, pixel access in seven orientations; drawing is the generic one.
 */
#include "GUIDRV_SPage_Format.h"

SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OX_4C1_API, 4, true, O_X, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OY_4C1_API, 4, true, O_Y, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OXY_4C1_API, 4, true, O_XY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OS_4C1_API, 4, true, O_S, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSX_4C1_API, 4, true, O_SX, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSY_4C1_API, 4, true, O_SY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSXY_4C1_API, 4, true, O_SXY, AddrPort)
