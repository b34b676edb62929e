// A scripted UI for the driver benchmarks: what a small application redraws per frame on a
// W x H display of the given depth, through layer 0. Most of it repeats what the display
// already shows (a UI redraws whole widgets), some of it changes:
//   a status bar with a clock (1-bit glyphs on a filled bar; the last digit changes every frame),
//   a text label redrawn every frame (one character changes every 10 frames) with a blinking
//   cursor line after it, a separator line, a rectangle moving 2 pixels per frame (old place
//   cleared), a progress bar (outline lines redrawn, fill growing), an icon redrawn every frame
//   and inverted every 15 frames.
#ifndef TARGET_UI_SCRIPT_H
#define TARGET_UI_SCRIPT_H

#include "GUI.h"

#include <vector>

namespace uiscript {

// 6 x 8 glyph of character c (any byte): a fixed pattern per character, 1 bit per pixel, one
// byte per line.
inline const U8 *Glyph(unsigned c) {
  static U8 a[256][8];
  static bool Done;
  if (!Done) {
    for (unsigned g = 0; g < 256; g++) {
      unsigned s = g * 2654435761u + 1;
      for (int l = 0; l < 8; l++) {
        s = s * 1103515245u + 12345u;
        a[g][l] = (l == 0 || l == 7) ? 0 : U8((s >> 16) & 0xF8);
      }
    }
    Done = true;
  }
  return a[c & 0xFF];
}

inline void Text(int x, int y, const char *s, LCD_PIXELINDEX Fg, LCD_PIXELINDEX Bg) {
  DEVICE *d = GUI_DEVICE_GetFirst(0);
  const LCD_PIXELINDEX aTrans[2] = {Bg, Fg};
  GUI_SetDrawMode(0);
  for (; *s; s++, x += 6) {
    d->pDeviceApi->pfDrawBitmap(d, x, y, 6, 8, 1, 1, Glyph(unsigned(U8(*s))), 0, aTrans);
  }
}

inline void Frame(int f, int W, int H, int Bpp) {
  const LCD_PIXELINDEX Fg = LCD_PIXELINDEX((1u << Bpp) - 1), Bg = 0, Mid = LCD_PIXELINDEX(Fg / 2 + (Bpp > 1));
  DEVICE *d = GUI_DEVICE_GetFirst(0);
  GUI_SetDrawMode(0);
  // Status bar and clock.
  GUI_SetColorIndex(Fg);
  GUI_FillRect(0, 0, W - 1, 9);
  char aClock[6] = {char('0' + (f / 600) % 10), char('0' + (f / 60) % 10), ':', char('0' + (f / 10) % 6),
                    char('0' + f % 10), 0};
  Text(W - 32, 1, aClock, Bg, Fg);
  // Separator.
  GUI_SetColorIndex(Mid);
  GUI_DrawHLine(11, 0, W - 1);
  // Text label with a changing character and a blinking cursor.
  char aLabel[] = "Temp 21.5 C";
  aLabel[8] = char('0' + (f / 10) % 10);
  Text(2, 14, aLabel, Fg, Bg);
  GUI_SetColorIndex((f / 4) % 2 ? Fg : Bg);
  GUI_DrawVLine(2 + 6 * 11 + 1, 14, 21);
  // Moving rectangle: old place cleared, new one drawn.
  const int Span = W - 16;
  const int xo = (2 * (f - 1) + 4 * Span) % Span, xn = (2 * f) % Span, y = H / 2 - 2;
  if (f > 0) {
    GUI_SetColorIndex(Bg);
    GUI_FillRect(xo, y, xo + 11, y + 7);
  }
  GUI_SetColorIndex(Fg);
  GUI_FillRect(xn, y, xn + 11, y + 7);
  // Progress bar: outline redrawn, fill growing.
  const int py = H - 10, pw = W - 40;
  GUI_SetColorIndex(Fg);
  GUI_DrawHLine(py, 4, 4 + pw);
  GUI_DrawHLine(py + 6, 4, 4 + pw);
  GUI_DrawVLine(4, py, py + 6);
  GUI_DrawVLine(4 + pw, py, py + 6);
  GUI_SetColorIndex(Mid);
  GUI_FillRect(6, py + 2, 6 + ((f * (pw - 4)) / 60) % (pw - 3), py + 4);
  // Icon, inverted every 15 frames.
  static U8 aIcon[2 * 16];
  for (int i = 0; i < 16; i++) {
    aIcon[2 * i] = U8(0x80 >> (i / 2)) | U8(i == 0 || i == 15 ? 0xFF : 0x80);
    aIcon[2 * i + 1] = U8(0x01 << (i / 2)) | U8(i == 0 || i == 15 ? 0xFF : 0x01);
  }
  const LCD_PIXELINDEX aTrans[2] = {(f / 15) % 2 ? Fg : Bg, (f / 15) % 2 ? Bg : Fg};
  d->pDeviceApi->pfDrawBitmap(d, W - 20, py - 18, 16, 16, 1, 2, aIcon, 0, aTrans);
}

}  // namespace uiscript

#endif
