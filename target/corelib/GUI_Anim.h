/*
 * GUI_Anim.h: animations on the virtual clock (stand-in core library, see GUI.h).
 * C-compatible (C99 and C++).
 *
 * An animation lasts Period ms and holds items. Each item runs over [ts, te] ms of the
 * animation's time; on every frame its animation function receives the position that the
 * item's position (easing) function gives for the current time, 0 ... GUI_ANIM_RANGE. Frames
 * come from a core timer, at least MinTimePerFrame ms apart, so GUI_Exec and GUI_Delay drive
 * them; a late frame is not repeated, the next one shows the position of its own time. The
 * last frame of a run falls on the animation's end and gives every item its end position.
 */
#ifndef GUI_ANIM_H
#define GUI_ANIM_H

#include "GUI_Timer.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef I32 GUI_ANIM_HANDLE;        /* 0 = none */

#define GUI_ANIM_RANGE 32767         /* positions run 0 ... GUI_ANIM_RANGE */

/* States handed to an item's animation function. */
#define GUI_ANIM_START   0           /* the item's first frame */
#define GUI_ANIM_RUNNING 1
#define GUI_ANIM_END     2           /* the item's last frame of the run (also when it is its first) */

typedef struct {
  I32 Pos;                           /* 0 ... GUI_ANIM_RANGE (the easing may go beyond) */
  int State;
  GUI_ANIM_HANDLE hAnim;
  GUI_TIMER_TIME Period;
} GUI_ANIM_INFO;

/* Position of an item running from ts to te at time tNow (ts <= tNow <= te). */
typedef I32 GUI_ANIM_GETPOS_FUNC(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow);
typedef void GUI_ANIMATION_FUNC(GUI_ANIM_INFO *pInfo, void *pVoid);

/* Easing: linear, decelerating (fast start), accelerating (slow start), both (slow start and
 * end). Each is 0 at ts and GUI_ANIM_RANGE at te. */
I32 GUI_ANIM__Linear(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow);
I32 GUI_ANIM__Decel(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow);
I32 GUI_ANIM__Accel(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow);
I32 GUI_ANIM__AccelDecel(GUI_TIMER_TIME ts, GUI_TIMER_TIME te, GUI_TIMER_TIME tNow);

/* An animation of Period ms (at least 1) whose frames are at least MinTimePerFrame ms apart
 * (at least 1); pVoid is handed to the delete function of GUI_ANIM_StartEx. 0 when memory is
 * exhausted. */
GUI_ANIM_HANDLE GUI_ANIM_Create(GUI_TIMER_TIME Period, unsigned MinTimePerFrame, void *pVoid);
/* Adds an item over [ts, te] (0 <= ts <= te <= Period - 1 is the useful range; te is clamped
 * to the end). 0 on success, 1 for a bad handle, a running animation, missing functions,
 * ts > te or exhausted memory (the animation stays as it was). */
int GUI_ANIM_AddItem(GUI_ANIM_HANDLE hAnim, GUI_TIMER_TIME ts, GUI_TIMER_TIME te,
                     GUI_ANIM_GETPOS_FUNC *pfGetPos, void *pVoid, GUI_ANIMATION_FUNC *pfAnim);
/* Starts the animation now: its first frame comes with the next pass of the execution loop.
 * GUI_ANIM_Start runs it once and keeps it (it can be started again; GUI_ANIM_Delete frees
 * it). GUI_ANIM_StartEx runs NumLoops times (-1: until deleted) and then deletes it; the
 * delete function, if any, is called with the creation's pVoid whenever it is deleted.
 * 0 on success, 1 for a bad handle, an animation without items, NumLoops 0, or when no timer
 * could be made. */
int GUI_ANIM_Start(GUI_ANIM_HANDLE hAnim);
int GUI_ANIM_StartEx(GUI_ANIM_HANDLE hAnim, int NumLoops, void (*pfOnDelete)(void *pVoid));
/* 1 while the animation runs. */
int GUI_ANIM_IsRunning(GUI_ANIM_HANDLE hAnim);
/* Stops and frees the animation (0 is ignored); the delete function runs once. An animation
 * function may delete its own animation: the frame ends there. */
void GUI_ANIM_Delete(GUI_ANIM_HANDLE hAnim);
int GUI_ANIM_GetNumAnims(void);      /* animations not yet deleted (tests) */

#ifdef __cplusplus
}
#endif

#endif
