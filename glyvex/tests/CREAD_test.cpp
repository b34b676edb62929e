/*
 * C font source reader: the blanking of comments and disabled blocks, line and column of an
 * error, small hand-written sources for each parse step and each failure, the C writer's own
 * output of every type and encoding read back, the reviewed golden files, and files cut at
 * every length.
 */
#include "CFONT.h"
#include "CREAD.h"
#include "ERR.h"
#include "FONT.h"
#include "SAVE.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace gxtest;

namespace {

// A font has to be released with FONT_Delete and not with delete. A unique_ptr does not call this
// for a null pointer, so a failed read can be held in a FontPtr too.
struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

// The text of the last message. It is not cleared between reads, so it means something only after
// a read that reported an error.
std::string g_msg;
// Grows over all tests; a test notes the value before a read and compares the difference.
int g_count;
// The message function receives nothing but the text, so the result has to be kept in globals.
void Capture(const char* s) {
  g_msg = s;
  g_count++;
}

// Routes error messages to Capture for as long as the object lives. The destructor takes the
// function out again even when an ASSERT leaves the test early.
struct CaptureMessages {
  CaptureMessages() { ERR_SetMessageBox(Capture); }
  ~CaptureMessages() { ERR_SetMessageBox(nullptr); }
};

// The length is passed explicitly, so a text cut in the middle or an empty one can be given as it
// is. The name serves as the file name of the font and appears in error messages.
FontPtr Read(const std::string& text, const char* name = "t.c") {
  return FontPtr(CREAD_ReadBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name));
}

/* The characters as "code XSize rows XPos YPosFromTop advance:pixels". */
std::string Dump(FONT_DATA* f) {
  std::string s;
  RANGE_LIST rl = FONT_GetRanges(f);
  char buf[80];
  // Standard types have no positions of their own, so 0 is printed for them and the pixel width
  // serves as the advance. The same format then fits both kinds.
  bool ext = FONT_IsExtType(f->Type);
  for (int r = 0; r < rl.NumRanges; r++)
    for (unsigned c = rl.pRanges[r].First; c <= rl.pRanges[r].Last; c++) {
      const CHAR_DATA& ch = f->aChar[c];
      int rows = FONT_GetRows(f, c);
      // The font keeps YPos as a height above the baseline, while the C file counts down from the
      // top, so it is converted back. With baseline 1 and YPos -999 this prints 1 + 999 = 1000.
      std::snprintf(buf, sizeof buf, "%04X %d %d %d %d %d:", c, ch.XSize, rows, ext ? ch.XPos : 0,
                    ext ? f->Baseline - ch.YPos : 0, ext ? ch.XDist : ch.XSize);
      s += buf;
      // The + 1 makes room for the frame value: -1 picks the first 'F', 0 picks '0' and 15 picks
      // the last 'F'. Frame and full intensity look alike here, but they occur in different font
      // types.
      for (int y = 0; y < rows; y++)
        for (int x = 0; x < ch.XSize; x++) s += "F0123456789ABCDEF"[FONT_GetPixel(f, c, x, y) + 1];
      s += "\n";
    }
  FONT_FreeRanges(&rl);
  return s;
}

// Changes the first match only. A search text that is not found fails the test, since the source
// would otherwise stay valid and the case would check nothing.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

TEST(CReadText, BlankingAndPositions) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/*b\r\nc*/d", "a   \r\n   d"},
      {"x//y*/\r\nz", "x     \r\nz"},
      {"/* a // b */c", "            c"},
      {"#if 0\r\nq\r\n#endif\r\nw", "     \r\n \r\n      \r\nw"},
      {"#if 1\r\nq\r\n#endif", "#if 1\r\nq\r\n#endif"},
      {"#if 01\r\n#endif", "#if 01\r\n#endif"},
      {"k/*open\r\nend", "k      \r\n   "},   /* runs to the end of the data */
      {"#if 0\r\nopen", "     \r\n    "},
      {"a/", "a/"},
      {"/*/x*/y", "      y"},
  };
  for (const auto& c : cases) {
    // A copy, because the text is blanked in place and a literal must not be written to.
    std::string s = c.in;
    CREAD_Blank(s.data(), s.size());
    EXPECT_EQ(s, c.out) << c.in;
  }
  const char text[] = "ab\r\ncd\nef";
  int line, col;
  // Offsets count from 0, line and column from 1. 'd' is at offset 5, after "ab", the two line end
  // characters and 'c'. The second line ends with a line feed alone and still counts as one line.
  CREAD_GetPosition(text, 5, &line, &col);  /* 'd' */
  EXPECT_EQ(line, 2);
  EXPECT_EQ(col, 2);
  CREAD_GetPosition(text, 8, &line, &col);  /* 'f' */
  EXPECT_EQ(line, 3);
  EXPECT_EQ(col, 2);
}

/* Two STD characters in the writer's layout: 'A' 1 pixel wide, 'B' 9 pixels wide. */
const std::string kStd =
    "/* kept */\r\n#include \"GUI.h\"\r\n\r\n"
    "static GUI_CONST_STORAGE unsigned char acF_0041[  2] = { /* code 0041 */\r\n"
    "  X_______,\r\n"
    "  0x80};\r\n\r\n"
    "static GUI_CONST_STORAGE unsigned char acF_0042[  4] = { /* code 0042 */\r\n"
    "  XXXXXXXX,X_______,\r\n"
    "  ________,X_______};\r\n\r\n"
    "static GUI_CONST_STORAGE GUI_CHARINFO F_CharInfo[2] = {\r\n"
    "   {   1,   1,  1, acF_0041 } /* code 0041 */\r\n"
    "  ,{   9,   9,  2, acF_0042 } /* code 0042 */\r\n"
    "};\r\n\r\n"
    "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop1 = {\r\n"
    "   0x0041 /* first character */\r\n"
    "  ,0x0042 /* last character  */\r\n"
    "  ,&F_CharInfo[  0] /* address of first character */\r\n"
    "  ,(GUI_CONST_STORAGE GUI_FONT_PROP *)0 /* pointer to next GUI_FONT_PROP */\r\n"
    "};\r\n\r\n"
    "GUI_CONST_STORAGE GUI_FONT F = {\r\n"
    "   GUI_FONTTYPE_PROP /* type of font    */\r\n"
    "  ,2 /* height of font  */\r\n"
    "  ,2 /* space of font y */\r\n"
    "  ,1 /* magnification x */\r\n"
    "  ,1 /* magnification y */\r\n"
    "  ,{&F_Prop1}\r\n"
    "  ,1 /* Baseline */\r\n"
    "  ,1 /* Height of lowercase characters */\r\n"
    "  ,1 /* Height of capital characters */\r\n"
    "};\r\n";
// 'A' is one pixel in each of 2 rows, so "11". 'B' has nine set pixels in its first row, then
// eight empty ones and a set one: the last pixel sits in the second byte of the row.
const std::string kStdDump = "0041 1 2 0 0 1:11\n0042 9 2 0 0 9:111111111000000001\n";

/* One EXT character with a position left of the origin and a Y position of 1500. */
const std::string kExt =
    "static GUI_CONST_STORAGE unsigned char acF_0041[  2] = {\r\n"
    "  X_______,\r\n"
    "  0x80};\r\n\r\n"
    "static GUI_CONST_STORAGE GUI_CHARINFO_EXT F_CharInfo[1] = {\r\n"
    "   {   1,   2,  -3, 1500,   4, acF_0041 }\r\n"
    "};\r\n\r\n"
    "static GUI_CONST_STORAGE GUI_FONT_PROP_EXT F_Prop1 = {\r\n"
    "   0x0041\r\n  ,0x0041\r\n  ,&F_CharInfo[  0]\r\n  ,(GUI_CONST_STORAGE GUI_FONT_PROP_EXT *)0\r\n};\r\n\r\n"
    "GUI_CONST_STORAGE GUI_FONT F = {\r\n"
    "   GUI_FONTTYPE_PROP_EXT\r\n  ,2\r\n  ,2\r\n  ,1\r\n  ,1\r\n  ,{&F_Prop1}\r\n  ,1\r\n  ,0\r\n  ,2\r\n};\r\n";

// First the fields of one standard and one extended font are checked one by one. Then come
// variations in layout, which must give the same characters as kStd, apart from the row that moves
// them to other codes.
TEST(CRead, HandWrittenSources) {
  CaptureMessages capture;
  FontPtr f = Read(kStd);
  ASSERT_TRUE(f) << g_msg;
  EXPECT_EQ(Dump(f.get()), kStdDump);  /* 0x80 is only the first pixel */
  EXPECT_STREQ(f->acIdent, "F");
  EXPECT_STREQ(f->pHeaderText, "/* kept ");
  EXPECT_STREQ(f->acFileName, "t.c");
  EXPECT_EQ(f->Type, FONT_TYPE_STD);
  EXPECT_EQ(f->Encoding, FONT_ENC_UC16);
  EXPECT_EQ(f->NumGroups, FONT_NUM_GROUPS);
  EXPECT_EQ(f->Height, 2);
  // The source gives a baseline of 1, but for a standard type it is not taken over.
  EXPECT_EQ(f->Baseline, 0);
  EXPECT_EQ(f->MaxWidth, 9);
  // 9 pixels at 1 bit each need (9 + 7) / 8 = 2 bytes.
  EXPECT_EQ(f->aChar[0x42].BytesPerLine, 2);

  f = Read(kExt);
  ASSERT_TRUE(f) << g_msg;
  EXPECT_EQ(Dump(f.get()), "0041 1 2 -3 1000 4:11\n");  /* 1500 is read as 1000 */
  EXPECT_EQ(f->Baseline, 1);
  // The distance 1000 from the top, taken from the baseline of 1, gives a position of -999.
  EXPECT_EQ(f->aChar[0x41].YPos, 1 - 1000);
  EXPECT_TRUE(f->HeightsKnown);
  EXPECT_EQ(f->LHeight, 0);
  EXPECT_EQ(f->CHeight, 2);
  // kExt starts directly with a declaration, so there is no header text to keep.
  EXPECT_EQ(f->pHeaderText, nullptr);

  struct Good {
    const char* name;
    std::string text;
    std::string dump;
  } good[] = {
      {"disabled block with a later GUI_FONT", kStd + "#if 0\r\nGUI_CONST_STORAGE GUI_FONT G = {\r\n#endif\r\n", kStdDump},
      {"enabled block", Replace(Replace(kStd, "static GUI_CONST_STORAGE GUI_CHARINFO", "#if 1\r\nstatic GUI_CONST_STORAGE GUI_CHARINFO"),
                                "};\r\n\r\nstatic GUI_CONST_STORAGE GUI_FONT_PROP", "};\r\n#endif\r\nstatic GUI_CONST_STORAGE GUI_FONT_PROP"),
       kStdDump},
      {"line feeds only",
       [] {
         // Taking out each carriage return shifts every offset in the file, but the characters
         // read must stay the same.
         std::string s = kStd;
         s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
         return s;
       }(),
       kStdDump},
      {"two ranges, highest first",
       Replace(kStd, "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop1 = {\r\n   0x0041 /* first character */\r\n  ,0x0042",
               "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop2 = {\r\n   0x0042\r\n  ,0x0042\r\n};\r\n"
               "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop1 = {\r\n   0x0041 /* first character */\r\n  ,0x0041"),
       kStdDump},
      {"two ranges, lowest first",
       Replace(kStd, "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop1 = {\r\n   0x0041 /* first character */\r\n  ,0x0042",
               "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop1 = {\r\n   0x0041\r\n  ,0x0041\r\n};\r\n"
               "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop2 = {\r\n   0x0042 /* first character */\r\n  ,0x0042"),
       kStdDump},
      {"16-bit range codes", Replace(Replace(kStd, "0x0041 /* first", "0x1041 /* first"), "0x0042 /* last", "0x1042 /* last"),
       "1041 1 2 0 0 1:11\n1042 9 2 0 0 9:111111111000000001\n"},
      {"decimal pixel bytes", Replace(kStd, "  ________,X_______}", "  0,128}"), kStdDump},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.name);
    f = Read(c.text);
    ASSERT_TRUE(f) << g_msg;
    EXPECT_EQ(Dump(f.get()), c.dump);
  }
}

// A broken source is refused with exactly one message made of the reason, the position if there is
// one, the file and a closing sentence. The cases are kStd or kExt with one thing damaged, so the
// reason found must come from that damage.
TEST(CRead, EveryFailureNamesItsReasonFileAndPosition) {
  CaptureMessages capture;
  /* Line and column, counted by hand in kStd: the '}' of 'B' with one byte missing is on
     line 10, column 11; the type name on line 25, column 4; a range error at the end of
     its GUI_FONT_PROP token. */
  struct Bad {
    const char* name;
    std::string text;
    // Part of the message is enough here; the end of the message and the position are compared
    // separately below.
    const char* reason;
    int line, column;  /* 0: no position */
  } bad[] = {
      {"empty", "", "No font data found in the given file", 0, 0},
      {"unclosed comment", Replace(kStd, "GUI_CONST_STORAGE GUI_FONT F", "/* open GUI_CONST_STORAGE GUI_FONT F"),
       "No font data found in the given file", 0, 0},
      {"unsupported type", Replace(kStd, "GUI_FONTTYPE_PROP /*", "GUI_FONTTYPE_PROP_XYZ /*"), "Unsupported font type", 25, 4},
      {"height missing", Replace(kStd, "  ,2 /* height of font  */\r\n  ,2 /* space of font y */\r\n  ,1 /* magnification x */\r\n  ,1 /* magnification y */\r\n  ,{&F_Prop1}\r\n  ,1 /* Baseline */\r\n  ,1 /* Height of lowercase characters */\r\n  ,1 /* Height of capital characters */\r\n", ""),
       "Font height could not be read", 0, 0},
      {"height 0", Replace(kStd, "  ,2 /* height of font  */", "  ,0 /* height of font  */"), "must be at least 1", 26, 5},
      {"extended without baseline", Replace(kExt, "  ,{&F_Prop1}\r\n  ,1\r\n  ,0\r\n  ,2\r\n", "  ,{&F_Prop1}\r\n"),
       "Base line could not be read", 0, 0},
      {"no range", Replace(kStd, "GUI_FONT_PROP F_Prop1", "GUI_FONT_PROPX F_Prop1"), "Error reading the GUI_FONT_PROP structures.", 0, 0},
      {"range First > Last", Replace(kStd, "0x0041 /* first", "0x0043 /* first"), "Error reading the GUI_FONT_PROP structures.", 17, 39},
      {"overlapping ranges",
       Replace(kStd, "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop1 = {\r\n   0x0041 /* first character */\r\n  ,0x0042",
               "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop2 = {\r\n   0x0042\r\n  ,0x0042\r\n};\r\n"
               "static GUI_CONST_STORAGE GUI_FONT_PROP F_Prop1 = {\r\n   0x0041 /* first character */\r\n  ,0x0042"),
       "Error reading the GUI_FONT_PROP structures.", 17, 39},
      {"range token", Replace(kStd, "0x0041 /* first", "0xZ041 /* first"), "Error reading the GUI_FONT_PROP structures.", 18, 4},
      {"no character table", Replace(kStd, "GUI_CHARINFO F_CharInfo", "GUI_CHARINFOS F_CharInfo"), "character information table", 0, 0},
      {"bad entry", Replace(kStd, "{   9,   9,  2,", "{   9;   9,  2,"),
       "contain a valid entry for the following character:\r\n\r\nCharacter (hexadecimal):\t0x42\r\nCharacter (decimal):\t66", 14, 9},
      {"negative width", Replace(kStd, "{   9,   9,  2,", "{   9,  -9,  2,"), "Character (hexadecimal):\t0x42", 0, 0},
      {"no pixel data",
       [] {
         std::string s = kStd;
         // Each pass removes one "unsigned", and the replacement does not contain the word
         // searched for, so the loop ends. No array is then left that the reader takes for pixel
         // data.
         for (size_t p; (p = s.find("unsigned")) != std::string::npos;) s.replace(p, 8, "signed");
         return s;
       }(),
       "No pixel data found", 0, 0},
      {"one byte too few", Replace(kStd, "  ________,X_______}", "  ________}"),
       "The pixel data of the following character\r\ndoes not contain enough bytes.\r\n\r\nCharacter (hexadecimal):\t0x42\r\n"
       "Character (decimal):\t66\r\nExpected number of bytes:\t4 bytes\r\nAvailable number of bytes:\t3 bytes",
       10, 11},
      {"bad pixel token", Replace(kStd, "  0x80}", "  0xG0}"), "Expecting a number", 6, 3},
      {"short pattern", Replace(kStd, "  X_______,", "  X______,"), "Expecting a number", 5, 3},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    int before = g_count;
    FontPtr f = Read(c.text, "bad.c");
    EXPECT_FALSE(f);
    // One message and no more: a function that has already reported must not be followed by a
    // second report from its caller.
    EXPECT_EQ(g_count, before + 1);
    EXPECT_NE(g_msg.find(c.reason), std::string::npos) << g_msg;
    // Everything from the file line to the end is compared, so nothing may follow the closing
    // sentence.
    EXPECT_EQ(g_msg.substr(g_msg.find("\r\n\r\nFile:\tbad.c")), "\r\n\r\nFile:\tbad.c\r\n\r\nCould not create font!");
    if (c.line) {
      char pos[100];
      std::snprintf(pos, sizeof pos, "\r\n\r\nError occured in:\r\nLine:\t%d\r\nColumn:\t%d\r\n\r\nFile:", c.line, c.column);
      EXPECT_NE(g_msg.find(pos), std::string::npos) << g_msg;
    }
  }
}

// A cut late in the file can leave all that is needed, and then the characters must be complete.
// Anything shorter must fail with one message. A font with part of its characters, or a silent
// failure, is not accepted.
TEST(CRead, CutAtEveryLength) {
  CaptureMessages capture;
  for (size_t len = 0; len < kStd.size(); len++) {
    int before = g_count;
    FontPtr f = Read(kStd.substr(0, len));
    if (f) {
      EXPECT_EQ(Dump(f.get()), kStdDump) << len;
    } else {
      EXPECT_EQ(g_count, before + 1) << len;
    }
  }
}

/* Hand-made fonts of every type and encoding, written by the C writer and read back. */
FontPtr MakeFont(int type, int height, int enc) {
  // Held by a plain pointer while it is filled and handed over to a FontPtr at the end, which then
  // releases it.
  FONT_DATA* f = FONT_Create();
  f->Type = type;
  f->Encoding = enc;
  f->Height = height;
  f->NumGroups = FONT_NUM_GROUPS;
  f->HasUnicodeMap = 1;
  // The last row of the cell: for the height of 6 used below the baseline is 5.
  f->Baseline = height - 1;
  return FontPtr(f);
}

// Adds one character drawn as text: '.' is background, a digit is a grey value and 'F' a frame
// pixel. The width is taken from the first row and the height from the number of rows. The
// positions and the advance are used for extended types only.
void Put(FONT_DATA* f, unsigned code, const std::vector<std::string>& rows, int xpos, int ypos, int xdist) {
  int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  // A fatal check may be used here because the function returns void. It leaves this function
  // alone; the calling test goes on.
  ASSERT_EQ(FONT_AllocChar(f, code, w, h), 0);
  CHAR_DATA& c = f->aChar[code];
  c.Loaded = c.Available = 1;
  FONT_EnableChar(f, code, 1);
  if (FONT_IsExtType(f->Type)) c.YSize = h, c.XPos = xpos, c.YPos = ypos, c.XDist = xdist;
  // 1, 3 or 15 for 1, 2 or 4 bits per pixel. Higher values are clipped, so one drawing serves
  // every type: '3' becomes 1 at 1 bit and stays 3 at 2 or 4 bits. An 'F' in a type without frame
  // counts as 'F' - '0' = 22 and becomes the highest value.
  int max = (1 << FONT_GetBpp(f->Type)) - 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      char ch = rows[y][x];
      int v = ch == '.' ? 0 : ch == 'F' && f->Type == FONT_TYPE_EXT_FRM ? -1 : std::min(max, ch - '0');
      FONT_SetPixel(f, code, x, y, v);
    }
}

// The font in memory is the reference: what the writer stores and the reader takes back must give
// the same dump. This also covers positions above the top of the cell and left of the origin, for
// extended types.
TEST(CRead, WriterOutputOfEveryTypeAndEncoding) {
  TempDir t;
  for (int type = 0; type <= 6; type++) {
    for (int enc : {FONT_ENC_UC16, FONT_ENC_JIS}) {
      for (int compat : {0, 1}) {
        if (compat && FONT_IsExtType(type)) continue;  /* V3.50 fonts have no baseline line */
        SCOPED_TRACE(::testing::Message() << "type " << type << " enc " << enc << " compat " << compat);
        bool ext = FONT_IsExtType(type);
        auto f = MakeFont(type, 6, enc);
        // A two-byte code for JIS, so that the encoding is tried with a code it really uses. The
        // second character is put at a + 2, and the gap between them forces two ranges.
        unsigned a = enc == FONT_ENC_JIS ? 0x82A0 : 0x41;
        if (ext) {
          // With the baseline at 5, a YPos of 8 gives 5 - 8 = -3 from the top, so a negative
          // number has to pass through the file.
          Put(f.get(), a, {"..1.", ".2.3", "1111", "F..3"}, -2, 8, 5);
          Put(f.get(), a + 2, {"3.........1"}, 1, 2, 12);
        } else {
          // Standard characters fill the whole cell, so there are six rows for the height of 6,
          // the empty ones included.
          Put(f.get(), a, {"..1.", ".2.3", "1111", "3..3", "....", "...."}, 0, 0, 0);
          Put(f.get(), a + 2, {"3.........1", "...........", "1", "", "", ""}, 0, 0, 0);
        }
        SETTINGS s = {compat, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        // The writer takes the compatibility mode from the stored settings and not from an
        // argument, so they must be written before SaveFont.
        WriteSettings(&s);
        fs::path file = t / "w.c";
        // This name decides where the file is saved and also the identifier: "w.c" becomes
        // GUI_Fontw, which is checked after reading.
        FONT_SetFileName(f.get(), file.c_str());
        ASSERT_EQ(SaveFont(f.get(), SAVE_FORMAT_C, 0), 0);
        FontPtr r(ReadCFont(file.c_str()));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Type, type);
        EXPECT_EQ(r->Encoding, enc);
        EXPECT_STREQ(r->acIdent, "GUI_Fontw");
        EXPECT_EQ(Dump(r.get()), Dump(f.get()));
      }
    }
  }
  // Leaves the compatibility mode switched off for the tests that follow.
  SETTINGS s = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteSettings(&s);
}

TEST(CRead, ReviewedGoldenFilesReadBack) {
  // Indexed by the type number, so the order must match the types 0 to 6. The names are also part
  // of the file names.
  static const char* names[] = {"STD", "AA2", "AA4", "EXT", "EXT_FRM", "EXT_AA2", "EXT_AA4"};
  TempDir t;
  for (int type = 0; type <= 6; type++) {
    SCOPED_TRACE(names[type]);
    fs::path golden = Source(std::string("glyvex/tests/data/golden_") + names[type] + ".c");
    FontPtr f(ReadCFont(golden.c_str()));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Type, type);
    EXPECT_STREQ(f->acIdent, "GUI_FontGolden");
    EXPECT_EQ(f->Height, 5);
    /* The 'A' of the hand-made fonts of the writer's tests (grey values clipped to 2 bits,
       the framed one with its frame). */
    static const char* const As[] = {"0041 3 5 0 0 3:010101111101000\n", "0041 3 5 0 0 3:030303111303000\n",
                                      "0041 3 5 0 0 3:0F0F0F999303000\n", "0041 3 4 0 0 4:010101111101\n",
                                      "0041 3 4 0 0 4:F1F1F11111F1\n",    "0041 3 4 0 0 4:030303111303\n",
                                      "0041 3 4 0 0 4:0F0F0F999303\n"};
    const char* A = As[type];
    // Only the beginning is compared, since the files hold further characters after 'A'. For the
    // standard type, 3 by 5 pixels are the rows 010, 101, 111, 101 and 000; the extended types
    // store 4 rows, without the empty one.
    EXPECT_EQ(Dump(f.get()).substr(0, std::strlen(A)), A);
    /* Saved again: the old header with a "modified by" line, everything else the same. */
    LogClear();
    // Saved under a new name in the temporary directory, so the golden file itself is not
    // overwritten.
    FONT_SetFileName(f.get(), (t / "again.c").c_str());
    ASSERT_EQ(SaveFont(f.get(), SAVE_FORMAT_C, 0), 0);
    std::string again = ReadText(t / "again.c"), old = ReadText(golden);
    size_t p = again.find("  C-file modified by Nuvel Glyvex (Halcor) version 6.10: ");
    ASSERT_NE(p, std::string::npos);
    // Cuts the one added line out, from its start at p to just behind its line end (2 characters),
    // and expects the old file byte for byte. The identifier therefore has to stay as it was,
    // although the file is now called again.c.
    EXPECT_EQ(again.substr(0, p) + again.substr(again.find("\r\n", p) + 2), old);
  }
}

}  // namespace
