/*
 * APP.h: the sample application. Its screens are the screen runtime's generated data
 * (APP_Screens.cpp: KIVO_ROOT_INFO records with create, setup and action items, a swipe record
 * per screen that can be swiped); the runtime creates them, lays them out, runs their actions
 * (screen shifts on button releases) and moves them on swipes. Besides the runtime's box and
 * switch objects the screens use three object kinds of the application (APP_Objects.cpp): a
 * text in a font, an image drawn through a KIVO_DRAW resource and a button (a box that tells
 * its screen when it is pressed and released). APP.cpp makes the resources (the streamed
 * bitmap, the XBF font carried in memory, the switch's plain bitmaps), hands the screens'
 * notifications and motion messages to the runtime and keeps track of the screen shown. The
 * same sources run in the PC simulation (APP_SimMain.cpp) and on the board (APP_BoardMain.cpp).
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

/* Notifications of a button to its screen (WM_NOTIFY_PARENT, Data.v), as the switch sends
   them: pressed, and released over the button after a press on it. */
#define APP_NOTIFICATION_PRESSED  1
#define APP_NOTIFICATION_RELEASED 2

WM_HWIN APP_OBJECT_TEXT_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
WM_HWIN APP_OBJECT_IMAGE_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
WM_HWIN APP_OBJECT_BUTTON_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);

/* The screens' callback (the generated root infos name it): notifications go to the runtime's
   actions, motion messages to its swipe with the screen's swipe record. */
void APP_cbScreen(WM_MESSAGE *pMsg);

/* Generated data (APP_Screens.cpp) and the resources it refers to (made by APP_Init). */
extern KIVO_ROOT_INFO *APP_apRoot[];
extern const int APP_NumScreens;
extern const KIVO_SWIPE *const APP_apSwipe[];  /* per screen, null: not swiped */
extern GUI_FONT APP_FontDejaVu16;
extern KIVO_DRAW APP_DrawLogo;
/* Streamed bitmaps of the switch (made by APP_Init): track off, track on, thumb, pressed. */
extern U32 APP_aSwitchOff[], APP_aSwitchOn[], APP_aThumb[], APP_aThumbPressed[];
#define APP_SWITCH_XSIZE 60
#define APP_SWITCH_YSIZE 24

/* Makes the resources, installs the screens, enables window motion and shows screen 0 (after
   KIVO_Init). Returns 0 on success. */
int APP_Init(void);
/* One pass: the runtime and the painting. Returns 1 when it did anything. */
int APP_Exec(void);
/* Index of the screen shown (while two are on the display, the one shown before), and the
   number of screen changes made. */
int APP_GetScreen(void);
int APP_GetNumChanges(void);
/* Changes to screen Index with the runtime's shift (Period ms; 0 swaps at once). */
int APP_ShowScreen(int Index, int Period);
/* Id of the object the last release on a button or switch was on, and the number of such
   releases. */
int APP_GetLastClick(void);
int APP_GetNumClicks(void);
/* Deletes the screens. */
void APP_Exit(void);

#ifdef __cplusplus
}
#endif

#endif
