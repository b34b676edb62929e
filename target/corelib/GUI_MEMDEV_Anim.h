/*
 * GUI_MEMDEV_Anim.h: what animated window transitions are built from (stand-in core): static
 * memory devices of windows, rotation and fading of 32-bit memory devices, the frame writer,
 * frame time and animation callback; and the transitions themselves (module
 * GUIDEV_MoveAndFadeWin of nuvel_target). C-compatible (C99 and C++).
 *
 * 32-bit devices here hold 0xAARRGGBB indices (LCD_API_ColorConv_M888 or _M8888I).
 */
#ifndef GUI_MEMDEV_ANIM_H
#define GUI_MEMDEV_ANIM_H

#include "GUI_Core.h"
#include "WM.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Core services ------------------------------------------------------------------------ */

/* Creates (or renews) the static device of hWin: a 32-bit memory device (M888, no
 * transparency) over the window's rectangle holding what the window and its visible
 * descendants paint (WM_PAINT sent to each, clipped to its visible part). The window owns it
 * (WM__GetStaticDevice); 0 when hWin is no window, is empty or memory is exhausted. */
GUI_MEMDEV_Handle GUI_MEMDEV__CreateStatic(WM_HWIN hWin);
/* The content of hWin: its static device, 0 when it has none. */
GUI_MEMDEV_Handle GUI_MEMDEV_GetWindowDevice(WM_HWIN hWin);

/* Draws the 32-bit device hSrc into the 32-bit device hDst, turned by Angle (thousandths of a
 * half turn, counter-clockwise on the screen) and scaled by Mag (thousandths) about its
 * centre, where the unturned, unscaled device would lie with its top left corner at (x, y)
 * (screen coordinates). Each destination pixel takes the nearest source pixel, ORed with
 * Mask. Mag 0 draws nothing. */
void GUI_MEMDEV__Rotate(GUI_MEMDEV_Handle hSrc, GUI_MEMDEV_Handle hDst, int x, int y, int Angle,
                        int Mag, U32 Mask);
/* Every pixel of hDst (32 bits) becomes GUI__pfMixColors(window, background, Intens): the
 * window device's pixel placed with its top left corner at (xPosWin, yPosWin) and hBk's pixel
 * at the same screen position (their own where one does not cover it, else kept). */
void GUI_MEMDEV__FadeDeviceEx(GUI_MEMDEV_Handle hWin, GUI_MEMDEV_Handle hBk,
                              GUI_MEMDEV_Handle hDst, int Intens, int xPosWin, int yPosWin);

/* Writes a finished frame to the display (replaceable). The default copies the device onto
 * its layer (GUI_MEMDEV_CopyToLCD) and counts one frame (GUI_X__FrameWritten). */
extern void (*GUI_MEMDEV__pfMEMDEV_Write)(GUI_MEMDEV_Handle hMem);
void GUI_MEMDEV__WriteToDisplay(GUI_MEMDEV_Handle hMem);
/* Least time of one frame of an animation, ms (20). */
extern int GUI_MEMDEV__TimePerFrame;
/* Optional callback of animations: called after a frame with the time left and
 * GUI_MEMDEV__pVoid; non-zero stops the animation. */
extern int (*GUI_MEMDEV__pCbAnimation)(int TimeRem, void *pVoid);
extern void *GUI_MEMDEV__pVoid;

/* ---- Window transitions (GUIDEV_MoveAndFadeWin) ------------------------------------------
 * Each blocks for Period ms of the clock, composing every frame in 32-bit memory devices and
 * writing it with GUI_MEMDEV__pfMEMDEV_Write. 0 on success, 1 when a device is missing. */
typedef struct {
  int xSize, ySize;
} GUI_MEMDEV_DESKTOP_SAVE;

int GUI_MEMDEV_MoveInWindow(WM_HWIN hWin, int x, int y, int a180, int Period);
int GUI_MEMDEV_MoveOutWindow(WM_HWIN hWin, int x, int y, int a180, int Period);
int GUI_MEMDEV_FadeInWindow(WM_HWIN hWin, int Period);
int GUI_MEMDEV_FadeOutWindow(WM_HWIN hWin, int Period);
int GUI_MEMDEV_ShiftInWindow(WM_HWIN hWin, int Period, int Direction);   /* 0 left, 1 right, */
int GUI_MEMDEV_ShiftOutWindow(WM_HWIN hWin, int Period, int Direction);  /* 2 top, 3 bottom */
int GUI_MEMDEV_SwapWindow(WM_HWIN hWin, int Period, int Edge);
int GUI_MEMDEV__CalcParaFadeIn(int Period, int t);
void GUI_MEMDEV__ClipBK(GUI_MEMDEV_DESKTOP_SAVE *pSave);
void GUI_MEMDEV__UndoClipBK(const GUI_MEMDEV_DESKTOP_SAVE *pSave);
void GUI_MEMDEV__RemoveStaticDevice(WM_HWIN hWin);

#ifdef __cplusplus
}
#endif

#endif
