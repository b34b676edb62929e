/*
 * GUIDRV_SH_MEM_Private.h: core of the memory-in-pixel display driver (stand-in core library):
 * the frame buffer, the line transfer, sizes, origin and the function and data answers. The
 * table modules (GUIDRV_SH_MEM_OXY, ...) supply pixel access and drawing into the buffer and
 * then ask the core to bring the touched lines to the display. C-compatible.
 *
 * Use: create the device with one of the module tables, GUIDRV_SH_MEM_SetBus8 (the
 * application's PORT_API), size it and call FUNC_INIT (frame buffer, line buffer, then
 * CMD_INIT, then the display is cleared). FUNC_CONTROLCACHE: CACHE_LOCK collects touched lines
 * until CACHE_UNLOCK or CACHE_FLUSH sends them. Only lines that differ from what the display
 * shows (a copy kept since the clear) go out, all in one frame; nothing at all when none does.
 *
 * Line transfer (serial protocol of these displays, bytes through the 8-bit slots): Write8_A0
 * of the mode byte opens a frame (0x80 data update, 0x20 clear all, 0x40 the VCOM level, which
 * alternates from frame to frame); then per line one WriteM8_A1 of the line address (1 to the
 * number of lines), the line's bytes and a 0x00 trailer; then Write8_A1(0x00) and FlushBus
 * close the frame. A clear frame is the mode byte, Write8_A1(0x00) and FlushBus.
 */
#ifndef GUIDRV_SH_MEM_PRIVATE_H
#define GUIDRV_SH_MEM_PRIVATE_H

#include "GUI_Core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  I32 xSize, ySize, vxSize, vySize;
  I32 BitsPerPixel;   /* 1 or 3 */
  I32 NumLines;       /* physical lines */
  I32 NumPositions;   /* positions per line */
  I32 BytesPerLine;   /* 1 bit: (positions + 7) / 8; 3 bits: 3 bytes per 8 positions */
  U8 *pVRAM;          /* NumLines * BytesPerLine bytes, line after line */
  U8 *pTransfer;      /* address, one line, trailer */
  U8 *pShown;         /* what the display shows, like pVRAM */
  I32 CacheLocked;
  I32 DirtyLine0, DirtyLine1; /* lines waiting while locked; empty: Line0 > Line1 */
  I32 VCom;
  PORT_API Port;
} SH_MEM_CONTEXT;

void GUIDRV_SH_MEM_SetBus8(DEVICE *pDevice, const PORT_API *pPort);

/* Brings buffer lines Line0 to Line1 to the display now, or after the cache lock. */
void GUIDRV_SH_MEM__SendCacheOnDemand(SH_MEM_CONTEXT *pContext, int Line0, int Line1);
/* The context when drawing is possible (initialised), else null. */
SH_MEM_CONTEXT *GUIDRV_SH_MEM__GetReady(DEVICE *pDevice);

void GUIDRV_SH_MEM__SetOrg(DEVICE *pDevice, int x, int y);
void GUIDRV_SH_MEM__GetRect(DEVICE *pDevice, RECT16 *pRect);
GUI_DEVFUNC GUIDRV_SH_MEM__GetDevFunc(DEVICE **ppDevice, int Index);    /* 1 bit per pixel */
void *GUIDRV_SH_MEM__GetDevData(DEVICE *pDevice, int Index);
GUI_DEVFUNC GUIDRV_SH_MEM_3__GetDevFunc(DEVICE **ppDevice, int Index);  /* 3 bits per pixel */
void *GUIDRV_SH_MEM_3__GetDevData(DEVICE *pDevice, int Index);

#ifdef __cplusplus
}
#endif

#endif
