/*
 * GUI_JPEG: JPEG drawing for the stand-in core. The picture is decoded whole first (hosted
 * builds: libjpeg-turbo; the emulated board: the core's baseline decoder; see
 * GUI_JPEG_Decode.h), so a picture that does not decode leaves the device untouched. The
 * pixels are then converted through the draw device's colour conversion and written with its
 * SetPixelIndex, at window coordinates, clipped like all drawing.
 */
#include "GUI_JPEG.h"

#include <stdlib.h>

#include "GUI_Core.h"
#include "GUI_JPEG_Decode.h"
#include "GUI_Timer.h"

#ifdef NUVEL_ON_BOARD
#define _Info GUI_JPEG__BaseInfo
#define _Decode GUI_JPEG__BaseDecode
#else
#define _Info GUI_JPEG__TurboInfo
#define _Decode GUI_JPEG__TurboDecode
#endif

extern "C" {

int GUI_JPEG_GetInfo(const void *pFileData, int DataSize, GUI_JPEG_INFO *pInfo) {
  int x, y;
  if (!pInfo || !pFileData || DataSize <= 0 || _Info((const U8 *)pFileData, DataSize, &x, &y)) {
    return 1;
  }
  pInfo->XSize = x;
  pInfo->YSize = y;
  return 0;
}

int GUI_JPEG_Draw(const void *pFileData, int DataSize, int x0, int y0) {
  int xSize, ySize;
  U8 *pPix;
  if (!pFileData || DataSize <= 0 ||
      _Decode((const U8 *)pFileData, DataSize, &pPix, &xSize, &ySize)) {
    return 1;
  }
  /* Window coordinates; clipped like every GUI_ drawing function. */
  DEVICE *pDevice = GUI__GetDrawDevice();
  int xs = x0 + GUI_pContext->xOff, ys = y0 + GUI_pContext->yOff;
  int cx0 = xs, cy0 = ys, cx1 = xs + xSize - 1, cy1 = ys + ySize - 1;
  if (pDevice && GUI__ClipToDevice(pDevice, &cx0, &cy0, &cx1, &cy1)) {
    const LCD_API_COLOR_CONV *pConv = pDevice->pColorConvApi;
    void (*pfSetPixel)(DEVICE *, int, int, LCD_PIXELINDEX) = pDevice->pDeviceApi->pfSetPixelIndex;
    for (int y = cy0; y <= cy1; y++) {
      const U8 *p = pPix + ((size_t)(y - ys) * xSize + (size_t)(cx0 - xs)) * 3;
      for (int x = cx0; x <= cx1; x++, p += 3) {
        LCD_COLOR Color = (LCD_COLOR)p[0] | ((LCD_COLOR)p[1] << 8) | ((LCD_COLOR)p[2] << 16);
        pfSetPixel(pDevice, x, y, pConv && pConv->pfColor2Index ? pConv->pfColor2Index(Color) : Color);
      }
    }
  }
  free(pPix);
  GUI_X__FrameWritten();
  return 0;
}

}  // extern "C"
