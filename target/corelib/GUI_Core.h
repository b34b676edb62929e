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
U32 GUI_ALLOC_GetNumUsedBytes(void); /* bytes of the blocks not yet freed */
U32 GUI_ALLOC_GetPeakBytes(int Reset); /* most bytes in use at once; Reset: start again from now */

#ifdef __cplusplus
/* Bytes of a block of a times b times c bytes, worked out in 64 bits: 0 (refuse it) when a
 * factor is not positive or the product exceeds 2^31 - 1 bytes (every offset into the block
 * then fits a signed 32-bit value). The driver cores size their buffers with it. */
static inline GUI_ALLOC_DATATYPE GUI__BlockBytes(long long a, long long b = 1, long long c = 1) {
  const long long kMax = 0x7FFFFFFFLL;
  if (a <= 0 || b <= 0 || c <= 0 || a > kMax || b > kMax || c > kMax || a * b > kMax || a * b * c > kMax) {
    return 0;
  }
  return GUI_ALLOC_DATATYPE(a * b * c);
}
/* Sizes a driver core can serve: rectangles (RECT16) hold signed 16-bit coordinates, so
 * visible sizes are 1 to 32767 and virtual sizes 0 (not set) to 32767. */
static inline bool GUI__SizesFit(int xSize, int ySize, int vxSize, int vySize) {
  return xSize > 0 && ySize > 0 && xSize <= 0x7FFF && ySize <= 0x7FFF && vxSize >= 0 && vySize >= 0 &&
         vxSize <= 0x7FFF && vySize <= 0x7FFF;
}
#endif

/* ---- Fill and copy routines (replaceable) ------------------------------------------------ */
extern void *(*GUI__pfMemset)(void *pDest, int Fill, size_t NumBytes);
extern void *(*GUI__pfMemcpy)(void *pDest, const void *pSrc, size_t NumBytes);
void GUI__memset16(U16 *pDest, U16 Fill, int NumItems);

/* Little-endian readers; they advance *ppData past what they read. */
U16 GUI__Read16(const U8 **ppData);
U32 GUI__Read32(const U8 **ppData);

/* ---- Rectangles ------------------------------------------------------------------------- */
/* Inclusive rectangle of signed 16-bit coordinates (the layout of RECT16). */
typedef struct {
  I16 x0, y0, x1, y1;
} GUI_RECT;
typedef GUI_RECT LCD_RECT;

/* ---- Drawing context ---------------------------------------------------------------------
 * Coordinates: "screen" coordinates are those of the layer (a memory device covers a rectangle
 * of them). The GUI_ drawing functions take window coordinates and add the window offset
 * (xOff, yOff); the LCD_ and GL_ functions take screen coordinates. Every drawing function
 * draws on the draw device (GUI__GetDrawDevice) and never outside ClipRect nor outside the draw
 * device's own rectangle (GetRect). */
struct GUI_FONT;
typedef I32 GUI_MEMDEV_Handle;

typedef struct {
  U8 DrawMode;                        /* bit 0 XOR, bit 1 transparent */
  LCD_PIXELINDEX *LCD_pColorIndex;    /* current colour index */
  LCD_PIXELINDEX *LCD_pBkColorIndex;  /* current background index */
  LCD_PIXELINDEX ColorIndex;          /* storage the two pointers point to by default */
  LCD_PIXELINDEX BkColorIndex;
  LCD_COLOR Color;                    /* colours the indices were converted from */
  LCD_COLOR BkColor;
  int SelLayer;                       /* layer the drawing functions draw on */
  GUI_RECT ClipRect;                  /* screen coordinates; set by layer and device selection */
  I32 xOff, yOff;                     /* window offset added by the GUI_ functions */
  GUI_MEMDEV_Handle hDevData;         /* selected memory device, 0 for the layer */
  DEVICE *pDevice;                    /* its device; null: the first device of the layer */
  const struct GUI_FONT *pAFont;      /* current font (null: no text is drawn) */
  I32 DispPosX, DispPosY;             /* text position, screen coordinates */
  I32 LBorder;                        /* x where a new text line starts, screen coordinates */
  U8 TextMode;                        /* GUI_TM_ bits, used as the draw mode of text */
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
/* The layer's driver: its first device of class DEVICE_CLASS_DRIVER; a chain without one (a
 * layer whose display is a memory device) gives its last device; null without devices. */
DEVICE *GUI_DEVICE__GetpDriver(int LayerIndex);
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

/* Exit hooks: GUI_Exit calls every registered hook once, the last registered first, before it
 * exits the layers, and forgets them. The record must live until then; registering a record
 * already registered does nothing. */
typedef struct GUI_REGISTER_EXIT GUI_REGISTER_EXIT;
struct GUI_REGISTER_EXIT {
  void (*pfVoid)(void);
  GUI_REGISTER_EXIT *pNext;
};
void GUI__RegisterExit(GUI_REGISTER_EXIT *pRegisterExit);

/* Text encoding: this core decodes text as UTF-8 always (Shift-JIS for _SJIS fonts); the call
 * is accepted for the applications that make it. */
void GUI_UC_SetEncodeUTF8(void);

/* ---- Memory-device tables handed out by drivers (GetDevData code 1) ---------------------- */
extern const DEVICE_API GUI_MEMDEV_DEVICE_1;
extern const DEVICE_API GUI_MEMDEV_DEVICE_8;
extern const DEVICE_API GUI_MEMDEV_DEVICE_16;
extern const DEVICE_API GUI_MEMDEV_DEVICE_32;

/* A memory device: a plain pixel buffer at 1, 8, 16 or 32 bits per pixel, drawn through one of
 * the tables above. Its context is created here; the device is not linked into a layer.
 * CreateDeviceAt places the buffer at (x0, y0) of the screen: the device then answers for the
 * rectangle x0 ... x0 + xSize - 1, y0 ... y0 + ySize - 1 (GetRect) and ignores the rest. */
DEVICE *GUI_MEMDEV_CreateDevice(int xSize, int ySize, int BitsPerPixel,
                                const LCD_API_COLOR_CONV *pColorConvApi); /* null on failure */
DEVICE *GUI_MEMDEV_CreateDeviceAt(int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                                  const LCD_API_COLOR_CONV *pColorConvApi, int LayerIndex);
void GUI_MEMDEV_DeleteDevice(DEVICE *pDevice);

/* Context of such a device (pDriverContext). */
typedef struct {
  I32 xSize, ySize, vxSize, vySize;
  I32 BitsPerPixel;
  I32 BytesPerLine;
  U8 *pData;
  I32 x0, y0;               /* screen position of pixel (0, 0) of the buffer */
} GUI_MEMDEV_CONTEXT;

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

/* ---- Drawing entry points of the application ---------------------------------------------
 * GUI_ functions: window coordinates; LCD_ and GL_ functions: screen coordinates. All draw on
 * the draw device, clipped to the context's clip rectangle and the device's rectangle. */
void GUI_SetDrawMode(int DrawMode);   /* see GUI_pContext->DrawMode */
int GUI_GetDrawMode(void);
void GUI_SetColorIndex(LCD_PIXELINDEX Index);
void GUI_SetBkColorIndex(LCD_PIXELINDEX Index);
void GUI_SetColor(LCD_COLOR Color);   /* converted through the draw device's colour conversion */
void GUI_SetBkColor(LCD_COLOR Color);
LCD_COLOR GUI_GetColor(void);         /* the colour last set (by GUI_SetColor) */
LCD_COLOR GUI_GetBkColor(void);
LCD_PIXELINDEX GUI_GetColorIndex(void);
LCD_PIXELINDEX GUI_GetBkColorIndex(void);
void GUI_FillRect(int x0, int y0, int x1, int y1);
void GUI_FillRectEx(const GUI_RECT *pRect);  /* null is ignored */
void GUI_DrawHLine(int y, int x0, int x1);
void GUI_DrawVLine(int x, int y0, int y1);
void GUI_DrawPixel(int x, int y);
void GUI_Clear(void);                 /* fills the clip rectangle with the background index */

void LCD_FillRect(int x0, int y0, int x1, int y1);
void LCD_DrawHLine(int x0, int y, int x1);
void LCD_DrawVLine(int x, int y0, int y1);
void LCD_DrawPixel(int x, int y);
void LCD_SetPixelIndex(int x, int y, LCD_PIXELINDEX Index);
LCD_PIXELINDEX LCD_GetPixelIndex(int x, int y);   /* 0 outside the draw device */

/* Clip rectangle in screen coordinates; null: the whole draw device. */
void GUI_SetClipRect(const GUI_RECT *pRect);
void LCD_SetClipRectMax(void);        /* the draw device's rectangle */

/* Where drawing goes: the selected memory device's device, else the first device of the
 * selected layer (null when the layer has none). */
DEVICE *GUI__GetDrawDevice(void);
/* The draw device's rectangle (GetRect); 0, 0, -1, -1 without one. */
void GUI__GetDeviceRect(DEVICE *pDevice, GUI_RECT *pRect);
/* Clips the inclusive rectangle to the clip rectangle and to the device's rectangle; 0 when
 * nothing is left. */
int GUI__ClipToDevice(DEVICE *pDevice, int *px0, int *py0, int *px1, int *py1);
/* Converts the context's colour and background colour again through the draw device's
 * conversion (after the draw device changed). */
void GUI__UpdateColorIndices(void);

/* Draws a bitmap at (x0, y0) (GUI_: window, GL_: screen coordinates). Uncompressed palette data
 * (1, 2, 4, 8 bits, no draw method): every palette colour goes through the draw device's colour
 * conversion into the translation table, a palette with transparency leaves index 0 undrawn,
 * and the device's DrawBitmap draws. Without palette colours the pixel values are the indices.
 * A bitmap with a draw method is handed to that method (at screen coordinates). */
struct GUI_BITMAP_s;
void GUI_DrawBitmap(const struct GUI_BITMAP_s *pBitmap, int x0, int y0);
void GL_DrawBitmap(const struct GUI_BITMAP_s *pBitmap, int x0, int y0);

/* Preserve transparency: while set, 32-bit pixels with alpha drawn onto a 32-bit device are
 * stored with their alpha (0 transparent ... 255 opaque in bits 24-31) instead of blended. */
extern U8 GUI__PreserveTrans;
int GUI_PreserveTrans(int OnOff);     /* returns the previous state */

/* ---- Text ---------------------------------------------------------------------------------
 * Text is UTF-8 (Shift-JIS for a font of a _SJIS type); '\n' starts a new line at the left
 * border, one font distance lower. Positions are window coordinates. Each line is drawn
 * character by character through the hook GUI__pfDrawCharEXT: it is called once per character
 * of the line with HasNext (1 when another character of the line follows) and the address of
 * the text pointer, reads what it draws with GUI_UC__GetCharCodeInc and returns the code it
 * drew. The default, GUI__DrawCharEXT, reads one character and draws it with the current
 * font's pfDispChar. */
#define GUI_TM_NORMAL LCD_DRAWMODE_NORMAL
#define GUI_TM_XOR    LCD_DRAWMODE_XOR
#define GUI_TM_TRANS  LCD_DRAWMODE_TRANS

const struct GUI_FONT *GUI_SetFont(const struct GUI_FONT *pFont);  /* returns the previous one */
const struct GUI_FONT *GUI_GetFont(void);
int GUI_SetTextMode(int TextMode);                                 /* returns the previous one */
void GUI_GotoXY(int x, int y);                                     /* also sets the left border */
int GUI_GetDispPosX(void);
int GUI_GetDispPosY(void);
void GUI_DispChar(U16 c);
void GUI_DispCharAt(U16 c, int x, int y);
void GUI_DispString(const char *s);                                /* null is ignored */
void GUI_DispStringAt(const char *s, int x, int y);
int GUI_GetCharDistX(U16 c);
int GUI_GetStringDistX(const char *s);                             /* up to the first '\n' */
int GUI_GetFontDistY(void);
int GUI_GetFontSizeY(void);

typedef U16 GUI_DRAWCHAR_EXT_FUNC(int HasNext, const char **ps);
extern GUI_DRAWCHAR_EXT_FUNC *GUI__pfDrawCharEXT;
U16 GUI__DrawCharEXT(int HasNext, const char **ps);
/* Decodes the character at *ps (in the current font's encoding) and advances *ps past it; a
 * terminating 0 is returned and not passed. Malformed UTF-8 gives 0xFFFD for its first byte,
 * characters above U+FFFF give 0xFFFD for the whole sequence. */
U16 GUI_UC__GetCharCodeInc(const char **ps);
/* Number of characters in the first NumBytes bytes of s (stopping at a 0). */
int GUI_UC__NumChars(const char *s, int NumBytes);

/* ---- Colour mixing and arithmetic -------------------------------------------------------
 * GUI__pfMixColors(Color, BkColor, Intens): every byte of the two 32-bit values (so colours
 * and 32-bit indices alike) mixed as (c * Intens + bk * (255 - Intens) + 127) / 255; Intens
 * 255 gives Color, 0 BkColor. Replaceable. */
typedef LCD_COLOR GUI_MIXCOLORS_FUNC(LCD_COLOR Color, LCD_COLOR BkColor, U8 Intens);
extern GUI_MIXCOLORS_FUNC *GUI__pfMixColors;
LCD_COLOR GUI__MixColors(LCD_COLOR Color, LCD_COLOR BkColor, U8 Intens);
/* a / r rounded to the nearest integer, halves away from zero; 0 when r is 0. */
I32 GUI__DivideRound32(I32 a, I32 r);

/* ---- Colour convention --------------------------------------------------------------------
 * LCD_COLOR is 0xTTBBGGRR: red in the low byte, TT the transparency (0 opaque, 255 invisible).
 * The screen runtime and the 32-bit memory devices speak ARGB: 0xAARRGGBB with AA the alpha,
 * 0xFF opaque. These two convert between them, and every module converts with them. */
LCD_COLOR GUI_ARGB2Color(U32 Argb);
U32 GUI_Color2ARGB(LCD_COLOR Color);

/* ---- Alpha blending and gradients ----------------------------------------------------------
 * While alpha blending is on, GUI_FillRect, GUI_Clear and the gradients blend a colour with
 * transparency TT over the pixels underneath (weight 255 - TT) instead of replacing them; a
 * colour with TT 0 is drawn as always, TT 255 draws nothing. */
int GUI_EnableAlpha(int OnOff);       /* returns the previous state */
int GUI__IsAlphaEnabled(void);
/* Screen-coordinate fill of one colour, clipped, blended by its transparency while alpha
 * blending is on. */
void GUI__FillRectColor(int x0, int y0, int x1, int y1, LCD_COLOR Color);
/* Gradients (window coordinates): H runs from Color0 at x0 to Color1 at x1 over rows y0 ... y1,
 * V from y0 to y1 over columns x0 ... x1. Each channel (transparency too) at position i of n + 1
 * steps is c0 + (c1 - c0) * i / n, rounded to the nearest (halves away from c0). */
void GUI_DrawGradientH(int x0, int y0, int x1, int y1, LCD_COLOR Color0, LCD_COLOR Color1);
void GUI_DrawGradientV(int x0, int y0, int x1, int y1, LCD_COLOR Color0, LCD_COLOR Color1);

/* ---- Memory devices by handle -------------------------------------------------------------
 * A memory device covers the screen rectangle (x0, y0, XSize, YSize) with a pixel buffer of
 * one of the GUI_MEMDEV_DEVICE_ tables' depths (1, 8, 16, 32 bits per pixel), cleared to 0 on
 * creation. While selected, all drawing goes to it (in screen coordinates) and the clip
 * rectangle is its rectangle; the colours are converted through its colour conversion. Its
 * pixel buffer never moves: GUI_MEMDEV_GetDataPtr stays valid until the device is deleted.
 * 32-bit pixels: blue bits 0-7, green 8-15, red 16-23, alpha 24-31 (0 transparent). The handle
 * names a block holding a GUI_MEMDEV record. */
#define GUI_MEMDEV_HASTRANS 0        /* Write skips pixels of index 0 (32 bits: blends by alpha) */
#define GUI_MEMDEV_NOTRANS  (1 << 0) /* Write copies every pixel */

typedef struct {
  I32 x0, y0, XSize, YSize;
  I32 BitsPerPixel, BytesPerLine;
  I32 Flags;
  U8 *pData;               /* first pixel of the top row; rows of BytesPerLine bytes */
  DEVICE *pDevice;         /* the device drawing goes to while this one is selected */
} GUI_MEMDEV;

/* pDeviceApi is one of GUI_MEMDEV_DEVICE_1/_8/_16/_32; pColorConvApi converts its indices.
 * 0 on failure (bad size or table, no memory). */
GUI_MEMDEV_Handle GUI_MEMDEV_CreateFixed(int x0, int y0, int xSize, int ySize, int Flags,
                                         const DEVICE_API *pDeviceApi,
                                         const LCD_API_COLOR_CONV *pColorConvApi);
/* 32 bits per pixel with LCD_API_ColorConv_M888 (colour 0 is index 0, fully transparent),
 * GUI_MEMDEV_NOTRANS. */
GUI_MEMDEV_Handle GUI_MEMDEV_CreateFixed32(int x0, int y0, int xSize, int ySize);
/* The depth and colour conversion of the selected layer's display (GetDevData code 1),
 * GUI_MEMDEV_HASTRANS. */
GUI_MEMDEV_Handle GUI_MEMDEV_Create(int x0, int y0, int xSize, int ySize);
void GUI_MEMDEV_Delete(GUI_MEMDEV_Handle hMem);              /* deselects it first; 0 ignored */
GUI_MEMDEV_Handle GUI_MEMDEV_Select(GUI_MEMDEV_Handle hMem); /* 0: the layer; returns previous */
GUI_MEMDEV_Handle GUI_MEMDEV_GetSelected(void);
/* Draws the device's pixels at its own position (WriteAt: at (x, y)) onto the draw device that
 * is selected at the call (the layer when hMem itself is selected), clipped as all drawing. */
void GUI_MEMDEV_Write(GUI_MEMDEV_Handle hMem);
void GUI_MEMDEV_WriteAt(GUI_MEMDEV_Handle hMem, int x, int y);
void GUI_MEMDEV_CopyToLCD(GUI_MEMDEV_Handle hMem);   /* onto the layer, whatever is selected */
/* Fills the device with the layer's display content under its rectangle (parts outside the
 * display keep their pixels). */
void GUI_MEMDEV_CopyFromLCD(GUI_MEMDEV_Handle hMem);
void *GUI_MEMDEV_GetDataPtr(GUI_MEMDEV_Handle hMem);  /* null for 0 */
int GUI_MEMDEV_GetXSize(GUI_MEMDEV_Handle hMem);      /* 0 for 0 */
int GUI_MEMDEV_GetYSize(GUI_MEMDEV_Handle hMem);
int GUI_MEMDEV_GetXPos(GUI_MEMDEV_Handle hMem);
int GUI_MEMDEV_GetYPos(GUI_MEMDEV_Handle hMem);
int GUI_MEMDEV_GetBitsPerPixel(GUI_MEMDEV_Handle hMem);
int GUI_MEMDEV_GetBytesPerLine(GUI_MEMDEV_Handle hMem);
void GUI_MEMDEV_SetOrg(GUI_MEMDEV_Handle hMem, int x0, int y0);  /* moves its rectangle */
/* The device record behind a handle (not locked: valid until the handle is next unlocked or
 * freed); null for a handle that is not a memory device. */
GUI_MEMDEV *GUI_MEMDEV__GetRecord(GUI_MEMDEV_Handle hMem);

#ifdef __cplusplus
}
#endif

#endif
