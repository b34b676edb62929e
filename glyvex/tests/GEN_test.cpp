/*
 * Generation from system fonts, checked against FreeType itself: a reference renderer in
 * support/ (written straight against the FreeType API, font file found by fc-match) renders
 * with the same size request and load flags. Grey mapping and supersampling against the
 * values worked out by hand from their tables.
 */
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"
#include "SETTINGS.h"
#include "UNI.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace gxtest;

namespace {

// Fonts are owned through unique_ptr, so each one is freed with FONT_Delete when its scope ends,
// also when a failed ASSERT leaves the test early.
struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

// Returns an empty pointer when GEN_CreateFont refuses the request, so callers check the result
// before using it. Italic stays 0 and cannot be asked for here.
FontPtr Create(const char* face, int height, int type, int enc = FONT_ENC_UC16, int method = FONT_AA_OS, int weight = 400) {
  SYSFONT_LOGFONT lf = {};
  lf.Height = height;
  lf.Weight = weight;
  lf.CharSet = 1;
  // The copy stops one byte short of the field; the structure was zeroed above, so a face name
  // that is too long is cut but still terminated.
  std::strncpy(lf.FaceName, face, sizeof lf.FaceName - 1);
  return FontPtr(GEN_CreateFont(&lf, type, enc, method));
}

TEST(GenTables, GammaRunsAndDisplayColours) {
  struct Run {
    // Both ends of a run are inclusive, and the runs of each bit depth cover 0-255 without gaps.
    // Dark greys take the high indices: with 2 bits, grey 81 is still index 3 and grey 82 is index
    // 2.
    int bits, from, to, index;
  } runs[] = {{2, 0, 81, 3},     {2, 82, 189, 2},   {2, 190, 234, 1},  {2, 235, 255, 0},  {4, 0, 42, 15},
              {4, 43, 98, 14},   {4, 99, 122, 13},  {4, 123, 140, 12}, {4, 141, 156, 11}, {4, 157, 169, 10},
              {4, 170, 180, 9},  {4, 181, 191, 8},  {4, 192, 201, 7},  {4, 202, 210, 6},  {4, 211, 219, 5},
              {4, 220, 228, 4},  {4, 229, 235, 3},  {4, 236, 243, 2},  {4, 244, 250, 1},  {4, 251, 255, 0}};
  for (const auto& r : runs) {
    for (int x = r.from; x <= r.to; x++) EXPECT_EQ(GEN_GetGammaIndex(r.bits, x), r.index) << r.bits << " bits, grey " << x;
  }
  // The way back from index to grey: index 0 is white, 255, and the highest index is black, 0. The
  // steps are uneven; index 7 of 4 bits shows as 164, where equal steps of 17 would give 136.
  const int d2[] = {255, 191, 118, 0};
  const int d4[] = {255, 242, 230, 218, 205, 191, 178, 164, 149, 134, 118, 101, 82, 62, 38, 0};
  for (int k = 0; k < 4; k++) EXPECT_EQ(GEN_GetDisplayGrey(2, k), d2[k]);
  for (int k = 0; k < 16; k++) EXPECT_EQ(GEN_GetDisplayGrey(4, k), d4[k]);
}

TEST(GenTables, GreyMapping) {
  struct Case {
    // Grey 0 is full ink and 255 is background. The extended AA4 type rounds where AA4 cuts off:
    // 15 - (grey + 8) / 17 gives 15 for grey 8 and 14 for grey 9. For grey 43 it gives 15 - 51 /
    // 17 = 12 even with gamma on, while AA4 follows the gamma table to 14.
    int type, method, gamma, grey, index;
  } cases[] = {
      {FONT_TYPE_AA4, FONT_AA_OS, 0, 17, 14},  {FONT_TYPE_AA4, FONT_AA_OS, 0, 254, 1},   /* the table: 15 - 254/17 */
      {FONT_TYPE_AA4, FONT_AA_OS, 0, 255, 0},  {FONT_TYPE_AA4, FONT_AA_OS, 0, 0, 15},
      {FONT_TYPE_AA4, FONT_AA_OS, 1, 42, 15},  {FONT_TYPE_AA4, FONT_AA_OS, 1, 43, 14},
      {FONT_TYPE_AA2, FONT_AA_OS, 0, 63, 3},   {FONT_TYPE_AA2, FONT_AA_OS, 0, 64, 2},
      {FONT_TYPE_AA2, FONT_AA_OS, 1, 82, 2},   {FONT_TYPE_EXT_AA4, FONT_AA_OS, 0, 8, 15},
      {FONT_TYPE_EXT_AA4, FONT_AA_OS, 0, 9, 14}, {FONT_TYPE_EXT_AA4, FONT_AA_OS, 1, 43, 12}, /* gamma ignored */
      {FONT_TYPE_EXT_AA2, FONT_AA_OS, 0, 191, 1}, {FONT_TYPE_STD, FONT_AA_OS, 0, 254, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GEN_MapGrey(c.type, c.method, c.gamma, c.grey), c.index) << "type " << c.type << " grey " << c.grey;
  }
}

/* A drawn bitmap from rows of '#' (ink) and '.'. */
std::vector<uint8_t> Drawn(const std::vector<std::string>& rows) {
  // Rows are joined without padding, so the row length must be passed on as the buffer's width,
  // and the rows must be equally long. Ink is 0 and background 255.
  std::vector<uint8_t> b;
  for (const auto& r : rows)
    for (char c : r) b.push_back(c == '#' ? 0 : 255);
  return b;
}

TEST(GenSupersample, CoverageAndPhaseChoice) {
  // Phase choices are kept between calls, so they are cleared to keep earlier tests from
  // influencing this one.
  GEN_ResetPhases();
  uint8_t out[4];
  /* A fully covered 4 x 4 block: intensity 15 (AA2 value 3). */
  auto full = Drawn({"####", "####", "####", "####"});
  GEN_Supersample(full.data(), 4, 4, 4, 0, out);
  // Sixteen covered subpixels have to fit the range 0-15, so full cover gives 15, not 16. Dropping
  // the two low bits gives the AA2 value, 15 >> 2 = 3.
  EXPECT_EQ(out[0], 15);
  EXPECT_EQ(out[0] >> 2, 3);
  /* Eight covered subpixels: intensity 7 (AA2 value 1). */
  auto half = Drawn({"##..", "##..", "##..", "##.."});
  GEN_Supersample(half.data(), 4, 4, 4, 1, out);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[0] >> 2, 1);
  /* A bar in columns 2-5: phase 0 splits it into two half-covered pixels (weights 7 + 7);
     horizontal phase 2 covers one pixel fully (weight 0) and wins. */
  auto bar = Drawn({"..####..", "..####..", "..####..", "..####.."});
  GEN_Supersample(bar.data(), 8, 8, 4, 0, out);
  // With phase 2 the first pixel takes columns 2-5, which are all ink, and the second starts at
  // column 6, where none is left.
  EXPECT_EQ(out[0], 15);
  EXPECT_EQ(out[1], 0);
  GEN_Supersample(bar.data(), 8, 8, 4, 1, out);  /* fixed phases */
  // Blocks start at columns 0 and 4 here. Each one holds two inked columns of four rows, 8
  // subpixels, which is intensity 7.
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[1], 7);
}

struct RefCase {
  const char* face;
  int height;
  int type;
};

/* Every available character of an extended font equals FreeType's own rendering. */
void CompareExtended(const RefCase& c) {
  SCOPED_TRACE(::testing::Message() << c.face << " " << c.height << " type " << c.type);
  auto f = Create(c.face, c.height, c.type);
  ASSERT_TRUE(f);
  std::string file = FcMatchFile(c.face);
  int index = -1;
  // Both sides must have picked the same font file, otherwise the glyph comparison below would
  // mean nothing; hence an ASSERT.
  ASSERT_EQ(std::string(SYSFONT_GetFile(f->hFont, &index)), file);
  RefFont ref(file, c.height);
  ASSERT_TRUE(ref.ok());
  EXPECT_EQ(SYSFONT_GetPpem(f->hFont), ref.ppem);
  EXPECT_EQ(f->Height, c.height);
  EXPECT_EQ(f->Baseline, ref.ascent);
  // Only the plain EXT type is rendered with 1 bit per pixel; the other extended types in use here
  // are compared with FreeType's grey rendering.
  bool mono = c.type == FONT_TYPE_EXT;
  // The loop stops after five mismatches, so one general fault does not produce thousands of
  // messages.
  int checked = 0, mismatches = 0;
  for (unsigned code = 0; code < 0x10000 && mismatches < 5; code++) {
    if (!f->aChar[code].Available) continue;
    FONT_LoadChar(f.get(), code);
    const CHAR_DATA& ch = f->aChar[code];
    RefGlyph g;
    ASSERT_TRUE(ref.Render(code, mono, &g));
    bool empty = g.width == 0 || g.rows == 0;
    // A glyph without columns or rows is stored as one blank pixel in extended fonts, so the
    // reference size is adjusted the same way.
    int w = empty ? 1 : g.width, h = empty ? 1 : g.rows;
    // Codes 0x600-0x6FF with bidi class 7 have no advance in the model, whatever FreeType reports.
    // For the rest FreeType's advance stands.
    int dist = (code >= 0x600 && code <= 0x6FF && UNI_GetBidiClass(code) == 7) ? 0 : g.advance;
    bool same = ch.XSize == w && ch.YSize == h && ch.XPos == g.left && ch.YPos == g.top && ch.XDist == dist;
    // Pixels are compared only when size and position already agree, so no index leaves either
    // bitmap. An empty reference glyph has no pixels to read.
    for (int y = 0; same && !empty && y < h; y++) {
      for (int x = 0; x < w; x++) {
        int v = g.px[y * w + x], want;
        if (mono) {
          want = v;
        } else {
          // Brings FreeType's 0-255 coverage to 65 levels. Coverage 128 gives (8192 + 127) / 255 =
          // 32.
          int level = (v * 64 + 127) / 255;
          // Turns the level back into a grey with 0 as full ink: level 32 gives 255 - 127 = 128,
          // which maps to 15 - 136 / 17 = 7 for AA4 and 3 - 512 / 255 = 1 for AA2.
          int e = 255 - level * 255 / 64;
          // White is handled first because the AA2 formula would give 3 - 1020 / 255 = -1 for it,
          // and -1 is the value of a frame pixel.
          want = e == 255 ? 0 : c.type == FONT_TYPE_EXT_AA4 ? 15 - (e + 8) / 17 : 3 - 4 * e / 255;
        }
        if (FONT_GetPixel(f.get(), code, x, y) != want) same = false;
      }
    }
    if (!same) {
      ADD_FAILURE() << "code " << std::hex << code << std::dec << ": model " << ch.XSize << "x" << ch.YSize << " at "
                    << ch.XPos << "," << ch.YPos << " adv " << ch.XDist << ", FreeType " << w << "x" << h << " at "
                    << g.left << "," << g.top << " adv " << dist;
      mismatches++;
    }
    if (ch.PlaneSize) FONT_FreeChar(f.get(), code);  /* keep memory flat */
    checked++;
  }
  // Guards against an empty pass: if hardly any character were available, the loop would compare
  // nothing and still succeed.
  EXPECT_GT(checked, 2000);
}

TEST(GenFreeType, ExtendedGlyphsEqualFreeType) {
  const RefCase cases[] = {
      {"DejaVu Sans", 11, FONT_TYPE_EXT},      {"DejaVu Sans", 16, FONT_TYPE_EXT},
      {"DejaVu Sans", 23, FONT_TYPE_EXT},      {"Liberation Sans", 13, FONT_TYPE_EXT},
      {"Liberation Sans", 20, FONT_TYPE_EXT},  {"DejaVu Sans", 16, FONT_TYPE_EXT_AA4},
      {"Liberation Sans", 17, FONT_TYPE_EXT_AA4}, {"DejaVu Sans", 14, FONT_TYPE_EXT_AA2},
  };
  for (const auto& c : cases) CompareExtended(c);
}

TEST(GenFreeType, ArabicMarkHasNoAdvance) {
  auto f = Create("DejaVu Sans", 16, FONT_TYPE_EXT);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->aChar[0x064E].Available);
  FONT_LoadChar(f.get(), 0x064E);
  EXPECT_EQ(f->aChar[0x064E].XDist, 0);
  FONT_LoadChar(f.get(), 0x0627);
  // The counterpart: an ordinary letter of the same Arabic range keeps its advance.
  EXPECT_GT(f->aChar[0x0627].XDist, 0);
}

TEST(GenFreeType, StandardTypesHaveCellHeightAndAdvances) {
  for (const char* face : {"DejaVu Sans", "Liberation Sans"}) {
    for (int height : {12, 16, 21}) {
      for (int type : {FONT_TYPE_STD, FONT_TYPE_AA4, FONT_TYPE_AA2}) {
        SCOPED_TRACE(::testing::Message() << face << " " << height << " type " << type);
        auto f = Create(face, height, type);
        ASSERT_TRUE(f);
        RefFont ref(FcMatchFile(face), height);
        EXPECT_EQ(f->Height, height);
        for (unsigned code = 0x20; code <= 0x7E; code++) {
          FONT_LoadChar(f.get(), code);
          RefGlyph g;
          ASSERT_TRUE(ref.Render(code, type == FONT_TYPE_STD, &g));
          // Standard types store no bearings or advance of their own, so the bitmap's width is the
          // advance, and the glyph is drawn into a cell of that width and of the font height.
          ASSERT_EQ(f->aChar[code].XSize, g.advance) << std::hex << code;
          EXPECT_EQ(FONT_GetRows(f.get(), code), height);
          /* The glyph sits at its bearing, its top row `top` above the baseline (ascent). */
          for (int y = 0; y < height; y++) {
            for (int x = 0; x < g.advance; x++) {
              // Goes from cell to glyph coordinates. With ascent 15 and top 12 the glyph starts in
              // cell row 3. Because the loops run over the cell, ink that sticks out of it is cut
              // off and never compared.
              int gx = x - g.left, gy = y - (ref.ascent - g.top);
              int v = gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows ? g.px[gy * g.width + gx] : 0;
              // FreeType gives coverage while GEN_MapGrey takes a grey with 0 as full ink, so the
              // value is turned round: coverage 255 becomes grey 0 and, for AA4, index 15.
              int want = type == FONT_TYPE_STD ? v : v == 0 ? 0 : GEN_MapGrey(type, FONT_AA_OS, 0, 255 - v);
              ASSERT_EQ(FONT_GetPixel(f.get(), code, x, y), want) << std::hex << code << std::dec << " " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(GenFreeType, GammaTablesForSystemAntialiasing) {
  // Differs from the settings restored at the end only in the sixth value, which switches the
  // gamma tables on.
  SETTINGS on = {0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0};
  ASSERT_EQ(WriteSettings(&on), 0);
  for (int type : {FONT_TYPE_AA2, FONT_TYPE_AA4}) {
    auto f = Create("Liberation Sans", 18, type);
    ASSERT_TRUE(f);
    RefFont ref(FcMatchFile("Liberation Sans"), 18);
    for (unsigned code : {'a', 'g', 'W', '@'}) {
      FONT_LoadChar(f.get(), code);
      RefGlyph g;
      ref.Render(code, false, &g);
      for (int y = 0; y < g.rows; y++) {
        for (int x = 0; x < g.width; x++) {
          int cx = x + g.left, cy = y + ref.ascent - g.top, v = g.px[y * g.width + x];
          // These loops run over the glyph, not the cell, so pixels left or right of the advance
          // or outside the 18 rows have no counterpart in the model and are passed over.
          if (cx < 0 || cx >= f->aChar[code].XSize || cy < 0 || cy >= 18) continue;
          // Uncovered pixels are expected as 0 directly; covered ones go through the 2-bit or
          // 4-bit table, again as grey 255 - v.
          ASSERT_EQ(FONT_GetPixel(f.get(), code, cx, cy), v ? GEN_GetGammaIndex(type == FONT_TYPE_AA2 ? 2 : 4, 255 - v) : 0);
        }
      }
    }
  }
  SETTINGS off = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // The settings outlive this test, so they are written back for the tests that follow.
  WriteSettings(&off);
}

TEST(GenFreeType, FramedFontAddsTheFrame) {
  auto f = Create("DejaVu Sans", 16, FONT_TYPE_EXT_FRM);
  ASSERT_TRUE(f);
  // The frame needs one more row above and one below, so a request for 16 gives a font of height
  // 18. Each glyph grows by two columns, two rows and two units of advance in the same way.
  EXPECT_EQ(f->Height, 18);
  RefFont ref(FcMatchFile("DejaVu Sans"), 16);
  RefGlyph g;
  ASSERT_TRUE(ref.Render('I', true, &g));
  FONT_LoadChar(f.get(), 'I');
  const CHAR_DATA& c = f->aChar['I'];
  EXPECT_EQ(c.XSize, g.width + 2);
  EXPECT_EQ(c.YSize, g.rows + 2);
  EXPECT_EQ(c.XDist, g.advance + 2);
  for (int y = 0; y < c.YSize; y++) {
    for (int x = 0; x < c.XSize; x++) {
      // The ink moves one pixel right and down to make room: pixel (1,1) of the framed glyph is
      // (0,0) of FreeType's.
      int gx = x - 1, gy = y - 1;
      bool ink = gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows && g.px[gy * g.width + gx];
      auto inkAt = [&](int px, int py) {
        // Positions outside the bitmap count as blank, which lets the neighbour test run in the
        // added border without further checks.
        return px >= 0 && py >= 0 && px < g.width && py < g.rows && g.px[py * g.width + px];
      };
      // Only blank pixels can be frame, and only next to ink on the left, right, top or bottom; a
      // diagonal neighbour is not enough.
      bool frame = !ink && (inkAt(gx - 1, gy) || inkAt(gx + 1, gy) || inkAt(gx, gy - 1) || inkAt(gx, gy + 1));
      EXPECT_EQ(FONT_GetPixel(f.get(), 'I', x, y), ink ? 1 : frame ? -1 : 0) << x << "," << y;
    }
  }
}

TEST(GenFonts, EightBitModelAndEncodings) {
  auto iso = Create("DejaVu Sans", 16, FONT_TYPE_STD, FONT_ENC_ISO8859);
  ASSERT_TRUE(iso);
  EXPECT_EQ(iso->NumGroups, 16);
  EXPECT_FALSE(iso->HasUnicodeMap);
  EXPECT_TRUE(iso->aChar[0x41].Enabled);
  EXPECT_TRUE(iso->aChar[0x85].Available);
  // Available and Enabled are separate: the face has something for 0x85, but the code is left out
  // of the initial selection, as is 0x1F.
  EXPECT_FALSE(iso->aChar[0x85].Enabled);
  EXPECT_FALSE(iso->aChar[0x1F].Enabled);
  EXPECT_TRUE(iso->aChar[0xE9].Enabled);
  EXPECT_EQ(iso->CurrentChar, 0x41);
  // Compares the whole log, not a part of it, so creating the font may add no other line. The text
  // has 26 characters; with 43 blanks and the closing star the line is 70 wide.
  EXPECT_STREQ(LogGet(), ("* Initial font height:  16" + std::string(43, ' ') + "*\r\n").c_str());

  // Errors are counted over the whole program run, so the test compares with the count before the
  // call. Refusing an extended type in the 8-bit encoding must add exactly one.
  unsigned before = ERR_GetCount();
  auto ext = Create("DejaVu Sans", 16, FONT_TYPE_EXT, FONT_ENC_ISO8859);
  EXPECT_FALSE(ext);
  EXPECT_EQ(ERR_GetCount(), before + 1);

  auto jis = Create("DejaVu Sans", 16, FONT_TYPE_STD, FONT_ENC_JIS);
  ASSERT_TRUE(jis);
  // JIS codes go up to two bytes, so the font needs all the groups even though its codes are not
  // Unicode.
  EXPECT_EQ(jis->NumGroups, 4096);
  EXPECT_TRUE(jis->aChar[0x5C].Available);   /* YEN SIGN */
  EXPECT_TRUE(jis->aChar[0x815F].Available); /* REVERSE SOLIDUS */
  EXPECT_FALSE(jis->aChar[0x0100].Available);
  EXPECT_TRUE(jis->aGroup[0x816].InUse);
  FONT_LoadChar(jis.get(), 0x5C);
  RefFont ref(FcMatchFile("DejaVu Sans"), 16);
  RefGlyph yen;
  // Code 0x5C takes its glyph from U+00A5, so the width is compared with the yen sign and not with
  // the face's backslash.
  ref.Render(0xA5, true, &yen);
  EXPECT_EQ(jis->aChar[0x5C].XSize, yen.advance);
}

/* A font holds exactly the characters the face has: FreeType's glyph index is not 0. The
   codes of a cmap segment that map to glyph 0 (U+0000 among them) are not available. */
TEST(GenFonts, AvailableCharactersAreTheFacesGlyphs) {
  for (const char* face : {"DejaVu Sans", "Liberation Serif"}) {
    SCOPED_TRACE(face);
    auto f = Create(face, 16, FONT_TYPE_STD);
    ASSERT_TRUE(f);
    RefFont ref(FcMatchFile(face), 16);
    ASSERT_TRUE(ref.ok());
    int wrong = 0, available = 0;
    unsigned first = 0;
    for (unsigned c = 0; c < 0x10000; c++) {
      bool has = ref.GlyphIndex(c) != 0;
      available += f->aChar[c].Available;
      // Counts every mismatch but keeps only the first code, because the post-increment is 0 just
      // once.
      if (bool(f->aChar[c].Available) != has && !wrong++) first = c;
    }
    EXPECT_EQ(wrong, 0) << "first at U+" << std::hex << first;
    // Without this, a font and a reference that both have no characters would count as equal.
    EXPECT_GT(available, 500);
    EXPECT_FALSE(f->aChar[0].Available);
  }
}

TEST(GenFonts, InternalAntialiasing) {
  GEN_ResetPhases();
  for (int type : {FONT_TYPE_AA4, FONT_TYPE_AA2}) {
    auto f = Create("DejaVu Sans", 16, type, FONT_ENC_UC16, FONT_AA_INTERNAL);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Height, 16);
    // The internal method starts from 1-bit glyphs at four times the height, so the reference is
    // opened at 4 * 16 = 64.
    RefFont ref4(FcMatchFile("DejaVu Sans"), 64);
    int inked = 0, maxv = 0;
    for (unsigned code = 0x21; code <= 0x7E; code++) {
      FONT_LoadChar(f.get(), code);
      RefGlyph g;
      ref4.Render(code, true, &g);
      // The width is rounded up to whole pixels so the right edge is not lost: an advance of 37
      // gives 10 pixels.
      EXPECT_EQ(f->aChar[code].XSize, (g.advance + 3) / 4) << code;
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < f->aChar[code].XSize; x++) {
          int v = FONT_GetPixel(f.get(), code, x, y);
          inked += v > 0;
          maxv = std::max(maxv, v);
        }
    }
    /* A combining mark has no advance: it renders empty (nothing to reduce) and is dropped
       before saving. */
    RefGlyph mark;
    ASSERT_TRUE(ref4.Render(0x0301, true, &mark));
    ASSERT_EQ(mark.advance, 0);
    ASSERT_TRUE(f->aChar[0x0301].Available);
    FONT_LoadChar(f.get(), 0x0301);
    EXPECT_EQ(f->aChar[0x0301].XSize, 0);
    // Loading the pending characters also clears Enabled for those with nothing to save, and a
    // standard type has nothing to save at width 0.
    FONT_LoadPending(f.get());
    EXPECT_FALSE(f->aChar[0x0301].Enabled);
    EXPECT_TRUE(f->aChar['A'].Enabled);
    EXPECT_GE(GEN_GetDefaultVPhase(), 0);
    EXPECT_LE(GEN_GetDefaultVPhase(), 3);
    EXPECT_GT(inked, 500);
    // The highest value must be reached, which takes blocks that are fully covered by ink.
    EXPECT_EQ(maxv, type == FONT_TYPE_AA4 ? 15 : 3);
  }
  /* The method only exists for AA2 and AA4: other types render through the system. */
  for (int type : {FONT_TYPE_STD, FONT_TYPE_EXT, FONT_TYPE_EXT_AA2}) {
    auto f = Create("DejaVu Sans", 16, type, FONT_ENC_UC16, FONT_AA_INTERNAL);
    ASSERT_TRUE(f);
    // The font records the method really used, so the request for the internal one is replaced and
    // not just ignored.
    EXPECT_EQ(f->Method, FONT_AA_OS) << type;
    EXPECT_EQ(f->Height, 16) << type;
  }
}

TEST(GenFonts, InternalAntialiasingWithFixedPhasesIsABoxFilter) {
  /* With fixed phases every output pixel counts the ink of its 4 x 4 block of FreeType's
     1-bit glyph at four times the height, the blocks starting at the default vertical phase. */
  SETTINGS fixed = {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  // The fifth value fixes the phases; the settings written back at the end differ only there.
  ASSERT_EQ(WriteSettings(&fixed), 0);
  // Intensity by number of inked subpixels, 0-16. Seventeen counts share sixteen values, so 7 and
  // 8 both give 7 and higher counts give one less than themselves.
  static const int map[17] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  auto f = Create("Liberation Sans", 15, FONT_TYPE_AA4, FONT_ENC_UC16, FONT_AA_INTERNAL);
  ASSERT_TRUE(f);
  RefFont ref(FcMatchFile("Liberation Sans"), 60);
  for (unsigned code = 0x21; code <= 0x7E; code++) {
    FONT_LoadChar(f.get(), code);
    // Read after a character has been loaded, and checked first because it is used below as a row
    // offset.
    int fv = GEN_GetDefaultVPhase();
    ASSERT_GE(fv, 0);
    RefGlyph g;
    ASSERT_TRUE(ref.Render(code, true, &g));
    auto ink = [&](int x, int y) {  /* pixel of the 4x cell */
      int gx = x - g.left, gy = y - (ref.ascent - g.top);
      return gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows && g.px[gy * g.width + gx];
    };
    ASSERT_EQ(f->aChar[code].XSize, (g.advance + 3) / 4);
    for (int y = 0; y < 15; y++) {
      for (int x = 0; x < f->aChar[code].XSize; x++) {
        int n = 0;
        for (int j = 0; j < 4; j++)
          for (int i = 0; i < 4; i++) {
            int px = 4 * x + i, py = 4 * y + j + fv;
            // A cell whose advance is no multiple of 4 ends inside its last block: advance 37
            // fills 10 pixels, 40 columns, and the last 3 count as blank. A vertical phase above 0
            // likewise pushes the bottom block past row 59.
            n += px < g.advance && py < 60 && ink(px, py);
          }
        ASSERT_EQ(FONT_GetPixel(f.get(), code, x, y), map[n]) << std::hex << code << std::dec << " " << x << "," << y;
      }
    }
  }
  SETTINGS off = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteSettings(&off);
}

TEST(GenFonts, InternalAntialiasingChoosesTheLeastGreyPhases) {
  /* With optimisation the default vertical phase is the one whose reduction of the available
     codes 0x20-0x7F (horizontal phase 0) has the smallest greyness sum, and every character
     then takes the horizontal phase with the smallest sum (ties: the lower phase). Recomputed
     here from FreeType's 1-bit glyphs at four times the height. */
  static const int map[17] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // Greyness of an intensity: 0 for blank and for full ink, 7 in the middle. A small sum therefore
  // means sharp edges.
  static const int weight[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
  for (const char* face : {"DejaVu Sans", "Liberation Sans"}) {
    SCOPED_TRACE(face);
    const int height = 13, h4 = 4 * height;
    // Each face has to make its own choice, so the phases left from the face before are cleared
    // before the font is created.
    GEN_ResetPhases();
    auto f = Create(face, height, FONT_TYPE_AA4, FONT_ENC_UC16, FONT_AA_INTERNAL);
    ASSERT_TRUE(f);
    RefFont ref(FcMatchFile(face), h4);
    /* Intensities of phase (j, fv) of a glyph drawn into its advance x cell; returns the sum
       of their greyness weights. */
    auto reduce = [&](const RefGlyph& g, int j, int fv, std::vector<int>* out) {
      int w = g.advance, W = (w + 3) / 4, H = (h4 + 3) / 4, score = 0;
      auto ink = [&](int x, int y) {
        int gx = x - g.left, gy = y - (ref.ascent - g.top);
        // A phase above 0 moves the last blocks past the right or lower edge of the cell;
        // everything there counts as blank.
        return x < w && y < h4 && gx >= 0 && gy >= 0 && gx < g.width && gy < g.rows && g.px[gy * g.width + gx];
      };
      out->assign(static_cast<size_t>(W) * H, 0);
      for (int Y = 0; Y < H; Y++)
        for (int X = 0; X < W; X++) {
          int n = 0;
          for (int dy = 0; dy < 4; dy++)
            for (int dx = 0; dx < 4; dx++) n += ink(4 * X + j + dx, 4 * Y + fv + dy);
          (*out)[Y * W + X] = map[n];
          score += weight[map[n]];
        }
      return score;
    };
    long total[4] = {0, 0, 0, 0};
    std::vector<int> px;
    for (unsigned code = 0x20; code <= 0x7F; code++) {
      if (!f->aChar[code].Available) continue;
      RefGlyph g;
      ASSERT_TRUE(ref.Render(code, true, &g));
      // The vertical phase is settled over all these characters together, with the horizontal
      // phase held at 0. Only then can the horizontal phase be chosen for each character.
      for (int fv = 0; fv < 4; fv++) total[fv] += reduce(g, 0, fv, &px);
    }
    int fv = 0;
    for (int k = 1; k < 4; k++)
      if (total[k] < total[fv]) fv = k;
    FONT_LoadChar(f.get(), 'A');
    ASSERT_EQ(GEN_GetDefaultVPhase(), fv);
    int moved = 0;
    for (unsigned code = 0x21; code <= 0x7E; code++) {
      FONT_LoadChar(f.get(), code);
      RefGlyph g;
      ASSERT_TRUE(ref.Render(code, true, &g));
      // Scores are never negative, so -1 can stand for no candidate yet.
      int best = -1, bj = 0;
      std::vector<int> want;
      for (int j = 0; j < 4; j++) {
        int s = reduce(g, j, fv, &px);
        // The strict comparison keeps the lower phase on a tie. The pixels are stored along with
        // the score, since the next round overwrites the work buffer.
        if (best < 0 || s < best) best = s, bj = j, want = px;
      }
      moved += bj != 0;
      int W = f->aChar[code].XSize;
      ASSERT_EQ(W, (g.advance + 3) / 4);
      for (int y = 0; y < height; y++)
        for (int x = 0; x < W; x++)
          ASSERT_EQ(FONT_GetPixel(f.get(), code, x, y), want[y * W + x])
              << std::hex << code << std::dec << " phase " << bj << " at " << x << "," << y;
    }
    EXPECT_GT(moved, 0);  /* the choice matters for some characters */
  }
}

TEST(GenFonts, MissingStylesAreSynthesised) {
  /* DejaVu Math TeX Gyre has one regular face only: bold and italic are made from it. */
  const char* face = "DejaVu Math TeX Gyre";
  auto ink = [](FONT_DATA* f, unsigned code, int* firstX, int* lastX) {
    FONT_LoadChar(f, code);
    int n = 0, rows = FONT_GetRows(f, code);
    *firstX = *lastX = -1;
    for (int y = 0; y < rows; y++)
      for (int x = 0; x < f->aChar[code].XSize; x++) {
        // The comparison also leaves out frame pixels, which read as -1.
        if (FONT_GetPixel(f, code, x, y) <= 0) continue;
        n++;
        if (*firstX < 0) *firstX = x;  /* leftmost ink of the top row with ink */
        *lastX = x;
      }
    return n;
  };
  int f0, l0, f1, l1, f2, l2;
  auto reg = Create(face, -40, FONT_TYPE_EXT);
  auto bold = Create(face, -40, FONT_TYPE_EXT, FONT_ENC_UC16, FONT_AA_OS, 700);
  ASSERT_TRUE(reg && bold);
  int nr = ink(reg.get(), 'l', &f0, &l0), nb = ink(bold.get(), 'l', &f1, &l1);
  // A bold stem must have more than a quarter more ink: for 100 regular pixels at least 126.
  EXPECT_GT(nb, nr * 5 / 4);
  // Built by hand because Create offers no way to ask for italic.
  SYSFONT_LOGFONT lf = {};
  lf.Height = -40;
  lf.Italic = 1;
  std::strcpy(lf.FaceName, face);
  FontPtr it(GEN_CreateFont(&lf, FONT_TYPE_EXT, FONT_ENC_UC16, FONT_AA_OS));
  ASSERT_TRUE(it);
  ink(it.get(), 'l', &f2, &l2);
  /* The stem leans: its left edge moves right from bottom to top. */
  auto left = [](FONT_DATA* f, int y) {
    // Finds the leftmost ink of one row, or -1 if the row is blank.
    for (int x = 0; x < f->aChar['l'].XSize; x++)
      if (FONT_GetPixel(f, 'l', x, y) > 0) return x;
    return -1;
  };
  int rows = it->aChar['l'].YSize;
  // The control: the upright stem has its left edge in the same column near the top and near the
  // bottom, so a difference in the slanted glyph comes from the slant.
  EXPECT_EQ(left(reg.get(), 5), left(reg.get(), reg->aChar['l'].YSize - 8));
  EXPECT_GE(left(it.get(), 5) - left(it.get(), rows - 8), 3);
}

TEST(GenFonts, HeightsBeyondTheSurfaceAreRefused) {
  unsigned before = ERR_GetCount();
  EXPECT_FALSE(Create("DejaVu Sans", 2000, FONT_TYPE_EXT));
  // Height 300 is refused because the internal method draws at four times the size, 1200. The same
  // method takes height 200 below, drawn at 800.
  EXPECT_FALSE(Create("DejaVu Sans", 300, FONT_TYPE_AA4, FONT_ENC_UC16, FONT_AA_INTERNAL));
  // Each refusal returns no font and reports exactly one error.
  EXPECT_EQ(ERR_GetCount(), before + 2);
  auto ok = Create("DejaVu Sans", 200, FONT_TYPE_AA2, FONT_ENC_UC16, FONT_AA_INTERNAL);
  ASSERT_TRUE(ok);
  FONT_LoadChar(ok.get(), 'W');
  EXPECT_GT(ok->aChar['W'].XSize, 100);
}

}  // namespace
