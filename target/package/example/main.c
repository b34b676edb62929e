/* Firmware stub: the display of layer 0 uses the cached 4-bit page-organised driver. */
#include "GUI.h"
#include "GUIDRV_SPage.h"

const DEVICE_API *const pDisplayDriver = &GUIDRV_SPage_4C1_API;

int main(void) {
  return pDisplayDriver != 0;
}
