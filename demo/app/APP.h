/*
 * APP.h: the sample application. Its screens are data in the form a screen builder emits
 * (APP_Screens.cpp): per screen a list of objects with their place, colour, resource and the
 * action of a click. APP.cpp creates a screen's windows from that data, paints the objects,
 * turns pointer input into clicks and changes screens with a shift effect. The same sources
 * run in the PC simulation (APP_SimMain.cpp) and on the board (APP_BoardMain.cpp).
 */
#ifndef APP_H
#define APP_H

#include "GUI.h"
#include "WM.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Object kinds. */
#define APP_OBJ_BOX    1  /* filled rectangle: Color */
#define APP_OBJ_IMAGE  2  /* bitmap: pRes is a GUI_BITMAP */
#define APP_OBJ_TEXT   3  /* text: pRes is a UTF-8 string, pFont, Color, on the parent's colour */
#define APP_OBJ_BUTTON 4  /* box with a centred text; a click runs the action */

/* Actions. */
#define APP_ACTION_NONE   0
#define APP_ACTION_SCREEN 1  /* change to screen Param with the shift effect */

typedef struct {
  U8 Kind;
  U8 Id;
  I16 x0, y0, xSize, ySize;   /* relative to the screen */
  LCD_COLOR Color;            /* 0x00BBGGRR */
  const void *pRes;
  const GUI_FONT *pFont;
  U8 Action;
  U8 Param;
} APP_OBJECT;

typedef struct {
  int Id;
  LCD_COLOR BkColor;
  const APP_OBJECT *aObj;
  int NumObj;
} APP_SCREEN;

extern const APP_SCREEN APP_aScreen[];
extern const int APP_NumScreens;

/* Size of the display the screens are laid out for. */
#define APP_XSIZE 320
#define APP_YSIZE 240

/* Shows screen 0. Returns 0 on success. */
int APP_Init(void);
/* One pass: pointer input, a pending screen change, painting. Returns 1 when it did anything. */
int APP_Exec(void);
/* The screen shown (index into APP_aScreen) and the number of screen changes made. */
int APP_GetScreen(void);
int APP_GetNumChanges(void);
/* Changes to screen Index with the effect (Period ms; 0 changes at once). */
int APP_ShowScreen(int Index, int Period);
/* The object under a screen point of the current screen (its Id), 0 when none. */
int APP_HitTest(int x, int y);
/* Id of the object the last click hit, 0 before any. */
int APP_GetLastClick(void);
/* Deletes the windows. */
void APP_Exit(void);

#ifdef __cplusplus
}
#endif

#endif
