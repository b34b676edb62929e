/*
 * Font model: groups, pixel layout, frames, metrics, ranges, merge and pending loads, on small
 * hand-made fonts whose expected values are worked out by hand; empty extended glyphs read from
 * files.
 */
#include "CREAD.h"
#include "FONT.h"
#include "SAVE.h"
#include "UNI.h"
#include "XBF.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Letting unique_ptr free fonts through FONT_Delete matters because a failed ASSERT returns from
// the test at once; the font is released on that path too.
struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

// Sets the model's fields by hand, so no system font or renderer stands behind the result. A group
// holds 16 codes: passing 16 groups gives the code space 0-0xFF without a Unicode map, while the
// default gives the full one with the map.
FontPtr MakeFont(int type, int height, int groups = FONT_NUM_GROUPS) {
  FONT_DATA* f = FONT_Create();
  f->Type = type;
  f->Height = height;
  f->NumGroups = groups;
  f->HasUnicodeMap = groups == FONT_NUM_GROUPS;
  return FontPtr(f);
}

/* Draws rows of a picture ('#' ink 1, digits for grey values, '.' background). */
void Paint(FONT_DATA* f, unsigned code, const std::vector<std::string>& rows) {
  // The first row sets the width, so the picture needs at least one row and no later row may be
  // shorter. A single empty string gives width 0.
  int w = static_cast<int>(rows[0].size());
  // Tests paint the same code more than once, so the previous glyph is released before new planes
  // are allocated.
  FONT_FreeChar(f, code);
  // An ASSERT inside a helper returns only from the helper; the calling test goes on after a
  // failed allocation.
  ASSERT_EQ(FONT_AllocChar(f, code, w, static_cast<int>(rows.size())), 0);
  // Extended glyphs carry their own row count. The other types are read over the font height, so a
  // complete picture for them has Height rows.
  if (FONT_IsExtType(f->Type)) f->aChar[code].YSize = static_cast<int>(rows.size());
  // Marks the glyph as present without a renderer. Enabled is not set here, so a test that depends
  // on it has to set it itself.
  f->aChar[code].Loaded = f->aChar[code].Available = 1;
  for (size_t y = 0; y < rows.size(); y++) {
    for (int x = 0; x < w; x++) {
      char c = rows[y][x];
      // Digits reach 9 at most, and no character yields -1: frame pixels have to come from
      // FONT_CalcFrame or FONT_SetPixel.
      int v = c == '#' ? 1 : (c >= '0' && c <= '9') ? c - '0' : 0;
      FONT_SetPixel(f, code, x, static_cast<int>(y), v);
    }
  }
}

TEST(FontModel, BytesPerLineAndPixelPlacement) {
  struct Case {
    // The expected byte counts from the start of the plane, y * bpl plus the byte within the row.
    // For AA2 with 5 columns a row takes 10 bits, so 2 bytes; pixel 4 of row 1 is then in byte 1 *
    // 2 + 1 = 3 at shift 0, and value 2 gives 0x02.
    int type, xsize, bpl, x, y, value, byte;
    uint8_t bits;
  } cases[] = {
      {FONT_TYPE_STD, 9, 2, 8, 1, 1, 3, 0x01},      /* pixel 8 of row 1: bit 0 of byte 3 */
      {FONT_TYPE_STD, 8, 1, 7, 0, 1, 0, 0x80},
      {FONT_TYPE_AA2, 5, 2, 1, 0, 3, 0, 0x0C},      /* 2 bpp: shift 2 * (x mod 4) */
      {FONT_TYPE_AA2, 5, 2, 4, 1, 2, 3, 0x02},
      {FONT_TYPE_AA4, 3, 2, 1, 0, 0xA, 0, 0xA0},    /* 4 bpp: shift 4 * (x mod 2) */
      {FONT_TYPE_EXT_AA4, 3, 2, 2, 1, 7, 3, 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " x " << c.x << " y " << c.y);
    auto f = MakeFont(c.type, 4);
    EXPECT_EQ(FONT_GetBytesPerLine(c.type, c.xsize), c.bpl);
    ASSERT_EQ(FONT_AllocChar(f.get(), 0x41, c.xsize, 4), 0);
    EXPECT_EQ(f->aChar[0x41].PlaneSize, static_cast<uint32_t>(4 * c.bpl));
    FONT_SetPixel(f.get(), 0x41, c.x, c.y, c.value);
    // Looking at the whole plane shows both that a new plane starts out zeroed and that one pixel
    // write does not spill into a neighbouring byte.
    for (uint32_t i = 0; i < f->aChar[0x41].PlaneSize; i++) {
      EXPECT_EQ(f->aChar[0x41].pPixels[i], static_cast<int>(i) == c.byte ? c.bits : 0) << "byte " << i;
    }
    EXPECT_EQ(FONT_GetPixel(f.get(), 0x41, c.x, c.y), c.value);
    /* Rewriting replaces only this pixel's bits. */
    FONT_SetPixel(f.get(), 0x41, c.x, c.y, 0);
    EXPECT_EQ(f->aChar[0x41].pPixels[c.byte], 0);
  }
  // 7 is not a pixel type: it has 0 bits per pixel, and so 0 bytes per line whatever the width.
  EXPECT_EQ(FONT_GetBpp(7), 0);
  EXPECT_EQ(FONT_GetBytesPerLine(7, 10), 0);
}

// The group of a code is code / 16, so 0x41 and 0x42 share group 4 and raise the count once.
// Disabling clears the characters' Enabled flags but leaves the group's mark and the count as they
// were.
TEST(FontModel, GroupsAreMarkedOnceAndNeverUnmarked) {
  auto f = MakeFont(FONT_TYPE_STD, 10);
  FONT_EnableChar(f.get(), 0x41, 1);
  EXPECT_EQ(f->NumGroupsInUse, 1);
  EXPECT_TRUE(f->aGroup[4].InUse);
  FONT_EnableChar(f.get(), 0x42, 1);
  EXPECT_EQ(f->NumGroupsInUse, 1);
  FONT_EnableGroup(f.get(), 4, 0);
  EXPECT_FALSE(f->aChar[0x41].Enabled);
  EXPECT_TRUE(f->aGroup[4].InUse);
  EXPECT_EQ(f->NumGroupsInUse, 1);
  FONT_EnableGroup(f.get(), 5, 1);
  EXPECT_EQ(f->NumGroupsInUse, 2);
  for (unsigned c = 0x50; c <= 0x5F; c++) EXPECT_TRUE(f->aChar[c].Enabled);
  // The end of a range is inclusive, here the last code of all. It adds group 0xFFF to groups 4
  // and 5, which makes 3.
  FONT_EnableRange(f.get(), 0xFFF0, 0xFFFF, 1);
  EXPECT_EQ(f->NumGroupsInUse, 3);
}

// A code outside the font's groups selects 0 and is not clamped to the last code. With 16 groups
// the limit is 16 * 16 = 256, so 0xFF is accepted and 0x100 is not.
TEST(FontModel, CurrentCharStaysInsideTheCodeSpace) {
  auto small = MakeFont(FONT_TYPE_STD, 10, 16);
  FONT_SetCurrentChar(small.get(), 0xFF);
  EXPECT_EQ(small->CurrentChar, 0xFF);
  FONT_SetCurrentChar(small.get(), 0x100);
  EXPECT_EQ(small->CurrentChar, 0);
  auto full = MakeFont(FONT_TYPE_STD, 10);
  FONT_SetCurrentChar(full.get(), 0x100);
  EXPECT_EQ(full->CurrentChar, 0x100);
}

TEST(FontModel, FramePixels) {
  auto f = MakeFont(FONT_TYPE_EXT_FRM, 3);
  Paint(f.get(), 0x41, {"...", ".#.", "..."});
  FONT_CalcFrame(f.get(), 0x41);
  // Only the four direct neighbours of an ink pixel become frame, so the corners stay 0.
  const char* expect[3] = {".F.", "F#F", ".F."};
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 3; x++) {
      int v = FONT_GetPixel(f.get(), 0x41, x, y);
      EXPECT_EQ(v, expect[y][x] == 'F' ? -1 : expect[y][x] == '#' ? 1 : 0) << x << "," << y;
    }
  }
  /* At the edge the outside neighbours are skipped. */
  Paint(f.get(), 0x42, {"#..", "...", "..."});
  FONT_CalcFrame(f.get(), 0x42);
  int frames = 0;
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) frames += FONT_GetPixel(f.get(), 0x42, x, y) == -1;
  // Ink in the corner (0,0) has just two neighbours inside the glyph, the one to the right and the
  // one below.
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x42, 1, 0), -1);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x42, 0, 1), -1);

  /* -1 sets the frame mark and keeps the pixel plane; 0 clears pixel and frame mark. */
  FONT_SetPixel(f.get(), 0x41, 1, 1, -1);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x41, 1, 1), -1);
  // Three columns fit in one byte per row, so row 1 is byte 1 and column 1 is bit 1, mask 0x02.
  // The ink bit is still set although FONT_GetPixel reports -1: the frame mark takes precedence
  // when reading.
  EXPECT_EQ(f->aChar[0x41].pPixels[1] & 0x02, 0x02);
  FONT_SetPixel(f.get(), 0x41, 1, 1, 0);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x41, 1, 1), 0);
  EXPECT_EQ(f->aChar[0x41].pPixels[1] & 0x02, 0);
  EXPECT_EQ(f->aChar[0x41].pFrame[1] & 0x02, 0);
  /* CalcFrame does nothing for other types. */
  auto e = MakeFont(FONT_TYPE_EXT, 3);
  Paint(e.get(), 0x41, {"...", ".#.", "..."});
  FONT_CalcFrame(e.get(), 0x41);
  EXPECT_EQ(FONT_GetPixel(e.get(), 0x41, 0, 1), 0);
}

TEST(FontModel, BaselineAndHeightsOfStandardFonts) {
  auto f = MakeFont(FONT_TYPE_STD, 12);
  /* 'a' with ink in rows 5-9: baseline 10. */
  std::vector<std::string> a(12, "....."), e(12, "....."), A(12, ".....");
  for (int y = 5; y <= 9; y++) a[y] = ".###.";
  // The lowercase height runs from the first inked row of 'e' to the baseline: 10 - 4 = 6.
  for (int y = 4; y <= 9; y++) e[y] = "#...#";
  for (int y = 0; y <= 9; y++) A[y] = "..#..";
  Paint(f.get(), 0x61, a);
  Paint(f.get(), 0x65, e);
  Paint(f.get(), 0x41, A);
  EXPECT_EQ(FONT_GetBaseline(f.get()), 10);
  EXPECT_EQ(FONT_GetLowercaseHeight(f.get()), 6);
  EXPECT_EQ(FONT_GetCapitalHeight(f.get()), 10); /* ink up to row 0 gives the baseline */
  Paint(f.get(), 0x41, {""});
  // Type STD has no separate advance, so a width of 0 stands for a missing glyph; the capital
  // height then falls back to 1.
  f->aChar[0x41].XSize = 0;
  EXPECT_EQ(FONT_GetCapitalHeight(f.get()), 1); /* width 0 */
  auto empty = MakeFont(FONT_TYPE_AA4, 8);
  // An 'a' that exists but has no ink gives baseline 0, and the lowercase height follows with 0.
  Paint(empty.get(), 0x61, std::vector<std::string>(8, "...."));
  EXPECT_EQ(FONT_GetBaseline(empty.get()), 0);
  EXPECT_EQ(FONT_GetLowercaseHeight(empty.get()), 0);
}

TEST(FontModel, BaselineOfExtendedFonts) {
  auto f = MakeFont(FONT_TYPE_EXT, 16);
  f->Baseline = 13;
  // For a 1-bit extended font the baseline is the stored field, and the lowercase height is the
  // row count of 'e', here 7, without regard to the font height.
  Paint(f.get(), 0x65, {"#", "#", "#", "#", "#", "#", "#"});
  EXPECT_EQ(FONT_GetBaseline(f.get()), 13);
  EXPECT_EQ(FONT_GetLowercaseHeight(f.get()), 7);
  /* Antialiased: the row below the lowest inked row of 'a', the bitmap's top at 13 - 8 = 5. */
  auto g = MakeFont(FONT_TYPE_EXT_AA4, 16);
  g->Baseline = 13;
  Paint(g.get(), 0x61, {"3.", "9.", "..", ".."});
  g->aChar[0x61].YPos = 8;
  // The lowest ink is in row 1 of the bitmap, so the result is 5 + 1 + 1 = 7; the two blank rows
  // below do not count.
  EXPECT_EQ(FONT_GetBaseline(g.get()), 7);
  Paint(g.get(), 0x61, {"3.", "9.", "..", ".1"});
  // YPos 8 has to survive the repaint for this to hold: the ink is now in row 3, and 5 + 3 + 1 =
  // 9.
  EXPECT_EQ(FONT_GetBaseline(g.get()), 9);
  g->aChar[0x61].YPos = -20;  /* far below the cell: capped at the font height */
  // The top would be at 13 + 20 = 33, well past the 16 rows of the font.
  EXPECT_EQ(FONT_GetBaseline(g.get()), 16);
}

TEST(FontModel, RangesAreMaximalRuns) {
  auto f = MakeFont(FONT_TYPE_STD, 10);
  FONT_EnableRange(f.get(), 0x20, 0x7E, 1);
  FONT_EnableRange(f.get(), 0xA0, 0xFF, 1);
  // A run that ends at the very last code has no disabled code after it to close it, so it must be
  // closed by the end of the code space.
  FONT_EnableChar(f.get(), 0xFFFF, 1);
  RANGE_LIST l = FONT_GetRanges(f.get());
  ASSERT_EQ(l.NumRanges, 3);
  EXPECT_EQ(l.pRanges[0].First, 0x20);
  EXPECT_EQ(l.pRanges[0].Last, 0x7E);
  EXPECT_EQ(l.pRanges[1].First, 0xA0);
  EXPECT_EQ(l.pRanges[2].First, 0xFFFF);
  EXPECT_EQ(l.NumChars, 95 + 96 + 1);
  // The caller owns the list and has to free it before the variable is used for the next result.
  FONT_FreeRanges(&l);
  /* More runs than the initial capacity. */
  auto g = MakeFont(FONT_TYPE_STD, 10);
  // Every second code below 100 makes 50 runs of a single character, the last one at 98.
  for (unsigned c = 0; c < 100; c += 2) FONT_EnableChar(g.get(), c, 1);
  l = FONT_GetRanges(g.get());
  EXPECT_EQ(l.NumRanges, 50);
  EXPECT_EQ(l.pRanges[49].First, 98);
  FONT_FreeRanges(&l);
}

TEST(FontModel, LoadPendingDisablesWhatHasNothingToSave) {
  // The render hook is a lambda without captures, which can still reach static variables; a local
  // counter would be out of its reach.
  static int rendered;
  static int* s_count = &rendered;
  // The hook is global and is put back at the end. Only EXPECT checks stand in between, since a
  // failing ASSERT would return early and leave this renderer in place for later tests.
  auto oldRender = FONT_pfRenderChar;
  FONT_pfRenderChar = [](FONT_DATA* f, unsigned code) {
    (*s_count)++;
    // Code 0x42 comes back without columns and without an advance, the case that has nothing to
    // save.
    FONT_AllocChar(f, code, code == 0x42 ? 0 : 3, 4);
    if (code == 0x20) {
      f->aChar[code].XSize = 0;
      f->aChar[code].XDist = 4;  /* an advance without bitmap */
    }
  };
  for (int type : {FONT_TYPE_STD, FONT_TYPE_EXT}) {
    SCOPED_TRACE(type);
    rendered = 0;
    auto f = MakeFont(type, 4);
    for (unsigned c : {0x20u, 0x41u, 0x42u}) {
      f->aChar[c].Available = 1;
      FONT_EnableChar(f.get(), c, 1);
    }
    FONT_EnableChar(f.get(), 0x43, 1);  /* enabled but not available */
    FONT_LoadPending(f.get());
    // Three calls for 0x20, 0x41 and 0x42; 0x43 is not available and never reaches the renderer,
    // yet it loses its Enabled flag below.
    EXPECT_EQ(rendered, 3);
    EXPECT_TRUE(f->aChar[0x41].Enabled);
    EXPECT_FALSE(f->aChar[0x42].Enabled);
    EXPECT_FALSE(f->aChar[0x43].Enabled);
    // An extended font can save a glyph that is only an advance, as XDist is stored apart from the
    // width. In a standard font width 0 leaves nothing, so the blank is dropped.
    EXPECT_EQ(f->aChar[0x20].Enabled, type == FONT_TYPE_EXT ? 1 : 0);
    EXPECT_TRUE(f->aChar[0x41].Loaded);
  }
  FONT_pfRenderChar = oldRender;
}

TEST(FontModel, MergeRulesAndCopy) {
  auto cur = MakeFont(FONT_TYPE_AA4, 10);
  auto ext = MakeFont(FONT_TYPE_EXT, 10);
  Paint(ext.get(), 0x41, {"#"});
  Paint(cur.get(), 0x41, {"5"});
  char msg[128];
  EXPECT_EQ(FONT_Merge(cur.get(), ext.get(), msg, sizeof msg), 1);
  EXPECT_STREQ(msg, "Merging fonts does not work with different font types!");
  // A refused merge returns 1 with the reason in the buffer and leaves the target's glyphs alone.
  EXPECT_EQ(FONT_GetPixel(cur.get(), 0x41, 0, 0), 5);
  auto tall = MakeFont(FONT_TYPE_AA4, 11);
  EXPECT_EQ(FONT_Merge(cur.get(), tall.get(), msg, sizeof msg), 1);
  EXPECT_STREQ(msg, "Merging fonts does not work with different font sizes!");

  /* Same type and height: characters are overwritten, others kept; frame pixels travel. */
  auto a = MakeFont(FONT_TYPE_EXT_FRM, 3);
  auto b = MakeFont(FONT_TYPE_EXT_FRM, 3);
  Paint(a.get(), 0x41, {"#"});
  Paint(a.get(), 0x42, {"##"});
  Paint(b.get(), 0x42, {"...", ".#.", "..."});
  FONT_CalcFrame(b.get(), 0x42);
  b->aChar[0x42].XDist = 5;
  // Set by hand so that the check after the merge can show that the flag travels with the glyph.
  b->aChar[0x42].Enabled = 1;
  EXPECT_EQ(FONT_Merge(a.get(), b.get(), msg, sizeof msg), 0);
  EXPECT_EQ(a->aChar[0x42].XSize, 3);
  EXPECT_EQ(a->aChar[0x42].XDist, 5);
  EXPECT_TRUE(a->aChar[0x42].Enabled);
  EXPECT_EQ(FONT_GetPixel(a.get(), 0x42, 1, 1), 1);
  EXPECT_EQ(FONT_GetPixel(a.get(), 0x42, 1, 0), -1);
  // Code 0x41 exists only in the target, so the merge must leave it in place.
  EXPECT_EQ(FONT_GetPixel(a.get(), 0x41, 0, 0), 1);

  /* Nothing beyond the current code space is written. */
  auto small = MakeFont(FONT_TYPE_EXT, 3, 16);
  auto big = MakeFont(FONT_TYPE_EXT, 3);
  Paint(big.get(), 0x4E00, {"#"});
  // The merge still reports success: characters past the target's 256 codes are skipped without an
  // error.
  EXPECT_EQ(FONT_Merge(small.get(), big.get(), msg, sizeof msg), 0);
  EXPECT_EQ(small->aChar[0x4E00].pPixels, nullptr);
  EXPECT_FALSE(small->aChar[0x4E00].Enabled);

  /* Copy duplicates the planes. */
  CHAR_DATA copy = {};
  FONT_CopyChar(&b->aChar[0x42], &copy);
  ASSERT_NE(copy.pPixels, nullptr);
  EXPECT_NE(copy.pPixels, b->aChar[0x42].pPixels);
  EXPECT_EQ(std::memcmp(copy.pFrame, b->aChar[0x42].pFrame, copy.PlaneSize), 0);
  // The copy belongs to no font, so FONT_Delete never sees it and both planes have to be freed
  // here.
  std::free(copy.pPixels);
  std::free(copy.pFrame);
}

TEST(FontModel, BlocksOfGroups) {
  auto f = MakeFont(FONT_TYPE_EXT, 10);
  FONT_AssignBlocks(f.get());
  EXPECT_STREQ(FONT_GetBlockName(f.get(), 0x08A0 / 16), "Arabic Extended-A");
  for (unsigned g = 0x0870 / 16; g <= 0x089F / 16; g++) EXPECT_EQ(FONT_GetBlockName(f.get(), g), nullptr);
  EXPECT_STREQ(FONT_GetBlockName(f.get(), 0), "Basic Latin");
  EXPECT_STREQ(FONT_GetBlockName(f.get(), 0xFFF), "Specials");
  // Index 4096 is one past the last group, 0xFFF, and gives null instead of reading beyond the
  // table.
  EXPECT_EQ(FONT_GetBlockName(f.get(), 4096), nullptr);
  /* Without a Unicode map only the first four blocks count. */
  auto s = MakeFont(FONT_TYPE_STD, 10, 16);
  FONT_AssignBlocks(s.get());
  EXPECT_STREQ(FONT_GetBlockName(s.get(), 0xA), "Latin-1 Supplement");
  // Names are given beyond the 16 groups of this font: the limit is the fourth block, Latin
  // Extended-B, not NumGroups. Code 0x250 starts the fifth block and has no name.
  EXPECT_STREQ(FONT_GetBlockName(s.get(), 0x100 / 16), "Latin Extended-A");
  EXPECT_STREQ(FONT_GetBlockName(s.get(), 0x180 / 16), "Latin Extended-B");
  EXPECT_EQ(FONT_GetBlockName(s.get(), 0x250 / 16), nullptr);
}

TEST(FontModel, FileNameCapacity) {
  auto f = MakeFont(FONT_TYPE_STD, 10);
  FONT_SetFileName(f.get(), "fonts/Arial16.c");
  char small[8] = "x", big[64];
  // The name has 15 characters and needs 16 bytes with its terminator. A buffer that is too small
  // gives 0 and keeps its old contents; no shortened name is written.
  EXPECT_EQ(FONT_GetFileName(f.get(), small, sizeof small), 0u);
  EXPECT_STREQ(small, "x");
  EXPECT_EQ(FONT_GetFileName(f.get(), big, sizeof big), 15u);
  EXPECT_STREQ(big, "fonts/Arial16.c");
}

TEST(Font, GlyphsReadWithoutColumnsOrRowsBecomeOneBlankPixel) {
  struct Case {
    // w and h are the size asked for, xsize and rows the size expected. One zero is enough for an
    // extended type to end up as 1 x 1, so 4 x 0 loses its columns too; STD keeps width 0 and the
    // font height.
    int type, w, h, xsize, rows;
  } cases[] = {{FONT_TYPE_EXT, 0, 0, 1, 1}, {FONT_TYPE_EXT_FRM, 4, 0, 1, 1}, {FONT_TYPE_EXT_AA4, 0, 7, 1, 1},
               {FONT_TYPE_EXT_AA2, 3, 2, 3, 2}, {FONT_TYPE_STD, 0, 5, 0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.w << "x" << c.h);
    auto f = MakeFont(c.type, 5);
    // Set before the allocation to show that replacing the size does not touch the advance.
    f->aChar[0x20].XDist = 4;
    ASSERT_EQ(FONT_AllocReadChar(f.get(), 0x20, c.w, c.h), 0);
    EXPECT_EQ(f->aChar[0x20].XSize, c.xsize);
    EXPECT_EQ(FONT_GetRows(f.get(), 0x20), c.rows);
    EXPECT_EQ(f->aChar[0x20].XDist, 4);
    EXPECT_EQ(FONT_GetPixel(f.get(), 0x20, 0, 0), 0);
    EXPECT_EQ(static_cast<int>(f->aChar[0x20].PlaneSize), FONT_GetBytesPerLine(c.type, c.xsize) * c.rows);
  }
}

TEST(Font, ReadersGiveEmptyExtendedGlyphsOneBlankPixel) {
  /* An XBF file (EXT) with an advance-only glyph (0 x 0) and one of 3 columns but no rows. */
  std::vector<uint8_t> x = {'G', 'U', 'I', 'X', 6, 0, 6, 0, 4, 0, 0, 0, 0, 0, 0x20, 0, 0x21, 0};
  // Appends a 16-bit value low byte first, as the file stores it.
  auto u16 = [&](unsigned v) { x.insert(x.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
  // Two table entries, each a 32-bit offset in two halves and a size. The 18 bytes before and the
  // 2 * 6 bytes here put the first 12-byte glyph record at 30 and the second at 42; a change in
  // the header moves both offsets.
  u16(30), u16(0), u16(12), u16(42), u16(0), u16(12);
  // Each record starts with advance, columns and rows: 3, 0, 0 for code 0x20 and 5, 3, 0 for code
  // 0x21.
  for (unsigned v : {3u, 0u, 0u, 0u, 0u, 0u, 5u, 3u, 0u, 1u, 2u, 1u}) u16(v);
  x.insert(x.end(), {'X', 'B', 'F', 3});
  FontPtr f(XBF_ReadBuffer(x.data(), x.size(), "blank.xbf", 1));
  ASSERT_TRUE(f);
  for (unsigned code : {0x20u, 0x21u}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(f->aChar[code].XSize, 1);
    EXPECT_EQ(FONT_GetRows(f.get(), code), 1);
    EXPECT_EQ(FONT_GetPixel(f.get(), code, 0, 0), 0);
  }
  EXPECT_EQ(f->aChar[0x20].XDist, 3);
  EXPECT_EQ(f->aChar[0x21].XDist, 5);
  EXPECT_EQ(f->aChar[0x21].XPos, 1);
  /* A C font with the same advance-only glyph. */
  gxtest::TempDir t;
  auto e = MakeFont(FONT_TYPE_EXT, 6);
  CHAR_DATA& sp = e->aChar[0x20];
  // Allocated with FONT_AllocChar, not FONT_AllocReadChar, so the glyph is still 0 x 0 in the
  // model that gets saved.
  ASSERT_EQ(FONT_AllocChar(e.get(), 0x20, 0, 0), 0);
  sp.XDist = 3;
  sp.Loaded = sp.Available = 1;
  FONT_EnableChar(e.get(), 0x20, 1);
  // SaveFont is given no path; it writes to the file name held in the font, which is why the name
  // is set first.
  FONT_SetFileName(e.get(), (t / "blank.c").c_str());
  ASSERT_EQ(SaveFont(e.get(), SAVE_FORMAT_C, 0), 0);
  FontPtr c(ReadCFont((t / "blank.c").c_str()));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->aChar[0x20].XSize, 1);
  EXPECT_EQ(FONT_GetRows(c.get(), 0x20), 1);
  EXPECT_EQ(c->aChar[0x20].XDist, 3);
}

}  // namespace
