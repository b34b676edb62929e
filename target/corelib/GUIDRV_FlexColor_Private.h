/*
 * GUIDRV_FlexColor_Private.h: core of the command-driven colour controller family (stand-in core
 * library): the context shared by the core, the pixel-mode modules and the controller function
 * sets, the core's device table and its functions. C-compatible.
 *
 * Use: create the layer's device with GUIDRV_FlexColor_API, then
 *   GUIDRV_FlexColor_Config (orientation, offsets, dummy reads, default orientation register),
 *   GUIDRV_FlexColor_SetBus (the application's PORT_API),
 *   one function set (GUIDRV_FlexColor_SetFunc66712, ...) and one pixel mode
 *   (GUIDRV_FlexColor_SetMode16bppC1B16, ...),
 * and let the core size the device and call FUNC_INIT, which allocates the cache (by the virtual
 * size) and the line buffer, lets the application initialise the controller (CMD_INIT) and sets
 * the controller's orientation.
 *
 * Cached modes send only what the display does not already show: an operation notes per row
 * up to 8 spans of items whose value changed; the flush keeps of them only the items that differ
 * from the copy of what the display shows (pShown; an item never sent counts as differing),
 * joins runs that lie closer than a window set-up costs, joins spans of consecutive rows that
 * overlap into one window where that costs less than a window of their own, and records what it
 * sent as shown. While the cache is locked the spans collect until the flush, so content that is
 * cleared and drawn again the same within one lock sends nothing.
 *
 * All coordinates the modules and function sets handle are logical; the cache holds logical
 * pixels, row after row, CacheStride items per row. Function sets that need physical addresses
 * map through GUIDRV_FlexColor__GetPhysCol/Row.
 */
#ifndef GUIDRV_FLEXCOLOR_PRIVATE_H
#define GUIDRV_FLEXCOLOR_PRIVATE_H

#include "GUI_Core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FLEXCOLOR_CONTEXT FLEXCOLOR_CONTEXT;

/* Configuration of GUIDRV_FlexColor_Config. */
typedef struct {
  I32 Orientation;    /* ORIENT_MIRROR_X | ORIENT_MIRROR_Y | ORIENT_SWAP_XY */
  I32 FirstSEG;       /* column offset added to every column sent to the controller */
  I32 FirstCOM;       /* row offset */
  I32 NumDummyReads;  /* items the controller returns before valid read data; -1: keep */
  I32 RegEntryMode;   /* default value of the orientation register (its low bits are kept) */
} CONFIG_FLEXCOLOR;

#define FLEXCOLOR_STAGING_BYTES 752
#define FLEXCOLOR_SPANS 8

struct FLEXCOLOR_CONTEXT {
  I32 xSize, ySize, vxSize, vySize;
  /* Configuration */
  I32 Orientation;      /* 0 to 7: mirror X + 2 mirror Y + 4 swap */
  I32 XOffset, YOffset; /* column and row offsets */
  I32 NumDummyReads;
  I32 RegEntryMode;
  U32 Options;          /* function-set option word */
  I32 BusShift;         /* 1: items travel shifted left by one (variant II buses) */
  I32 WindowLock;       /* 1: the window function does not record its rectangle */
  I32 PortSwapped;      /* 1: A0 low and A0 high slots of the 8- and 16-bit groups exchanged */
  I32 IsInitialised;
  I32 WinX0, WinY0, WinX1, WinY1; /* last window of a function set that records it */
  /* Pixel mode */
  I32 BitsPerPixel;     /* index bits: 16, 18 or 24 */
  I32 IndexSize;        /* storage bits per item: 16 or 32 */
  I32 UseCache;         /* 1: the mode keeps a cache (allocated at FUNC_INIT) */
  I32 SwapBytes;        /* 1: 16-bit cache items are stored byte-exchanged */
  I32 InterfaceWidth;   /* 8, 9, 16 or 18, passed to the function set's interface hook */
  LCD_PIXELINDEX IndexMask;
  const DEVICE_API *pMemdev;
  void *pCache;         /* vxSize * vySize items, null when the mode has none */
  void *pShown;         /* what the display shows, like pCache (cached modes) */
  U8 *paKnown;          /* bit per cache item: 1 once the display got the item (pShown valid) */
  I32 CacheStride;      /* items per cache row */
  I32 CacheLocked;
  I32 CachePos;         /* item index of the current position */
  I32 DirtyX0, DirtyY0, DirtyX1, DirtyY1; /* bounds of what waits for a flush; empty X0 > X1 */
  I16 *paSpan;          /* per cache row FLEXCOLOR_SPANS spans (x0, x1) waiting for a flush */
  U8 *paNumSpans;       /* per cache row: spans in use, sorted, apart by more than 2 items */
  I32 Flushing;         /* 1 while a flush sends: the mode's clearing waits for its end */
  I32 RectX0, RectY0, RectX1, RectY1;     /* rectangle of the current operation */
  U8 aTransfer[4];
  void *pLineBuffer;    /* one line of 32-bit items (vxSize, at least 1) */
  U8 aStaging[FLEXCOLOR_STAGING_BYTES];
  /* Slots filled by the pixel mode */
  void (*pfDrawBitmap)(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                       int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans);
  void (*pfFillRect)(DEVICE *pDevice, int x0, int y0, int x1, int y1);
  LCD_PIXELINDEX (*pfGetPixelIndex)(DEVICE *pDevice, int x, int y);
  void (*pfSetPixelIndex)(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index);
  void (*pfSendCacheRect)(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1);
  int (*pfControlCache)(DEVICE *pDevice, int Cmd);
  void (*pfRefresh)(DEVICE *pDevice);
  LCD_PIXELINDEX (*pfReadData)(FLEXCOLOR_CONTEXT *pContext);
  void (*pfWriteData)(FLEXCOLOR_CONTEXT *pContext, LCD_PIXELINDEX Index);
  /* Items of IndexSize bits (U16 or U32) from pData. */
  void (*pfWriteDataM)(FLEXCOLOR_CONTEXT *pContext, const void *pData, int NumItems);
  /* Items of IndexSize bits into pBuffer, row after row. */
  void (*pfReadRect)(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1, void *pBuffer);
  /* Slots filled by the function set */
  void (*pfSetWindow)(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1);
  void (*pfSetCursor)(FLEXCOLOR_CONTEXT *pContext, int x, int y);
  void (*pfSetOrientation)(FLEXCOLOR_CONTEXT *pContext);
  void (*pfSetInterface)(FLEXCOLOR_CONTEXT *pContext, int BusWidth);
  void (*pfSetReg)(FLEXCOLOR_CONTEXT *pContext, U32 Reg);
  void (*pfWritePara)(FLEXCOLOR_CONTEXT *pContext, U32 Value);
  /* Pixel readers at (x, y): 16-bit items over 8- and 16-bit buses, 18/24-bit items. */
  LCD_PIXELINDEX (*pfReadPixel16_B8)(FLEXCOLOR_CONTEXT *pContext, int x, int y);
  LCD_PIXELINDEX (*pfReadPixel16_B16)(FLEXCOLOR_CONTEXT *pContext, int x, int y);
  LCD_PIXELINDEX (*pfReadPixel18)(FLEXCOLOR_CONTEXT *pContext, int x, int y);
  /* Rectangle readers; items of IndexSize bits. Null: the core reads pixel by pixel. */
  void (*pfReadRect16_B8)(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1, void *pBuffer);
  void (*pfReadRect16_B16)(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1, void *pBuffer);
  void (*pfReadRect18)(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1, void *pBuffer);
  /* Function-set specific slots: the read-mode switch of the 66721 and the fill it replaced. */
  void (*pfSetReadMode)(FLEXCOLOR_CONTEXT *pContext, int OnOff, int OptionBit2);
  void (*pfFillRectPrev)(DEVICE *pDevice, int x0, int y0, int x1, int y1);
  PORT_API Port;
};

/* The core's device table; its entries call the slots above. */
extern const DEVICE_API GUIDRV_FlexColor_API;

/* Configuration entry points of the core; each creates the context when needed. */
void GUIDRV_FlexColor_Config(DEVICE *pDevice, const CONFIG_FLEXCOLOR *pConfig);
void GUIDRV_FlexColor_SetBus(DEVICE *pDevice, const PORT_API *pPort); /* copies the table */

/* The context of pDevice, created (cleared) when missing; null when it cannot be had. */
FLEXCOLOR_CONTEXT *GUIDRV_FlexColor__InitOnce(DEVICE *pDevice);

/* Pixel access, with and without cache. */
LCD_PIXELINDEX GUIDRV_FlexColor__GetPixelIndexCache(DEVICE *pDevice, int x, int y);
void GUIDRV_FlexColor__SetPixelIndexCache(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index);
LCD_PIXELINDEX GUIDRV_FlexColor__GetPixelIndexNoCache(DEVICE *pDevice, int x, int y);
void GUIDRV_FlexColor__SetPixelIndexNoCache(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index);

/* Cache rectangle bookkeeping. SetCacheRect makes the rectangle the current one and positions
 * the cache at its top left corner; AddCacheRect adds it to what waits for a flush (row spans);
 * ClearCacheRect forgets that; SendDirty flushes it now unless the cache is locked. SetSubRect sets the controller window to a span of one
 * line (not needed, and not sent, with a cache) and positions the cache at its start;
 * ManageRect ends a line's window use. */
void GUIDRV_FlexColor__SetCacheRect(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1);
void GUIDRV_FlexColor__AddCacheRect(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1);
void GUIDRV_FlexColor__ClearCacheRect(FLEXCOLOR_CONTEXT *pContext);
void GUIDRV_FlexColor__SendDirty(FLEXCOLOR_CONTEXT *pContext);
/* The controller itself fills the rectangle with the 16-bit item v (as stored): the cache and
 * the copy of what the display shows take it. 0 when the display showed it all already. */
int GUIDRV_FlexColor__FillShown16(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1, U16 v);
void GUIDRV_FlexColor__SetSubRect(FLEXCOLOR_CONTEXT *pContext, int x0, int y0, int x1, int y1);
void GUIDRV_FlexColor__ManageRect(FLEXCOLOR_CONTEXT *pContext, int OnOff);

/* FUNC_CONTROLCACHE and FUNC_REFRESH of cached modes; both flush through pfSendCacheRect. */
int GUIDRV_FlexColor__ControlCache(DEVICE *pDevice, int Cmd);
void GUIDRV_FlexColor__Refresh(DEVICE *pDevice);

/* Physical column and row of a logical pixel under the orientation (visible size). */
int GUIDRV_FlexColor__GetPhysCol(const FLEXCOLOR_CONTEXT *pContext, int x, int y);
int GUIDRV_FlexColor__GetPhysRow(const FLEXCOLOR_CONTEXT *pContext, int x, int y);

/* Clips a logical rectangle to the drawable area; 0 when nothing is left. */
int GUIDRV_FlexColor__Clip(const FLEXCOLOR_CONTEXT *pContext, int *px0, int *py0, int *px1, int *py1);
/* The context when drawing is possible: bus, function set, mode (and cache when the mode has
 * one); null otherwise. */
FLEXCOLOR_CONTEXT *GUIDRV_FlexColor__GetReady(DEVICE *pDevice);

#ifdef __cplusplus
}
#endif

#endif
