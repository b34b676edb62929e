/*
 * WM_Motion.h: pointer input and the window-motion service (stand-in core library, see GUI.h).
 * C-compatible (C99 and C++).
 *
 * Pointer input is GUI_PID.h's; a press that turns into a motion is taken from its window.
 *
 * Window motion (WM_MOTION_Enable): on a press, the window under the pointer and then its
 * ancestors are sent WM_MOTION with WM_MOTION_INIT until one answers with a motion axis in
 * Flags; a window without an answer whose style carries WM_CF_MOTION_X/Y is taken as well.
 * Once the pointer has moved more than the threshold along an allowed axis, every pointer
 * move becomes a step: a window that answered WM_MOTION_MANAGE_BY_WINDOW receives WM_MOTION
 * with WM_MOTION_MOVE and the step (dx, dy) and moves itself, any other motion window is
 * dragged by the service (WM_MoveTo). At the release a self-managed window with a span along
 * its axis (SnapX/SnapY, answered at INIT or with any MOVE) snaps: asked for its position
 * (WM_MOTION_GETPOS), it is moved to the nearest multiple of the span by further MOVE steps
 * (FinalMove 1) over the Period it answered (decelerating, 25 ms frames; 0: one step). A new
 * press ends a running snap where it is.
 */
#ifndef WM_MOTION_H
#define WM_MOTION_H

#include "GUI_PID.h"
#include "WM.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Window motion ---- */
#define WM_MOTION 70                 /* Data.p: WM_MOTION_INFO *, hWinSrc: the window itself */

#define WM_MOTION_INIT   0
#define WM_MOTION_MOVE   1
#define WM_MOTION_GETPOS 2

#define WM_MOTION_MANAGE_BY_WINDOW (1u << 0)
#define WM_CF_MOTION_X             (1u << 17)
#define WM_CF_MOTION_Y             (1u << 18)

typedef struct {
  int Cmd;
  int dx, dy;                        /* MOVE: the step */
  int xPos, yPos;                    /* answers of GETPOS and MOVE: position along the axes */
  int SnapX, SnapY;                  /* answers: span to snap to, 0 none */
  int Period;                        /* answer: ms of the snapping movement */
  U32 Flags;                         /* INIT answer: WM_CF_MOTION_X/Y, WM_MOTION_MANAGE_BY_WINDOW */
  int FinalMove;                     /* MOVE: 1 for the steps of the snapping after release */
} WM_MOTION_INFO;

int WM_MOTION_Enable(int OnOff);     /* returns the previous state (off at start) */
void WM_MOTION_SetThreshold(int Pixels);  /* movement before a press becomes a motion (5) */
WM_HWIN WM_MOTION_GetWindow(void);   /* the window of the running motion or snap, 0 if none */
/* Called by the pointer input: 1 when the state belongs to a motion (the captured window must
 * not see it); *pTakeAway is set when the motion began with this state. */
int WM_MOTION__OnPID(const GUI_PID_STATE *pState, int *pTakeAway);

#ifdef __cplusplus
}
#endif

#endif
