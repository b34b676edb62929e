/*
 * Ranges and pattern files: the decoding of pattern bytes in every encoding, the bytes Glyvex
 * writes (the example of the format, and Shift-JIS bytes that read back), the message about
 * codes the font lacks, and -readpattern through the real program: the ranges of the C file
 * equal the pattern's characters that FreeType finds in the face.
 */
#include "ERR.h"
#include "FONT.h"
#include "RANGES.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <regex>
#include <set>

using namespace gxtest;

namespace {

struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

std::vector<uint32_t> Decode(const std::vector<uint8_t>& b, int enc) {
  std::vector<uint32_t> v;
  RANGES_DecodePattern(b.data(), b.size(), enc, &v);
  return v;
}

TEST(Pattern, DecodingInEveryEncoding) {
  using B = std::vector<uint8_t>;
  using C = std::vector<uint32_t>;
  struct Case {
    const char* what;
    B bytes;
    int enc;
    C codes;
  } cases[] = {
      {"UTF-16 LE with mark", {0xFF, 0xFE, 'A', 0, 'B', 0, 'C', 0}, FONT_ENC_UC16, {0x41, 0x42, 0x43}},
      {"UTF-16 LE without mark keeps its first unit", {'A', 0, 'B', 0, 'C', 0}, FONT_ENC_UC16, {0x41, 0x42, 0x43}},
      {"UTF-16 BE", {0xFE, 0xFF, 0, 'A', 0x30, 0x42, 0x04, 0x14}, FONT_ENC_UC16, {0x41, 0x3042, 0x414}},
      {"UTF-16 line breaks and tabs", {0xFF, 0xFE, 'A', 0, 0x0D, 0, 0x0A, 0, 0x09, 0, 0xE9, 0}, FONT_ENC_ISO8859, {0x41, 0xE9}},
      {"UTF-16 surrogate pair", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 'x', 0}, FONT_ENC_UC16, {0x1F600, 0x78}},
      {"UTF-8 with mark", {0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9}, FONT_ENC_UC16, {0x41, 0xE9}},
      {"UTF-8 without mark", {'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, '\r', '\n', 0xF0, 0x9F, 0x98, 0x80}, FONT_ENC_UC16,
       {0x41, 0xE9, 0x20AC, 0x1F600}},
      {"ASCII is UTF-8", {'a', 'b', '\n'}, FONT_ENC_ISO8859, {0x61, 0x62}},
      {"invalid UTF-8 is UTF-16 LE", {0xC3, 0x28, 'A', 0xC3}, FONT_ENC_UC16, {0x28C3, 0xC341}},
      {"overlong UTF-8 is UTF-16 LE", {0xC0, 0xAF}, FONT_ENC_UC16, {0xAFC0}},
      {"one odd byte", {0xFF}, FONT_ENC_UC16, {}},
      {"empty", {}, FONT_ENC_UC16, {}},
      {"JIS bytes", {'A', 0xB1, 0x82, 0xA0, '\r', '\n', 0x88, 0x9F}, FONT_ENC_JIS, {0x41, 0xB1, 0x82A0, 0x889F}},
      {"JIS lead byte at the end", {'A', 0x82}, FONT_ENC_JIS, {0x41}},
      {"JIS ignores marks", {0xFF, 0xFE}, FONT_ENC_JIS, {0xFFFE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.bytes, c.enc), c.codes);
  }
}

FontPtr MakeFont(int enc, const std::vector<unsigned>& available) {
  FontPtr f(FONT_Create());
  f->Type = FONT_TYPE_STD;
  f->Encoding = enc;
  f->Height = 4;
  f->NumGroups = FONT_NUM_GROUPS;
  f->HasUnicodeMap = 1;
  for (unsigned c : available) f->aChar[c].Available = 1;
  return f;
}

std::vector<uint8_t> Bytes(const fs::path& p) {
  std::string s = ReadText(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::set<unsigned> Enabled(FONT_DATA* f) {
  std::set<unsigned> s;
  for (unsigned c = 0; c < FONT_NUM_CODES; c++)
    if (f->aChar[c].Enabled) s.insert(c);
  return s;
}

std::string g_box;

TEST(Pattern, SaveAndReadBack) {
  TempDir t;
  FontPtr f = MakeFont(FONT_ENC_UC16, {0x41, 0x42, 0x61});
  ApplyRange(f.get(), 1, 0x41, 0x42);
  FONT_EnableChar(f.get(), 0x61, 1);
  LogClear();
  ASSERT_EQ(SavePattern(f.get(), (t / "p.txt").c_str()), 0);
  EXPECT_EQ(Bytes(t / "p.txt"), (std::vector<uint8_t>{0xFF, 0xFE, 0x41, 0, 0x42, 0, 0x0D, 0, 0x0A, 0, 0x61, 0}));
  std::string log = std::string("* Save pattern file: ") + (t / "p.txt").c_str();
  EXPECT_EQ(std::string(LogGet()), log + std::string(69 - log.size(), ' ') + "*\r\n");
  DisableAllChars(f.get());
  EXPECT_TRUE(Enabled(f.get()).empty());
  ASSERT_EQ(ReadPattern(f.get(), (t / "p.txt").c_str()), 0);
  EXPECT_EQ(Enabled(f.get()), (std::set<unsigned>{0x41, 0x42, 0x61}));

  /* JIS fonts are saved as Shift-JIS bytes with CR LF bytes, and read back. */
  FontPtr j = MakeFont(FONT_ENC_JIS, {0x41, 0xB1, 0x82A0, 0x82A2});
  for (unsigned c : {0x41u, 0xB1u, 0x82A0u, 0x82A2u}) FONT_EnableChar(j.get(), c, 1);
  ASSERT_EQ(SavePattern(j.get(), (t / "j.txt").c_str()), 0);
  EXPECT_EQ(Bytes(t / "j.txt"), (std::vector<uint8_t>{0x41, 0x0D, 0x0A, 0xB1, 0x0D, 0x0A, 0x82, 0xA0, 0x82, 0xA2}));
  DisableAllChars(j.get());
  ASSERT_EQ(ReadPattern(j.get(), (t / "j.txt").c_str()), 0);
  EXPECT_EQ(Enabled(j.get()), (std::set<unsigned>{0x41, 0xB1, 0x82A0, 0x82A2}));

  /* A file that cannot be written leaves nothing behind. */
  EXPECT_EQ(SavePattern(f.get(), (t / "no" / "p.txt").c_str()), 1);
}

TEST(Pattern, CodesTheFontLacksAreListed) {
  TempDir t;
  FontPtr f = MakeFont(FONT_ENC_UC16, {0x41});
  ERR_SetMessageBox([](const char* s) { g_box = s; });
  /* Twelve missing codes (one twice): ten on the first line, two on the second. */
  std::vector<uint8_t> b = {0xFF, 0xFE, 0x41, 0};
  for (unsigned c = 0x3041; c <= 0x304C; c++) b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  b.insert(b.end(), {0x41, 0x30});
  WriteBytes(t / "m.txt", b);
  g_box.clear();
  LogClear();
  ASSERT_EQ(ReadPattern(f.get(), (t / "m.txt").c_str()), 0);
  EXPECT_EQ(g_box,
            "The following character codes found in the pattern file\r\nare not part of the current font:\r\n"
            "\r\n3041, 3042, 3043, 3044, 3045, 3046, 3047, 3048, 3049, 304A"
            "\r\n304B, 304C");
  EXPECT_EQ(Enabled(f.get()), std::set<unsigned>{0x41});
  EXPECT_EQ(std::string(LogGet()).substr(0, 21), "* Read pattern file: ");
  /* A long list stops after 960 characters with "...". */
  b = {0xFF, 0xFE};
  for (unsigned c = 0x4E00; c < 0x4F00; c++) b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  WriteBytes(t / "long.txt", b);
  ASSERT_EQ(ReadPattern(f.get(), (t / "long.txt").c_str()), 0);
  EXPECT_GT(g_box.size(), 960u);
  EXPECT_LT(g_box.size(), 980u);
  EXPECT_EQ(g_box.substr(g_box.size() - 3), "...");
  g_box.clear();
  EXPECT_EQ(ReadPattern(f.get(), (t / "none.txt").c_str()), 1);
  EXPECT_EQ(g_box, "Could not open file! \"" + (t / "none.txt").string() + "\": No such file or directory");
  ERR_SetMessageBox(nullptr);
}

/* The ranges of a written C font as a set of codes. */
std::set<unsigned> CRanges(const std::string& c) {
  std::set<unsigned> s;
  std::regex r("0x([0-9A-F]{4}) /\\* first character \\*/\r\n  ,0x([0-9A-F]{4}) /\\* last character");
  for (auto it = std::sregex_iterator(c.begin(), c.end(), r); it != std::sregex_iterator(); ++it) {
    unsigned a = std::stoul((*it)[1], nullptr, 16), b = std::stoul((*it)[2], nullptr, 16);
    for (unsigned k = a; k <= b; k++) s.insert(k);
  }
  return s;
}

TEST(Pattern, ReadPatternOnTheCommandLine) {
  TempDir t;
  /* A UTF-8 text of Latin, Greek, Cyrillic and CJK letters (DejaVu Sans has no CJK). */
  const std::string text = "Hello, wörld!\nΑλφα βήτα — кириллица\n中文 €\n";
  WriteBytes(t / "p.txt", std::vector<uint8_t>(text.begin(), text.end()));
  std::string dejavu = FcMatchFile("DejaVu Sans");
  ASSERT_FALSE(dejavu.empty());
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, dejavu.c_str(), 0, &face), 0);
  std::vector<uint32_t> codes;
  RANGES_DecodePattern(reinterpret_cast<const uint8_t*>(text.data()), text.size(), FONT_ENC_UC16, &codes);
  std::set<unsigned> want, lacking;
  for (uint32_t c : codes) (FT_Get_Char_Index(face, c) ? want : lacking).insert(c);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ASSERT_EQ(lacking, (std::set<unsigned>{0x4E2D, 0x6587}));
  RunResult r = Exec({Program("glyvex").string(), "-createDejaVu Sans,REGULAR,14,EXT,UC16", "-enable0-FFFF,0",
                      "-readpatternp.txt", "-saveasp.c,C", "-exit"},
                     t.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  /* The lacking codes are a note on the console, not an error: the font is still saved. */
  EXPECT_NE(r.out.find("\r\n4E2D, 6587"), std::string::npos) << r.out;
  std::string c = ReadText(t / "p.c");
  EXPECT_EQ(CRanges(c), want);
  EXPECT_NE(c.find("* Read pattern file: p.txt"), std::string::npos);
}

}  // namespace
