/*
 * Fonts generated from a font file instead of an installed face: a TrueType file copied where
 * fontconfig does not look (the child programs even run with an empty fontconfig setup), and
 * a BDF bitmap font. Checked against FreeType rendering the same file and against the BDF's
 * own bitmaps.
 */
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using namespace gxtest;

namespace {

struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

FontPtr FromFile(const fs::path& file, int height, int type, int weight = 400, int italic = 0) {
  SYSFONT_LOGFONT lf = {};
  lf.Height = height;
  lf.Weight = weight;
  lf.Italic = uint8_t(italic);
  lf.CharSet = 1;
  return FontPtr(GEN_CreateFont(&lf, type, FONT_ENC_UC16, FONT_AA_OS, file.c_str()));
}

int Ink(FONT_DATA* f, unsigned code) {
  FONT_LoadChar(f, code);
  int n = 0;
  for (int y = 0; y < FONT_GetRows(f, code); y++)
    for (int x = 0; x < f->aChar[code].XSize; x++) n += FONT_GetPixel(f, code, x, y) != 0;
  return n;
}

/* The glyph rows of a BDF file by code (each row a string of '0'/'1'), read plainly. */
std::map<unsigned, std::vector<std::string>> BdfGlyphs(const fs::path& file) {
  std::map<unsigned, std::vector<std::string>> m;
  std::ifstream in(file);
  std::string line;
  long code = -1;
  bool bitmap = false;
  while (std::getline(in, line)) {
    if (line.rfind("ENCODING ", 0) == 0) code = std::stol(line.substr(9));
    else if (line == "BITMAP") bitmap = true;
    else if (line == "ENDCHAR") bitmap = false;
    else if (bitmap && code >= 0) {
      unsigned v = unsigned(std::stoul(line, nullptr, 16));
      std::string bits;
      for (int b = int(line.size()) * 4 - 1; b >= 0; b--) bits += ((v >> b) & 1) ? '1' : '0';
      m[unsigned(code)].push_back(bits);
    }
  }
  return m;
}

const fs::path kTtf = FcMatchFile("DejaVu Sans");

}  // namespace

TEST(FontFile, TrueTypeFileEqualsFreeTypeWithoutFontconfig) {
  TempDir d;
  fs::copy_file(kTtf, d / "Private Sans.ttf");
  auto f = FromFile(d / "Private Sans.ttf", 16, FONT_TYPE_STD);
  ASSERT_TRUE(f);
  EXPECT_STREQ(f->LogFont.FaceName, "DejaVu Sans");  // named by the file's family
  RefFont ref((d / "Private Sans.ttf").string(), 16);
  ASSERT_TRUE(ref.ok());
  for (unsigned code = 0x21; code <= 0x7E; code++) {
    FONT_LoadChar(f.get(), code);
    RefGlyph g;
    ASSERT_TRUE(ref.Render(code, true, &g));
    ASSERT_EQ(f->aChar[code].XSize, g.advance) << std::hex << code;
    for (int y = 0; y < 16; y++) {
      for (int x = 0; x < g.advance; x++) {
        int gx = x - g.left, gy = y - (ref.ascent - g.top);
        int v = gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows ? g.px[size_t(gy * g.width + gx)] : 0;
        ASSERT_EQ(FONT_GetPixel(f.get(), code, x, y), v) << std::hex << code << std::dec << " " << x << "," << y;
      }
    }
  }
  // Weight and slant the regular file does not have are synthesised, as for installed faces.
  auto bold = FromFile(d / "Private Sans.ttf", 16, FONT_TYPE_STD, 700);
  auto italic = FromFile(d / "Private Sans.ttf", 16, FONT_TYPE_STD, 400, 1);
  ASSERT_TRUE(bold && italic);
  for (unsigned code : {'H', 'o', 'W'}) {
    EXPECT_GT(Ink(bold.get(), code), Ink(f.get(), code) + 4) << char(code);
    FONT_LoadChar(italic.get(), code);
    FONT_LoadChar(f.get(), code);
    bool differs = false;
    for (int y = 0; y < 16 && !differs; y++)
      for (int x = 0; x < f->aChar[code].XSize; x++)
        differs |= FONT_GetPixel(italic.get(), code, x, y) != FONT_GetPixel(f.get(), code, x, y);
    EXPECT_TRUE(differs) << "slanted " << char(code);
  }

  // The program: a file path works with no installed face known; a face name then fails.
  fs::path empty = d / "fonts.conf";
  std::ofstream(empty) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n";
  std::vector<std::string> env = {"FONTCONFIG_FILE=" + empty.string()};
  auto r = Exec({Program("glyvex").string(), "-create" + (d / "Private Sans.ttf").string() + ",REGULAR,16,EXT,UC16",
                 "-enable0-FFFF,0", "-enable41-5A,1", "-saveasfile.c,C", "-exit"}, d.path(), env);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadText(d / "file.c").find("GUI_FONT"), std::string::npos);
  r = Exec({Program("glyvex").string(), "-createDejaVu Sans,REGULAR,16,EXT,UC16", "-exit"}, d.path(), env);
  EXPECT_EQ(r.exitCode, 1);
  r = Exec({Program("glyvex").string(), "-create" + (d / "missing.ttf").string() + ",REGULAR,16,EXT,UC16", "-exit"},
           d.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Font file not found: " + (d / "missing.ttf").string()), std::string::npos) << r.err;
}

TEST(FontFile, BdfFileGivesItsOwnBitmaps) {
  fs::path bdf = Source("testdata/bdf/xorg-misc-misc/6x13.bdf");
  auto f = FromFile(bdf, 13, FONT_TYPE_STD);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Height, 13);
  auto glyphs = BdfGlyphs(bdf);
  for (unsigned code : {unsigned('A'), unsigned('g'), unsigned('W'), unsigned('0'), unsigned('@'), 0xE9u, 0x3A9u, 0x416u}) {
    ASSERT_TRUE(f->aChar[code].Available) << std::hex << code;
    FONT_LoadChar(f.get(), code);
    const auto& rows = glyphs.at(code);
    ASSERT_EQ(rows.size(), 13u);
    ASSERT_EQ(f->aChar[code].XSize, 6);
    for (int y = 0; y < 13; y++)
      for (int x = 0; x < 6; x++)
        ASSERT_EQ(FONT_GetPixel(f.get(), code, x, y), rows[size_t(y)][size_t(x)] == '1' ? 1 : 0)
            << std::hex << code << std::dec << " " << x << "," << y;
  }
  EXPECT_FALSE(f->aChar[0x4E00].Available);  // the file has no CJK
}
