/*
 * APP.h: the sample application. Its screens are written as text (app.toml) and compiled by
 * scenor into the screen runtime's records (sample_screens.c, .h, made by the build: three screens that
 * swipe into each other, buttons that shift between them, a switch bound to a variable, a
 * gauge animated to a variable's value, a language switch, a logo and a photograph). Besides
 * the runtime's box and switch objects the screens use the application's own kinds
 * (APP_Objects.cpp): a text of the current language, an image drawn through a KIVO_DRAW
 * resource, a button (a box that tells its screen when it is pressed and released) and a
 * gauge. APP.cpp installs the screens, watches the clicks and keeps track of the screen shown.
 * The same sources run in the PC simulation (APP_SimMain.cpp) and on the board
 * (APP_BoardMain.cpp).
 */
#ifndef APP_H
#define APP_H

#include "sample_screens.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the display the screens are laid out for. */
#define APP_XSIZE SAMPLE_XSIZE
#define APP_YSIZE SAMPLE_YSIZE

/* Setup commands of the application's objects (the kinds of app.toml). */
#define APP_SETUP_TEXT    1  /* aPara[0]: Ptr UTF-8 text, Value ARGB colour; aPara[1]: Ptr font,
                                Value alignment (GUI_TA_ horizontal | vertical) */
#define APP_SETUP_IMAGE   2  /* aPara[0]: Ptr KIVO_DRAW; aPara[1]: Value alignment */
#define APP_SETUP_TEXT_ID 3  /* as APP_SETUP_TEXT with the text id in aPara[0].Aux instead */
#define APP_SETUP_GAUGE   4  /* aPara[0]: Value fill colour, Aux variable whose value it starts
                                with; aPara[1].Value track colour; aPara[2].Value full value */

/* Notifications of a button to its screen (WM_NOTIFY_PARENT, Data.v), as the switch sends
   them: pressed, and released over the button after a press on it. */
#define APP_NOTIFICATION_PRESSED  1
#define APP_NOTIFICATION_RELEASED 2

/* The screens (generated). */
#define APP_apRoot sample_apRoot
#define APP_NumScreens SAMPLE_NUM_SCREENS

/* Installs the screens (their resources, texts and variables) and shows the home screen
   (after KIVO_Init). Returns 0 on success. */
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
