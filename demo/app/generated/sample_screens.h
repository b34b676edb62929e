/* sample_screens.h: the screens of sample, made by scenor from its description; do not edit. */
#ifndef SAMPLE_SCREENS_H
#define SAMPLE_SCREENS_H

#include "Kivo.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SAMPLE_XSIZE 320
#define SAMPLE_YSIZE 240
#define SAMPLE_BPP 24
#define SAMPLE_NUM_SCREENS 3
#define SAMPLE_NUM_VARS 3
#define SAMPLE_NUM_LANGUAGES 2

/* Screens: index in sample_apRoot and id. */
#define SAMPLE_SCREEN_HOME 0
#define SAMPLE_ID_HOME 1000
#define SAMPLE_SCREEN_TEXT 1
#define SAMPLE_ID_TEXT 1001
#define SAMPLE_SCREEN_PICTURE 2
#define SAMPLE_ID_PICTURE 1002
/* Objects: ids within their screen. */
#define SAMPLE_ID_HOME_BACK 1
#define SAMPLE_ID_HOME_HEADER 2
#define SAMPLE_ID_HOME_TITLE 3
#define SAMPLE_ID_HOME_LOGO 4
#define SAMPLE_ID_HOME_TOOLS 5
#define SAMPLE_ID_HOME_RULE 6
#define SAMPLE_ID_HOME_NEXT 7
#define SAMPLE_ID_HOME_NEXT_TEXT 8
#define SAMPLE_ID_HOME_LAMP 9
#define SAMPLE_ID_HOME_LAMP_TEXT 10
#define SAMPLE_ID_HOME_GAUGE 11
#define SAMPLE_ID_HOME_MINUS 12
#define SAMPLE_ID_HOME_MINUS_TEXT 13
#define SAMPLE_ID_HOME_PLUS 14
#define SAMPLE_ID_HOME_PLUS_TEXT 15
#define SAMPLE_ID_TEXT_BACK 1
#define SAMPLE_ID_TEXT_HEADER 2
#define SAMPLE_ID_TEXT_TITLE 3
#define SAMPLE_ID_TEXT_GREETING 4
#define SAMPLE_ID_TEXT_PANEL 5
#define SAMPLE_ID_TEXT_PLACES 6
#define SAMPLE_ID_TEXT_BACK_BUTTON 7
#define SAMPLE_ID_TEXT_BACK_TEXT 8
#define SAMPLE_ID_TEXT_NEXT 9
#define SAMPLE_ID_TEXT_NEXT_TEXT 10
#define SAMPLE_ID_TEXT_LANGUAGE 11
#define SAMPLE_ID_PICTURE_BACK 1
#define SAMPLE_ID_PICTURE_HEADER 2
#define SAMPLE_ID_PICTURE_TITLE 3
#define SAMPLE_ID_PICTURE_SHADE 4
#define SAMPLE_ID_PICTURE_LOGO 5
#define SAMPLE_ID_PICTURE_BACK_BUTTON 6
#define SAMPLE_ID_PICTURE_BACK_TEXT 7
#define SAMPLE_ID_PICTURE_PHOTO 8
/* Variables: ids. */
#define SAMPLE_VAR_ENGLISH 30000
#define SAMPLE_VAR_LAMP 30001
#define SAMPLE_VAR_LEVEL 30002
/* Texts: ids for GUI_LANG_GetText. Languages: indices. */
#define SAMPLE_TEXT_BACK 0
#define SAMPLE_TEXT_GREETING 1
#define SAMPLE_TEXT_MINUS 2
#define SAMPLE_TEXT_NEXT 3
#define SAMPLE_TEXT_PLACES 4
#define SAMPLE_TEXT_PLUS 5
#define SAMPLE_TEXT_SWITCH 6
#define SAMPLE_TEXT_TITLE_HOME 7
#define SAMPLE_TEXT_TITLE_PICTURE 8
#define SAMPLE_TEXT_TITLE_TEXT 9
#define SAMPLE_TEXT_TOOLS 10
#define SAMPLE_LANG_DE 0
#define SAMPLE_LANG_EN 1

/* Create functions of the application's kinds (the application defines them). */
WM_HWIN APP_OBJECT_BUTTON_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
WM_HWIN APP_OBJECT_GAUGE_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
WM_HWIN APP_OBJECT_IMAGE_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);
WM_HWIN APP_OBJECT_TEXT_Create(const KIVO_DISPOSE *pDispose, WM_HWIN hParent, int Id);

/* The records (KIVO_SetData takes them) and the resources. */
extern KIVO_ROOT_INFO *sample_apRoot[SAMPLE_NUM_SCREENS];
extern const KIVO_SWIPE *const sample_apSwipe[SAMPLE_NUM_SCREENS];
extern KIVO_VAR sample_aVar[SAMPLE_NUM_VARS];
extern KIVO_DRAW sample_Image_logo;            /* 64 x 32 */
extern const unsigned char sample_acImageData_logo[];  /* the streamed bitmap */
extern KIVO_DRAW sample_Image_photo;            /* 96 x 63 */
extern const unsigned char sample_acImageData_photo[];  /* the streamed bitmap */
extern KIVO_DRAW sample_Image_switch_off;            /* 60 x 24 */
extern const unsigned char sample_acImageData_switch_off[];  /* the streamed bitmap */
extern KIVO_DRAW sample_Image_switch_on;            /* 60 x 24 */
extern const unsigned char sample_acImageData_switch_on[];  /* the streamed bitmap */
extern KIVO_DRAW sample_Image_thumb;            /* 24 x 24 */
extern const unsigned char sample_acImageData_thumb[];  /* the streamed bitmap */
extern KIVO_DRAW sample_Image_thumb_down;            /* 24 x 24 */
extern const unsigned char sample_acImageData_thumb_down[];  /* the streamed bitmap */
extern GUI_FONT sample_Font_body;
extern const unsigned char sample_acFontData_body[];   /* the external binary font */

/* Called first with every message of a screen window (null: none), e.g. to watch its
   notifications; the screens' callback then hands notifications to the actions and
   motion to the swipes. */
extern void (*sample_pfOnScreenMessage)(WM_MESSAGE *pMsg);

/* Installs everything after KIVO_Init: makes the images and fonts, loads the texts of every
   language, hands the screens and variables to the runtime (KIVO_SetData), enables window
   motion when a screen can be swiped and creates the first screen. 0 on success, 1 when a
   resource or the first screen cannot be made. The application then calls KIVO_Exec and
   GUI_Exec from its main loop. */
int sample_Install(void);
/* Deletes the screens and hands the runtime empty lists. */
void sample_Uninstall(void);

#ifdef __cplusplus
}
#endif

#endif
