/*
 * GUI_FontProp: the method tables of the proportional font types that generated C fonts name
 * (GUI_FONTTYPE_PROP and its siblings): standard and extended character records, 1, 2 and 4
 * bits per pixel, the framed type and the Shift-JIS variants (which differ only in how text is
 * decoded). A character is drawn at the text position of the context, in screen coordinates,
 * clipped as all drawing: in normal text mode its cell is filled with the background first;
 * set pixels take the foreground index, antialiased levels mix the foreground colour with the
 * pixel underneath; XOR inverts where a pixel is at least half set; a framed character draws
 * its frame pixels in the background index.
 */
#include "GUI.h"

namespace {

// Finds a character's record in the current font's linked ranges, reduces it to one common glyph
// form and paints it on the draw device. Find turns either record layout into a GLYPH, and the
// drawing, width, membership and character info functions start from it, so they agree on which
// characters exist. Methods binds template instances into each exported table, fixing layout,
// depth and framing at compile time. GUI__DrawGlyph skips the lookup and hands a caller's record
// to DrawGlyph, which takes position, colours and modes from the shared GUI context and advances
// the text position.
struct GLYPH {
  int XSize, YSize, XPos, YPos, XDist, BytesPerLine;
  const U8 *pData;
};

/* Character c of the current font. */
template <bool kExt, int kBpp>
bool Find(const GUI_FONT *f, U16 c, GLYPH *g) {
  if (!f) {
    return false;
  }
  if (kExt) {
    for (const GUI_FONT_PROP_EXT *r = f->p.pPropExt; r; r = r->pNext) {
      // Both bounds are inclusive. A range without records is passed over, and the first match in
      // list order wins.
      if (c >= r->First && c <= r->Last && r->paCharInfo) {
        // These records carry no row stride, so it is derived: 5 pixels at 2 bits give (10 + 7) /
        // 8 = 2 bytes.
        const GUI_CHARINFO_EXT *ci = &r->paCharInfo[c - r->First];
        *g = GLYPH{ci->XSize, ci->YSize, ci->XPos, ci->YPos, ci->XDist, (ci->XSize * kBpp + 7) / 8, ci->pData};
        return true;
      }
    }
    return false;
  }
  for (const GUI_FONT_PROP *r = f->p.pProp; r; r = r->pNext) {
    if (c >= r->First && c <= r->Last && r->paCharInfo) {
      // Standard records hold no height or offsets, so the glyph takes the font's height and
      // starts at the text position.
      const GUI_CHARINFO *ci = &r->paCharInfo[c - r->First];
      *g = GLYPH{ci->XSize, f->YSize, 0, 0, ci->XDist, ci->BytesPerLine, ci->pData};
      return true;
    }
  }
  return false;
}

// Leftmost pixel sits in the highest bits. At 2 bits, x = 5 reads byte 1 shifted right by 4. The
// depth must divide 8, so that no pixel straddles two bytes.
template <int kBpp>
inline unsigned Pixel(const U8 *pRow, int x) {
  unsigned b = pRow[x * kBpp / 8];
  return (b >> (8 - kBpp - (x * kBpp) % 8)) & ((1u << kBpp) - 1);
}

template <int kBpp, bool kFrm>
void DrawGlyph(const GUI_FONT *f, const GLYPH &g) {
  GUI_CONTEXT *pC = GUI_pContext;
  DEVICE *p = GUI__GetDrawDevice();
  int x = pC->DispPosX, y = pC->DispPosY;
  // Advances before the early returns, so text keeps its spacing when a glyph is clipped away or
  // has no bitmap.
  pC->DispPosX += g.XDist;
  if (!p) {
    return;
  }
  U8 SavedMode = pC->DrawMode;
  U8 Mode = pC->TextMode;
  LCD_PIXELINDEX Fg = *pC->LCD_pColorIndex, Bg = *pC->LCD_pBkColorIndex;
  if (!(Mode & (LCD_DRAWMODE_TRANS | LCD_DRAWMODE_XOR))) {
    // Covers the wider of advance and ink: XDist 6, XPos 1 and XSize 7 give 8 columns, x to x + 7.
    int Right = g.XDist > g.XPos + g.XSize ? g.XDist : g.XPos + g.XSize;
    pC->DrawMode = LCD_DRAWMODE_NORMAL;
    *pC->LCD_pColorIndex = Bg;
    LCD_FillRect(x, y, x + Right - 1, y + f->YSize - 1);
    *pC->LCD_pColorIndex = Fg;
  }
  pC->DrawMode = SavedMode;
  // Tested after the fill, so a character without a bitmap still clears its cell.
  if (!g.pData || g.XSize <= 0 || g.YSize <= 0) {
    return;
  }
  int gx = x + g.XPos, gy = y + g.YPos;
  int x0 = gx, y0 = gy, x1 = gx + g.XSize - 1, y1 = gy + g.YSize - 1;
  // Clipping narrows only the loop bounds; gx and gy keep the unclipped origin for bitmap
  // indexing. With gx = -3 and x0 = 0, reading starts at column 3.
  if (!GUI__ClipToDevice(p, &x0, &y0, &x1, &y1)) {
    return;
  }
  const DEVICE_API *pApi = p->pDeviceApi;
  const LCD_API_COLOR_CONV *pConv = p->pColorConvApi;
  const unsigned kMax = (1u << kBpp) - 1;
  LCD_COLOR FgColor = pConv ? pConv->pfIndex2Color(Fg) : 0;
  for (int yy = y0; yy <= y1; yy++) {
    const U8 *pRow = g.pData + (size_t)(yy - gy) * g.BytesPerLine;
    for (int xx = x0; xx <= x1; xx++) {
      unsigned v = Pixel<kBpp>(pRow, xx - gx);
      if (kFrm && !v) {
        // The frame mask follows the glyph's YSize rows with the same stride, so framed data must
        // hold twice that many rows.
        const U8 *pFrame = pRow + (size_t)g.YSize * g.BytesPerLine;
        if (Pixel<1>(pFrame, xx - gx) && !(Mode & LCD_DRAWMODE_XOR)) {
          pApi->pfSetPixelIndex(p, xx, yy, Bg);
        }
        continue;
      }
      if (!v) {
        continue;
      }
      if (Mode & LCD_DRAWMODE_XOR) {
        // At 4 bits, level 8 inverts (16 >= 15) and level 7 does not (14).
        if (2 * v >= kMax) {
          pApi->pfXorPixel(p, xx, yy);
        }
      } else if (v == kMax || !pConv) {
        // Without a colour conversion nothing can be mixed, so partial levels are cut at half.
        if (2 * v >= kMax) {
          pApi->pfSetPixelIndex(p, xx, yy, Fg);
        }
      } else {
        LCD_COLOR Under = pConv->pfIndex2Color(pApi->pfGetPixelIndex(p, xx, yy));
        // Scales the level to 0-255: level 1 of 3 becomes 85.
        LCD_COLOR Mix = GUI__pfMixColors(FgColor, Under, (U8)(v * 255 / kMax));
        pApi->pfSetPixelIndex(p, xx, yy, pConv->pfColor2Index(Mix & 0xFFFFFF));
      }
    }
  }
}

template <bool kExt, int kBpp, bool kFrm>
void DispChar(U16 c) {
  const GUI_FONT *f = GUI_pContext->pAFont;
  GLYPH g;
  // A character not in the font draws nothing and leaves the text position alone.
  if (Find<kExt, kBpp>(f, c, &g)) {
    DrawGlyph<kBpp, kFrm>(f, g);
  }
}

template <bool kExt, int kBpp>
int GetCharDistX(U16 c, int *pSizeX) {
  GLYPH g;
  if (!Find<kExt, kBpp>(GUI_pContext->pAFont, c, &g)) {
    if (pSizeX) *pSizeX = 0;
    return 0;
  }
  if (pSizeX) *pSizeX = g.XSize;
  return g.XDist;
}

template <int kBpp>
void GetFontInfo(const GUI_FONT *pFont, GUI_FONTINFO *pInfo) {
  if (!pInfo) {
    return;
  }
  // Only depth picks the flag, so 1-bit extended and framed fonts report as proportional too.
  pInfo->Flags = kBpp == 2 ? GUI_FONTINFO_FLAG_AA2 : kBpp == 4 ? GUI_FONTINFO_FLAG_AA4 : GUI_FONTINFO_FLAG_PROP;
  pInfo->Baseline = pInfo->LHeight = pInfo->CHeight = 0;
  if (pFont) {
    pInfo->Baseline = (U8)pFont->Baseline;
    pInfo->LHeight = (U8)pFont->LHeight;
    pInfo->CHeight = (U8)pFont->CHeight;
  }
}

template <bool kExt, int kBpp>
char IsInFont(const GUI_FONT *pFont, U16 c) {
  GLYPH g;
  return Find<kExt, kBpp>(pFont ? pFont : GUI_pContext->pAFont, c, &g) ? 1 : 0;
}

template <bool kExt, int kBpp>
int GetCharInfo(U16 c, GUI_CHARINFO_EXT *pInfo) {
  GLYPH g;
  // Here 1 means failure, the reverse of IsInFont, and pInfo is left unwritten.
  if (!pInfo || !Find<kExt, kBpp>(GUI_pContext->pAFont, c, &g)) {
    return 1;
  }
  pInfo->XSize = (U16)g.XSize;
  pInfo->YSize = (U16)g.YSize;
  pInfo->XPos = (I16)g.XPos;
  pInfo->YPos = (I16)g.YPos;
  pInfo->XDist = (U16)g.XDist;
  pInfo->pData = g.pData;
  return 0;
}

template <bool kExt, int kBpp, bool kFrm, bool kSjis>
constexpr GUI_FONT_METHODS Methods() {
  return GUI_FONT_METHODS{DispChar<kExt, kBpp, kFrm>, GetCharDistX<kExt, kBpp>, GetFontInfo<kBpp>,
                          IsInFont<kExt, kBpp>, GetCharInfo<kExt, kBpp>,
                          (U16)(kBpp | (kExt ? GUI_FONTTYPE_IS_EXT : 0) | (kFrm ? GUI_FONTTYPE_IS_FRM : 0) |
                                (kSjis ? GUI_FONTTYPE_IS_SJIS : 0))};
}

}  // namespace

extern "C" {

void GUI__DrawGlyph(const GUI_CHARINFO_EXT *pInfo, int BytesPerLine, int BitsPerPixel, int IsFramed) {
  const GUI_FONT *f = GUI_pContext->pAFont;
  if (!pInfo || !f) {
    return;
  }
  GLYPH g = {pInfo->XSize, pInfo->YSize, pInfo->XPos, pInfo->YPos, pInfo->XDist, BytesPerLine, pInfo->pData};
  // Framing overrides the depth: framed data is read as 1 bit, as is any depth other than 2 or 4.
  if (IsFramed) {
    DrawGlyph<1, true>(f, g);
  } else if (BitsPerPixel == 4) {
    DrawGlyph<4, false>(f, g);
  } else if (BitsPerPixel == 2) {
    DrawGlyph<2, false>(f, g);
  } else {
    DrawGlyph<1, false>(f, g);
  }
}

const GUI_FONT_METHODS GUI_FontMethodsProp = Methods<false, 1, false, false>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA2 = Methods<false, 2, false, false>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA4 = Methods<false, 4, false, false>();
const GUI_FONT_METHODS GUI_FontMethodsPropExt = Methods<true, 1, false, false>();
const GUI_FONT_METHODS GUI_FontMethodsPropFrm = Methods<true, 1, true, false>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA2Ext = Methods<true, 2, false, false>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA4Ext = Methods<true, 4, false, false>();
const GUI_FONT_METHODS GUI_FontMethodsPropSJIS = Methods<false, 1, false, true>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA2SJIS = Methods<false, 2, false, true>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA4SJIS = Methods<false, 4, false, true>();
const GUI_FONT_METHODS GUI_FontMethodsPropExtSJIS = Methods<true, 1, false, true>();
const GUI_FONT_METHODS GUI_FontMethodsPropFrmSJIS = Methods<true, 1, true, true>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA2ExtSJIS = Methods<true, 2, false, true>();
const GUI_FONT_METHODS GUI_FontMethodsPropAA4ExtSJIS = Methods<true, 4, false, true>();

}  // extern "C"
