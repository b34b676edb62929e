/*
 * APP_Script: parsing and running the pointer script of APP_Script.h.
 */
#include "APP_Script.h"

#include "APP.h"
#include "GUI_PID.h"
#include "GUI_Timer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Turns script text into an array of steps, then plays the steps one at a time against the GUI
// clock and pointer input. The parser works line by line and gives up at the first bad line, so a
// caller gets either a complete list or -1 with a message. Running a step moves the clock, feeds
// the pointer and lets the application paint, after which the caller can save the picture with the
// PPM writer.
const char *const s_asAction[] = {"start", "press", "move", "release", "frame"};

/* Copies one line of at most Size - 1 characters (without '#' comment and line end) from *ps. */
void NextLine(const char **ps, char *ac, int Size) {
  const char *s = *ps;
  int n = 0;
  bool Comment = false;
  while (*s && *s != '\n') {
    if (*s == '#') Comment = true;
    // Characters beyond Size - 1 are dropped but still consumed, so the next call starts on a new
    // line.
    if (!Comment && *s != '\r' && n < Size - 1) ac[n++] = *s;
    s++;
  }
  ac[n] = 0;
  *ps = *s ? s + 1 : s;
}

}  // namespace

extern "C" {

int APP_ParseScript(const char *sText, APP_STEP *paStep, int MaxSteps, char *acError, int ErrorSize) {
  int NumSteps = 0, LineNo = 0, LastMs = 0;
  acError[0] = 0;
  while (*sText) {
    char acLine[160], acAction[16], acCost[24];
    NextLine(&sText, acLine, sizeof acLine);
    LineNo++;
    int Ms, x = 0, y = 0, n;
    if (sscanf(acLine, " %15s", acAction) != 1) continue;  /* blank */
    // n is set only once both fields matched; it marks where the action's arguments begin.
    if (sscanf(acLine, " %d %15s%n", &Ms, acAction, &n) != 2) {
      snprintf(acError, ErrorSize, "line %d: expected MS ACTION", LineNo);
      return -1;
    }
    int Action = -1;
    for (int i = 0; i < (int)(sizeof s_asAction / sizeof s_asAction[0]); i++) {
      // The index found becomes the action code, so the names must stay in the order of the
      // APP_STEP_ enum.
      if (!strcmp(acAction, s_asAction[i])) Action = i;
    }
    const char *pRest = acLine + n;
    int m = 0;
    bool Pointer = Action == APP_STEP_PRESS || Action == APP_STEP_MOVE || Action == APP_STEP_RELEASE;
    if (Action < 0) {
      snprintf(acError, ErrorSize, "line %d: unknown action '%s'", LineNo, acAction);
      return -1;
    }
    // %n does not count in sscanf's result, hence 3 and 1. A cost of 24 characters leaves its last
    // one at pRest[m] and is refused below.
    if (Pointer ? sscanf(pRest, " %d %d %23s %n", &x, &y, acCost, &m) != 3
                : sscanf(pRest, " %23s %n", acCost, &m) != 1) {
      snprintf(acError, ErrorSize, "line %d: expected %s%s COST", LineNo, acAction, Pointer ? " X Y" : "");
      return -1;
    }
    if (pRest[m]) {
      snprintf(acError, ErrorSize, "line %d: unexpected '%s'", LineNo, pRest + m);
      return -1;
    }
    // LastMs starts at 0, so this also refuses a negative time on the first step.
    if (Ms < LastMs || (Pointer && (x < 0 || y < 0 || x >= APP_XSIZE || y >= APP_YSIZE))) {
      snprintf(acError, ErrorSize, "line %d: %s", LineNo,
               Ms < LastMs ? "time earlier than the step before" : "pointer outside the display");
      return -1;
    }
    // Refuses both a first step that is not start and a later start.
    if ((Action == APP_STEP_START) != (NumSteps == 0)) {
      snprintf(acError, ErrorSize, "line %d: 'start' must be the first step, once", LineNo);
      return -1;
    }
    if (NumSteps == MaxSteps) {
      snprintf(acError, ErrorSize, "line %d: more than %d steps", LineNo, MaxSteps);
      return -1;
    }
    APP_STEP *p = &paStep[NumSteps++];
    p->Ms = LastMs = Ms;
    p->Action = Action;
    p->x = x;
    p->y = y;
    snprintf(p->acCost, sizeof p->acCost, "%s", acCost);
    p->Line = LineNo;
  }
  if (!NumSteps) snprintf(acError, ErrorSize, "no steps");
  return NumSteps ? NumSteps : -1;
}

int APP_RunStep(const APP_STEP *pStep) {
  GUI_TIMER_TIME Now = GUI_GetTime();
  // A step whose time has already passed runs at once.
  if (pStep->Ms > Now) GUI_X_Delay((int)(pStep->Ms - Now));
  switch (pStep->Action) {
    case APP_STEP_START:
      if (APP_Init()) return 1;
      break;
    case APP_STEP_PRESS:
    case APP_STEP_MOVE:
    case APP_STEP_RELEASE: {
      GUI_PID_STATE State = {pStep->x, pStep->y, (U8)(pStep->Action != APP_STEP_RELEASE), 0};
      GUI_PID_StoreState(&State);
      break;
    }
    default:
      break;
  }
  APP_Exec();
  return 0;
}

int APP_WriteFrame(const char *sPath, unsigned (*pfPixel)(int x, int y, void *p), void *p) {
  FILE *f = fopen(sPath, "wb");
  if (!f) return 1;
  static unsigned char acRow[APP_XSIZE * 3];
  bool Ok = fprintf(f, "P6\n%d %d\n255\n", APP_XSIZE, APP_YSIZE) > 0;
  for (int y = 0; Ok && y < APP_YSIZE; y++) {
    for (int x = 0; x < APP_XSIZE; x++) {
      unsigned v = pfPixel(x, y, p);
      acRow[3 * x] = (unsigned char)(v >> 16);
      acRow[3 * x + 1] = (unsigned char)(v >> 8);
      acRow[3 * x + 2] = (unsigned char)v;
    }
    Ok = fwrite(acRow, 1, sizeof acRow, f) == sizeof acRow;
  }
  // fclose comes first so that the file is closed even after a failed write; it also reports
  // errors from flushing buffered data.
  return (fclose(f) != 0 || !Ok) ? 1 : 0;
}

char *APP_ReadText(const char *sPath) {
  FILE *f = fopen(sPath, "rb");
  if (!f) return nullptr;
  size_t Size = 0, Cap = 4096;
  char *p = (char *)malloc(Cap);
  while (p) {
    // One byte stays free for the terminator. A file of 4095 bytes fills the first buffer, which
    // doubles to 8192 before the next read finds the end.
    size_t n = fread(p + Size, 1, Cap - Size - 1, f);
    Size += n;
    if (Size < Cap - 1) break;
    char *pNew = (char *)realloc(p, Cap * 2);
    if (!pNew) { free(p); p = nullptr; break; }
    p = pNew;
    Cap *= 2;
  }
  bool Err = ferror(f) != 0;
  fclose(f);
  if (!p || Err) { free(p); return nullptr; }
  p[Size] = 0;
  return p;
}

}  // extern "C"
