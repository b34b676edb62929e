/*
 * CREAD: C font source reader.
 */
#include "CREAD.h"

#include "BINFONT.h"
#include "ERR.h"
#include "PROGRESS.h"
#include "FILEIN.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Ceiling for the magnitudes that Number() returns; larger input is clamped, not refused.
enum { _MAX_NUMBER = 1000 };

// Filled by _InitTokens. Until then no character counts as part of a token, so CREAD_Blank and
// CREAD_ReadBuffer call that function before anything else.
static bool _aTok[256];  /* letters, digits and '_' */

static void _InitTokens(void) {
  static bool ready;
  if (ready) return;
  for (int c = 0; c < 256; c++) _aTok[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  ready = true;
}

// The cast matters where plain char is signed: bytes from 0x80 up would otherwise give a negative
// index.
static bool _IsTok(char c) { return _aTok[static_cast<unsigned char>(c)]; }

// One pass from left to right, in which the first opener met wins: a "//" inside a block comment
// goes with that comment. The length and the line breaks stay, so an offset in the blanked copy
// has the same line and column as in the source.
void CREAD_Blank(char* s, size_t n) {
  _InitTokens();
  size_t i = 0;
  // Moves the shared index i along, so the main loop resumes right after the blanked part.
  auto blankTo = [&](size_t to) {
    for (; i < to; i++) {
      if (s[i] != '\r' && s[i] != '\n') s[i] = ' ';
    }
  };
  while (i < n) {
    char c = s[i];
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t j = i + 2;
      while (j + 1 < n && !(s[j] == '*' && s[j + 1] == '/')) j++;
      blankTo(j + 1 < n ? j + 2 : n);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      // Blanking stops before the line feed, so the next line is still scanned as code.
      const void* nl = std::memchr(s + i, '\n', n - i);
      blankTo(nl ? static_cast<size_t>(static_cast<const char*>(nl) - s) : n);
    } else if (c == '#' && n - i >= 5 && std::memcmp(s + i, "#if 0", 5) == 0 && (i + 5 == n || !_IsTok(s[i + 5]))) {
      // Reached when "#if 0" stands as a whole: the token check after the zero keeps "#if 0x1" or
      // "#if 01" from matching.
      size_t j = i + 5;
      while (j + 6 <= n && std::memcmp(s + j, "#endif", 6) != 0) j++;
      // The six characters of "#endif" are blanked too; without one, j has come too near the end
      // and the rest of the data goes.
      blankTo(j + 6 <= n ? j + 6 : n);
    } else {
      i++;
    }
  }
}

void CREAD_GetPosition(const char* s, size_t Pos, int* pLine, int* pColumn) {
  int line = 1;
  size_t start = 0;
  for (size_t i = 0; i < Pos; i++) {
    if (s[i] == '\n') {
      line++;
      start = i + 1;
    }
  }
  *pLine = line;
  *pColumn = static_cast<int>(Pos - start) + 1;
}

namespace {

/* The parse state: the working copy (zero-terminated), the cursor and the first error. */
struct Reader {
  // Start of the blanked copy. The parse steps set p back to it, because each searches the whole
  // text for its own identifier.
  const char* pBase;
  const char* pEnd;
  const char* p;
  char acMsg[600];
  // Set when the message should be followed by the line and column of pErrorAt.
  bool WithPosition;
  const char* pErrorAt;

  // Returns false so that callers can write "return Fail(...)". The position is the cursor at the
  // time of the call, so a caller that wants to point elsewhere moves p first. A later call
  // replaces an earlier message, which lets an outer step turn "Expecting a number" into something
  // more specific. The format attribute counts the implicit this as argument 1.
  bool Fail(bool Position, const char* sFormat, ...) __attribute__((format(printf, 3, 4))) {
    va_list ap;
    va_start(ap, sFormat);
    std::vsnprintf(acMsg, sizeof acMsg, sFormat, ap);
    va_end(ap);
    WithPosition = Position;
    pErrorAt = p;
    return false;
  }

  /* The next token at or after the cursor, or nullptr; *pLen its length. */
  const char* NextToken(size_t* pLen) {
    // Works on a local pointer: the cursor stays put until the caller moves it. The token is not
    // zero-terminated, hence the comparisons by length.
    const char* s = p;
    while (s < pEnd && !_IsTok(*s)) s++;
    if (s >= pEnd) return nullptr;
    const char* e = s;
    while (e < pEnd && _IsTok(*e)) e++;
    *pLen = static_cast<size_t>(e - s);
    return s;
  }

  /* Moves the cursor past the next token equal to sName; false (cursor unchanged) if none. */
  bool FindToken(const char* sName) {
    // Whole tokens are compared, and '_' belongs to a token, so a search for GUI_FONT passes over
    // GUI_FONT_PROP.
    size_t n = std::strlen(sName), len;
    const char* save = p;
    while (const char* t = NextToken(&len)) {
      p = t + len;
      if (len == n && std::memcmp(t, sName, n) == 0) return true;
    }
    p = save;
    return false;
  }

  void NextLine() {
    // On the last line the cursor goes to pEnd, where further reads find nothing.
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(pEnd - p));
    p = nl ? static_cast<const char*>(nl) + 1 : pEnd;
  }

  /* Moves past the next character c; false at the end of the data. */
  bool SkipPast(char c) {
    const void* q = std::memchr(p, c, static_cast<size_t>(pEnd - p));
    if (!q) return false;
    p = static_cast<const char*>(q) + 1;
    return true;
  }

  void SkipBlanks() {
    while (p < pEnd && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) p++;
  }

  /* A decimal number with optional sign; the magnitude is limited to 1,000. */
  bool Number(int* pValue) {
    SkipBlanks();
    bool neg = false;
    // A sign is consumed here and must be followed directly by a digit.
    if (p < pEnd && (*p == '+' || *p == '-')) neg = *p++ == '-';
    if (p >= pEnd || *p < '0' || *p > '9') return Fail(true, "Expecting a number");
    long v = 0;
    while (p < pEnd && *p >= '0' && *p <= '9') {
      v = v * 10 + (*p++ - '0');
      // Clamping after each digit keeps v * 10 + 9 small, so a digit string of any length cannot
      // overflow.
      if (v > _MAX_NUMBER) v = _MAX_NUMBER;
    }
    *pValue = static_cast<int>(neg ? -v : v);
    return true;
  }

  /* Advances past the next ',' (none: failure), then reads a number. */
  bool CommaNumber(int* pValue) {
    // Whatever stands before the comma is skipped unread. Without a comma no message is set, so
    // the caller supplies one.
    if (!SkipPast(',')) return false;
    return Number(pValue);
  }

  /* The next non-blank character must be c. */
  bool Expect(char c) {
    SkipBlanks();
    if (p < pEnd && *p == c) {
      p++;
      return true;
    }
    return Fail(true, "Expected '%c', got '%c'", c, p < pEnd ? *p : ' ');
  }

  /* A pixel token: hexadecimal (second character 'x'), a pattern of 8 '_' or 'X' (value with
     pixel i in bit i, *pPattern set) or decimal; values above 0xFFFF become 0xFFFF. Returns
     1 with a value, 0 when a '}' or the end comes first (cursor on it), -1 on a bad token. */
  int PixelToken(unsigned* pValue, bool* pPattern) {
    // Separators such as commas and blanks are passed over, but a '}' is left in place: further
    // calls return 0 again until the caller moves on.
    while (p < pEnd && !_IsTok(*p)) {
      if (*p == '}') return 0;
      p++;
    }
    if (p >= pEnd) return 0;
    const char* s = p;
    while (p < pEnd && _IsTok(*p)) p++;
    size_t len = static_cast<size_t>(p - s);
    unsigned long v = 0;
    *pPattern = false;
    if (len >= 2 && s[1] == 'x') {
      // "0x" without digits is a bad token.
      if (len == 2) return Bad(s);
      for (size_t i = 2; i < len; i++) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return Bad(s);
        v = v * 16 + static_cast<unsigned>(d);
        // Clamping at each step bounds the next product, so long tokens cannot overflow.
        if (v > 0xFFFF) v = 0xFFFF;
      }
    } else if (s[0] == '_' || s[0] == 'X') {
      if (len != 8) return Bad(s);
      // The leftmost character is bit 0: "XX______" gives 3 and "_______X" gives 128.
      for (size_t i = 0; i < 8; i++) {
        if (s[i] == 'X') v |= 1u << i;
        else if (s[i] != '_') return Bad(s);
      }
      *pPattern = true;
    } else {
      for (size_t i = 0; i < len; i++) {
        if (s[i] < '0' || s[i] > '9') return Bad(s);
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
        if (v > 0xFFFF) v = 0xFFFF;
      }
    }
    *pValue = static_cast<unsigned>(v);
    return 1;
  }

  // Puts the cursor back on the start of the token, so the reported column is where the token
  // begins and not where it ends.
  int Bad(const char* s) {
    p = s;
    Fail(true, "Expecting a number");
    return -1;
  }
};

// One block of consecutive character codes, both ends included; pAt is the place in the text to
// name if the block turns out to be invalid.
struct Range {
  unsigned First, Last;
  const char* pAt;
};

// The index of a name is stored as the font's Type, so the order must agree with the type
// constants, and the loop in _ReadFontObject must cover the number of entries.
const char* const _asTypeName[] = {"GUI_FONTTYPE_PROP",     "GUI_FONTTYPE_PROP_AA2",     "GUI_FONTTYPE_PROP_AA4",
                                   "GUI_FONTTYPE_PROP_EXT", "GUI_FONTTYPE_PROP_FRM",     "GUI_FONTTYPE_PROP_AA2_EXT",
                                   "GUI_FONTTYPE_PROP_AA4_EXT"};

void _Status(const char* s) {
  if (FONT_pfStatus) FONT_pfStatus(s);
}

/* Steps of the parse, each false with the reason in the reader. */

bool _ReadFontObject(Reader& r, FONT_DATA* f) {
  _Status("Searching font identifier...");
  // Each hit overwrites the one before, so the font object is read after the last GUI_FONT token
  // of the text.
  const char* last = nullptr;
  r.p = r.pBase;
  while (r.FindToken("GUI_FONT")) last = r.p;
  if (!last) return r.Fail(false, "No font data found in the given file");
  r.p = last;
  size_t len;
  const char* id = r.NextToken(&len);
  if (!id) return r.Fail(false, "No font data found in the given file");
  // Checked before the copy into acIdent; the cursor goes to the identifier so that the message
  // points at it.
  if (len > FONT_MAX_IDENT) {
    r.p = id;
    return r.Fail(true, "The font identifier is longer than %d characters", FONT_MAX_IDENT);
  }
  std::memcpy(f->acIdent, id, len);
  f->acIdent[len] = 0;
  r.p = id + len;
  // The type name is expected as the first token below the line with the identifier.
  r.NextLine();
  const char* t = r.NextToken(&len);
  int type = -1, enc = FONT_ENC_UC16;
  for (int i = 0; t && i < 7 && type < 0; i++) {
    // Lengths must agree, so GUI_FONTTYPE_PROP does not match GUI_FONTTYPE_PROP_AA2. The same name
    // plus the five characters "_SJIS" gives the same type with JIS encoding:
    // GUI_FONTTYPE_PROP_SJIS is type 0.
    size_t n = std::strlen(_asTypeName[i]);
    if (len == n && std::memcmp(t, _asTypeName[i], n) == 0) type = i;
    if (len == n + 5 && std::memcmp(t, _asTypeName[i], n) == 0 && std::memcmp(t + n, "_SJIS", 5) == 0) {
      type = i;
      enc = FONT_ENC_JIS;
    }
  }
  if (type < 0) {
    if (t) r.p = t;
    return r.Fail(true, "Unsupported font type");
  }
  r.p = t + len;
  f->Type = type;
  f->Encoding = enc;
  f->HasUnicodeMap = 1;
  f->NumGroups = FONT_NUM_GROUPS;
  int height = 0;
  // This failure text replaces the one Number() may have set.
  if (!r.CommaNumber(&height)) return r.Fail(true, "Font height could not be read");
  if (height < 1) return r.Fail(true, "The font height %d is invalid: it must be at least 1", height);
  f->Height = height;
  if (FONT_IsExtType(type)) {
    // The base line is found by layout, not by name: five line breaks on from the height, then the
    // number after the next comma.
    for (int i = 0; i < 5; i++) r.NextLine();
    int base = 0;
    if (!r.CommaNumber(&base)) return r.Fail(true, "Base line could not be read");
    f->Baseline = base;
    int lh = 0, ch = 0;
    // The two heights are optional and count only as a pair. If either cannot be read, the cursor
    // returns and HeightsKnown is not set; the message left by Number() has no effect because the
    // step succeeds.
    const char* save = r.p;
    if (r.CommaNumber(&lh) && r.CommaNumber(&ch)) {
      f->LHeight = lh;
      f->CHeight = ch;
      f->HeightsKnown = 1;
    } else {
      r.p = save;
    }
  }
  return true;
}

bool _ReadRanges(Reader& r, const FONT_DATA* f, std::vector<Range>* pRanges) {
  _Status("Reading area infos...");
  const char* prop = FONT_IsExtType(f->Type) ? "GUI_FONT_PROP_EXT" : "GUI_FONT_PROP";
  r.p = r.pBase;
  std::vector<Range>& v = *pRanges;
  static const char sMsg[] = "Error reading the GUI_FONT_PROP structures.";
  while (r.FindToken(prop)) {
    size_t len;
    const char* at = r.p;
    // The first token after the type name is the structure's own name; the two values behind it
    // are the first and last code. PixelToken reads them because it takes hexadecimal and decimal,
    // and it limits them to 0xFFFF.
    const char* name = r.NextToken(&len);
    if (!name) return r.Fail(true, sMsg);
    r.p = name + len;
    unsigned a[2];
    for (unsigned& x : a) {
      bool pattern;
      if (r.PixelToken(&x, &pattern) != 1) return r.Fail(true, sMsg);
    }
    v.push_back({a[0], a[1], at});
    // Goes on behind this structure. Without a semicolon the search ends with the ranges found so
    // far.
    if (!r.SkipPast(';')) break;
  }
  if (v.empty()) return r.Fail(false, sMsg);
  /* The writer puts the highest range first. */
  std::reverse(v.begin(), v.end());
  // Both later passes walk the ranges in this order and assign table entries to codes by position,
  // so ascending order is essential.
  std::stable_sort(v.begin(), v.end(), [](const Range& x, const Range& y) { return x.First < y.First; });
  for (size_t i = 0; i < v.size(); i++) {
    // Ranges may touch but not overlap: 0x20-0x7E followed by 0x7F-0xFF passes, followed by
    // 0x7E-0xFF fails. No code therefore occurs twice, and no character is allocated twice in the
    // next step.
    if (v[i].First > v[i].Last || (i && v[i].First <= v[i - 1].Last)) {
      r.p = v[i].pAt;
      return r.Fail(true, sMsg);
    }
  }
  return true;
}

// Shared by _ReadCharInfo and _ReadPixels so that the count runs on from one pass to the next;
// _Parse resets it.
uint64_t _Done; /* characters read, for the progress */

bool _ReadCharInfo(Reader& r, FONT_DATA* f, const std::vector<Range>& ranges) {
  _Status("Reading character infos...");
  bool ext = FONT_IsExtType(f->Type);
  r.p = r.pBase;
  if (!r.FindToken(ext ? "GUI_CHARINFO_EXT" : "GUI_CHARINFO")) {
    return r.Fail(false, "The character information table (%s) is missing", ext ? "GUI_CHARINFO_EXT" : "GUI_CHARINFO");
  }
  // Leaves the rest of the declaration's line, so that a brace opening the table there is not
  // taken for the first entry.
  r.NextLine();
  // Tells whether the entry for the next code was found. A false value matters only if another
  // code is still due, so it is harmless after the last one.
  bool found = r.SkipPast('{');
  int maxWidth = 0;
  for (const Range& g : ranges) {
    for (unsigned code = g.First; code <= g.Last; code++) {
      if (!PROGRESS_Step(_Done++)) return r.Fail(false, "Reading was cancelled");
      int v[5] = {0, 0, 0, 0, 0};
      // An extended entry holds width, rows, x position, y position and distance. Of the three
      // values of a standard entry, the second is the width and the third the bytes per line; the
      // first is only checked for its sign.
      int n = ext ? 5 : 3;
      bool ok = found;
      for (int i = 0; i < n && ok; i++) ok = (i == 0 || r.Expect(',')) && r.Number(&v[i]);
      // Sizes must not be negative, while the positions and the distance of an extended entry may
      // be.
      if (ok && (v[0] < 0 || (ext ? v[1] < 0 : v[1] < 0 || v[2] < 0))) ok = false;
      int width = ext ? v[0] : v[1], rows = ext ? v[1] : f->Height;
      if (ok && FONT_AllocChar(f, code, width, rows)) ok = false;
      if (!ok) {
        return r.Fail(true,
                      "The character information table does not\r\ncontain a valid entry for the following "
                      "character:\r\n\r\nCharacter (hexadecimal):\t0x%X\r\nCharacter (decimal):\t%d",
                      code, code);
      }
      CHAR_DATA* c = &f->aChar[code];
      if (ext) {
        c->YSize = v[1];
        c->XPos = v[2];
        c->YPos = f->Baseline - v[3];
        c->XDist = v[4];
        c->BytesPerLine = (v[0] + 7) / 8;
      } else {
        c->YSize = f->Height;
        c->BytesPerLine = v[2];
      }
      c->Loaded = c->Available = 1;
      FONT_EnableChar(f, code, 1);
      if (width > maxWidth) maxWidth = width;
      found = r.SkipPast('{');
    }
  }
  f->MaxWidth = maxWidth;
  return true;
}

bool _ReadPixels(Reader& r, FONT_DATA* f, const std::vector<Range>& ranges) {
  _Status("Reading pixel data...");
  r.p = r.pBase;
  // A failed search leaves the cursor alone, so the second one also starts at the beginning of the
  // text.
  if (!r.FindToken("unsigned") && !r.FindToken("U8")) return r.Fail(false, "No pixel data found");
  int type = f->Type, bpp = FONT_GetBpp(type);
  const uint8_t* rev = BINFONT_GetUnpackTable(bpp);
  std::vector<unsigned> tok;
  std::vector<uint8_t> pat;
  for (const Range& g : ranges) {
    for (unsigned code = g.First; code <= g.Last; code++) {
      if (!PROGRESS_Step(_Done++)) return r.Fail(false, "Reading was cancelled");
      CHAR_DATA* c = &f->aChar[code];
      // Pixel tokens start on the line after the declaration or, for later characters, after the
      // brace passed at the end of the previous round.
      r.NextLine();
      int rows = FONT_GetRows(f, code);
      int pbpl = FONT_GetBytesPerLine(type, c->XSize);
      /* 1 bit per pixel: every row holds the entry's bytes per line, the plane keeps its own. */
      int perRow = bpp == 1 ? std::max(pbpl, static_cast<int>(c->BytesPerLine)) : pbpl;
      int planes = type == FONT_TYPE_EXT_FRM ? 2 : 1;
      // The larger row size is read so that padding bytes are consumed: with 2 bytes per line in
      // the entry and 1 in the plane, the second byte of each row is read and dropped.
      size_t need = static_cast<size_t>(perRow) * rows * planes;
      if (bpp != 1) need = c->PlaneSize;
      tok.resize(need);
      pat.resize(need);
      size_t got = 0;
      // All tokens are collected before a pixel is stored, so a character with too few bytes is
      // never partly filled.
      for (; got < need; got++) {
        bool pattern;
        int k = r.PixelToken(&tok[got], &pattern);
        if (k < 0) return false;
        if (k == 0) {
          return r.Fail(true,
                        "The pixel data of the following character\r\ndoes not contain enough bytes.\r\n\r\nCharacter "
                        "(hexadecimal):\t0x%X\r\nCharacter (decimal):\t%d\r\nExpected number of bytes:\t%d "
                        "bytes\r\nAvailable number of bytes:\t%d bytes",
                        code, code, static_cast<int>(need), static_cast<int>(got));
        }
        pat[got] = pattern;
      }
      if (bpp != 1) {
        // The mask keeps the index within 256 table entries, since a token may be as large as
        // 0xFFFF.
        for (size_t i = 0; i < need; i++) c->pPixels[i] = rev[tok[i] & 0xFF];
      } else {
        for (int pl = 0; pl < planes; pl++) {
          uint8_t* dst = pl ? c->pFrame : c->pPixels;
          for (int y = 0; y < rows; y++) {
            for (int b = 0; b < pbpl; b++) {
              // The frame plane follows the whole pixel plane. With 16 rows of 2 bytes, its first
              // byte is token (1 * 16 + 0) * 2 = 32.
              size_t i = (static_cast<size_t>(pl) * rows + y) * perRow + b;
              unsigned v = tok[i] & 0xFF;
              // A pattern already has pixel i in bit i and is stored as it is; a number is
              // converted through the table first.
              dst[static_cast<size_t>(y) * pbpl + b] = static_cast<uint8_t>(pat[i] ? v : rev[v]);
            }
          }
        }
      }
      r.SkipPast('{');
    }
  }
  return true;
}

// The steps build on each other: the type decides how ranges and entries are read, the ranges give
// the codes, the entries allocate the planes and the pixels fill them. A failure deletes the
// half-built font; on success it belongs to the caller.
FONT_DATA* _Parse(Reader& r) {
  FONT_DATA* f = FONT_Create();
  if (!f) {
    r.Fail(false, "Not enough memory");
    return nullptr;
  }
  std::vector<Range> ranges;
  if (!_ReadFontObject(r, f) || !_ReadRanges(r, f, &ranges)) {
    FONT_Delete(f);
    return nullptr;
  }
  /* Progress: every character twice, its information and its pixels. */
  uint64_t Chars = 0;
  // Both ends count: 0x20-0x7E is 95 characters.
  for (const Range& g : ranges) Chars += g.Last >= g.First ? g.Last - g.First + 1 : 0;
  // The destructor ends the progress display on every way out, including the failure return below.
  struct Scope {
    Scope(uint64_t Steps) { PROGRESS_Begin("Reading C font", Steps); }
    ~Scope() { PROGRESS_End(); }
  } Progress(2 * Chars);
  _Done = 0;
  if (!_ReadCharInfo(r, f, ranges) || !_ReadPixels(r, f, ranges)) {
    FONT_Delete(f);
    return nullptr;
  }
  FONT_AssignBlocks(f);
  FONT_BlankEmptyGlyphs(f);
  FONT_SetCurrentChar(f, 0x41);
  return f;
}

}  // namespace

FONT_DATA* CREAD_ReadBuffer(const uint8_t* pData, size_t Size, const char* sFileName) {
  _InitTokens();
  const char* name = sFileName ? sFileName : "";
  std::vector<char> text(pData, pData + Size);
  // The terminator lies outside pEnd and is not parsed; it also keeps the vector from being empty
  // when Size is 0.
  text.push_back(0);
  char* s = text.data();
  /* The leading comment is kept for the next save. */
  char* header = nullptr;
  if (Size >= 2 && s[0] == '/' && s[1] == '*') {
    size_t end = 2;
    while (end + 1 < Size && !(s[end] == '*' && s[end + 1] == '/')) end++;
    if (end + 1 >= Size) end = Size;
    header = static_cast<char*>(std::malloc(end + 1));
    if (header) {
      std::memcpy(header, s, end);
      header[end] = 0;
    }
  }
  // Must come after the header was copied, because it wipes that comment as well.
  CREAD_Blank(s, Size);
  Reader r = {};
  r.pBase = s;
  r.pEnd = s + Size;
  r.p = s;
  FONT_DATA* f = _Parse(r);
  if (!f) {
    std::string msg = r.acMsg;
    if (r.WithPosition) {
      int line, col;
      CREAD_GetPosition(s, static_cast<size_t>(r.pErrorAt - s), &line, &col);
      char ac[100];
      std::snprintf(ac, sizeof ac, "\r\n\r\nError occured in:\r\nLine:\t%d\r\nColumn:\t%d", line, col);
      msg += ac;
    }
    ERR_Report((msg + "\r\n\r\nFile:\t" + name + "\r\n\r\nCould not create font!").c_str());
    std::free(header);
  } else {
    // The font takes over the allocated header text; on failure it is freed above instead.
    f->pHeaderText = header;
    FONT_SetFileName(f, name);
  }
  _Status("Ready");
  return f;
}

FONT_DATA* ReadCFont(const char* sFileName) {
  FILEIN_MAP m;
  if (FILEIN_Map(sFileName, FILEIN_MAX_CFONT_BYTES, &m)) return nullptr;
  FONT_DATA* f = CREAD_ReadBuffer(m.pData, m.Size, sFileName);
  // The mapping can go at once, since CREAD_ReadBuffer parses its own copy of the bytes.
  FILEIN_Unmap(&m);
  return f;
}
