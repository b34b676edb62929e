/*
 * Firmware example: a 256 x 128 grey display (ST75256, 4 bits per pixel) on the cached
 * page-organised driver, converted images (one in a custom palette), a converted font and a
 * converted text. The bus
 * functions only count the bytes here; a board writes them to the controller.
 */
#include <stdio.h>

#include "GUI.h"
#include "GUIDRV_SPage.h"

extern GUI_CONST_STORAGE GUI_BITMAP bmLogo, bmCheck, bmLogoGreens;
extern GUI_CONST_STORAGE GUI_FONT GUI_FontSans16;
extern const char acHello[];

static unsigned long _NumBytes;

static void _Write8(U8 Data) { (void)Data; _NumBytes++; }
static void _WriteM8(U8 *pData, int NumItems) { (void)pData; _NumBytes += (unsigned long)NumItems; }
static U8 _Read8(void) { return 0; }
static void _ReadM8(U8 *pData, int NumItems) { while (NumItems-- > 0) *pData++ = 0; }

/* The application's display callback: the controller needs no more set-up here. */
int LCD_X_DisplayDriver(unsigned LayerIndex, unsigned Cmd, void *pData) {
  (void)LayerIndex;
  (void)pData;
  return (Cmd == CMD_INIT || Cmd == CMD_ON || Cmd == CMD_OFF) ? 0 : -1;
}

int main(void) {
  static PORT_API Port;
  Port.pfWrite8_A0 = _Write8;
  Port.pfWrite8_A1 = _Write8;
  Port.pfWriteM8_A0 = _WriteM8;
  Port.pfWriteM8_A1 = _WriteM8;
  Port.pfRead8_A0 = _Read8;
  Port.pfRead8_A1 = _Read8;
  Port.pfReadM8_A0 = _ReadM8;
  Port.pfReadM8_A1 = _ReadM8;
  DEVICE *pDevice = GUI_DEVICE_CreateAndLink(&GUIDRV_SPage_4C1_API, &LCD_API_ColorConv_4, 0, 0);
  SPAGE_CONFIG Config = {0, 0};
  GUIDRV_SPage_Config(pDevice, &Config);
  GUIDRV_SPage_SetBus8(pDevice, &Port);
  GUIDRV_SPage_SetST75256(pDevice);
  LCD_SetSizeEx(0, 256, 128);
  if (GUI_Init()) {
    printf("firmware: the display did not initialise\n");
    return 1;
  }
  GUI_SetColorIndex(15);
  GUI_FillRect(0, 0, 255, 127);
  GUI_DrawBitmap(&bmLogo, 8, 8);
  GUI_DrawBitmap(&bmCheck, 80, 12);
  GUI_DrawBitmap(&bmLogoGreens, 112, 8);
  GUI_SetFont(&GUI_FontSans16);
  GUI_SetColorIndex(0);
  GUI_DispStringAt(acHello, 8, 60);
  printf("firmware: %dx%d logo, %dx%d tick and a text drawn; %lu bus bytes\n", bmLogo.XSize,
         bmLogo.YSize, bmCheck.XSize, bmCheck.YSize, _NumBytes);
  GUI_Exit();
  return 0;
}
