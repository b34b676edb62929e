/*
 * GUI_MEMDEV_Rotate: a 32-bit memory device drawn turned and scaled into another, by inverse
 * mapping: every destination pixel inside the turned rectangle takes the source pixel nearest
 * to where it comes from.
 */
#include "GUI_MEMDEV_Anim.h"

#include <math.h>

extern "C" {

void GUI_MEMDEV__Rotate(GUI_MEMDEV_Handle hSrc, GUI_MEMDEV_Handle hDst, int x, int y, int Angle,
                        int Mag, U32 Mask) {
  GUI_MEMDEV *s = GUI_MEMDEV__GetRecord(hSrc), *d = GUI_MEMDEV__GetRecord(hDst);
  if (!s || !d || s->BitsPerPixel != 32 || d->BitsPerPixel != 32 || Mag <= 0) {
    return;
  }
  const double kPi = 3.14159265358979323846;
  double a = Angle / 1000.0 * kPi, m = Mag / 1000.0;
  double c = cos(a), sn = sin(a);
  /* Centre of the source on the screen; screen y grows downwards, so a counter-clockwise turn
   * maps (u, v) to (u c + v s, -u s + v c). */
  double cx = x + s->XSize / 2.0, cy = y + s->YSize / 2.0;
  double hw = s->XSize / 2.0 * m, hh = s->YSize / 2.0 * m;
  double ex = fabs(hw * c) + fabs(hh * sn), ey = fabs(hw * sn) + fabs(hh * c);
  int x0 = (int)floor(cx - ex), x1 = (int)ceil(cx + ex), y0 = (int)floor(cy - ey),
      y1 = (int)ceil(cy + ey);
  if (x0 < d->x0) x0 = d->x0;
  if (y0 < d->y0) y0 = d->y0;
  if (x1 > d->x0 + d->XSize - 1) x1 = d->x0 + d->XSize - 1;
  if (y1 > d->y0 + d->YSize - 1) y1 = d->y0 + d->YSize - 1;
  for (int yd = y0; yd <= y1; yd++) {
    U32 *pLine = (U32 *)(d->pData + (size_t)(yd - d->y0) * d->BytesPerLine);
    double v0 = yd + 0.5 - cy;
    for (int xd = x0; xd <= x1; xd++) {
      double u0 = xd + 0.5 - cx;
      /* Inverse: turn back by -a, then undo the scale. */
      double u = (u0 * c - v0 * sn) / m, v = (u0 * sn + v0 * c) / m;
      double fx = u + s->XSize / 2.0, fy = v + s->YSize / 2.0;
      if (fx < 0 || fy < 0 || fx >= s->XSize || fy >= s->YSize) {
        continue;
      }
      int xs = (int)fx, ys = (int)fy;
      const U32 *pSrc = (const U32 *)(s->pData + (size_t)ys * s->BytesPerLine);
      pLine[xd - d->x0] = pSrc[xs] | Mask;
    }
  }
}

}  // extern "C"
