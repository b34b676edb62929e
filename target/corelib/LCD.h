/*
 * LCD.h: the device model shared by every display driver and every device of a layer's chain:
 * DEVICE, DEVICE_API, PORT_API, RECT16, SETORG_INFO, the property, function, data, display
 * command, cache command and orientation codes, the colour-conversion tables and the
 * per-layer queries. C-compatible (C99 and C++).
 */
#ifndef LCD_H
#define LCD_H

#include "GUI_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Inclusive rectangle of signed 16-bit coordinates. */
typedef struct {
  I16 x0, y0, x1, y1;
} RECT16;

/* Data of CMD_SETORG. */
typedef struct {
  I32 xPos, yPos;
} SETORG_INFO;

/* Colour conversion of a layer: colour to index, index to colour, mask of valid index bits. */
typedef struct {
  LCD_PIXELINDEX (*pfColor2Index)(LCD_COLOR Color);
  LCD_COLOR (*pfIndex2Color)(LCD_PIXELINDEX Index);
  LCD_PIXELINDEX (*pfGetIndexMask)(void);
} LCD_API_COLOR_CONV;

/* Bus functions of the application, 26 pointers. A0 low selects command or register access on
 * most controllers, A0 high data. Counts are numbers of items. */
typedef struct {
  void (*pfWrite8_A0)(U8 Data);                       /*  1 */
  void (*pfWrite8_A1)(U8 Data);                       /*  2 */
  void (*pfWriteM8_A0)(U8 *pData, int NumItems);      /*  3 */
  void (*pfWriteM8_A1)(U8 *pData, int NumItems);      /*  4 */
  U8 (*pfRead8_A0)(void);                             /*  5 */
  U8 (*pfRead8_A1)(void);                             /*  6 */
  void (*pfReadM8_A0)(U8 *pData, int NumItems);       /*  7 */
  void (*pfReadM8_A1)(U8 *pData, int NumItems);       /*  8 */
  void (*pfWrite16_A0)(U16 Data);                     /*  9 */
  void (*pfWrite16_A1)(U16 Data);                     /* 10 */
  void (*pfWriteM16_A0)(U16 *pData, int NumItems);    /* 11 */
  void (*pfWriteM16_A1)(U16 *pData, int NumItems);    /* 12 */
  U16 (*pfRead16_A0)(void);                           /* 13 */
  U16 (*pfRead16_A1)(void);                           /* 14 */
  void (*pfReadM16_A0)(U16 *pData, int NumItems);     /* 15 */
  void (*pfReadM16_A1)(U16 *pData, int NumItems);     /* 16 */
  void (*pfWrite32_A0)(U32 Data);                     /* 17 */
  void (*pfWrite32_A1)(U32 Data);                     /* 18 */
  void (*pfWriteM32_A0)(U32 *pData, int NumItems);    /* 19 */
  void (*pfWriteM32_A1)(U32 *pData, int NumItems);    /* 20 */
  U32 (*pfRead32_A0)(void);                           /* 21 */
  U32 (*pfRead32_A1)(void);                           /* 22 */
  void (*pfReadM32_A0)(U32 *pData, int NumItems);     /* 23 */
  void (*pfReadM32_A1)(U32 *pData, int NumItems);     /* 24 */
  void (*pfSpareEntry)(void);                         /* 25, called by no driver */
  void (*pfFlushBus)(void);                           /* 26, completes a transfer sequence */
} PORT_API;

typedef struct DEVICE DEVICE;
typedef struct DEVICE_API DEVICE_API;

/* Generic function address handed out by GetDevFunc; cast to the code's real signature. */
typedef void (*GUI_DEVFUNC)(void);

/* Operations of a device, in this order. */
struct DEVICE_API {
  I32 DeviceClass; /* 0 for display drivers */
  void (*pfDrawBitmap)(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                       int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans);
  void (*pfDrawHLine)(DEVICE *pDevice, int x0, int y, int x1);
  void (*pfDrawVLine)(DEVICE *pDevice, int x, int y0, int y1);
  void (*pfFillRect)(DEVICE *pDevice, int x0, int y0, int x1, int y1);
  LCD_PIXELINDEX (*pfGetPixelIndex)(DEVICE *pDevice, int x, int y);
  void (*pfSetPixelIndex)(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index);
  void (*pfXorPixel)(DEVICE *pDevice, int x, int y);
  void (*pfSetOrg)(DEVICE *pDevice, int x, int y);
  GUI_DEVFUNC (*pfGetDevFunc)(DEVICE **ppDevice, int Index);
  I32 (*pfGetDevProp)(DEVICE *pDevice, int Index);
  void *(*pfGetDevData)(DEVICE *pDevice, int Index);
  void (*pfGetRect)(DEVICE *pDevice, RECT16 *pRect);
};

/* Device record, owned by the core. Drivers read it and write only pDriverContext. */
struct DEVICE {
  DEVICE *pNext;                          /* next device of the same layer's chain */
  DEVICE *pPrev;                          /* previous device (core only) */
  void *pDriverContext;                   /* the driver's context; null until it creates it */
  const DEVICE_API *pDeviceApi;           /* the device's table */
  const LCD_API_COLOR_CONV *pColorConvApi; /* the layer's colour conversion */
  U16 Flags;                              /* core only */
  int LayerIndex;                         /* first argument of every LCD_X_DisplayDriver call */
};

/* Device classes (DEVICE_API DeviceClass). */
#define DEVICE_CLASS_DRIVER 0  /* display drivers and devices that sit on top of them */
#define DEVICE_CLASS_MEMDEV 1  /* memory devices */

/* GetDevProp codes; -1 answers a code that is not supported. */
#define PROP_XSIZE         1
#define PROP_YSIZE         2
#define PROP_VXSIZE        3
#define PROP_VYSIZE        4
#define PROP_BITSPERPIXEL  8
#define PROP_NUMCOLORS     9
#define PROP_CODE10       10
#define PROP_CODE11       11
#define PROP_MIRROR_X     12
#define PROP_MIRROR_Y     13
#define PROP_SWAP_XY      14

/* GetDevFunc codes; null answers a code that is not supported. */
#define FUNC_READRECT           1
#define FUNC_SETVRAMADDR        9
#define FUNC_SETVSIZE          10  /* void (DEVICE *, int vxSize, int vySize) */
#define FUNC_SETSIZE           11  /* void (DEVICE *, int xSize, int ySize) */
#define FUNC_INIT              12  /* int (DEVICE *), 0 = success */
#define FUNC_CONTROLCACHE      13  /* int (DEVICE *, int Cmd) */
#define FUNC_ON                14  /* void (DEVICE *) */
#define FUNC_OFF               15  /* void (DEVICE *) */
#define FUNC_SETLUTENTRY       16  /* void (DEVICE *, LCD_PIXELINDEX Index, LCD_COLOR Color) */
#define FUNC_REFRESH           23  /* void (DEVICE *) */
#define FUNC_EXIT              48  /* void (DEVICE *) */
#define FUNC_INITORIENTATION  119  /* void (DEVICE *) */

/* Function types of the codes above. */
typedef void (*DEVFUNC_SETSIZE)(DEVICE *pDevice, int xSize, int ySize);
typedef int (*DEVFUNC_INIT)(DEVICE *pDevice);
typedef int (*DEVFUNC_CONTROLCACHE)(DEVICE *pDevice, int Cmd);
typedef void (*DEVFUNC_DEVICE)(DEVICE *pDevice);
typedef void (*DEVFUNC_SETLUTENTRY)(DEVICE *pDevice, LCD_PIXELINDEX Index, LCD_COLOR Color);

/* GetDevData codes. */
#define DATA_MEMDEV 1  /* the memory-device table matching the index width */

/* FUNC_CONTROLCACHE commands. */
#define CACHE_UNLOCK 0
#define CACHE_LOCK   1
#define CACHE_FLUSH  2

/* LCD_X_DisplayDriver commands. */
#define CMD_INIT    1  /* data null; the result is FUNC_INIT's result */
#define CMD_SETORG  3  /* data SETORG_INFO; -1 means not handled */
#define CMD_ON      5
#define CMD_OFF     6

/* Orientation flags; a driver's orientation number is MirrorX + 2 * MirrorY + 4 * SwapXY. */
#define ORIENT_MIRROR_X 1
#define ORIENT_MIRROR_Y 2
#define ORIENT_SWAP_XY  4

/* Draw-mode bits of the drawing context. */
#define LCD_DRAWMODE_NORMAL 0
#define LCD_DRAWMODE_XOR    1
#define LCD_DRAWMODE_TRANS  2
#define GUI_DRAWMODE_NORMAL LCD_DRAWMODE_NORMAL
#define GUI_DRAWMODE_XOR    LCD_DRAWMODE_XOR
#define GUI_DRAWMODE_TRANS  LCD_DRAWMODE_TRANS

/* Application callback for display commands: returns its own result, passed through unchanged. */
int LCD_X_DisplayDriver(unsigned LayerIndex, unsigned Cmd, void *pData);

/* Colour-conversion tables. Colours are 0xAABBGGRR with AA the transparency (0 opaque). */
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_1;      /* black 0, white 1 (luminance >= 128) */
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_2;      /* 4 grey levels, 0 black */
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_4;      /* 16 grey levels, 0 black */
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_8;      /* 256 grey levels, 0 black */
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_M888;   /* index 0xRRGGBB */
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_M8888I; /* index 0xAARRGGBB, AA = 255 - transparency */
/* Direct colour: plain forms keep the colour's order (blue in the high bits), M forms put red
 * in the high bits. 565 and M565 are 16-bit, 666 and M666 18-bit, 888 24-bit indices. */
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_565;
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_M565;
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_666;
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_M666;
extern const LCD_API_COLOR_CONV LCD_API_ColorConv_888;
/* Table of the conversions above: 1, 2, 4, 8 grey; 24 M888; 32 M8888I; null otherwise. */
const LCD_API_COLOR_CONV *LCD_GetColorConvForBpp(int BitsPerPixel);

/* Bit-reversed bytes: LCD_aMirror[b] has bit 7 - i set where b has bit i. */
extern const U8 LCD_aMirror[256];

/* Per-layer queries; they ask the first device of the layer's chain. 0 for a layer without one. */
int LCD_GetMirrorXEx(int LayerIndex);
int LCD_GetMirrorYEx(int LayerIndex);
int LCD_GetSwapXYEx(int LayerIndex);
int LCD_GetBitsPerPixelEx(int LayerIndex);
int LCD_GetXSizeEx(int LayerIndex);
int LCD_GetYSizeEx(int LayerIndex);
int LCD_GetVXSizeEx(int LayerIndex);
int LCD_GetVYSizeEx(int LayerIndex);
/* The same for the selected layer. */
int LCD_GetXSize(void);
int LCD_GetYSize(void);
int LCD_GetVXSize(void);
int LCD_GetVYSize(void);
int LCD_GetBitsPerPixel(void);

#ifdef __cplusplus
}
/* Record sizes the drivers and the application rely on. */
static_assert(sizeof(PORT_API) == 26 * sizeof(void (*)(void)), "PORT_API holds 26 function pointers");
static_assert(sizeof(RECT16) == 8, "RECT16 is four 16-bit values");
static_assert(sizeof(SETORG_INFO) == 8, "SETORG_INFO is two 32-bit values");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PORT_API) == 104, "PORT_API is 104 bytes on the 32-bit target");
static_assert(sizeof(DEVICE_API) == 52, "DEVICE_API is a word and 12 pointers");
#endif
#endif

#endif
