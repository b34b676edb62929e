/*
 * LCD_ColorConv: the colour-conversion tables of the core and the bit-mirror table.
 * Colours are 0xAABBGGRR (red in the low byte, AA the transparency). Grey levels use the
 * luminance (299 R + 587 G + 114 B) / 1000, so an exact grey keeps its level.
 */
#include "LCD.h"

namespace {

// The weights add up to 1000 and the 500 rounds to nearest; the top byte of the colour is ignored.
unsigned Luminance(LCD_COLOR c) {
  unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

template <unsigned kBits>
LCD_PIXELINDEX GreyColor2Index(LCD_COLOR c) {
  const unsigned kMax = (1u << kBits) - 1;
  // Rounds to the nearest level: for two bits kMax is 3, so luminance 42 gives 253 / 255 = 0 and
  // 43 gives 256 / 255 = 1.
  return (Luminance(c) * kMax + 127) / 255;
}

template <unsigned kBits>
LCD_COLOR GreyIndex2Color(LCD_PIXELINDEX i) {
  const unsigned kMax = (1u << kBits) - 1;
  // Index bits above the depth are dropped. For 1, 2, 4 and 8 bits kMax divides 255, so the
  // division is exact: two-bit index 2 gives 170.
  unsigned g = (unsigned)((i & kMax) * 255 / kMax);
  return g | (g << 8) | (g << 16);
}

template <unsigned kBits>
LCD_PIXELINDEX GreyMask(void) {
  return (1u << kBits) - 1;
}

LCD_PIXELINDEX Mono_Color2Index(LCD_COLOR c) { return Luminance(c) >= 128 ? 1 : 0; }

LCD_PIXELINDEX M888_Color2Index(LCD_COLOR c) {
  // Exchanges red and blue and drops the top byte. The exchange is its own inverse, so
  // M888_Index2Color uses the same expression.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
LCD_COLOR M888_Index2Color(LCD_PIXELINDEX i) {
  return ((i & 0xFF) << 16) | (i & 0xFF00) | ((i >> 16) & 0xFF);
}
LCD_PIXELINDEX M888_Mask(void) { return 0xFFFFFF; }

LCD_PIXELINDEX M8888I_Color2Index(LCD_COLOR c) {
  // Opaque red 0x000000FF becomes 0xFFFF0000: transparency 0 turns into 255, and the colour bytes
  // go through the M888 exchange.
  return ((255 - (c >> 24)) << 24) | M888_Color2Index(c & 0xFFFFFF);
}
LCD_COLOR M8888I_Index2Color(LCD_PIXELINDEX i) {
  return ((255 - (i >> 24)) << 24) | M888_Index2Color(i & 0xFFFFFF);
}
LCD_PIXELINDEX M8888I_Mask(void) { return 0xFFFFFFFF; }

constexpr U8 Mirror(unsigned b) {
  // Bit 0 goes to bit 7, bit 1 to bit 6 and so on: 0x06 becomes 0x60.
  return (U8)(((b & 1) << 7) | ((b & 2) << 5) | ((b & 4) << 3) | ((b & 8) << 1) |
              ((b & 16) >> 1) | ((b & 32) >> 3) | ((b & 64) >> 5) | ((b & 128) >> 7));
}

}  // namespace

extern "C" {

const LCD_API_COLOR_CONV LCD_API_ColorConv_1 = {Mono_Color2Index, GreyIndex2Color<1>, GreyMask<1>};
const LCD_API_COLOR_CONV LCD_API_ColorConv_2 = {GreyColor2Index<2>, GreyIndex2Color<2>, GreyMask<2>};
const LCD_API_COLOR_CONV LCD_API_ColorConv_4 = {GreyColor2Index<4>, GreyIndex2Color<4>, GreyMask<4>};
const LCD_API_COLOR_CONV LCD_API_ColorConv_8 = {GreyColor2Index<8>, GreyIndex2Color<8>, GreyMask<8>};
const LCD_API_COLOR_CONV LCD_API_ColorConv_M888 = {M888_Color2Index, M888_Index2Color, M888_Mask};
const LCD_API_COLOR_CONV LCD_API_ColorConv_M8888I = {M8888I_Color2Index, M8888I_Index2Color,
                                                     M8888I_Mask};

// Depths such as 16 and 18 give null, so callers must test the result.
const LCD_API_COLOR_CONV *LCD_GetColorConvForBpp(int BitsPerPixel) {
  switch (BitsPerPixel) {
    case 1: return &LCD_API_ColorConv_1;
    case 2: return &LCD_API_ColorConv_2;
    case 4: return &LCD_API_ColorConv_4;
    case 8: return &LCD_API_ColorConv_8;
    case 24: return &LCD_API_ColorConv_M888;
    case 32: return &LCD_API_ColorConv_M8888I;
    default: return nullptr;
  }
}

#define M4(b) Mirror(b), Mirror(b + 1), Mirror(b + 2), Mirror(b + 3)
#define M16(b) M4(b), M4(b + 4), M4(b + 8), M4(b + 12)
#define M64(b) M16(b), M16(b + 16), M16(b + 32), M16(b + 48)
// The blocks must stay in ascending order so that entry b holds Mirror(b).
const U8 LCD_aMirror[256] = {M64(0), M64(64), M64(128), M64(192)};

}  // extern "C"
