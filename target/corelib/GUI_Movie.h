/*
 * GUI_Movie.h: the movie player's interface (the module lives in nuvel_target, GUI_MOVIE).
 * C-compatible (C99 and C++).
 */
#ifndef GUI_MOVIE_H
#define GUI_MOVIE_H

#include "GUI_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef I32 GUI_MOVIE_HANDLE;     /* 0 = none */

/* Notification codes: notify(hMovie, code, value). */
#define GUI_MOVIE_NOTIFICATION_PREDRAW  0   /* value: frame index */
#define GUI_MOVIE_NOTIFICATION_POSTDRAW 1   /* value: frame index */
#define GUI_MOVIE_NOTIFICATION_START    2   /* value: the user pointer */
#define GUI_MOVIE_NOTIFICATION_STOP     3   /* value: the user pointer */
#define GUI_MOVIE_NOTIFICATION_DELETE   4   /* value: 0 */

typedef void GUI_MOVIE_FUNC(GUI_MOVIE_HANDLE hMovie, int Notification, U32 Value);

/* Data access: deliver NumBytes from file offset Off into the buffer *ppData points to (or
 * point *ppData at them); returns the number of bytes delivered. */
typedef int GUI_GET_DATA_FUNC(void *p, const U8 **ppData, unsigned NumBytes, U32 Off);

typedef struct {
  int xSize;
  int ySize;
  int msPerFrame;
  U32 NumFrames;
} GUI_MOVIE_INFO;

GUI_MOVIE_HANDLE GUI_MOVIE_CreateEx(GUI_GET_DATA_FUNC *pfGetData, void *pParam,
                                    GUI_MOVIE_FUNC *pfNotify);
GUI_MOVIE_HANDLE GUI_MOVIE_Create(const void *pFileData, U32 FileSize, GUI_MOVIE_FUNC *pfNotify);
int GUI_MOVIE_GetInfoEx(GUI_GET_DATA_FUNC *pfGetData, void *pParam, GUI_MOVIE_INFO *pInfo);
int GUI_MOVIE_GetInfo(const void *pFileData, U32 FileSize, GUI_MOVIE_INFO *pInfo);
int GUI_MOVIE_Show(GUI_MOVIE_HANDLE hMovie, int xPos, int yPos, int DoLoop);
int GUI_MOVIE_Play(GUI_MOVIE_HANDLE hMovie);
int GUI_MOVIE_Pause(GUI_MOVIE_HANDLE hMovie);
int GUI_MOVIE_GotoFrame(GUI_MOVIE_HANDLE hMovie, I32 Frame);
int GUI_MOVIE_DrawFrame(GUI_MOVIE_HANDLE hMovie, I32 Index, int x, int y);
int GUI_MOVIE_SetPeriod(GUI_MOVIE_HANDLE hMovie, unsigned Period);   /* previous period */
I32 GUI_MOVIE_GetFrameIndex(GUI_MOVIE_HANDLE hMovie);                /* -1: no movie */
U32 GUI_MOVIE_GetNumFrames(GUI_MOVIE_HANDLE hMovie);
int GUI_MOVIE_SetPos(GUI_MOVIE_HANDLE hMovie, int xPos, int yPos);
int GUI_MOVIE_GetPos(GUI_MOVIE_HANDLE hMovie, int *pxPos, int *pyPos, int *pxSize, int *pySize);
int GUI_MOVIE_Delete(GUI_MOVIE_HANDLE hMovie);
void GUI_MOVIE_SetpfNotify(GUI_MOVIE_FUNC *pfNotify);

#ifdef __cplusplus
}
#endif

#endif
