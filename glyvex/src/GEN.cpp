/*
 * GEN: generation from system fonts. The drawing surface of a font is a 1024 x 1024 grey
 * buffer (0 ink ... 255 white background); characters are drawn at its top left corner and
 * read back pixel by pixel. Glyphs that would not fit the surface or the supersampling
 * buffers are refused with a message and stay empty.
 */
#include "GEN.h"

#include "CMAP.h"
#include "ERR.h"
#include "SETTINGS.h"
#include "UNI.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Creates a font object for a system face or a font file and turns its characters into stored
// pixels. GEN_CreateFont opens the face, decides which codes exist and are enabled, sets the
// metrics and installs GEN_RenderChar as the hook that later loads single characters. Rendering
// draws into the font's surface and copies the result into the character's planes, through
// GEN_MapGrey or, for internal antialiasing, through the 4 x 4 reduction of GEN_Supersample. The
// phase flags, coverage buffers and cached settings are static, so fonts share them and renderings
// must not overlap.
enum { _SURF = FONT_SURFACE_SIZE, _BUF = 256, _BG = 255 };

static uint8_t _aGamma2[256], _aGamma4[256];
static uint8_t _aDisp2[4], _aDisp4[16];
static bool _TablesReady;
// Cached so that rendering does not read the settings for each character; a changed setting takes
// effect at the next GEN_RefreshSettings.
static SETTINGS _Settings = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};

void GEN_RefreshSettings(void) { _Settings = ReadSettings(); }

// Penalty per intensity: blank (0) and full (15) cells cost nothing, half-covered ones (7 and 8)
// cost 7, so a low sum means sharp edges.
static const uint8_t _aWeight[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
// Indexed by the 0 to 16 inked pixels of a 4 x 4 cell; counts 7 and 8 share intensity 7, which
// fits 17 counts into 16 levels.
static const uint8_t _aIntensity[17] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};

/* Supersampling state of the run. */
static uint8_t _aCov[4][4][_BUF * _BUF];  /* [vertical f][horizontal j] */
// Horizontal and vertical phases taking part; the others are skipped, and their _aCov planes may
// still hold an earlier character.
static int _aEnH[4], _aEnV[4];
static int _DefaultV = -1;

// For n = 3 the curve points g are 0, 164, 216 and 255, with halfway points at 82, 190 and 235:
// greys below 82 get index 3 (full ink), 82 to 189 index 2, 190 to 234 index 1 and the rest 0. The
// display greys for indices 0 to 3 are 255, 191, 118 and 0.
static void _BuildGamma(int n, uint8_t* pIndex, uint8_t* pDisp) {
  int g[16];
  for (int i = 0; i <= n; i++) g[i] = static_cast<int>(std::floor(255.0 * std::pow(static_cast<double>(i) / n, 0.4)));
  for (int x = 0; x < 256; x++) {
    int lvl = 0;
    for (int i = 1; i <= n; i++) {
      if (x >= g[i - 1] + (g[i] - g[i - 1]) / 2) lvl = i;
    }
    pIndex[x] = static_cast<uint8_t>(n - lvl);
  }
  pIndex[255] = 0;
  for (int k = 0; k <= n; k++) {
    pDisp[k] = static_cast<uint8_t>(std::floor(255.0 * std::pow(static_cast<double>(n - k) / n, 0.7)));
  }
}

void GEN_InitTables(void) {
  if (_TablesReady) return;
  _BuildGamma(3, _aGamma2, _aDisp2);
  _BuildGamma(15, _aGamma4, _aDisp4);
  _TablesReady = true;
}

int GEN_GetGammaIndex(int Bits, int Grey) {
  GEN_InitTables();
  // A grey outside 0 to 255 yields 0, the same index as background.
  if (Grey < 0 || Grey > 255) return 0;
  return Bits == 2 ? _aGamma2[Grey] : _aGamma4[Grey];
}

int GEN_GetDisplayGrey(int Bits, int Index) {
  GEN_InitTables();
  if (Bits == 2) return Index >= 0 && Index < 4 ? _aDisp2[Index] : 0;
  return Index >= 0 && Index < 16 ? _aDisp4[Index] : 0;
}

int GEN_MapGrey(int Type, int Method, int Gamma, int x) {
  // Background has index 0 in every type, so callers can skip such pixels in a freshly zeroed
  // plane.
  if (x >= _BG) return 0;
  switch (Type) {
    case FONT_TYPE_AA2:
      if (Method == FONT_AA_OS && Gamma) return GEN_GetGammaIndex(2, x);
      return 3 - (4 * x) / 255;
    case FONT_TYPE_AA4:
      if (Method == FONT_AA_OS && Gamma) return GEN_GetGammaIndex(4, x);
      // Each index spans 17 greys: 0 to 16 give 15 and 238 to 254 give 1, so a pixel that is not
      // background keeps some ink.
      return 15 - x / 17;
    case FONT_TYPE_EXT_AA2: return 3 - (4 * x) / 255;
    // Adding 8 rounds to the nearest level: grey 128 gives 7 here but 8 by the linear
    // FONT_TYPE_AA4 formula, and from 247 upwards the pixel turns blank.
    case FONT_TYPE_EXT_AA4: return 15 - (x + 8) / 17;
    default: return 1;
  }
}

int GEN_GetDefaultVPhase(void) { return _DefaultV; }

void GEN_ResetPhases(void) {
  _DefaultV = -1;
  for (int i = 0; i < 4; i++) _aEnH[i] = _aEnV[i] = 0;
}

/* Steps 1-3 of the conversion: coverage of every enabled phase, mapped to intensities. */
static void _Fill(const uint8_t* pDrawn, int Stride, int w, int h) {
  // Rounded up to keep a partial last cell: w = 9 gives 3 columns. Neither value may exceed _BUF,
  // the row length of _aCov; GEN_RenderChar and _ChooseDefaultVPhase check this beforehand.
  int W = (w + 3) / 4, H = (h + 3) / 4;
  for (int f = 0; f < 4; f++) {
    for (int j = 0; j < 4; j++) {
      if (!_aEnV[f] || !_aEnH[j]) continue;
      for (int r = 0; r < H; r++) std::memset(&_aCov[f][j][r * _BUF], 0, W);
    }
  }
  for (int y = 0; y < h; y++) {
    const uint8_t* row = pDrawn + static_cast<long>(y) * Stride;
    for (int x = 0; x < w; x++) {
      // Whatever is not pure background counts as one full pixel of ink, so the internal method
      // draws its characters without grey levels.
      if (row[x] == _BG) continue;
      // A phase shifts the cell grid by f rows and j columns, and pixels ahead of the shifted
      // origin drop out. Pixel x = 5, y = 2 lands in row 0, column 0 for f = 1, j = 2, in column 1
      // for j = 0, and is dropped for f = 3.
      for (int f = 0; f < 4 && f <= y; f++) {
        if (!_aEnV[f]) continue;
        for (int j = 0; j < 4 && j <= x; j++) {
          if (_aEnH[j]) _aCov[f][j][((y - f) / 4) * _BUF + (x - j) / 4]++;
        }
      }
    }
  }
  for (int f = 0; f < 4; f++) {
    for (int j = 0; j < 4; j++) {
      if (!_aEnV[f] || !_aEnH[j]) continue;
      for (int r = 0; r < H; r++) {
        uint8_t* p = &_aCov[f][j][r * _BUF];
        // The counts are replaced in place; from here on the plane holds intensities 0 to 15,
        // which _Score needs as indices into _aWeight.
        for (int c = 0; c < W; c++) p[c] = _aIntensity[p[c] > 16 ? 16 : p[c]];
      }
    }
  }
}

static int _Score(int f, int j, int W, int H) {
  int sum = 0;
  for (int r = 0; r < H; r++) {
    const uint8_t* p = &_aCov[f][j][r * _BUF];
    for (int c = 0; c < W; c++) sum += _aWeight[p[c]];
  }
  return sum;
}

void GEN_Supersample(const uint8_t* pDrawn, int Stride, int w, int h, int SuppressOpt, uint8_t* pOut) {
  int W = (w + 3) / 4, H = (h + 3) / 4;
  if (W <= 0 || H <= 0) return;
  if (_DefaultV < 0) {
    /* Without a chosen default every phase takes part. */
    for (int i = 0; i < 4; i++) _aEnH[i] = _aEnV[i] = 1;
  }
  _Fill(pDrawn, Stride, w, h);
  // With SuppressOpt the search is skipped, and horizontal phase 0 is used with the default
  // vertical phase, or with 0 while none is chosen.
  int bf = _DefaultV < 0 ? 0 : _DefaultV, bj = 0;
  if (!SuppressOpt) {
    int best = -1;
    for (int f = 0; f < 4; f++) {
      for (int j = 0; j < 4; j++) {
        if (!_aEnV[f] || !_aEnH[j]) continue;
        int s = _Score(f, j, W, H);
        // The strict comparison keeps the first enabled phase on a tie, as with a blank bitmap,
        // where every phase scores 0.
        if (best < 0 || s < best) {
          best = s;
          bf = f;
          bj = j;
        }
      }
    }
  } else if (!_aEnV[bf]) {
    bf = 0;
  }
  // The output rows are packed W bytes apart, unlike the _BUF stride of the buffer, so pOut must
  // hold W x H bytes.
  for (int r = 0; r < H; r++) std::memcpy(pOut + r * W, &_aCov[bf][bj][r * _BUF], W);
}

static void _Refuse(FONT_DATA* pFont, unsigned Code) {
  static const FONT_DATA* pWarned;
  // Remembers the font last reported, so that a font with many oversized characters gives one
  // message instead of one per character.
  if (pWarned == pFont) return;
  pWarned = pFont;
  ERR_Reportf("Character %04X does not fit the drawing surface (%d x %d pixels)!", Code, _SURF, _SURF);
}

// The system font is asked by Unicode value, while the slots of a JIS font are numbered by
// Shift-JIS code.
static unsigned _ToUnicode(const FONT_DATA* pFont, unsigned Code) {
  return pFont->Encoding == FONT_ENC_JIS ? SJIS_ToUnicode(Code) : Code;
}

/* Draws a character as text into the surface; its extent in *pw, *ph. 1 when refused. */
static int _DrawText(FONT_DATA* pFont, unsigned Code, int Mono, int* pw, int* ph) {
  unsigned u = _ToUnicode(pFont, Code);
  int w = 0, h = 0;
  // A failed query counts as an empty character, not as a refusal, and so gives no message.
  if (SYSFONT_GetCharExtent(pFont->hFont, u, &w, &h)) w = 0, h = 0;
  if (w < 0) w = 0;
  if (w > _SURF || h > _SURF) return 1;
  // Just the area to be drawn is reset. The rest of the surface may hold an earlier character, so
  // readers must stay within the returned extent.
  for (int y = 0; y < h; y++) std::memset(pFont->pSurface + static_cast<long>(y) * _SURF, _BG, w);
  SYSFONT_DrawChar(pFont->hFont, u, Mono, pFont->pSurface, _SURF, w, h, 0, 0);
  *pw = w;
  *ph = h;
  return 0;
}

// Adds up the scores of the available codes 0x20 to 0x7F for the four vertical phases at
// horizontal phase 0 and keeps the sharpest. The choice stays until GEN_ResetPhases, also for
// fonts created later.
static void _ChooseDefaultVPhase(FONT_DATA* pFont) {
  for (int i = 0; i < 4; i++) {
    _aEnH[i] = i == 0;
    _aEnV[i] = 1;
  }
  long total[4] = {0, 0, 0, 0};
  for (unsigned code = 0x20; code <= 0x7F; code++) {
    if (!pFont->aChar[code].Available) continue;
    int w, h;
    if (_DrawText(pFont, code, 1, &w, &h) || (w + 3) / 4 > _BUF || (h + 3) / 4 > _BUF) continue;
    _Fill(pFont->pSurface, _SURF, w, h);
    for (int f = 0; f < 4; f++) total[f] += _Score(f, 0, (w + 3) / 4, (h + 3) / 4);
  }
  int best = 0;
  for (int f = 1; f < 4; f++) {
    if (total[f] < total[best]) best = f;
  }
  _DefaultV = best;
  // GEN_Supersample still tries four horizontal phases per character but just this one vertical
  // phase, so the characters of a font keep a common row alignment.
  for (int i = 0; i < 4; i++) {
    _aEnH[i] = 1;
    _aEnV[i] = i == best;
  }
}

// Frees the old planes first, so a repeated call replaces the character. Standard types store the
// text cell, with the advance as width and the font height as rows; extended types store the
// glyph's own box with its position and advance.
void GEN_RenderChar(FONT_DATA* pFont, unsigned Code) {
  Code &= 0xFFFF;
  CHAR_DATA* c = &pFont->aChar[Code];
  if (!pFont->hFont || !pFont->pSurface) return;
  FONT_FreeChar(pFont, Code);
  int type = pFont->Type;
  bool internal = (type == FONT_TYPE_AA2 || type == FONT_TYPE_AA4) && pFont->Method == FONT_AA_INTERNAL;
  const SETTINGS& s = _Settings;
  // Has to come before this character is drawn, because the choice draws its sample characters
  // into the same surface.
  if (internal && _DefaultV < 0) _ChooseDefaultVPhase(pFont);

  if (!FONT_IsExtType(type)) {
    int w, h;
    if (_DrawText(pFont, Code, type == FONT_TYPE_STD || internal, &w, &h)) {
      _Refuse(pFont, Code);
      c->XSize = 0;
      return;
    }
    if (internal) {
      int W = (w + 3) / 4, H = (h + 3) / 4;
      if (W > _BUF || H > _BUF) {
        _Refuse(pFont, Code);
        c->XSize = 0;
        return;
      }
      if (FONT_AllocChar(pFont, Code, W, pFont->Height)) return;
      if (W == 0 || H == 0) return;  /* no advance (a combining mark): nothing was drawn */
      std::vector<uint8_t> out(static_cast<size_t>(W) * H);
      GEN_Supersample(pFont->pSurface, _SURF, w, h, s.SuppressOptAA, out.data());
      // H rounds up while the font height was divided by 4 rounding down: a drawn height of 66
      // gives H = 17 against a font height of 16, and the last row is dropped. If H is smaller,
      // the lower rows stay zero.
      int rows = H < pFont->Height ? H : pFont->Height;
      for (int y = 0; y < rows; y++) {
        for (int x = 0; x < W; x++) {
          int v = out[y * W + x];
          // Two-bit pixels keep the upper half of the intensity: 15 becomes 3, 7 becomes 1 and 3
          // becomes 0.
          FONT_SetPixel(pFont, Code, x, y, type == FONT_TYPE_AA4 ? v : v >> 2);
        }
      }
      return;
    }
    if (FONT_AllocChar(pFont, Code, w, pFont->Height)) return;
    int rows = h < pFont->Height ? h : pFont->Height;
    for (int y = 0; y < rows; y++) {
      const uint8_t* row = pFont->pSurface + static_cast<long>(y) * _SURF;
      for (int x = 0; x < w; x++) {
        if (row[x] != _BG) FONT_SetPixel(pFont, Code, x, y, GEN_MapGrey(type, pFont->Method, s.EnableGamma, row[x]));
      }
    }
    return;
  }

  /* Extended types: the glyph bitmap with its own size and position. */
  bool grey = type == FONT_TYPE_EXT_AA2 || type == FONT_TYPE_EXT_AA4;
  // The framed type gets one extra pixel on each side, hence 2 * frm in both sizes and in the
  // advance.
  int frm = type == FONT_TYPE_EXT_FRM ? 1 : 0;
  unsigned u = _ToUnicode(pFont, Code);
  SYSFONT_GLYPHMETRICS gm;
  // Without a buffer the call returns the size needed and fills in the metrics; a negative result
  // leaves the character without width.
  long need = SYSFONT_GetGlyph(pFont->hFont, u, grey ? SYSFONT_GGO_GRAY8 : SYSFONT_GGO_BITMAP, &gm, nullptr, 0);
  if (need < 0) {
    c->XSize = 0;
    return;
  }
  if (gm.BlackBoxX + 2 * frm > 1000 || gm.BlackBoxY + 2 * frm > 1000) {
    _Refuse(pFont, Code);
    c->XSize = 0;
    return;
  }
  // The extra byte keeps the buffer from being empty when the glyph has no bitmap, as a space
  // does.
  std::vector<uint8_t> bits(static_cast<size_t>(need) + 1);
  if (need > 0 && SYSFONT_GetGlyph(pFont->hFont, u, grey ? SYSFONT_GGO_GRAY8 : SYSFONT_GGO_BITMAP, &gm, bits.data(),
                                   bits.size()) < 0) {
    // The character is still stored with its size and advance, but blank.
    need = 0;
  }
  int w = gm.BlackBoxX + 2 * frm, h = gm.BlackBoxY + 2 * frm;
  c->YSize = h;
  c->XPos = gm.OriginX;
  c->YPos = gm.OriginY;
  c->XDist = gm.CellIncX + 2 * frm;
  // Nonspacing marks of the Arabic block must not move the pen, whatever advance the font gives
  // them.
  if (Code >= 0x0600 && Code <= 0x06FF && UNI_GetBidiClass(Code) == UNI_BIDI_NSM) c->XDist = 0;
  for (int y = 0; y < h; y++) std::memset(pFont->pSurface + static_cast<long>(y) * _SURF, _BG, w);
  if (need > 0) {
    int bw = gm.BlackBoxX, bh = gm.BlackBoxY;
    // Source rows are padded to 4 bytes: 5 grey pixels take 8 bytes, and so do 33 one-bit pixels.
    size_t pitch = grey ? ((bw + 3) / 4) * 4 : ((bw + 31) / 32) * 4;
    for (int y = 0; y < bh; y++) {
      const uint8_t* src = bits.data() + y * pitch;
      uint8_t* dst = pFont->pSurface + static_cast<long>(y + frm) * _SURF + frm;
      for (int x = 0; x < bw; x++) {
        if (grey) {
          int lvl = src[x] > 64 ? 64 : src[x];
          // Turns coverage 0 to 64 into surface grey: 64 gives 0, 32 gives 255 - 127 = 128, and 0
          // stays background.
          if (lvl) dst[x] = static_cast<uint8_t>(255 - lvl * 255 / 64);
        } else if ((src[x / 8] >> (7 - x % 8)) & 1) {
          dst[x] ^= 0xFF;  /* exclusive-or onto white */
        }
      }
    }
  }
  if (FONT_AllocChar(pFont, Code, w, h)) return;
  for (int y = 0; y < h; y++) {
    const uint8_t* row = pFont->pSurface + static_cast<long>(y) * _SURF;
    for (int x = 0; x < w; x++) {
      if (row[x] != _BG) FONT_SetPixel(pFont, Code, x, y, GEN_MapGrey(type, pFont->Method, 0, row[x]));
    }
  }
  if (frm) FONT_CalcFrame(pFont, Code);
}

/* Reads the segments of the Unicode map and, in *pHas, which codes map to a real glyph. */
static void _ReadUnicodeMap(FONT_DATA* pFont, std::vector<uint8_t>* pHas) {
  long size = SYSFONT_GetFontData(pFont->hFont, 0x636D6170u /* 'cmap' */, 0, nullptr, 0);
  // HasUnicodeMap is left unset, and GEN_CreateFont then falls back to the first 256 codes.
  if (size <= 0) return;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  SYSFONT_GetFontData(pFont->hFont, 0x636D6170u, 0, data.data(), data.size());
  if (CMAP_Parse(data.data(), data.size(), &pFont->NumSegments, &pFont->paSegStart, &pFont->paSegEnd) == 0) {
    pFont->HasUnicodeMap = 1;
    // Sized just when the map was parsed, so the caller may index it only if HasUnicodeMap is set.
    pHas->assign(0x10000, 0);
    CMAP_MappedCodes(data.data(), data.size(), pHas->data());
  }
}

// The caller owns the returned font. Once the object exists, the failure exits free it with
// FONT_Delete, so partly built fonts do not leak.
FONT_DATA* GEN_CreateFont(const SYSFONT_LOGFONT* pLogFont, int Type, int Encoding, int Method, const char* sFile) {
  GEN_InitTables();
  UNI_Init();
  GEN_RefreshSettings();
  if (Type < 0 || Type > FONT_TYPE_EXT_AA4 || Encoding < 0 || Encoding > FONT_ENC_JIS) return nullptr;
  if (Type != FONT_TYPE_AA2 && Type != FONT_TYPE_AA4) Method = FONT_AA_OS;
  bool internal = Method == FONT_AA_INTERNAL;
  FONT_DATA* f = FONT_Create();
  if (!f) {
    ERR_Report("Could not create font!");
    return nullptr;
  }
  f->Type = Type;
  f->Encoding = Encoding;
  f->Method = Method;
  f->LogFont = *pLogFont;
  SYSFONT_LOGFONT lf = *pLogFont;
  // The internal method draws at four times the size, so its largest height is 1024 / 4 = 256.
  int limit = internal ? _SURF / 4 : _SURF;
  if (lf.Height > limit || lf.Height < -limit) {
    ERR_Reportf("The font height %d does not fit the drawing surface (at most %d pixels)!", lf.Height, limit);
    FONT_Delete(f);
    return nullptr;
  }
  // Changes the local copy alone; f->LogFont keeps the height that was asked for.
  if (internal) lf.Height *= 4;
  /* 1-bit types render without antialiasing, their extents too. */
  lf.Quality = (Type == FONT_TYPE_STD || Type == FONT_TYPE_EXT || Type == FONT_TYPE_EXT_FRM || internal) ? 3 : 4;
  f->hFont = sFile ? SYSFONT_CreateFromFile(sFile, &lf) : SYSFONT_Create(&lf);
  if (!f->hFont) {
    if (sFile) ERR_Reportf("Could not create a font from the file %s!", sFile);
    else ERR_Report("Could not create font!");
    FONT_Delete(f);
    return nullptr;
  }
  if (sFile) {
    /* A font from a file is named by its face's family. */
    std::memset(f->LogFont.FaceName, 0, sizeof f->LogFont.FaceName);
    std::strncpy(f->LogFont.FaceName, SYSFONT_GetFamily(f->hFont), sizeof f->LogFont.FaceName - 1);
  }
  SYSFONT_TEXTMETRIC tm;
  SYSFONT_GetTextMetrics(f->hFont, &tm);
  // Checked again on the opened font, whose cell height can be larger than the height requested.
  if (tm.Height > _SURF) {
    ERR_Reportf("The font height %d does not fit the drawing surface (at most %d pixels)!", tm.Height, _SURF);
    FONT_Delete(f);
    return nullptr;
  }
  f->CurrentChar = 0x41;
  std::vector<uint8_t> HasGlyph;
  if (Encoding != FONT_ENC_ISO8859) _ReadUnicodeMap(f, &HasGlyph);
  f->NumGroups = f->HasUnicodeMap ? FONT_NUM_GROUPS : 16;
  if (f->HasUnicodeMap) {
    for (int i = 0; i < f->NumSegments; i++) {
      unsigned s = f->paSegStart[i], e = f->paSegEnd[i];
      if (s > e) continue;
      if (Encoding == FONT_ENC_UC16) {
        // A partly covered group is enabled whole: the segment 0x0041 to 0x007A enables groups 4
        // to 7.
        for (unsigned g = s / 16; g <= e / 16; g++) FONT_EnableGroup(f, g, 1);
      } else if (Encoding == FONT_ENC_JIS) {
        for (unsigned c = s; c <= e; c++) FONT_EnableGroup(f, SJIS_FromUnicode(c) / 16, 1);
      }
    }
  }
  int absH = pLogFont->Height < 0 ? -pLogFont->Height : pLogFont->Height;
  // Runs after the group calls and clears whatever they set in the characters; the flags are then
  // given code by code below.
  for (auto& c : f->aChar) {
    c.Enabled = c.Loaded = c.Available = 0;
    c.YSize = absH;
  }
  if (!f->HasUnicodeMap) {
    for (unsigned c = 0; c < 0x100; c++) {
      f->aChar[c].Available = 1;
      f->aChar[c].Enabled = !(c < 0x20 || (c >= 0x80 && c <= 0x9F));
    }
  } else {
    /* The codes of the segments that map to a real glyph (not to glyph 0, the ".notdef" box). */
    for (unsigned c = 0; c < 0x10000; c++) {
      if (!HasGlyph[c]) continue;
      unsigned code = c;
      if (Encoding == FONT_ENC_JIS) {
        code = SJIS_FromUnicode(c);
        // A zero result means no Shift-JIS code, and without this test such characters would mark
        // slot 0 as available.
        if (!code) continue;
      }
      f->aChar[code].Available = 1;
      f->aChar[code].Enabled = 1;
    }
  }
  FONT_AssignBlocks(f);
  if (FONT_IsExtType(Type) && !f->HasUnicodeMap) {
    ERR_Report("An extended font file requires a true type or an open type font.\r\nThe selected font is not such a font.");
    FONT_Delete(f);
    return nullptr;
  }
  f->MaxWidth = tm.MaxCharWidth;
  f->Height = tm.Height;
  f->Baseline = tm.Ascent;
  // Brings the metrics of the enlarged font back to the requested scale, rounding down.
  if (internal) {
    f->Height /= 4;
    f->MaxWidth /= 4;
    f->Baseline /= 4;
  }
  if (Type == FONT_TYPE_EXT_FRM) {
    f->Height += 2;
    f->MaxWidth += 2;
  }
  f->pSurface = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(_SURF) * _SURF));
  if (!f->pSurface) {
    ERR_Report("Could not create font!");
    FONT_Delete(f);
    return nullptr;
  }
  std::memset(f->pSurface, _BG, static_cast<size_t>(_SURF) * _SURF);
  // No character is rendered yet; FONT_LoadChar reaches the rasteriser through this hook when one
  // is needed.
  FONT_pfRenderChar = GEN_RenderChar;
  LogClear();
  LogAddf("* Initial font height:  %d", f->Height);
  return f;
}
