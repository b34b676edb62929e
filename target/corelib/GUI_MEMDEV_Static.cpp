/*
 * GUI_MEMDEV_Static: static memory devices of windows: what a window and its visible
 * descendants paint, kept in a 32-bit device the window owns.
 */
#include "GUI_MEMDEV_Anim.h"

extern "C" {

GUI_MEMDEV_Handle GUI_MEMDEV__CreateStatic(WM_HWIN hWin) {
  if (!WM_IsWindow(hWin)) {
    return 0;
  }
  int xSize = WM_GetWindowSizeX(hWin), ySize = WM_GetWindowSizeY(hWin);
  WM__SetStaticDevice(hWin, 0);
  if (xSize <= 0 || ySize <= 0) {
    return 0;
  }
  GUI_MEMDEV_Handle hMem = GUI_MEMDEV_CreateFixed(WM_GetWindowOrgX(hWin), WM_GetWindowOrgY(hWin),
                                                  xSize, ySize, GUI_MEMDEV_NOTRANS,
                                                  &GUI_MEMDEV_DEVICE_32, &LCD_API_ColorConv_M888);
  if (!hMem) {
    return 0;
  }
  GUI_MEMDEV_Handle hOld = GUI_MEMDEV_Select(hMem);
  WM__PaintTree(hWin);
  GUI_MEMDEV_Select(hOld);
  WM__SetStaticDevice(hWin, hMem);
  return hMem;
}

GUI_MEMDEV_Handle GUI_MEMDEV_GetWindowDevice(WM_HWIN hWin) { return WM__GetStaticDevice(hWin); }

}  // extern "C"
