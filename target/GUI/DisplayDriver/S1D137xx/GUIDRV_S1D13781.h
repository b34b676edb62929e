/*
 * GUIDRV_S1D13781.h: tables of the S1D13781 modules (8 and 16 bits per pixel, four
 * orientations, drawing through the controller's memory and block-transfer engine) and of the
 * S1D13748 module (16 bits per pixel, seven orientations, pixel access only). The cores, with
 * GUIDRV_S1D13781_SetBus16 and GUIDRV_S1D13748_SetBus16, are the core library's: see
 * GUIDRV_S1D13781_Private.h. C-compatible.
 *
 * FUNC_READRECT of the S1D13781 tables: (device, x0, y0, x1, y1, buffer), the rectangle's
 * pixels row after row, 1 or 2 bytes each (native order).
 */
#ifndef GUIDRV_S1D13781_H
#define GUIDRV_S1D13781_H

#include "GUIDRV_S1D13781_Private.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const DEVICE_API GUIDRV_S1D13781_8C0_API, GUIDRV_S1D13781_OXY_8C0_API, GUIDRV_S1D13781_OSX_8C0_API,
  GUIDRV_S1D13781_OSY_8C0_API;
extern const DEVICE_API GUIDRV_S1D13781_16C0_API, GUIDRV_S1D13781_OXY_16C0_API, GUIDRV_S1D13781_OSX_16C0_API,
  GUIDRV_S1D13781_OSY_16C0_API;
extern const DEVICE_API GUIDRV_S1D13748_OX_16_API, GUIDRV_S1D13748_OY_16_API, GUIDRV_S1D13748_OXY_16_API,
  GUIDRV_S1D13748_OS_16_API, GUIDRV_S1D13748_OSX_16_API, GUIDRV_S1D13748_OSY_16_API, GUIDRV_S1D13748_OSXY_16_API;

typedef void (*DEVFUNC_READRECT)(DEVICE *pDevice, int x0, int y0, int x1, int y1, void *pBuffer);

#ifdef __cplusplus
}
#endif

#endif
