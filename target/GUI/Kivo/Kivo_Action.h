/*
 * Kivo_Action.h: actions, jobs, value and coordinate animations, screen changes, languages,
 * motion and swipe of generated screens (included by Kivo.h). C-compatible (C99 and C++).
 */
#ifndef KIVO_ACTION_H
#define KIVO_ACTION_H

#ifdef __cplusplus
extern "C" {
#endif

/* Notification codes the runtime sends and reacts to (WM_NOTIFY_PARENT, Data.v). */
#define KIVO_NOTIFICATION_MOTION        23
#define KIVO_NOTIFICATION_ANIM_ENDED    25
#define KIVO_NOTIFICATION_ANIM_STARTED  26

/* Flags of an action item: bit k (0 ... 5) Params[k].Value names a variable; this bit keeps
 * Params[0] on a value-changed notification. */
#define KIVO_ACTION_FLAG_KEEP_PARA0 (1u << 16)

/* Swipe record (generated): axis, and per side the mode (0 the partner moves along beside the
 * mover, 1 it stays in place) and the partner (a KIVO_ROOT_INFO * for screens, an object id
 * for windows); Period goes to the motion service for the snapping. */
#define KIVO_SWIPE_AXIS_X 17
#define KIVO_SWIPE_AXIS_Y 18
typedef struct {
  KIVO_WORD Unused0;
  KIVO_WORD Axis;
  KIVO_WORD Mode0;
  KIVO_WORD Partner0;
  KIVO_WORD Unused1;
  KIVO_WORD Mode1;
  KIVO_WORD Partner1;
  KIVO_WORD Unused2;
  KIVO_WORD Period;
} KIVO_SWIPE;

KIVO_ROOT_INFO **KIVO_SetData(KIVO_ROOT_INFO **ppRootList, int NumScreens, KIVO_VAR *paVarList, int NumVars);
/* Runs the screen's actions for one WM_NOTIFY_PARENT message; 1 when no screen is found or an
 * action was vetoed or a runtime job failed, else 0. */
int KIVO_ProcessActions(WM_MESSAGE *pMsg, int ScreenIndex);
void KIVO_SendNotification(WM_HWIN hWin, int Code);
const KIVO_JOB *KIVO_GetJob(int Job);
const KIVO_JOB *KIVO_GetJobs(int *pNum);
const KIVO_JOB *KIVO_GetJobsAnim(int *pNum);
const KIVO_JOB *KIVO_GetJobsVar(int *pNum);
void KIVO_ClearShiftScreenActive(void);
int KIVO_ACTION_AnimValue(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int ScreenIndex);
int KIVO_ACTION_SetEnable(WM_HWIN hWin, WM_HWIN hWinSrc, KIVO_PARA *pPara, int ScreenIndex);
/* Handles one WM_MOTION message of a screen or an object window with its swipe record; 0
 * when handled, 1 without motion information or, for a move, without swipe record. */
int KIVO_ProcessMotion(WM_MESSAGE *pMsg, const KIVO_SWIPE *pSwipe);

#ifdef __cplusplus
}
#endif

#endif
