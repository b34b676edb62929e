/*
 * GUIDRV_IST3088_Private.h: context and cache operations shared by the IST3088 core and its
 * table module. Not for applications.
 *
 * Cache item layout: physical pixel (x, y) is item y * ItemsPerLine + x / 4, bits 4 * (x mod 4)
 * to that + 3 (the leftmost of the four pixels in the low nibble).
 */
#ifndef GUIDRV_IST3088_PRIVATE_H
#define GUIDRV_IST3088_PRIVATE_H

#include "GUI_Core.h"
#include "GUIDRV_IST3088.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IST3088_CONTEXT IST3088_CONTEXT;

struct IST3088_CONTEXT {
  I32 xSize, ySize;
  I32 vxSize, vySize;
  I16 DirtyX0, DirtyY0, DirtyX1, DirtyY1; /* physical pixels; empty 9999, 9999, -9999, -9999 */
  I32 ItemsPerLine;
  I32 BitsPerPixel;
  U16 *pCache;
  void (*pfCheckBus)(IST3088_CONTEXT *pContext);
  void (*pfMapPixel)(const IST3088_CONTEXT *pContext, int *px, int *py);
  void (*pfMapRect)(const IST3088_CONTEXT *pContext, int *px0, int *py0, int *px1, int *py1);
  PORT_API Port;
  /* What the change-only cache keeps. */
  I32 NumLines;         /* physical rows of the cache */
  U8 *paSent;           /* one bit per item: 1 once the display has received it */
};

/* The context, created (cleared, dirty rectangle empty) when missing; null without memory. */
IST3088_CONTEXT *GUIDRV__IST3088_CreateContext(DEVICE *pDevice);
I32 GUIDRV__IST3088_GetDevProp(DEVICE *pDevice, int Index);
GUI_DEVFUNC GUIDRV__IST3088_GetDevFunc(DEVICE **ppDevice, int Index);
void GUIDRV__IST3088_GetRect(DEVICE *pDevice, RECT16 *pRect);
void GUIDRV__IST3088_SetOrg(DEVICE *pDevice, int x, int y);
/* The context when drawing is possible (cache and bus). */
IST3088_CONTEXT *GUIDRV__IST3088_Ready(DEVICE *pDevice);
/* Physical cache operations. PutItem stores an item and widens the dirty rectangle only when
 * its value changes or the display has never received it. */
unsigned GUIDRV__IST3088_GetPixel(const IST3088_CONTEXT *pContext, int x, int y);
void GUIDRV__IST3088_PutItem(IST3088_CONTEXT *pContext, int Item, int Row, U16 Value);
/* Sends the dirty rectangle as a window of items, then empties it. */
void GUIDRV__IST3088_Flush(IST3088_CONTEXT *pContext);

#ifdef __cplusplus
}
#endif

#endif
