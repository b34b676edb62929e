/*
 * LCD_ColorConvRGB: the colour-conversion tables of the direct-colour formats 565, 666 and 888
 * and their forms with red and blue exchanged (M565, M666, M888 is in LCD_ColorConv).
 * Colours are 0xAABBGGRR. In the plain forms the index keeps the colour's channel order, blue in
 * the most significant bits; in the M forms red is in the most significant bits.
 * A channel of n bits is the nearest level to the 8-bit value (v * (2^n - 1) + 127) / 255; back
 * to 8 bits a level is replicated into the low bits (so full levels give 0 and 255).
 */
#include "LCD.h"

namespace {

template <unsigned kBits>
unsigned Down(unsigned v) {
  return (v * ((1u << kBits) - 1) + 127) / 255;
}

template <unsigned kBits>
unsigned Up(unsigned l) {
  unsigned v = l << (8 - kBits);
  return v | (v >> kBits) | (kBits < 4 ? v >> (2 * kBits) : 0);
}

/* kR, kG, kB: channel widths; kRedHigh: red in the most significant bits. */
template <unsigned kR, unsigned kG, unsigned kB, bool kRedHigh>
struct Rgb {
  static LCD_PIXELINDEX Color2Index(LCD_COLOR c) {
    unsigned r = Down<kR>(c & 0xFF), g = Down<kG>((c >> 8) & 0xFF), b = Down<kB>((c >> 16) & 0xFF);
    return kRedHigh ? (r << (kG + kB)) | (g << kB) | b : (b << (kG + kR)) | (g << kR) | r;
  }
  static LCD_COLOR Index2Color(LCD_PIXELINDEX i) {
    unsigned r, g, b;
    if (kRedHigh) {
      b = i & ((1u << kB) - 1);
      g = (i >> kB) & ((1u << kG) - 1);
      r = (i >> (kG + kB)) & ((1u << kR) - 1);
    } else {
      r = i & ((1u << kR) - 1);
      g = (i >> kR) & ((1u << kG) - 1);
      b = (i >> (kG + kR)) & ((1u << kB) - 1);
    }
    return Up<kR>(r) | (Up<kG>(g) << 8) | (Up<kB>(b) << 16);
  }
  static LCD_PIXELINDEX Mask(void) { return (1u << (kR + kG + kB)) - 1; }
};

template <class T>
constexpr LCD_API_COLOR_CONV Table() {
  return LCD_API_COLOR_CONV{T::Color2Index, T::Index2Color, T::Mask};
}

}  // namespace

extern "C" {

const LCD_API_COLOR_CONV LCD_API_ColorConv_565 = Table<Rgb<5, 6, 5, false>>();
const LCD_API_COLOR_CONV LCD_API_ColorConv_M565 = Table<Rgb<5, 6, 5, true>>();
const LCD_API_COLOR_CONV LCD_API_ColorConv_666 = Table<Rgb<6, 6, 6, false>>();
const LCD_API_COLOR_CONV LCD_API_ColorConv_M666 = Table<Rgb<6, 6, 6, true>>();
const LCD_API_COLOR_CONV LCD_API_ColorConv_888 = Table<Rgb<8, 8, 8, false>>();

}  // extern "C"
