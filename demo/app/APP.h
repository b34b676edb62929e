/*
 * APP.h: the sample application. Its screens are the screen runtime's generated data
 * (APP_Screens.cpp: KIVO_ROOT_INFO records with create, setup and action items); the runtime
 * creates them and lays them out. Besides the runtime's box object the screens use two object
 * kinds of the application (APP_Objects.cpp): a text in a font and an image drawn through a
 * KIVO_DRAW resource. APP.cpp makes the resources (the streamed bitmap and the XBF font carried
 * in memory), turns pointer input into clicks on objects, runs the screens' click actions and
 * changes screens with a shift effect. The same sources run in the PC simulation
 * (APP_SimMain.cpp) and on the board (APP_BoardMain.cpp).
 */
#ifndef APP_H
#define APP_H

#include "Kivo.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the display the screens are laid out for. */
#define APP_XSIZE 320
#define APP_YSIZE 240

/* Setup commands of the application's objects. */
#define APP_SETUP_TEXT  1  /* aPara[0]: Ptr UTF-8 text, Value ARGB colour; aPara[1]: Ptr font,
                              Value alignment (GUI_TA_ horizontal | vertical) */
#define APP_SETUP_IMAGE 2  /* aPara[0]: Ptr KIVO_DRAW; aPara[1]: Value alignment */

/* Action code of a click (press and release on the same object). */
#define APP_CODE_CLICKED 1

WM_HWIN APP_OBJECT_TEXT_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
WM_HWIN APP_OBJECT_IMAGE_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);

/* Slot of the generated actions: changes to the screen whose id is the action's IdTarget with
   the shift effect over aPara[0].Value milliseconds. */
void APP_SlotShowScreen(const KIVO_ACTION_ITEM *pAction, WM_HWIN hScreen, WM_MESSAGE *pMsg,
                        int *pResult);

/* Generated data (APP_Screens.cpp) and the resources it refers to (made by APP_Init). */
extern KIVO_ROOT_INFO *APP_apRoot[];
extern const int APP_NumScreens;
extern GUI_FONT APP_FontDejaVu16;
extern KIVO_DRAW APP_DrawLogo;

/* Makes the resources and shows screen 0 (after KIVO_Init). Returns 0 on success. */
int APP_Init(void);
/* One pass: pointer input, a pending screen change, the runtime and the painting. Returns 1
   when it did anything. */
int APP_Exec(void);
/* Index of the screen shown, and the number of screen changes made. */
int APP_GetScreen(void);
int APP_GetNumChanges(void);
/* Changes to screen Index with the effect (Period ms; 0 changes at once). */
int APP_ShowScreen(int Index, int Period);
/* Id of the object of the current screen under a screen point (0: none), and of the object
   the last click hit. */
int APP_HitTest(int x, int y);
int APP_GetLastClick(void);
/* Deletes the screen. */
void APP_Exit(void);

#ifdef __cplusplus
}
#endif

#endif
