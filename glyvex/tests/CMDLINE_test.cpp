/*
 * Command line: the parsing functions in process, and the real glyvex binary for the option
 * cases (exit codes, "Glyvex.err", files written), with installed faces such as DejaVu Sans.
 */
#include "CMDLINE.h"
#include "ERR.h"
#include "FONT.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>

using namespace gxtest;

namespace {

// The cursor text is parsed once per row, then three things are checked: the error flag, the value
// and where the cursor stopped. A number ends at the first character that does not belong to it,
// and that character stays unread, so "12-3" gives 12 and leaves "-3" for the next parser. A
// leading '-' does count as a sign, and hex input may carry a "0x" prefix: "0x1F,1" gives 0x1F and
// leaves ",1".
TEST(CmdLineParse, Values) {
  struct Case {
    const char* text;
    char kind;  /* d decimal, h hex */
    // Compared exactly only in rows without an error.
    int value;
    bool error;
    // The text still unread after the call, checked in failing rows too. For "123456789012" eleven
    // of the twelve characters are consumed before the parser gives up, so "2" is left.
    const char* rest;
  } cases[] = {
      {"16,STD", 'd', 16, false, ",STD"}, {"-5,1", 'd', -5, false, ",1"},   {"12-3", 'd', 12, false, "-3"},
      {"1a", 'd', -1, true, "a"},         {"", 'd', -1, true, ""},          {"123456789012", 'd', -1, true, "2"},
      {"20-7F", 'h', 0x20, false, "-7F"}, {"0x1F,1", 'h', 0x1F, false, ",1"}, {"aB", 'h', 0xAB, false, ""},
      {"-10", 'h', -0x10, false, ""},     {"12x", 'h', -1, true, "x"}, {"1x2", 'h', 0, true, ""},     {"g", 'h', -1, true, "g"},
      {"", 'h', -1, true, ""},            {"FFFF,", 'h', 0xFFFF, false, ","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parse error is shared state that outlives a call. Without this line the first failing
    // row would make the later good rows report an error as well.
    CMDLINE_ClearParseError();
    CMDLINE_SetCursor(c.text);
    int v = c.kind == 'd' ? CMDLINE_GetDecValue() : CMDLINE_GetHexValue();
    EXPECT_EQ(CMDLINE_GetParseError() != 0, c.error);
    if (!c.error) {
      EXPECT_EQ(v, c.value);
    } else {
      // A caller cannot tell a failure from the returned number: -1 is also what a valid "-1"
      // would mean, and 0 is a valid value. That is why the flag is tested separately.
      EXPECT_TRUE(v == -1 || v == 0);
    }
    EXPECT_STREQ(CMDLINE_GetCursor(), c.rest);
  }
}

// Walks the helpers in the order an option uses them: a string, its separator, then optional parts
// and names from a list. They share one cursor and one error flag, so a step starts where the one
// before it stopped, and the flag is cleared by hand after a deliberate failure.
TEST(CmdLineParse, StringsSeparatorsAndLists) {
  // One byte more than the limit of 7 passed below, which leaves room for the terminating zero.
  char buf[8];
  CMDLINE_ClearParseError();
  CMDLINE_SetCursor("Arial,BOLD");
  EXPECT_EQ(CMDLINE_GetString(buf, 7), 0);
  EXPECT_STREQ(buf, "Arial");
  // GetString stopped in front of the ',', so the separator is still there to be consumed. The
  // cursor then stands on 'B', which makes the second check fail and set the parse error.
  EXPECT_EQ(CMDLINE_CheckSeparator(','), 1);
  EXPECT_EQ(CMDLINE_CheckSeparator(','), 0);  /* 'B' is not the separator */
  EXPECT_TRUE(CMDLINE_GetParseError());
  CMDLINE_ClearParseError();
  CMDLINE_SetCursor(",x");  /* a leading ',' belongs to the string */
  EXPECT_EQ(CMDLINE_GetString(buf, 7), 0);
  EXPECT_STREQ(buf, ",x");
  CMDLINE_SetCursor("toolongstring");
  // Only the difference is compared, because the error counter may already hold errors from tests
  // run earlier in this process.
  unsigned before = ERR_GetCount();
  // 13 characters against a limit of 7: the string is refused and counted as an error, not cut to
  // fit.
  EXPECT_EQ(CMDLINE_GetString(buf, 7), 1);
  EXPECT_EQ(ERR_GetCount(), before + 1);
  EXPECT_TRUE(CMDLINE_GetParseError());
  EXPECT_EQ(CMDLINE_CheckSeparator(','), 0);  /* fails at once after an error */
  CMDLINE_ClearParseError();
  CMDLINE_SetCursor("");
  // An empty string is a failure too, so an option cannot leave out its name.
  EXPECT_EQ(CMDLINE_GetString(buf, 7), 1);
  CMDLINE_SetCursor(",9");
  // TestOptional steps over one character whether it matches or not. With ",9" the first call
  // takes the ',' and returns 1, the second takes the '9' and returns 0, and at the end of the
  // text it returns 0 without moving.
  EXPECT_EQ(CMDLINE_TestOptional(','), 1);
  EXPECT_EQ(CMDLINE_TestOptional(','), 0);  /* '9' consumed */
  EXPECT_STREQ(CMDLINE_GetCursor(), "");
  EXPECT_EQ(CMDLINE_TestOptional(','), 0);
  static const char* const list[] = {"STD", "AA2", "AA4"};
  CMDLINE_ClearParseError();
  // The result is the position counted from 1, so that 0 can mean "not found". The comparison is
  // case sensitive: "aa4" misses "AA4" and sets the parse error.
  EXPECT_EQ(CMDLINE_Lookup("AA4", list, 3), 3);
  EXPECT_EQ(CMDLINE_Lookup("aa4", list, 3), 0);
  EXPECT_TRUE(CMDLINE_GetParseError());
}

TEST(CmdLineParse, OptionListText) {
  std::string s = CMDLINE_GetOptionList();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. The two searches below look for lines anywhere in the text.
  EXPECT_EQ(s.rfind("Valid command line options:\r\n\r\n-exit\t\tFinish application after job\r\n-create\t\t<FONTNAME>", 0), 0u);
  EXPECT_NE(s.find("\r\n-readpattern\t<FILENAME> Reads a pattern file\r\n"), std::string::npos);
  EXPECT_NE(s.find("\t\t\tC\t- \"C\" file\r\n\t\t\tSIF\t- System independent font file\r\n"), std::string::npos);
  // The expected ending is 21 characters long. The size is tested first because size() - 21 would
  // wrap around for a shorter text.
  EXPECT_TRUE(s.size() > 20 && s.substr(s.size() - 21) == "-?\t\tShows this box\n\r\n");
}

// A range with First above Last must be refused before it touches a character. The font starts
// with everything disabled, so a single character enabled by the bad option would show up in the
// count.
TEST(CmdLineParse, RejectedRangeEnablesNothing) {
  // The error state and the current font are global to the process, so both are reset before and
  // after. Otherwise this test would depend on the tests that ran before it.
  ERR_Reset();
  CMDLINE_Reset();
  // Execute takes writable char pointers, as main does, so the options are kept in std::string
  // objects that live until the last call.
  std::string create = "-createDejaVu Sans,REGULAR,12,STD,UC16", off = "-enable0-FFFF,0", bad = "-enable7F-20,1";
  char* args1[] = {create.data(), off.data()};
  ASSERT_EQ(CMDLINE_Execute(2, args1), 0);
  // The font stays current between two Execute calls, so the second call below works on the one
  // created here.
  ASSERT_NE(CMDLINE_pFont, nullptr);
  ERR_SetNoMessages(1);  /* keep the expected error out of the console */
  char* args2[] = {bad.data()};
  EXPECT_EQ(CMDLINE_Execute(1, args2), 1);
  RANGE_LIST l = FONT_GetRanges(CMDLINE_pFont);
  EXPECT_EQ(l.NumChars, 0);
  // The list returned by FONT_GetRanges belongs to the caller and has to be released, even when it
  // holds no characters.
  FONT_FreeRanges(&l);
  CMDLINE_Reset();
  ERR_Reset();
}

// Runs the real program with one temporary directory as its working directory. Several runs on the
// same object share that directory, so a later run can load what an earlier one saved. Relative
// names in the options and the error file end up there as well.
struct Glyvex {
  TempDir dir;
  RunResult Run(const std::vector<std::string>& args) {
    // The program path goes in front as argument 0; the caller passes just the options.
    std::vector<std::string> argv = {Program("glyvex").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Exec(argv, dir.path());
  }
  std::string Err() { return ReadText(dir / "Glyvex.err"); }
  bool Has(const std::string& f) { return fs::exists(dir / f); }
};

// Face name, style, height, font type and encoding, in that order. It leaves many characters
// enabled, so tests that need a small output disable 0-FFFF first and then enable a few codes.
const std::string kCreate = "-createDejaVu Sans,REGULAR,16,STD,UC16";

TEST(CmdLineProgram, StartWithoutArgumentsOpensTheWindowAndHelp) {
  Glyvex g;
  // Without arguments the window opens (with the New dialogs) and the program runs until it
  // is closed: still running when timeout ends it.
  RunResult r = Exec({"timeout", "2", Program("glyvex").string()}, g.dir.path(), {"QT_QPA_PLATFORM=offscreen"});
  // 124 is the exit code timeout gives when it had to stop the program itself. An early exit or a
  // crash would give another code.
  EXPECT_EQ(r.exitCode, 124) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  // Help goes to stdout and ends the program with success, with no "-exit" needed. The text is
  // compared with the list of the function linked into this test.
  r = g.Run({"-?"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, CMDLINE_GetOptionList());
}

TEST(CmdLineProgram, CreateRestrictAndSave) {
  Glyvex g;
  // Options are carried out from left to right, and one "-enable" may hold several ranges. Here
  // everything is switched off, 20-7F on, A0-FF off although it is off already, and 41-42 on
  // although it is on already. A range that changes nothing must do no harm.
  RunResult r = g.Run({kCreate, "-enable0-FFFF,0", "-enable20-7F,1,A0-FF,0", "-enable41-42,1", "-saveasout.c,C", "-exitnow"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(g.Has("Glyvex.err"));
  EXPECT_EQ(r.out, "");
  std::string c = ReadText(g.dir / "out.c");
  // The edit log is written into the header of the C file, one line per range. The 34 spaces pad
  // the line so that its closing '*' falls in the right column of the comment box.
  EXPECT_NE(c.find("* Range disabled:       0000 - FFFF" + std::string(34, ' ') + "*\r\n"), std::string::npos);
  EXPECT_NE(c.find("* Range enabled:        0020 - 007F"), std::string::npos);
  /* 0x7F has no glyph in the face: not available, so not saved. */
  EXPECT_NE(c.find("* Range disabled:       00A0 - 00FF"), std::string::npos);
  // 0x20 to 0x7F are 96 codes; without 0x7F the range 0x20 to 0x7E leaves 95.
  EXPECT_NE(c.find("GUI_CHARINFO GUI_Fontout_CharInfo[95]"), std::string::npos);
  EXPECT_NE(c.find("* Font:        DejaVu Sans"), std::string::npos);
  EXPECT_NE(c.find("  ,16 /* height of font  */"), std::string::npos);
}

/* A save stopped by the file-size limit names the file and the reason (no SIGXFSZ death, no
   temporary file, the old file kept); a link as the output is written through. */
TEST(CmdLineProgram, SaveFailuresNameTheFileAndReason) {
  Glyvex g;
  // A known content that must survive the failed save.
  WriteBytes(g.dir / "big.c", {'o', 'l', 'd'});
  // The limit is set in a shell because it then applies to the program started from it. The first
  // argument after the script becomes $0 and the others $@, so names with spaces need no quoting
  // here. With exec the program replaces the shell, and the exit code is its own.
  RunResult r = Exec({"/bin/sh", "-c", "ulimit -f 16 && exec \"$0\" \"$@\"", Program("glyvex").string(), kCreate,
                      "-saveasbig.c,C", "-exit"},
                     g.dir.path());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // The message may go to the console or to the error file, so both are searched together.
  std::string all = r.err + (g.Has("Glyvex.err") ? g.Err() : "");
  EXPECT_NE(all.find("Writing error: Could not write \"big.c\": File too large"), std::string::npos) << all;
  EXPECT_EQ(ReadText(g.dir / "big.c"), "old");
  // A full listing shows leftovers under whatever name. It is sorted because a directory is read
  // in no fixed order; capital letters sort first, so "Glyvex.err" stands before "big.c".
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(g.dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_TRUE(names == std::vector<std::string>{"big.c"} || names == (std::vector<std::string>{"Glyvex.err", "big.c"}));

  fs::create_directories(g.dir / "fonts");
  WriteBytes(g.dir / "fonts/real.c", {'o', 'l', 'd'});
  // A relative link target is resolved from the directory of the link, so this points at the file
  // inside "fonts", whatever the current directory of the test is.
  fs::create_symlink("fonts/real.c", g.dir / "link.c");
  r = g.Run({kCreate, "-enable0-FFFF,0", "-enable41-42,1", "-saveaslink.c,C", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(g.dir / "link.c"));
  // The data reaches the target of the link, but the identifier is formed from the name given on
  // the command line: "link" and not "real". The size 2 stands for the codes 41 and 42.
  EXPECT_NE(ReadText(g.dir / "fonts/real.c").find("GUI_CHARINFO GUI_Fontlink_CharInfo[2]"), std::string::npos);
  // One entry means that no temporary file was left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(g.dir / "fonts"), fs::directory_iterator()), 1);
}

// A style can be given by name or as W<weight>I<0 or 1>. Three fonts holding only the code 48 are
// saved and compared by the number of set pixels, which needs no stored picture of the glyph.
TEST(CmdLineProgram, StyleNamesAndWeights) {
  Glyvex g;
  ASSERT_EQ(g.Run({"-createDejaVu Sans,REGULAR,20,STD,UC16", "-enable0-FFFF,0", "-enable48-48,1", "-saveasr.c,C", "-exit"}).exitCode, 0);
  ASSERT_EQ(g.Run({"-createDejaVu Sans,W700I1,20,STD,UC16", "-enable0-FFFF,0", "-enable48-48,1", "-saveasb.c,C", "-exit"}).exitCode, 0);
  ASSERT_EQ(g.Run({"-createDejaVu Sans,BOLD_ITALIC,20,STD,UC16", "-enable0-FFFF,0", "-enable48-48,1", "-saveasbi.c,C", "-exit"}).exitCode, 0);
  // Counts the 'X' marks of the first pixel array: from its name up to the closing "};". The part
  // before it is cut off first, so that an 'X' in the header cannot be counted.
  auto ink = [&](const char* f) {
    std::string s = ReadText(g.dir / f);
    s = s.substr(s.find("acGUI_Font"));
    return std::count(s.begin(), s.begin() + static_cast<long>(s.find("};")), 'X');
  };
  // Integer arithmetic: with 40 pixels in the regular glyph the limit is 40 * 5 / 4 = 50, so the
  // bold one needs at least 51.
  EXPECT_GT(ink("b.c"), ink("r.c") * 5 / 4);  /* bold strokes */
  EXPECT_EQ(ink("b.c"), ink("bi.c"));  /* W700I1 is BOLD_ITALIC */
  RunResult r = g.Run({"-createDejaVu Sans,W700X,20,STD,UC16"});
  EXPECT_EQ(r.exitCode, 1);
  // The weight is read correctly, but the 'X' after it is not accepted, and the message repeats
  // the whole style text.
  EXPECT_NE(r.err.find("Illegal option: W700X"), std::string::npos);
}

// Where an error is reported depends on whether "-exit" has already been carried out when it
// happens. Rows are run with "-exit" at the end, where the failing option comes first and the
// console gets the message, and those marked exitFirst also with "-exit" in front, where the error
// file gets it.
TEST(CmdLineProgram, ErrorsGoToTheConsoleOrTheErrorFile) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
    // True if the row is also run with "-exit" in front; the other rows get just the run with
    // "-exit" at the end.
    bool exitFirst;
  } cases[] = {
      {{"-createdejavu sans,REGULAR,16,STD,UC16"}, "Font does not exist", false},
      {{"-createDejaVu Sans,REGULAR,16,EXT,ISO8859"}, "Extended fonts can only be created using Unicode encoding.", true},
      {{kCreate, "-editDEL,TOP,0"}, "Illegal edit commandline parameter <CNT>. Needs to be >0", true},
      {{kCreate, "-enable7F-20,1"}, "Wrong parameters in '-enable' command: First > Last!", true},
      {{kCreate, "-enable20-10000,1"}, "Wrong parameters in '-enable' command: Last exceeds 0xFFFF!", true},
      {{kCreate, "-enable20-7F,2"}, "Illegal state", true},
      {{kCreate, "-enable20_7F,1"}, "CMDLINE_GetHexValue: Not a hex value", false},
      {{"-saveasx.c,C"}, "No font data", true},
      {{kCreate, "-enable0-FFFF,0", "-saveasx.c,C"}, "Nothing to save!", true},
      {{"-createDejaVu Sans,REGULAR,16,AA2,UC16", "-saveasx.xbf,XBF"},
       "Fonts of the type Standard 2bpp or 4bpp can not be saved in XBF-format.", true},
      {{"font.txt"}, "File extension must be 'XBF', 'C' or 'BDF'", false},
      {{std::string("-create") + std::string(300, 'x')}, "Argument too long!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    for (bool exitFirst : {false, true}) {
      if (exitFirst && !c.exitFirst) continue;
      // A new directory for each run, so that an error file or output from the run before cannot
      // be mistaken for a result of this one.
      Glyvex g;
      std::vector<std::string> args = c.args;
      if (exitFirst) args.insert(args.begin(), "-exit");
      else args.push_back("-exit");  /* after the failing option: never reached */
      RunResult r = g.Run(args);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_FALSE(g.Has("x.c"));
      EXPECT_FALSE(g.Has("x.xbf"));
      std::string err = g.Err();
      if (exitFirst) {
        /* With exit queued the error goes to the error file only. */
        std::regex stamp("\r\n\\* \\d{4}-\\d\\d-\\d\\d, \\d\\d:\\d\\d:\\d\\d\r\n");
        EXPECT_TRUE(std::regex_search(err, stamp)) << err;
        // The message must be the very last text in the file, with no line end or further error
        // after it.
        EXPECT_EQ(err.substr(err.size() - std::strlen(c.message)), c.message);
        EXPECT_EQ(r.err.find(c.message), std::string::npos);
      } else {
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      }
    }
  }
}

TEST(CmdLineProgram, ErrorWithoutErrorFileReachesTheConsole) {
  Glyvex g;
  // A directory with this name makes opening the file for writing fail. The message must then fall
  // back to the console, although "-exit" comes first and would normally send it to the file.
  fs::create_directory(g.dir / "Glyvex.err");  /* the error file cannot be created */
  RunResult r = g.Run({"-exit", "-createdejavu sans,REGULAR,16,STD,UC16"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Font does not exist"), std::string::npos);
}

// The options after the unknown one are valid and would produce x.c on their own, so the missing
// file proves that they were not carried out.
TEST(CmdLineProgram, UnknownOptionStopsTheCommandLine) {
  Glyvex g;
  RunResult r = g.Run({"-foo", kCreate, "-saveasx.c,C", "-exit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("\n\"foo\" is not a valid command !\n"), std::string::npos);
  EXPECT_NE(r.err.find(CMDLINE_HINT), std::string::npos);
  EXPECT_FALSE(g.Has("x.c"));
}

/* Messages on the console name the file or face and give the system's reason; the option
   list is never printed after an error: a mistake in the command line gets one line that
   points to it, a failure of the work itself (a missing file, a failed write) nothing more. */
TEST(CmdLineProgram, MessagesNameWhatTheyConcern) {
  Glyvex g;
  // The name has a valid extension, so it passes the extension check and the failure comes from
  // reading the directory itself.
  fs::create_directory(g.dir / "folder.bdf");
  struct Case {
    std::vector<std::string> args;
    // The whole of stderr, not a selection: one extra line makes the row fail. An empty string
    // stands for a blank line.
    std::vector<std::string> lines; /* stderr, line by line */
  } cases[] = {
      {{"nonexist.bdf", "-saveasx.c,C"},
       {"Could not open file! \"nonexist.bdf\": No such file or directory", "No font data"}},
      {{"folder.bdf"}, {"Could not open file! \"folder.bdf\": Is a directory"}},
      {{"-createNoSuchFace,REGULAR,16,STD,UC16"},
       {"Font does not exist \"NoSuchFace\": no installed font has this face name (fc-list : family lists them)"}},
      {{"-createdejavu sans,REGULAR,16,STD,UC16"},
       {"Font does not exist \"dejavu sans\": the installed face is named \"DejaVu Sans\" (names are compared exactly)"}},
      {{kCreate, "-saveasno/such/x.c,C"}, {"Could not create \"no/such/x.c\": No such file or directory"}},
      {{kCreate, "-readpatternnone.txt"}, {"Could not open file! \"none.txt\": No such file or directory"}},
      {{kCreate, "-mergenone.xbf"},
       {"Could not open file! \"none.xbf\": No such file or directory", "Error reading 'XBF' file \"none.xbf\""}},
      /* mistakes in the command line */
      {{"-createDejaVu Sans,REGULAR,x,STD,UC16"}, {"CMDLINE_GetDecValue: Not a decimal value", CMDLINE_HINT}},
      {{"-saveasx.c,C"}, {"No font data", CMDLINE_HINT}},
      {{"font.txt"}, {"File extension must be 'XBF', 'C' or 'BDF'", CMDLINE_HINT}},
      {{"-bar"}, {"", "\"bar\" is not a valid command !", CMDLINE_HINT}},
      {{std::string(300, 'y') + ".c"}, {"Argument too long!", CMDLINE_HINT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    // "-exit" is left out on purpose, so the messages go to the console, where they can be
    // compared exactly.
    RunResult r = g.Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    std::string want;
    // For "-bar" this gives "\n", then the message and the hint, each with its own line end.
    for (const std::string& l : c.lines) want += l + "\n";
    EXPECT_EQ(r.err, want);
  }
  /* The list itself is still there when asked for. */
  RunResult help = g.Run({"-?"});
  EXPECT_EQ(help.out.rfind("Valid command line options:", 0), 0u);
}

TEST(CmdLineProgram, FontFilesLoadMergeAndSave) {
  Glyvex g;
  // One run makes two fonts: the codes 41 and 42 are saved as "ab", then everything is disabled
  // again and 61 alone is saved as "a". The two have no code in common, so the merge below must
  // give the sum of both.
  ASSERT_EQ(g.Run({"-createDejaVu Sans,REGULAR,16,EXT,UC16", "-enable0-FFFF,0", "-enable41-42,1", "-saveasab.xbf,XBF",
                   "-saveasab.c,C", "-enable0-FFFF,0", "-enable61-61,1", "-saveasa.c,C", "-saveasa.xbf,XBF", "-exit"})
                .exitCode,
            0);
  /* A C file argument, merged with an XBF file, saved in the three formats. */
  RunResult r = g.Run({"a.c", "-mergeab.xbf", "-saveasm.c,C", "-saveasm.xbf,XBF", "-saveasm.sif,SIF", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << g.Err();
  std::string m = ReadText(g.dir / "m.c");
  // 'a' from a.c plus 'A' and 'B' from ab.xbf makes 3 entries. The font keeps the identifier it
  // was read with, although it is saved as m.c.
  EXPECT_NE(m.find("GUI_CHARINFO_EXT GUI_Fonta_CharInfo[3]"), std::string::npos);  /* the identifier read from a.c */
  EXPECT_NE(m.find("  C-file modified by "), std::string::npos);
  EXPECT_TRUE(g.Has("m.xbf") && g.Has("m.sif"));
  /* An XBF file argument saved as C: the same characters as the C file of the same font. */
  ASSERT_EQ(g.Run({"ab.xbf", "-saveasx.c,C", "-exit"}).exitCode, 0) << g.Err();
  std::string x = ReadText(g.dir / "x.c"), ab = ReadText(g.dir / "ab.c");
  // Makes two C files comparable: the header in front of the first #include is cut off, because it
  // holds the edit log, and the identifier, which follows the file name, is replaced by a fixed
  // word.
  auto body = [](std::string s, const std::string& id) {
    s = s.substr(s.find("#include"));
    for (size_t p; (p = s.find(id)) != std::string::npos;) s.replace(p, id.size(), "ID");
    return s;
  };
  EXPECT_EQ(body(x, "GUI_Fontx"), body(ab, "GUI_Fontab"));
  /* An absolute file name (it begins with '/', like the other form of options). */
  EXPECT_EQ(g.Run({(g.dir / "ab.xbf").string(), "-saveasabs.c,C", "-exit"}).exitCode, 0) << g.Err();
  EXPECT_EQ(body(ReadText(g.dir / "abs.c"), "GUI_Fontabs"), body(x, "GUI_Fontx"));
  /* Two file arguments: the second one fails the command line. */
  r = g.Run({"a.c", "ab.xbf", "-saveasy.c,C", "-exit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(g.Has("y.c"));
}

TEST(CmdLineProgram, FontFileFailures) {
  Glyvex g;
  // This standard font is the valid partner for the rows below: it has the wrong type for a merge
  // into an extended font, and it is a good file for the merge that fails because there is no
  // current font.
  ASSERT_EQ(g.Run({"-createDejaVu Sans,REGULAR,16,STD,UC16", "-enable0-FFFF,0", "-enable41-41,1", "-saveasstd.c,C",
                   "-saveasstd.xbf,XBF", "-exit"})
                .exitCode,
            0);
  // The first four letters end in 'Y', while the message for this row quotes "GUIX", so the reader
  // has to stop at the start of the file.
  WriteBytes(g.dir / "bad.xbf", {'G', 'U', 'I', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'X', 'B', 'F', 0});
  WriteBytes(g.dir / "bad.c", {'x'});
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"missing.xbf"}, "Could not open file! \"missing.xbf\": No such file or directory"},
      {{"bad.xbf"}, "\"GUIX\""},
      {{"bad.c"}, "No font data found in the given file"},
      {{"-createDejaVu Sans,REGULAR,16,EXT,UC16", "-mergebad.xbf"}, "Error reading 'XBF' file"},
      {{"-createDejaVu Sans,REGULAR,16,EXT,UC16", "-mergebad.c"}, "Error reading 'C' file"},
      {{"-createDejaVu Sans,REGULAR,16,EXT,UC16", "-mergestd.xbf"}, "Merging fonts does not work with different font types!"},
      {{"-createDejaVu Sans,REGULAR,16,STD,UC16", "-mergestd.txt"}, "File extension must be 'XBF' or 'C'"},
      {{"-mergestd.c"}, "No font data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    // With "-exit" in front the first error goes to the error file. The save at the end is there
    // to show whether a font was left to save.
    args.insert(args.begin(), "-exit");
    args.push_back("-saveasout.c,C");
    RunResult r = g.Run(args);
    EXPECT_EQ(r.exitCode, 1);
    /* The first error goes to the error file; later ones (the merge's own after the reader's)
       reach the console. */
    EXPECT_NE((g.Err() + r.err).find(c.message), std::string::npos) << g.Err() << r.err;
    // True just for the rows that load one file. In the merge rows that create a font first, that
    // font stays current and may be saved after the failed merge, so nothing is demanded there.
    if (c.args.size() == 1 && c.args[0][0] != '-') {
      EXPECT_FALSE(g.Has("out.c"));  /* no font to save */
    }
    // The directory is shared by the rows, so a file saved by one would spoil the check of the
    // next. Removing a file that does not exist is no error.
    fs::remove(g.dir / "out.c");
  }
}

/* The edit log: a failed load keeps the log of the font that stays current, a merge keeps
   it, a font read from a file that becomes current starts with an empty log. */
TEST(CmdLineParse, EditLogAcrossLoadsAndMerges) {
  TempDir t;
  // The current directory belongs to the whole process, so it is kept here and set back at the end
  // for the tests that follow.
  fs::path cwd = fs::current_path();
  fs::current_path(t.path());  /* file arguments are relative: "/..." would be an option */
  ERR_Reset();
  CMDLINE_Reset();
  ERR_SetNoMessages(1);
  std::string xbf = "a.xbf", missing = "missing.c";
  std::string create = "-createDejaVu Sans,REGULAR,12,EXT,UC16", off = "-enable0-FFFF,0", on = "-enable41-41,1",
              save = "-saveas" + xbf + ",XBF", merge = "-merge" + xbf;
  char* a1[] = {create.data(), off.data(), on.data(), save.data()};
  ASSERT_EQ(CMDLINE_Execute(4, a1), 0);
  // Kept as a copy in a string, since the log goes on changing with the calls below.
  std::string log = LogGet();
  EXPECT_NE(log.find("* Range enabled:        0041 - 0041"), std::string::npos);
  CMDLINE_Reset();
  char* a2[] = {create.data(), off.data(), merge.data()};
  ASSERT_EQ(CMDLINE_Execute(3, a2), 0);
  EXPECT_NE(std::string(LogGet()).find("* Range disabled:       0000 - FFFF"), std::string::npos);
  // Everything was disabled before the merge, so 0x41 can be enabled only because the merge
  // brought it in.
  EXPECT_TRUE(CMDLINE_pFont->aChar[0x41].Enabled);
  log = LogGet();
  CMDLINE_Reset();
  char* a3[] = {missing.data()};
  CMDLINE_Execute(1, a3);
  // The log is the same after a reset and a failed load, so neither of the two clears it.
  EXPECT_EQ(std::string(LogGet()), log);
  CMDLINE_Reset();
  char* a4[] = {xbf.data()};
  ASSERT_EQ(CMDLINE_Execute(1, a4), 0);
  ASSERT_NE(CMDLINE_pFont, nullptr);
  // The loaded font was saved with several log entries, but a new font from a file starts without
  // them.
  EXPECT_STREQ(LogGet(), "");
  EXPECT_STREQ(CMDLINE_pFont->acFileName, xbf.c_str());
  CMDLINE_Reset();
  ERR_Reset();
  fs::current_path(cwd);
}

TEST(CmdLineProgram, NoMessagesWritesTheLogFileAndMagnificationNote) {
  Glyvex g;
  SETTINGS_Forget();
  // The program runs as another process and finds these values through the stored settings. They
  // are read first and one field is changed, so the others keep their values.
  SETTINGS s = ReadSettings();
  s.LogInWorkingDir = 1;
  ASSERT_EQ(WriteSettings(&s), 0);
  RunResult r = g.Run({"-nomessages", "-exit", "-createdejavu sans,REGULAR,16,STD,UC16"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "");
  // The whole content is compared: one line, with no time stamp. The same text is absent from
  // stderr, so the exit code is the only sign of the error on the console.
  EXPECT_EQ(ReadText(g.dir / "glyvex.log"),
            "Font does not exist \"dejavu sans\": the installed face is named \"DejaVu Sans\" (names are compared "
            "exactly)\r\n");
  // One factor other than 1 is enough for the note, which then lists both. CreateRestrictAndSave
  // expects an empty stdout for a save and so depends on factors of 1.
  s.MagX = 2;
  ASSERT_EQ(WriteSettings(&s), 0);
  r = g.Run({kCreate, "-enable0-FFFF,0", "-enable41-41,1", "-saveasm.c,C", "-exit"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("the following magnification factors:\n\nX: 2\nY: 1"), std::string::npos);
  // Stored settings outlive this test, so the changed fields are set back for the ones that
  // follow.
  s.MagX = 1;
  s.LogInWorkingDir = 0;
  WriteSettings(&s);
}

}  // namespace
