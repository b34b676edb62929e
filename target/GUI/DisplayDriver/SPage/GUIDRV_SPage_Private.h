/*
 * GUIDRV_SPage_Private.h: the context record and the functions shared inside the page-organised
 * driver family (core, write cache, pixel-format modules, controller adapters). Not for
 * applications.
 */
#ifndef GUIDRV_SPAGE_PRIVATE_H
#define GUIDRV_SPAGE_PRIVATE_H

#include "GUI_Core.h"
#include "GUIDRV_SPage.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SPAGE_CONTEXT SPAGE_CONTEXT;

/* One per device, a fixed block cleared on creation. The first four fields are shared by every
 * driver family. Physical rows include ComOffset; controller columns add SegOffset. */
struct SPAGE_CONTEXT {
  I32 xSize, ySize;
  I32 vxSize, vySize;
  I32 NumDummyReads;    /* bytes returned before valid data after a read address */
  I32 BitsPerPixel;     /* 1, 2 or 4 */
  I32 NumPages;         /* pages of the cache */
  I32 SegOffset;        /* controller column of pixel column 0 */
  I32 ComOffset;        /* controller row of pixel row 0 */
  U8 *pCache;           /* NumPages * BytesPerPage bytes, the display memory's copy */
  I32 CacheLocked;      /* 1 while display writes are deferred */
  I32 CacheDirty;       /* 1 when a cached byte may not have reached the display */
  I32 BytesPerPage;     /* physical columns of the cache */
  U16 *paMinX;          /* per page: lowest dirty column */
  U16 *paMaxX;          /* per page: highest dirty column; clean while below paMinX */
  void (*pfSetAddrW)(SPAGE_CONTEXT *pContext, int Column, int Page);
  void (*pfSetAddrR)(SPAGE_CONTEXT *pContext, int Column, int Page);
  U8 (*pfReadVMem)(SPAGE_CONTEXT *pContext, int Column, int Page);
  void (*pfWriteVMem)(SPAGE_CONTEXT *pContext, int Column, int Page, U8 Data);
  U8 (*pfReadData)(U8 *pData);
  void (*pfWriteData)(U8 *pData, U8 Data);
  void (*pfWrite)(SPAGE_CONTEXT *pContext, U8 Data);
  PORT_API Port;
  I32 aReserved[2];
  U8 *paSent;           /* one bit per cache byte: 1 when pShown holds what the display shows */
  U8 *pShown;           /* the bytes last sent to the display */
};

/* ---- Core ---- */
/* The context of pDevice, created (cleared, cache byte functions and data writer set) when
 * missing; null when the block cannot be had. */
SPAGE_CONTEXT *GUIDRV__SPage_CreateContext(DEVICE *pDevice);
void GUIDRV__SPage_SetOrg(DEVICE *pDevice, int x, int y);
void GUIDRV__SPage_GetRect(DEVICE *pDevice, RECT16 *pRect);
I32 GUIDRV__SPage_GetDevProp(DEVICE *pDevice, int Index);
GUI_DEVFUNC GUIDRV__SPage_GetDevFunc(DEVICE **ppDevice, int Index);
/* Tail of every FUNC_INIT: LCD_X_DisplayDriver(LayerIndex, CMD_INIT, null). */
int GUIDRV__SPage_Init(DEVICE *pDevice);
/* Frees the cache blocks (each set back to null). */
void GUIDRV__SPage_FreeCache(SPAGE_CONTEXT *pContext);
/* 1 when the context has a controller adapter and the bus functions drawing needs. */
int GUIDRV__SPage_HasBusAndAdapter(const SPAGE_CONTEXT *pContext, int Cached);
/* Cache byte functions and the data writer that context creation installs. */
U8 GUIDRV__SPage_ReadData(U8 *pData);
void GUIDRV__SPage_WriteData(U8 *pData, U8 Data);
void GUIDRV__SPage_Write(SPAGE_CONTEXT *pContext, U8 Data);
/* Adapter helpers: pfSetAddrR's bytes then a read of the dummy and the data byte; pfSetAddrW's
 * bytes then the data byte. */
U8 GUIDRV__SPage_ReadVMem(SPAGE_CONTEXT *pContext, int Column, int Page);
void GUIDRV__SPage_WriteVMem(SPAGE_CONTEXT *pContext, int Column, int Page, U8 Data);
/* Stores the adapter's functions and sets NumDummyReads to 1; nothing without a context. */
void GUIDRV__SPage_SetAdapter(DEVICE *pDevice,
                              void (*pfSetAddrW)(SPAGE_CONTEXT *, int, int),
                              void (*pfSetAddrR)(SPAGE_CONTEXT *, int, int));

/* ---- Write cache ---- */
U8 GUIDRV__SPage_ReadCache(SPAGE_CONTEXT *pContext, int Column, int Page);
void GUIDRV__SPage_WriteCache(SPAGE_CONTEXT *pContext, int Column, int Page, U8 Data);
void GUIDRV__SPage_AddDirtyRect(SPAGE_CONTEXT *pContext, int Page0, int Page1, int Column0, int Column1);
void GUIDRV__SPage_FlushCache(SPAGE_CONTEXT *pContext);
int GUIDRV__SPage_ControlCache(DEVICE *pDevice, int Cmd);
/* 1 when the display already shows Data at (Column, Page) and the cache holds it. */
int GUIDRV__SPage_CacheHolds(const SPAGE_CONTEXT *pContext, int Column, int Page, U8 Data);
/* Rectangle and bitmap drawing store into pCache directly, then report each page's run of
 * stored columns here: the span from the first to the last byte of the run that the display
 * does not show (changed, or never sent) becomes dirty; a run the display already shows costs
 * nothing. */
void GUIDRV__SPage_MarkChanged(SPAGE_CONTEXT *pContext, int Page, int Column0, int Column1);
/* Columns Column0 to Column1 of a page: the bits of Mask take Pattern's (Xor: are inverted),
 * then the run is reported as above. */
void GUIDRV__SPage_FillCache(SPAGE_CONTEXT *pContext, int Page, int Column0, int Column1, U8 Mask, U8 Pattern, int Xor);
/* Count cache bytes of a page from Column have reached the display. */
void GUIDRV__SPage_MarkSent(SPAGE_CONTEXT *pContext, int Column, int Page, int Count);
/* Allocates and clears the cache for Columns by Rows physical pixels at BitsPerPixel (ComOffset
 * included), freeing an earlier one first; 0 on success, 1 (nothing kept) on failure. */
int GUIDRV__SPage_AllocCache(SPAGE_CONTEXT *pContext, int Columns, int Rows, int BitsPerPixel);

/* ---- Shared by the pixel-format tables ---- */
enum { SPAGE_WRITE_VMEM, SPAGE_WRITE_ADDR_PORT, SPAGE_WRITE_ADDR_WRITE }; /* pfWriteVMem; pfSetAddrW + Write8_A1; pfSetAddrW + pfWrite */
enum { SPAGE_READ_VMEM, SPAGE_READ_DUMMIES }; /* pfReadVMem; pfSetAddrR + NumDummyReads + 1 bytes, the last used */
/* A table's format. */
typedef struct {
  U8 Bpp;       /* 1, 2, 4 */
  U8 Cached;
  U8 Orient;    /* mirror X + 2 * mirror Y + 4 * swap */
  U8 WriteVia;  /* how SetPixelIndex writes a byte */
  U8 ReadVia;   /* how the uncached GetPixelIndex reads one */
} SPAGE_FORMAT;
/* Inclusive logical area the mapping (and the cache) covers. */
typedef struct {
  int x0, y0, x1, y1;
} SPAGE_CLIP;
/* The context when drawing is possible: bus, adapter and, when cached, the cache. */
SPAGE_CONTEXT *GUIDRV__SPage_Ready(DEVICE *pDevice, int Cached);
/* A mirrored axis is mapped over the visible size only, an unmirrored one over the virtual size
 * as well; cached tables are limited to the cache. */
void GUIDRV__SPage_GetClip(const SPAGE_CONTEXT *pContext, const SPAGE_FORMAT *pFmt, SPAGE_CLIP *pClip);
U8 GUIDRV__SPage_ReadByte(SPAGE_CONTEXT *pContext, int Column, int Page, const SPAGE_FORMAT *pFmt);
void GUIDRV__SPage_WriteByte(SPAGE_CONTEXT *pContext, int Column, int Page, U8 Data, const SPAGE_FORMAT *pFmt);
LCD_PIXELINDEX GUIDRV__SPage_GetPixel(DEVICE *pDevice, int x, int y, const SPAGE_FORMAT *pFmt);
void GUIDRV__SPage_SetPixel(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index, const SPAGE_FORMAT *pFmt);
void GUIDRV__SPage_XorPixel(DEVICE *pDevice, int x, int y);
I32 GUIDRV__SPage_FormatProp(DEVICE *pDevice, int Index, const SPAGE_FORMAT *pFmt);
void *GUIDRV__SPage_GetDevData(DEVICE *pDevice, int Index);
/* FUNC_INIT (and, cached, FUNC_CONTROLCACHE) before the core's answers. */
GUI_DEVFUNC GUIDRV__SPage_GetDevFuncCached(DEVICE **ppDevice, int Index);
GUI_DEVFUNC GUIDRV__SPage_GetDevFuncUncached(DEVICE **ppDevice, int Index);

#ifdef __cplusplus
}
#include <stddef.h>
static_assert(sizeof(SPAGE_CONFIG) == 8, "SPAGE_CONFIG is two 32-bit values");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(SPAGE_CONTEXT, pCache) == 36, "nine 32-bit fields precede pCache");
static_assert(offsetof(SPAGE_CONTEXT, Port) == 88, "the port table follows the seven functions");
static_assert(sizeof(SPAGE_CONTEXT) == 208, "SPAGE_CONTEXT on the 32-bit target");
#endif
#endif

#endif
