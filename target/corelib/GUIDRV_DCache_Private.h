/*
 * GUIDRV_DCache_Private.h: core of the display cache (stand-in core library): a device that
 * presents a display of few colours to the core while its pixels go to the colour display
 * device below it in the layer's chain. The core keeps the context, the current cache and the
 * shadow of what the display shows, the dirty rectangle and cache control; a mode module
 * (GUIDRV_DCache_SetMode1bpp) supplies the layout, drawing and the flush. C-compatible.
 *
 * Use: create the colour display device of the layer first (it does the sizes), then the
 * cache device on top: GUI_DEVICE_CreateAndLink(&GUIDRV_DCache_API, &LCD_API_ColorConv_1, 0,
 * layer), GUIDRV_DCache_SetMode1bpp(device), then size and initialise the layer. Sizes, origin
 * and the other functions are the lower device's; FUNC_INIT initialises the lower device first.
 * FUNC_CONTROLCACHE: CACHE_LOCK defers sending until CACHE_UNLOCK (which flushes what changed);
 * CACHE_FLUSH flushes when not deferred.
 */
#ifndef GUIDRV_DCACHE_PRIVATE_H
#define GUIDRV_DCACHE_PRIVATE_H

#include "GUI_Core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DCACHE_CONTEXT DCACHE_CONTEXT;

struct DCACHE_CONTEXT {
  I32 xSize, ySize, vxSize, vySize;
  DEVICE *pDevice;          /* the cache device */
  DEVICE *pLower;           /* the display device below it */
  I32 LowerBitsPerPixel;
  /* Mode slots */
  void (*pfDrawBitmap)(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                       int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans);
  void (*pfFillRect)(DEVICE *pDevice, int x0, int y0, int x1, int y1);
  LCD_PIXELINDEX (*pfGetPixelIndex)(DEVICE *pDevice, int x, int y);
  void (*pfSetPixelIndex)(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index);
  I32 (*pfGetDevProp)(DEVICE *pDevice, int Index);
  int (*pfInit)(DCACHE_CONTEXT *pContext);     /* 0 success: CacheSize, index table, buffers */
  void (*pfFlush)(DCACHE_CONTEXT *pContext);
  void (*pfSendRect)(DCACHE_CONTEXT *pContext, int x0, int y0, int x1, int y1);
  I32 BitsPerPixel, Mode2, NumColors;
  U32 CacheSize;            /* bytes of each cache */
  U32 *paIndex;             /* lower device's index of each cached index */
  U16 *pLineBuffer;
  U8 *pCache;               /* current contents */
  U8 *pShadow;              /* what the display shows */
  I16 DirtyX0, DirtyY0, DirtyX1, DirtyY1; /* empty: x0 > x1 */
  I32 Defer;                /* 1 while sending is deferred */
  /* Called around a transfer: (lower, x0, y0, x1, y1, 1) before, (lower, 0, 0, 0, 0, 0) after.
   * By default it locks the lower device's cache when the lower device has one. */
  void (*pfBracket)(DEVICE *pLower, int x0, int y0, int x1, int y1, int OnOff);
  const DEVICE_API *pMemdev;
};

extern const DEVICE_API GUIDRV_DCache_API;

/* The context of pDevice, created with the lower device (pDevice->pNext) and its depth when
 * missing; null when it cannot be had. */
DCACHE_CONTEXT *GUIDRV_DCache__InitOnce(DEVICE *pDevice);
void GUIDRV_DCache__AddDirtyRect(DCACHE_CONTEXT *pContext, int x0, int y0, int x1, int y1);
/* Brings the shadow up to date over the dirty rectangle and empties it. */
void GUIDRV_DCache__ClearDirtyRect(DCACHE_CONTEXT *pContext);
/* Sends a rectangle now and records it as shown (shadow updated over it). */
void GUIDRV_DCache__SendNow(DCACHE_CONTEXT *pContext, int x0, int y0, int x1, int y1);

#ifdef __cplusplus
}
#endif

#endif
