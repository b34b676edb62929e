/*
 * APP: what the sample application adds to the generated screens (see APP.h): resources, the
 * screens' callback that hands notifications and motion to the runtime, and the screen shown.
 */
#include "APP.h"

#include "SWITCH.h"
#include "WM_Motion.h"

extern "C" {
extern const KIVO_RES_IMAGE APP_ResLogo;
extern const KIVO_RES_FONT APP_ResDejaVu16;
}

namespace {

GUI_XBF_DATA s_XbfDejaVu16;
int s_Screen = -1;
int s_NumChanges;
int s_LastClick, s_NumClicks;

/* A streamed bitmap of one colour (0xBBGGRR) at 8 bits per pixel: signature, format code
   100, xSize, ySize, bytes per line, bits per pixel, number of colours, transparency; the
   palette; the rows (all index 0). */
void MakePlainStream(U32 *pWords, int xSize, int ySize, U32 Color) {
  U8 *p = (U8 *)pWords;
  const U16 aHead[8] = {0x4D42, 100, (U16)xSize, (U16)ySize, (U16)xSize, 8, 1, 0};
  for (int i = 0; i < 8; i++) {
    *p++ = (U8)aHead[i];
    *p++ = (U8)(aHead[i] >> 8);
  }
  for (int i = 0; i < 4; i++) {
    *p++ = (U8)(Color >> (8 * i));
  }
  for (int i = 0; i < xSize * ySize; i++) {
    *p++ = 0;
  }
}

/* The index of the screen on the display when only one is: during a shift or a swipe two
   are, and the one shown before counts. */
void TrackScreen() {
  int Index = -1, Num = 0;
  for (int i = 0; i < APP_NumScreens; i++) {
    if (APP_apRoot[i] && WM_IsWindow(APP_apRoot[i]->hWin)) {
      Index = i;
      Num++;
    }
  }
  if (Num == 1 && Index != s_Screen) {
    if (s_Screen >= 0) {
      s_NumChanges++;
    }
    s_Screen = Index;
  }
}

}  // namespace

extern "C" {

GUI_FONT APP_FontDejaVu16;
KIVO_DRAW APP_DrawLogo;

#define WORDS(x, y) ((16 + 4 + (x) * (y) + 3) / 4)
U32 APP_aSwitchOff[WORDS(APP_SWITCH_XSIZE, APP_SWITCH_YSIZE)];
U32 APP_aSwitchOn[WORDS(APP_SWITCH_XSIZE, APP_SWITCH_YSIZE)];
U32 APP_aThumb[WORDS(APP_SWITCH_YSIZE, APP_SWITCH_YSIZE)];
U32 APP_aThumbPressed[WORDS(APP_SWITCH_YSIZE, APP_SWITCH_YSIZE)];

void APP_cbScreen(WM_MESSAGE *pMsg) {
  int Index = -1;
  KIVO_GetRootInfo(pMsg->hWin, &Index);
  switch (pMsg->MsgId) {
    case WM_NOTIFY_PARENT:
      if (pMsg->Data.v == APP_NOTIFICATION_RELEASED) {
        s_LastClick = WM_GetId(pMsg->hWinSrc);
        s_NumClicks++;
      }
      KIVO_ProcessActions(pMsg, Index);
      break;
    case WM_MOTION:
      if (Index >= 0 && Index < APP_NumScreens) {
        KIVO_ProcessMotion(pMsg, APP_apSwipe[Index]);
      }
      break;
    default:
      WM_DefaultProc(pMsg);
      break;
  }
}

int APP_ShowScreen(int Index, int Period) {
  if (Index < 0 || Index >= APP_NumScreens || !APP_apRoot[Index] || Index == s_Screen) {
    return 1;
  }
  const KIVO_JOB *pJob = KIVO_GetJob(Period > 0 ? 14 : 7);
  KIVO_PARA aPara[6] = {};
  aPara[0].Value = APP_apRoot[Index]->Id;
  aPara[1].Value = Index > s_Screen ? 0 : 1;  /* the old screen leaves to the left, or right */
  aPara[3].Value = Period;
  if (Period > 0) {
    WM_Exec();  /* the old screen is complete before the new one slides in */
  }
  return pJob && pJob->pfJob ? pJob->pfJob(0, 0, aPara, s_Screen) : 1;
}

int APP_Init(void) {
  KIVO_SetData(APP_apRoot, APP_NumScreens, nullptr, 0);
  s_Screen = -1;
  s_NumChanges = s_LastClick = s_NumClicks = 0;
  MakePlainStream(APP_aSwitchOff, APP_SWITCH_XSIZE, APP_SWITCH_YSIZE, 0x909090);
  MakePlainStream(APP_aSwitchOn, APP_SWITCH_XSIZE, APP_SWITCH_YSIZE, 0x2E8B57);
  MakePlainStream(APP_aThumb, APP_SWITCH_YSIZE, APP_SWITCH_YSIZE, 0xFFFFFF);
  MakePlainStream(APP_aThumbPressed, APP_SWITCH_YSIZE, APP_SWITCH_YSIZE, 0xC0C0C0);
  GUI_BITMAPSTREAM_INFO Info;
  KIVO_SetStreamedBitmap(&APP_DrawLogo, &APP_ResLogo, &Info);
  if (!APP_DrawLogo.pfDraw || KIVO_MakeFont(&APP_ResDejaVu16, &APP_FontDejaVu16, &s_XbfDejaVu16)) {
    return 1;
  }
  WM_MOTION_Enable(1);
  WM_HWIN hFirst = KIVO_CreateRoot(APP_apRoot[0], 0);
  if (!hFirst) {
    return 1;
  }
  WM_InvalidateWindow(hFirst);
  TrackScreen();
  return 0;
}

int APP_Exec(void) {
  KIVO_Exec();
  int Did = GUI_Exec();
  TrackScreen();
  return Did;
}

int APP_GetScreen(void) { return s_Screen; }
int APP_GetNumChanges(void) { return s_NumChanges; }
int APP_GetLastClick(void) { return s_LastClick; }
int APP_GetNumClicks(void) { return s_NumClicks; }

void APP_Exit(void) {
  for (int i = 0; i < APP_NumScreens; i++) {
    if (APP_apRoot[i] && WM_IsWindow(APP_apRoot[i]->hWin)) {
      WM_DeleteWindow(APP_apRoot[i]->hWin);
    }
    if (APP_apRoot[i]) {
      APP_apRoot[i]->hWin = 0;
    }
  }
  s_Screen = -1;
  WM_MOTION_Enable(0);
  KIVO_SetData(nullptr, 0, nullptr, 0);
}

}  // extern "C"
