// Fuzz target of the stand-in core's JPEG decoding: the input is drawn with GUI_JPEG_Draw (the
// hosted builds' decoder) and decoded by the board's own decoder. A picture that does not
// decode leaves the display as it was; when both decode, they agree on the size.
#include "GUI.h"
#include "GUI_JPEG_Decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

DEVICE *Display() {
  static DEVICE *p = [] {
    DEVICE *d = GUI_MEMDEV_CreateDevice(48, 32, 32, &LCD_API_ColorConv_M888);
    GUI_DEVICE_Link(d);
    return d;
  }();
  return p;
}

const U32 kFill = 0x123456;

bool Untouched(DEVICE *d) {
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 48; x++) {
      if (d->pDeviceApi->pfGetPixelIndex(d, x, y) != kFill) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t Size) {
  if (Size > (1u << 20)) {
    return 0;
  }
  DEVICE *d = Display();
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 48; x++) d->pDeviceApi->pfSetPixelIndex(d, x, y, kFill);
  }
  GUI_JPEG_INFO Info;
  int InfoOk = GUI_JPEG_GetInfo(pData, (int)Size, &Info) == 0;
  if (GUI_JPEG_Draw(pData, (int)Size, -2, 3) != 0 && !Untouched(d)) {
    abort();  // a failed picture was drawn in part
  }
  U8 *pRGB;
  int xSize, ySize;
  if (GUI_JPEG__BaseDecode(pData, (int)Size, &pRGB, &xSize, &ySize) == 0) {
    unsigned Sum = 0;
    for (size_t i = 0; i < (size_t)xSize * ySize * 3; i++) Sum += pRGB[i];  // every byte there
    free(pRGB);
    if (InfoOk && (xSize != Info.XSize || ySize != Info.YSize)) {
      abort();
    }
    int x, y;
    if (GUI_JPEG__BaseInfo(pData, (int)Size, &x, &y) != 0 || x != xSize || y != ySize) {
      abort();
    }
    (void)Sum;
  }
  return 0;
}
