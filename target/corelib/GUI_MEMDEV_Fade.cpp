/*
 * GUI_MEMDEV_Fade: a window device mixed over a background device into a destination device,
 * all 32 bits per pixel, through GUI__pfMixColors.
 */
#include "GUI_MEMDEV_Anim.h"

namespace {

/* Pixel of r at screen (x, y), or null outside it. */
const U32 *PixelAt(const GUI_MEMDEV *r, int x, int y) {
  if (!r || x < r->x0 || y < r->y0 || x >= r->x0 + r->XSize || y >= r->y0 + r->YSize) {
    return nullptr;
  }
  return (const U32 *)(r->pData + (size_t)(y - r->y0) * r->BytesPerLine) + (x - r->x0);
}

}  // namespace

extern "C" {

void GUI_MEMDEV__FadeDeviceEx(GUI_MEMDEV_Handle hWin, GUI_MEMDEV_Handle hBk,
                              GUI_MEMDEV_Handle hDst, int Intens, int xPosWin, int yPosWin) {
  GUI_MEMDEV *w = GUI_MEMDEV__GetRecord(hWin), *b = GUI_MEMDEV__GetRecord(hBk);
  GUI_MEMDEV *d = GUI_MEMDEV__GetRecord(hDst);
  if (!w || !b || !d || w->BitsPerPixel != 32 || b->BitsPerPixel != 32 || d->BitsPerPixel != 32) {
    return;
  }
  U8 I = (U8)(Intens < 0 ? 0 : Intens > 255 ? 255 : Intens);
  for (int y = d->y0; y < d->y0 + d->YSize; y++) {
    U32 *pDst = (U32 *)(d->pData + (size_t)(y - d->y0) * d->BytesPerLine);
    for (int x = d->x0; x < d->x0 + d->XSize; x++, pDst++) {
      /* The window device shifted to (xPosWin, yPosWin). */
      const U32 *pw = PixelAt(w, x - xPosWin + w->x0, y - yPosWin + w->y0);
      const U32 *pb = PixelAt(b, x, y);
      if (pw && pb) {
        *pDst = GUI__pfMixColors(*pw, *pb, I);
      } else if (pw || pb) {
        *pDst = pw ? *pw : *pb;
      }
    }
  }
}

}  // extern "C"
