/*
 * GUI__Mix: colour mixing (GUI__pfMixColors, replaceable) and rounded division.
 */
#include "GUI_Core.h"

extern "C" {

LCD_COLOR GUI__MixColors(LCD_COLOR Color, LCD_COLOR BkColor, U8 Intens) {
  unsigned i = Intens, j = 255 - Intens;
  LCD_COLOR r = 0;
  for (int s = 0; s < 32; s += 8) {
    unsigned c = (Color >> s) & 0xFF, b = (BkColor >> s) & 0xFF;
    r |= (LCD_COLOR)((c * i + b * j + 127) / 255) << s;
  }
  return r;
}

GUI_MIXCOLORS_FUNC *GUI__pfMixColors = GUI__MixColors;

I32 GUI__DivideRound32(I32 a, I32 r) {
  if (r == 0) {
    return 0;
  }
  /* In 64 bits: a + r / 2 must not overflow. */
  int64_t n = a, d = r;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  int64_t q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  return (I32)q;
}

}  // extern "C"
