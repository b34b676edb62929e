/*
 * SYSFONT: logical fonts over fontconfig + FreeType. One FT_Library per process; a SYSFONT
 * owns its FT_Face, sized once at creation.
 */
#include "SYSFONT.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Holds one opened face and what is worked out from it once, at creation. SYSFONT_Create lets
// fontconfig choose a file, SYSFONT_CreateFromFile is given one, and both end in _Create, which
// sizes the face and computes the metrics. The character calls go through _Load, which leaves its
// result in the face's single glyph slot, so each must use the slot before the next load replaces
// it. The FreeType library, fontconfig and the list of face names are shared by all fonts and set
// up on first use.
struct SYSFONT {
  FT_Face Face;
  std::string File;
  int Index;
  int Ppem;
  // Read by SYSFONT_GetCharExtent alone; the glyph and drawing calls take the mode from their
  // caller.
  bool Mono;
  bool Embolden;  /* synthetic bold: the face has no weight as heavy as asked */
  SYSFONT_TEXTMETRIC Metric;
  std::vector<uint8_t> Cmap;  /* made from the character map for faces without tables */
};

// A failed start is kept as nullptr and not tried again, so both create calls test for it before
// they open a face.
static FT_Library _Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return lib;
}

/* fontconfig once per process, released at exit. */
static bool _FcReady() {
  static bool ok = [] {
    if (!FcInit()) return false;
    std::atexit(FcFini);
    return true;
  }();
  return ok;
}

// Taken once, so fonts installed later do not appear while the process runs. The set drops
// duplicates and sorts the names, which fixes the order SYSFONT_EnumFaces reports. It stays empty
// when fontconfig cannot start.
static const std::set<std::string>& _Faces() {
  static std::set<std::string> faces = [] {
    std::set<std::string> s;
    if (!_FcReady()) return s;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    for (int i = 0; fs && i < fs->nfont; i++) {
      FcChar8* fam = nullptr;
      // One font can carry several family names, so k counts up until fontconfig has no further
      // value.
      for (int k = 0; FcPatternGetString(fs->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; k++) {
        // The insert copies the name, whose memory goes away with the font set below.
        s.insert(reinterpret_cast<const char*>(fam));
      }
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return s;
  }();
  return faces;
}

int SYSFONT_EnumFaces(void (*pfFace)(const char*, void*), void* pContext) {
  const auto& f = _Faces();
  if (pfFace) {
    for (const auto& s : f) pfFace(s.c_str(), pContext);
  }
  return static_cast<int>(f.size());
}

int SYSFONT_FaceExists(const char* sFace) { return sFace && _Faces().count(sFace) ? 1 : 0; }

// Carries the result of the search to _Create. Matrix has a meaning only when HasMatrix is set.
struct _MATCH {
  std::string File;
  int Index = 0;
  bool Embolden = false;
  bool HasMatrix = false;
  FcMatrix Matrix;
};

// Returns the nearest font, not necessarily the family asked for: fontconfig substitutes when a
// name is not installed. *pMatch is filled only when the match names a file.
static bool _Locate(const SYSFONT_LOGFONT* lf, _MATCH* pMatch) {
  if (!_FcReady()) return false;
  FcPattern* pat = FcPatternCreate();
  // FaceName may use all 32 bytes without a terminator, hence the copy with one byte more.
  char face[sizeof lf->FaceName + 1];
  std::memcpy(face, lf->FaceName, sizeof lf->FaceName);
  face[sizeof lf->FaceName] = 0;
  // An empty name adds no family and leaves the choice to fontconfig's defaults.
  if (face[0]) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  int w = lf->Weight > 0 ? lf->Weight : 400;
  // Fontconfig has a weight scale of its own: 400 here becomes 80 there.
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(std::clamp(w, 1, 1000)));
  FcPatternAddInteger(pat, FC_SLANT, lf->Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
  // rules first and then the defaults.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  bool ok = false;
  if (m) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      // The file name and the matrix below point into m, so they are copied before m is destroyed.
      pMatch->File = reinterpret_cast<const char*>(file);
      pMatch->Index = index;
      FcBool b = FcFalse;
      if (FcPatternGetBool(m, FC_EMBOLDEN, 0, &b) == FcResultMatch) pMatch->Embolden = b == FcTrue;
      FcMatrix* mx = nullptr;
      if (FcPatternGetMatrix(m, FC_MATRIX, 0, &mx) == FcResultMatch && mx) {
        pMatch->HasMatrix = true;
        pMatch->Matrix = *mx;
      }
      ok = true;
    }
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return ok;
}

// Halves go up for either sign: 2.5 gives 3, -2.5 gives -2.
static int _Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

/* Opens the face of a file at the size the description asks. Scalable faces get the em size
   of the GDI rules; bitmap faces (PCF, BDF) their strike nearest to it. nullptr on failure. */
static FT_Face _OpenSized(const std::string& file, int index, const SYSFONT_LOGFONT* pLogFont, int* pPpem) {
  FT_Face face = nullptr;
  if (FT_New_Face(_Library(), file.c_str(), index, &face)) return nullptr;
  /* Symbol fonts map their codes through the symbol character map. */
  if (!face->charmap) {
    // FreeType selects a Unicode map by itself on opening, so this runs only for faces where it
    // found none.
    for (int i = 0; i < face->num_charmaps; i++) {
      if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) FT_Set_Charmap(face, face->charmaps[i]);
    }
  }
  int h = pLogFont->Height;
  if (!FT_IS_SCALABLE(face)) {
    if (face->num_fixed_sizes < 1) {
      FT_Done_Face(face);
      return nullptr;
    }
    /* The strike whose cell (positive height) or em (negative) is nearest to the request. */
    int want = h < 0 ? -h : h == 0 ? 12 : h, best = 0;
    // y_ppem counts 64ths of a pixel; adding 32 before the shift rounds it, so 800 (12.5 pixels)
    // gives 13.
    auto size = [&](int i) {
      const FT_Bitmap_Size& b = face->available_sizes[i];
      return h > 0 ? int(b.height) : int((b.y_ppem + 32) >> 6);
    };
    for (int i = 1; i < face->num_fixed_sizes; i++) {
      // Only a strictly smaller distance replaces the best, so the earlier strike wins a tie: for
      // 14, with strikes 13 and 15 in that order, 13 stays.
      if (std::abs(size(i) - want) < std::abs(size(best) - want)) best = i;
    }
    if (FT_Select_Size(face, best)) {
      FT_Done_Face(face);
      return nullptr;
    }
    *pPpem = int((face->available_sizes[best].y_ppem + 32) >> 6);
    if (*pPpem < 1) *pPpem = face->available_sizes[best].height;
    return face;
  }
  // The em size is a divisor in _Create, so a face with zero units is refused here.
  if (face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  // A scalable face goes back unsized and with *pPpem untouched, because its size depends on the
  // ascent and descent that _Create reads.
  return face;
}

// The last step of both create calls. The face opened here passes to the new SYSFONT; a failure
// before that point closes it.
static SYSFONT* _Create(const std::string& file, int index, const SYSFONT_LOGFONT* pLogFont, bool embolden,
                        const FcMatrix* pMatrix) {
  int ppem = 0;
  FT_Face face = _OpenSized(file, index, pLogFont, &ppem);
  if (!face) return nullptr;
  int h = pLogFont->Height;
  int upem = face->units_per_EM;
  // FreeType gives the descender as a negative number below the baseline; winD holds it as a
  // positive distance.
  int winA = face->ascender, winD = -face->descender;
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (!FT_IS_SCALABLE(face)) {
    /* A strike: its own metrics, in pixels. */
    upem = ppem;
    winA = int((face->size->metrics.ascender + 32) >> 6);
    winD = int((-face->size->metrics.descender + 32) >> 6);
    if (winA + winD <= 0) {
      winA = face->size->metrics.y_ppem;
      winD = 0;
    }
  } else {
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      winA = os2->usWinAscent;
      winD = os2->usWinDescent;
    }
    // Keeps the sum used as divisor below above zero by counting the whole em as ascent.
    if (winA + winD <= 0) {
      winA = upem;
      winD = 0;
    }
    // Example for a cell height: h = 19, upem = 2048, winA = 1900 and winD = 600 give 19 * 2048 /
    // 2500 = 15.56, so ppem is 16.
    if (h < 0) ppem = -h;
    else if (h == 0) ppem = 12;
    else ppem = _Round(static_cast<double>(h) * upem / (winA + winD));
    if (ppem < 1) ppem = 1;
    if (FT_Set_Pixel_Sizes(face, 0, ppem)) {
      FT_Done_Face(face);
      return nullptr;
    }
  }
  _MATCH match;
  match.File = file;
  match.Index = index;
  match.Embolden = embolden;
  if (pMatrix) {
    match.HasMatrix = true;
    match.Matrix = *pMatrix;
  }
  auto f = new SYSFONT;
  f->Face = face;
  f->File = file;
  f->Index = index;
  f->Ppem = ppem;
  f->Mono = pLogFont->Quality == 3;
  f->Embolden = match.Embolden;
  if (match.HasMatrix) {
    /* Synthetic oblique (the face has no italic). */
    FT_Matrix mx;
    // FreeType takes 16.16 fixed point: 0.2 becomes 13107.
    mx.xx = static_cast<FT_Fixed>(match.Matrix.xx * 65536.0);
    mx.xy = static_cast<FT_Fixed>(match.Matrix.xy * 65536.0);
    mx.yx = static_cast<FT_Fixed>(match.Matrix.yx * 65536.0);
    mx.yy = static_cast<FT_Fixed>(match.Matrix.yy * 65536.0);
    // The transform stays with the face and applies to later glyph loads, so _Load need not
    // mention it.
    FT_Set_Transform(face, &mx, nullptr);
  }
  SYSFONT_TEXTMETRIC& m = f->Metric;
  // For a strike upem equals ppem, so its pixel values pass through unchanged.
  m.Ascent = _Round(static_cast<double>(winA) * ppem / upem);
  // The descent takes what the ascent leaves, so rounding cannot change the cell. With h = 19,
  // ppem = 16, winA = 1900, winD = 600 and upem = 2048 the ascent is 15 and the descent 4; scaling
  // winD would give 5 and a cell of 20.
  if (h > 0) {
    if (m.Ascent > h) m.Ascent = h;
    m.Descent = h - m.Ascent;
    m.Height = h;
  } else {
    m.Descent = _Round(static_cast<double>(winD) * ppem / upem);
    m.Height = m.Ascent + m.Descent;
  }
  m.MaxCharWidth = _Round(static_cast<double>(face->max_advance_width) * ppem / upem);
  m.AveCharWidth = os2 && os2->version != 0xFFFF ? _Round(static_cast<double>(os2->xAvgCharWidth) * ppem / upem)
                                                 : m.MaxCharWidth / 2;
  return f;
}

SYSFONT* SYSFONT_Create(const SYSFONT_LOGFONT* pLogFont) {
  if (!pLogFont || !_Library()) return nullptr;
  _MATCH match;
  if (!_Locate(pLogFont, &match)) return nullptr;
  return _Create(match.File, match.Index, pLogFont, match.Embolden, match.HasMatrix ? &match.Matrix : nullptr);
}

SYSFONT* SYSFONT_CreateFromFile(const char* sFile, const SYSFONT_LOGFONT* pLogFont) {
  if (!sFile || !pLogFont || !_Library()) return nullptr;
  /* Style synthesis as fontconfig asks it for installed faces: a weight of 600 or more from a
     face lighter than that is emboldened, italic from an upright face slanted by 0.2. */
  FT_Face face = nullptr;
  // This first opening only reads the style; _Create opens the file again for the font itself.
  if (FT_New_Face(_Library(), sFile, 0, &face)) return nullptr;
  int weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The style flag tells only bold from not bold, so a weight class in the OS/2 table takes
  // precedence.
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass) weight = os2->usWeightClass;
  bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  bool scalable = FT_IS_SCALABLE(face);
  FT_Done_Face(face);
  int want = pLogFont->Weight > 0 ? pLogFont->Weight : 400;
  // Weight 700 asked of a 400 face is emboldened, of a 600 face not. Bitmap strikes are left as
  // they are.
  bool embolden = scalable && want >= 600 && weight < 600;
  FcMatrix oblique;
  FcMatrixInit(&oblique);
  // Shifts each point right by a fifth of its height: 10 pixels above the baseline moves 2 pixels.
  oblique.xy = 0.2;
  bool slant = scalable && pLogFont->Italic && !italic;
  return _Create(sFile, 0, pLogFont, embolden, slant ? &oblique : nullptr);
}

// The string belongs to the face and is valid until SYSFONT_Delete.
const char* SYSFONT_GetFamily(SYSFONT* pFont) {
  return pFont->Face->family_name ? pFont->Face->family_name : "";
}

void SYSFONT_Delete(SYSFONT* pFont) {
  if (!pFont) return;
  FT_Done_Face(pFont->Face);
  delete pFont;
}

void SYSFONT_GetTextMetrics(SYSFONT* pFont, SYSFONT_TEXTMETRIC* pMetric) { *pMetric = pFont->Metric; }

// The returned pointer refers to the font's own string and ends with the font.
const char* SYSFONT_GetFile(SYSFONT* pFont, int* pFaceIndex) {
  if (pFaceIndex) *pFaceIndex = pFont->Index;
  return pFont->File.c_str();
}

int SYSFONT_GetPpem(SYSFONT* pFont) { return pFont->Ppem; }

/* The character map of a face without font tables (PCF, BDF, Type 1) as a "cmap" table with
   one Unicode subtable of format 4 (codes up to 0xFFFF), so that readers of the table see
   every face alike. */
static const std::vector<uint8_t>& _SynthCmap(SYSFONT* pFont) {
  // Built at the first request and then kept. Even a face without characters gets the closing
  // segment, so a built table is never empty.
  if (pFont->Cmap.empty()) {
    std::vector<std::pair<unsigned, unsigned>> seg;  /* runs of codes with glyphs */
    FT_UInt gi = 0;
    // FreeType returns the codes in rising order and sets gi to 0 after the last one.
    for (FT_ULong c = FT_Get_First_Char(pFont->Face, &gi); gi; c = FT_Get_Next_Char(pFont->Face, c, &gi)) {
      // 0xFFFF is reserved for the closing segment.
      if (c > 0xFFFE) break;
      // Codes 65, 66, 67 and 97 become the runs 65-67 and 97-97.
      if (!seg.empty() && seg.back().second + 1 == c) seg.back().second = unsigned(c);
      else seg.push_back({unsigned(c), unsigned(c)});
    }
    seg.push_back({0xFFFF, 0xFFFF});  /* the closing segment */
    size_t n = seg.size();
    std::vector<uint8_t>& t = pFont->Cmap;
    auto put16 = [&](unsigned v) { t.push_back(uint8_t(v >> 8)); t.push_back(uint8_t(v)); };
    auto put32 = [&](unsigned long v) { put16(unsigned(v >> 16)); put16(unsigned(v & 0xFFFF)); };
    put16(0); put16(1);                  /* version, one subtable */
    put16(3); put16(1); put32(12);       /* Windows Unicode BMP at offset 12 */
    // 14 header bytes, 2 padding bytes and four 2-byte arrays with one entry per segment: 3
    // segments take 40 bytes.
    size_t len = 16 + 8 * n;
    put16(4); put16(unsigned(len)); put16(0);
    unsigned p2 = 1, e = 0;
    // Finds the largest power of two not above n for the format's binary search fields: n = 3
    // gives p2 = 2 and e = 1, so 6, 4, 1 and 2 are written.
    while (p2 * 2 <= n) { p2 *= 2; e++; }
    put16(unsigned(2 * n)); put16(2 * p2); put16(e); put16(unsigned(2 * n - 2 * p2));
    // The format keeps all end codes together, then a padding word, then all start codes.
    for (auto& r : seg) put16(r.second);
    put16(0);
    for (auto& r : seg) put16(r.first);
    for (size_t i = 0; i < n; i++) put16(i + 1 == n ? 1 : 0);  /* idDelta (glyph ids are not used) */
    for (size_t i = 0; i < n; i++) put16(0);                    /* idRangeOffset */
  }
  return pFont->Cmap;
}

long SYSFONT_GetFontData(SYSFONT* pFont, uint32_t Tag, uint32_t Offset, void* pBuffer, size_t Size) {
  FT_ULong len = 0;
  if (!FT_IS_SFNT(pFont->Face) && Tag == 0x636D6170u /* 'cmap' */) {
    const std::vector<uint8_t>& t = _SynthCmap(pFont);
    // An offset at or past the end copies nothing, yet the full size is still returned.
    if (pBuffer && Size && Offset < t.size())
      std::memcpy(pBuffer, t.data() + Offset, std::min<size_t>(Size, t.size() - Offset));
    return static_cast<long>(t.size());
  }
  // With no buffer and a length of 0, FreeType only reports the table's size.
  if (FT_Load_Sfnt_Table(pFont->Face, Tag, 0, nullptr, &len)) return -1;
  if (pBuffer && Size && Offset < len) {
    FT_ULong n = std::min<FT_ULong>(Size, len - Offset);
    if (FT_Load_Sfnt_Table(pFont->Face, Tag, Offset, static_cast<FT_Byte*>(pBuffer), &n)) return -1;
  }
  return static_cast<long>(len);
}

// Renders a character into the face's glyph slot; 0 means success. A code the font lacks gives
// glyph index 0, the font's missing-glyph shape, and is no error. Emboldening changes the outline,
// so that path must load, thicken and only then render.
static int _Load(SYSFONT* pFont, unsigned Code, bool Mono) {
  FT_UInt gi = FT_Get_Char_Index(pFont->Face, Code);
  FT_Int32 target = Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
  if (!pFont->Embolden) return FT_Load_Glyph(pFont->Face, gi, FT_LOAD_RENDER | target) ? 1 : 0;
  if (FT_Load_Glyph(pFont->Face, gi, target)) return 1;
  FT_GlyphSlot_Embolden(pFont->Face->glyph);
  return FT_Render_Glyph(pFont->Face->glyph, Mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) ? 1 : 0;
}

// Uses the same loading as drawing does, so the width includes hinting and synthetic bold. On
// failure neither output is written.
int SYSFONT_GetCharExtent(SYSFONT* pFont, unsigned Code, int* pWidth, int* pHeight) {
  if (_Load(pFont, Code, pFont->Mono)) return 1;
  *pWidth = static_cast<int>((pFont->Face->glyph->advance.x + 32) >> 6);
  *pHeight = pFont->Metric.Height;
  return 0;
}

// The metrics are filled before the buffer is looked at, so a caller can first ask for the size
// with a null buffer and then call again.
long SYSFONT_GetGlyph(SYSFONT* pFont, unsigned Code, int Format, SYSFONT_GLYPHMETRICS* pMetrics,
                      void* pBuffer, size_t Size) {
  bool mono = Format == SYSFONT_GGO_BITMAP;
  if (!mono && Format != SYSFONT_GGO_GRAY8) return -1;
  if (_Load(pFont, Code, mono)) return -1;
  FT_GlyphSlot g = pFont->Face->glyph;
  const FT_Bitmap& b = g->bitmap;
  SYSFONT_GLYPHMETRICS m;
  m.CellIncX = static_cast<int>((g->advance.x + 32) >> 6);
  m.CellIncY = 0;
  m.OriginX = g->bitmap_left;
  m.OriginY = g->bitmap_top;
  if (b.width == 0 || b.rows == 0) {
    m.BlackBoxX = m.BlackBoxY = 1;
    if (pMetrics) *pMetrics = m;
    return 0;
  }
  m.BlackBoxX = static_cast<int>(b.width);
  m.BlackBoxY = static_cast<int>(b.rows);
  if (pMetrics) *pMetrics = m;
  // A width of 10 gives rows of 4 bytes in 1-bit form and 12 in grey.
  size_t pitch = mono ? ((b.width + 31) / 32) * 4 : ((b.width + 3) / 4) * 4;
  size_t need = pitch * b.rows;
  if (!pBuffer || Size < need) return static_cast<long>(need);
  uint8_t* out = static_cast<uint8_t*>(pBuffer);
  // Clears the padding at the row ends, which the copy below does not reach.
  std::memset(out, 0, need);
  for (unsigned y = 0; y < b.rows; y++) {
    // FreeType's row step can differ from the padded one and can be negative, so the row offset is
    // computed signed.
    const uint8_t* src = b.buffer + static_cast<long>(y) * b.pitch;
    uint8_t* dst = out + y * pitch;
    if (mono) {
      std::memcpy(dst, src, (b.width + 7) / 8);
    } else {
      for (unsigned x = 0; x < b.width; x++) {
        // Bitmap faces deliver 1-bit pixels even when grey is asked for; a set bit counts as full
        // coverage.
        unsigned v = b.pixel_mode == FT_PIXEL_MODE_GRAY ? src[x] : (((src[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0);
        // Coverage 255 gives 64, 128 gives 32 and 0 gives 0.
        dst[x] = static_cast<uint8_t>((v * 64 + 127) / 255);
      }
    }
  }
  return static_cast<long>(need);
}

int SYSFONT_DrawChar(SYSFONT* pFont, unsigned Code, int Mono, uint8_t* pSurface, int Stride, int Width,
                     int Height, int x, int y) {
  if (_Load(pFont, Code, Mono != 0)) return 1;
  FT_GlyphSlot g = pFont->Face->glyph;
  const FT_Bitmap& b = g->bitmap;
  // The baseline lies Ascent below y, and bitmap_top counts upwards from it: y = 10, ascent 15 and
  // top 12 put the first row at 13.
  int x0 = x + g->bitmap_left, y0 = y + pFont->Metric.Ascent - g->bitmap_top;
  for (unsigned r = 0; r < b.rows; r++) {
    int py = y0 + static_cast<int>(r);
    // Clipping goes by row here and by pixel below, so a character partly outside the surface
    // keeps its visible part.
    if (py < 0 || py >= Height) continue;
    const uint8_t* src = b.buffer + static_cast<long>(r) * b.pitch;
    for (unsigned c = 0; c < b.width; c++) {
      int px = x0 + static_cast<int>(c);
      if (px < 0 || px >= Width) continue;
      unsigned cov = b.pixel_mode == FT_PIXEL_MODE_MONO ? (((src[c / 8] >> (7 - c % 8)) & 1) ? 255 : 0) : src[c];
      uint8_t v = static_cast<uint8_t>(255 - cov);
      uint8_t& d = pSurface[static_cast<long>(py) * Stride + px];
      // The darker value wins, so overlapping characters do not lighten each other: coverage 50
      // gives 205 and leaves a pixel of 100 alone.
      if (v < d) d = v;
    }
  }
  return 0;
}
