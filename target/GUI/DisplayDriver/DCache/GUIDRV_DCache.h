/*
 * GUIDRV_DCache.h: modes of the display cache, a 1-bit display presented to the core whose
 * pixels go to the colour display device below it (the core, GUIDRV_DCache_API, is the core
 * library's: see GUIDRV_DCache_Private.h). C-compatible.
 */
#ifndef GUIDRV_DCACHE_H
#define GUIDRV_DCACHE_H

#include "GUIDRV_DCache_Private.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 bit per pixel; the lower device must have 9 to 16 bits per pixel (others receive nothing). */
void GUIDRV_DCache_SetMode1bpp(DEVICE *pDevice);

#ifdef __cplusplus
}
#endif

#endif
