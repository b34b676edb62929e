/*
 * Character editing: every command on a small hand-made glyph in every font type, with the
 * bitmap, metrics and edit-log bytes worked out by hand; the commands' limits; the pixel keys;
 * and the command line's edit option through the real program, checked in the compiled C.
 */
#include "CMDLINE.h"
#include "EDIT.h"
#include "ERR.h"
#include "FONT.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

using namespace gxtest;

namespace {

// Builds tiny fonts in memory, runs one or more edit commands or pixel keys on them, and compares
// pixels, metrics, return codes and log text with literal expectations. Glyphs are written as rows
// of symbols: MakeFont turns them into pixel values, Rows reads them back, and Norm adjusts the
// expectation to what the font type can tell apart. The edit log is shared between fonts, so a
// test calls LogClear before the step whose log text it checks. The last two tests instead start
// the real program with command line options and parse the files it saves, comparing an edited
// font with a plain one.
struct FontDeleter {
  // Runs when a FontPtr goes out of scope, so the font is also freed when a failed ASSERT leaves
  // the test early.
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

// Indexed by the font's type number, so the order must stay that of the rows in Value().
const char* const kTypeName[] = {"STD", "AA2", "AA4", "EXT", "EXT_FRM", "EXT_AA2", "EXT_AA4"};

/* Ink symbols a, b, c stand for three pixel values of the type; '.' is background, 'f' a
   frame pixel. */
int Value(int type, char ch) {
  // One row per type number, one column per symbol: 'b' is 1 in type 0, 2 in type 1 and 9 in type
  // 2.
  static const int v[7][3] = {{1, 1, 1}, {1, 2, 3}, {1, 9, 15}, {1, 1, 1}, {1, 1, 1}, {1, 2, 3}, {1, 9, 15}};
  // Frame pixels are negative in every type, so this comes before the table lookup.
  if (ch == 'f') return -1;
  return ch >= 'a' && ch <= 'c' ? v[type][ch - 'a'] : 0;
}

/* The character as symbols; frame pixels as 'f' only when Frames is set. */
std::vector<std::string> Rows(FONT_DATA* f, unsigned code, bool Frames = false) {
  std::vector<std::string> out;
  // The row count comes from FONT_GetRows, not from YSize, because the row commands of standard
  // fonts work through the font height.
  for (int y = 0; y < FONT_GetRows(f, code); y++) {
    std::string s;
    for (int x = 0; x < f->aChar[code].XSize; x++) {
      int v = FONT_GetPixel(f, code, x, y);
      char ch = '.';
      // The first matching symbol wins, so ink in a 1-bit type is always shown as 'a'. A value
      // that fits no symbol, such as 5 in a type with 1, 9 and 15, becomes '?' and makes the
      // comparison fail.
      if (v < 0) ch = Frames ? 'f' : '.';
      else if (v > 0) ch = v == Value(f->Type, 'a') ? 'a' : v == Value(f->Type, 'b') ? 'b' : v == Value(f->Type, 'c') ? 'c' : '?';
      s += ch;
    }
    out.push_back(s);
  }
  return out;
}

/* A font of the type: extended fonts 6 rows high with the baseline at 4, standard fonts as high
   as the glyph. The glyph 'A' gets XPos 0, YPos 3 (its top one row below the cell's top) and
   XDist 4. */
FontPtr MakeFont(int type, const std::vector<std::string>& glyph) {
  FontPtr f(FONT_Create());
  f->Type = type;
  f->NumGroups = FONT_NUM_GROUPS;
  f->HasUnicodeMap = 1;
  bool ext = FONT_IsExtType(type);
  // The first row gives the width for the whole glyph, so there must be at least one row and the
  // others must not be shorter.
  int w = static_cast<int>(glyph[0].size()), h = static_cast<int>(glyph.size());
  // With baseline 4 and YPos 3, a three-row glyph in an extended font covers cell rows 1 to 3 of 0
  // to 5. That leaves room on both sides, so inserting a row at the top or bottom can succeed.
  f->Height = ext ? 6 : h;
  f->Baseline = ext ? 4 : h;
  f->MaxWidth = w;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns a
  // font.
  EXPECT_EQ(FONT_AllocChar(f.get(), 0x41, w, h), 0);
  CHAR_DATA& c = f->aChar[0x41];
  c.YSize = h;
  c.XPos = 0;
  c.YPos = 3;
  c.XDist = 4;
  c.Loaded = c.Available = 1;
  FONT_EnableChar(f.get(), 0x41, 1);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) FONT_SetPixel(f.get(), 0x41, x, y, Value(type, glyph[y][x]));
  // Must follow the pixel loop, since the frame is derived from the finished ink.
  FONT_CalcFrame(f.get(), 0x41);
  // EDIT_Execute takes no character code; it works on the current character, so this choice
  // directs the later commands to 'A'.
  FONT_SetCurrentChar(f.get(), 0x41);
  return f;
}

/* The rows as Rows() shows them for the type: a symbol whose value equals an earlier one's
   (1-bit types: all ink is 1) is shown as that one. */
std::vector<std::string> Norm(int type, std::vector<std::string> rows) {
  // In a 1-bit type "bb." becomes "aa." and "..c" becomes "..a"; in the AA types the three values
  // differ and nothing changes. The upper bound 'c' keeps frame symbols out.
  for (auto& r : rows)
    for (auto& ch : r)
      for (char s : {'a', 'b'})
        if (ch > s && ch <= 'c' && Value(type, ch) == Value(type, s)) {
          // The symbol is replaced in place, and the break keeps the earliest equal one: 'c' turns
          // into 'a' before 'b' is tried.
          ch = s;
          break;
        }
  return rows;
}

/* A log line as the edit log keeps it: padded with spaces to 69 characters, then "*\r\n". */
std::string Logged(const std::string& s) { return s + std::string(s.size() < 69 ? 69 - s.size() : 0, ' ') + "*\r\n"; }

// No two rows and no two columns are alike, even when all ink is 1, so a shift or delete in the
// wrong direction shows up in the result.
const std::vector<std::string> kGlyph = {"a..", "bb.", "..c"};

TEST(Edit, CommandsOnEveryType) {
  struct Case {
    int cmd;
    std::vector<std::string> rows;
    // Changes against MakeFont's values; the suffix tells which kind of font the change applies
    // to. EDIT_CMD_INSERT_TOP takes an extended glyph's YPos from 3 to 4 and leaves the height at
    // 6, while a standard font keeps YPos 3 and grows from 3 to 4 rows.
    int dXPos, dYPosExt, dXDist, dHeightStd, dHeightExt, dBaselineExt;
    bool extOnly;
    const char* log;
  } cases[] = {
      {EDIT_CMD_INSERT_RIGHT, {"a...", "bb..", "..c."}, 0, 0, 1, 0, 0, 0, false, "* Edit/Insert/Right     at character 0x41 (65)"},
      {EDIT_CMD_INSERT_LEFT, {".a..", ".bb.", "...c"}, 0, 0, 1, 0, 0, 0, false, "* Edit/Insert/Left      at character 0x41 (65)"},
      {EDIT_CMD_DELETE_RIGHT, {"a.", "bb", ".."}, 0, 0, -1, 0, 0, 0, false, "* Edit/Delete/Right     at character 0x41 (65)"},
      {EDIT_CMD_DELETE_LEFT, {"..", "b.", ".c"}, 0, 0, -1, 0, 0, 0, false, "* Edit/Delete/Left      at character 0x41 (65)"},
      {EDIT_CMD_SHIFT_RIGHT, {".a.", ".bb", "c.."}, 0, 0, 0, 0, 0, 0, false, "* Edit/Shift/Right      at character 0x41 (65)"},
      {EDIT_CMD_SHIFT_LEFT, {"..a", "b.b", ".c."}, 0, 0, 0, 0, 0, 0, false, "* Edit/Shift/Left       at character 0x41 (65)"},
      {EDIT_CMD_SHIFT_UP, {"bb.", "..c", "a.."}, 0, 0, 0, 0, 0, 0, false, "* Edit/Shift/Up         at character 0x41 (65)"},
      {EDIT_CMD_SHIFT_DOWN, {"..c", "a..", "bb."}, 0, 0, 0, 0, 0, 0, false, "* Edit/Shift/Down       at character 0x41 (65)"},
      {EDIT_CMD_INSERT_TOP, {"...", "a..", "bb.", "..c"}, 0, 1, 0, 1, 0, 0, false, "* Edit/Insert/Top       at character 0x41 (65)"},
      {EDIT_CMD_INSERT_BOTTOM, {"a..", "bb.", "..c", "..."}, 0, 0, 0, 1, 0, 0, false, "* Edit/Insert/Bottom    at character 0x41 (65)"},
      {EDIT_CMD_DELETE_TOP, {"bb.", "..c"}, 0, -1, 0, -1, 0, 0, false, "* Edit/Delete/Top       at character 0x41 (65)"},
      {EDIT_CMD_DELETE_BOTTOM, {"a..", "bb."}, 0, 0, 0, -1, 0, 0, false, "* Edit/Delete/Bottom    at character 0x41 (65)"},
      {EDIT_CMD_MOVE_RIGHT, kGlyph, 1, 0, 0, 0, 0, 0, true, "* Edit/Move/Right       at character 0x41 (65)"},
      {EDIT_CMD_MOVE_LEFT, kGlyph, -1, 0, 0, 0, 0, 0, true, "* Edit/Move/Left        at character 0x41 (65)"},
      {EDIT_CMD_MOVE_UP, kGlyph, 0, 1, 0, 0, 0, 0, true, "* Edit/Move/Up          at character 0x41 (65)"},
      {EDIT_CMD_MOVE_DOWN, kGlyph, 0, -1, 0, 0, 0, 0, true, "* Edit/Move/Down        at character 0x41 (65)"},
      {EDIT_CMD_DIST_INCREASE, kGlyph, 0, 0, 1, 0, 0, 0, true, "* Edit/Cursor Distance/Increase at character 0x41 (65)"},
      {EDIT_CMD_DIST_DECREASE, kGlyph, 0, 0, -1, 0, 0, 0, true, "* Edit/Cursor Distance/Decrease at character 0x41 (65)"},
      {EDIT_CMD_HEIGHT_INSERT_TOP, kGlyph, 0, 0, 0, 0, 1, 1, true, "* Edit/Increase/Top     of font."},
      {EDIT_CMD_HEIGHT_INSERT_BOTTOM, kGlyph, 0, 0, 0, 0, 1, 0, true, "* Edit/Increase/Bottom  of font."},
      {EDIT_CMD_HEIGHT_DELETE_TOP, kGlyph, 0, 0, 0, 0, -1, -1, true, "* Edit/Decrease/Top     of font."},
      {EDIT_CMD_HEIGHT_DELETE_BOTTOM, kGlyph, 0, 0, 0, 0, -1, 0, true, "* Edit/Decrease/Bottom  of font."},
      {EDIT_CMD_TOGGLE_CHAR, kGlyph, 0, 0, 0, 0, 0, 0, false, "* Character disabled:  0x41 (65)"},
  };
  for (int type = 0; type <= 6; type++) {
    bool ext = FONT_IsExtType(type);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << kTypeName[type] << " command " << c.cmd);
      // A new font for each command, so that no case starts from the result of another.
      FontPtr f = MakeFont(type, kGlyph);
      LogClear();
      int rc = EDIT_Execute(f.get(), c.cmd);
      const CHAR_DATA& ch = f->aChar[0x41];
      // Standard fonts refuse these commands: the result is 1, nothing is logged, and pixels and
      // height stay as they were.
      if (c.extOnly && !ext) {
        EXPECT_EQ(rc, 1);
        EXPECT_STREQ(LogGet(), "");
        EXPECT_EQ(Rows(f.get(), 0x41), Norm(type, kGlyph));
        EXPECT_EQ(f->Height, 3);
        continue;
      }
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(Rows(f.get(), 0x41), Norm(type, c.rows));
      EXPECT_EQ(ch.XPos, c.dXPos);
      EXPECT_EQ(ch.YPos, 3 + (ext ? c.dYPosExt : 0));
      EXPECT_EQ(ch.XDist, 4 + c.dXDist);
      EXPECT_EQ(f->Height, ext ? 6 + c.dHeightExt : 3 + c.dHeightStd);
      // The Baseline field of a standard font stays at 3, even when rows are added or removed.
      EXPECT_EQ(f->Baseline, ext ? 4 + c.dBaselineExt : 3);
      // MaxWidth grows with the glyph but does not shrink with it: inserting a column gives 4,
      // deleting one leaves 3.
      EXPECT_EQ(f->MaxWidth, std::max<int>(3, static_cast<int>(c.rows[0].size())));
      // The buffer size must follow the new width and row count, since both decide where a pixel
      // lies in it.
      EXPECT_EQ(static_cast<int>(ch.PlaneSize), FONT_GetBytesPerLine(type, ch.XSize) * FONT_GetRows(f.get(), 0x41));
      EXPECT_EQ(ch.Enabled, c.cmd == EDIT_CMD_TOGGLE_CHAR ? 0 : 1);
      // Compares the whole log, so a second line or a missing pad space fails too.
      EXPECT_EQ(LogGet(), Logged(c.log));
    }
  }
}

TEST(Edit, FramesTravelWithTheirPixels) {
  /* The frame plane moves with the pixels; it is not recomputed. */
  FontPtr f = MakeFont(FONT_TYPE_EXT_FRM, {"...", ".a.", "..."});
  EXPECT_EQ(Rows(f.get(), 0x41, true), (std::vector<std::string>{".f.", "faf", ".f."}));
  EDIT_Execute(f.get(), EDIT_CMD_INSERT_LEFT);
  EXPECT_EQ(Rows(f.get(), 0x41, true), (std::vector<std::string>{"..f.", ".faf", "..f."}));
  // The top row wraps to the bottom and takes its frame pixel along. A recomputed frame would
  // leave the last row empty, as the ink is now in row 0.
  EDIT_Execute(f.get(), EDIT_CMD_SHIFT_UP);
  EXPECT_EQ(Rows(f.get(), 0x41, true), (std::vector<std::string>{".faf", "..f.", "..f."}));
  EDIT_Execute(f.get(), EDIT_CMD_DELETE_RIGHT);
  EXPECT_EQ(Rows(f.get(), 0x41, true), (std::vector<std::string>{".fa", "..f", "..f"}));
}

TEST(Edit, CommandsThatCannotApplyStillLog) {
  struct Case {
    int type, cmd;
    std::vector<std::string> glyph;
    // Both the starting values and the expected ones, since these commands must change nothing.
    int ypos, xdist;
    const char* log;
  } cases[] = {
      /* The top row at the top of the cell, the bottom row at its bottom. */
      {FONT_TYPE_EXT, EDIT_CMD_INSERT_TOP, kGlyph, 4, 4, "* Edit/Insert/Top       at character 0x41 (65)"},
      {FONT_TYPE_EXT_AA4, EDIT_CMD_INSERT_BOTTOM, kGlyph, 1, 4, "* Edit/Insert/Bottom    at character 0x41 (65)"},
      {FONT_TYPE_EXT, EDIT_CMD_DELETE_TOP, {"a.."}, 3, 4, "* Edit/Delete/Top       at character 0x41 (65)"},
      {FONT_TYPE_EXT_FRM, EDIT_CMD_DELETE_BOTTOM, {"a.."}, 3, 4, "* Edit/Delete/Bottom    at character 0x41 (65)"},
      {FONT_TYPE_EXT, EDIT_CMD_DIST_INCREASE, kGlyph, 3, 255, "* Edit/Cursor Distance/Increase at character 0x41 (65)"},
      {FONT_TYPE_EXT_AA2, EDIT_CMD_DIST_DECREASE, kGlyph, 3, 0, "* Edit/Cursor Distance/Decrease at character 0x41 (65)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    FontPtr f = MakeFont(c.type, c.glyph);
    // The glyph's top row is the baseline minus YPos. YPos 4 gives row 0, the first of the cell;
    // YPos 1 gives row 3, so three rows end at row 5, the last one.
    f->aChar[0x41].YPos = c.ypos;
    f->aChar[0x41].XDist = c.xdist;
    LogClear();
    // A command that finds no room still returns 0 and is logged, so 0 does not mean that
    // something changed.
    EXPECT_EQ(EDIT_Execute(f.get(), c.cmd), 0);
    EXPECT_EQ(Rows(f.get(), 0x41), Norm(c.type, c.glyph));
    EXPECT_EQ(f->aChar[0x41].YPos, c.ypos);
    EXPECT_EQ(f->aChar[0x41].XDist, c.xdist);
    EXPECT_EQ(LogGet(), Logged(c.log));
  }
  /* Width 0: delete and shift leave the character alone. */
  for (int cmd : {EDIT_CMD_DELETE_LEFT, EDIT_CMD_DELETE_RIGHT, EDIT_CMD_SHIFT_LEFT, EDIT_CMD_SHIFT_UP}) {
    FontPtr f = MakeFont(FONT_TYPE_STD, kGlyph);
    // Replaces the bitmap of MakeFont by one without columns; the old one is released first.
    FONT_FreeChar(f.get(), 0x41);
    ASSERT_EQ(FONT_AllocChar(f.get(), 0x41, 0, 3), 0);
    LogClear();
    EXPECT_EQ(EDIT_Execute(f.get(), cmd), 0);
    EXPECT_EQ(f->aChar[0x41].XSize, 0);
    // A delete that took effect would have lowered the distance to 3.
    EXPECT_EQ(f->aChar[0x41].XDist, 4);
    // Only the common tail is searched for, as the loop runs commands with different log texts.
    EXPECT_NE(std::string(LogGet()).find("at character 0x41 (65)"), std::string::npos);
  }
  /* Font height 1: extended fonts keep it silently, standard fonts refuse with a message. */
  FontPtr e = MakeFont(FONT_TYPE_EXT, {"a"});
  // Only the height is lowered; the baseline stays at 4, so the check below shows that a refused
  // delete does not reduce it to 3.
  e->Height = 1;
  EXPECT_EQ(EDIT_Execute(e.get(), EDIT_CMD_HEIGHT_DELETE_TOP), 0);
  EXPECT_EQ(e->Height, 1);
  EXPECT_EQ(e->Baseline, 4);
  FontPtr s = MakeFont(FONT_TYPE_STD, {"a.."});
  // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
  static std::string box;
  ERR_SetMessageBox([](const char* t) { box = t; });
  LogClear();
  for (int cmd : {EDIT_CMD_DELETE_TOP, EDIT_CMD_DELETE_BOTTOM}) {
    // Emptied each time, so that each command has to raise the message itself.
    box.clear();
    EXPECT_EQ(EDIT_Execute(s.get(), cmd), 1);
    EXPECT_EQ(box, "Could not delete pixel!");
  }
  // After the font come insert (1) or delete (0), bottom (1) or top (0), and the number of rows.
  // This asks for one row less at the top and is refused as well.
  EXPECT_EQ(EDIT_FontHeight(s.get(), 0, 0, 1), 1);
  // Takes the hook out again, so that later tests do not write into this string.
  ERR_SetMessageBox(nullptr);
  EXPECT_EQ(s->Height, 1);
  EXPECT_STREQ(LogGet(), "");
}

TEST(Edit, StandardRowCommandsChangeTheWholeFont) {
  FontPtr f = MakeFont(FONT_TYPE_AA4, {"a.", "bc"});
  ASSERT_EQ(FONT_AllocChar(f.get(), 0x42, 9, 2), 0);
  f->aChar[0x42].Loaded = f->aChar[0x42].Available = 1;
  FONT_EnableChar(f.get(), 0x42, 1);
  // Marks the last pixel of the second character, to show that a command on 'A' moves the rows of
  // its neighbour too.
  FONT_SetPixel(f.get(), 0x42, 8, 1, 15);
  EXPECT_EQ(EDIT_Execute(f.get(), EDIT_CMD_INSERT_TOP), 0);
  EXPECT_EQ(f->Height, 3);
  EXPECT_EQ(Rows(f.get(), 0x41), (std::vector<std::string>{"..", "a.", "bc"}));
  EXPECT_EQ(Rows(f.get(), 0x42)[2], "........c");
  // Nine pixels of 4 bits need 5 bytes per row, and three rows make 15.
  EXPECT_EQ(f->aChar[0x42].PlaneSize, 15u);
  /* The command line's edit: the same commands, several times, without log lines. */
  LogClear();
  // Two rows are added at the bottom, then one is removed at the top: 3 + 2 - 1 = 4. The removed
  // row is the blank one inserted above, which leaves "a." first.
  EXPECT_EQ(EDIT_FontHeight(f.get(), 1, 1, 2), 0);
  EXPECT_EQ(EDIT_FontHeight(f.get(), 0, 0, 1), 0);
  EXPECT_EQ(f->Height, 4);
  EXPECT_EQ(Rows(f.get(), 0x41), (std::vector<std::string>{"a.", "bc", "..", ".."}));
  EXPECT_STREQ(LogGet(), "");
  /* Extended fonts: height and baseline, the pixels stay. */
  FontPtr e = MakeFont(FONT_TYPE_EXT_FRM, kGlyph);
  // Three rows on top raise the height from 6 to 9 and the baseline from 4 to 7; removing one at
  // the bottom gives height 8 and leaves the baseline.
  EXPECT_EQ(EDIT_FontHeight(e.get(), 1, 0, 3), 0);
  EXPECT_EQ(EDIT_FontHeight(e.get(), 0, 1, 1), 0);
  EXPECT_EQ(e->Height, 8);
  EXPECT_EQ(e->Baseline, 7);
  EXPECT_EQ(Rows(e.get(), 0x41), Norm(FONT_TYPE_EXT_FRM, kGlyph));
  EXPECT_STREQ(LogGet(), "");
}

TEST(Edit, InsertRightGrowsTheRowBytes) {
  FontPtr f = MakeFont(FONT_TYPE_STD, {"aaaaaaaa", "a......a"});
  EXPECT_EQ(f->aChar[0x41].PlaneSize, 2u);
  EDIT_Execute(f.get(), EDIT_CMD_INSERT_RIGHT);
  // Eight 1-bit pixels fit in one byte per row; the ninth needs a second byte, so two rows go from
  // 2 to 4 bytes.
  EXPECT_EQ(f->aChar[0x41].PlaneSize, 4u);
  EXPECT_EQ(Rows(f.get(), 0x41), (std::vector<std::string>{"aaaaaaaa.", "a......a."}));
  EXPECT_EQ(f->MaxWidth, 9);
}

TEST(Edit, PixelKeys) {
  /* AA2, cursor at 2/5 of a 4 x 6 'A': 'F' is beyond the largest index, '3' sets it. */
  FontPtr f = MakeFont(FONT_TYPE_AA2, std::vector<std::string>(6, "...."));
  EDIT_CURSOR cur = {2, 5};
  LogClear();
  // A result of 0 means that the key had no effect; such a key must not be logged.
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, 'F'), 0);
  EXPECT_STREQ(LogGet(), "");
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, '3'), 1);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x41, 2, 5), 3);
  EXPECT_EQ(std::string(LogGet()), Logged("* Pixel index of character 0x41 (65) at 2/5 set to 3"));
  // 69 padded characters plus the star, carriage return and line feed.
  EXPECT_EQ(std::string(LogGet()).size(), 72u);
  /* Plus stops at the largest index, minus at 0, space inverts. */
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, EDIT_KEY_PLUS), 0);
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, EDIT_KEY_MINUS), 1);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x41, 2, 5), 2);
  // Inverting subtracts from the largest index: 3 - 2 = 1.
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, EDIT_KEY_SPACE), 1);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x41, 2, 5), 1);
  /* Arrows wrap at the edges. */
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, EDIT_KEY_DOWN), 1);
  EXPECT_EQ(cur.y, 0);
  cur.x = 0;
  EDIT_PixelKey(f.get(), &cur, EDIT_KEY_LEFT);
  EXPECT_EQ(cur.x, 3);
  EDIT_PixelKey(f.get(), &cur, EDIT_KEY_RIGHT);
  EXPECT_EQ(cur.x, 0);
  EDIT_PixelKey(f.get(), &cur, EDIT_KEY_UP);
  // The cursor is now at 0/5, which is where the next steps set and read their pixel.
  EXPECT_EQ(cur.y, 5);
  /* Set index: no log line, limited to the type. */
  LogClear();
  EXPECT_EQ(EDIT_SetPixelIndex(f.get(), &cur, 4), 0);
  EXPECT_EQ(EDIT_SetPixelIndex(f.get(), &cur, 2), 1);
  EXPECT_EQ(FONT_GetPixel(f.get(), 0x41, 0, 5), 2);
  EXPECT_STREQ(LogGet(), "");
  // The index goes from 2 to 1 to 0, and the third key finds nothing lower.
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, EDIT_KEY_MINUS), 1);
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, EDIT_KEY_MINUS), 1);
  EXPECT_EQ(EDIT_PixelKey(f.get(), &cur, EDIT_KEY_MINUS), 0);  /* no frame pixels here */

  /* EXT_FRM: minus on background makes a frame pixel, which survives the next arrow key; a key
     that sets ink recomputes the frame. */
  FontPtr g = MakeFont(FONT_TYPE_EXT_FRM, {"...", "...", "..."});
  cur = {0, 0};
  LogClear();
  EXPECT_EQ(EDIT_PixelKey(g.get(), &cur, EDIT_KEY_MINUS), 1);
  EXPECT_EQ(std::string(LogGet()), Logged("* Pixel index of character 0x41 (65) at 0/0 set to -1"));
  // The frame pixel at 0/0 has no ink beside it, so a recalculation would remove it.
  EXPECT_EQ(EDIT_PixelKey(g.get(), &cur, EDIT_KEY_RIGHT), 1);
  EXPECT_EQ(Rows(g.get(), 0x41, true), (std::vector<std::string>{"f..", "...", "..."}));
  // The cursor stands at 1/0. The new ink frames its left, right and lower neighbours; the one
  // above lies outside the glyph.
  EXPECT_EQ(EDIT_PixelKey(g.get(), &cur, EDIT_KEY_SPACE), 1);  /* background inverts to ink */
  EXPECT_EQ(Rows(g.get(), 0x41, true), (std::vector<std::string>{"faf", ".f.", "..."}));
  cur = {2, 2};
  EXPECT_EQ(EDIT_PixelKey(g.get(), &cur, '1'), 1);
  EXPECT_EQ(Rows(g.get(), 0x41, true), (std::vector<std::string>{"faf", ".ff", ".fa"}));
  cur = {1, 0};
  // Writing background recomputes the frame as well: the pixels around 1/0 disappear and those
  // around 2/2 stay.
  EXPECT_EQ(EDIT_PixelKey(g.get(), &cur, '0'), 1);
  EXPECT_EQ(Rows(g.get(), 0x41, true), (std::vector<std::string>{"...", "..f", ".fa"}));
}

TEST(Edit, ToggleAndBlocks) {
  FontPtr f = MakeFont(FONT_TYPE_EXT, kGlyph);
  LogClear();
  EDIT_Execute(f.get(), EDIT_CMD_TOGGLE_CHAR);
  EDIT_Execute(f.get(), EDIT_CMD_TOGGLE_CHAR);
  // The log appends, so both toggles appear in the order they were made.
  EXPECT_EQ(std::string(LogGet()), Logged("* Character disabled:  0x41 (65)") + Logged("* Character enabled:   0x41 (65)"));
  LogClear();
  EXPECT_EQ(EDIT_Execute(f.get(), EDIT_CMD_ENABLE_BLOCK), 0);
  // The block is the 16 codes that share the upper digits of the current character 0x41. The flag
  // is set although MakeFont gave only 0x41 a bitmap.
  for (unsigned c = 0x40; c <= 0x4F; c++) EXPECT_EQ(f->aChar[c].Enabled, 1);
  EXPECT_EQ(EDIT_Execute(f.get(), EDIT_CMD_DISABLE_BLOCK), 0);
  for (unsigned c = 0x40; c <= 0x4F; c++) EXPECT_EQ(f->aChar[c].Enabled, 0);
  // Unlike the toggle, the block commands write no log line.
  EXPECT_STREQ(LogGet(), "");
  EXPECT_EQ(EDIT_Execute(f.get(), 9999), 1);
}

/* The harness's view of a compiled C font: header, then per character its line and rows. */
struct Harness {
  int height = 0, baseline = 0;
  // Keyed by character code. The numbers start with width and row count, and index 3 is the
  // vertical offset from the top of the cell; the strings hold one digit per pixel.
  std::map<unsigned, std::pair<std::vector<int>, std::vector<std::string>>> chars;
};

Harness RunHarness(const fs::path& dir, const std::string& file, const std::string& ident) {
  Harness h;
  bool ok = false;
  // The saved font is compiled together with the harness, which learns the name of the font
  // variable through the FONT macro.
  std::string msg = CompileC({dir / file, Source("glyvex/tests/data/font_harness.c")}, dir / (ident + "_h"),
                             {"FONT=" + ident}, &ok);
  EXPECT_TRUE(ok) << msg;
  RunResult r = Exec({(dir / (ident + "_h")).string()});
  std::istringstream in(r.out);
  std::string line, w;
  std::getline(in, line);
  std::istringstream hs(line);
  int v;
  // Labels go to w and unneeded numbers to v. The reads must follow the order of the printed line,
  // where the fourth label has two values.
  hs >> w >> v >> w >> h.height >> w >> v >> w >> v >> v >> w >> h.baseline;
  while (std::getline(in, line)) {
    std::istringstream cs(line);
    unsigned code;
    std::vector<int> m(5);
    // The stream stays in hexadecimal until told otherwise, so it is switched back for the
    // metrics.
    cs >> std::hex >> code >> std::dec >> m[0] >> m[1] >> m[2] >> m[3] >> m[4];
    // The row count tells how many lines belong to this character; with another count, pixel rows
    // and character lines would be mixed up.
    std::vector<std::string> rows(m[1]);
    for (auto& row : rows) std::getline(in, row);
    h.chars[code] = {m, rows};
  }
  return h;
}

TEST(Edit, CommandLineEditShowsInTheCompiledFont) {
  TempDir t;
  for (const char* type : {"EXT", "STD"}) {
    SCOPED_TRACE(type);
    std::string create = std::string("-createDejaVu Sans,REGULAR,14,") + type + ",UC16";
    // Switches every character off first, so that only those enabled by a later option reach the
    // saved file.
    std::vector<std::string> common = {create, "-enable0-FFFF,0"};
    auto run = [&](const std::vector<std::string>& extra, const std::string& out) {
      std::vector<std::string> argv = {Program("glyvex").string()};
      // Options take effect in the order given: create and disable first, then the options under
      // test, then save and exit.
      argv.insert(argv.end(), common.begin(), common.end());
      argv.insert(argv.end(), extra.begin(), extra.end());
      argv.push_back("-saveas" + out + ",C");
      argv.push_back("-exit");
      RunResult r = Exec(argv, t.path());
      EXPECT_EQ(r.exitCode, 0) << r.err;
    };
    run({"-enable41-42,1"}, "plain.c");
    run({"-enable41-42,1", "-editINS,TOP,2"}, "ins.c");
    run({"-editINS,TOP,2", "-enable41-42,1"}, "late.c");  /* characters rendered after the edit */
    run({"-enable41-42,1", "-editDEL,BOTTOM"}, "del.c");
    // The saved source carries no edit log text, as edits from the command line are not logged.
    EXPECT_EQ(ReadText(t / "ins.c").find("Edit/"), std::string::npos);
    Harness p = RunHarness(t.path(), "plain.c", "GUI_Fontplain");
    Harness i = RunHarness(t.path(), "ins.c", "GUI_Fontins");
    Harness d = RunHarness(t.path(), "del.c", "GUI_Fontdel");
    Harness l = RunHarness(t.path(), "late.c", "GUI_Fontlate");
    // Enabling before or after the edit must give the same font, pixels and metrics alike.
    EXPECT_EQ(l.chars, i.chars);
    EXPECT_EQ(l.baseline, i.baseline);
    EXPECT_EQ(i.height, p.height + 2);
    EXPECT_EQ(d.height, p.height - 1);
    // Without both characters the loop below would check too little and could still pass.
    ASSERT_EQ(p.chars.size(), 2u);
    for (const auto& [code, pc] : p.chars) {
      SCOPED_TRACE(code);
      const auto& ic = i.chars[code];
      const auto& dc = d.chars[code];
      if (std::string(type) == "EXT") {
        /* The glyphs move down two rows in the cell (baseline + 2); their bitmaps stay. */
        EXPECT_EQ(i.baseline, p.baseline + 2);
        EXPECT_EQ(ic.first[3], pc.first[3] + 2);
        EXPECT_EQ(ic.second, pc.second);
        // Deleting at the bottom lowers only the height of an extended font, not the bitmap.
        EXPECT_EQ(dc.second, pc.second);
      } else {
        /* Two blank rows on top of every character (and of 'a', which gives the baseline);
           delete bottom drops the last row. */
        EXPECT_EQ(i.baseline, p.baseline + 2);
        // A blank row is as many '0' digits as the character is wide; two of them precede the
        // unchanged rows of the plain font.
        std::vector<std::string> want(2, std::string(pc.first[0], '0'));
        want.insert(want.end(), pc.second.begin(), pc.second.end());
        EXPECT_EQ(ic.second, want);
        std::vector<std::string> cut(pc.second.begin(), pc.second.end() - 1);
        EXPECT_EQ(dc.second, cut);
      }
    }
  }
}

TEST(Edit, CommandLineEditShowsInTheXbfHeader) {
  TempDir t;
  auto run = [&](const std::vector<std::string>& extra, const std::string& out) {
    std::vector<std::string> argv = {Program("glyvex").string(), "-createDejaVu Sans,REGULAR,14,EXT,UC16",
                                     "-enable0-FFFF,0", "-enable41-41,1"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("-saveas" + out + ",XBF");
    argv.push_back("-exit");
    RunResult r = Exec(argv, t.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string s = ReadText(t / out);
    // Copied to unsigned bytes, so that values from 128 up do not turn negative when they are
    // combined below.
    return std::vector<uint8_t>(s.begin(), s.end());
  };
  std::vector<uint8_t> p = run({}, "p.xbf"), i = run({"-editINS,TOP,2"}, "i.xbf");
  // Keeps the fixed header offsets read below, up to byte 21, inside the file.
  ASSERT_GE(p.size(), 36u);
  // Only metrics differ in an extended font, so the edit must not change the file's length.
  ASSERT_EQ(p.size(), i.size());
  // Low byte first: the bytes 0x10 0x01 give 0x10 + 0x100 = 272.
  auto u16 = [](const std::vector<uint8_t>& b, size_t o) { return b[o] | b[o + 1] << 8; };
  /* Header: YSize, YDist and Baseline grow by 2; the one character's YPos from the top too. */
  EXPECT_EQ(u16(i, 4), u16(p, 4) + 2);
  EXPECT_EQ(u16(i, 6), u16(p, 6) + 2);
  EXPECT_EQ(u16(i, 8), u16(p, 8) + 2);
  // The character's position is a 32-bit number, low half at 18 and high half at 20.
  size_t off = u16(p, 18) | u16(p, 20) << 16;
  EXPECT_EQ(u16(i, off + 8), u16(p, off + 8) + 2);
  // From 12 bytes into the character's data to the end of the file, the bytes must match exactly,
  // which shows that the pixels were not touched.
  EXPECT_EQ(std::vector<uint8_t>(i.begin() + off + 12, i.end()), std::vector<uint8_t>(p.begin() + off + 12, p.end()));
}

}  // namespace
