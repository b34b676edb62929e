/*
 * GUIDRV_IST3088.h: driver of the IST3088 grey-scale controller at 4 bits per pixel over a
 * 16-bit bus. The whole display is kept in a cache of 16-bit items (four pixels each); every
 * drawing operation sends the smallest window of items that covers what changed. The
 * controller's window arithmetic serves displays of up to 320 x 240 pixels. C-compatible.
 *
 * Use: create the layer's device with GUIDRV_IST3088_4_API, let the core set its size
 * (FUNC_SETSIZE creates the context), then GUIDRV_IST3088_SetBus16, and let the core call
 * FUNC_INIT (1 for displays larger than 320 x 240).
 */
#ifndef GUIDRV_IST3088_H
#define GUIDRV_IST3088_H

#include "LCD.h"

#ifdef __cplusplus
extern "C" {
#endif

void GUIDRV_IST3088_SetBus16(DEVICE *pDevice, const PORT_API *pPort);

extern const DEVICE_API GUIDRV_IST3088_4_API;

#ifdef __cplusplus
}
#endif

#endif
