/*
 * C font source writer: golden text of small hand-made fonts in every type (build date
 * masked), the format's edge cases, safe saving, and generated fonts compiled with gcc
 * against GUI.h and walked by a C harness that rebuilds every glyph's pixels.
 */
#include "CFONT.h"
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"
#include "SAVE.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

using namespace gxtest;

namespace {

// Builds fonts pixel by pixel or generates them from an installed font, writes them as C source
// and checks either the text or the compiled result. MakeFont returns an empty font, Put adds one
// character at a time, and Save stores the settings, names the font after the file and returns
// what was written. For compiled fonts ModelDump prints the font data in the layout of the
// harness, so that both sides compare as plain text. Settings, build date, edit log and error
// count are shared by the whole process, so tests set what they depend on and compare error counts
// by difference.
struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

// Stands in the written text where the date would be; otherwise the golden files would stop
// matching on the next build.
const char kDate[] = "<build date>";

// No character is enabled yet, and saving fails until Put has added one.
FontPtr MakeFont(int type, int height, int enc = FONT_ENC_UC16) {
  FONT_DATA* f = FONT_Create();
  f->Type = type;
  f->Encoding = enc;
  f->Height = height;
  f->NumGroups = FONT_NUM_GROUPS;
  f->HasUnicodeMap = 1;
  f->Baseline = height - 1;
  std::strcpy(f->LogFont.FaceName, "Handmade");
  FONT_AssignBlocks(f);
  return FontPtr(f);
}

/* '#' = 1, digits = grey values, '.' = 0; extended characters get the given metrics. */
void Put(FONT_DATA* f, unsigned code, const std::vector<std::string>& rows, int xpos = 0, int ypos = 0, int xdist = -1) {
  // The first row sets the width, so there must be at least one row and none may be shorter than
  // the first.
  int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  // Lets a test put the same code twice; the second bitmap then replaces the first, even with
  // another width.
  FONT_FreeChar(f, code);
  ASSERT_EQ(FONT_AllocChar(f, code, w, h), 0);
  CHAR_DATA& c = f->aChar[code];
  c.Loaded = c.Available = 1;
  FONT_EnableChar(f, code, 1);
  // Only extended types keep a height and position per character. In the other types the rows must
  // fill the whole font height, which is why their bitmaps here include blank rows.
  if (FONT_IsExtType(f->Type)) {
    c.YSize = h;
    c.XPos = xpos;
    c.YPos = ypos;
    // A negative xdist asks for the default advance, one column more than the width.
    c.XDist = xdist < 0 ? w + 1 : xdist;
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      char ch = rows[y][x];
      // Letters continue the digits: 'C' becomes 12 and 'F' 15. Other characters, such as '.',
      // give 0.
      FONT_SetPixel(f, code, x, y, ch == '#' ? 1 : (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : 0);
    }
  // The frame is worked out from the pixels, so this has to follow the loop that sets them.
  if (f->Type == FONT_TYPE_EXT_FRM) FONT_CalcFrame(f, code);
}

/* Writes the font as C through the save path; returns the text ("" on failure). */
std::string Save(FONT_DATA* f, const fs::path& file, SETTINGS s = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}) {
  // SaveFont takes no settings, so they are stored beforehand. The first three values are the V350
  // compatibility and the magnification in x and y.
  WriteSettings(&s);
  // Decides more than the place of the file: the C names are derived from it, so "m.c" gives
  // acGUI_Fontm_0041.
  FONT_SetFileName(f, file.c_str());
  if (SaveFont(f, SAVE_FORMAT_C, 0)) return "";
  return ReadText(file);
}

FontPtr HandmadeFont(int type) {
  bool std1 = type == FONT_TYPE_STD, grey = FONT_GetBpp(type) > 1;
  auto f = MakeFont(type, 5);
  if (FONT_IsExtType(type)) {
    Put(f.get(), 0x41, grey ? std::vector<std::string>{".F.", "F.F", "999", "3.3"} : std::vector<std::string>{".#.", "#.#", "###", "#.#"}, 0, 4, 4);
    // More than 8 columns, so a row at one bit per pixel runs into a second byte. The last column
    // stays blank.
    Put(f.get(), 0x42, grey ? std::vector<std::string>{"AB12345678"} : std::vector<std::string>{"#########."}, 1, 2, 11);
    Put(f.get(), 0x65, grey ? std::vector<std::string>{"5F", "F."} : std::vector<std::string>{"##", "#."}, 0, 2, 3);
  } else {
    // These types have no position per character, so each letter is drawn at its place within all
    // five rows.
    std::vector<std::string> A = {".#.", "#.#", "###", "#.#", "..."}, B = {"#########", "#.......#", "########.",
                                                                            "#.......#", "#########"},
                             e = {"..", "##", "#.", "##", ".."};
    if (!std1) {
      A = {".F.", "F.F", "999", "3.3", "..."};
      B = {"123456789", "ABCDEF123", ".........", "F.......F", "FFFFFFFFF"};
      e = {"..", "5F", "F.", "FF", ".."};
    }
    Put(f.get(), 0x41, A);
    Put(f.get(), 0x42, B);
    Put(f.get(), 0x65, e);
  }
  return f;
}

TEST(CFont, GoldenTextOfEveryType) {
  // The index is the type number that the loop passes to HandmadeFont, so the order must follow
  // the type constants.
  static const char* names[] = {"STD", "AA2", "AA4", "EXT", "EXT_FRM", "EXT_AA2", "EXT_AA4"};
  CFONT_SetBuildDate(kDate);
  TempDir t;
  for (int type = 0; type <= 6; type++) {
    SCOPED_TRACE(names[type]);
    auto f = HandmadeFont(type);
    // Gives the log a fixed content, so that no entry of an earlier test can get into the text.
    LogClear();
    LogAdd("* Initial font height:  5");
    // One file name for all types keeps the C names equal from one golden file to the next.
    std::string text = Save(f.get(), t / "Golden.c");
    ASSERT_FALSE(text.empty());
    fs::path golden = Source(std::string("glyvex/tests/data/golden_") + names[type] + ".c");
    // With this variable set the golden file is rewritten and then compared with itself, so such a
    // run passes whatever the text is.
    if (getenv("GLYVEX_UPDATE_GOLDEN")) {
      WriteBytes(golden, std::vector<uint8_t>(text.begin(), text.end()));
    }
    EXPECT_EQ(text, ReadText(golden));
  }
  CFONT_SetBuildDate(nullptr);
}

TEST(CFont, FormatDetails) {
  TempDir t;
  /* Two ranges: range 2 written first with index 95 and the null next pointer. */
  auto f = MakeFont(FONT_TYPE_STD, 2);
  // Leaves a gap from 7F to 9F, which splits the font into two ranges. The first has 95
  // characters, so the second starts at index 95; with its 96 the table has 191 entries.
  for (unsigned c = 0x20; c <= 0xFF; c++) {
    if (c > 0x7E && c < 0xA0) continue;
    Put(f.get(), c, {"#", "."});
  }
  Put(f.get(), 0x41, {"#########", "........."});
  // The blank in the file name cannot be part of a C name and is dropped: GUI_FontArial16.
  std::string s = Save(f.get(), t / "Arial 16.c");
  size_t p2 = s.find("static GUI_CONST_STORAGE GUI_FONT_PROP GUI_FontArial16_Prop2 = {\r\n   0x00A0 /* first character */\r\n"
                     "  ,0x00FF /* last character  */\r\n  ,&GUI_FontArial16_CharInfo[ 95] /* address of first character */\r\n"
                     "  ,(GUI_CONST_STORAGE GUI_FONT_PROP *)0 /* pointer to next GUI_FONT_PROP */\r\n};\r\n");
  size_t p1 = s.find("GUI_FontArial16_Prop1 = {\r\n   0x0020 /* first character */\r\n  ,0x007E /* last character  */\r\n"
                     "  ,&GUI_FontArial16_CharInfo[  0] /* address of first character */\r\n"
                     "  ,&GUI_FontArial16_Prop2 /* pointer to next GUI_FONT_PROP */\r\n};\r\n");
  ASSERT_NE(p2, std::string::npos);
  ASSERT_NE(p1, std::string::npos);
  // Range 1 holds the address of range 2, and C needs a name declared before its use.
  EXPECT_LT(p2, p1);
  EXPECT_NE(s.find("static GUI_CONST_STORAGE GUI_CHARINFO GUI_FontArial16_CharInfo[191] = {\r\n"), std::string::npos);
  /* Width 9: two groups per row. */
  EXPECT_NE(s.find("[  4] = { /* code 0041, LATIN CAPITAL LETTER A */\r\n  XXXXXXXX,X_______,\r\n  ________,________};\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(s.find("   {   1,   1,  1, acGUI_FontArial16_0020 } /* code 0020 */\r\n  ,{   1,   1,  1, acGUI_FontArial16_0021 }"),
            std::string::npos);
  EXPECT_NE(s.find("/* Start of unicode area <Basic Latin> */\r\n"), std::string::npos);
  EXPECT_NE(s.find("/* Start of unicode area <Latin-1 Supplement> */\r\n"), std::string::npos);

  /* AA4, width 3: 2 bytes per row, the very last byte without comma. */
  auto g = MakeFont(FONT_TYPE_AA4, 2);
  // Three pixels of 4 bits fill one and a half bytes, and the rest of the second byte is 0: "1F3"
  // becomes 1F 30.
  Put(g.get(), 0x30, {"1F3", "A.5"});
  // The C name loses the dash and everything from the first dot on, leaving "myfont".
  s = Save(g.get(), t / "my-font.old.c");
  EXPECT_NE(s.find("static GUI_CONST_STORAGE unsigned char acGUI_Fontmyfont_0030[  4] = { /* code 0030, DIGIT ZERO */\r\n"
                   "  0x1F, 0x30,\r\n  0xA0, 0x50\r\n};\r\n\r\n"),
            std::string::npos);

  /* V350 compatibility. */
  SETTINGS v350 = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // The same font is saved under another name, so its identifiers now end in v.
  s = Save(g.get(), t / "v.c", v350);
  EXPECT_NE(s.find("#ifndef GUI_FLASH\r\n  #define GUI_FLASH\r\n#endif\r\n"), std::string::npos);
  EXPECT_NE(s.find("extern GUI_FLASH const GUI_FONT GUI_Fontv;"), std::string::npos);
  EXPECT_NE(s.find("(void GUI_FLASH *)acGUI_Fontv_0030 }"), std::string::npos);
  EXPECT_NE(s.find("  ,(void GUI_FLASH *)0 /* pointer to next GUI_FONT_PROP */"), std::string::npos);
  EXPECT_NE(s.find("  ,(void GUI_FLASH *)&GUI_Fontv_Prop1\r\n};"), std::string::npos);
  EXPECT_EQ(s.find("Baseline"), std::string::npos);

  /* JIS: the type name ends in _SJIS, every character gets its Shift-JIS name. */
  auto j = MakeFont(FONT_TYPE_STD, 2, FONT_ENC_JIS);
  // In a JIS font the codes are Shift-JIS, so the character appears as 82A0 and not under its
  // Unicode value.
  Put(j.get(), 0x82A0, {"#", "#"});
  s = Save(j.get(), t / "j.c");
  EXPECT_NE(s.find("   GUI_FONTTYPE_PROP_SJIS /* type of font    */"), std::string::npos);
  EXPECT_NE(s.find("/* HIRAGANA LETTER A */\r\nstatic GUI_CONST_STORAGE unsigned char acGUI_Fontj_82A0[  2] = { /* code 82A0 */\r\n"),
            std::string::npos);
}

TEST(CFont, Magnification) {
  TempDir t;
  auto f = MakeFont(FONT_TYPE_STD, 10);
  std::vector<std::string> rows(10, ".....");
  rows[0] = "#.#.#";
  Put(f.get(), 0x41, rows);
  // Doubles the columns and triples the rows. The 5 x 10 glyph becomes 10 x 30, which takes 2
  // bytes per row and 60 bytes in all, and its top row is written three times.
  SETTINGS mag = {0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string s = Save(f.get(), t / "m.c", mag);
  EXPECT_NE(s.find("[ 60] = { /* code 0041, LATIN CAPITAL LETTER A */\r\n  XX__XX__,XX______,\r\n  XX__XX__,XX______,\r\n"
                   "  XX__XX__,XX______,\r\n  ________,________,\r\n"),
            std::string::npos);
  EXPECT_NE(s.find("   {  10,  10,  2, acGUI_Fontm_0041 }"), std::string::npos);
  EXPECT_NE(s.find("  ,30 /* height of font  */\r\n  ,30 /* space of font y */\r\n"), std::string::npos);
  EXPECT_NE(s.find("* Height:      30"), std::string::npos);
}

TEST(CFont, SavingIsSafe) {
  TempDir t;
  fs::path out = t / "keep.c";
  WriteBytes(out, {'o', 'l', 'd'});
  auto f = MakeFont(FONT_TYPE_STD, 4);
  unsigned before = ERR_GetCount();
  // The save must fail before it touches the target, as the old content checked below shows.
  EXPECT_EQ(Save(f.get(), out), "");  /* nothing enabled */
  EXPECT_EQ(ERR_GetCount(), before + 1);
  EXPECT_EQ(ReadText(out), "old");
  Put(f.get(), 0x41, {"#", "#", "#", "#"});
  // The folder does not exist, so the file cannot be created.
  FONT_SetFileName(f.get(), (t / "missing" / "x.c").c_str());
  EXPECT_EQ(SaveFont(f.get(), SAVE_FORMAT_C, 0), 1);
  /* No temporary file is left behind after a successful save. */
  EXPECT_NE(Save(f.get(), out), "");
  int files = 0;
  for (const auto& e : fs::directory_iterator(t.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  /* A write error (the file size limit) is reported, and the old file stays. */
  std::string before2 = ReadText(out);
  // Makes the font source far larger than the limit of 4000 bytes set below, so the write breaks
  // off partway.
  for (int i = 0; i < 300; i++) Put(f.get(), 0x100 + i, {"#", "#", "#", "#"});
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when a file reaches the limit. Ignored, it lets the
  // write fail with an error that the program can report.
  signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays as it is, since an ordinary process could
  // not raise it again.
  struct rlimit small = {4000, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  unsigned errs = ERR_GetCount();
  FONT_SetFileName(f.get(), out.c_str());
  int rc = SaveFont(f.get(), SAVE_FORMAT_C, 0);
  // Limit and signal are restored before the checks, so that output of the test itself is not cut.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(rc, 1);
  EXPECT_GT(ERR_GetCount(), errs);
  EXPECT_EQ(ReadText(out), before2);
  files = 0;
  for (const auto& e : fs::directory_iterator(t.path())) files += e.is_regular_file();
  // A failed save must clear away its temporary file as well.
  EXPECT_EQ(files, 1);
  /* An extended character with an advance but no bitmap is kept and still compiles. */
  auto e = MakeFont(FONT_TYPE_EXT, 4);
  Put(e.get(), 0x41, {"#"});
  // Set by hand instead of through Put, because this character has an advance but no bitmap.
  e->aChar[0x20].XDist = 3;
  e->aChar[0x20].Available = e->aChar[0x20].Loaded = 1;
  FONT_EnableChar(e.get(), 0x20, 1);
  std::string s = Save(e.get(), t / "space.c");
  // One byte is written for the missing bitmap, as standard C has no arrays of length 0.
  EXPECT_NE(s.find("acGUI_Fontspace_0020[  1]"), std::string::npos);
  bool ok = false;
  std::string msg = CompileC({t / "space.c"}, {}, {}, &ok);
  EXPECT_TRUE(ok) << msg;
}

/* The model's view of a font in the harness's format. */
std::string ModelDump(FONT_DATA* f, int magX, int magY) {
  std::ostringstream o;
  RANGE_LIST rl = FONT_GetRanges(f);
  bool ext = FONT_IsExtType(f->Type);
  char buf[64];
  for (int r = 0; r < rl.NumRanges; r++) {
    for (unsigned c = rl.pRanges[r].First; c <= rl.pRanges[r].Last; c++) {
      const CHAR_DATA& ch = f->aChar[c];
      int w = ch.XSize * magX, h = FONT_GetRows(f, c) * magY;
      // Types without their own metrics get offsets 0 and their width as advance. The y offset
      // counts down from the top of the cell: baseline 4 and YPos 4 give 0. All sizes are
      // magnified, as they are in the written font.
      std::snprintf(buf, sizeof buf, "%04X %d %d %d %d %d\n", c, w, h, ext ? ch.XPos * magX : 0,
                    ext ? (f->Baseline - ch.YPos) * magY : 0, (ext ? ch.XDist : ch.XSize) * magX);
      o << buf;
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
          // The integer division repeats each pixel: with magX 2, columns 0 and 1 both read pixel
          // 0.
          int v = FONT_GetPixel(f, c, x / magX, y / magY);
          // A negative value cannot index the digits and is printed as F.
          o << (v < 0 ? 'F' : "0123456789ABCDEF"[v]);
        }
        o << "\n";
      }
    }
  }
  FONT_FreeRanges(&rl);
  return o.str();
}

TEST(CFont, GeneratedFontsCompileAndRebuildTheirPixels) {
  static const char* names[] = {"STD", "AA2", "AA4", "EXT", "EXT_FRM", "EXT_AA2", "EXT_AA4"};
  TempDir t;
  struct Case {
    // type is the type number and also the index into names. The two magnified cases stretch in
    // one direction each, so a mix-up of x and y would show.
    int type, method, compat, magX, magY, enc;
  } cases[] = {{0, 0, 0, 1, 1, 0}, {1, 0, 0, 1, 1, 0}, {2, 0, 0, 1, 1, 0}, {1, 1, 0, 1, 1, 0}, {3, 0, 0, 1, 1, 0},
               {4, 0, 0, 1, 1, 0}, {5, 0, 0, 1, 1, 0}, {6, 0, 0, 1, 1, 0}, {0, 0, 1, 2, 1, 0}, {6, 0, 1, 1, 2, 0},
               {2, 0, 0, 1, 1, FONT_ENC_JIS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << names[c.type] << " method " << c.method << " compat " << c.compat << " mag "
                                      << c.magX << "x" << c.magY);
    SYSFONT_LOGFONT lf = {};
    lf.Height = 15;
    lf.CharSet = 1;
    std::strcpy(lf.FaceName, "DejaVu Sans");
    FontPtr f(GEN_CreateFont(&lf, c.type, c.enc, c.method));
    ASSERT_TRUE(f);
    // Switches off the whole code space first, so that the source holds only the ranges chosen
    // below.
    FONT_EnableRange(f.get(), 0, 0xFFFF, 0);
    FONT_EnableRange(f.get(), 0x20, 0x7E, 1);
    FONT_EnableRange(f.get(), 0xA0, 0x17F, 1);
    FONT_EnableChar(f.get(), 0x064E, 1);
    FONT_EnableRange(f.get(), 0x815F, 0x8160, 1);  /* Shift-JIS codes of a JIS font */
    // Contains the fields that tell the cases apart, so each one gets its own source and program.
    // It has only letters, digits and underscores and so passes unchanged into the C name.
    std::string id = std::string("F") + names[c.type] + std::to_string(c.method) + std::to_string(c.compat) +
                     std::to_string(c.enc);
    fs::path src = t / (id + ".c");
    SETTINGS s = {c.compat, c.magX, c.magY, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_NE(Save(f.get(), src, s), "");
    fs::path exe = t / id;
    bool ok = false;
    std::vector<std::string> defs = {"FONT=GUI_Font" + id};
    // The harness includes the header too and must be compiled for the same structure layout as
    // the font.
    if (c.compat) defs.push_back("GUI_COMPAT_V350=1");
    std::string msg = CompileC({src, Source("glyvex/tests/data/font_harness.c")}, exe, defs, &ok);
    ASSERT_TRUE(ok) << msg;
    RunResult r = Exec({exe.string()});
    ASSERT_EQ(r.exitCode, 0);
    size_t nl = r.out.find('\n');
    std::string head = r.out.substr(0, nl), body = r.out.substr(nl + 1);
    // One comparison of the whole text covers the order of the characters, their metrics and their
    // pixels.
    EXPECT_EQ(body, ModelDump(f.get(), c.magX, c.magY));
    std::istringstream hs(head);
    std::string word;
    int type, height;
    hs >> word >> type >> word >> height;
    // Magnification is applied only in writing: f->Height is still the unscaled height, so the
    // factor is added here.
    EXPECT_EQ(height, f->Height * c.magY);
  }
}

}  // namespace
