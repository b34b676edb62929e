/*
 * GUIDRV_SH_MEM.h: tables of the memory-in-pixel display driver (the core, with
 * GUIDRV_SH_MEM_SetBus8, is the core library's: see GUIDRV_SH_MEM_Private.h). C-compatible.
 *
 *   GUIDRV_SH_MEM_API_OXY    1 bit, both axes mirrored
 *   GUIDRV_SH_MEM_API_OSY    1 bit, swapped, rows mirrored
 *   GUIDRV_SH_MEM_3_API_OXY  3 bits, both axes mirrored
 *   GUIDRV_SH_MEM_3_API_OSX  3 bits, swapped, columns mirrored
 *   GUIDRV_SH_MEM_3_API_OSY  3 bits, swapped, rows mirrored
 */
#ifndef GUIDRV_SH_MEM_H
#define GUIDRV_SH_MEM_H

#include "GUIDRV_SH_MEM_Private.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const DEVICE_API GUIDRV_SH_MEM_API_OXY;
extern const DEVICE_API GUIDRV_SH_MEM_API_OSY;
extern const DEVICE_API GUIDRV_SH_MEM_3_API_OXY;
extern const DEVICE_API GUIDRV_SH_MEM_3_API_OSX;
extern const DEVICE_API GUIDRV_SH_MEM_3_API_OSY;

#ifdef __cplusplus
}
#endif

#endif
