/*
 * GUI_PID.h: pointer input of the stand-in core (touch screen or mouse). C-compatible.
 *
 * GUI_PID_StoreState hands the core one pointer state (screen coordinates of the layer) and is
 * processed at once: a press captures the top-most visible window under the pointer, which
 * receives WM_TOUCH with the state in its own coordinates for the press, every move while
 * pressed and the release; when the press turns into a window motion (WM_Motion.h) the
 * captured window receives WM_TOUCH with a null state instead and nothing more. The last state
 * and a count of changes stay readable, so a polling application sees every press even when it
 * looks only once per frame.
 */
#ifndef GUI_PID_H
#define GUI_PID_H

#include "GUI_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  int x, y;    /* screen coordinates of the layer; -1, -1 when the pointer is away */
  U8 Pressed;  /* bit 0: primary button or touch */
  U8 Layer;
} GUI_PID_STATE;

#define WM_TOUCH 12  /* Data.p: const GUI_PID_STATE * (window coordinates) or null */

/* Stores and processes a state; each one that differs from the last counts as an event. */
void GUI_PID_StoreState(const GUI_PID_STATE *pState);
/* The last state stored (x, y = -1 and not pressed before the first); returns its Pressed. */
int GUI_PID_GetState(GUI_PID_STATE *pState);
/* Number of states stored that differed from the one before (tests, polling loops). */
U32 GUI_PID_GetNumEvents(void);
/* The window the current press went to, 0 if none (a WM_HWIN). */
I32 GUI_PID_GetCapture(void);

#ifdef __cplusplus
}
#endif

#endif
