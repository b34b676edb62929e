/*
 * GUIDRV_SLin.h: the linear-memory display driver, for monochrome and grey-scale controllers
 * whose memory is a plain array of lines (BytesPerLine bytes each, pixels running horizontally
 * within a byte) addressed by one byte address. C-compatible.
 *
 * Use: create the layer's device with one of the tables below and let the core set its size
 * (FUNC_SETSIZE creates the driver context), then
 *   GUIDRV_SLin_Config, GUIDRV_SLin_SetBus8, one controller setter (GUIDRV_SLin_SetT6963, ...),
 * and let the core call FUNC_INIT.
 *
 * Table names: orientation (OX, OY, OXY, OS, OSX, OSY, OSXY) and bits per pixel (1, 2, 4).
 * With UseCache the driver keeps a copy of the display memory and one of what the display shows
 * (twice the display memory), never reads the controller and sends only the bytes that differ.
 */
#ifndef GUIDRV_SLIN_H
#define GUIDRV_SLIN_H

#include "LCD.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  I32 XOffset;      /* added to every physical column (>= 0) */
  I32 YOffset;      /* added to every physical row (>= 0) */
  I32 UseCache;     /* non-zero: keep a copy of the display memory */
  I32 UseMirror;    /* SSD1848: bit pairs of every data byte exchanged */
  I32 UseCheckBusy; /* T6963: wait for the status bits before each transfer */
  U8 DualScan;      /* T6963: 1 for dual-scan panels */
} SLIN_CONFIG;

/* Each needs an existing context (made by FUNC_SETSIZE, FUNC_SETVSIZE or FUNC_INIT). Negative
 * offsets are refused (nothing changes). */
void GUIDRV_SLin_Config(DEVICE *pDevice, const SLIN_CONFIG *pConfig);
void GUIDRV_SLin_SetBus8(DEVICE *pDevice, const PORT_API *pPort);

/* Controller adapters. */
void GUIDRV_SLin_SetT6963(DEVICE *pDevice);
void GUIDRV_SLin_SetSSD1848(DEVICE *pDevice);
void GUIDRV_SLin_SetUC1617(DEVICE *pDevice);
void GUIDRV_SLin_SetS1D13700(DEVICE *pDevice);
void GUIDRV_SLin_SetSSD1325(DEVICE *pDevice);

extern const DEVICE_API GUIDRV_SLin_OX_1_API, GUIDRV_SLin_OY_1_API, GUIDRV_SLin_OXY_1_API,
  GUIDRV_SLin_OS_1_API, GUIDRV_SLin_OSX_1_API, GUIDRV_SLin_OSY_1_API, GUIDRV_SLin_OSXY_1_API;
extern const DEVICE_API GUIDRV_SLin_OX_2_API, GUIDRV_SLin_OY_2_API, GUIDRV_SLin_OXY_2_API,
  GUIDRV_SLin_OS_2_API, GUIDRV_SLin_OSX_2_API, GUIDRV_SLin_OSY_2_API, GUIDRV_SLin_OSXY_2_API;
extern const DEVICE_API GUIDRV_SLin_OX_4_API, GUIDRV_SLin_OY_4_API, GUIDRV_SLin_OXY_4_API,
  GUIDRV_SLin_OS_4_API, GUIDRV_SLin_OSX_4_API, GUIDRV_SLin_OSY_4_API, GUIDRV_SLin_OSXY_4_API;

#ifdef __cplusplus
}
#endif

#endif
