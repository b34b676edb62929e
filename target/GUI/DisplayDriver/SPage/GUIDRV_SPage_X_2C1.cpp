/*
 * GUIDRV_SPage_X_2C1.cpp: 2 bits per pixel with write cache, pixel access in seven orientations; drawing is the generic one.
 */
#include "GUIDRV_SPage_Format.h"

SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OX_2C1_API, 2, true, O_X, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OY_2C1_API, 2, true, O_Y, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OXY_2C1_API, 2, true, O_XY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OS_2C1_API, 2, true, O_S, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSX_2C1_API, 2, true, O_SX, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSY_2C1_API, 2, true, O_SY, AddrPort)
SPAGE_PIXELS_ONLY_TABLE(GUIDRV_SPage_OSXY_2C1_API, 2, true, O_SXY, AddrPort)
