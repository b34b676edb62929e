/*
 * WM.h: the window manager of the stand-in core. C-compatible (C99 and C++).
 *
 * Windows are blocks of the core allocator named by handles; each has a rectangle in screen
 * coordinates, a parent (the desktop window at the top), children in z-order (the last child
 * is on top), a callback that receives messages, an id, optional extra bytes, and a static
 * memory device that holds its painted content while an effect runs. Painting happens in the
 * execution loop (WM_Exec, GUI_Exec): invalid visible windows are sent WM_PAINT, parents before
 * children, with drawing set to the window (origin and clip). WM_Deactivate stops painting and
 * window clipping until WM_Activate, so effects can write whole frames to the display.
 */
#ifndef WM_H
#define WM_H

#include "GUI_Core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef I32 WM_HWIN;   /* 0 = none */
typedef WM_HWIN WM_HMEM;

/* Messages. Numbers from WM_USER up belong to the application and its runtime. */
#define WM_CREATE          1   /* sent once after creation */
#define WM_MOVE            3
#define WM_SIZE            6
#define WM_DELETE         11   /* sent before a window and its record go */
#define WM_PAINT          15   /* Data.p: the invalid rectangle (GUI_RECT *), screen coordinates */
#define WM_GET_ID         21   /* answer in Data.v */
#define WM_SET_ID         22   /* Data.v: the new id */
#define WM_INIT_DIALOG    29
#define WM_NOTIFY_PARENT  38   /* Data.v: notification code, hWinSrc: the sender */
#define WM_GET_VALUE      54   /* answer in Data.v */
#define WM_USER         1024

/* Create flags and status bits. */
#define WM_CF_HASTRANS   (1 << 0)   /* does not cover what lies beneath */
#define WM_CF_SHOW       (1 << 1)   /* visible from the start */
/* Further style bits are kept in the status as given (WM_GetStatus), for widget kinds and the
 * screen runtime: 0x800000 marks an object window of a generated screen. */
#define WM_CF_OBJECT     0x800000

typedef struct WM_MESSAGE WM_MESSAGE;
struct WM_MESSAGE {
  int MsgId;
  WM_HWIN hWin;
  WM_HWIN hWinSrc;
  union {
    const void *p;
    int v;
  } Data;
};

typedef void WM_CALLBACK(WM_MESSAGE *pMsg);

/* The desktop of layer 0: created on first use with the size of the layer's area. */
WM_HWIN WM_GetDesktopWindow(void);
/* x0, y0 relative to the parent (0: the desktop); sends WM_CREATE; 0 on failure (also for a
 * rectangle beyond the 16-bit coordinate range). The extra
 * bytes are zeroed and reached through WM_GetUserData / WM_SetUserData. */
WM_HWIN WM_CreateWindowAsChild(int x0, int y0, int xSize, int ySize, WM_HWIN hParent, U32 Style,
                               WM_CALLBACK *cb, int NumExtraBytes);
WM_HWIN WM_CreateWindow(int x0, int y0, int xSize, int ySize, U32 Style, WM_CALLBACK *cb,
                        int NumExtraBytes);
/* Deletes the window and its descendants (children first), each after WM_DELETE; the area it
 * covered is invalidated. The desktop is not deleted (WM_Exit frees it). */
void WM_DeleteWindow(WM_HWIN hWin);
int WM_IsWindow(WM_HWIN hWin);

void WM_ShowWindow(WM_HWIN hWin);
void WM_HideWindow(WM_HWIN hWin);
int WM_IsVisible(WM_HWIN hWin);        /* the window and all its ancestors are visible */

void WM_InvalidateWindow(WM_HWIN hWin);
void WM_InvalidateRect(WM_HWIN hWin, const GUI_RECT *pRect);  /* screen coordinates */
void WM_ValidateWindow(WM_HWIN hWin);
int WM_IsInvalid(WM_HWIN hWin);        /* the window has an invalid area */

/* Window manager on (default) or off. Off: WM_Exec paints nothing, and drawing uses screen
 * coordinates over the whole draw device (clip and offset are restored by WM_Activate). Calls
 * nest. */
void WM_Deactivate(void);
void WM_Activate(void);
int WM_IsActive(void);
/* Paints every invalid visible window; returns 1 when it painted anything. */
int WM_Exec(void);

/* Geometry (screen coordinates). */
int WM_GetWindowOrgX(WM_HWIN hWin);
int WM_GetWindowOrgY(WM_HWIN hWin);
int WM_GetWindowSizeX(WM_HWIN hWin);
int WM_GetWindowSizeY(WM_HWIN hWin);
void WM_GetWindowRectEx(WM_HWIN hWin, GUI_RECT *pRect);
void WM_SetSize(WM_HWIN hWin, int xSize, int ySize);
void WM_MoveTo(WM_HWIN hWin, int x, int y);          /* relative to the parent */
/* Sets the window's rectangle (screen coordinates, inclusive; x1 < x0 is empty): its
 * descendants move with its top left corner. Old and new areas are invalidated. */
void WM__SetWindowRect(WM_HWIN hWin, int x0, int y0, int x1, int y1);

/* Tree. */
WM_HWIN WM_GetParent(WM_HWIN hWin);
WM_HWIN WM_GetFirstChild(WM_HWIN hWin);
WM_HWIN WM_GetNextSibling(WM_HWIN hWin);

/* Messages. */
void WM_SendMessage(WM_HWIN hWin, WM_MESSAGE *pMsg);
void WM_SendMessageNoPara(WM_HWIN hWin, int MsgId);
void WM_DefaultProc(WM_MESSAGE *pMsg);  /* answers WM_GET_ID / WM_SET_ID from the record */
WM_CALLBACK *WM_SetCallback(WM_HWIN hWin, WM_CALLBACK *cb);  /* returns the previous one */
int WM_GetId(WM_HWIN hWin);             /* asks the window (WM_GET_ID) */
void WM_SetId(WM_HWIN hWin, int Id);
int WM_GetUserData(WM_HWIN hWin, void *pDest, int NumBytes);      /* bytes copied */
/* Address of the extra bytes (null without any): valid until the window is deleted, since
 * window records are never locked and so never move. */
void *WM__GetExtraPtr(WM_HWIN hWin);
int WM__GetNumExtraBytes(WM_HWIN hWin);
WM_CALLBACK *WM__GetCallback(WM_HWIN hWin);
int WM_SetUserData(WM_HWIN hWin, const void *pSrc, int NumBytes);

/* Selects the window for drawing: the context's window offset becomes its origin and the clip
 * rectangle its visible part (0: the whole draw device, offset 0); returns the previous one. */
WM_HWIN WM_SelectWindow(WM_HWIN hWin);
WM_HWIN WM_GetActiveWindow(void);

/* Static memory device of a window (a memory-device handle, 0 = none); owned by the window:
 * freed with it, or when replaced. */
GUI_MEMDEV_Handle WM__GetStaticDevice(WM_HWIN hWin);
void WM__SetStaticDevice(WM_HWIN hWin, GUI_MEMDEV_Handle hMem);

/* Paints hWin and its visible descendants onto the draw device as it is (a memory device, for
 * static devices), each clipped to its visible part within the current clip rectangle, hWin
 * even when it is hidden; the context's clip and offset are kept. */
void WM__PaintTree(WM_HWIN hWin);
/* Colour a desktop without callback paints itself with (0). */
void WM_SetDesktopColor(LCD_COLOR Color);

/* Status: the style bits given at creation, WM_CF_SHOW and WM_CF_HASTRANS as they are now. */
U32 WM_GetStatus(WM_HWIN hWin);                       /* 0 for no window */
void WM_SetHasTrans(WM_HWIN hWin);
void WM_ClrHasTrans(WM_HWIN hWin);
int WM_GetHasTrans(WM_HWIN hWin);
/* Enabled state (every window starts enabled); a change invalidates the window. Disabled
 * widgets ignore the pointer and draw themselves greyed. */
#define WM_SF_DISABLED 0x40000000
void WM_EnableWindow(WM_HWIN hWin);
void WM_DisableWindow(WM_HWIN hWin);
int WM_IsEnabled(WM_HWIN hWin);          /* 0 also for no window */
/* The first descendant (depth first, in z-order) whose id (WM_GetId) is Id; 0 if none. */
WM_HWIN WM_GetDialogItem(WM_HWIN hWin, int Id);
/* The top-most visible window at screen point (x, y); 0 outside the desktop. */
WM_HWIN WM_Screen2hWin(int x, int y);
/* Puts the window on top of its siblings. */
void WM_BringToTop(WM_HWIN hWin);
/* Makes the window the top child of hParent (0: the desktop), where it stands on the screen;
 * refused for the desktop and into the window's own subtree. */
void WM_AttachWindow(WM_HWIN hWin, WM_HWIN hParent);
/* Multiple buffering: switched on for the screen runtime; this core keeps the flag (buffering
 * is not simulated). Returns the previous state. Window motion: WM_Motion.h. */
int WM_MULTIBUF_Enable(int OnOff);

/* ---- Widgets ---------------------------------------------------------------------------
 * WIDGET_HandleActive: the message handling every widget does first. It answers the id
 * messages from the window record and returns 0 for them (handled); other messages return 1
 * (the widget's own callback goes on). */
int WIDGET_HandleActive(WM_HWIN hObj, WM_MESSAGE *pMsg);

/* ---- Object windows of generated screens ---------------------------------------------
 * WM_OBJECT_WINDOW_Create makes the window of a generated screen (or a plain container
 * object): a child of hParent at 0, 0 of size 0 x 0, shown, with the object flag, that keeps
 * its own copy of the WM_OBJECT_DISPOSE_SIZE-byte layout record (pDispose, null: zeroes) and
 * an application parameter (SetPara/GetPara). It answers WM_OBJECT_GET_DISPOSE with the
 * address of its layout record in Data.p, and paints nothing (it has transparency). 0 on
 * failure. */
#define WM_OBJECT_DISPOSE_SIZE 88
#define WM_OBJECT_GET_DISPOSE  (WM_USER + 0)
WM_HWIN WM_OBJECT_WINDOW_Create(const void *pDispose, WM_HWIN hParent, int Id);
void WM_OBJECT_WINDOW_SetPara(WM_HWIN hWin, void *pPara);
void *WM_OBJECT_WINDOW_GetPara(WM_HWIN hWin);   /* null for other windows */
/* The window's generated callback (null: none): every message the object window does not
 * answer itself goes to it (it passes on to WM_DefaultProc what it does not handle); without
 * one, to WM_DefaultProc. */
void WM_OBJECT_WINDOW_SetCallback(WM_HWIN hWin, WM_CALLBACK *cb);

/* Deletes every window and the desktop (the end of an application, tests). */
void WM_Exit(void);
int WM_GetNumWindows(void);             /* windows alive, desktop included (tests) */

#ifdef __cplusplus
}
#endif

#endif
