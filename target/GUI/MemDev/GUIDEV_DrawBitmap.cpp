/*
 * GUIDEV_DrawBitmap: 32-bit images with alpha drawn at high-resolution positions (eighths of a
 * pixel). A position splits into a pixel part (arithmetic shift by 3, also for negative
 * positions) and a fraction (the low three bits) held as a 16.16 fraction f. The image lands
 * f to the right of and below the pixel part: destination pixel (i, j) samples the source
 * pixels (i, j), (i, j - 1), (i - 1, j), (i - 1, j - 1) with bilinear weights (1 - fy or fy
 * vertically times 1 - fx or fx horizontally, 12-bit), a source pixel outside the image
 * counting as fully transparent.
 *
 * Colours are averaged weighted by alpha (a transparent sample adds no colour), alpha
 * linearly. The result is blended over what lies beneath (the display, or the selected memory
 * device) in a work device one pixel wider and higher than the image, which is then written
 * once.
 */
#include "GUIDEV_DrawBitmap.h"

namespace {

/* HQHR_SUM: the sums of one destination pixel. */
struct HQHR_SUM {
  U32 c[3];          /* colour bytes 0-7, 8-15, 16-23, weighted by alpha */
  U32 Alpha;         /* alpha times weight */
  U32 ColorWeight;   /* sum of the alpha-scaled weights */
  U32 TotalWeight;   /* sum of the weights */
};

inline void AddSample(HQHR_SUM *s, U32 Pixel, U32 w) {
  U32 a = Pixel >> 24;
  s->TotalWeight += w;
  if (a == 0) {
    return;
  }
  U32 wc = a == 255 ? w : (U32)GUI__DivideRound32((I32)(w * a), 255);
  s->c[0] += (Pixel & 0xFF) * wc;
  s->c[1] += ((Pixel >> 8) & 0xFF) * wc;
  s->c[2] += ((Pixel >> 16) & 0xFF) * wc;
  s->ColorWeight += wc;
  s->Alpha += a * w;
}

/* 0 when no colour arrived (fully transparent). */
inline U32 Result(const HQHR_SUM &s) {
  if (s.ColorWeight == 0) {
    return 0;
  }
  U32 r = 0;
  for (int i = 0; i < 3; i++) {
    U32 v = (U32)GUI__DivideRound32((I32)s.c[i], (I32)s.ColorWeight);
    r |= (v > 255 ? 255 : v) << (8 * i);
  }
  U32 a = s.Alpha ? (U32)GUI__DivideRound32((I32)s.Alpha, (I32)s.TotalWeight) : 0;
  return r | ((a > 255 ? 255 : a) << 24);
}

void DrawPixels(const U32 *pSrc, int W, int H, int x, int y) {
  GUI_MEMDEV_Handle hWork = GUI_MEMDEV_CreateFixed32(x >> 3, y >> 3, W + 1, H + 1);
  if (!hWork) {
    return;
  }
  /* What lies beneath: the display, or the memory device being drawn into (its pixels copied
   * as they are, whatever its transparency). */
  GUI_MEMDEV_Handle hSel = GUI_MEMDEV_GetSelected();
  GUI_MEMDEV *pSel = hSel ? GUI_MEMDEV__GetRecord(hSel) : nullptr;
  if (pSel) {
    I32 Flags = pSel->Flags;
    pSel->Flags |= GUI_MEMDEV_NOTRANS;
    GUI_MEMDEV_Select(hWork);
    GUI_MEMDEV_Write(hSel);
    GUI_MEMDEV_Select(hSel);
    GUI_MEMDEV__GetRecord(hSel)->Flags = Flags;
  } else {
    GUI_MEMDEV_CopyFromLCD(hWork);
  }
  U32 *pDst = (U32 *)GUI_MEMDEV_GetDataPtr(hWork);
  const int fx = (x & 7) * 8192, fy = (y & 7) * 8192;
  /* 12-bit weights: column j and row i take 1 - f, column j - 1 and row i - 1 take f. */
  const U32 wx1 = (U32)(65536 - fx) >> 4, wx0 = 4096 - wx1;
  const U32 wy1 = (U32)(65536 - fy) >> 4, wy0 = 4096 - wy1;
  const U32 aw[4] = {(wx1 * wy1) >> 12, (wx0 * wy1) >> 12, (wx1 * wy0) >> 12, (wx0 * wy0) >> 12};
  const int aDx[4] = {0, -1, 0, -1}, aDy[4] = {0, 0, -1, -1};
  const int Rows = fy ? H + 1 : H, Cols = fx ? W + 1 : W;
  for (int i = 0; i < Rows; i++) {
    U32 *pOut = pDst + (size_t)i * (W + 1);
    for (int j = 0; j < Cols; j++) {
      HQHR_SUM s = {{0, 0, 0}, 0, 0, 0};
      for (int k = 0; k < 4; k++) {
        if (!aw[k]) continue;
        int sy = i + aDy[k], sx = j + aDx[k];
        U32 p = (sx >= 0 && sy >= 0 && sx < W && sy < H) ? pSrc[(size_t)sy * W + sx] : 0;
        AddSample(&s, p, aw[k]);
      }
      U32 r = Result(s), a = r >> 24;
      if (a == 255) {
        pOut[j] = r;
      } else if (a) {
        pOut[j] = GUI__PreserveTrans ? r : GUI__pfMixColors(r | 0xFF000000u, pOut[j], (U8)a);
      }
    }
  }
  GUI_MEMDEV_Write(hWork);
  GUI_MEMDEV_Delete(hWork);
}

}  // namespace

extern "C" {

void GUI_MEMDEV_DrawDevice32HQHR(GUI_MEMDEV_Handle hMem, int x, int y) {
  if (!hMem || GUI_MEMDEV_GetBitsPerPixel(hMem) != 32) {
    return;
  }
  const U32 *p = (const U32 *)GUI_MEMDEV_GetDataPtr(hMem);
  if (p) {
    DrawPixels(p, GUI_MEMDEV_GetXSize(hMem), GUI_MEMDEV_GetYSize(hMem), x, y);
  }
}

void GUI_MEMDEV_DrawBitmap32HQHR(const GUI_BITMAP *pBitmap, int x, int y) {
  if (!pBitmap || !pBitmap->XSize || !pBitmap->YSize) {
    return;
  }
  GUI_MEMDEV_Handle hMem = GUI_MEMDEV_CreateFixed32(0, 0, pBitmap->XSize, pBitmap->YSize);
  if (!hMem) {
    return;
  }
  /* The bitmap into a fully transparent device, with its alpha kept. Selecting a device
   * sets the clip rectangle: the caller's is put back afterwards. */
  GUI_RECT Clip = GUI_pContext->ClipRect;
  GUI_MEMDEV_Handle hPrev = GUI_MEMDEV_Select(hMem);
  LCD_COLOR Color = GUI_GetColor();
  GUI_SetColor(0);
  LCD_FillRect(-16383, -16383, 16383, 16383);
  GUI_SetColor(Color);
  GUI_pContext->ClipRect = GUI_RECT{0, 0, (I16)pBitmap->XSize, (I16)pBitmap->YSize};
  int Preserve = GUI_PreserveTrans(1);
  GL_DrawBitmap(pBitmap, 0, 0);
  GUI_PreserveTrans(Preserve);
  GUI_MEMDEV_Select(hPrev);
  GUI_pContext->ClipRect = Clip;
  GUI_MEMDEV_DrawDevice32HQHR(hMem, x + 8 * GUI_pContext->xOff, y + 8 * GUI_pContext->yOff);
  GUI_MEMDEV_Delete(hMem);
}

void GUI_MEMDEV_DrawBitmapObj32HQHR(GUI_HMEM hObj, void *pParam) {
  if (!hObj) {
    return;
  }
  void *p = GUI_ALLOC_LockH(hObj);
  if (!p) {
    return;
  }
  const GUI_HQHR_OBJ_API *pApi = *(const GUI_HQHR_OBJ_API *const *)p;
  GUI_HQHR_DRAWOBJ_FUNC *pfDraw = pApi ? pApi->pfDraw : nullptr;
  GUI_ALLOC_UnlockH(&p);
  if (pfDraw) {
    pfDraw(hObj, pParam, 0, 0);
  }
}

}  // extern "C"
