/*
 * GUI_JPEG: JPEG drawing for the stand-in core. Decoding is stb_image's (Debian libstb-dev),
 * always to 8-bit RGB; the pixels are converted through the draw device's colour conversion
 * and written with its SetPixelIndex, at window coordinates, clipped like all drawing.
 */
#include "GUI_JPEG.h"

#include "GUI_Core.h"
#include "GUI_Timer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ASSERT(x) ((void)0)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
/* Debian's libstb-dev: <stb/stb_image.h> on the host's path; cross builds add its folder. */
#if __has_include(<stb_image.h>)
#include <stb_image.h>
#else
#include <stb/stb_image.h>
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

/* The largest picture decoded: bounds the decoder's memory on hostile headers. */
const int kMaxPixels = 1 << 22;

bool Info(const void *pFileData, int DataSize, int *px, int *py) {
  int n;
  if (!pFileData || DataSize <= 0 ||
      !stbi_info_from_memory((const stbi_uc *)pFileData, DataSize, px, py, &n)) {
    return false;
  }
  return *px > 0 && *py > 0 && (long long)*px * *py <= kMaxPixels;
}

}  // namespace

extern "C" {

int GUI_JPEG_GetInfo(const void *pFileData, int DataSize, GUI_JPEG_INFO *pInfo) {
  int x, y;
  if (!pInfo || !Info(pFileData, DataSize, &x, &y)) {
    return 1;
  }
  pInfo->XSize = x;
  pInfo->YSize = y;
  return 0;
}

int GUI_JPEG_Draw(const void *pFileData, int DataSize, int x0, int y0) {
  int xSize, ySize, n;
  if (!Info(pFileData, DataSize, &xSize, &ySize)) {
    return 1;
  }
  stbi_uc *pPix = stbi_load_from_memory((const stbi_uc *)pFileData, DataSize, &xSize, &ySize,
                                        &n, 3);
  if (!pPix) {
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
      const stbi_uc *p = pPix + ((size_t)(y - ys) * xSize + (size_t)(cx0 - xs)) * 3;
      for (int x = cx0; x <= cx1; x++, p += 3) {
        LCD_COLOR Color = (LCD_COLOR)p[0] | ((LCD_COLOR)p[1] << 8) | ((LCD_COLOR)p[2] << 16);
        pfSetPixel(pDevice, x, y, pConv && pConv->pfColor2Index ? pConv->pfColor2Index(Color) : Color);
      }
    }
  }
  stbi_image_free(pPix);
  GUI_X__FrameWritten();
  return 0;
}

}  // extern "C"
