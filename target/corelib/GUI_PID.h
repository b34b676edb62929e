/*
 * GUI_PID.h: pointer input of the stand-in core (touch screen or mouse). The input side stores
 * each new state; the application or its runtime reads the last one. C-compatible.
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

/* Stores a state; each one that differs from the last counts as an event. */
void GUI_PID_StoreState(const GUI_PID_STATE *pState);
/* The last state stored (all zero with x, y = -1 before the first); returns its Pressed. */
int GUI_PID_GetState(GUI_PID_STATE *pState);
/* Number of states stored that differed from the one before (tests, polling loops). */
U32 GUI_PID_GetNumEvents(void);

#ifdef __cplusplus
}
#endif

#endif
