/*
 * BINFONT: shared parts of the binary font writers and readers.
 */
#include "BINFONT.h"

#include "ERR.h"

#include <cstring>
#include <vector>

void BINFONT_GetMetrics(FONT_DATA* pFont, const SAVE_OPTIONS* pOpt, BINFONT_METRICS* m) {
  /* The metrics are computed from 'a', 'e' and 'A' (the baseline of the standard types
     from 'a', the heights from the baseline). A font read from a file that lacks one of them
     keeps the values the file gave instead of losing them to 0. */
  bool all = pFont->aChar[0x61].Available && pFont->aChar[0x65].Available && pFont->aChar[0x41].Available;
  // Stored values are used only for a font without hFont that lacks one of the three letters. The
  // two heights also need HeightsKnown; otherwise they are computed even then.
  bool stored = !pFont->hFont && !all;
  m->YSize = pFont->Height * pOpt->MagY;
  m->Baseline = (stored ? pFont->Baseline : FONT_GetBaseline(pFont)) * pOpt->MagY;
  m->LHeight = (stored && pFont->HeightsKnown ? pFont->LHeight : FONT_GetLowercaseHeight(pFont)) * pOpt->MagY;
  m->CHeight = (stored && pFont->HeightsKnown ? pFont->CHeight : FONT_GetCapitalHeight(pFont)) * pOpt->MagY;
}

static bool _FitsU16(long v) { return v >= 0 && v <= 0xFFFF; }
static bool _FitsS16(long v) { return v >= -0x8000 && v <= 0x7FFF; }

// Expects the magnified values from BINFONT_GetMetrics(): a height of 40000 at MagY 2 is 80000 and
// is refused. Returns 0 when all four fit, or 1 after reporting the first that does not.
int BINFONT_CheckMetrics(const BINFONT_METRICS* m, const char* sFormat) {
  const struct {
    const char* sName;
    int Value;
  } a[] = {{"height", m->YSize}, {"baseline", m->Baseline}, {"lowercase height", m->LHeight}, {"capital height", m->CHeight}};
  for (const auto& e : a) {
    if (!_FitsU16(e.Value)) {
      ERR_Reportf("The font can not be saved in %s-format: its %s (%d) does not fit into a 16-bit field.", sFormat,
                  e.sName, e.Value);
      return 1;
    }
  }
  return 0;
}

// Fills p with the sizes as they will be written, magnification included. Types that are not
// extended get position 0 and their width as the advance.
void BINFONT_GetChar(const FONT_DATA* pFont, unsigned Code, const SAVE_OPTIONS* pOpt, BINFONT_CHAR* p) {
  const CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  bool ext = FONT_IsExtType(pFont->Type);
  p->XSize = c->XSize * pOpt->MagX;
  p->Rows = FONT_GetRows(pFont, Code) * pOpt->MagY;
  p->XPos = ext ? c->XPos * pOpt->MagX : 0;
  // Turns the height above the baseline into a distance from the top of the font: baseline 12 and
  // YPos 9 give 3, or 6 at MagY 2.
  p->YPosTop = ext ? (pFont->Baseline - c->YPos) * pOpt->MagY : 0;
  p->XDist = ext ? c->XDist * pOpt->MagX : p->XSize;
  p->BytesPerLine = FONT_GetBytesPerLine(pFont->Type, p->XSize);
  p->PixelBytes = static_cast<long>(p->BytesPerLine) * p->Rows;
}

// Rows and positions are tested for extended types only, and a negative NumBytes leaves out the
// test of the data size. Returns 1 after reporting the first value that does not fit.
int BINFONT_CheckChar(const FONT_DATA* pFont, unsigned Code, const BINFONT_CHAR* p, const char* sFormat, long NumBytes) {
  bool ext = FONT_IsExtType(pFont->Type);
  const struct {
    const char* sName;
    long Value;
    bool Signed;
    bool Used;
  } a[] = {
      {"width", p->XSize, false, true},
      {"advance", p->XDist, false, true},
      {"number of rows", p->Rows, false, ext},
      {"X position", p->XPos, true, ext},
      {"Y position", p->YPosTop, true, ext},
      {"number of bytes per line", p->BytesPerLine, false, true},
      {"data size in bytes", NumBytes, false, NumBytes >= 0},
  };
  for (const auto& e : a) {
    if (!e.Used || (e.Signed ? _FitsS16(e.Value) : _FitsU16(e.Value))) continue;
    ERR_Reportf("Character 0x%04X can not be saved in %s-format: its %s (%ld) does not fit into a 16-bit field.",
                Code & 0xFFFF, sFormat, e.sName, e.Value);
    return 1;
  }
  return 0;
}

void BINFONT_WriteRows(FILEOUT* o, const FONT_DATA* pFont, unsigned Code, const SAVE_OPTIONS* pOpt,
                       const BINFONT_CHAR* p, int Frame) {
  // p must come from BINFONT_GetChar() with the same Code and pOpt, since the loops below divide
  // its sizes by the magnification to index the source row.
  int bpp = Frame ? 1 : FONT_GetBpp(pFont->Type);
  if (!bpp || p->PixelBytes <= 0) return;
  int ppb = 8 / bpp, mask = (1 << bpp) - 1;
  const CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  int srcRows = FONT_GetRows(pFont, Code);
  std::vector<int> src(static_cast<size_t>(c->XSize > 0 ? c->XSize : 0));
  std::vector<uint8_t> row(static_cast<size_t>(p->BytesPerLine));
  for (int y = 0; y < p->Rows; y++) {
    int sy = y / pOpt->MagY;
    // A source row is fetched once and then written MagY times: at MagY 3, output rows 3 to 5 all
    // come from source row 1.
    if (y % pOpt->MagY == 0) {
      for (int x = 0; x < c->XSize; x++) {
        int v = sy < srcRows ? FONT_GetPixel(pFont, Code, x, sy) : 0;
        // Negative pixel values mark the frame: they become 1 in the frame pass and 0 in the
        // normal one.
        src[x] = Frame ? (v < 0) : (v > 0 ? v & mask : 0);
      }
    }
    std::memset(row.data(), 0, row.size());
    for (int x = 0; x < p->XSize; x++) {
      int v = src[x / pOpt->MagX];
      // The first pixel goes into the highest bits: at 2 bits per pixel, pixel 1 is shifted left
      // by 4.
      if (v) row[x / ppb] |= static_cast<uint8_t>(v << (8 - bpp * (x % ppb + 1)));
    }
    FILEOUT_Write(o, row.data(), row.size());
  }
}

// The table reverses the order of the pixels in a byte but keeps the bits within each pixel,
// turning first-pixel-highest into first-pixel-lowest. At 2 bits per pixel 0x1B (pixels 0, 1, 2,
// 3) gives 0xE4; at 4 bits 0x12 gives 0x21. It is static, so the caller must not free it.
const uint8_t* BINFONT_GetUnpackTable(int Bpp) {
  static uint8_t aTable[3][256];
  static bool ready;
  if (!ready) {
    for (int t = 0; t < 3; t++) {
      int bpp = 1 << t, ppb = 8 / bpp, mask = (1 << bpp) - 1;
      for (int b = 0; b < 256; b++) {
        int out = 0;
        for (int k = 0; k < ppb; k++) out |= ((b >> (8 - bpp * (k + 1))) & mask) << (bpp * k);
        aTable[t][b] = static_cast<uint8_t>(out);
      }
    }
    ready = true;
  }
  // A depth other than 2 or 4 gets the 1-bit table.
  return aTable[Bpp == 4 ? 2 : Bpp == 2 ? 1 : 0];
}
