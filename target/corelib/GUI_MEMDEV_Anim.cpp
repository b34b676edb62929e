/*
 * GUI_MEMDEV_Anim: the pacing of animations: the frame writer, the frame time and the
 * animation callback.
 */
#include "GUI_MEMDEV_Anim.h"

#include "GUI_Timer.h"

extern "C" {

void GUI_MEMDEV__WriteToDisplay(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV_CopyToLCD(hMem);
  GUI_X__FrameWritten();
}

void (*GUI_MEMDEV__pfMEMDEV_Write)(GUI_MEMDEV_Handle hMem) = GUI_MEMDEV__WriteToDisplay;
int GUI_MEMDEV__TimePerFrame = 20;
int (*GUI_MEMDEV__pCbAnimation)(int TimeRem, void *pVoid);
void *GUI_MEMDEV__pVoid;

}  // extern "C"
