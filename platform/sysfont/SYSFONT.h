/*
 * SYSFONT: the system fonts as GDI offers them, over fontconfig (faces) and FreeType (metrics,
 * font tables, glyph bitmaps).
 *
 * Conventions kept from GDI:
 *  - a positive Height is the cell height (ascent + descent) in pixels, a negative one the
 *    character (em) height; 0 means 12 pixels em height;
 *  - the em size is a whole number of pixels: ppem = -Height, or for cell heights
 *    round(Height * unitsPerEm / (usWinAscent + usWinDescent)) (hhea ascender - descender
 *    when the font has no OS/2 table), at least 1;
 *  - ascent = round(usWinAscent * ppem / unitsPerEm); for a cell height the descent is
 *    Height - ascent, so the cell is exactly the requested height;
 *  - glyphs are rendered by FreeType with hinting: FT_LOAD_TARGET_MONO for 1-bit bitmaps,
 *    FT_LOAD_TARGET_NORMAL for grey ones (FreeType's 0-255 coverage v becomes the level
 *    (v * 64 + 127) / 255, 0-64);
 *  - a glyph without ink has a 1 x 1 black box and no bitmap data;
 *  - a weight or slant the face family does not have is synthesised as fontconfig's match
 *    asks (emboldened outlines, oblique transform);
 *  - glyph origin: x = bitmap left, y = bitmap top above the baseline; advance = FreeType's
 *    hinted advance rounded to whole pixels.
 * Codes are Unicode code points (the font's Unicode character map). Faces without font tables
 * (PCF, BDF, Type 1) answer for "cmap" with a table made from their character map.
 */
#ifndef SYSFONT_H
#define SYSFONT_H

#include <cstddef>
#include <cstdint>

struct SYSFONT;

/* The logical font description (LOGFONT). */
struct SYSFONT_LOGFONT {
  int32_t Height;
  int32_t Width;
  int32_t Escapement;
  int32_t Orientation;
  int32_t Weight;  /* 0 = 400; 100 thin ... 900 heavy */
  uint8_t Italic;
  uint8_t Underline;
  uint8_t StrikeOut;
  uint8_t CharSet;
  uint8_t OutPrecision;
  uint8_t ClipPrecision;
  uint8_t Quality;  /* 3: non-antialiased, 4: antialiased, 0: default (antialiased) */
  uint8_t PitchAndFamily;
  char FaceName[32];
};

struct SYSFONT_TEXTMETRIC {
  int Height;
  int Ascent;
  int Descent;
  int MaxCharWidth;
  int AveCharWidth;
};

struct SYSFONT_GLYPHMETRICS {
  int BlackBoxX;
  int BlackBoxY;
  int OriginX;
  int OriginY;
  int CellIncX;
  int CellIncY;
};

enum { SYSFONT_GGO_BITMAP = 1, SYSFONT_GGO_GRAY8 = 6 };

/* Calls pfFace once for every installed face name (family names, each once). Returns the
   number of faces. */
int SYSFONT_EnumFaces(void (*pfFace)(const char* sFace, void* pContext), void* pContext);
/* 1 when sFace is an installed face name (exact, case-sensitive). */
int SYSFONT_FaceExists(const char* sFace);

/* Creates the font that best matches the description; nullptr when none can be opened. */
SYSFONT* SYSFONT_Create(const SYSFONT_LOGFONT* pLogFont);
/* The same from a font file (TrueType, OpenType, collections (first face), Type 1, PCF,
   BDF) instead of an installed face: the description's face name is not used; its weight and
   italic flag are synthesised from an upright regular face as for installed ones. Bitmap
   faces take their strike nearest to the height. nullptr when the file cannot be opened. */
SYSFONT* SYSFONT_CreateFromFile(const char* sFile, const SYSFONT_LOGFONT* pLogFont);
/* The family name of the font's face ("" when it has none). */
const char* SYSFONT_GetFamily(SYSFONT* pFont);
void SYSFONT_Delete(SYSFONT* pFont);

void SYSFONT_GetTextMetrics(SYSFONT* pFont, SYSFONT_TEXTMETRIC* pMetric);
/* The file the font was opened from and the em size in pixels (for tests and messages). */
const char* SYSFONT_GetFile(SYSFONT* pFont, int* pFaceIndex);
int SYSFONT_GetPpem(SYSFONT* pFont);

/* A table of the font file (big-endian tag, e.g. 'cmap'): copies at most Size bytes from
   Offset into pBuffer (nullptr: copies nothing) and returns the table size, or -1 when the
   font has no such table. */
long SYSFONT_GetFontData(SYSFONT* pFont, uint32_t Tag, uint32_t Offset, void* pBuffer, size_t Size);

/* Extent of one character: its advance and the cell height. The advance is hinted as the
   font's quality renders: Quality 3 (non-antialiased) as 1-bit glyphs, else as grey ones. */
int SYSFONT_GetCharExtent(SYSFONT* pFont, unsigned Code, int* pWidth, int* pHeight);

/* The glyph as a bitmap (GetGlyphOutline): 1-bit rows, first pixel in the top bit, or 8-bit
   grey levels 0-64; rows padded to 4 bytes. Returns the bytes needed (0 for a glyph without
   ink) and fills *pMetrics; copies the bitmap when pBuffer holds that many bytes. -1 on
   error. */
long SYSFONT_GetGlyph(SYSFONT* pFont, unsigned Code, int Format, SYSFONT_GLYPHMETRICS* pMetrics,
                      void* pBuffer, size_t Size);

/* Draws a character as text: its cell's top left corner at (x, y), ink black on the grey
   surface (0 black ... 255 white), 1-bit or antialiased; ink only darkens, the area is not
   cleared. Pixels outside Width x Height are clipped. 0 on success. */
int SYSFONT_DrawChar(SYSFONT* pFont, unsigned Code, int Mono, uint8_t* pSurface, int Stride,
                     int Width, int Height, int x, int y);

#endif
