/*
 * GUI_JPEG: JPEG drawing for the stand-in core. Decoding is stb_image's (Debian libstb-dev),
 * always to 8-bit RGB; the pixels are converted through the drawing target's colour conversion
 * and written with its SetPixelIndex, clipped to the target's area.
 */
#include "GUI_JPEG.h"

#include "GUI_Core.h"
#include "GUI_Timer.h"
#include "WM.h"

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
#include <stb_image.h>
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

/* Where drawing goes: the selected layer's first device, its whole area, or the selected
 * window's clip and origin while the window manager is active. */
struct DRAWAREA {
  int x0, y0, x1, y1;  /* clip, device coordinates, inclusive */
  int xOff, yOff;      /* added to the caller's coordinates */
};

DEVICE *DrawDevice(DRAWAREA *pArea) {
  DEVICE *pDevice = GUI_DEVICE_GetFirst(GUI_pContext->SelLayer);
  if (pDevice) {
    RECT16 r = {0, 0, -1, -1};
    pDevice->pDeviceApi->pfGetRect(pDevice, &r);
    *pArea = DRAWAREA{r.x0, r.y0, r.x1, r.y1, 0, 0};
    WM_RECT c;
    int xOrg, yOrg;
    if (WM__GetDrawClip(&c, &xOrg, &yOrg)) {
      if (c.x0 > pArea->x0) pArea->x0 = c.x0;
      if (c.y0 > pArea->y0) pArea->y0 = c.y0;
      if (c.x1 < pArea->x1) pArea->x1 = c.x1;
      if (c.y1 < pArea->y1) pArea->y1 = c.y1;
      pArea->xOff = xOrg;
      pArea->yOff = yOrg;
    }
  }
  return pDevice;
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
  DRAWAREA Area;
  if (DEVICE *pDevice = DrawDevice(&Area)) {
    const LCD_API_COLOR_CONV *pConv = pDevice->pColorConvApi;
    int xs = x0 + Area.xOff, ys = y0 + Area.yOff;
    for (int y = 0; y < ySize; y++) {
      int yd = ys + y;
      if (yd < Area.y0 || yd > Area.y1) {
        continue;
      }
      const stbi_uc *p = pPix + (size_t)y * xSize * 3;
      for (int x = 0; x < xSize; x++, p += 3) {
        int xd = xs + x;
        if (xd < Area.x0 || xd > Area.x1) {
          continue;
        }
        LCD_COLOR Color = (LCD_COLOR)p[0] | ((LCD_COLOR)p[1] << 8) | ((LCD_COLOR)p[2] << 16);
        LCD_PIXELINDEX Index = pConv && pConv->pfColor2Index ? pConv->pfColor2Index(Color) : Color;
        pDevice->pDeviceApi->pfSetPixelIndex(pDevice, xd, yd, Index);
      }
    }
  }
  stbi_image_free(pPix);
  GUI_X__FrameWritten();
  return 0;
}

}  // extern "C"
