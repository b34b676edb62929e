/*
 * GUI_BitmapMethods: the draw methods that generated C bitmap sources name for the formats the
 * core cannot draw from the bits per pixel alone: palette run-length data (RLE4, RLE8),
 * true-colour run-length data (RLE16, RLEM16, RLE32), alpha masks (RLEALPHA) and the plain
 * true-colour encodings (565 ... AM565). Each decodes pixel by pixel, converts the colour
 * through the layer's colour conversion and writes with the device's SetPixelIndex, clipped to
 * the clip rectangle and the draw device. Transparency T (0 opaque, 255 invisible) blends with
 * the pixel underneath and an invisible pixel is skipped; with preserve transparency on a
 * 32-bit device the pixel is stored with alpha 255 - T in bits 24-31 instead. Run-length data is read only as far as the bitmap's pixel
 * count needs (the end marker is not read); an empty literal block ends the data.
 */
#include "GUI.h"

#include <string.h>

namespace {

struct TARGET {
  DEVICE *pDevice;
  RECT16 Clip;
  int x0, y0, xSize;
  bool Store32;  /* preserve transparency on a 32-bit device: store the alpha, do not blend */
};

bool Open(TARGET *t, int, int x0, int y0, int xSize) {
  t->pDevice = GUI__GetDrawDevice();
  if (!t->pDevice || !t->pDevice->pColorConvApi || !t->pDevice->pDeviceApi->pfSetPixelIndex) {
    return false;
  }
  int cx0 = -0x7FFF, cy0 = -0x7FFF, cx1 = 0x7FFF, cy1 = 0x7FFF;
  if (!GUI__ClipToDevice(t->pDevice, &cx0, &cy0, &cx1, &cy1)) {
    return false;
  }
  t->Clip = RECT16{(I16)cx0, (I16)cy0, (I16)cx1, (I16)cy1};
  t->Store32 = GUI__PreserveTrans && t->pDevice->pDeviceApi->pfGetDevProp &&
               t->pDevice->pDeviceApi->pfGetDevProp(t->pDevice, PROP_BITSPERPIXEL) == 32;
  t->x0 = x0;
  t->y0 = y0;
  t->xSize = xSize;
  return xSize > 0;
}

bool Inside(const TARGET *t, int x, int y) {
  return x >= t->Clip.x0 && x <= t->Clip.x1 && y >= t->Clip.y0 && y <= t->Clip.y1;
}

/* Colour 0xTTBBGGRR at (x, y), blended by its transparency. */
void PutColor(const TARGET *t, int x, int y, LCD_COLOR c) {
  if (!Inside(t, x, y)) {
    return;
  }
  unsigned T = c >> 24;
  DEVICE *p = t->pDevice;
  const LCD_API_COLOR_CONV *pConv = p->pColorConvApi;
  if (t->Store32) {
    LCD_PIXELINDEX Index = (pConv->pfColor2Index(c & 0xFFFFFF) & 0xFFFFFF) | ((LCD_PIXELINDEX)(255 - T) << 24);
    p->pDeviceApi->pfSetPixelIndex(p, x, y, Index);
    return;
  }
  if (T == 255) {
    return;
  }
  if (T) {
    LCD_COLOR Old = pConv->pfIndex2Color(p->pDeviceApi->pfGetPixelIndex(p, x, y));
    LCD_COLOR Mix = 0;
    for (int s = 0; s < 24; s += 8) {
      unsigned a = (c >> s) & 0xFF, b = (Old >> s) & 0xFF;
      Mix |= ((a * (255 - T) + b * T + 127) / 255) << s;
    }
    c = Mix;
  }
  p->pDeviceApi->pfSetPixelIndex(p, x, y, pConv->pfColor2Index(c & 0xFFFFFF));
}

/* Pixel n of the bitmap in row-major order. */
void PutNth(const TARGET *t, long n, LCD_COLOR c) {
  PutColor(t, t->x0 + (int)(n % t->xSize), t->y0 + (int)(n / t->xSize), c);
}

unsigned Expand(unsigned v, unsigned Bits) { return (v * 255 + ((1u << Bits) - 1) / 2) / ((1u << Bits) - 1); }

LCD_COLOR Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

/* 16-bit encodings to colours. */
LCD_COLOR From565(unsigned v) { return Rgb(Expand(v & 31, 5), Expand((v >> 5) & 63, 6), Expand(v >> 11 & 31, 5)); }
LCD_COLOR FromM565(unsigned v) { return Rgb(Expand(v >> 11 & 31, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5)); }
LCD_COLOR From555(unsigned v) { return Rgb(Expand(v & 31, 5), Expand((v >> 5) & 31, 5), Expand(v >> 10 & 31, 5)); }
LCD_COLOR FromM555(unsigned v) { return Rgb(Expand(v >> 10 & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5)); }
LCD_COLOR From444_12(unsigned v) { return Rgb((v & 15) * 17, (v >> 4 & 15) * 17, (v >> 8 & 15) * 17); }
LCD_COLOR FromM444_12(unsigned v) { return Rgb((v >> 8 & 15) * 17, (v >> 4 & 15) * 17, (v & 15) * 17); }
LCD_COLOR From444_12_1(unsigned v) { return From444_12(v >> 4); }
LCD_COLOR FromM444_12_1(unsigned v) { return FromM444_12(v >> 4); }
LCD_COLOR From444_16(unsigned v) { return Rgb((v >> 1 & 15) * 17, (v >> 6 & 15) * 17, (v >> 11 & 15) * 17); }
LCD_COLOR FromM444_16(unsigned v) { return Rgb((v >> 11 & 15) * 17, (v >> 6 & 15) * 17, (v >> 1 & 15) * 17); }
LCD_COLOR From8888(unsigned v) { return v; }
LCD_COLOR FromM8888I(unsigned v) {
  return ((255 - (v >> 24)) << 24) | Rgb(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
}

typedef LCD_COLOR (*EXPAND16)(unsigned);

/* Uncompressed pixel rows: kRead gives the colour of pixel x of a row. */
typedef LCD_COLOR (*READPIXEL)(const U8 *pRow, int x);

template <READPIXEL kRead>
void DrawPlain(int Layer, int x0, int y0, const void *pData, int, int xSize, int ySize, int BytesPerLine,
               const GUI_BITMAP *) {
  TARGET t;
  if (!Open(&t, Layer, x0, y0, xSize)) return;
  for (int y = 0; y < ySize; y++) {
    const U8 *pRow = (const U8 *)pData + (size_t)y * BytesPerLine;
    for (int x = 0; x < xSize; x++) {
      PutColor(&t, x0 + x, y0 + y, kRead(pRow, x));
    }
  }
}

/* Plain 16-bit words (native order, as the C arrays hold them). Rows of a stream read from a
 * file need not be aligned (any bytes per line), hence the copy. */
template <EXPAND16 kFrom>
LCD_COLOR Read16(const U8 *pRow, int x) {
  U16 v;
  memcpy(&v, pRow + 2 * (size_t)x, sizeof v);
  return kFrom(v);
}

/* Plain 32-bit words. */
template <EXPAND16 kFrom>
LCD_COLOR Read32(const U8 *pRow, int x) {
  U32 v;
  memcpy(&v, pRow + 4 * (size_t)x, sizeof v);
  return kFrom(v);
}

/* Three bytes red, green, blue. */
LCD_COLOR Read24(const U8 *pRow, int x) {
  const U8 *p = pRow + 3 * x;
  return Rgb(p[0], p[1], p[2]);
}

/* Three bytes: transparency, high byte and low byte of a 16-bit encoding. */
template <EXPAND16 kFrom>
LCD_COLOR ReadA16(const U8 *pRow, int x) {
  const U8 *p = pRow + 3 * x;
  return ((LCD_COLOR)p[0] << 24) | kFrom((unsigned)p[1] << 8 | p[2]);
}

/* Palette colour of index i (transparent for index 0 of a palette with transparency). */
LCD_COLOR PaletteColor(const GUI_BITMAP *pBitmap, unsigned i) {
  const GUI_LOGPALETTE *pPal = pBitmap->pPal;
  if (pPal && pPal->HasTrans && i == 0) {
    return 0xFF000000u;
  }
  if (!pPal || !pPal->pPalEntries || (int)i >= pPal->NumEntries) {
    return 0xFF000000u;  /* no colour: not drawn */
  }
  return pPal->pPalEntries[i] & 0xFFFFFF;
}

/* Run-length streams: runs "n, value" (n >= 1) and literal blocks "0, n, values"; the value of
 * one pixel is ValueBytes bytes, or half a byte for RLE4 literals. Kind selects the colour. */
enum { RLE_PAL4, RLE_PAL8, RLE_16, RLE_M16, RLE_32, RLE_ALPHA };

template <int kKind>
void DrawRLE(int Layer, int x0, int y0, const void *pData, int, int xSize, int ySize, int,
             const GUI_BITMAP *pBitmap) {
  TARGET t;
  if (!Open(&t, Layer, x0, y0, xSize) || ySize <= 0) return;
  const int kBytes = kKind == RLE_16 || kKind == RLE_M16 ? 2 : kKind == RLE_32 ? 4 : 1;
  auto Color = [&](const U8 *p) -> LCD_COLOR {
    switch (kKind) {
      case RLE_PAL4: case RLE_PAL8: return PaletteColor(pBitmap, p[0]);
      case RLE_16: return From565((unsigned)p[0] | (unsigned)p[1] << 8);
      case RLE_M16: return FromM565((unsigned)p[0] | (unsigned)p[1] << 8);
      case RLE_32: return Rgb(p[0], p[1], p[2]) | ((LCD_COLOR)p[3] << 24);
      default: return (GUI_pContext->Color & 0xFFFFFF) | ((LCD_COLOR)p[0] << 24);
    }
  };
  const U8 *p = (const U8 *)pData;
  long n = 0, Total = (long)xSize * ySize;
  while (n < Total) {
    unsigned Count = *p++;
    if (Count) {
      LCD_COLOR c = Color(p);
      p += kBytes;
      for (unsigned i = 0; i < Count && n < Total; i++) {
        PutNth(&t, n++, c);
      }
      continue;
    }
    Count = *p++;
    if (Count == 0) {
      break;  /* end of data */
    }
    for (unsigned i = 0; i < Count && n < Total; i++) {
      if (kKind == RLE_PAL4) {
        U8 v = (i & 1) ? (U8)(p[i / 2] & 15) : (U8)(p[i / 2] >> 4);
        PutNth(&t, n++, Color(&v));
      } else {
        PutNth(&t, n++, Color(p + (size_t)i * kBytes));
      }
    }
    p += kKind == RLE_PAL4 ? (Count + 1) / 2 : (size_t)Count * kBytes;
  }
}


}  // namespace

extern "C" {

const GUI_BITMAP_METHODS GUI_BitmapMethodsRLE4 = {DrawRLE<RLE_PAL4>, nullptr};
const GUI_BITMAP_METHODS GUI_BitmapMethodsRLE8 = {DrawRLE<RLE_PAL8>, nullptr};
const GUI_BITMAP_METHODS GUI_BitmapMethodsRLE16 = {DrawRLE<RLE_16>, From565};
const GUI_BITMAP_METHODS GUI_BitmapMethodsRLEM16 = {DrawRLE<RLE_M16>, FromM565};
const GUI_BITMAP_METHODS GUI_BitmapMethodsRLE32 = {DrawRLE<RLE_32>, From8888};
const GUI_BITMAP_METHODS GUI_BitmapMethodsRLEAlpha = {DrawRLE<RLE_ALPHA>, nullptr};
const GUI_BITMAP_METHODS GUI_BitmapMethods565 = {DrawPlain<Read16<From565>>, From565};
const GUI_BITMAP_METHODS GUI_BitmapMethodsM565 = {DrawPlain<Read16<FromM565>>, FromM565};
const GUI_BITMAP_METHODS GUI_BitmapMethods555 = {DrawPlain<Read16<From555>>, From555};
const GUI_BITMAP_METHODS GUI_BitmapMethodsM555 = {DrawPlain<Read16<FromM555>>, FromM555};
const GUI_BITMAP_METHODS GUI_BitmapMethods444_12 = {DrawPlain<Read16<From444_12>>, From444_12};
const GUI_BITMAP_METHODS GUI_BitmapMethodsM444_12 = {DrawPlain<Read16<FromM444_12>>, FromM444_12};
const GUI_BITMAP_METHODS GUI_BitmapMethods444_12_1 = {DrawPlain<Read16<From444_12_1>>, From444_12_1};
const GUI_BITMAP_METHODS GUI_BitmapMethodsM444_12_1 = {DrawPlain<Read16<FromM444_12_1>>, FromM444_12_1};
const GUI_BITMAP_METHODS GUI_BitmapMethods444_16 = {DrawPlain<Read16<From444_16>>, From444_16};
const GUI_BITMAP_METHODS GUI_BitmapMethodsM444_16 = {DrawPlain<Read16<FromM444_16>>, FromM444_16};
const GUI_BITMAP_METHODS GUI_BitmapMethods24 = {DrawPlain<Read24>, nullptr};
const GUI_BITMAP_METHODS GUI_BitmapMethods8888 = {DrawPlain<Read32<From8888>>, From8888};
const GUI_BITMAP_METHODS GUI_BitmapMethodsM8888I = {DrawPlain<Read32<FromM8888I>>, FromM8888I};
const GUI_BITMAP_METHODS GUI_BitmapMethodsA555 = {DrawPlain<ReadA16<From555>>, From555};
const GUI_BITMAP_METHODS GUI_BitmapMethodsAM555 = {DrawPlain<ReadA16<FromM555>>, FromM555};
const GUI_BITMAP_METHODS GUI_BitmapMethodsA565 = {DrawPlain<ReadA16<From565>>, From565};
const GUI_BITMAP_METHODS GUI_BitmapMethodsAM565 = {DrawPlain<ReadA16<FromM565>>, FromM565};

}  // extern "C"
