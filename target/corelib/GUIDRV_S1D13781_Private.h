/*
 * GUIDRV_S1D13781_Private.h: cores of the S1D13781 and S1D13748 colour controllers (stand-in
 * core library): contexts, sizes, orientation, address computation and the controllers' bus
 * access. The table modules (GUIDRV_S1D13781_X_8, _X_16, GUIDRV_S1D13748_X_16) draw through
 * them. C-compatible.
 *
 * S1D13781 indirect 16-bit interface: an address phase is one WriteM16_A0 of two items, the
 * first holding the access kind in bits 15 and 14 (0 write words, 1 write bytes, 2 read words,
 * 3 read bytes) and address bits 18 to 16 in bits 2 to 0, the second address bits 15 to 0. Data
 * follow with A0 high, the address incrementing: a word item carries the bytes at the address
 * (low half) and the next one (high half), a byte item its low half. A read returns one dummy
 * item first. Display memory starts at 0; registers are 16-bit at 0x60800 and up.
 *
 * S1D13748 16-bit interface: Write16_A0 selects a register, Write16_A1 writes it. Registers
 * 0x20, 0x22, 0x24, 0x26: window x0, y0, x1, y1 (physical); 0x28: memory port (writes store
 * pixels through the window, reads return one dummy item, then pixels).
 */
#ifndef GUIDRV_S1D13781_PRIVATE_H
#define GUIDRV_S1D13781_PRIVATE_H

#include "GUI_Core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct S1D13781_CONTEXT S1D13781_CONTEXT;

struct S1D13781_CONTEXT {
  I32 xSize, ySize, vxSize, vySize;
  I32 LineStride;       /* bytes per physical line */
  I32 Orientation;      /* 0 to 7, set by the table's FUNC_INITORIENTATION */
  I32 BitsPerPixel;     /* 8 or 16 */
  I32 BytesPerPixel;    /* 1 or 2 */
  U32 VRAMAddr;         /* address of pixel (0, 0) of the physical frame */
  I32 PhysWidth, PhysHeight; /* pixels of the physical frame */
  U8 *pLineBuffer;      /* one line of pixels (4 bytes each) */
  void (*pfWriteMem)(S1D13781_CONTEXT *p, U32 Addr, const U8 *pData, U32 NumBytes);
  void (*pfFillMem)(S1D13781_CONTEXT *p, U32 Addr, U32 Index, U32 NumPixels);
  void (*pfReadBlock)(S1D13781_CONTEXT *p, U32 Addr, U8 *pData, U32 NumBytes);
  U32 (*pfReadPixel)(S1D13781_CONTEXT *p, U32 Addr);
  void (*pfWriteReg)(S1D13781_CONTEXT *p, U32 Reg, U16 Value);
  U16 (*pfReadReg)(S1D13781_CONTEXT *p, U32 Reg);
  PORT_API Port;
};

void GUIDRV_S1D13781_SetBus16(DEVICE *pDevice, const PORT_API *pPort);

S1D13781_CONTEXT *GUIDRV__S1D13781_InitOnce(DEVICE *pDevice); /* null on failure */
/* FUNC_INIT tail: asks the table's FUNC_INITORIENTATION, sizes the physical frame and the line
 * buffer, then CMD_INIT. 1 on failure. BitsPerPixel and BytesPerPixel are set before. */
int GUIDRV__S1D13781_Init(DEVICE *pDevice);
/* 1 when initialised with a bus. */
int GUIDRV__S1D13781_IsReady(const S1D13781_CONTEXT *p);
/* Logical area drawing may touch (the visible size when oriented, else the virtual one). */
void GUIDRV__S1D13781_GetClip(const S1D13781_CONTEXT *p, int *pxSize, int *pySize);
/* Physical column and row of logical (x, y); the address of a physical pixel, of a logical one. */
void GUIDRV__S1D13781_MapXY(const S1D13781_CONTEXT *p, int x, int y, int *pCol, int *pRow);
U32 GUIDRV__S1D13781_GetPhysAddr(const S1D13781_CONTEXT *p, int Col, int Row);
U32 GUIDRV__S1D13781_GetAddr(const S1D13781_CONTEXT *p, int x, int y);
void GUIDRV__S1D13781_SetOrg(DEVICE *pDevice, int x, int y);
void GUIDRV__S1D13781_GetRect(DEVICE *pDevice, RECT16 *pRect);
I32 GUIDRV__S1D13781_GetDevProp(DEVICE *pDevice, int Index);
GUI_DEVFUNC GUIDRV__S1D13781_GetDevFunc(DEVICE **ppDevice, int Index);

/* ---- S1D13748 ---- */
typedef struct {
  I32 xSize, ySize, vxSize, vySize;
  I32 IsInitialised;
  PORT_API Port;
} S1D13748_CONTEXT;

void GUIDRV_S1D13748_SetBus16(DEVICE *pDevice, const PORT_API *pPort);
S1D13748_CONTEXT *GUIDRV__S1D13748_GetReady(DEVICE *pDevice);
/* Window (x0, y0) to (x1, y1) in physical pixels and the memory port selected; for a read the
 * dummy item is consumed, so the next Read16_A1 returns the first pixel. */
void GUIDRV__S1D13748_SetupRect(S1D13748_CONTEXT *p, int x0, int y0, int x1, int y1, int ForRead);
void GUIDRV__S1D13748_SetOrg(DEVICE *pDevice, int x, int y);
void GUIDRV__S1D13748_GetRect(DEVICE *pDevice, RECT16 *pRect);
I32 GUIDRV__S1D13748_GetDevProp(DEVICE *pDevice, int Index);
GUI_DEVFUNC GUIDRV__S1D13748_GetDevFunc(DEVICE **ppDevice, int Index);

#ifdef __cplusplus
}
#endif

#endif
