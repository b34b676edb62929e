/*
 * APP: what the sample application adds to the generated screens (see APP.h): it installs
 * them, watches the releases on buttons and switches, and keeps track of the screen shown.
 */
#include "APP.h"

namespace {

int s_Screen = -1;
int s_NumChanges;
int s_LastClick, s_NumClicks;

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

/* Every message of a screen window comes here first (then to the runtime's actions). */
void OnScreenMessage(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_NOTIFY_PARENT && pMsg->Data.v == APP_NOTIFICATION_RELEASED) {
    s_LastClick = WM_GetId(pMsg->hWinSrc);
    s_NumClicks++;
  }
}

}  // namespace

extern "C" {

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
  s_Screen = -1;
  s_NumChanges = s_LastClick = s_NumClicks = 0;
  sample_pfOnScreenMessage = OnScreenMessage;
  if (sample_Install()) {
    return 1;
  }
  WM_InvalidateWindow(APP_apRoot[SAMPLE_SCREEN_HOME]->hWin);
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
  sample_Uninstall();
  s_Screen = -1;
  WM_MOTION_Enable(0);
}

}  // extern "C"
