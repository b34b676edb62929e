/*
 * GUIDRV_SSD1926_Private.h: context and bus layer shared by the SSD1926 core and its table
 * modules. Not for applications.
 *
 * Byte addresses: pixel (c, r) is at (r + YOffset) * BytesPerLine + c + XOffset. On the bus a
 * byte at an even address travels in bits 15-8 of its item, at an odd address in bits 7-0.
 */
#ifndef GUIDRV_SSD1926_PRIVATE_H
#define GUIDRV_SSD1926_PRIVATE_H

#include "GUI_Core.h"
#include "GUIDRV_SSD1926.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SSD1926_CONTEXT SSD1926_CONTEXT;

struct SSD1926_CONTEXT {
  I32 xSize, ySize;
  I32 vxSize, vySize;
  I32 XOffset, YOffset;
  I32 BytesPerLine;
  I32 BitsPerPixel;
  U32 *paLUT;          /* 256 colours, allocated on first use */
  U16 *pLineBuf;       /* one line of bus items and one more */
  I32 WritePos;        /* item of pLineBuf the next byte goes to */
  I32 NumBuffered;     /* bytes waiting */
  U32 Addr;            /* byte address of the first waiting byte */
  I32 OddByte;         /* 1: the next byte goes into the low half of its item */
  void (*pfInitController)(SSD1926_CONTEXT *pContext);
  void (*pfWriteReg)(SSD1926_CONTEXT *pContext, U32 Reg, U8 Value);
  void (*pfSetWordAddr)(SSD1926_CONTEXT *pContext, U32 Addr);
  void (*pfSetByteAddr)(SSD1926_CONTEXT *pContext, U32 Addr);
  void (*pfSetAddr)(SSD1926_CONTEXT *pContext, U32 Addr);
  void (*pfWriteByte)(SSD1926_CONTEXT *pContext, U8 Data);
  U8 (*pfReadByte)(SSD1926_CONTEXT *pContext, U32 Addr);
  void (*pfFlush)(SSD1926_CONTEXT *pContext);
  void (*pfCheckBus)(SSD1926_CONTEXT *pContext);
  PORT_API Port;
  I32 LineBufItems;    /* items in pLineBuf */
};

/* The context, created (cleared) when missing; null without memory. */
SSD1926_CONTEXT *GUIDRV__SSD1926_CreateContext(DEVICE *pDevice);
I32 GUIDRV__SSD1926_GetDevProp(DEVICE *pDevice, int Index);
GUI_DEVFUNC GUIDRV__SSD1926_GetDevFunc(DEVICE **ppDevice, int Index);
void GUIDRV__SSD1926_GetRect(DEVICE *pDevice, RECT16 *pRect);
void GUIDRV__SSD1926_SetOrg(DEVICE *pDevice, int x, int y);
/* The context when drawing is possible (bus layer, line buffer); null otherwise. */
SSD1926_CONTEXT *GUIDRV__SSD1926_Ready(DEVICE *pDevice);
/* Logical area the mapping covers: the virtual size (at least the visible one). */
void GUIDRV__SSD1926_GetExtent(const SSD1926_CONTEXT *pContext, int *pxExt, int *pyExt);

#ifdef __cplusplus
}
#endif

#endif
