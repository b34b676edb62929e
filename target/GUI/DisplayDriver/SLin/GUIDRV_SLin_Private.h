/*
 * GUIDRV_SLin_Private.h: the context record and the functions shared inside the linear-memory
 * driver family (core, pixel-format modules, controller adapters). Not for applications.
 *
 * Addresses are byte addresses of the controller's memory: line r' (YOffset included) starts at
 * r' * BytesPerLine. The cache holds the bytes in the controller's form (after pfData).
 */
#ifndef GUIDRV_SLIN_PRIVATE_H
#define GUIDRV_SLIN_PRIVATE_H

#include "GUI_Core.h"
#include "GUIDRV_SLin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SLIN_CONTEXT SLIN_CONTEXT;

struct SLIN_CONTEXT {
  I32 xSize, ySize;
  I32 vxSize, vySize;
  I32 UseCache;
  I32 CacheSize;        /* bytes in pCache */
  I32 StartAddr;        /* display start address for the current origin */
  U8 *pCache;           /* copy of the display memory, indexed by byte address */
  I32 CacheLocked;
  I32 CacheDirty;       /* 1 when the dirty rectangle holds something */
  I16 DirtyX0, DirtyY0, DirtyX1, DirtyY1; /* physical pixels, offsets included; empty 9999/-9999 */
  I32 XOffset, YOffset;
  I32 UseMirror;
  I32 UseCheckBusy;
  I32 LastAddr;         /* last address the controller holds (T6963) */
  U8 DualScan;
  I32 BytesPerLine;     /* 0 until FUNC_INIT (or the adapter) sets it */
  I32 BitsPerPixel;
  const U8 *paTrans;    /* byte translation (UC1617) */
  void (*pfInit)(DEVICE *pDevice);
  int (*pfControlCache)(DEVICE *pDevice, int Cmd);
  void (*pfRefresh)(DEVICE *pDevice);
  U8 (*pfReadVMEM)(SLIN_CONTEXT *pContext, U32 Addr);
  void (*pfWriteVMEM)(SLIN_CONTEXT *pContext, U32 Addr, U8 Data);
  void (*pfWrite2Cache)(SLIN_CONTEXT *pContext, U32 Addr, U8 Data);
  void (*pfSetAddr)(SLIN_CONTEXT *pContext, U32 Addr);
  void (*pfSendCache)(SLIN_CONTEXT *pContext, int x0, int y0, int x1, int y1);
  U8 (*pfData)(SLIN_CONTEXT *pContext, U8 Data);               /* to and from the controller's form */
  void (*pfPutData)(SLIN_CONTEXT *pContext, U32 Addr, U8 Data); /* cache store (controller form) */
  U8 (*pfGetData)(SLIN_CONTEXT *pContext, U32 Addr);           /* cache load (controller form) */
  void (*pfWriteData)(SLIN_CONTEXT *pContext, U32 Addr, U8 Data); /* address + byte to the controller */
  int (*pfCheckBusy)(SLIN_CONTEXT *pContext, int Mask);        /* 0 ready, 1 timed out */
  void (*pfSetStartAddr)(SLIN_CONTEXT *pContext);
  PORT_API Port;
  void (*apfUnused[2])(void);
  /* Beyond the controller's needs: what the change-only cache keeps. */
  U8 (*pfReadData)(SLIN_CONTEXT *pContext, U32 Addr);          /* byte from the controller (its form) */
  I32 NumLines;         /* lines of the cache */
  U16 *paMinX, *paMaxX; /* per line: dirty byte span; clean while max < min */
  U8 *paSent;           /* one bit per cache byte: 1 when pShown holds what the display shows */
  U8 *pShown;           /* the bytes last sent to the display (controller form) */
  I32 BusError;         /* 1 after a status wait timed out */
};

/* One controller's primitives; GUIDRV__SLin_SetAdapter builds the context's slots from them. */
typedef struct {
  void (*pfSetAddr)(SLIN_CONTEXT *pContext, U32 Addr);
  void (*pfWriteData)(SLIN_CONTEXT *pContext, U32 Addr, U8 Data);  /* controller form */
  U8 (*pfReadData)(SLIN_CONTEXT *pContext, U32 Addr);             /* controller form */
  void (*pfSendRect)(SLIN_CONTEXT *pContext, int x0, int y0, int x1, int y1); /* from the cache */
  U8 (*pfData)(SLIN_CONTEXT *pContext, U8 Data);                  /* null: bytes unchanged */
  U8 ReadA0;   /* uncached reads go through Read8_A0 (else Read8_A1) */
  U8 BlockA0;  /* cached rectangles go through WriteM8_A0 (else WriteM8_A1) */
} SLIN_ADAPTER;

/* ---- Core ---- */
/* The context, created (cleared, dirty rectangle empty) when missing; null without memory. */
SLIN_CONTEXT *GUIDRV__SLin_CreateContext(DEVICE *pDevice);
I32 GUIDRV__SLin_GetDevProp(DEVICE *pDevice, int Index);
GUI_DEVFUNC GUIDRV__SLin_GetDevFunc(DEVICE **ppDevice, int Index);
void GUIDRV__SLin_GetRect(DEVICE *pDevice, RECT16 *pRect);
void GUIDRV__SLin_SetOrg(DEVICE *pDevice, int x, int y);
/* FUNC_INIT of every table. */
int GUIDRV__SLin_Init(DEVICE *pDevice);
/* Writes one byte (the driver's form) that serves physical pixel (x, y); with a cache only when
 * the stored value changes or the display has not yet received it. */
void GUIDRV__SLin_WriteVMEM(SLIN_CONTEXT *pContext, U32 Addr, U8 Data, int x, int y);
/* Locked: adds the rectangle to the dirty area; unlocked: sends it from the cache. */
void GUIDRV__SLin_SendCache(SLIN_CONTEXT *pContext, int x0, int y0, int x1, int y1);
/* Adapter setter body: stores pfInit when the context exists. */
void GUIDRV__SLin_SetInit(DEVICE *pDevice, void (*pfInit)(DEVICE *pDevice));
/* Adapter initialisation helper: slots for the cached or direct variant, FlushBus default.
 * Without the port slots the variant needs (both single writes, and the block write when cached
 * or the data read when not) it sets BusError and leaves the pixel slots empty, so FUNC_INIT
 * reports 1 and drawing does nothing. */
void GUIDRV__SLin_SetAdapter(SLIN_CONTEXT *pContext, const SLIN_ADAPTER *pAdapter);
/* Bounded wait: reads status through pfRead until (status & Mask) == Mask; 1 (and BusError) when
 * it never is. */
int GUIDRV__SLin_WaitStatus(SLIN_CONTEXT *pContext, U8 (*pfRead)(void), int Mask);
/* Byte columns per pixel shift: x >> Shift is the byte column of pixel column x. */
int GUIDRV__SLin_Shift(const SLIN_CONTEXT *pContext);
/* Pixel access of the tables: logical (x, y) through the orientation (mirror X + 2 * mirror Y +
 * 4 * swap) at the given depth. */
LCD_PIXELINDEX GUIDRV__SLin_GetPixel(DEVICE *pDevice, int x, int y, int Bpp, int Orient);
void GUIDRV__SLin_SetPixel(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index, int Bpp, int Orient);
/* The cache bytes [Addr, Addr + n) have reached the display. */
void GUIDRV__SLin_MarkSent(SLIN_CONTEXT *pContext, U32 Addr, int n);

#ifdef __cplusplus
}
#include <stddef.h>
static_assert(sizeof(SLIN_CONFIG) == 24, "SLIN_CONFIG: five 32-bit values and a byte");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(SLIN_CONTEXT, pCache) == 28, "seven 32-bit fields precede pCache");
#endif
#endif

#endif
