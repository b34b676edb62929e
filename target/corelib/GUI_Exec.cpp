/*
 * GUI_Exec: the execution loop: due timers, then window painting, on the virtual clock.
 */
#include "GUI_Timer.h"
#include "WM.h"

extern "C" {

int GUI_Exec(void) {
  int r = GUI_TIMER_Exec() ? 1 : 0;
  if (WM_Exec()) {
    r = 1;
  }
  return r;
}

void GUI_Delay(int ms) {
  GUI_TIMER_TIME End = GUI_GetTime() + (ms > 0 ? ms : 0);
  for (;;) {
    GUI_TIMER_TIME Before = GUI_GetTime();
    int Did = GUI_Exec();
    GUI_TIMER_TIME Now = GUI_GetTime();
    if (Now - End >= 0) {
      return;
    }
    GUI_TIMER_TIME Next = 0;
    if (!GUI_TIMER_GetNextDue(&Next) || Next - End > 0) {
      GUI_X_SetTime(End);
    } else if (Next - Now > 0) {
      GUI_X_SetTime(Next);
    } else if (Did && Now == Before) {
      GUI_X_Delay(1);  /* work that costs nothing still moves the clock */
    }
  }
}

}  // extern "C"
