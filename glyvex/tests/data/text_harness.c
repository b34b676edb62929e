/*
 * Draws a text with a generated C font through the target core's text services onto an 8-bit
 * grey display (white on black) and prints the final text position and the pixels, one hex
 * byte per pixel. Arguments: text, width, height, x, y, text mode. Built with -DFONT=<identifier>
 * and linked with the host build of the stand-in core.
 */
#include <stdio.h>
#include <stdlib.h>

#include "GUI.h"

extern GUI_CONST_STORAGE GUI_FONT FONT;

int main(int argc, char** argv) {
  int w, h, x, y;
  DEVICE* p;
  if (argc < 7) return 2;
  w = atoi(argv[2]);
  h = atoi(argv[3]);
  p = GUI_MEMDEV_CreateDevice(w, h, 8, &LCD_API_ColorConv_8);
  if (!p || GUI_DEVICE_Link(p)) return 3;
  GUI_SetBkColor(0x000000);
  GUI_Clear();
  GUI_SetColor(0xFFFFFF);
  GUI_SetFont(&FONT);
  GUI_SetTextMode(atoi(argv[6]));
  GUI_DispStringAt(argv[1], atoi(argv[4]), atoi(argv[5]));
  printf("%d %d %d\n", GUI_GetDispPosX(), GUI_GetDispPosY(), GUI_GetStringDistX(argv[1]));
  for (y = 0; y < h; y++) {
    for (x = 0; x < w; x++) printf("%02X", (unsigned)p->pDeviceApi->pfGetPixelIndex(p, x, y));
    putchar('\n');
  }
  GUI_MEMDEV_DeleteDevice(p);
  return 0;
}
