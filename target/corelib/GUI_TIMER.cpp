/*
 * GUI_TIMER: timers on the virtual clock. Each timer is a block of the core allocator (so a
 * creation can be made to fail), kept in a list in creation order. GUI_TIMER_Exec fires the
 * armed timers that are due, earliest first (creation order among equal times), each at most
 * once per pass; a timer is disarmed before its callback runs, which may delete or re-arm it.
 */
#include "GUI_Timer.h"

#include "GUI_Core.h"

namespace {

struct TIMER {
  GUI_TIMER_HANDLE hNext;
  GUI_TIMER_CALLBACK *cb;
  PTR_ADDR Context;
  GUI_TIMER_TIME Due;
  GUI_TIMER_TIME Period;
  int Armed;
  unsigned Pass;     /* last pass of GUI_TIMER_Exec that fired it */
};

GUI_TIMER_HANDLE s_hFirst;
unsigned s_Pass;

TIMER *Get(GUI_TIMER_HANDLE h) {
  if (!h) {
    return nullptr;
  }
  for (GUI_TIMER_HANDLE i = s_hFirst; i; i = ((TIMER *)GUI_ALLOC_h2p(i))->hNext) {
    if (i == h) {
      return (TIMER *)GUI_ALLOC_h2p(h);
    }
  }
  return nullptr;
}

}  // namespace

extern "C" {

GUI_TIMER_HANDLE GUI_TIMER_Create(GUI_TIMER_CALLBACK *cb, GUI_TIMER_TIME Time, PTR_ADDR Context,
                                  U16 Flags) {
  (void)Flags;
  if (!cb) {
    return 0;
  }
  GUI_TIMER_HANDLE h = GUI_ALLOC_AllocZero(sizeof(TIMER));
  if (!h) {
    return 0;
  }
  TIMER *p = (TIMER *)GUI_ALLOC_h2p(h);
  p->cb = cb;
  p->Context = Context;
  p->Due = Time;
  p->Armed = 1;
  p->Pass = s_Pass;
  /* Appended: creation order breaks ties between equal due times. */
  if (!s_hFirst) {
    s_hFirst = h;
  } else {
    GUI_TIMER_HANDLE i = s_hFirst;
    while (((TIMER *)GUI_ALLOC_h2p(i))->hNext) {
      i = ((TIMER *)GUI_ALLOC_h2p(i))->hNext;
    }
    ((TIMER *)GUI_ALLOC_h2p(i))->hNext = h;
  }
  return h;
}

void GUI_TIMER_Delete(GUI_TIMER_HANDLE hTimer) {
  if (!Get(hTimer)) {
    return;
  }
  GUI_TIMER_HANDLE *pLink = &s_hFirst;
  while (*pLink != hTimer) {
    pLink = &((TIMER *)GUI_ALLOC_h2p(*pLink))->hNext;
  }
  *pLink = ((TIMER *)GUI_ALLOC_h2p(hTimer))->hNext;
  GUI_ALLOC_Free(hTimer);
}

void GUI_TIMER_SetPeriod(GUI_TIMER_HANDLE hTimer, GUI_TIMER_TIME Period) {
  if (TIMER *p = Get(hTimer)) {
    p->Period = Period;
  }
}

void GUI_TIMER_SetTime(GUI_TIMER_HANDLE hTimer, GUI_TIMER_TIME Time) {
  if (TIMER *p = Get(hTimer)) {
    p->Due = Time;
    p->Armed = 1;
  }
}

void GUI_TIMER_SetDelay(GUI_TIMER_HANDLE hTimer, GUI_TIMER_TIME Delay) {
  GUI_TIMER_SetTime(hTimer, GUI_GetTime() + Delay);
}

void GUI_TIMER_Restart(GUI_TIMER_HANDLE hTimer) {
  if (TIMER *p = Get(hTimer)) {
    p->Due = GUI_GetTime() + p->Period;
    p->Armed = 1;
  }
}

int GUI_TIMER_GetNextDue(GUI_TIMER_TIME *pTime) {
  int Found = 0;
  for (GUI_TIMER_HANDLE i = s_hFirst; i; i = ((TIMER *)GUI_ALLOC_h2p(i))->hNext) {
    TIMER *p = (TIMER *)GUI_ALLOC_h2p(i);
    if (p->Armed && (!Found || p->Due - *pTime < 0)) {
      *pTime = p->Due;
      Found = 1;
    }
  }
  return Found;
}

int GUI_TIMER_Exec(void) {
  unsigned Pass = ++s_Pass;
  int NumRun = 0;
  for (;;) {
    /* Earliest due timer not yet fired in this pass; the list may change in every callback. */
    GUI_TIMER_HANDLE hBest = 0;
    TIMER *pBest = nullptr;
    GUI_TIMER_TIME Now = GUI_GetTime();
    for (GUI_TIMER_HANDLE i = s_hFirst; i; i = ((TIMER *)GUI_ALLOC_h2p(i))->hNext) {
      TIMER *p = (TIMER *)GUI_ALLOC_h2p(i);
      if (p->Armed && p->Pass != Pass && Now - p->Due >= 0 &&
          (!pBest || p->Due - pBest->Due < 0)) {
        hBest = i;
        pBest = p;
      }
    }
    if (!pBest) {
      return NumRun;
    }
    pBest->Armed = 0;
    pBest->Pass = Pass;
    GUI_TIMER_MESSAGE Msg = {pBest->Due, pBest->Context, hBest};
    GUI_TIMER_CALLBACK *cb = pBest->cb;
    cb(&Msg);
    NumRun++;
  }
}

int GUI_TIMER_GetNumTimers(void) {
  int n = 0;
  for (GUI_TIMER_HANDLE i = s_hFirst; i; i = ((TIMER *)GUI_ALLOC_h2p(i))->hNext) {
    n++;
  }
  return n;
}

}  // extern "C"
