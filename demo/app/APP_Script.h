/*
 * APP_Script.h: the sample application driven by a pointer script instead of a hand, the same
 * way in the PC simulation and on the board, so that both draw the same frames (the clock is
 * the core's virtual one: a step's time is reached by advancing it, never by waiting).
 *
 * A script is text, one step per line ('#' starts a comment, blank lines are skipped):
 *   MS ACTION [X Y] COST
 *   MS      the time of the step in ms since the start (never earlier than the step before)
 *   ACTION  start    the first screen is created and drawn (the first step, once)
 *           press, move, release   the pointer (touch) at X, Y (display coordinates)
 *           frame    time passes; the runtime and the painting run once
 *   COST    the row of the cost table the step counts in, "-" for none
 * Every step ends with one pass of the runtime and the painting; its frame is what the display
 * shows afterwards. C-compatible.
 */
#ifndef APP_SCRIPT_H
#define APP_SCRIPT_H

#ifdef __cplusplus
extern "C" {
#endif

enum { APP_STEP_START, APP_STEP_PRESS, APP_STEP_MOVE, APP_STEP_RELEASE, APP_STEP_FRAME };

typedef struct {
  int Ms;
  int Action;
  int x, y;
  char acCost[24];
  int Line;  /* line number in the script */
} APP_STEP;

/* Reads the script text into paStep. Returns the number of steps, or -1 with a message
   ("line N: ...") in acError. */
int APP_ParseScript(const char *sText, APP_STEP *paStep, int MaxSteps, char *acError, int ErrorSize);
/* Runs one step (after KIVO_Init on a device of APP_XSIZE x APP_YSIZE). 0 on success, 1 when
   the first screen cannot be created. */
int APP_RunStep(const APP_STEP *pStep);

/* Writes the display's pixels (pfPixel: 0xRRGGBB of display pixel x, y) as a binary PPM image
   of APP_XSIZE x APP_YSIZE into sPath. 0 on success, 1 when it cannot be written. */
int APP_WriteFrame(const char *sPath, unsigned (*pfPixel)(int x, int y, void *p), void *p);
/* Reads a whole text file into a zero-terminated buffer of the C library's heap (free() it);
   null when it cannot be read. */
char *APP_ReadText(const char *sPath);

#ifdef __cplusplus
}
#endif

#endif
