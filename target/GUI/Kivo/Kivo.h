/*
 * Kivo.h: the screen-builder runtime. Generated screens (root infos with create, setup and
 * action items) are created on the core's window manager, laid out from their coordinate
 * rules, told about variable changes, and draw resources from memory or from files.
 * C-compatible (C99 and C++). The records below are the layout the generated data relies on
 * (sizes given for 32-bit targets).
 */
#ifndef KIVO_H
#define KIVO_H

#include "GUI.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A word of the generated records: a number or an address. */
typedef intptr_t KIVO_WORD;

/* Messages of object windows (the core's user range). */
#define KIVO_MSG_GET_DISPOSE  (WM_USER + 0)   /* Data.p: the window's KIVO_DISPOSE */
#define KIVO_MSG_GET_SETUP    (WM_USER + 1)   /* Data.p: its KIVO_SETUP_FUNC */
#define KIVO_MSG_LANG_CHANGED (WM_USER + 2)
#define KIVO_MSG_GET_JOBS     (WM_USER + 3)   /* Data.p: job table, MsgId: number of rows */
#define KIVO_MSG_ROOT_CREATED (WM_USER + 4)
#define KIVO_MSG_QUERY_KEEP   (WM_USER + 5)   /* Data.v bit 0: keep an invisible screen */
#define KIVO_MSG_SET_VALUE    (WM_USER + 6)   /* Data.v: the value */
#define KIVO_MSG_SET_VAR      (WM_USER + 7)   /* Data.p: the KIVO_VAR to select */

#define KIVO_NOTIFICATION_VALUE_CHANGED 5

/* Coordinate rules. */
#define KIVO_MODE_NONE             0
#define KIVO_MODE_DISPLAY_EDGE     1
#define KIVO_MODE_PARENT_EDGE      2
#define KIVO_MODE_BESIDE_OBJECT    3
#define KIVO_MODE_ALIGN_OBJECT     4
#define KIVO_MODE_DISPLAY_CENTRE   5
#define KIVO_MODE_PARENT_CENTRE    6
#define KIVO_MODE_DISPLAY_PERCENT  7
#define KIVO_MODE_PARENT_PERCENT   8

typedef struct {
  I32 Mode;
  I32 Value;
  I32 ObjId;
  I32 Resolved;   /* 1 after the rule was applied; 2 while it is being applied */
} KIVO_COORD;

typedef struct {
  KIVO_COORD Coord[4];   /* x0, y0, x1, y1 */
  I32 xSize, ySize;
  I32 xMin, yMin;
  U8 Flags;              /* bit i: coordinate i resolved */
  U8 aReserved[3];
  I32 IsRoot;
} KIVO_DISPOSE;

typedef WM_HWIN KIVO_CREATE_FUNC(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);

typedef struct {
  KIVO_CREATE_FUNC *pfCreate;
  I32 Id;
  I32 ParentId;          /* 0: the screen window */
  KIVO_DISPOSE Dispose;
} KIVO_CREATE_ITEM;

typedef struct {
  KIVO_WORD Value;
  KIVO_WORD Aux;
  const void *Ptr;
} KIVO_PARA;

typedef struct {
  I32 Id;
  U32 Command;
  KIVO_PARA aPara[6];
} KIVO_SETUP_ITEM;

typedef int KIVO_SETUP_FUNC(const KIVO_SETUP_ITEM *pSetup, WM_HWIN hWin);

struct KIVO_ACTION_ITEM;
typedef void KIVO_SLOT_FUNC(const struct KIVO_ACTION_ITEM *pAction, WM_HWIN hScreen, WM_MESSAGE *pMsg,
                            int *pResult);
typedef struct KIVO_ACTION_ITEM {
  I32 IdSrc;
  I32 Code;
  I32 IdTarget;
  I32 Job;
  KIVO_SLOT_FUNC *pfSlot;
  KIVO_PARA aPara[6];
  U32 Flags;
} KIVO_ACTION_ITEM;

/* Job functions and job tables (actions). */
typedef int KIVO_JOB_FUNC(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int ScreenIndex);
typedef struct {
  I32 Job;
  KIVO_JOB_FUNC *pfJob;
  I32 TargetFlag;
} KIVO_JOB;

typedef struct {
  I32 Id;                 /* lookups compare the low 16 bits */
  const KIVO_CREATE_ITEM *aCreate;
  I32 NumCreate;
  const KIVO_SETUP_ITEM *aSetup;
  I32 NumSetup;
  const KIVO_ACTION_ITEM *aAction;
  I32 NumActions;
  const void *pVoid;      /* the screen's generated callback (WM_CALLBACK *) or null: its
                           * window hands it every message it does not answer itself */
  WM_HWIN hWin;           /* written by the runtime */
} KIVO_ROOT_INFO;

typedef struct {
  U16 Id;
  U8 Changed;
  U8 Reserved;
  I32 Value;
} KIVO_VAR;

/* A resource that can be drawn at a position. */
struct KIVO_DRAW;
typedef void KIVO_DRAW_FUNC(const struct KIVO_DRAW *pDraw, int x, int y);
typedef struct KIVO_DRAW {
  KIVO_DRAW_FUNC *pfDraw;
  const void *pData;
  I32 xSize, ySize;
} KIVO_DRAW;

/* Image resource: file name (below the image folder) or null, and the data in memory. */
typedef struct {
  const char *pFileName;
  const void *pData;
} KIVO_RES_IMAGE;

/* Text resource of one language: file name (below the text folder) or null, data in memory
 * and its size in bytes. */
typedef struct {
  const char *pFileName;
  const void *pData;
  U32 NumBytes;
} KIVO_RES_TEXT;
typedef struct {
  const KIVO_RES_TEXT *aRes;
  int NumLanguages;
} KIVO_TEXT_INIT;

/* Font resource (the layout of a setup item): two words not used here, IsExternal, pointer:
 * the font data in memory, or for an external font a KIVO_FONT_FILE; then the size of the
 * font data in memory in bytes (group 0 Ptr of a setup item), 0 when it is not known.
 * With a size, nothing outside it is read, and the record itself is the font's handle: it
 * must stay as long as the font is used (generated records do). Without one, the type
 * trailer must follow the last character's data at once. */
typedef struct {
  KIVO_WORD aUnused[2];
  KIVO_WORD IsExternal;
  const void *pData;
  KIVO_WORD NumBytes;
} KIVO_RES_FONT;
typedef struct {
  const char *pFileName;
  void *hFile;            /* 0 until first opened */
} KIVO_FONT_FILE;

/* ---- Generated lists (KIVO_SetData installs them) ---- */
extern KIVO_ROOT_INFO **KIVO_ppRootList;
extern int KIVO_NumScreens;
extern KIVO_VAR *KIVO_paVarList;
extern int KIVO_NumVars;

#define KIVO_RESOURCE_PATH_SIZE 256

/* ---- Runtime core ---- */
void KIVO_Init(void);
void KIVO_SetpfInitFS(void (*pfInitFS)(void));
void KIVO_SetpfInitText(void (*pfInitText)(void));
int KIVO_InitResourcePath(const char *pRoot);   /* 0 on success, 1 when it does not fit */
const char *KIVO_GetResourcePath(void);
WM_HWIN KIVO_CreateRoot(KIVO_ROOT_INFO *pRootInfo, WM_HWIN hParent);
int KIVO_Dispose(WM_HWIN hWin);
int KIVO__DisposeObject(WM_HWIN hWin, int Index);
KIVO_DISPOSE *KIVO__GetDispose(WM_HWIN hWin);
/* The descendant of hTop with the id, the answer of WM_GetDialogItem, found through the index
 * of objects by id that every screen keeps from its creation to its deletion. */
WM_HWIN KIVO__GetObject(WM_HWIN hTop, int Id);
int KIVO_SetPos(WM_HWIN hWin, int x, int y);
int KIVO_GetOpponent(int Index);
void KIVO_DragCoord(const KIVO_DISPOSE *pStart, KIVO_DISPOSE *pDispose, int Index, int Delta);
void KIVO_MoveDispose(const KIVO_DISPOSE *pStart, KIVO_DISPOSE *pDispose, int dx, int dy);
int KIVO_IsValid(WM_HWIN hWin);
int KIVO_IsRoot(WM_HWIN hWin);
WM_HWIN KIVO_GetRoot(WM_HWIN hWin);
KIVO_ROOT_INFO *KIVO_GetRootInfo(WM_HWIN hWin, int *pIndex);
KIVO_ROOT_INFO *KIVO_GetRootInfoByRootId(int Id);
KIVO_ROOT_INFO *KIVO_GetRootInfoByIndex(int Index);
KIVO_ROOT_INFO *KIVO_GetCurrentRootInfo(WM_HWIN hWin);
WM_HWIN KIVO_GetVarWin(void);
KIVO_VAR *KIVO_GetVar(int Id);
I32 KIVO_GetVarData(int Id);
int KIVO_SetVarData(int Id, I32 Value);
void KIVO_Exec(void);
int KIVO_TextInitMem(const KIVO_TEXT_INIT *pText);
int KIVO_TextInitExt(const KIVO_TEXT_INIT *pText);
const GUI_XBF_TYPE *KIVO_GetFileType(int Type);
void KIVO_SetStreamedBitmap(KIVO_DRAW *pDraw, const KIVO_RES_IMAGE *pRes, GUI_BITMAPSTREAM_INFO *pInfo);
void KIVO_SetStreamedBitmap_HR(KIVO_DRAW *pDraw, const KIVO_RES_IMAGE *pRes, GUI_BITMAPSTREAM_INFO *pInfo);
void KIVO_DrawStreamedBitmapINT(const KIVO_DRAW *pDraw, int x, int y);
void KIVO_DrawStreamedBitmapINT_HR(const KIVO_DRAW *pDraw, int x, int y);
void KIVO_DrawObject(const KIVO_DRAW *pDraw, const GUI_RECT *pRect, int Align, int x, int y);
void KIVO_DrawObjectAt(const KIVO_DRAW *pDraw, int x, int y);

/* ---- Resource and file access ---- */
typedef struct {
  void *(*pfOpen)(const char *pPath);
  int (*pfSeek)(void *hFile, U32 Pos);
  U32 (*pfRead)(void *hFile, void *pBuffer, U32 NumBytes);
  void (*pfClose)(void *hFile);
  U32 (*pfSize)(void *hFile);
} KIVO_FILE_API;

typedef int KIVO_GET_DATA_FILE_FUNC(void *hFile, void *pBuffer, unsigned NumBytes, U32 Off);
typedef struct {
  GUI_GET_DATA_FUNC *pfGetDataFixed;      /* at most KIVO_FIXED_BUFFER_SIZE per call */
  GUI_GET_DATA_FUNC *pfGetDataImage;
  GUI_XBF_GET_DATA_FUNC *pfGetDataFont;
  KIVO_GET_DATA_FILE_FUNC *pfGetDataFile;
  void *(*pfOpenFont)(const char *pName);
  void *(*pfOpenImage)(const char *pName);
  void *(*pfOpenText)(const char *pName);
  void (*pfClose)(void *hFile);
  U32 (*pfSize)(void *hFile);
} KIVO_FILE_ACCESS;

typedef struct {
  GUI_GET_DATA_FUNC *pfGetDataImage;
  GUI_XBF_GET_DATA_FUNC *pfGetDataFont;
  KIVO_GET_DATA_FILE_FUNC *pfGetDataFile;
} KIVO_MEM_ACCESS;

#define KIVO_FIXED_BUFFER_SIZE 2048

void KIVO_SetFileAccess(const KIVO_FILE_API *pInterface);
const KIVO_FILE_ACCESS *KIVO_GetFileAccess(void);
const KIVO_MEM_ACCESS *KIVO_GetMemAccess(void);
int KIVO_MakeFont(const KIVO_RES_FONT *pRes, GUI_FONT *pFont, GUI_XBF_DATA *pXBF);
int KIVO_GetStreamedBitmapInfoEXT(const KIVO_DRAW *pDraw, GUI_BITMAPSTREAM_INFO *pInfo);
void KIVO_DrawStreamedBitmapEXT(const KIVO_DRAW *pDraw, int x, int y);
void KIVO_DrawStreamedBitmapEXT_HR(const KIVO_DRAW *pDraw, int x, int y);
/* Path of Name in sub-folder pFolder of the resource path into pBuf (KIVO_RESOURCE_PATH_SIZE
 * bytes); 0 on success, 1 when it does not fit or the name is empty. */
int KIVO__MakePath(char *pBuf, const char *pFolder, const char *pName);

/* ---- Box object ---- */
typedef struct {
  U16 Pos;                /* 0 ... 0xFFFF across the box */
  U32 Color;              /* ARGB, 0xFF opaque */
} KIVO_GRADIENT_POINT;

#define KIVO_BOX_NO_COLOR 0xABCDEF
#define KIVO_BOX_EXTRA_SIZE 112

WM_HWIN WM_OBJECT_BOX_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
int WM_OBJECT_BOX_Setup(WM_HWIN hWin, const KIVO_SETUP_ITEM *pSetup);

/* ---- Switch object ---- */
WM_HWIN WM_OBJECT_SWITCH_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
int WM_OBJECT_SWITCH_Setup(WM_HWIN hWin, const KIVO_SETUP_ITEM *pSetup);

#ifdef __cplusplus
}
#endif

#include "Kivo_Action.h"

#endif
