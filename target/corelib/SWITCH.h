/*
 * SWITCH.h: the two-state switch widget of the stand-in core (as far as the screen runtime
 * uses it). C-compatible (C99 and C++).
 *
 * A switch is a window with a background, a text and a thumb that sits at the left in state
 * 0 and at the right in state 1. A click (press and release on the switch) toggles it, in
 * mode 1 it selects the state of the half clicked; a change of state sends the parent
 * WM_NOTIFY_PARENT with WM_NOTIFICATION_VALUE_CHANGED and moves the thumb over the period
 * (an animation on the core's clock; 0: at once). The value query (WM_GET_VALUE) answers the
 * state. Press and release are notified with WM_NOTIFICATION_CLICKED / _RELEASED.
 *
 * Drawing goes through a skin function, SWITCH_DrawSkin unless SWITCH_SetSkin replaces it; a
 * skin can handle some commands and hand the others to SWITCH_DrawSkin. Paint calls it with,
 * in this order: WIDGET_ITEM_DRAW_BITMAP for the background (ItemIndex 0 state 0, 1 state 1,
 * 2 disabled; the whole window), WIDGET_ITEM_DRAW_TEXT (p: the text of the state or null, ItemIndex:
 * the text colour index 0, 1 or 2 for disabled; the part of the window beside the thumb),
 * WIDGET_ITEM_DRAW_BITMAP for the thumb (ItemIndex 3, 4 while pressed, 5 disabled; its
 * rectangle). The thumb is a square of the window's height, at most half its width, and
 * travels from the left edge to the right one. Coordinates are window coordinates.
 * WIDGET_ITEM_CREATE is sent once at SWITCH_SetSkin. WIDGET_ITEM_GET_XSIZE / _YSIZE ask the
 * skin for the size the switch wants (SWITCH_GetSkinSize).
 */
#ifndef SWITCH_H
#define SWITCH_H

#include "GUI.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef WM_HWIN SWITCH_Handle;

#define WM_NOTIFICATION_CLICKED       1
#define WM_NOTIFICATION_RELEASED      2
#define WM_NOTIFICATION_VALUE_CHANGED 5

#define WIDGET_ITEM_CREATE       0
#define WIDGET_ITEM_DRAW_BITMAP  6
#define WIDGET_ITEM_DRAW_TEXT    18
#define WIDGET_ITEM_GET_XSIZE    26
#define WIDGET_ITEM_GET_YSIZE    27

typedef struct {
  WM_HWIN hWin;
  int Cmd;
  int ItemIndex;
  int x0, y0, x1, y1;
  const void *p;
} WIDGET_ITEM_DRAW_INFO;

typedef int WIDGET_DRAW_ITEM_FUNC(const WIDGET_ITEM_DRAW_INFO *pDrawItemInfo);

#define SWITCH_CI_STATE0   0
#define SWITCH_CI_STATE1   1
#define SWITCH_CI_DISABLED 2

/* Creates a switch (0 on failure) with NumExtraBytes of user data (zeroed) after its own.
 * ExFlags are not used. */
SWITCH_Handle SWITCH_CreateUser(int x0, int y0, int xSize, int ySize, WM_HWIN hParent, int WinFlags,
                                int ExFlags, int Id, int NumExtraBytes);
/* The switch's message handling, for callbacks that replace it and forward the rest. */
void SWITCH_Callback(WM_MESSAGE *pMsg);
/* The user data: copied (bytes copied) or by address (valid while the switch exists). */
int SWITCH_GetUserData(SWITCH_Handle hObj, void *pDest, int NumBytes);
int SWITCH_SetUserData(SWITCH_Handle hObj, const void *pSrc, int NumBytes);
void *SWITCH__GetUserPtr(SWITCH_Handle hObj);

void SWITCH_SetSkin(SWITCH_Handle hObj, WIDGET_DRAW_ITEM_FUNC *pfDrawSkin);  /* null: default */
int SWITCH_DrawSkin(const WIDGET_ITEM_DRAW_INFO *pDrawItemInfo);
WIDGET_DRAW_ITEM_FUNC *SWITCH_GetSkin(SWITCH_Handle hObj);       /* the skin in use */
void SWITCH_GetSkinSize(SWITCH_Handle hObj, int *pxSize, int *pySize);

void SWITCH_SetTextColor(SWITCH_Handle hObj, int Index, LCD_COLOR Color);  /* Index 0 ... 2 */
void SWITCH_SetFont(SWITCH_Handle hObj, const GUI_FONT *pFont);
/* Copies the text (null: none) of state Index (0, 1); 0 on success, 1 without memory. */
int SWITCH_SetText(SWITCH_Handle hObj, int Index, const char *s);
int SWITCH_GetText(SWITCH_Handle hObj, int Index, char *pBuffer, int MaxLen);  /* its length */
void SWITCH_SetPeriod(SWITCH_Handle hObj, I32 Period);   /* ms of the thumb's movement (0) */
void SWITCH_SetMode(SWITCH_Handle hObj, int Mode);       /* 0 click toggles, 1 click selects */
void SWITCH_SetState(SWITCH_Handle hObj, int State);     /* 0 or 1 (any other value: 1) */
int SWITCH_GetState(SWITCH_Handle hObj);
void SWITCH_Toggle(SWITCH_Handle hObj);
/* Thumb position 0 (left) ... GUI_ANIM_RANGE (right); moves while the thumb is animated. */
I32 SWITCH_GetThumbPos(SWITCH_Handle hObj);

#ifdef __cplusplus
}
#endif

#endif
