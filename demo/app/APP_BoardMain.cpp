/*
 * The sample application on the board: the same screens on an SSD1926 at 8 bits per pixel
 * (grey colour table) on a 16-bit bus at the static-memory bank of the microcontroller, the
 * touch controller feeding GUI_PID_StoreState (not part of this sample).
 */
#include "APP.h"
#include "GUIDRV_SSD1926.h"
#include "GUI_Timer.h"

namespace {

volatile U16 *const kBusA0 = (volatile U16 *)0x60000000u;  /* address phase */
volatile U16 *const kBusA1 = (volatile U16 *)0x60020000u;  /* data phase */

void Write16_A0(U16 Data) { *kBusA0 = Data; }
void Write16_A1(U16 Data) { *kBusA1 = Data; }
void WriteM16_A1(U16 *pData, int NumItems) {
  while (NumItems-- > 0) *kBusA1 = *pData++;
}
U16 Read16_A1(void) { return *kBusA1; }
void ReadM16_A1(U16 *pData, int NumItems) {
  while (NumItems-- > 0) *pData++ = *kBusA1;
}

PORT_API MakePort() {
  PORT_API Port = {};
  Port.pfWrite16_A0 = Write16_A0;
  Port.pfWrite16_A1 = Write16_A1;
  Port.pfWriteM16_A1 = WriteM16_A1;
  Port.pfRead16_A1 = Read16_A1;
  Port.pfReadM16_A1 = ReadM16_A1;
  return Port;
}

}  // namespace

extern "C" int LCD_X_DisplayDriver(unsigned LayerIndex, unsigned Cmd, void *pData) {
  (void)LayerIndex;
  (void)pData;
  return Cmd == CMD_INIT ? 0 : -1;
}

int main(void) {
  static const PORT_API Port = MakePort();
  DEVICE *pDevice = GUI_DEVICE_CreateAndLink(&GUIDRV_SSD1926_8_API, &LCD_API_ColorConv_8, 0, 0);
  LCD_SetSizeEx(0, APP_XSIZE, APP_YSIZE);
  SSD1926_CONFIG Config = {0, 0};
  GUIDRV_SSD1926_SetBus16(pDevice, &Port);
  GUIDRV_SSD1926_Config(pDevice, &Config);
  KIVO_Init();
  if (APP_Init()) {
    for (;;) {
    }
  }
  for (;;) {
    APP_Exec();
    GUI_X_Delay(10);
  }
}
