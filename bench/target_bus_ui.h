// Two scripted UIs for the bus-traffic benchmark (target_bus.sh), drawn through layer 0 on a
// W x H display with four colour indices (background, foreground, a middle tone, an accent):
//
//   Dashboard (small changes): a title bar with its text, a four-digit value whose last digit
//     changes every 5 frames, eight bars of which one grows or shrinks each frame, a blinking
//     dot and a slider knob moving one pixel a frame (its old place cleared).
//   List (content redrawn but mostly equal): the list area cleared and its five rows of text
//     drawn again every frame, the selected row highlighted (the selection moves every 12
//     frames, the list scrolls every 20), a status line redrawn every frame with the same text,
//     and an 8 x 8 spinner that turns every frame.
//
// Each frame is meant to be drawn inside one cache lock.
#ifndef TARGET_BUS_UI_H
#define TARGET_BUS_UI_H

#include "GUI.h"
#include "target_ui_script.h"

namespace busui {

struct Colors {
  LCD_PIXELINDEX Bg, Fg, Mid, Accent;
};

// Text in 6 x 8 cells, as the other scripted UI draws it.
using uiscript::Text;

inline void Fill(LCD_PIXELINDEX c, int x0, int y0, int x1, int y1) {
  GUI_SetColorIndex(c);
  GUI_FillRect(x0, y0, x1, y1);
}

inline void Dashboard(int f, int W, int H, const Colors &k) {
  GUI_SetDrawMode(0);
  Fill(k.Fg, 0, 0, W - 1, 9);
  Text(2, 1, "PUMP 2", k.Bg, k.Fg);
  char aValue[] = "0412";
  aValue[3] = char('0' + (f / 5) % 10);
  Text(W - 30, 14, aValue, k.Fg, k.Bg);
  // Bars: bar f % 8 changes height; all eight are redrawn (the same ones unchanged).
  const int yBase = H - 14;
  for (int b = 0; b < 8; b++) {
    const int Height = 6 + ((b * 5 + (f + 7 - b) / 8) % 14);  // bar b steps when f % 8 == b
    const int x0 = 4 + 9 * b;
    Fill(k.Bg, x0, yBase - 20, x0 + 6, yBase - Height - 1);
    Fill(k.Mid, x0, yBase - Height, x0 + 6, yBase);
  }
  // Blinking dot.
  Fill((f / 3) % 2 ? k.Accent : k.Bg, W - 8, 2, W - 5, 5);
  // Slider: track redrawn, knob moving one pixel a frame.
  const int ty = H - 6, Span = W - 20;
  const int xo = 4 + (f + Span - 1) % Span, xn = 4 + f % Span;
  if (f > 0) Fill(k.Bg, xo, ty - 3, xo + 5, ty + 3);
  GUI_SetColorIndex(k.Mid);
  GUI_DrawHLine(ty, 2, W - 3);
  Fill(k.Accent, xn, ty - 3, xn + 5, ty + 3);
}

inline void List(int f, int W, int H, const Colors &k) {
  static const char *apItem[] = {"INPUT A", "INPUT B", "MIXER", "FILTER", "OUTPUT", "LIMITER", "METER", "SETUP"};
  GUI_SetDrawMode(0);
  // Status line, the same text every frame.
  Fill(k.Bg, 0, 0, W - 1, 9);
  Text(1, 1, "READY 48K", k.Fg, k.Bg);
  // Spinner: an 8 x 8 bar turning by 45 degrees a frame.
  static const U8 aSpin[4][8] = {{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18},
                                 {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
                                 {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00},
                                 {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}};
  DEVICE *d = GUI_DEVICE_GetFirst(0);
  const LCD_PIXELINDEX aTrans[2] = {k.Bg, k.Accent};
  d->pDeviceApi->pfDrawBitmap(d, W - 10, 1, 8, 8, 1, 1, aSpin[f % 4], 0, aTrans);
  GUI_SetColorIndex(k.Mid);
  GUI_DrawHLine(10, 0, W - 1);
  // The list: cleared, then every row drawn again.
  const int Top = 12, RowH = 10, First = (f / 20) % 4, Sel = (f / 12) % 5;
  Fill(k.Bg, 0, Top, W - 1, H - 1);
  for (int r = 0; r < 5 && Top + r * RowH + 8 < H; r++) {
    const int y = Top + r * RowH;
    if (r == Sel) {
      Fill(k.Fg, 0, y, W - 1, y + 8);
      Text(3, y + 1, apItem[(First + r) % 8], k.Bg, k.Fg);
    } else {
      Text(3, y + 1, apItem[(First + r) % 8], k.Fg, k.Bg);
    }
  }
}

}  // namespace busui

#endif
