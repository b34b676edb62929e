/*
 * BDF reader: FreeType's own BDF driver reads the same files (the corpus fonts, DejaVu Sans
 * converted by otf2bdf at several sizes, Unifont converted by pcf2bdf) and every glyph's ink at
 * its position and its advance must agree, read directly and through the written C font
 * compiled with the glyph-walking harness. Hand-made files cover the format's rules, the bad
 * input and the one-step trimming, which must equal trimming with the edit commands.
 */
#include "BDF.h"
#include "CMDLINE.h"
#include "EDIT.h"
#include "ERR.h"
#include "FONT.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using namespace gxtest;

namespace {

// Reduces the glyphs of a font to sorted ink positions plus advance, so that three sources end in
// the same map type: FreeTypeGlyphs asks FreeType, ModelGlyphs walks the font data and
// HarnessGlyphs parses the printout of a compiled font. ExpectSame then compares two such maps
// code by code. Hand-made fonts are put together as text by Font and Char and go through Parse
// without a file. Log, error and command line state belongs to the whole process, so a test that
// depends on it prepares it first and puts its callbacks back afterwards.
struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

/* A glyph as absolute ink positions (x right of the origin, y up from the baseline). */
struct Glyph {
  // Equality compares element by element, so each builder must sort before it stores a glyph.
  // Pairs sort by x first, then by y.
  std::vector<std::pair<int, int>> ink;  /* sorted */
  // A blank glyph has no ink, so this is the only value in which two blanks can differ.
  int advance = 0;
  // The size of the bitmap box takes no part: a box with blank borders and the same glyph cut to
  // its ink must count as equal.
  bool operator==(const Glyph& o) const { return ink == o.ink && advance == o.advance; }
};
using GlyphMap = std::map<unsigned, Glyph>;

// Used for failure messages only. A glyph with advance 4 and one pixel gives "advance 4 ink
// (1,0)".
std::string Describe(const Glyph& g) {
  std::ostringstream o;
  o << "advance " << g.advance << " ink";
  for (const auto& p : g.ink) o << " (" << p.first << "," << p.second << ")";
  return o.str();
}

/* Every glyph of the 16-bit code space as FreeType's BDF driver loads it. */
GlyphMap FreeTypeGlyphs(const fs::path& file) {
  GlyphMap m;
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  // A nonzero result is an error. The library is released here because the normal cleanup at the
  // end is not reached, and the caller gets an empty map.
  if (FT_New_Face(lib, file.c_str(), 0, &face)) {
    ADD_FAILURE() << "FreeType cannot open " << file;
    FT_Done_FreeType(lib);
    return m;
  }
  // FreeType selects a Unicode charmap by itself when the font has one. With any other encoding
  // none may be selected and the walk below would find no characters, so the first charmap is
  // taken.
  if (!face->charmap && face->num_charmaps) FT_Set_Charmap(face, face->charmaps[0]);
  FT_UInt index;
  // The end of the charmap shows in index becoming 0, not in the code, since 0 can be a character
  // code.
  for (FT_ULong code = FT_Get_First_Char(face, &index); index; code = FT_Get_Next_Char(face, code, &index)) {
    // The font data covers 16-bit codes only, so larger ones must not enter the comparison.
    if (code > 0xFFFF) continue;
    // The mono target renders one bit per pixel, which the bit test below depends on.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
      ADD_FAILURE() << "FreeType cannot load " << code;
      continue;
    }
    FT_GlyphSlot s = face->glyph;
    Glyph g;
    // FreeType gives the advance in 1/64 pixel: 576 becomes 9.
    g.advance = static_cast<int>(s->advance.x >> 6);
    for (unsigned y = 0; y < s->bitmap.rows; y++) {
      // The pitch is signed and may be negative. The cast keeps the product signed; an unsigned y
      // would turn a negative offset into a huge one.
      const uint8_t* row = s->bitmap.buffer + static_cast<long>(y) * s->bitmap.pitch;
      for (unsigned x = 0; x < s->bitmap.width; x++) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5. bitmap_top
        // belongs to row 0 and rows run downwards, so with a top of 9 row 2 lies at 7.
        if ((row[x / 8] >> (7 - x % 8)) & 1) g.ink.push_back({s->bitmap_left + static_cast<int>(x), s->bitmap_top - static_cast<int>(y)});
      }
    }
    // Pixels were collected row by row, which is not the x-first order that the comparison needs.
    std::sort(g.ink.begin(), g.ink.end());
    m[static_cast<unsigned>(code)] = std::move(g);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return m;
}

GlyphMap ModelGlyphs(FONT_DATA* f) {
  GlyphMap m;
  for (unsigned code = 0; code < FONT_NUM_CODES; code++) {
    const CHAR_DATA& c = f->aChar[code];
    // A glyph that the reader failed to enable is therefore reported as missing, and one enabled
    // without need makes the counts differ.
    if (!c.Enabled) continue;
    Glyph g;
    g.advance = c.XDist;
    // Pixels above 0 are ink. With XPos 1 and YPos 9, pixel (0, 1) of the cut bitmap lies at (1,
    // 8), the same scale that FreeTypeGlyphs uses.
    for (int y = 0; y < FONT_GetRows(f, code); y++)
      for (int x = 0; x < c.XSize; x++)
        if (FONT_GetPixel(f, code, x, y) > 0) g.ink.push_back({c.XPos + x, c.YPos - y});
    std::sort(g.ink.begin(), g.ink.end());
    m[code] = g;
  }
  return m;
}

/* The glyphs of the font that the compiled harness prints (see data/font_harness.c). */
GlyphMap HarnessGlyphs(const std::string& out) {
  GlyphMap m;
  std::istringstream in(out);
  std::string line, word;
  std::getline(in, line);
  std::istringstream h(line);
  int v, baseline = 0;
  // The header alternates words and numbers, with two numbers after the fourth word. Only the
  // baseline is kept, so the chain of reads must match the printed fields exactly to arrive at it.
  h >> word >> v >> word >> v >> word >> v >> word >> v >> v >> word >> baseline;
  while (std::getline(in, line)) {
    unsigned code;
    int xs, ys, xp, yp, xd;
    std::istringstream c(line);
    // The code is printed in hexadecimal and the rest in decimal. Without the switch back a width
    // of 10 would be read as 16.
    c >> std::hex >> code >> std::dec >> xs >> ys >> xp >> yp >> xd;
    Glyph g;
    g.advance = xd;
    for (int y = 0; y < ys; y++) {
      // Exactly ys pixel lines follow a character line. They are used up here so that the outer
      // loop finds the next character line.
      std::getline(in, line);
      // yp counts down from the top of the font cell, while the ink is measured up from the
      // baseline: baseline 12, yp 3 and y 0 give 9. Any digit but 0 counts as ink.
      for (int x = 0; x < xs; x++)
        if (line[x] != '0') g.ink.push_back({xp + x, baseline - yp - y});
    }
    std::sort(g.ink.begin(), g.ink.end());
    m[code] = g;
  }
  return m;
}

void ExpectSame(const GlyphMap& want, const GlyphMap& got) {
  // The loop below looks only for wanted codes, so this count is what reveals surplus glyphs in
  // got.
  EXPECT_EQ(want.size(), got.size());
  // Counts glyphs that differ; missing ones are reported singly and not counted here. Only the
  // first five are described in full, which keeps the output readable when a large font goes wrong
  // throughout.
  int bad = 0;
  for (const auto& [code, g] : want) {
    auto it = got.find(code);
    if (it == got.end()) {
      ADD_FAILURE() << std::hex << "code " << code << " missing";
    } else if (!(it->second == g) && ++bad <= 5) {
      ADD_FAILURE() << std::hex << "code " << code << std::dec << "\n want " << Describe(g) << "\n got  "
                    << Describe(it->second);
    }
  }
  EXPECT_EQ(bad, 0);
}

// A failed read gives an empty pointer, which the tests check as the sign of failure.
FontPtr Read(const fs::path& file) { return FontPtr(ReadBDF(file.c_str())); }

fs::path CorpusFile(const std::string& rel) { return fs::path(NUVEL_CORPUS_DIR) / rel; }

TEST(Bdf, CorpusFontsEqualFreeType) {
  for (const char* rel : {"bdf/xorg-misc-misc/4x6.bdf", "bdf/xorg-misc-misc/nil2.bdf", "bdf/terminus/ter-u12n.bdf"}) {
    SCOPED_TRACE(rel);
    FontPtr f = Read(CorpusFile(rel));
    ASSERT_TRUE(f);
    // The extended type gives each character its own size, position and advance, and ModelGlyphs
    // reads all of these.
    EXPECT_EQ(f->Type, FONT_TYPE_EXT);
    EXPECT_EQ(f->Encoding, FONT_ENC_UC16);
    EXPECT_EQ(f->NumGroups, FONT_NUM_GROUPS);
    ExpectSame(FreeTypeGlyphs(CorpusFile(rel)), ModelGlyphs(f.get()));
  }
  /* 4x6: FONTBOUNDINGBOX 4 6 0 -1; every glyph is cut to its ink ('A' is 3 x 5 in a 4 x 6 cell). */
  FontPtr f = Read(CorpusFile("bdf/xorg-misc-misc/4x6.bdf"));
  ASSERT_TRUE(f);
  // The height is that of the bounding box, and the baseline is this height plus the box's y
  // offset: 6 + -1 = 5.
  EXPECT_EQ(f->Height, 6);
  EXPECT_EQ(f->Baseline, 5);
  EXPECT_EQ(f->aChar[0x41].XSize, 3);
  EXPECT_EQ(f->aChar[0x41].YSize, 5);
}

TEST(Bdf, ConvertedFontsEqualFreeType) {
  TempDir t;
  std::string dejavu = FcMatchFile("DejaVu Sans");
  ASSERT_FALSE(dejavu.empty());
  for (int size : {7, 12, 17, 32}) {
    SCOPED_TRACE(size);
    fs::path bdf = t / ("dv" + std::to_string(size) + ".bdf");
    // At 72 dpi one point is one pixel, so the sizes of the loop are pixel sizes.
    RunResult r = Exec({"otf2bdf", "-p", std::to_string(size), "-r", "72", "-o", bdf.string(), dejavu});
    // Success is judged by the file that was written, not by the exit code of the tool.
    ASSERT_TRUE(fs::exists(bdf)) << "otf2bdf (Debian package otf2bdf) failed: " << r.err;
    FontPtr f = Read(bdf);
    ASSERT_TRUE(f) << ERR_GetLastError();
    ExpectSame(FreeTypeGlyphs(bdf), ModelGlyphs(f.get()));
  }
}

TEST(Bdf, UnifontEqualsFreeType) {
  /* Unifont: some 57,000 glyphs of 8 or 16 x 16, through pcf2bdf. */
  TempDir t;
  fs::path uni = t / "unifont.bdf";
  RunResult r = Exec({"pcf2bdf", "-o", uni.string(), "/usr/share/fonts/X11/misc/unifont.pcf.gz"});
  ASSERT_EQ(r.exitCode, 0) << "pcf2bdf of xfonts-unifont failed: " << r.err;
  FontPtr f = Read(uni);
  ASSERT_TRUE(f);
  GlyphMap ft = FreeTypeGlyphs(uni);
  // Two nearly empty maps would also be equal, so the count makes sure that the conversion
  // delivered the large font.
  EXPECT_GT(ft.size(), 50000u);
  ExpectSame(ft, ModelGlyphs(f.get()));
}

void WriteGzip(const fs::path& from, const fs::path& to) {
  std::string s = ReadText(from);
  gzFile z = gzopen(to.c_str(), "wb");
  // A failed ASSERT leaves only this helper, which must return void for it; the calling test goes
  // on.
  ASSERT_NE(z, nullptr);
  // gzwrite returns the number of uncompressed bytes taken, so it is compared with the length of
  // the text.
  ASSERT_EQ(gzwrite(z, s.data(), static_cast<unsigned>(s.size())), static_cast<int>(s.size()));
  // Closing writes out what zlib still holds; without it the file would end too early.
  gzclose(z);
}

TEST(Bdf, CommandLineWritesCThatCompilesToFreeTypesGlyphs) {
  TempDir t;
  struct Case {
    const char* rel;
    // The name of the copy and also the word on the command line. The second case checks that
    // upper case and an added .gz are still recognised as BDF input.
    const char* arg;
    bool gzip;
  } cases[] = {{"bdf/terminus/ter-u12n.bdf", "Ter.bdf", false}, {"bdf/xorg-misc-misc/4x6.bdf", "misc.BDF.gz", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel);
    if (c.gzip) WriteGzip(CorpusFile(c.rel), t / c.arg);
    else fs::copy_file(CorpusFile(c.rel), t / c.arg);
    // The program runs inside the temporary folder, so the relative input name, font.c and
    // Glyvex.err all refer to that folder.
    RunResult r = Exec({Program("glyvex").string(), c.arg, "-saveasfont.c,C", "-exit"}, t.path());
    ASSERT_EQ(r.exitCode, 0) << r.err << ReadText(t / "Glyvex.err");
    bool ok = false;
    // The written font is named GUI_Font plus the stem of the file name, here "font", and the
    // harness is told this name through the macro FONT.
    std::string msg = CompileC({t / "font.c", Source("glyvex/tests/data/font_harness.c")}, t / "harness",
                               {"FONT=GUI_Fontfont"}, &ok);
    ASSERT_TRUE(ok) << msg;
    RunResult h = Exec({(t / "harness").string()});
    ASSERT_EQ(h.exitCode, 0);
    ExpectSame(FreeTypeGlyphs(CorpusFile(c.rel)), HarnessGlyphs(h.out));
    // The next case writes the same name. Removing the file makes sure that it cannot compile the
    // font of this case by mistake.
    fs::remove(t / "font.c");
  }
}

FontPtr Parse(const std::string& text, std::string* pMsg = nullptr) {
  char msg[400];
  // The length is passed along with the text, and a failure is described in the caller's buffer,
  // so format errors can be tested without any file.
  FONT_DATA* f = BDF_Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), msg, sizeof msg);
  if (pMsg) *pMsg = msg;
  return FontPtr(f);
}

/* The rows of a character: '#' ink, '.' background. */
std::vector<std::string> Rows(FONT_DATA* f, unsigned code) {
  // Strings are exactly XSize long and one is made per row, so comparing them checks the trimmed
  // size as well as the pixels.
  std::vector<std::string> v;
  for (int y = 0; y < FONT_GetRows(f, code); y++) {
    std::string s;
    for (int x = 0; x < f->aChar[code].XSize; x++) s += FONT_GetPixel(f, code, x, y) > 0 ? '#' : '.';
    v.push_back(s);
  }
  return v;
}

std::string Font(const std::string& glyphs, int chars, const std::string& fbb = "8 16 0 -4") {
  // The header must stay at seven lines, because the expected error messages name line numbers.
  // The glyph count is a separate parameter so that a test can announce a wrong one. The default
  // box gives height 16 and baseline 16 - 4 = 12.
  return "STARTFONT 2.1\nCOMMENT hand made\nFONTBOUNDINGBOX " + fbb + "\nSTARTPROPERTIES 1\nFONT_ASCENT 12\nENDPROPERTIES\nCHARS " +
         std::to_string(chars) + "\n" + glyphs + "ENDFONT\n";
}

std::string Char(int enc, const std::string& bbx, const std::vector<std::string>& rows, int dwidth = 9) {
  // Six lines come before the bitmap rows. The rows are not checked against bbx, which lets a test
  // write a glyph that contradicts its own box.
  std::string s = "STARTCHAR c\nENCODING " + std::to_string(enc) + "\nSWIDTH 500 0\nDWIDTH " + std::to_string(dwidth) +
                  " 0\nBBX " + bbx + "\nBITMAP\n";
  for (const auto& r : rows) s += r + "\n";
  return s + "ENDCHAR\n";
}

TEST(Bdf, FormatRulesAndDecisions) {
  /* The font cell, and a glyph cut to its ink: rows 3-12, columns 1-5 of an 8 x 16 box. */
  std::vector<std::string> rows(16, "00");
  // 7C is 01111100 and sets columns 1 to 5; 44 is 01000100 and sets columns 1 and 5. Together they
  // draw a hollow rectangle with blank space on all four sides.
  for (int y = 3; y <= 12; y++) rows[y] = y == 3 || y == 12 ? "7C" : "44";
  FontPtr f = Parse(Font(Char(0x41, "8 16 0 -4", rows), 1));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Height, 16);
  EXPECT_EQ(f->Baseline, 12);
  // This stays at the 8 columns of the box, although the glyph itself shrinks to 5.
  EXPECT_EQ(f->MaxWidth, 8);
  const CHAR_DATA& a = f->aChar[0x41];
  EXPECT_EQ(a.XSize, 5);
  EXPECT_EQ(a.YSize, 10);
  // Cutting must not move the ink. One blank column on the left raises XPos from 0 to 1, and three
  // blank rows lower the top from 12 to 9.
  EXPECT_EQ(a.XPos, 1);
  EXPECT_EQ(a.YPos, 9);
  EXPECT_EQ(a.XDist, 9);
  EXPECT_TRUE(a.Enabled && a.Loaded && a.Available);
  EXPECT_EQ(Rows(f.get(), 0x41)[0], "#####");
  EXPECT_EQ(Rows(f.get(), 0x41)[1], "#...#");

  /* "F0" in a glyph 3 wide sets pixels 0-2 only; lower-case digits; tab, CR and ',' separate
     fields; blank glyphs (BBX 0 0, and a zero side) become 1 x 1 and keep their advance;
     ENCODING -1 and codes above 0xFFFF count toward CHARS but are not kept; a repeated
     ENCODING replaces the earlier glyph. */
  std::string glyphs = Char(0x42, "3 1 0 0", {"F0"}) + Char(0x43, "8 2 0 0", {"ff", "a5"}) +
                       "STARTCHAR tabs\r\nENCODING\t68\r\nDWIDTH\t4\t0\r\nBBX\t2,2,\t1,\t-1\r\nBITMAP\r\n40\r\n80\r\nENDCHAR\r\n" +
                       Char(0x20, "0 0 0 0", {}, 5) + Char(0x21, "4 0 0 0", {}, 6) + Char(0x22, "0 2 0 0", {"", ""}, 7) +
                       Char(-1, "2 2 0 0", {"C0", "C0"}) + Char(0x10000, "2 2 0 0", {"C0", "C0"}) +
                       Char(0x45, "1 1 0 0", {"80"}) + Char(0x45, "2 1 0 0", {"40"}, 3);
  // All ten glyphs count toward CHARS, but seven remain: two have codes that are not kept and one
  // is replaced.
  f = Parse(Font(glyphs, 10));
  ASSERT_TRUE(f);
  EXPECT_EQ(Rows(f.get(), 0x42), std::vector<std::string>{"###"});
  EXPECT_EQ(Rows(f.get(), 0x43), (std::vector<std::string>{"########", "#.#..#.#"}));
  EXPECT_EQ(Rows(f.get(), 0x44), (std::vector<std::string>{".#", "#."}));
  // The ink fills its 2 x 2 box, so nothing is cut: XPos is the x offset 1, and YPos is the y
  // offset plus the height, -1 + 2 = 1.
  EXPECT_EQ(f->aChar[0x44].XPos, 1);
  EXPECT_EQ(f->aChar[0x44].YPos, 1);
  EXPECT_EQ(f->aChar[0x44].XDist, 4);
  for (unsigned code : {0x20u, 0x21u, 0x22u}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Rows(f.get(), code), std::vector<std::string>{"."});
    EXPECT_TRUE(f->aChar[code].Enabled);
  }
  EXPECT_EQ(f->aChar[0x20].XDist, 5);
  EXPECT_EQ(f->aChar[0x22].XDist, 7);
  // The later glyph has its pixel in column 1, so it is cut to one column with XPos 1. The earlier
  // one would have left XPos 0 and advance 9.
  EXPECT_EQ(Rows(f.get(), 0x45), std::vector<std::string>{"#"});
  EXPECT_EQ(f->aChar[0x45].XPos, 1);
  EXPECT_EQ(f->aChar[0x45].XDist, 3);
  RANGE_LIST l = FONT_GetRanges(f.get());
  EXPECT_EQ(l.NumChars, 7);  /* 20-22, 42-45 */
  FONT_FreeRanges(&l);
}

// Filled by the status callback, whose lambda captures nothing and therefore needs a variable
// outside the test.
std::vector<std::string> g_status;

TEST(Bdf, ProgressInTheStatusBar) {
  TempDir t;
  std::string glyphs;
  for (int i = 0; i < 41; i++) glyphs += Char(0x100 + i, "1 1 0 0", {"80"});
  std::string text = Font(glyphs, 41);
  WriteBytes(t / "p.bdf", std::vector<uint8_t>(text.begin(), text.end()));
  g_status.clear();
  FONT_pfStatus = [](const char* s) { g_status.push_back(s); };
  FontPtr f = Read(t / "p.bdf");
  // Taken back before the first ASSERT, which could leave the test with the callback still set.
  FONT_pfStatus = nullptr;
  ASSERT_TRUE(f);
  // The values fit a message for every 20 glyphs, rounded down: 20 of 41 is 48%, 40 of 41 is 97%.
  EXPECT_EQ(g_status, (std::vector<std::string>{"Reading characters, 0% done.", "Reading characters, 48% done.",
                                                "Reading characters, 97% done.", "Ready"}));
}

TEST(Bdf, BadInputFailsNamingTheLine) {
  const std::string good = Char(0x41, "2 2 0 0", {"C0", "40"});
  /* Lines of the hand-made font: 1-7 header up to CHARS, the glyph from 8 (BITMAP at 13). */
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {Font(Char(0x41, "2 2 0 0", {"C0", "40"}).substr(0, good.size() - 8), 1), "Line 16: ENDCHAR expected"},
      {Font(Char(0x41, "2 2 0 0", {"C0"}), 1), "Line 15: the bitmap has 1 rows, BBX says 2"},
      {Font(Char(0x41, "2 2 0 0", {"C0", "40", "80"}), 1), "Line 16: the bitmap has more rows than BBX says (2)"},
      {Font(Char(0x41, "2 2 0 0", {"C0", "4G"}), 1), "Line 15: not a hexadecimal bitmap row"},
      {Font(good, 2), "Line 17: ENDFONT before the last glyph that CHARS announces"},
      {Font(good + good, 1), "Line 17: more glyphs than CHARS announces (1)"},
      {Font(good, 1).substr(0, Font(good, 1).size() - 8), "Line 16: ENDFONT expected"},
      {Font("STARTCHAR x\nENCODING 65\nDWIDTH 2 0\nBITMAP\nENDCHAR\n", 1), "Line 11: BITMAP before ENCODING, DWIDTH and BBX"},
      {Font(Char(0x41, "2 -2 0 0", {}), 1), "Line 12: negative BBX size 2 x -2"},
      {Font(Char(0x41, "1025 1 0 0", {"00"}), 1), "Line 12: BBX size 1025 x 1 exceeds 1024"},
      {Font(Char(0x41, "2 x 0 0", {}), 1), "Line 12: BBX: number 2 missing or malformed"},
      {Font(good, 1, "8 0 0 0"), "Line 3: font height 0 (FONTBOUNDINGBOX) is below 1"},
      {"STARTFONT 2.1\nCHARS 1\nFONTBOUNDINGBOX 8 8 0 0\n", "Line 2: CHARS before FONTBOUNDINGBOX"},
      {"STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\n", "Line 2: end of file before CHARS"},
      {"", "Line 0: end of file before CHARS"},
      {Font("STARTCHAR x\nENCODING 65\n", 1), "Line 10: BITMAP expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string msg;
    EXPECT_FALSE(Parse(c.text, &msg));
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
}

std::string g_box;

TEST(Bdf, FileFailuresKeepTheCurrentFont) {
  TempDir t;
  ERR_SetMessageBox([](const char* s) { g_box = s; });
  // The error count runs on through all tests, so only the difference can be checked.
  unsigned before = ERR_GetCount();
  LogClear();
  // A log with content is needed to tell whether a read has kept it or started a new one.
  LogAdd("* an edit of the current font");
  EXPECT_FALSE(Read(t / "missing.bdf"));
  EXPECT_EQ(ERR_GetCount(), before + 1);
  EXPECT_EQ(g_box, "Could not open file! \"" + (t / "missing.bdf").string() + "\": No such file or directory");
  EXPECT_STRNE(LogGet(), "");  /* the current font's edit log stays */
  /* A 5 GB (sparse) file is refused before it is read. */
  int fd = open((t / "huge.bdf").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Extending the empty file sets its size without storing data. The LL suffix matters: 5 << 30
  // does not fit in an int.
  ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);
  close(fd);
  EXPECT_FALSE(Read(t / "huge.bdf"));
  EXPECT_EQ(g_box, "Could not create font! \"" + (t / "huge.bdf").string() + "\": the file is larger than 1024 MB");
  /* Truncated gzip data fails on the missing end of the text. */
  fs::copy_file(CorpusFile("bdf/xorg-misc-misc/4x6.bdf"), t / "a.bdf");
  WriteGzip(t / "a.bdf", t / "a.bdf.gz");
  std::string gz = ReadText(t / "a.bdf.gz");
  WriteBytes(t / "cut.bdf.gz", std::vector<uint8_t>(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2)));
  EXPECT_FALSE(Read(t / "cut.bdf.gz"));
  EXPECT_NE(g_box.find("unexpected end of file"), std::string::npos) << g_box;
  // Three reads have failed by now, and the log entry must have outlived all of them.
  EXPECT_STRNE(LogGet(), "");
  EXPECT_TRUE(Read(t / "a.bdf.gz"));
  EXPECT_STREQ(LogGet(), "");  /* a font read starts a new log */
  // Later tests must not report into g_box.
  ERR_SetMessageBox(nullptr);

  /* On the command line the font already loaded stays; the error names the line. */
  WriteBytes(t / "bad.bdf", {'C', 'H', 'A', 'R', 'S', ' ', '1', '\n'});
  // The command line also takes '/' as the start of an option, so the absolute path of the
  // temporary folder would not be read as a file name. A relative path avoids this.
  std::string create = "-createDejaVu Sans,REGULAR,12,EXT,UC16", bad = fs::relative(t / "bad.bdf").string();
  // Clears the font and the errors that earlier tests in this process may have left behind.
  CMDLINE_Reset();
  ERR_Reset();
  ERR_SetErrorFileName((t / "Glyvex.err").c_str());
  char* args[] = {create.data(), bad.data()};
  CMDLINE_Execute(2, args);
  ERR_Close();
  EXPECT_NE(ReadText(t / "Glyvex.err").find("Could not create font! \"" + bad + "\": Line 1: CHARS before FONTBOUNDINGBOX"),
            std::string::npos);
  ERR_SetErrorFileName("Glyvex.err");
  ASSERT_NE(CMDLINE_pFont, nullptr);
  EXPECT_EQ(CMDLINE_pFont->Type, FONT_TYPE_EXT);
  // The created font has no file name, so an empty one shows that the failed read has not replaced
  // it.
  EXPECT_EQ(CMDLINE_pFont->acFileName[0], 0);
  EXPECT_NE(CMDLINE_pFont->aChar[0x41].Available, 0);
  CMDLINE_Reset();
  ERR_Reset();
}

/* Trimming as the edit commands do it, step by step on the current character. */
void TrimStepwise(FONT_DATA* f, unsigned code) {
  CHAR_DATA* c = &f->aChar[code];
  // The advance is put back at the end, because trimming has to leave it alone whatever the edit
  // commands do to it.
  int xdist = c->XDist;
  // EDIT_Execute is given no character code and works on the current character.
  FONT_SetCurrentChar(f, code);
  auto rowEmpty = [&](int y) {
    for (int x = 0; x < c->XSize; x++)
      if (FONT_GetPixel(f, code, x, y)) return false;
    return true;
  };
  auto colEmpty = [&](int x) {
    for (int y = 0; y < FONT_GetRows(f, code); y++)
      if (FONT_GetPixel(f, code, x, y)) return false;
    return true;
  };
  while (FONT_GetRows(f, code) >= 2 && rowEmpty(FONT_GetRows(f, code) - 1)) EDIT_Execute(f, EDIT_CMD_DELETE_BOTTOM);
  while (c->XSize >= 2 && colEmpty(c->XSize - 1)) EDIT_Execute(f, EDIT_CMD_DELETE_RIGHT);
  while (FONT_GetRows(f, code) >= 2 && rowEmpty(0)) EDIT_Execute(f, EDIT_CMD_DELETE_TOP);
  // Bottom and right were cut first, so a wholly blank glyph is already 1 x 1 here and keeps its
  // position. The lower limit of 2 stops a glyph from vanishing.
  while (c->XSize >= 2 && colEmpty(0)) {
    EDIT_Execute(f, EDIT_CMD_DELETE_LEFT);
    // Deleting the left column shifts the others by one, so XPos takes up the step and the ink
    // stays in place.
    c->XPos++;
  }
  c->XDist = xdist;
}

TEST(Bdf, OneStepTrimEqualsTheEditCommands) {
  // The shapes put ink in the middle, at corners and at the edges, or have none, with widths
  // beyond 8 and 16 columns. In the sixth, ink in columns 5 and 14 leaves a width of 10, and XPos
  // goes from -2 to 3.
  const std::vector<std::vector<std::string>> glyphs = {
      {"........", "..#.....", "........"},
      {"........", "........"},
      {"#"},
      {"."},
      {"#.......#", ".........", "........#"},
      {".................", "..............#..", ".....#...........", "................."},
      {"...", "...", "..#"},
      {"#..", "...", "..."},
      {"..........##......", "..........##......"},
  };
  for (size_t i = 0; i < glyphs.size(); i++) {
    SCOPED_TRACE(i);
    // Two fonts with identical content, so that both ways of trimming start from the same state.
    FontPtr a(FONT_Create()), b(FONT_Create());
    for (FONT_DATA* f : {a.get(), b.get()}) {
      f->Type = FONT_TYPE_EXT;
      f->NumGroups = FONT_NUM_GROUPS;
      f->Height = 20;
      f->Baseline = 15;
      const auto& g = glyphs[i];
      int w = static_cast<int>(g[0].size()), h = static_cast<int>(g.size());
      ASSERT_EQ(FONT_AllocChar(f, 0x41, w, h), 0);
      CHAR_DATA& c = f->aChar[0x41];
      c.YSize = h;
      // Positions other than 0 show that trimming adds to the old position instead of setting a
      // new one.
      c.XPos = -2;
      c.YPos = 10;
      c.XDist = 7;
      c.Loaded = c.Available = 1;
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
          if (g[y][x] == '#') FONT_SetPixel(f, 0x41, x, y, 1);
    }
    BDF_TrimGlyph(a.get(), 0x41);
    TrimStepwise(b.get(), 0x41);
    const CHAR_DATA &ca = a->aChar[0x41], &cb = b->aChar[0x41];
    EXPECT_EQ(Rows(a.get(), 0x41), Rows(b.get(), 0x41));
    EXPECT_EQ(ca.XSize, cb.XSize);
    EXPECT_EQ(ca.YSize, cb.YSize);
    EXPECT_EQ(ca.XPos, cb.XPos);
    EXPECT_EQ(ca.YPos, cb.YPos);
    // Equality of both results would not be enough here: the advance must also still be the one
    // set above.
    EXPECT_EQ(ca.XDist, 7);
    EXPECT_EQ(cb.XDist, 7);
  }
}

}  // namespace
