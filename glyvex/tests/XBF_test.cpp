/*
 * External binary and system-independent fonts. A decoder written here from the byte tables
 * of both formats (not from the writers) reads every file; generated fonts are compared with
 * FreeType's own rendering, round trips through C, XBF and SIF must give the same bytes, and
 * cut, stripped and malformed files must fail with a message or be detected by type.
 */
#include "CFONT.h"
#include "CREAD.h"
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"
#include "SAVE.h"
#include "SETTINGS.h"
#include "UNI.h"
#include "XBF.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

using namespace gxtest;

namespace {

// Lets the tests hold fonts in a unique_ptr. The deleter is not called for a null pointer, so a
// failed read or generation can be stored in a FontPtr as it is.
struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;
using Bytes = std::vector<uint8_t>;

/* The last message of the channel (window mode: the message box). */
std::string g_msg;
// Copies the text, so it can be examined after the call that raised it has returned. A later
// message replaces an earlier one, which is why tests read g_msg straight after the call.
void Capture(const char* s) { g_msg = s; }

/* Decoder of the two formats, from their byte tables ---------------------------------- */

struct DGlyph {
  // ytop counts downwards from the top of the cell, so a negative value lies above it. bpl is the
  // length of a stored row in bytes and may include padding bits.
  int xsize = 0, rows = 0, xpos = 0, ytop = 0, xdist = 0, bpl = 0;
  std::vector<int> px;  /* xsize * rows: 0 background, ink values, -1 frame */
};
struct DFont {
  int ysize = 0, ydist = 0, baseline = 0, lheight = 0, cheight = 0, type = -1;
  std::map<unsigned, DGlyph> chars;
};

// Low byte first. at() throws on an offset outside the buffer, so a file that is too short fails
// the test instead of reading foreign memory.
unsigned U16(const Bytes& b, size_t o) { return b.at(o) | (b.at(o + 1) << 8); }
// The cast through int16_t restores the sign: 0xFFFD becomes -3.
int S16(const Bytes& b, size_t o) { return static_cast<int16_t>(U16(b, o)); }
uint32_t U32(const Bytes& b, size_t o) { return U16(b, o) | (static_cast<uint32_t>(U16(b, o + 2)) << 16); }

/* Pixel x of a row starting at o: first pixel in the highest bits. */
int RowPixel(const Bytes& b, size_t o, int x, int bpp) {
  // With 2 bits per pixel a byte holds 4 pixels. Pixel 5 is then in byte 1 at position 1, so the
  // shift is 8 - 2 * 2 = 4 and the mask is 3.
  int ppb = 8 / bpp;
  int byte = b.at(o + x / ppb);
  return (byte >> (8 - bpp * (x % ppb + 1))) & ((1 << bpp) - 1);
}

// Types are numbered as in kTypeName: 1 and 5 have 2 bits per pixel, 2 and 6 have 4, and the
// others have 1.
int BppOf(int type) { return type == 1 || type == 5 ? 2 : type == 2 || type == 6 ? 4 : 1; }
bool IsExt(int type) { return type >= 3; }

// The caller must have set xsize, rows and bpl. A framed font (type 4) stores a second plane of
// the same size right after the ink, and a bit set there overrides the ink value with -1.
void ReadPixels(const Bytes& b, size_t o, DGlyph* g, int type) {
  int bpp = BppOf(type);
  g->px.assign(static_cast<size_t>(g->xsize) * g->rows, 0);
  for (int y = 0; y < g->rows; y++)
    for (int x = 0; x < g->xsize; x++) g->px[y * g->xsize + x] = RowPixel(b, o + y * g->bpl, x, bpp);
  if (type == 4) {
    size_t f = o + static_cast<size_t>(g->bpl) * g->rows;
    for (int y = 0; y < g->rows; y++)
      for (int x = 0; x < g->xsize; x++)
        if (RowPixel(b, f + y * g->bpl, x, 1)) g->px[y * g->xsize + x] = -1;
  }
}

DFont DecodeXBF(const Bytes& b) {
  DFont f;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "GUIX");
  EXPECT_EQ(std::string(b.end() - 4, b.end() - 1), "XBF");
  f.type = b.back();
  f.ysize = U16(b, 4), f.ydist = U16(b, 6), f.baseline = U16(b, 8), f.lheight = U16(b, 10), f.cheight = U16(b, 12);
  unsigned first = U16(b, 14), last = U16(b, 16);
  // Character data starts after the 18-byte header and 6 bytes for each code from first to last,
  // used or not. One code gives 24, three give 36.
  size_t expect = 18 + 6 * (last - first + 1);
  for (unsigned code = first; code <= last; code++) {
    size_t e = 18 + 6 * (code - first);
    uint32_t off = U32(b, e);
    unsigned num = U16(b, e + 4);
    // Offset 0 marks a code without a character. It must have size 0 as well, it takes no data,
    // and it leaves the expected offset unchanged.
    if (!off) {
      EXPECT_EQ(num, 0u);
      continue;
    }
    EXPECT_EQ(off, expect) << "data without gaps, in code order";
    DGlyph g;
    if (IsExt(f.type)) {
      g.xdist = U16(b, off), g.xsize = U16(b, off + 2), g.rows = U16(b, off + 4);
      g.xpos = S16(b, off + 6), g.ytop = S16(b, off + 8), g.bpl = U16(b, off + 10);
      ReadPixels(b, off + 12, &g, f.type);
      EXPECT_EQ(num, 12u + g.bpl * g.rows * (f.type == 4 ? 2 : 1));
    } else {
      // The simple types store just width and bytes per line. Their row count is the font height
      // and their advance is the width.
      g.xsize = U16(b, off), g.bpl = U16(b, off + 2), g.rows = f.ysize, g.xdist = g.xsize;
      ReadPixels(b, off + 4, &g, f.type);
      EXPECT_EQ(num, 4u + g.bpl * f.ysize);
    }
    expect = off + num;
    f.chars[code] = g;
  }
  // The remaining 4 bytes are 'X', 'B', 'F' and the type byte.
  EXPECT_EQ(expect + 4, b.size()) << "the type trailer follows the last character";
  return f;
}

// Unlike XBF, this format carries no type, so the caller has to supply it. A wrong type would
// shift the entry size and with it the offsets checked below.
DFont DecodeSIF(const Bytes& b, int type) {
  DFont f;
  f.type = type;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "GUIP");
  f.ysize = U16(b, 4), f.ydist = U16(b, 6), f.baseline = U16(b, 8), f.lheight = U16(b, 10), f.cheight = U16(b, 12);
  unsigned nr = U16(b, 14);
  std::vector<unsigned> codes;
  // The First/Last pairs are flattened into one list of codes, because the character entries
  // follow each other without codes: entry i belongs to codes[i].
  for (unsigned r = 0; r < nr; r++)
    for (unsigned c = U16(b, 16 + 4 * r); c <= U16(b, 18 + 4 * r); c++) codes.push_back(c);
  // The entries follow the ranges, and the pixel data follows the entries. One range with two
  // simple characters gives info = 20 and first data at 20 + 2 * 12 = 44.
  size_t entry = IsExt(type) ? 16 : 12, info = 16 + 4 * nr;
  size_t expect = info + entry * codes.size();
  for (size_t i = 0; i < codes.size(); i++) {
    size_t e = info + entry * i;
    DGlyph g;
    uint32_t off;
    g.xsize = U16(b, e);
    if (IsExt(type)) {
      g.rows = U16(b, e + 2), g.xpos = S16(b, e + 4), g.ytop = S16(b, e + 6), g.xdist = U16(b, e + 8);
      EXPECT_EQ(U16(b, e + 10), 0u);
      // An extended entry has no field for bytes per line, so it is derived by rounding up to
      // whole bytes: 9 pixels at 1 bit need 2.
      g.bpl = (g.xsize * BppOf(type) + 7) / 8;
      off = U32(b, e + 12);
    } else {
      g.xdist = U16(b, e + 2), g.bpl = U16(b, e + 4), g.rows = f.ysize;
      EXPECT_EQ(U16(b, e + 6), 0u);
      off = U32(b, e + 8);
    }
    EXPECT_EQ(off, expect);
    ReadPixels(b, off, &g, type);
    expect = off + static_cast<size_t>(g.bpl) * g.rows * (type == 4 ? 2 : 1);
    f.chars[codes[i]] = g;
  }
  EXPECT_EQ(expect, b.size()) << "no trailer";
  return f;
}

/* Fonts -------------------------------------------------------------------------------- */

const char* const kTypeName[] = {"STD", "AA2", "AA4", "EXT", "EXT_FRM", "EXT_AA2", "EXT_AA4"};

FontPtr Generate(int type, bool italic, int enc = FONT_ENC_UC16, int height = 16) {
  SYSFONT_LOGFONT lf = {};
  lf.Height = height;
  lf.Weight = 400;
  lf.Italic = italic;
  lf.CharSet = 1;
  std::strcpy(lf.FaceName, "DejaVu Sans");
  FontPtr f(GEN_CreateFont(&lf, type, enc, FONT_AA_OS));
  if (!f) return f;
  // Everything is switched off first, so the font holds nothing beyond the ranges enabled below,
  // whatever the generator had enabled.
  FONT_EnableRange(f.get(), 0, 0xFFFF, 0);
  if (enc == FONT_ENC_JIS) {
    FONT_EnableRange(f.get(), 0x20, 0x7E, 1);
    FONT_EnableRange(f.get(), 0x829F, 0x82F1, 1);  /* Hiragana */
  } else {
    FONT_EnableRange(f.get(), 0x20, 0x17F, 1);
    FONT_EnableRange(f.get(), 0x300, 0x36F, 1);  /* combining marks: left of the origin, above the cell */
  }
  return f;
}

// The baseline is one less than the height, which fixes the top of a character at height - 1 -
// YPos. With height 14 and YPos 20 that is -7, above the cell.
FontPtr MakeFont(int type, int height) {
  FONT_DATA* f = FONT_Create();
  f->Type = type;
  f->Height = height;
  f->NumGroups = FONT_NUM_GROUPS;
  f->HasUnicodeMap = 1;
  f->Baseline = height - 1;
  return FontPtr(f);
}

/* '#' = 1, hex digits grey values, 'F' in a framed font = frame, '.' = 0. */
void Put(FONT_DATA* f, unsigned code, const std::vector<std::string>& rows, int xpos = 0, int ypos = 0, int xdist = -1) {
  // The width comes from the first row, and the pixel loop indexes the other rows with it, so they
  // must be at least as long.
  int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  FONT_FreeChar(f, code);
  ASSERT_EQ(FONT_AllocChar(f, code, w, h), 0);
  CHAR_DATA& c = f->aChar[code];
  c.Loaded = c.Available = 1;
  // A row count is stored for extended types only. For the others the font height applies, so rows
  // should have as many strings as the font is high.
  c.YSize = FONT_IsExtType(f->Type) ? h : 0;
  c.XPos = xpos, c.YPos = ypos, c.XDist = xdist < 0 ? w + 1 : xdist;
  FONT_EnableChar(f, code, 1);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      char ch = rows[y][x];
      int v = ch == '#' ? 1 : ch == '.' ? 0 : std::stoi(std::string(1, ch), nullptr, 16);
      if (f->Type == FONT_TYPE_EXT_FRM && ch == 'F') v = -1;
      FONT_SetPixel(f, code, x, y, v);
    }
}

Bytes Save(FONT_DATA* f, const fs::path& file, int format, int magX = 1, int magY = 1) {
  // Settings are written on each call, so a magnification from an earlier call does not carry
  // over. A refused save is reported to the caller as an empty buffer.
  SETTINGS s = {0, magX, magY, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteSettings(&s);
  FONT_SetFileName(f, file.c_str());
  if (SaveFont(f, format, 0)) return {};
  std::string t = ReadText(file);
  return Bytes(t.begin(), t.end());
}

/* The characters of a font as the model holds them. */
std::string Dump(FONT_DATA* f) {
  std::string s;
  RANGE_LIST rl = FONT_GetRanges(f);
  char buf[80];
  for (int r = 0; r < rl.NumRanges; r++)
    for (unsigned c = rl.pRanges[r].First; c <= rl.pRanges[r].Last; c++) {
      const CHAR_DATA& ch = f->aChar[c];
      int rows = FONT_GetRows(f, c);
      bool ext = FONT_IsExtType(f->Type);
      // Fields that simple types do not store are normalised: position 0 and advance equal to the
      // width. Without that, a font could differ from its own re-read file in values the file
      // never held.
      std::snprintf(buf, sizeof buf, "%04X %d %d %d %d %d:", c, ch.XSize, rows, ext ? ch.XPos : 0,
                    ext ? f->Baseline - ch.YPos : 0, ext ? ch.XDist : ch.XSize);
      s += buf;
      // The string is indexed by value + 1, so a frame pixel (-1) gives 'F', 0 gives '0' and 15
      // gives 'F' again. The letter is a frame in EXT_FRM and full ink in a 4-bit font.
      for (int y = 0; y < rows; y++)
        for (int x = 0; x < ch.XSize; x++) s += "F0123456789ABCDEF"[FONT_GetPixel(f, c, x, y) + 1];
      s += "\n";
    }
  FONT_FreeRanges(&rl);
  return s;
}

/* The edge cases of the byte layout, on hand-made fonts -------------------------------- */

TEST(Xbf, LayoutOfHandMadeFonts) {
  TempDir t;
  /* Only 'A': First = Last = 0x41, one entry at 18 pointing at 24. */
  auto a = MakeFont(FONT_TYPE_STD, 2);
  Put(a.get(), 0x41, {"#.#", ".#."});
  Bytes b = Save(a.get(), t / "a.xbf", SAVE_FORMAT_XBF);
  ASSERT_EQ(b.size(), 24u + 4 + 2 + 4);
  EXPECT_EQ(U16(b, 14), 0x41u);
  EXPECT_EQ(U16(b, 16), 0x41u);
  EXPECT_EQ(U32(b, 18), 24u);
  EXPECT_EQ(U16(b, 22), 6u);
  // "#.#" is binary 101 in the highest bits, hence 0xA0, and ".#." is 010, hence 0x40. The unused
  // low bits are zero.
  EXPECT_EQ(Bytes(b.begin() + 24, b.end()), (Bytes{3, 0, 1, 0, 0xA0, 0x40, 'X', 'B', 'F', 0}));

  /* 0x20 and 0x22 enabled, 0x21 not: three entries, the middle one (0, 0). */
  auto e = MakeFont(FONT_TYPE_EXT_FRM, 14);
  Put(e.get(), 0x20, {"#"});
  // 'F' in column 9 makes frame pixels in rows 1 to 11. Row 0 has nine ink pixels instead, so both
  // planes have bits beyond the first byte of a line.
  std::vector<std::string> rows(12, ".........F");
  rows[0] = "#########.";
  Put(e.get(), 0x22, rows, -3, 20, 7);  /* left of the origin, above the cell */
  b = Save(e.get(), t / "e.xbf", SAVE_FORMAT_XBF);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(U16(b, 14), 0x20u);
  EXPECT_EQ(U16(b, 16), 0x22u);
  // The entry of 0x21 lies at 18 + 6 = 24, with its size at 28. The entry of 0x22 follows at 30,
  // with its size at 34.
  EXPECT_EQ(U32(b, 24), 0u);
  EXPECT_EQ(U16(b, 28), 0u);
  /* XSize 10, 12 rows: 2 bytes per line, 12 + 2 x 24 = 60 bytes. */
  EXPECT_EQ(U16(b, 34), 60u);
  size_t d = U32(b, 30);
  EXPECT_EQ(U16(b, d), 7u);
  EXPECT_EQ(U16(b, d + 2), 10u);
  EXPECT_EQ(U16(b, d + 4), 12u);
  EXPECT_EQ(U16(b, d + 6), 0xFFFDu);  /* -3, two's complement */
  EXPECT_EQ(S16(b, d + 8), 13 - 20);  /* 7 rows above the cell */
  EXPECT_EQ(U16(b, d + 10), 2u);
  EXPECT_EQ(b[d + 12], 0xFF);
  EXPECT_EQ(b[d + 13], 0x80);
  // The frame plane starts after 12 x 2 = 24 ink bytes. Byte 3 in it is the second byte of row 1,
  // where pixel 9 is the second highest bit.
  EXPECT_EQ(b[d + 12 + 24 + 3], 0x40);  /* frame row 1: pixel 9 */
  EXPECT_EQ(b.back(), FONT_TYPE_EXT_FRM);
  FontPtr back(XBF_ReadBuffer(b.data(), b.size(), "e.xbf", 0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->aChar[0x22].XPos, -3);
  EXPECT_EQ(back->aChar[0x22].YPos, 20);
  EXPECT_EQ(Dump(back.get()), Dump(e.get()));

  /* SIF, range 0x41-0x42 of an STD font of height 8: data of 'A' at 44, of 'B' at 52. */
  auto s = MakeFont(FONT_TYPE_STD, 8);
  Put(s.get(), 0x41, std::vector<std::string>(8, "#......."));
  Put(s.get(), 0x42, std::vector<std::string>(8, ".#"));
  b = Save(s.get(), t / "s.sif", SAVE_FORMAT_SIF);
  // 16 bytes of header, 4 for the range, two entries of 12 and two characters of 8 bytes make 60.
  ASSERT_EQ(b.size(), 60u);
  EXPECT_EQ(U16(b, 14), 1u);
  EXPECT_EQ(U32(b, 16), 0x00420041u);
  EXPECT_EQ(U32(b, 20 + 8), 44u);
  EXPECT_EQ(U32(b, 32 + 8), 52u);
  EXPECT_EQ(b[44], 0x80);
  EXPECT_EQ(b[52], 0x40);
  /* The same characters in an EXT font: 16-byte entries, first data at 52. */
  auto x = MakeFont(FONT_TYPE_EXT, 8);
  Put(x.get(), 0x41, {"#"}, -1, 9);
  Put(x.get(), 0x42, {"#"});
  b = Save(x.get(), t / "x.sif", SAVE_FORMAT_SIF);
  EXPECT_EQ(U32(b, 20 + 12), 52u);
  EXPECT_EQ(U16(b, 20 + 4), 0xFFFFu);  /* XPos -1 */
  EXPECT_EQ(S16(b, 20 + 6), 7 - 9);
  /* An EXT_FRM character of 3 rows and 2 bytes per line occupies 12 bytes. */
  auto fr = MakeFont(FONT_TYPE_EXT_FRM, 8);
  Put(fr.get(), 0x41, {"#########", ".........", "F........"});
  b = Save(fr.get(), t / "f.sif", SAVE_FORMAT_SIF);
  ASSERT_EQ(b.size(), 16u + 4 + 16 + 12);
  // The first six bytes are the ink, with nine pixels in row 0 as FF 80. The next six are the
  // frame, with its one pixel at the start of row 2 as 80 00.
  EXPECT_EQ(Bytes(b.begin() + 36, b.end()), (Bytes{0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0}));
  /* AA2 can be saved as SIF but not as XBF. */
  auto aa = MakeFont(FONT_TYPE_AA2, 2);
  Put(aa.get(), 0x41, {"123", "3.1"});
  b = Save(aa.get(), t / "aa.sif", SAVE_FORMAT_SIF);
  // At 2 bits per pixel "123" is 01 10 11 00 = 0x6C and "3.1" is 11 00 01 00 = 0xC4.
  EXPECT_EQ(Bytes(b.begin() + 32, b.end()), (Bytes{0x6C, 0xC4}));
  unsigned before = ERR_GetCount();
  EXPECT_TRUE(Save(aa.get(), t / "aa.xbf", SAVE_FORMAT_XBF).empty());
  EXPECT_EQ(ERR_GetCount(), before + 1);
  EXPECT_FALSE(fs::exists(t / "aa.xbf"));
}

TEST(Xbf, FieldsBeyondSixteenBitsRefuseTheSave) {
  TempDir t;
  ERR_SetMessageBox(Capture);
  struct Case {
    int type, format, width, rows, xpos, magX;
    const char* field;
  } cases[] = {
      {FONT_TYPE_EXT_AA4, SAVE_FORMAT_XBF, 400, 400, 0, 1, "data size in bytes (80012)"},
      {FONT_TYPE_EXT_FRM, SAVE_FORMAT_XBF, 600, 900, 0, 1, "data size in bytes (135012)"},
      {FONT_TYPE_STD, SAVE_FORMAT_XBF, 300, 900, 0, 1, "data size in bytes (34204)"},
      {FONT_TYPE_EXT, SAVE_FORMAT_XBF, 2, 2, 9000, 4, "X position (36000)"},
      {FONT_TYPE_EXT, SAVE_FORMAT_SIF, 2, 2, -9000, 4, "X position (-36000)"},
  };
  // The expected sizes are the head plus the bit planes. 400 pixels at 4 bits are 200 bytes, times
  // 400 rows plus 12 is 80012; 600 pixels are 75 bytes, times 900 rows and two planes plus 12 is
  // 135012. Positions are multiplied by the magnification, 9000 x 4 = 36000, and must fit a signed
  // 16-bit field.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto f = MakeFont(c.type, c.rows);
    Put(f.get(), 0x30, {"#"});
    // The pixels are all blank, since the size counts and not the content. The small character at
    // 0x30 fits, so a message that names 0x1234 shows that the right one was reported.
    Put(f.get(), 0x1234, std::vector<std::string>(c.rows, std::string(c.width, '.')), c.xpos);
    fs::path out = t / "big";
    // An existing file at the target shows whether a refused save leaves it untouched.
    WriteBytes(out, {'o', 'l', 'd'});
    unsigned before = ERR_GetCount();
    Bytes b = Save(f.get(), out, c.format, c.magX, c.magX);
    // 34204 is above the signed 16-bit limit but below 65536, so it shows that the size field is
    // unsigned. The 904 bytes in the expected size belong to 0x30: 4 plus one byte for each of 900
    // rows.
    if (std::string(c.field).find("34204") != std::string::npos) {
      /* 38 bytes per line x 900 rows fits: the save goes through. */
      EXPECT_EQ(b.size(), 18u + 6 * (0x1234 - 0x30 + 1) + 904 + 34204 + 4);
      continue;
    }
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(ERR_GetCount(), before + 1);
    EXPECT_NE(std::string(g_msg).find("0x1234"), std::string::npos);
    EXPECT_EQ(ReadText(out), "old");
  }
  // The last case saved with magnification 4. The settings and the message hook outlive this test,
  // so both are put back.
  SETTINGS s = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteSettings(&s);
  ERR_SetMessageBox(nullptr);
}

/* Generated fonts against FreeType ---------------------------------------------------- */

struct Expect {
  int xsize, rows, xpos, ytop, xdist;
  std::vector<int> px;
};

/* What FreeType says a character of a generated font must be, in the model's terms. */
Expect FromFreeType(RefFont& ref, unsigned code, int type, int height) {
  RefGlyph g;
  bool mono = BppOf(type) == 1;
  EXPECT_TRUE(ref.Render(code, mono, &g));
  // Turns FreeType's coverage v (0 blank, 255 full) into the pixel value of the font type. Simple
  // grey types go through GEN_MapGrey, which is given the inverted value.
  auto level = [&](int v) {
    if (mono) return v;
    if (!IsExt(type)) return v == 0 ? 0 : GEN_MapGrey(type, FONT_AA_OS, 0, 255 - v);
    // Coverage is rounded to 64 steps and inverted, so 0 is full ink. For v = 128 the step is 32
    // and e is 255 - 127 = 128, which gives 7 at 4 bits and 1 at 2 bits.
    int e = 255 - ((v * 64 + 127) / 255) * 255 / 64;
    return e == 255 ? 0 : type == FONT_TYPE_EXT_AA4 ? 15 - (e + 8) / 17 : 3 - 4 * e / 255;
  };
  Expect x;
  if (!IsExt(type)) {
    /* The glyph in its cell: advance wide, font high, top row `top` above the ascent. */
    x = {g.advance, height, 0, 0, g.advance, {}};
    for (int y = 0; y < height; y++)
      for (int c = 0; c < g.advance; c++) {
        // Moves a cell position into the glyph's own bitmap. Glyph pixels outside the cell are not
        // visited and so are clipped, and cell positions outside the glyph stay 0.
        int gx = c - g.left, gy = y - (ref.ascent - g.top);
        x.px.push_back(gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows ? level(g.px[gy * g.width + gx]) : 0);
      }
    return x;
  }
  // A glyph without pixels, such as a space, is expected as one blank pixel, or 3 x 3 blank pixels
  // in a framed font.
  bool empty = g.width == 0 || g.rows == 0;
  int frm = type == FONT_TYPE_EXT_FRM ? 1 : 0;
  int w = (empty ? 1 : g.width) + 2 * frm, h = (empty ? 1 : g.rows) + 2 * frm;
  // A frame adds a pixel on each side, so width, height and advance grow by 2. The position stays
  // that of the glyph without its frame.
  x = {w, h, g.left, ref.ascent - g.top, g.advance + 2 * frm, std::vector<int>(static_cast<size_t>(w) * h, 0)};
  auto ink = [&](int gx, int gy) {
    return !empty && gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows ? level(g.px[gy * g.width + gx]) : 0;
  };
  for (int y = 0; y < h; y++)
    for (int c = 0; c < w; c++) {
      int v = ink(c - frm, y - frm);
      // A blank pixel becomes frame when its left, right, upper or lower neighbour has ink.
      // Diagonal neighbours do not count, while blank pixels inside a letter do become frame.
      if (!v && frm && (ink(c - 2, y - 1) || ink(c, y - 1) || ink(c - 1, y - 2) || ink(c - 1, y))) v = -1;
      x.px[y * w + c] = v;
    }
  return x;
}

TEST(XbfFreeType, DecodedFilesEqualFreeType) {
  TempDir t;
  int negative = 0, above = 0;
  for (bool italic : {false, true}) {
    std::string file = FcMatchFile(italic ? "DejaVu Sans:oblique" : "DejaVu Sans");
    for (int type = 0; type <= 6; type++) {
      SCOPED_TRACE(::testing::Message() << kTypeName[type] << (italic ? " italic" : ""));
      auto f = Generate(type, italic);
      ASSERT_TRUE(f);
      int index;
      // The generator must have opened the same font file that RefFont loads below, or the
      // comparison would be between two different faces.
      ASSERT_EQ(std::string(SYSFONT_GetFile(f->hFont, &index)), file);
      RefFont ref(file, 16);
      ASSERT_TRUE(ref.ok());
      std::vector<DFont> decoded;
      Bytes sif = Save(f.get(), t / "g.sif", SAVE_FORMAT_SIF);
      ASSERT_FALSE(sif.empty());
      decoded.push_back(DecodeSIF(sif, type));
      if (type != FONT_TYPE_AA2 && type != FONT_TYPE_AA4) {
        Bytes xbf = Save(f.get(), t / "g.xbf", SAVE_FORMAT_XBF);
        ASSERT_FALSE(xbf.empty());
        decoded.push_back(DecodeXBF(xbf));
        EXPECT_EQ(decoded.back().type, type);
      }
      for (const DFont& d : decoded) {
        EXPECT_EQ(d.ysize, f->Height);
        EXPECT_EQ(d.ydist, f->Height);
        if (FONT_IsExtType(type)) {
          EXPECT_EQ(d.chars.at('e').rows, d.lheight);
        }
        EXPECT_GT(d.chars.size(), 300u);
        int mismatches = 0;
        for (const auto& [code, g] : d.chars) {
          Expect x = FromFreeType(ref, code, type, f->Height);
          // Positions are compared for extended types alone, because the simple formats have none:
          // their offset is already part of the cell's pixels.
          bool same = g.xsize == x.xsize && g.rows == x.rows && g.xdist == x.xdist && g.px == x.px &&
                      (!IsExt(type) || (g.xpos == x.xpos && g.ytop == x.ytop));
          // At most three differences per decoded file are printed in detail, to keep a general
          // mismatch readable.
          if (!same && mismatches++ < 3) {
            ADD_FAILURE() << "code " << std::hex << code << std::dec << ": file " << g.xsize << "x" << g.rows << " at "
                          << g.xpos << "," << g.ytop << " adv " << g.xdist << "; FreeType " << x.xsize << "x" << x.rows
                          << " at " << x.xpos << "," << x.ytop << " adv " << x.xdist;
          }
          negative += g.xpos < 0;
          above += g.ytop < 0;
        }
      }
    }
  }
  /* The faces really have characters left of the origin and above the cell. */
  EXPECT_GT(negative, 20);
  EXPECT_GT(above, 0);
}

/* Round trips ------------------------------------------------------------------------ */

std::string WithoutModifiedLine(std::string s) {
  // Cuts from the marker up to and including the next line end, hence the + 2 for "\r\n". Text
  // without the marker comes back unchanged.
  size_t p = s.find("  C-file modified by ");
  if (p != std::string::npos) s.erase(p, s.find("\r\n", p) + 2 - p);
  return s;
}

TEST(XbfRoundTrip, CAndXbfAndSifGiveTheSameBytes) {
  TempDir t;
  struct Case {
    int type;
    bool italic;
    int enc;
  };
  std::vector<Case> cases;
  for (int type = 0; type <= 6; type++)
    for (bool italic : {false, true}) cases.push_back({type, italic, FONT_ENC_UC16});
  for (int type : {FONT_TYPE_STD, FONT_TYPE_AA2, FONT_TYPE_AA4}) cases.push_back({type, false, FONT_ENC_JIS});
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << kTypeName[c.type] << (c.italic ? " italic" : "") << " enc " << c.enc);
    bool xbf = c.type != FONT_TYPE_AA2 && c.type != FONT_TYPE_AA4;
    auto f = Generate(c.type, c.italic, c.enc);
    ASSERT_TRUE(f);
    LogClear();
    LogAdd("* Initial font height:  16");
    Bytes cb = Save(f.get(), t / "1.c", SAVE_FORMAT_C);
    Bytes sif1 = Save(f.get(), t / "1.sif", SAVE_FORMAT_SIF);
    Bytes xbf1 = xbf ? Save(f.get(), t / "1.xbf", SAVE_FORMAT_XBF) : Bytes();
    ASSERT_FALSE(cb.empty());
    /* C -> read -> C: the same text but the "modified by" line. */
    FontPtr fc(ReadCFont((t / "1.c").c_str()));
    ASSERT_TRUE(fc);
    LogClear();
    std::string c2 = std::string(cb.begin(), cb.end());
    Bytes cb2 = Save(fc.get(), t / "2.c", SAVE_FORMAT_C);
    std::string s2(cb2.begin(), cb2.end());
    // The line has to be present before it is removed, because the removal would silently accept a
    // text without it.
    EXPECT_NE(s2.find("  C-file modified by Nuvel Glyvex (Halcor) version 6.10: "), std::string::npos);
    EXPECT_EQ(WithoutModifiedLine(s2), c2);
    EXPECT_EQ(Save(fc.get(), t / "2.sif", SAVE_FORMAT_SIF), sif1);
    if (!xbf) continue;
    EXPECT_EQ(Save(fc.get(), t / "2.xbf", SAVE_FORMAT_XBF), xbf1);
    /* XBF -> read -> XBF and SIF. */
    FontPtr fx(ReadXBF((t / "1.xbf").c_str()));
    ASSERT_TRUE(fx);
    EXPECT_EQ(Save(fx.get(), t / "3.xbf", SAVE_FORMAT_XBF), xbf1);
    EXPECT_EQ(Save(fx.get(), t / "3.sif", SAVE_FORMAT_SIF), sif1);
    EXPECT_EQ(Dump(fx.get()), Dump(f.get()));
    /* Without its trailer (a file of version 5.14) the type is detected. */
    Bytes old(xbf1.begin(), xbf1.end() - 4);
    char msg[200];
    EXPECT_EQ(XBF_DetectType(old.data(), old.size(), msg, sizeof msg), c.type);
  }
}

/* Cut, stripped and malformed files ----------------------------------------------------- */

TEST(XbfBadInput, CutFilesFailOrAreDetected) {
  TempDir t;
  ERR_SetMessageBox(Capture);
  for (int type : {FONT_TYPE_STD, FONT_TYPE_EXT, FONT_TYPE_EXT_FRM, FONT_TYPE_EXT_AA2, FONT_TYPE_EXT_AA4}) {
    SCOPED_TRACE(kTypeName[type]);
    auto f = Generate(type, true);
    ASSERT_TRUE(f);
    // Leaves 0x41 to 0x4A, ten characters, which keeps the files small enough to try every length
    // below.
    FONT_EnableRange(f.get(), 0x4B, 0xFFFF, 0);
    FONT_EnableRange(f.get(), 0x20, 0x40, 0);
    Bytes b = Save(f.get(), t / "cut.xbf", SAVE_FORMAT_XBF);
    ASSERT_GT(b.size(), 100u);
    std::string want = Dump(f.get());
    for (size_t len = 0; len < b.size(); len++) {
      unsigned before = ERR_GetCount();
      FontPtr r(XBF_ReadBuffer(b.data(), len, "cut.xbf", 0));
      // From size - 4 on, the characters are complete and zero to three bytes of the trailer
      // remain. A shorter file has lost character data and must fail with exactly one message.
      if (len + 4 >= b.size()) {
        /* Only the trailer is missing: detected by type, every character there. */
        ASSERT_TRUE(r) << len << ": " << g_msg;
        EXPECT_EQ(r->Type, type);
        EXPECT_EQ(Dump(r.get()), want);
      } else {
        ASSERT_FALSE(r) << len;
        ASSERT_EQ(ERR_GetCount(), before + 1);
      }
    }
    /* A screen-builder file: an 8-byte name and its "KIVO" trailer before the type trailer. */
    Bytes k(b.begin(), b.end() - 4);
    for (char ch : std::string("Arial_16KIVO")) k.push_back(static_cast<uint8_t>(ch));
    // The two bytes 8, 0 after "KIVO" are the length of the name, low byte first, and match the 8
    // characters of "Arial_16". The type trailer stays last.
    k.insert(k.end(), {8, 0, 'X', 'B', 'F', static_cast<uint8_t>(type)});
    FontPtr r(XBF_ReadBuffer(k.data(), k.size(), "kivo.xbf", 0));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->pBuilderName);
    EXPECT_STREQ(r->pBuilderName, "Arial_16");
    EXPECT_EQ(Dump(r.get()), want);
    /* Neither the name nor anything else of it is written back. */
    EXPECT_EQ(Save(r.get(), t / "kivo2.xbf", SAVE_FORMAT_XBF), b);
    /* Without the type trailer the name is data after the characters: detected, no name. */
    Bytes nk(k.begin(), k.end() - 4);
    FontPtr r2(XBF_ReadBuffer(nk.data(), nk.size(), "kivo.xbf", 0));
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->Type, type);
    EXPECT_EQ(r2->pBuilderName, nullptr);
  }
  ERR_SetMessageBox(nullptr);
}

Bytes Le16(unsigned v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

/* A small file: header, table of First ... Last, data, and an optional trailer type. */
Bytes MakeXbf(unsigned first, unsigned last, const std::vector<std::pair<uint32_t, unsigned>>& table, const Bytes& data,
              int type, unsigned height = 4) {
  // The table is written as given and not checked against first and last, so a case can supply too
  // few entries. A negative type leaves the trailer out.
  Bytes b = {'G', 'U', 'I', 'X'};
  // In file order: height, line distance, baseline 3, the two letter heights as 0, then first and
  // last code.
  for (unsigned v : {height, height, 3u, 0u, 0u, first, last}) {
    Bytes w = Le16(v);
    b.insert(b.end(), w.begin(), w.end());
  }
  for (auto [off, num] : table) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(off >> (8 * i)));
    Bytes w = Le16(num);
    b.insert(b.end(), w.begin(), w.end());
  }
  b.insert(b.end(), data.begin(), data.end());
  if (type >= 0) b.insert(b.end(), {'X', 'B', 'F', static_cast<uint8_t>(type)});
  return b;
}

TEST(XbfBadInput, MalformedFilesFailWithTheirReason) {
  ERR_SetMessageBox(Capture);
  /* One STD character 'A' (3 pixels, 1 byte per line, 4 rows) at 24. */
  Bytes a = {3, 0, 1, 0, 0xE0, 0xA0, 0xE0, 0xA0};
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"three bytes", {'X', 'B', 'F'}, "too short"},
      {"wrong tag", [&] { Bytes b = MakeXbf(0x41, 0x41, {{24, 8}}, a, 0); b[3] = 'Y'; return b; }(), "\"GUIX\""},
      {"short header", {'G', 'U', 'I', 'X', 4, 0, 'X', 'B', 'F', 0}, "too short for the header"},
      {"last below first", MakeXbf(0x42, 0x41, {}, {}, 0), "lies below the first"},
      {"table past the end", MakeXbf(0x41, 0x50, {{24, 8}}, a, 0), "character table"},
      {"type byte 1", MakeXbf(0x41, 0x41, {{24, 8}}, a, 1), "type byte 1"},
      {"type byte 7", MakeXbf(0x41, 0x41, {{24, 8}}, a, 7), "type byte 7"},
      {"offset outside", MakeXbf(0x41, 0x41, {{2400, 8}}, a, 0), "outside the file"},
      {"data past the end", MakeXbf(0x41, 0x41, {{24, 8}}, Bytes(a.begin(), a.end() - 1), 0), "end of the file"},
      {"count beyond the entry", MakeXbf(0x41, 0x41, {{24, 7}}, a, 0), "size given in its table entry"},
      {"bytes per line too small", MakeXbf(0x41, 0x41, {{24, 8}}, {9, 0, 1, 0, 0, 0, 0, 0}, 0), "bytes per line"},
      {"extended head cut", MakeXbf(0x41, 0x41, {{24, 8}}, a, 3), "outside the file"},
      {"undetectable", MakeXbf(0x41, 0x41, {{24, 8}}, a, -1), "could not be detected"},
      {"zero height", MakeXbf(0x41, 0x41, {{24, 4}}, {0, 0, 0, 0}, 0, 0), "font height"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must fail with exactly one message holding its own reason. Count 7 is one short of
    // the 4 + 4 x 1 bytes needed, 9 pixels do not fit in one byte per line, and the 8 data bytes
    // before the trailer cannot hold a 12-byte extended head.
    unsigned before = ERR_GetCount();
    FontPtr f(XBF_ReadBuffer(c.file.data(), c.file.size(), "bad.xbf", 0));
    EXPECT_FALSE(f);
    EXPECT_EQ(ERR_GetCount(), before + 1);
    std::string msg = g_msg;
    EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
  }
  /* The well-formed neighbour of these cases reads. */
  Bytes good = MakeXbf(0x41, 0x41, {{24, 8}}, a, 0);
  FontPtr f(XBF_ReadBuffer(good.data(), good.size(), "good.xbf", 0));
  ASSERT_TRUE(f);
  // 0xE0 gives 111 and 0xA0 gives 101 in the first three bits of each row. Position 0 0 and
  // advance 3 are the normalised values of a simple type.
  EXPECT_EQ(Dump(f.get()), "0041 3 4 0 0 3:111101111101\n");
  ERR_SetMessageBox(nullptr);
}

TEST(XbfBadInput, TypeQuestionHook) {
  ERR_SetMessageBox(Capture);
  /* Two consecutive EXT_AA2 characters of a file without trailer: 6 pixels wide, 2 rows. */
  Bytes data;
  // Six 2-bit pixels take 12 bits, so 2 bytes per line with 4 bits of padding: FF F0 reads as
  // 333333 and 55 50 as 111111. Head and rows make 16 bytes, which puts the characters at 30 and
  // 46.
  for (int i = 0; i < 2; i++) {
    for (unsigned v : {7u, 6u, 2u, 0u, 1u, 2u}) {
      Bytes w = Le16(v);
      data.insert(data.end(), w.begin(), w.end());
    }
    data.insert(data.end(), {0xFF, 0xF0, 0x55, 0x50});
  }
  Bytes old = MakeXbf(0x41, 0x42, {{30, 16}, {46, 16}}, data, -1);
  char msg[200];
  EXPECT_EQ(XBF_DetectType(old.data(), old.size(), msg, sizeof msg), FONT_TYPE_EXT_AA2);
  FontPtr f(XBF_ReadBuffer(old.data(), old.size(), "old.xbf", 0));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Type, FONT_TYPE_EXT_AA2);
  EXPECT_EQ(Dump(f.get()), "0041 6 2 0 1 7:333333111111\n0042 6 2 0 1 7:333333111111\n");
  /* Detection switched off: the question decides, Cancel fails; without window it fails. */
  static int asked;
  // Static because a lambda without captures is needed to convert to the hook's plain function
  // pointer, and such a lambda can still use static locals.
  static int answer;
  XBF_pfAskType = [](const char*) { asked++; return answer; };
  // EXT differs from the type detection finds, so the result shows that the answer was used. The
  // data still reads, since 6 pixels at 1 bit fit in the 2 bytes per line.
  answer = FONT_TYPE_EXT;
  f.reset(XBF_ReadBuffer(old.data(), old.size(), "old.xbf", 1));
  ASSERT_TRUE(f);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f->Type, FONT_TYPE_EXT);
  answer = -1;
  f.reset(XBF_ReadBuffer(old.data(), old.size(), "old.xbf", 1));
  EXPECT_FALSE(f);
  EXPECT_NE(std::string(g_msg).find("No font type was chosen"), std::string::npos);
  XBF_pfAskType = nullptr;
  f.reset(XBF_ReadBuffer(old.data(), old.size(), "old.xbf", 1));
  EXPECT_FALSE(f);
  EXPECT_NE(std::string(g_msg).find("old.xbf"), std::string::npos);
  /* A read failure during detection fails the read. */
  Bytes cut = MakeXbf(0x41, 0x42, {{30, 16}, {4000, 16}}, Bytes(data.begin(), data.begin() + 5), -1);
  EXPECT_EQ(XBF_DetectType(cut.data(), cut.size(), msg, sizeof msg), -2);
  /* A trailer with type 4 is taken without detection. */
  Bytes frmData(data.begin(), data.begin() + 16);
  // The first 16 bytes are one character with its ink, and these four are its frame plane, with
  // pixel 0 of row 0 set. 12 + 2 x 4 = 20 is the size in the table.
  frmData.insert(frmData.end(), {0x80, 0, 0, 0});
  Bytes frm = MakeXbf(0x41, 0x41, {{24, 20}}, frmData, FONT_TYPE_EXT_FRM);
  f.reset(XBF_ReadBuffer(frm.data(), frm.size(), "frm.xbf", 0));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Type, FONT_TYPE_EXT_FRM);
  // Read at 1 bit, 0xFF gives 111111 and 0x55 gives 010101. The frame bit then replaces the first
  // ink pixel with F.
  EXPECT_EQ(Dump(f.get()), "0041 6 2 0 1 7:F11111010101\n");
  ERR_SetMessageBox(nullptr);
}

}  // namespace
