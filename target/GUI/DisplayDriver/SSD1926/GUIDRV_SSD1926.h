/*
 * GUIDRV_SSD1926.h: driver of the SSD1926 colour controller at 8 bits per pixel through a
 * colour table, on a 16-bit bus that carries an address phase and then data. C-compatible.
 *
 * Use: create the layer's device with one of the tables below and let the core set its size
 * (FUNC_SETSIZE creates the driver context), then GUIDRV_SSD1926_SetBus16 and
 * GUIDRV_SSD1926_Config, and let the core call FUNC_INIT. FUNC_SETLUTENTRY sets colour table
 * entries.
 */
#ifndef GUIDRV_SSD1926_H
#define GUIDRV_SSD1926_H

#include "LCD.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  I32 XOffset;  /* added to every physical column (>= 0) */
  I32 YOffset;  /* added to every physical row (>= 0) */
} SSD1926_CONFIG;

/* Each needs an existing context. SetBus16 copies the bus table (when given) and installs the
 * bus layer; Config copies the offsets (negative ones are refused). */
void GUIDRV_SSD1926_SetBus16(DEVICE *pDevice, const PORT_API *pPort);
void GUIDRV_SSD1926_Config(DEVICE *pDevice, const SSD1926_CONFIG *pConfig);

/* Own drawing, no orientation. */
extern const DEVICE_API GUIDRV_SSD1926_8_API;
/* Pixel access only, in seven orientations. */
extern const DEVICE_API GUIDRV_SSD1926_OX_8_API, GUIDRV_SSD1926_OY_8_API, GUIDRV_SSD1926_OXY_8_API,
  GUIDRV_SSD1926_OS_8_API, GUIDRV_SSD1926_OSX_8_API, GUIDRV_SSD1926_OSY_8_API, GUIDRV_SSD1926_OSXY_8_API;

#ifdef __cplusplus
}
#endif

#endif
