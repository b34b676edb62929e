/*
 * CSRC: the C bitmap source writer. Writes a GUI_BITMAP, its pixel array and, for palette
 * images, its GUI_LOGPALETTE as C text with CR LF line ends, in every FORMAT of the catalogue.
 */
#include "CSRC.h"

#include "ERR.h"
#include "SETTINGS.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#ifndef PICTOR_VERSION_MAJOR
// Default for builds that do not set the version themselves. The banner prints the minor number
// with at least two digits, here "V6.10".
#define PICTOR_VERSION_MAJOR 6
#endif
#ifndef PICTOR_VERSION_MINOR
#define PICTOR_VERSION_MINOR 10
#endif

/* Banner texts of the program (the notice is 43 characters: the title line is 70 wide). */
static const char _acNotice[] = "(c) 2026 Tarvex Systems, the Nuvel authors.";
static const char _acSlogan[] = "Nuvel - graphics for embedded displays";
static const char _acWeb[] = "https://nuvel.tarvex.example";
static const char _acTitle[] = "Pictor (Halcor) for Nuvel";
// Fixed when this source is compiled, so the banner does not change from one run to the next.
static const char _acCompiled[] = __DATE__ ", " __TIME__;
// The title line is printed without padding: a star, 12 spaces, 43 characters, 13 spaces and a
// star make 70. A notice of another length would break the frame.
static_assert(sizeof(_acNotice) - 1 == 43, "the notice fills the title line");

/* Output ----------------------------------------------------------------------------------- */

void CSRC_Init(CSRC_OUT* pOut, FILE* pFile) {
  // The file stays the caller's; the functions here write to it and flush it but do not close it.
  pOut->pFile = pFile;
  pOut->NumBytes = 0;
  pOut->Col = 0;
  pOut->Error = 0;
}

static void _FlushBuffer(CSRC_OUT* pOut) {
  if (pOut->NumBytes && !pOut->Error) {
    if (std::fwrite(pOut->acBuf, 1, pOut->NumBytes, pOut->pFile) != pOut->NumBytes) pOut->Error = 1;
  }
  // Emptied even after an error. CSRC_Put would otherwise find no room, copy nothing and loop
  // without end. Once Error is set, later text is dropped and CSRC_Flush reports the failure.
  pOut->NumBytes = 0;
}

void CSRC_Put(CSRC_OUT* pOut, const char* s, size_t Len) {
  while (Len) {
    size_t n = sizeof(pOut->acBuf) - pOut->NumBytes;
    if (n > Len) n = Len;
    std::memcpy(pOut->acBuf + pOut->NumBytes, s, n);
    pOut->NumBytes += n;
    s += n;
    Len -= n;
    // Flushing as soon as the buffer is full leaves room for at least one byte at the start of
    // each pass.
    if (pOut->NumBytes == sizeof(pOut->acBuf)) _FlushBuffer(pOut);
  }
}

void CSRC_Puts(CSRC_OUT* pOut, const char* s) { CSRC_Put(pOut, s, std::strlen(s)); }

// Formats into a fixed buffer first. A text of 512 characters or more is formatted again into a
// vector of the length vsnprintf returned, so nothing is cut.
void CSRC_Printf(CSRC_OUT* pOut, const char* sFormat, ...) {
  char ac[512];
  va_list args;
  va_start(args, sFormat);
  int n = std::vsnprintf(ac, sizeof(ac), sFormat, args);
  va_end(args);
  if (n < 0) return;
  if (size_t(n) < sizeof(ac)) {
    CSRC_Put(pOut, ac, size_t(n));
    return;
  }
  std::vector<char> big(size_t(n) + 1);
  // The first pass used up the argument list, so it has to be started anew.
  va_start(args, sFormat);
  std::vsnprintf(big.data(), big.size(), sFormat, args);
  va_end(args);
  CSRC_Put(pOut, big.data(), size_t(n));
}

// Keeps lines to 254 characters by breaking before a token, not inside it. Col counts only what
// passes through here, so callers set it to 0 at each new line. At Col 252 the token ", 0xFF"
// would reach 258, so it moves to a new line after 8 spaces and Col becomes 14.
void CSRC_Token(CSRC_OUT* pOut, const char* s, size_t Len) {
  if (pOut->Col + Len > 254) {
    CSRC_Put(pOut, "\r\n        ", 10);
    pOut->Col = 8;
  }
  CSRC_Put(pOut, s, Len);
  pOut->Col += Len;
}

int CSRC_Flush(CSRC_OUT* pOut) {
  _FlushBuffer(pOut);
  // fwrite may only have filled the buffer of stdio; a full disk can first show when fflush hands
  // the data on.
  if (!pOut->Error && (std::fflush(pOut->pFile) != 0 || std::ferror(pOut->pFile))) pOut->Error = 1;
  return pOut->Error ? 1 : 0;
}

/* Fast number texts ------------------------------------------------------------------------ */

static const char _acHex[] = "0123456789ABCDEF";

/* Appends "0x" and Digits upper-case hexadecimal digits of v; returns the new end. */
static inline char* _Hex(char* p, uint32_t v, int Digits) {
  *p++ = '0';
  *p++ = 'x';
  // Digits above the requested number are dropped, and no terminating zero is written: callers
  // take the length from the returned end.
  for (int i = Digits - 1; i >= 0; i--) *p++ = _acHex[(v >> (4 * i)) & 15];
  return p;
}

/* Identifier ------------------------------------------------------------------------------- */

static bool _IsIdChar(unsigned char c) {
  // ASCII only, whatever the locale, so the bytes of a UTF-8 letter such as an umlaut count as
  // foreign characters.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Takes the file name without folder and last extension and drops what C does not allow: "img/my
// photo-2.v1.bmp" gives "myphoto2v1". A leading digit may stay because CSRC_Write puts a prefix
// such as "bm" or "_ac" in front. Different file names can give the same identifier.
int CSRC_MakeIdentifier(const char* sFileName, char* acBuffer, size_t BufferSize) {
  if (!sFileName || !acBuffer || !BufferSize) return 1;
  if (std::strlen(sFileName) >= 260) {
    ERR_Report("Path is too long");
    return 1;
  }
  const char* pBase = sFileName;
  for (const char* p = sFileName; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') pBase = p + 1;
  std::string Id(pBase);
  size_t Dot = Id.rfind('.');
  if (Dot != std::string::npos) Id.erase(Dot);
  // Each pass removes all copies of the first foreign character, so the text gets shorter until
  // none is left.
  for (;;) {
    size_t i = 0;
    while (i < Id.size() && _IsIdChar(static_cast<unsigned char>(Id[i]))) i++;
    if (i == Id.size()) break;
    char Bad = Id[i];
    std::string Kept;
    for (char c : Id)
      if (c != Bad) Kept += c;
    Id.swap(Kept);
  }
  if (Id.empty()) {
    ERR_Report("Illegal identifier");
    return 1;
  }
  size_t Max = BufferSize - 1;
  if (Max > 259) Max = 259;
  if (Id.size() > Max) Id.resize(Max);
  // The size + 1 copies the terminating zero; the cut to BufferSize - 1 above left room for it.
  std::memcpy(acBuffer, Id.c_str(), Id.size() + 1);
  return 0;
}

/* Banner ------------------------------------------------------------------------------------ */

/* A text padded with spaces to 69 characters (longer ones unpadded), closed by "*" CR LF. */
static void _BannerLine(CSRC_OUT* pOut, const std::string& Text) {
  CSRC_Put(pOut, Text.data(), Text.size());
  for (size_t i = Text.size(); i < 69; i++) CSRC_Put(pOut, " ", 1);
  CSRC_Put(pOut, "*\r\n", 3);
}

static void _BannerCentred(CSRC_OUT* pOut, const char* sText) {
  size_t Len = std::strlen(sText);
  // A text of 38 characters gets (68 - 38) / 2 = 15 spaces in front; _BannerLine fills the right
  // side, where an odd space ends up. Texts of 68 characters or more start right after the star.
  size_t Left = Len < 68 ? (68 - Len) / 2 : 0;
  std::string s = "*" + std::string(Left, ' ') + sText;
  _BannerLine(pOut, s);
}

static void _BannerEmpty(CSRC_OUT* pOut) { _BannerLine(pOut, "*"); }
static void _BannerStars(CSRC_OUT* pOut) { CSRC_Puts(pOut, (std::string(70, '*') + "\r\n").c_str()); }

static std::string _Format(const char* sFormat, ...) __attribute__((format(printf, 1, 2)));
static std::string _Format(const char* sFormat, ...) {
  char ac[1024];
  va_list args;
  va_start(args, sFormat);
  std::vsnprintf(ac, sizeof(ac), sFormat, args);
  va_end(args);
  return ac;
}

// Writes one long C comment followed by the include lines. Kind selects the block on the source
// and, for sprites and cursors, a usage example. sNumColors is used for bitmaps only, sNumImages
// and sDuration for the other kinds. Null texts among these print as empty, a null image as 0 * 0.
void CSRC_WriteBanner(CSRC_OUT* pOut, const char* sIdentifier, const char* sNumColors, const IMAGE_DATA* pImage,
                      int Kind, const char* sNumImages, const char* sDuration) {
  CSRC_Puts(pOut, ("/" + std::string(69, '*') + "\r\n").c_str());
  CSRC_Printf(pOut, "*            %s             *\r\n", _acNotice);
  _BannerCentred(pOut, _acSlogan);
  _BannerCentred(pOut, _acWeb);
  _BannerStars(pOut);
  _BannerEmpty(pOut);
  _BannerLine(pOut, "* C-file generated by");
  _BannerEmpty(pOut);
  _BannerLine(pOut, _Format("*        %s V%d.%.2d.", _acTitle, PICTOR_VERSION_MAJOR, PICTOR_VERSION_MINOR));
  _BannerLine(pOut, std::string("*        Compiled ") + _acCompiled);
  _BannerEmpty(pOut);
  {
    /* The notice, one line per text line, without "&". */
    std::string Line;
    auto Emit = [&]() { _BannerLine(pOut, "*        " + Line); Line.clear(); };
    for (const char* p = _acNotice; *p; p++) {
      if (*p == '\n') Emit();
      else if (*p != '\r' && *p != '&') Line += *p;
    }
    Emit();
  }
  _BannerEmpty(pOut);
  _BannerStars(pOut);
  _BannerEmpty(pOut);
  int xSize = pImage ? pImage->xSize : 0, ySize = pImage ? pImage->ySize : 0;
  if (Kind == CSRC_KIND_BITMAP) {
    _BannerLine(pOut, std::string("* Source file: ") + sIdentifier);
    _BannerLine(pOut, _Format("* Dimensions:  %d * %d", xSize, ySize));
    _BannerLine(pOut, std::string("* NumColors:   ") + (sNumColors ? sNumColors : ""));
  } else {
    bool Sprite = Kind == CSRC_KIND_SPRITE;
    _BannerLine(pOut, std::string("* Source file: ") + sIdentifier +
                          (Sprite ? ".gif (Animated Sprite)" : ".gif (Animated Cursor)"));
    _BannerLine(pOut, _Format("* Dimensions:  %d * %d", xSize, ySize));
    _BannerLine(pOut, std::string("* NumImages:   ") + (sNumImages ? sNumImages : ""));
    _BannerLine(pOut, std::string("* Duration:    ") + (sDuration ? sDuration : "") + " ms");
  }
  _BannerEmpty(pOut);
  _BannerStars(pOut);
  // Only the star of the closing mark: the usage text may still follow inside the comment, ending
  // in a star of its own, and the slash comes with the include text below.
  CSRC_Put(pOut, "*", 1);
  if (Kind == CSRC_KIND_SPRITE) {
    const char* n = sNumImages ? sNumImages : "";
    const char* id = sIdentifier;
    CSRC_Printf(pOut,
                "\r\n* Usage:\r\n*   extern const GUI_BITMAP * apbm%s[%s];\r\n*   extern const unsigned     aDelay%s[%s];"
                "\r\n*   GUI_SPRITE_CreateAnim(apbm%s, 10, 10, 0, aDelay%s, GUI_COUNTOF(apbm%s));\r\n*",
                id, n, id, n, id, id, id);
  } else if (Kind == CSRC_KIND_CURSOR) {
    CSRC_Printf(pOut, "\r\n* Usage:\r\n*   extern const GUI_CURSOR_ANIM Cursor%s;\r\n*   GUI_CURSOR_SelectAnim(&Cursor%s);\r\n*",
                sIdentifier, sIdentifier);
  }
  CSRC_Puts(pOut,
            "/\r\n\r\n#include <stdlib.h>\r\n\r\n#include \"GUI.h\"\r\n\r\n#ifndef GUI_CONST_STORAGE\r\n"
            "  #define GUI_CONST_STORAGE const\r\n#endif\r\n\r\n");
}

/* Palette block ---------------------------------------------------------------------------- */

static void _WriteColorList(CSRC_OUT* pOut, const IMAGE_DATA* pImage, bool Argb) {
  // UseARGB set to 1 asks for 8 digits throughout; otherwise a value gets 8 digits only if it does
  // not fit in 6.
  const bool Long = SETTINGS.UseARGB == 1;
  for (uint32_t i = 0; i < pImage->NumColors; i++) {
    COLOR c = IMAGE_GetPalEntry(pImage, i);
    // The ARGB list has red on top and opaque alpha, the other list has blue on top. Red 255,
    // green 128, blue 0 gives 0xFFFF8000 in the first and 0x0080FF in the second.
    uint32_t v = Argb ? (0xFF000000u | COLOR_R(c) << 16 | COLOR_G(c) << 8 | COLOR_B(c)) : (c & 0xFFFFFF);
    // Separators go in front of an entry, four entries to a line, so the list ends without a
    // comma.
    if (i % 4 == 0) CSRC_Puts(pOut, i ? ",\r\n  " : "\r\n  ");
    else CSRC_Puts(pOut, ", ");
    char ac[16];
    char* p = _Hex(ac, v, (Long || v > 0xFFFFFF) ? 8 : 6);
    CSRC_Put(pOut, ac, size_t(p - ac));
  }
}

void CSRC_WritePaletteComment(CSRC_OUT* pOut) {
  CSRC_Puts(pOut,
            "/*********************************************************************\r\n*\r\n*       Palette\r\n*\r\n"
            "*  Description\r\n*    The following are the entries of the palette table.\r\n"
            "*    The entries are stored as a 32-bit values of which 24 bits are\r\n"
            "*    actually used according to the following bit mask: 0xBBGGRR\r\n*\r\n"
            "*    The lower   8 bits represent the Red   component.\r\n"
            "*    The middle  8 bits represent the Green component.\r\n"
            "*    The highest 8 bits represent the Blue  component.\r\n*/\r\n");
}

// Writes the colour table twice, for both settings of GUI_USE_ARGB, and then the GUI_LOGPALETTE
// that points to it. With NoPalette the table sits inside "#if 0" and the pointer is NULL, while
// the entry count and the transparency flag are still written.
void CSRC_WritePalette(CSRC_OUT* pOut, const char* sIdentifier, const IMAGE_DATA* pImage, int NoPalette) {
  if (NoPalette) {
    CSRC_Puts(pOut,
              "#if 0\r\n\r\n\r\n/*********************************************************************\r\n*\r\n"
              "*  This palette is included for reference only\r\n"
              "*  As it is saved as device dependent bitmap without color info.\r\n"
              "*  Please note that this bitmap requires the physical palette to be\r\n"
              "*  identical to the palette of the display.\r\n"
              "*  If this does not work out, please convert your bitmap into a DIB \r\n*/\r\n");
  }
  CSRC_WritePaletteComment(pOut);
  CSRC_Printf(pOut, "static GUI_CONST_STORAGE GUI_COLOR _Colors%s[] = {\r\n", sIdentifier);
  CSRC_Puts(pOut, "#if (GUI_USE_ARGB == 0)");
  _WriteColorList(pOut, pImage, false);
  CSRC_Puts(pOut, "\r\n#else");
  _WriteColorList(pOut, pImage, true);
  CSRC_Puts(pOut, "\r\n#endif\r\n");
  CSRC_Puts(pOut, "\r\n};\r\n\r\n");
  if (NoPalette) CSRC_Puts(pOut, "#endif\r\n\r\n");
  CSRC_Printf(pOut, "static GUI_CONST_STORAGE GUI_LOGPALETTE _Pal%s = {\r\n", sIdentifier);
  CSRC_Printf(pOut, "  %u,  // Number of entries\r\n", unsigned(pImage->NumColors));
  // Lines up the two comments: with 16 entries the first line has two digits, so the one-digit
  // flag gets three spaces after its comma instead of two.
  int Digits = int(std::to_string(pImage->NumColors).size());
  CSRC_Printf(pOut, "  %d,%*s%s\r\n", pImage->HasTrans ? 1 : 0, Digits + 1, "",
              pImage->HasTrans ? "// Has transparency" : "// No transparency");
  if (NoPalette) CSRC_Puts(pOut, "  NULL");
  else CSRC_Printf(pOut, "  (const LCD_COLOR *)&_Colors%s[0]", sIdentifier);
  CSRC_Puts(pOut, "\r\n};\r\n\r\n");
}

/* Palette indices -------------------------------------------------------------------------- */

static inline uint32_t _Index(const IMAGE_DATA* pImage, const uint8_t* pRow, int x) {
  uint32_t i = pRow[x];
  // An index beyond the palette counts as 0, as in CSRC_GetColor, so the text refers only to
  // existing entries.
  return i < pImage->NumColors ? i : 0;
}

void CSRC_WriteIndices(CSRC_OUT* pOut, const IMAGE_DATA* pImage, int Bits) {
  const int PerByte = 8 / Bits;
  const int xSize = pImage->xSize;
  // Each row starts on a new byte: 10 pixels of 1 bit take 2 bytes, and the 6 bits left over stay
  // 0.
  const int NumBytes = (xSize * Bits + 7) / 8;
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* pRow = IMAGE_GetRow(pImage, y);
    if (y) CSRC_Put(pOut, ",\r\n", 3);
    pOut->Col = 0;
    CSRC_Token(pOut, "  ", 2);
    for (int b = 0; b < NumBytes; b++) {
      uint32_t v = 0;
      for (int k = 0; k < PerByte; k++) {
        int x = b * PerByte + k;
        uint32_t i = x < xSize ? _Index(pImage, pRow, x) : 0;
        // The leftmost pixel takes the highest bits. With 4 bits, indices 5 and 10 give 5 << 4 |
        // 10 = 0x5A.
        v |= (i & ((1u << Bits) - 1)) << (8 - Bits * (k + 1));
      }
      char ac[16];
      char* p = ac;
      if (b) *p++ = ',', *p++ = ' ';
      if (Bits == 1) {
        // One-bit data is written as 8 letters per byte, highest bit first, so the picture can be
        // seen in the source.
        for (int k = 7; k >= 0; k--) *p++ = (v >> k) & 1 ? 'X' : '_';
      } else {
        p = _Hex(p, v, 2);
      }
      CSRC_Token(pOut, ac, size_t(p - ac));
    }
  }
  CSRC_Puts(pOut, "\r\n};\r\n\r\n");
}

/* Run finder and run-length texts ---------------------------------------------------------- */

/* True when a run of more than 3 equal values starts at Pos. */
template <class VALUES>
static inline bool _LongRunAt(const VALUES& v, size_t Num, size_t Pos) {
  // Fewer than four values left cannot hold such a run; this also keeps the reads below within the
  // values.
  if (Pos + 3 >= Num) return false;
  const uint32_t First = v[Pos];
  return v[Pos + 1] == First && v[Pos + 2] == First && v[Pos + 3] == First;
}

template <class VALUES>
static int _FindRun(const VALUES& v, size_t Num, size_t Pos, size_t* pLen) {
  // Returns 1 for a run and 0 for a literal block, with the length in *pLen. Three equal values at
  // Pos make a run, but a literal block already begun stops only before four. 7 7 9 9 9 5 is
  // therefore one block of 6, as switching for three values would save little. Pos must be below
  // Num.
  const uint32_t First = v[Pos];
  size_t Run = 1;
  while (Pos + Run < Num && v[Pos + Run] == First) Run++;
  if (Run >= 3) {
    *pLen = Run;
    return 1;
  }
  // A literal block stops at 255, the largest count that fits in one byte. Runs have no limit
  // here; _WriteRunLength splits them.
  size_t Lit = 0;
  while (Pos + Lit < Num && Lit < 255 && !_LongRunAt(v, Num, Pos + Lit)) Lit++;
  // A single value is cheaper as a run of 1, count and value, than as a block, which needs 0,
  // count and value.
  if (Lit <= 1) {
    *pLen = 1;
    return 1;
  }
  *pLen = Lit;
  return 0;
}

int CSRC_FindRun(const uint32_t* pValues, size_t Num, size_t Pos, size_t* pLen) {
  return _FindRun(pValues, Num, Pos, pLen);
}

/* The compared values of a run-length encoding in row-major order, read from the image on
   demand: palette indices, colours as CSRC_GetColor gives them, or their transparency. */
struct _VALUES {
  enum { INDEX, COLORS, TRANS } Kind;
  const IMAGE_DATA* pImage;
  size_t xSize;
  uint32_t Mask;
  COLOR aPal[256];
  _VALUES(const IMAGE_DATA* pImg, int k) : Kind(decltype(Kind)(k)), pImage(pImg), xSize(size_t(pImg->xSize)) {
    // Without HasAlpha the transparency byte is masked out, so pixels that differ only there still
    // form a run.
    Mask = pImage->HasAlpha ? 0xFFFFFFFFu : 0xFFFFFFu;
    for (uint32_t i = 0; i < 256; i++) aPal[i] = IMAGE_GetPalEntry(pImage, i < pImage->NumColors ? i : 0) & Mask;
    // Index 0 is the transparent one; it gets transparency 255 after the mask, so it counts even
    // without HasAlpha.
    if (pImage->NumColors && pImage->HasTrans) aPal[0] |= 0xFF000000u;
  }
  uint32_t operator[](size_t Pos) const {
    // Positions run on across row ends, so a run may continue into the next row: with 10 pixels
    // per row, position 23 is x 3 in row 2.
    const uint8_t* pRow = IMAGE_GetRow(pImage, int(Pos / xSize));
    const size_t x = Pos % xSize;
    uint32_t v;
    if (pImage->NumColors) {
      uint32_t i = pRow[x] < pImage->NumColors ? pRow[x] : 0;
      if (Kind == INDEX) return i;
      v = aPal[i];
    } else {
      const uint8_t* p = pRow + 4 * x;
      // Stored pixels are blue, green, red, transparency; a COLOR has red lowest, so the bytes are
      // reassembled in that order.
      v = (uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) & Mask;
    }
    return Kind == TRANS ? v >> 24 : v;
  }
};

struct _TABLE16;
// Declared ahead because _ValueBytes needs it before the table type is complete.
static uint32_t _Encode(const _TABLE16* pTable, COLOR c);

/* Bytes of one value in a run-length text: 1 (index or transparency), 2 (16-bit encoding of
   the colour, low byte first) or 4 (red, green, blue, transparency). */
static inline int _ValueBytes(uint32_t v, int NumBytes, const _TABLE16* pTable, uint8_t* p) {
  switch (NumBytes) {
    case 1: p[0] = uint8_t(v); break;
    case 2: {
      uint32_t w = _Encode(pTable, v);
      p[0] = uint8_t(w), p[1] = uint8_t(w >> 8);
      break;
    }
    default: p[0] = uint8_t(COLOR_R(v)), p[1] = uint8_t(COLOR_G(v)), p[2] = uint8_t(COLOR_B(v)), p[3] = uint8_t(COLOR_T(v)); break;
  }
  return NumBytes;
}

// Writes one line per run or literal block, headed by a comment with length and start position. A
// run is a count and the value, a block is 0, the count and the values. Runs are found on the
// values before encoding. sEnd adds the closing 0 and is a printf format that must take two
// unsigned numbers, the bytes, without that 0, and the pixels.
static void _WriteRunLength(CSRC_OUT* pOut, const _VALUES& Values, bool Nibbles, int NumBytes, const _TABLE16* pTable,
                            const char* sEnd) {
  const size_t xSize = Values.xSize;
  const size_t Num = xSize * size_t(Values.pImage->ySize);
  size_t Pos = 0, Count = 0;
  char ac[64];
  uint8_t abByte[4];
  while (Pos < Num) {
    size_t Len;
    int IsRun = _FindRun(Values, Num, Pos, &Len);
    pOut->Col = 0;
    int n = std::snprintf(ac, sizeof(ac), IsRun ? "  /* RLE: %.3d Pixels @ %.3d,%.3d */ " : "  /* ABS: %.3d Pixels @ %.3d,%.3d */ ",
                          int(Len), int(Pos % xSize), int(Pos / xSize));
    CSRC_Token(pOut, ac, size_t(n));
    if (IsRun) {
      int NumB = _ValueBytes(Values[Pos], NumBytes, pTable, abByte);
      for (size_t Left = Len; Left;) {
        // A count must fit in one byte, so a run of 600 becomes 254, 254 and 92, each followed by
        // the value.
        size_t Chunk = Left > 254 ? 254 : Left;
        char* p = ac + std::snprintf(ac, sizeof(ac), "%d, ", int(Chunk));
        for (int k = 0; k < NumB; k++) {
          p = _Hex(p, abByte[k], 2);
          *p++ = ',', *p++ = ' ';
        }
        CSRC_Token(pOut, ac, size_t(p - ac));
        Count += 1 + size_t(NumB);
        Left -= Chunk;
      }
    } else {
      n = std::snprintf(ac, sizeof(ac), "0, %d, ", int(Len));
      CSRC_Token(pOut, ac, size_t(n));
      Count += 2;
      if (Nibbles) {
        for (size_t i = 0; i < Len; i += 2) {
          // Two 4-bit indices share a byte, the first in the upper half; an odd last one leaves
          // the lower half 0. The count written before is in pixels, not bytes.
          uint32_t v = (Values[Pos + i] & 15) << 4 | (i + 1 < Len ? (Values[Pos + i + 1] & 15) : 0);
          char* p = _Hex(ac, v, 2);
          *p++ = ',', *p++ = ' ';
          CSRC_Token(pOut, ac, size_t(p - ac));
          Count++;
        }
      } else {
        for (size_t i = 0; i < Len; i++) {
          int NumB = _ValueBytes(Values[Pos + i], NumBytes, pTable, abByte);
          char* p = ac;
          for (int k = 0; k < NumB; k++) {
            p = _Hex(p, abByte[k], 2);
            *p++ = ',', *p++ = ' ';
          }
          CSRC_Token(pOut, ac, size_t(p - ac));
          Count += size_t(NumB);
        }
      }
    }
    CSRC_Put(pOut, "\r\n", 2);
    Pos += Len;
  }
  CSRC_Printf(pOut, sEnd, unsigned(Count), unsigned(Num));
}

void CSRC_WriteRLE(CSRC_OUT* pOut, const IMAGE_DATA* pImage, int Bits, int Alpha) {
  _VALUES Values(pImage, Alpha ? _VALUES::TRANS : _VALUES::INDEX);
  // Only 4-bit indices are packed in pairs. Transparency and 8-bit indices take a byte per value.
  _WriteRunLength(pOut, Values, !Alpha && Bits == 4, 1, nullptr, "  0\r\n};  // %u bytes for %u pixels\r\n\r\n");
}

/* Encodings -------------------------------------------------------------------------------- */

COLOR CSRC_GetColor(const IMAGE_DATA* pImage, int x, int y) {
  // Gives the colour the encodings see, with the transparency in the top byte. CSRC_GetRowColors
  // and _VALUES apply the same rules in their own code, so a change here must be made there too.
  if (pImage->NumColors) {
    uint32_t i = IMAGE_GetPixel(pImage, x, y);
    if (i >= pImage->NumColors) i = 0;
    COLOR c = IMAGE_GetPalEntry(pImage, i);
    if (!pImage->HasAlpha) c &= 0xFFFFFF;
    return (pImage->HasTrans && i == 0) ? (c | 0xFF000000u) : c;
  }
  COLOR c = IMAGE_GetPixel(pImage, x, y);
  return pImage->HasAlpha ? c : (c & 0xFFFFFF);
}

void CSRC_GetRowColors(const IMAGE_DATA* pImage, int y, COLOR* pColors) {
  const uint8_t* pRow = IMAGE_GetRow(pImage, y);
  const uint32_t Mask = pImage->HasAlpha ? 0xFFFFFFFFu : 0xFFFFFFu;
  if (pImage->NumColors) {
    COLOR aColor[256];
    // The 256 entries are worked out once per row, which leaves a table lookup per pixel. The mask
    // comes before the transparency of entry 0, or it would erase it.
    for (uint32_t i = 0; i < 256; i++) aColor[i] = IMAGE_GetPalEntry(pImage, i < pImage->NumColors ? i : 0) & Mask;
    if (pImage->HasTrans) aColor[0] |= 0xFF000000u;
    for (int x = 0; x < pImage->xSize; x++) pColors[x] = aColor[_Index(pImage, pRow, x)];
  } else {
    for (int x = 0; x < pImage->xSize; x++) {
      const uint8_t* p = pRow + 4 * size_t(x);
      pColors[x] = (uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) & Mask;
    }
  }
}

/* Layout of a 16-bit encoding: bits and shift of red, green and blue. */
struct _LAYOUT16 {
  int rBits, rShift, gBits, gShift, bBits, bShift;
};

// The layouts with M have red and blue swapped. FORMATs 25 to 28 use the same 16 bits as the plain
// 555 and 565 ones, as their transparency is written in a byte of its own. nullptr tells callers
// that FORMAT has no 16-bit encoding.
static const _LAYOUT16* _GetLayout16(int Format) {
  static const _LAYOUT16 l565 = {5, 0, 6, 5, 5, 11}, lM565 = {5, 11, 6, 5, 5, 0};
  static const _LAYOUT16 l555 = {5, 0, 5, 5, 5, 10}, lM555 = {5, 10, 5, 5, 5, 0};
  static const _LAYOUT16 l444 = {4, 0, 4, 4, 4, 8}, lM444 = {4, 8, 4, 4, 4, 0};
  static const _LAYOUT16 l444_1 = {4, 4, 4, 8, 4, 12}, lM444_1 = {4, 12, 4, 8, 4, 4};
  static const _LAYOUT16 l444_16 = {4, 1, 4, 6, 4, 11}, lM444_16 = {4, 11, 4, 6, 4, 1};
  switch (Format) {
    case 8: case 12: case 27: return &l565;
    case 9: case 13: case 28: return &lM565;
    case 10: case 25: return &l555;
    case 11: case 26: return &lM555;
    case 19: return &l444;
    case 20: return &lM444;
    case 21: return &l444_1;
    case 22: return &lM444_1;
    case 23: return &l444_16;
    case 24: return &lM444_16;
    default: return nullptr;
  }
}

static inline uint32_t _Quant(uint32_t v, int Bits) {
  return Bits == 6 ? CSRC_Quant6(v) : Bits == 5 ? CSRC_Quant5(v) : CSRC_Quant4(v);
}

uint32_t CSRC_Encode16(int Format, COLOR c) {
  const _LAYOUT16* l = _GetLayout16(Format);
  if (!l) return 0;
  // A full red of 31 gives 0x001F in FORMAT 8, where it has shift 0, and 0xF800 in FORMAT 9, where
  // it has shift 11.
  return _Quant(COLOR_R(c), l->rBits) << l->rShift | _Quant(COLOR_G(c), l->gBits) << l->gShift |
         _Quant(COLOR_B(c), l->bBits) << l->bShift;
}

uint32_t CSRC_Encode32(int Format, COLOR c) {
  // FORMAT 29 wants opacity and red on top, the reverse of COLOR. Opaque red 0x10, green 0x20,
  // blue 0x30 gives 0xFF102030; other FORMATs take the COLOR as it is, 0x00302010.
  if (Format == 29) return (255 - COLOR_T(c)) << 24 | COLOR_R(c) << 16 | COLOR_G(c) << 8 | COLOR_B(c);
  return c;
}

/* Per-channel tables of a 16-bit encoding: value = r[R] | g[G] | b[B]. */
struct _TABLE16 {
  uint16_t r[256], g[256], b[256];
  // FORMAT must have a layout, since the pointer is used unchecked; callers make sure of that.
  // Afterwards Encode gives the same value as CSRC_Encode16 with three lookups instead of the
  // quantisation.
  void Init(int Format) {
    const _LAYOUT16* l = _GetLayout16(Format);
    for (uint32_t v = 0; v < 256; v++) {
      r[v] = uint16_t(_Quant(v, l->rBits) << l->rShift);
      g[v] = uint16_t(_Quant(v, l->gBits) << l->gShift);
      b[v] = uint16_t(_Quant(v, l->bBits) << l->bShift);
    }
  }
  uint32_t Encode(COLOR c) const { return r[COLOR_R(c)] | g[COLOR_G(c)] | b[COLOR_B(c)]; }
};

static uint32_t _Encode(const _TABLE16* pTable, COLOR c) { return pTable->Encode(c); }

/* RLE16 and RLE32 of the image's colours. */
static void _WriteRLEColors(CSRC_OUT* pOut, const IMAGE_DATA* pImage, int Format) {
  _VALUES Values(pImage, _VALUES::COLORS);
  // FORMAT 15 writes the four bytes of each colour and needs no table; the others, 12 and 13,
  // write two bytes from the 16-bit encoding.
  if (Format == 15) {
    _WriteRunLength(pOut, Values, false, 4, nullptr, "  0\r\n};  // %u for %u pixels\r\n\r\n");
  } else {
    _TABLE16 Table;
    Table.Init(Format);
    _WriteRunLength(pOut, Values, false, 2, &Table, "  0\r\n};  // %u for %u pixels\r\n\r\n");
  }
}

/* Uncompressed true-colour rows of FORMAT 8-11, 16, 17, 19-29; RowEnd closes the last row. */
static void _WriteTrueColorRows(CSRC_OUT* pOut, const IMAGE_DATA* pImage, int Format, const char* sLastEnd) {
  _TABLE16 Table;
  const bool Is16 = _GetLayout16(Format) != nullptr;
  // The table stays unfilled for 32-bit and 24-bit FORMATs; the branches that use it below are
  // reached only with a 16-bit layout.
  if (Is16) Table.Init(Format);
  std::vector<COLOR> Row(size_t(pImage->xSize));
  char ac[48];
  for (int y = 0; y < pImage->ySize; y++) {
    CSRC_GetRowColors(pImage, y, Row.data());
    if (y) CSRC_Put(pOut, ",\r\n", 3);
    pOut->Col = 0;
    CSRC_Token(pOut, "  ", 2);
    for (int x = 0; x < pImage->xSize; x++) {
      COLOR c = Row[size_t(x)];
      char* p = ac;
      if (x) *p++ = ',', *p++ = ' ';
      // Must be tested before Is16, which is true for these FORMATs as well. A pixel is three
      // bytes: transparency, then the high and the low byte of the encoding.
      if (Format >= 25 && Format <= 28) {
        uint32_t v = Table.Encode(c);
        p = _Hex(p, COLOR_T(c), 2);
        *p++ = ',';
        p = _Hex(p, v >> 8, 2);
        *p++ = ',';
        p = _Hex(p, v & 0xFF, 2);
      } else if (Is16) {
        p = _Hex(p, Table.Encode(c), 4);
      } else if (Format == 17) {
        p = _Hex(p, COLOR_R(c), 2);
        *p++ = ',', *p++ = ' ';
        p = _Hex(p, COLOR_G(c), 2);
        *p++ = ',', *p++ = ' ';
        p = _Hex(p, COLOR_B(c), 2);
      } else {
        p = _Hex(p, CSRC_Encode32(Format, c), 8);
      }
      // A pixel goes out as one token, so a line break does not fall between its bytes.
      CSRC_Token(pOut, ac, size_t(p - ac));
    }
  }
  CSRC_Puts(pOut, sLastEnd);
}

/* Writer ----------------------------------------------------------------------------------- */

struct _FORMAT_TEXT {
  int Format;
  const char* sNumColors;  /* nullptr: the palette size */
  const char* sElement;    /* array element of the true-colour path */
  const char* sMethod;
};

// Looked up by FORMAT, not by position, so the order is free. A FORMAT without a row is refused by
// CSRC_Write. The method of 99 is a preprocessor block because its choice is left to the
// compilation of the written source.
static const _FORMAT_TEXT _aText[] = {
  {1, nullptr, "unsigned char", "NULL"},
  {2, nullptr, "unsigned char", "NULL"},
  {4, nullptr, "unsigned char", "NULL"},
  {5, nullptr, "unsigned char", "NULL"},
  {6, nullptr, "unsigned char", "GUI_DRAW_RLE4"},
  {7, nullptr, "unsigned char", "GUI_DRAW_RLE8"},
  {8, "16bpp: 65536", "unsigned short", "GUI_DRAW_BMP565"},
  {9, "16bpp: 65536", "unsigned short", "GUI_DRAW_BMPM565"},
  {10, "15bpp: 32768", "unsigned short", "GUI_DRAW_BMP555"},
  {11, "15bpp: 32768", "unsigned short", "GUI_DRAW_BMPM555"},
  {12, "16bpp: 65536", "unsigned char", "GUI_DRAW_RLE16"},
  {13, "16bpp: 65536", "unsigned char", "GUI_DRAW_RLEM16"},
  {15, "32bpp: 16777216 + 256", "unsigned char", "GUI_DRAW_RLE32"},
  {16, "32bpp: 16777216 + 256", "U32", "GUI_DRAW_BMP8888"},
  {17, "24bpp: 16777216", "unsigned char", "GUI_DRAW_BMP24"},
  {18, "None, only alpha channel", "unsigned char", "GUI_DRAW_RLEALPHA"},
  {19, "12bpp: 4096", "unsigned short", "GUI_DRAW_BMP444_12"},
  {20, "12bpp: 4096", "unsigned short", "GUI_DRAW_BMPM444_12"},
  {21, "12bpp: 4096", "unsigned short", "GUI_DRAW_BMP444_12_1"},
  {22, "12bpp: 4096", "unsigned short", "GUI_DRAW_BMPM444_12_1"},
  {23, "12bpp: 4096", "unsigned short", "GUI_DRAW_BMP444_16"},
  {24, "12bpp: 4096", "unsigned short", "GUI_DRAW_BMPM444_16"},
  {25, "32768 colors + 8 bit alpha channel", "unsigned char", "GUI_DRAW_BMPA555"},
  {26, "32768 colors + 8 bit alpha channel", "unsigned char", "GUI_DRAW_BMPAM555"},
  {27, "65536 colors + 8 bit alpha channel", "unsigned char", "GUI_DRAW_BMPA565"},
  {28, "65536 colors + 8 bit alpha channel", "unsigned char", "GUI_DRAW_BMPAM565"},
  {29, "32bpp: 16777216 + 256", "U32", "GUI_DRAW_BMPM8888I"},
  {99, "32bpp: 16777216 + 256", "U32",
   "\r\n#if (GUI_USE_ARGB == 1)\r\n  GUI_DRAW_BMPM8888I\r\n#else\r\n  GUI_DRAW_BMP8888\r\n#endif"},
};

static const _FORMAT_TEXT* _GetText(int Format) {
  for (const auto& t : _aText)
    if (t.Format == Format) return &t;
  return nullptr;
}

static int _DefaultFormat(const IMAGE_DATA* pImage) {
  if (!pImage->NumColors) return pImage->HasAlpha ? 16 : 8;
  if (pImage->NumColors <= 2) return 1;
  if (pImage->NumColors <= 4) return 2;
  if (pImage->NumColors <= 16) return 4;
  // A palette of more than 256 colours ends here too and is then refused by the palette check in
  // CSRC_Write.
  return 5;
}

/* Bits of the palette FORMATs 1-7, 0 for the others. */
static int _PaletteBits(int Format) {
  switch (Format) {
    case 1: return 1;
    case 2: return 2;
    case 4: case 6: return 4;
    case 5: case 7: return 8;
    default: return 0;
  }
}

// Makes all checks before the first byte is written, then writes banner, extern declaration,
// palette, pixel array and the GUI_BITMAP. That order matters, as the GUI_BITMAP names the palette
// and the array. The image is only read; 0 means success.
int CSRC_Write(FILE* pFile, const SAVE_REQUEST* pRequest, IMAGE_DATA* pImage, const char* sFileName) {
  if (!pFile || !pRequest || !pImage) return 1;
  char acId[260];
  if (CSRC_MakeIdentifier(sFileName, acId, sizeof(acId))) return 1;
  const int Format = pRequest->Format ? pRequest->Format : _DefaultFormat(pImage);
  const IMAGE_FORMAT_INFO* pInfo = IMAGE_GetFormatInfo(Format);
  const _FORMAT_TEXT* pText = _GetText(Format);
  if (!pInfo || !pText) {
    ERR_ReportCmd(1);
    return 1;
  }
  /* Palette FORMATs need a palette whose indices fit their bits; true-colour FORMATs take
     palette images through their palette colours. */
  const int PalBits = _PaletteBits(Format);
  if (PalBits && (!pImage->NumColors || pImage->NumColors > (1u << PalBits))) {
    ERR_ReportCmd(11);
    return 1;
  }
  const bool PalettePath = PalBits != 0;
  const char* sId = acId;
  std::string NumColors = pText->sNumColors ? pText->sNumColors : std::to_string(pImage->NumColors);
  std::string BitsText;
  // Compressed palette data and the alpha-only FORMAT name their compression in the place of the
  // bits per pixel; the other FORMATs give the number from the catalogue.
  switch (Format) {
    case 6: BitsText = "GUI_COMPRESS_RLE4"; break;
    case 7: case 18: BitsText = "GUI_COMPRESS_RLE8"; break;
    default: BitsText = std::to_string(pInfo->BitsPerPixel); break;
  }
  // Rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2. The wider type keeps the
  // product from overflowing before the limit below is tested.
  long long BytesPerLine = (static_cast<long long>(pImage->xSize) * pInfo->BitsPerPixel + 7) / 8;
  // These FORMATs write three bytes per pixel, so the line length is set from that and not from
  // the catalogue.
  if (Format >= 25 && Format <= 28) BytesPerLine = 3LL * pImage->xSize;
  /* GUI_BITMAP holds sizes and BytesPerLine in 16 bits. */
  if (pImage->xSize > 65535 || pImage->ySize > 65535 || BytesPerLine > 65535) {
    ERR_Reportf("The image is too large for a C bitmap: %d x %d pixels need %lld bytes per line; "
                "width, height and bytes per line must not exceed 65535.",
                int(pImage->xSize), int(pImage->ySize), BytesPerLine);
    return 1;
  }

  CSRC_OUT Out;
  CSRC_Init(&Out, pFile);
  CSRC_WriteBanner(&Out, sId, NumColors.c_str(), pImage, CSRC_KIND_BITMAP);
  CSRC_Printf(&Out, "extern GUI_CONST_STORAGE GUI_BITMAP bm%s;\r\n\r\n", sId);
  std::string Data, Pal;
  if (PalettePath) {
    CSRC_WritePalette(&Out, sId, pImage, pRequest->NoPalette);
    CSRC_Printf(&Out, "static GUI_CONST_STORAGE unsigned char _ac%s[] = {\r\n", sId);
    if (Format == 6 || Format == 7) CSRC_WriteRLE(&Out, pImage, PalBits, 0);
    else CSRC_WriteIndices(&Out, pImage, PalBits);
    Data = std::string("(const unsigned char *)_ac") + sId + ",  // Pointer to picture data (indices)";
    Pal = std::string("&_Pal") + sId + ",  // Pointer to palette";
  } else {
    CSRC_Printf(&Out, "static GUI_CONST_STORAGE %s _ac%s[] = {\r\n", pText->sElement, sId);
    switch (Format) {
      case 12: case 13: case 15: _WriteRLEColors(&Out, pImage, Format); break;
      case 18: CSRC_WriteRLE(&Out, pImage, 8, 1); break;
      case 99:
        // FORMAT 99 writes the pixels twice under one array name, once as 29 and once as 16;
        // GUI_USE_ARGB selects one when the source is compiled. The condition must match that in
        // the method text of _aText. Both halves end with a bare line break because they share the
        // closing brace.
        CSRC_Puts(&Out, "#if (GUI_USE_ARGB == 1)\r\n");
        _WriteTrueColorRows(&Out, pImage, 29, "\r\n");
        CSRC_Puts(&Out, "#else\r\n");
        _WriteTrueColorRows(&Out, pImage, 16, "\r\n");
        CSRC_Puts(&Out, "#endif\r\n};\r\n\r\n");
        break;
      default: _WriteTrueColorRows(&Out, pImage, Format, "\r\n};\r\n\r\n"); break;
    }
    Data = std::string("(const unsigned char *)_ac") + sId + ",  // Pointer to picture data";
    Pal = "NULL,  // Pointer to palette";
  }
  // Data and Pal already hold their commas and trailing comments. The method comes last and takes
  // no comma.
  CSRC_Printf(&Out,
              "GUI_CONST_STORAGE GUI_BITMAP bm%s = {\r\n  %d, // xSize\r\n  %d, // ySize\r\n  %lld, // BytesPerLine\r\n"
              "  %s, // BitsPerPixel\r\n  %s\r\n  %s",
              sId, int(pImage->xSize), int(pImage->ySize), BytesPerLine, BitsText.c_str(), Data.c_str(), Pal.c_str());
  CSRC_Puts(&Out, "\r\n  ");
  CSRC_Puts(&Out, pText->sMethod);
  CSRC_Puts(&Out, "\r\n};\r\n\r\n");
  CSRC_Puts(&Out, "/*************************** End of file ****************************/\r\n");
  return CSRC_Flush(&Out) ? 1 : 0;  // a failed write is reported with its reason by FILEOUT
}
