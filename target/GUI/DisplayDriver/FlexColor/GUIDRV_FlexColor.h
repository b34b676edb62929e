/*
 * GUIDRV_FlexColor.h: pixel modes and controller function sets of the command-driven colour
 * controller family. The core (device table GUIDRV_FlexColor_API, GUIDRV_FlexColor_Config,
 * GUIDRV_FlexColor_SetBus) is the core library's, see GUIDRV_FlexColor_Private.h.
 * C-compatible.
 *
 * Use: create the device with GUIDRV_FlexColor_API, GUIDRV_FlexColor_SetBus, optionally
 * GUIDRV_FlexColor_Config, one GUIDRV_FlexColor_SetFunc* and then one GUIDRV_FlexColor_SetMode*
 * (the mode tells the function set its bus width), then size and initialise the layer.
 *
 * Modes: index bits, C1 (cache) or C0 (none), bus items B8, B16 or B18.
 *   16bppC1B8   16-bit index, two bytes per pixel, high byte first
 *   16bppC1B16  16-bit index, one 16-bit item per pixel
 *   18bppC1B18  18-bit index, one 32-bit item per pixel
 *   24bppC0B8   24-bit index, three bytes per pixel, most significant first
 *   18bppC0B18  18-bit index, one 32-bit item per pixel
 */
#ifndef GUIDRV_FLEXCOLOR_H
#define GUIDRV_FLEXCOLOR_H

#include "GUIDRV_FlexColor_Private.h"

#ifdef __cplusplus
extern "C" {
#endif

void GUIDRV_FlexColor_SetMode16bppC1B8(DEVICE *pDevice);
void GUIDRV_FlexColor_SetMode16bppC1B16(DEVICE *pDevice);
void GUIDRV_FlexColor_SetMode18bppC1B18(DEVICE *pDevice);
void GUIDRV_FlexColor_SetMode24bppC0B8(DEVICE *pDevice);
void GUIDRV_FlexColor_SetMode18bppC0B18(DEVICE *pDevice);

/* Controller function sets. */
void GUIDRV_FlexColor_SetFunc66712(DEVICE *pDevice);
void GUIDRV_FlexColor_SetFunc66720(DEVICE *pDevice);
void GUIDRV_FlexColor_SetFunc66721(DEVICE *pDevice);
void GUIDRV_FlexColor_SetFunc66725(DEVICE *pDevice);
/* Option word AND Mask, bit 0 cleared, and the 66712 registers. */
void GUIDRV_FlexColor__SetFunc66712(DEVICE *pDevice, U32 Mask);

/* 66712 bus variants for 9- and 18-bit buses: 0 (I) sends registers and values as they are,
 * 1 (II) shifted left by one bit (and sets the core's bus-shift flag). */
void GUIDRV_FlexColor_SetInterface66712_B9(DEVICE *pDevice, int Variant);
void GUIDRV_FlexColor_SetInterface66712_B18(DEVICE *pDevice, int Variant);
/* Read variants: 0 (I) a pixel comes back as one item holding its index; 1 (II) the item's
 * two bytes come back exchanged. */
void GUIDRV_FlexColor_SetReadFunc66712_B9(DEVICE *pDevice, int Variant);
void GUIDRV_FlexColor_SetReadFunc66712_B16(DEVICE *pDevice, int Variant);
/* 66720 over 16 bits: 0 (I) one item per pixel holding its index (red in the high bits);
 * 1 (II) two items per pixel, red << 8 | green and blue << 8. */
void GUIDRV_FlexColor_SetReadFunc66720_B16(DEVICE *pDevice, int Variant);

#ifdef __cplusplus
}
#endif

#endif
