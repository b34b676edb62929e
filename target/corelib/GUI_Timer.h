/*
 * GUI_Timer.h: the virtual clock, timers and the execution loop of the stand-in core.
 * C-compatible (C99 and C++).
 *
 * Time is virtual: it starts at 0 and moves only when something spends it: GUI_X_Delay, the
 * execution loop GUI_Delay, and every frame written to the display (GUI_JPEG_Draw, the
 * memory-device frame writer), which costs GUI_X_SetFrameCost milliseconds. Nothing sleeps,
 * so loops paced by the clock end and late frames are dropped the same way on every run.
 */
#ifndef GUI_TIMER_H
#define GUI_TIMER_H

#include "GUI_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef I32 GUI_TIMER_TIME;
typedef I32 GUI_TIMER_HANDLE;          /* 0 = none */
typedef intptr_t PTR_ADDR;

/* ---- Clock ------------------------------------------------------------------------------- */
GUI_TIMER_TIME GUI_GetTime(void);
void GUI_X_Delay(int ms);              /* advances the clock by ms (negative: nothing) */

/* Test controls. */
void GUI_X_SetTime(GUI_TIMER_TIME t);
void GUI_X_SetFrameCost(int ms);       /* cost of every frame written to the display (0) */
int GUI_X_GetFrameCost(void);
int GUI_X_GetNumFrames(void);          /* frames written since the last GUI_X_ResetFrames */
void GUI_X_ResetFrames(void);
/* Called by the core for every frame written to the display: counts it and spends its cost. */
void GUI_X__FrameWritten(void);
/* Called after every frame written to the display, once it is counted (a simulation publishes
 * the frame and paces it in real time); null removes it. */
void GUI_X_SetFrameHook(void (*pfHook)(void));

/* ---- Timers --------------------------------------------------------------------------------
 * A timer fires once when the clock has reached its due time and the execution loop runs; it
 * stays until deleted and fires again after GUI_TIMER_Restart (due = now + period) or
 * GUI_TIMER_SetTime. The callback may restart or delete its own timer, or others. */
typedef struct {
  GUI_TIMER_TIME Time;                 /* due time it fired for */
  PTR_ADDR Context;
  GUI_TIMER_HANDLE hTimer;
} GUI_TIMER_MESSAGE;

typedef void GUI_TIMER_CALLBACK(GUI_TIMER_MESSAGE *pTM);

/* Due at Time (absolute); 0 when memory is exhausted or cb is null. Flags are not used. */
GUI_TIMER_HANDLE GUI_TIMER_Create(GUI_TIMER_CALLBACK *cb, GUI_TIMER_TIME Time, PTR_ADDR Context,
                                  U16 Flags);
void GUI_TIMER_Delete(GUI_TIMER_HANDLE hTimer);                        /* 0 is ignored */
void GUI_TIMER_SetPeriod(GUI_TIMER_HANDLE hTimer, GUI_TIMER_TIME Period);
void GUI_TIMER_SetTime(GUI_TIMER_HANDLE hTimer, GUI_TIMER_TIME Time);  /* due at Time, armed */
void GUI_TIMER_SetDelay(GUI_TIMER_HANDLE hTimer, GUI_TIMER_TIME Delay); /* due at now + Delay */
void GUI_TIMER_Restart(GUI_TIMER_HANDLE hTimer);                       /* due at now + period */
/* Due time of the earliest armed timer; 0 when none is armed, else 1 and *pTime. */
int GUI_TIMER_GetNextDue(GUI_TIMER_TIME *pTime);
/* Runs the callback of every armed timer that is due, each at most once, earliest first.
 * Returns the number of callbacks run. */
int GUI_TIMER_Exec(void);
int GUI_TIMER_GetNumTimers(void);      /* timers not yet deleted (tests) */

/* ---- Execution loop ------------------------------------------------------------------------
 * GUI_Exec: one pass: due timers, then window painting. Returns 1 when it did anything.
 * GUI_Delay: runs the loop for ms of virtual time: the clock jumps to the next due timer (a
 * pass that spent no time moves it by at least 1 ms), and ends at now + ms or later. */
int GUI_Exec(void);
void GUI_Delay(int ms);

#ifdef __cplusplus
}
#endif

#endif
