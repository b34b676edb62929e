/*
 * GUIDRV_SPage.h: the page-organised display driver, for monochrome and grey-scale controllers
 * whose memory holds, per column and page, one byte of vertically stacked pixels (8 at 1 bit
 * per pixel, 4 at 2, 2 at 4). C-compatible.
 *
 * Use: create the layer's device with one of the tables below, then
 *   GUIDRV_SPage_Config or GUIDRV_SPage_SetBus8 (either creates the driver context),
 *   one controller setter (GUIDRV_SPage_SetST75256, ...),
 * and let the core size the device and call FUNC_INIT.
 *
 * Table names: orientation (OX, OY, OXY, OS, OSX, OSY, OSXY), bits per pixel, cache (C1 keeps
 * a copy of the display memory and one of what the display shows, and sends only the bytes that
 * differ; C0 reads the display).
 */
#ifndef GUIDRV_SPAGE_H
#define GUIDRV_SPAGE_H

#include "LCD.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Offsets of pixel column 0 and pixel row 0 in the controller's memory; both >= 0. */
typedef struct {
  I32 SegOffset;
  I32 ComOffset;
} SPAGE_CONFIG;

/* Creates the context if needed and copies the offsets; negative offsets are refused
 * (nothing changes). */
void GUIDRV_SPage_Config(DEVICE *pDevice, const SPAGE_CONFIG *pConfig);
/* Creates the context if needed and copies the bus table. */
void GUIDRV_SPage_SetBus8(DEVICE *pDevice, const PORT_API *pPort);

/* Controller adapters; each does nothing while the device has no context. */
void GUIDRV_SPage_SetST75256(DEVICE *pDevice);
void GUIDRV_SPage_SetST75320(DEVICE *pDevice);
void GUIDRV_SPage_SetUC1628(DEVICE *pDevice);
void GUIDRV_SPage_SetST7591(DEVICE *pDevice);
void GUIDRV_SPage_SetUC1610(DEVICE *pDevice);
void GUIDRV_SPage_SetUC1638(DEVICE *pDevice);
void GUIDRV_SPage_Set1510(DEVICE *pDevice);
void GUIDRV_SPage_Set1502(DEVICE *pDevice);
void GUIDRV_SPage_Set1512(DEVICE *pDevice);
void GUIDRV_SPage_SetS1D15(DEVICE *pDevice);
void GUIDRV_SPage_SetUC1611(DEVICE *pDevice);

/* Tables with their own drawing, no orientation. */
extern const DEVICE_API GUIDRV_SPage_1C1_API;
extern const DEVICE_API GUIDRV_SPage_2C1_API;
extern const DEVICE_API GUIDRV_SPage_4C1_API;
extern const DEVICE_API GUIDRV_SPage_2C0_API;
extern const DEVICE_API GUIDRV_SPage_4C0_API;
/* 1 bit, cached, x and y swapped, own drawing. */
extern const DEVICE_API GUIDRV_SPage_OS_1C1_API;

/* Pixel access only, in every orientation. */
extern const DEVICE_API GUIDRV_SPage_OX_1C0_API, GUIDRV_SPage_OY_1C0_API, GUIDRV_SPage_OXY_1C0_API,
  GUIDRV_SPage_OS_1C0_API, GUIDRV_SPage_OSX_1C0_API, GUIDRV_SPage_OSY_1C0_API, GUIDRV_SPage_OSXY_1C0_API;
extern const DEVICE_API GUIDRV_SPage_OX_2C0_API, GUIDRV_SPage_OY_2C0_API, GUIDRV_SPage_OXY_2C0_API,
  GUIDRV_SPage_OS_2C0_API, GUIDRV_SPage_OSX_2C0_API, GUIDRV_SPage_OSY_2C0_API, GUIDRV_SPage_OSXY_2C0_API;
extern const DEVICE_API GUIDRV_SPage_OX_4C0_API, GUIDRV_SPage_OY_4C0_API, GUIDRV_SPage_OXY_4C0_API,
  GUIDRV_SPage_OS_4C0_API, GUIDRV_SPage_OSX_4C0_API, GUIDRV_SPage_OSY_4C0_API, GUIDRV_SPage_OSXY_4C0_API;
extern const DEVICE_API GUIDRV_SPage_OX_1C1_API, GUIDRV_SPage_OY_1C1_API, GUIDRV_SPage_OXY_1C1_API,
  GUIDRV_SPage_OSX_1C1_API, GUIDRV_SPage_OSY_1C1_API, GUIDRV_SPage_OSXY_1C1_API;
extern const DEVICE_API GUIDRV_SPage_OX_2C1_API, GUIDRV_SPage_OY_2C1_API, GUIDRV_SPage_OXY_2C1_API,
  GUIDRV_SPage_OS_2C1_API, GUIDRV_SPage_OSX_2C1_API, GUIDRV_SPage_OSY_2C1_API, GUIDRV_SPage_OSXY_2C1_API;
extern const DEVICE_API GUIDRV_SPage_OX_4C1_API, GUIDRV_SPage_OY_4C1_API, GUIDRV_SPage_OXY_4C1_API,
  GUIDRV_SPage_OS_4C1_API, GUIDRV_SPage_OSX_4C1_API, GUIDRV_SPage_OSY_4C1_API, GUIDRV_SPage_OSXY_4C1_API;

#ifdef __cplusplus
}
#endif

#endif
