/*
 * GUI_Core.h: core services the target modules call (stand-in core library, see GUI.h):
 * allocator, fill and copy routines, drawing context, device records and layer chains,
 * memory-device tables, the generic pixel-by-pixel drawing, byte readers and the drawing
 * entry points of the application. C-compatible (C99 and C++).
 */
#ifndef GUI_CORE_H
#define GUI_CORE_H

#include "GUI_Types.h"
#include "LCD.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GUI_NUM_LAYERS 4

/* ---- Allocator ---------------------------------------------------------------------------
 * Fixed blocks never move; null on failure; contents undefined.
 * Handles (0 = failure) name movable blocks: LockH gives a pointer valid until UnlockH, which
 * takes the address of that pointer and sets it to null. A block may move whenever it is not
 * locked (this stand-in moves it when its last lock is released). */
typedef I32 GUI_HMEM;
typedef U32 GUI_ALLOC_DATATYPE;

void *GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE Size);
void GUI_ALLOC_FreeFixedBlock(void *p);               /* null is ignored */
GUI_HMEM GUI_ALLOC_AllocZero(GUI_ALLOC_DATATYPE Size);
GUI_HMEM GUI_ALLOC_AllocNoInit(GUI_ALLOC_DATATYPE Size);
void *GUI_ALLOC_LockH(GUI_HMEM hMem);                 /* null for an invalid handle */
void *GUI_ALLOC_UnlockH(void **pp);                   /* sets *pp to null, returns null */
void *GUI_ALLOC_h2p(GUI_HMEM hMem);                   /* null for an invalid handle */
GUI_ALLOC_DATATYPE GUI_ALLOC_GetSize(GUI_HMEM hMem);  /* 0 for an invalid handle */
void GUI_ALLOC_Free(GUI_HMEM hMem);                   /* 0 is ignored */

/* Test controls of the stand-in allocator. */
void GUI_ALLOC_FailNth(int n);       /* n >= 1: the n-th allocation from now fails; 0: none */
int GUI_ALLOC_GetNumLiveBlocks(void); /* fixed blocks and handles not yet freed */
int GUI_ALLOC_GetNumAllocs(void);    /* allocation requests so far (failed ones included) */
int GUI_ALLOC_GetNumLocks(void);     /* handles locked and not unlocked */

/* ---- Fill and copy routines (replaceable) ------------------------------------------------ */
extern void *(*GUI__pfMemset)(void *pDest, int Fill, size_t NumBytes);
extern void *(*GUI__pfMemcpy)(void *pDest, const void *pSrc, size_t NumBytes);
void GUI__memset16(U16 *pDest, U16 Fill, int NumItems);

/* Little-endian readers; they advance *ppData past what they read. */
U16 GUI__Read16(const U8 **ppData);
U32 GUI__Read32(const U8 **ppData);

/* ---- Drawing context --------------------------------------------------------------------- */
typedef struct {
  U8 DrawMode;                        /* bit 0 XOR, bit 1 transparent */
  LCD_PIXELINDEX *LCD_pColorIndex;    /* current colour index */
  LCD_PIXELINDEX *LCD_pBkColorIndex;  /* current background index */
  LCD_PIXELINDEX ColorIndex;          /* storage the two pointers point to by default */
  LCD_PIXELINDEX BkColorIndex;
  LCD_COLOR Color;
  LCD_COLOR BkColor;
  int SelLayer;                       /* layer the drawing functions draw on */
} GUI_CONTEXT;

extern GUI_CONTEXT *GUI_pContext;

/* ---- Devices and layer chains ------------------------------------------------------------
 * Each layer has a chain of devices; drawing starts at its first device. A device created with
 * GUI_DEVICE_CreateAndLink is put at the head of its layer's chain. */
DEVICE *GUI_DEVICE_Create(const DEVICE_API *pDeviceApi, const LCD_API_COLOR_CONV *pColorConvApi,
                          U16 Flags, int LayerIndex);
DEVICE *GUI_DEVICE_CreateAndLink(const DEVICE_API *pDeviceApi,
                                 const LCD_API_COLOR_CONV *pColorConvApi, U16 Flags,
                                 int LayerIndex);          /* null on failure or a bad layer */
int GUI_DEVICE_Link(DEVICE *pDevice);                      /* 0 success, 1 failure */
void GUI_DEVICE_Unlink(DEVICE *pDevice);
void GUI_DEVICE_Delete(DEVICE *pDevice);                   /* unlinks, frees the record only */
DEVICE *GUI_DEVICE__GetpDevice(int LayerIndex, int DeviceClass); /* first of that class, or null */
DEVICE *GUI_DEVICE_GetFirst(int LayerIndex);               /* head of the chain, or null */
GUI_DEVFUNC GUI_DEVICE_GetDevFunc(DEVICE *pDevice, int Index); /* through the table, or null */

/* Layer configuration sequence: create the device (above), configure the driver, then size it,
 * initialise it and at the end exit it. Each acts on the layer's display driver (class 0). */
int LCD_SetSizeEx(int LayerIndex, int xSize, int ySize);     /* FUNC_SETSIZE; 1 if unsupported */
int LCD_SetVSizeEx(int LayerIndex, int vxSize, int vySize);  /* FUNC_SETVSIZE; 1 if unsupported */
int LCD_InitEx(int LayerIndex);                              /* FUNC_INIT's result; 1 if none */
void LCD_ExitEx(int LayerIndex);  /* FUNC_EXIT on every device of the chain, then deletes them */
int LCD_ControlCacheEx(int LayerIndex, int Cmd);             /* FUNC_CONTROLCACHE, or 0 */
int LCD_SetOrgEx(int LayerIndex, int x, int y);              /* SetOrg of the first device */

int GUI_Init(void);       /* resets the context, then LCD_InitEx for every configured layer */
void GUI_Exit(void);      /* LCD_ExitEx for every layer */
int GUI_SelectLayer(int LayerIndex); /* returns the previous layer */

/* ---- Memory-device tables handed out by drivers (GetDevData code 1) ---------------------- */
extern const DEVICE_API GUI_MEMDEV_DEVICE_1;
extern const DEVICE_API GUI_MEMDEV_DEVICE_8;
extern const DEVICE_API GUI_MEMDEV_DEVICE_16;
extern const DEVICE_API GUI_MEMDEV_DEVICE_32;

/* A memory device: a plain pixel buffer at 1, 8, 16 or 32 bits per pixel, drawn through one of
 * the tables above. Its context is created here; the device is not linked into a layer. */
DEVICE *GUI_MEMDEV_CreateDevice(int xSize, int ySize, int BitsPerPixel,
                                const LCD_API_COLOR_CONV *pColorConvApi); /* null on failure */
void GUI_MEMDEV_DeleteDevice(DEVICE *pDevice);

/* ---- Generic drawing built only on a device's pixel operations ---------------------------
 * Every call goes through pDevice->pDeviceApi, so a variant's own pixel mapping applies. */
void GUIDRV__NoOpt_DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize,
                              int BitsPerPixel, int BytesPerLine, const U8 *pData, int Diff,
                              const LCD_PIXELINDEX *pTrans);
void GUIDRV__NoOpt_DrawHLine(DEVICE *pDevice, int x0, int y, int x1);
void GUIDRV__NoOpt_DrawVLine(DEVICE *pDevice, int x, int y0, int y1);
void GUIDRV__NoOpt_FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1);
void GUIDRV__NoOpt_XorPixel(DEVICE *pDevice, int x, int y);

/* Index mask of a device: its colour conversion's mask, else from PROP_BITSPERPIXEL, else all. */
LCD_PIXELINDEX GUI__GetIndexMask(DEVICE *pDevice);

/* ---- Drawing entry points of the application (selected layer, clipped to its virtual size) - */
void GUI_SetDrawMode(int DrawMode);   /* returns nothing; see GUI_pContext->DrawMode */
void GUI_SetColorIndex(LCD_PIXELINDEX Index);
void GUI_SetBkColorIndex(LCD_PIXELINDEX Index);
void GUI_SetColor(LCD_COLOR Color);   /* converted through the layer's colour conversion */
void GUI_SetBkColor(LCD_COLOR Color);
void GUI_FillRect(int x0, int y0, int x1, int y1);
void GUI_DrawHLine(int y, int x0, int x1);
void GUI_DrawVLine(int x, int y0, int y1);
void GUI_DrawPixel(int x, int y);
void GUI_Clear(void);                 /* fills the whole virtual area with the background index */

/* Draws a bitmap at (x0, y0) on the selected layer, clipped to its virtual area. Uncompressed
 * palette data (1, 2, 4, 8 bits, no draw method): every palette colour goes through the layer's
 * colour conversion into the translation table, a palette with transparency leaves index 0
 * undrawn, and the device's DrawBitmap draws. Without palette colours the pixel values are the
 * indices. A bitmap with a draw method is handed to that method. */
struct GUI_BITMAP_s;
void GUI_DrawBitmap(const struct GUI_BITMAP_s *pBitmap, int x0, int y0);

#ifdef __cplusplus
}
#endif

#endif
