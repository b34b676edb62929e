/*
 * Walks the character tables of a generated C font and prints every character: its code,
 * XSize, YSize, XPos, YPos and XDist, then one line per row with a hex digit per pixel
 * ('F' for a frame pixel). Built with -DFONT=<identifier> next to the font source.
 */
#include <stdio.h>

#include "GUI.h"

/* Prints a bitmap font's tables as text. main takes the type code from the font's method table,
   prints a header line, then follows the linked ranges, reading them as extended or standard
   structures depending on that code. Each character goes to _Char, which gets its pixel values
   from _Pixel. */
extern const GUI_FONT FONT;

/* The font type tables the core library supplies; here they only carry their type codes. */
const GUI_FONT_METHODS GUI_FontMethodsProp = {0, 0, 0, 0, 0, 0x01};
const GUI_FONT_METHODS GUI_FontMethodsPropAA2 = {0, 0, 0, 0, 0, 0x02};
const GUI_FONT_METHODS GUI_FontMethodsPropAA4 = {0, 0, 0, 0, 0, 0x04};
const GUI_FONT_METHODS GUI_FontMethodsPropExt = {0, 0, 0, 0, 0, 0x11};
const GUI_FONT_METHODS GUI_FontMethodsPropFrm = {0, 0, 0, 0, 0, 0x31};
const GUI_FONT_METHODS GUI_FontMethodsPropAA2Ext = {0, 0, 0, 0, 0, 0x12};
const GUI_FONT_METHODS GUI_FontMethodsPropAA4Ext = {0, 0, 0, 0, 0, 0x14};
/* The SJIS codes are the seven codes above plus 0x40: 0x01 becomes 0x41, 0x31 becomes 0x71. */
const GUI_FONT_METHODS GUI_FontMethodsPropSJIS = {0, 0, 0, 0, 0, 0x41};
const GUI_FONT_METHODS GUI_FontMethodsPropAA2SJIS = {0, 0, 0, 0, 0, 0x42};
const GUI_FONT_METHODS GUI_FontMethodsPropAA4SJIS = {0, 0, 0, 0, 0, 0x44};
const GUI_FONT_METHODS GUI_FontMethodsPropExtSJIS = {0, 0, 0, 0, 0, 0x51};
const GUI_FONT_METHODS GUI_FontMethodsPropFrmSJIS = {0, 0, 0, 0, 0, 0x71};
const GUI_FONT_METHODS GUI_FontMethodsPropAA2ExtSJIS = {0, 0, 0, 0, 0, 0x52};
const GUI_FONT_METHODS GUI_FontMethodsPropAA4ExtSJIS = {0, 0, 0, 0, 0, 0x54};

/* The leftmost pixel sits in the highest bits. At 2 bpp, x = 5 starts at bit 10, so it is in byte
   1 with shift 8 - 2 - 2 = 4. This needs a bpp of 1, 2 or 4, where no pixel crosses a byte border. */
static int _Pixel(const unsigned char* p, int bpl, int bpp, int x, int y) {
  unsigned char b = p[y * bpl + x * bpp / 8];
  int shift = 8 - bpp - (x * bpp) % 8;
  return (b >> shift) & ((1 << bpp) - 1);
}

static void _Char(unsigned code, int xsize, int ysize, int xpos, int ypos, int xdist, const unsigned char* p, int bpl,
                  int bpp, int frame) {
  int x, y;
  printf("%04X %d %d %d %d %d\n", code, xsize, ysize, xpos, ypos, xdist);
  for (y = 0; y < ysize; y++) {
    for (x = 0; x < xsize; x++) {
      int v = _Pixel(p, bpl, bpp, x, y);
      /* The frame is a second 1 bpp bitmap, bpl * ysize bytes behind the first. It counts only
         where the first has 0, so ink wins over frame. */
      if (frame && !v && _Pixel(p + bpl * ysize, bpl, 1, x, y)) putchar('F');
      else putchar("0123456789ABCDEF"[v]);
    }
    putchar('\n');
  }
}

#if defined(GUI_COMPAT_V350) && GUI_COMPAT_V350
#define FIRST_RANGE FONT.pFontData
/* Both versions must expand to three values to match the three %d after "baseline". */
#define METRICS(f) 0, 0, 0
#else
#define FIRST_RANGE FONT.p.pFontData
#define METRICS(f) (f).Baseline, (f).LHeight, (f).CHeight
#endif

int main(void) {
  int type = FONT.pMethods->TypeCode;
  int bpp = GUI_FONTTYPE_BPP(type);
  printf("type %d height %d ydist %d mag %d %d baseline %d %d %d\n", type, FONT.YSize, FONT.YDist, FONT.XMag,
         FONT.YMag, METRICS(FONT));
  if (type & GUI_FONTTYPE_IS_EXT) {
    const GUI_FONT_PROP_EXT* r;
    for (r = (const GUI_FONT_PROP_EXT*)FIRST_RANGE; r; r = r->pNext) {
      unsigned c;
      for (c = r->First; c <= r->Last; c++) {
        const GUI_CHARINFO_EXT* ci = &r->paCharInfo[c - r->First];
        /* Rows are padded to whole bytes: 5 pixels at 2 bpp take (10 + 7) / 8 = 2 bytes. */
        int bpl = (ci->XSize * bpp + 7) / 8;
        _Char(c, ci->XSize, ci->YSize, ci->XPos, ci->YPos, ci->XDist, ci->pData, bpl, bpp,
              (type & GUI_FONTTYPE_IS_FRM) != 0);
      }
    }
  } else {
    const GUI_FONT_PROP* r;
    for (r = (const GUI_FONT_PROP*)FIRST_RANGE; r; r = r->pNext) {
      unsigned c;
      for (c = r->First; c <= r->Last; c++) {
        const GUI_CHARINFO* ci = &r->paCharInfo[c - r->First];
        _Char(c, ci->XSize, FONT.YSize, 0, 0, ci->XDist, ci->pData, ci->BytesPerLine, bpp, 0);
      }
    }
  }
  return 0;
}
