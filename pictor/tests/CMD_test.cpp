// The command line, run as the real program in a temporary folder: exit codes, the bytes of
// "Pictor.log", the files written and their pixels (read back by ImageMagick).
#include "CMD.h"
#include "REG.h"
#include "support/CSRC_Decoder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace testutil;

namespace {

// The program and this test read settings only from a private folder (removed at exit).
const fs::path& kHomeDir = testutil::PrivateConfigHome();

// A folder with img/pal8.bmp (252 colours), img/pal4.bmp (12 colours) and img/rgb24.bmp.
class Batch : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    fs::create_directories(dir / "img");
    for (auto f : {"pal8.bmp", "pal4.bmp", "rgb24.bmp"}) fs::copy_file(Corpus(std::string("bmpsuite/g/") + f), dir / "img" / f);
  }
  RunResult Pictor(std::vector<std::string> args) {
    args.insert(args.begin(), Program("pictor").string());
    // No display: a run that would go on to the window says so and ends.
    return testutil::Run(args, dir.path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  }
  bool HasLog() { return fs::exists(dir / "Pictor.log"); }
  std::string Log() { return ReadText(dir / "Pictor.log"); }
};

bool SamePixels(const fs::path& a, const fs::path& b, std::string* why) {
  Rgba x, y;
  if (!MagickRead(a, &x) || !MagickRead(b, &y)) {
    *why = "ImageMagick cannot read the files";
    return false;
  }
  if (x.width != y.width || x.height != y.height || x.px != y.px) {
    *why = "pixels differ";
    return false;
  }
  return true;
}

}  // namespace

#define NEEDS_IMAGE "An image needs to be opened before it can be saved."
// Messages of a file that cannot be read name it and give the system's reason.
#define NONE_BMP "\"img/none.bmp\": File not found. (No such file or directory)"

TEST_F(Batch, ExitCodesAndLogBytes) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* log;  // nullptr: no log file
  };
  const std::string longPath = "img/" + std::string(252 - 4, 'n') + "/../pal8.bmp";
  const std::string longLog = "\"" + longPath + "\": The path of the image is longer than 255 characters." NEEDS_IMAGE;
  const Case cases[] = {
      {{"img/pal8.bmp", "-fliph", "-exit"}, 0, nullptr},
      {{"img/pal8.bmp", "-hide", "-rotate180", "-exit"}, 0, nullptr},
      {{"img/pal8.bmp", "-saveas", "-exit"}, 10, "String missing.Invalid separator."},
      {{"img/pal8.bmp", "-saveasa.c", "-exit"}, 10, "Invalid separator."},
      {{"img/pal8.bmp", "-saveas,2", "-exit"}, 10, "Invalid separator."},
      {{"img/pal8.bmp", "-saveasa,6", "-exit"}, 11, "Illegal TYPE parameter."},
      {{"img/pal8.bmp", "-saveasa.c,1,3", "-exit"}, 2, "Illegal FORMAT parameter."},
      {{"img/pal8.bmp", "-saveasa.c,1,14", "-exit"}, 2, "Illegal FORMAT parameter."},
      {{"img/pal8.bmp", "-saveasa.c,1,x", "-exit"}, 2, "Illegal FORMAT parameter."},
      {{"img/pal8.bmp", "-saveasa.c,1,16,0", "-exit"}, 14, "Parameter NOPALETTE must be set to 1."},
      {{"img/pal8.bmp", "-saveasa.c,1,8,", "-exit"}, 15, "Parameter NOPALETTE is invalid."},
      {{"img/pal8.bmp", "-saveasa.c,1,8,2", "-exit"}, 13, "Illegal NOPALETTE parameter."},
      // Two errors: the second decides the exit code; without "exit" it is 0.
      {{"img/pal8.bmp", "-saveasa,9", "-saveasb.c,1,3", "-exit"}, 2, "Illegal TYPE parameter.Illegal FORMAT parameter."},
      {{"img/pal8.bmp", "-saveasa,9", "-saveasb.c,1,3"}, 0, "Illegal TYPE parameter.Illegal FORMAT parameter."},
      // Bad arguments: nothing runs, the window would open.
      {{"img/pal8.bmp", "-FLIPH", "-saveasx,2", "-exit"}, 3, "Error during command line parsing."},
      {{"img/pal8.bmp", "img/pal4.bmp", "-exit"}, 3, "Error during command line parsing."},
      {{"img/pal8.bmp", "-", "-exit"}, 3, "Error during command line parsing."},
      // Loading.
      {{"img/none.bmp", "-exit"}, 21, NONE_BMP},
      {{"img/pal8.txt", "-exit"}, 1, "\"img/pal8.txt\": Unsupported file type"},
      // Every option that needs an image says so (message 8), none is silently skipped.
      {{"img/none.bmp", "-fliph", "-saveasx,2", "-exit"}, 9, NONE_BMP NEEDS_IMAGE NEEDS_IMAGE},
      {{"-saveasn.c,1", "-exit"}, 9, NEEDS_IMAGE},
      {{"-ARGB", "-convertintocustompaletteimg/x.GUIPal", "-exit"}, 9, NEEDS_IMAGE},
      // The source path completes output names: a longer one is refused, not cut.
      {{longPath, "-saveasx,2", "-exit"},
       9,
       longLog.c_str()},
      {{"img/none.bmp", "-convertintogray4", "-convertintobestpalette", "-convertintotranspalette", "-exit"},
       9,
       NONE_BMP NEEDS_IMAGE NEEDS_IMAGE NEEDS_IMAGE},
      {{"img/none.bmp", "-scale10,10", "-reducecolors4", "-transparency0", "-invertindices", "-exit"},
       9,
       NONE_BMP NEEDS_IMAGE NEEDS_IMAGE NEEDS_IMAGE NEEDS_IMAGE},
      // Argument readers of transparency, reducecolors and scale.
      {{"img/rgb24.bmp", "-transparencyFFFFFF", "-exit"}, 18, "No palette. Transparency can not be create."},
      {{"img/pal4.bmp", "-transparencyxyz", "-exit"}, 4, "The passed parameter is not a hex value."},
      {{"img/pal4.bmp", "-transparency", "-exit"}, 5, "Hex value missing."},
      {{"img/pal4.bmp", "-transparency1000000", "-exit"}, 19, "Color needs to be of a value between 0x000000 and 0xFFFFFF."},
      {{"img/pal4.bmp", "-transparency-1", "-exit"}, 19, "Color needs to be of a value between 0x000000 and 0xFFFFFF."},
      {{"img/pal4.bmp", "-transparency123456", "-exit"}, 20, "Color could not be found in the image."},
      {{"img/pal8.bmp", "-reducecolorsx", "-exit"}, 24, "Not a decimal value."},
      {{"img/pal8.bmp", "-reducecolors", "-exit"}, 25, "Missing value."},
      {{"img/pal8.bmp", "-reducecolors0", "-exit"}, 27, "Illegal number of colors."},
      {{"img/pal8.bmp", "-reducecolors257", "-exit"}, 27, "Illegal number of colors."},
      {{"img/pal8.bmp", "-scale0,10", "-exit"}, 26, "Illegal size."},
      {{"img/pal8.bmp", "-scale100000,100000", "-exit"}, 26, "Illegal size."},
      {{"img/pal8.bmp", "-scale10", "-exit"}, 25, "Missing value."},
      {{"img/pal8.bmp", "-scale10,q", "-exit"}, 24, "Not a decimal value."},
  };
  for (auto& c : cases) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    fs::remove(dir / "Pictor.log");
    RunResult r = Pictor(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.log) {
      EXPECT_EQ(Log(), c.log);
    } else {
      EXPECT_FALSE(HasLog()) << Log();
    }
    EXPECT_FALSE(fs::exists(dir / "img/x.bmp"));
  }
}

TEST_F(Batch, MessagesAlsoGoToStderrAndTheLogIsEmptiedFirst) {
  WriteText(dir / "Pictor.log", "an old, much longer log text from an earlier run");
  RunResult r = Pictor({"img/pal8.bmp", "-saveas", "-exit"});
  EXPECT_EQ(Log(), "String missing.Invalid separator.");
  EXPECT_EQ(r.err, "String missing.\nInvalid separator.\n");
  // A run without a message leaves the log alone.
  r = Pictor({"img/pal8.bmp", "-exit"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Log(), "String missing.Invalid separator.");
}

TEST_F(Batch, QueueAndArgumentLimits) {
  std::vector<std::string> args = {"img/pal8.bmp"};
  for (int i = 0; i < CMD_MAX_QUEUE; i++) args.push_back("-fliph");
  args.push_back("-exit");  // the 21st queued option
  RunResult r = Pictor(args);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(Log(), "Error during command line parsing.");
  fs::remove(dir / "Pictor.log");
  r = Pictor({"img/pal8.bmp", "-saveas" + std::string(CMD_MAX_ARG + 1, 'a') + ",2", "-exit"});
  EXPECT_EQ(r.exitCode, 3);
  fs::remove(dir / "Pictor.log");
  r = Pictor({"img/pal8.bmp", "-saveas" + std::string(257, 'a') + ",2", "-exit"});
  EXPECT_EQ(r.exitCode, 6);
  EXPECT_EQ(Log(), "String too long.");
}

TEST_F(Batch, WindowStartsAndHelp) {
  // File name only: no batch; a load error is held for the window (and written to stderr), no
  // log. Without a display the program says it cannot open the window.
  RunResult r = Pictor({"img/none.bmp"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, NONE_BMP "\n");
  EXPECT_NE(r.out.find("window"), std::string::npos);
  EXPECT_FALSE(HasLog());
  r = Pictor({});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("window"), std::string::npos);
  // A single option is a batch of its own: -exit ends the program without a window.
  r = Pictor({"-exit"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(HasLog());

  r = Pictor({"-help", "-exit"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(HasLog());
  EXPECT_EQ(r.out.rfind("-convertintobw\t\tConverts image into BW\r\n-convertintogray4\tConverts image into Gray4\r\n", 0), 0u);
  EXPECT_NE(r.out.find("\r\n-saveas\t\t<FNAME>,<TYPE>[,<FORMAT>[,<NOPALETTE>]]\r\n\t\tSave image file\r\n\t\t- FNAME:\r\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\r\n\t\t 99 \t- True color with alpha, both variants\r\n\t\t- NOPALETTE:\r\n\t\t 0  \t - Save with "
                       "palette (default)\r\n\t\t 1  \t - Save without palette\r\n-scale\t\t<WIDTH[%]>,<HEIGHT[%]>\r\n"),
            std::string::npos);
  const std::string tail = "-help\t\tDisplays this box\r\n-?\t\tDisplays this box\r\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(Pictor({"-?", "-exit"}).out, r.out);
}

TEST_F(Batch, SaveCompletesFileNames) {
  struct Case {
    const char* arg;
    const char* file;  // relative to the run folder
  } cases[] = {
      {"-saveasout,2", "img/out.bmp"},     {"-saveas out,2", "img/ out.bmp"},     {"-saveasa,2", "img/a.bmp"},
      {"-saveasa,5", "img/a.png"},         {"-saveasa,4", "img/a.gif"},           {"-saveasa,3", "img/a.dta"},
      {"-saveasname.ext,2", "img/name.ext"}, {"-saveassub/deeper/x,2", "sub/deeper/x.bmp"},
      {"-saveassub/,2", "sub/pal4.bmp"},   {"-saveas./here,2", "here.bmp"},
      {"-saveasout.c,1,8", "img/out.c"},   {"-saveasa16.c,1,16,1", "img/a16.c"},  {"-saveasc,1", "img/c.c"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.arg);
    RunResult r = Pictor({"img/pal4.bmp", c.arg, "-exit"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(HasLog());
    ASSERT_TRUE(fs::exists(dir / c.file));
    std::string ext = fs::path(c.file).extension();
    std::string why;
    if (ext == ".bmp" || ext == ".png" || ext == ".gif") {
      EXPECT_TRUE(SamePixels(dir / "img/pal4.bmp", dir / c.file, &why)) << why;
    }
  }
  // The longest file name a folder takes (255 characters) is written too.
  std::string base(251, 'n');
  RunResult r = Pictor({"img/pal4.bmp", "-saveas" + base + ",2", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "img" / (base + ".bmp")));
}

TEST(CompleteFileName, FromSourcePath) {
  struct Case {
    const char* name;
    const char* source;
    int type;
    const char* out;
  } cases[] = {
      {"out.c", "/data/img/logo.bmp", 1, "/data/img/out.c"},
      {"out", "/data/img/logo.bmp", 3, "/data/img/out.dta"},
      {"/tmp/x", "/data/img/logo.bmp", 5, "/tmp/x.png"},
      {"dir/", "/data/img/logo.bmp", 4, "dir/logo.gif"},
      {"dir/.c", "logo.bmp", 1, "dir/logo.c"},
      {"a", "logo.bmp", 2, "a.bmp"},
      {"a.b.c", "", 1, "a.b.c"},
  };
  for (auto& c : cases) {
    char out[1024];
    CMD_CompleteFileName(c.name, c.source, c.type, out, sizeof out);
    EXPECT_STREQ(out, c.out) << c.name;
  }
  std::string longDir = "/" + std::string(495, 'd') + "/";  // completed name past 500 characters
  char out[1024];
  CMD_CompleteFileName("x", (longDir + "logo.bmp").c_str(), 2, out, sizeof out);
  EXPECT_STREQ(out, "x");
}

TEST_F(Batch, OptionsChangeTheImage) {
  // -fliphx runs fliph: the trailing "x" is its ignored argument.
  RunResult r = Pictor({"img/pal8.bmp", "-fliphx", "-saveasflip,2", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Rgba src, out;
  ASSERT_TRUE(MagickRead(dir / "img/pal8.bmp", &src));
  ASSERT_TRUE(MagickRead(dir / "img/flip.bmp", &out));
  ASSERT_EQ(out.width, src.width);
  bool mirrored = true;
  for (int y = 0; y < src.height; y++)
    for (int x = 0; x < src.width; x++) mirrored = mirrored && src.At(x, y) == out.At(src.width - 1 - x, y);
  EXPECT_TRUE(mirrored);

  // transparency: the palette entry of colour 0xFF0000 (entry 6 of pal4) becomes entry 0.
  r = Pictor({"img/pal4.bmp", "-transparencyFF0000", "-saveastrans,2", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto bytes = ReadBytes(dir / "img/trans.bmp");
  ASSERT_GT(bytes.size(), 62u);
  EXPECT_EQ(bytes[54], 0xFF);  // blue, green, red of entry 0
  EXPECT_EQ(bytes[55], 0x00);
  EXPECT_EQ(bytes[56], 0x00);
  EXPECT_EQ(bytes[54 + 4 * 6], 0x00);  // the old entry 0 (black) moved to 6
  std::string why;
  EXPECT_TRUE(SamePixels(dir / "img/pal4.bmp", dir / "img/trans.bmp", &why)) << why;

  // scale in percent and in pixels.
  r = Pictor({"img/pal8.bmp", "-scale50%,25%", "-saveashalf,2", "-scale7,3", "-saveasseven,2", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Rgba half, seven;
  ASSERT_TRUE(MagickRead(dir / "img/half.bmp", &half));
  EXPECT_EQ(half.width, 127 / 2);
  EXPECT_EQ(half.height, 64 / 4);
  ASSERT_TRUE(MagickRead(dir / "img/seven.bmp", &seven));
  EXPECT_EQ(seven.width, 7);
  EXPECT_EQ(seven.height, 3);

  // reducecolors: at most that many palette entries.
  r = Pictor({"img/rgb24.bmp", "-reducecolors4", "-saveasfour,2", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  bytes = ReadBytes(dir / "img/four.bmp");
  ASSERT_GT(bytes.size(), 54u);
  uint32_t clrUsed = bytes[46] | bytes[47] << 8;
  EXPECT_GE(clrUsed, 1u);
  EXPECT_LE(clrUsed, 4u);
}

// Each conversion option reaches its conversion: the saved bitmap has the palette size of the
// format (a Windows bitmap keeps the palette size in biClrUsed, 0 for true colour).
TEST_F(Batch, ConversionOptions) {
  struct Case {
    const char* option;
    uint32_t colors;
    uint8_t bpp;
  } cases[] = {
      {"-convertintobw", 2, 1},          {"-convertintogray4", 4, 4},      {"-convertintogray16", 16, 4},
      {"-convertintogray64", 64, 8},     {"-convertintogray256", 256, 8},  {"-convertinto111", 8, 4},
      {"-convertinto222", 64, 8},        {"-convertinto233", 256, 8},      {"-convertinto323", 256, 8},
      {"-convertinto332", 256, 8},       {"-convertinto8666", 256, 8},     {"-convertintorgb", 0, 24},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.option);
    RunResult r = Pictor({"img/rgb24.bmp", c.option, "-saveasconv,2", "-exit"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto bytes = ReadBytes(dir / "img/conv.bmp");
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(uint32_t(bytes[46] | bytes[47] << 8), c.colors);
    EXPECT_EQ(bytes[28], c.bpp);
  }
  // Best palette: at most 256 entries, ImageMagick sees the same pixels for a palette image.
  RunResult r = Pictor({"img/pal8.bmp", "-convertintobestpalette", "-saveasbest,2", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string why;
  EXPECT_TRUE(SamePixels(dir / "img/pal8.bmp", dir / "img/best.bmp", &why)) << why;

  // Custom palette from a palette file of black and white: every pixel becomes one of them.
  std::vector<uint8_t> pal = {'N', 'u', 'v', 'e', 'l', 'P', 'a', 'l', 2, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
  WriteBytes(dir / "bw.GUIPal", pal);
  r = Pictor({"img/rgb24.bmp", "-convertintocustompalettebw.GUIPal", "-saveascustom,2", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Rgba out;
  ASSERT_TRUE(MagickRead(dir / "img/custom.bmp", &out));
  bool bw = true;
  for (int y = 0; y < out.height; y++)
    for (int x = 0; x < out.width; x++) bw = bw && (out.At(x, y) == 0xFF000000u || out.At(x, y) == 0xFFFFFFFFu);
  EXPECT_TRUE(bw);
  r = Pictor({"img/rgb24.bmp", "-convertintocustompalettenone.GUIPal", "-exit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Log(), "Invalid file handle: \"none.GUIPal\": No such file or directory");
}

// What a user sees when the image or an output is not what it seems: a folder, a file-size
// limit, a symbolic link.
TEST_F(Batch, FoldersLimitsAndLinks) {
  fs::create_directories(dir / "img/shots.bmp");
  RunResult r = Pictor({"img/shots.bmp", "-exit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Log(), "\"img/shots.bmp\": A folder, not an image file.");

  // A save stopped by the file-size limit: reported with the file and the reason, the old
  // file stays, no temporary file is left (and pictor is not killed by SIGXFSZ).
  WriteText(dir / "img/big.c", "old");
  RunResult limited = testutil::Run({"/bin/sh", "-c", "ulimit -f 8 && exec \"$0\" \"$@\"", Program("pictor").string(),
                                     "img/pal8.bmp", "-saveasbig.c,1,5", "-exit"},
                                    dir.path());
  EXPECT_EQ(limited.exitCode, 1) << limited.err;
  EXPECT_EQ(Log(), "Could not write \"img/big.c\": File too large.");
  EXPECT_EQ(ReadText(dir / "img/big.c"), "old");
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(dir / "img")) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"big.c", "pal4.bmp", "pal8.bmp", "rgb24.bmp", "shots.bmp"}));

  // An output that is a link: the file it points to is replaced, the link stays.
  fs::create_directories(dir / "real");
  WriteText(dir / "real/logo.bmp", "old");
  fs::create_symlink("../real/logo.bmp", dir / "img/logo.bmp");
  r = Pictor({"img/pal4.bmp", "-saveaslogo,2", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "img/logo.bmp"));
  std::string why;
  EXPECT_TRUE(SamePixels(dir / "img/pal4.bmp", dir / "real/logo.bmp", &why)) << why;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST_F(Batch, ColourOrderOptionsLeaveTheStoredSetting) {
  REG_KEY* k = REG_CreateKey("Software\\Tarvex\\Pictor\\Settings");
  ASSERT_NE(k, nullptr);
  REG_SetDword(k, "UseARGB", 1);
  REG_CloseKey(k);
  RunResult r = Pictor({"img/pal4.bmp", "-saveasargb.dta,3", "-ABGR", "-saveasabgr.dta,3", "-exit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto argb = ReadBytes(dir / "img/argb.dta"), abgr = ReadBytes(dir / "img/abgr.dta");
  ASSERT_GT(argb.size(), 16u + 4 * 7);
  ASSERT_EQ(argb.size(), abgr.size());
  // Palette entry 6 is blue (0x00FF0000 as a colour value): ABGR form 0x00FF0000 with
  // transparency 0, ARGB form 0xFF0000FF (alpha 255, blue in the low byte).
  const uint8_t eAbgr[] = {0x00, 0x00, 0xFF, 0x00}, eArgb[] = {0xFF, 0x00, 0x00, 0xFF};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(abgr[16 + 24 + i], eAbgr[i]) << i;
    EXPECT_EQ(argb[16 + 24 + i], eArgb[i]) << i;
  }
  uint32_t stored = 0;
  k = REG_CreateKey("Software\\Tarvex\\Pictor\\Settings");
  EXPECT_TRUE(REG_QueryDword(k, "UseARGB", &stored));
  REG_CloseKey(k);
  EXPECT_EQ(stored, 1u);
}

TEST_F(Batch, FailedSavesKeepTheOldFile) {
  // A folder that cannot be created: the path runs through a file.
  WriteText(dir / "block", "a file");
  RunResult r = Pictor({"img/pal8.bmp", "-saveasblock/x,2", "-exit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(Log().find("block"), std::string::npos) << Log();

  // A disk that fills up while writing (file size limit): exit code 1, the existing target
  // unchanged, no temporary file left beside it.
  fs::remove(dir / "Pictor.log");
  WriteText(dir / "img/big.bmp", "the previous contents");
  std::string cmd = "trap '' XFSZ; ulimit -f 4; exec '" + Program("pictor").string() + "' img/pal8.bmp -saveasbig,2 -exit";
  r = testutil::Run({"/bin/bash", "-c", cmd}, dir.path());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(ReadText(dir / "img/big.bmp"), "the previous contents");
  EXPECT_NE(Log().find("big.bmp"), std::string::npos) << Log();
  int files = 0;
  for (auto& e : fs::directory_iterator(dir / "img")) files += e.is_regular_file();
  EXPECT_EQ(files, 4);  // pal8, pal4, rgb24, big

  // A save that succeeds replaces the old file.
  r = Pictor({"img/pal8.bmp", "-saveasbig,2", "-exit"});
  EXPECT_EQ(r.exitCode, 0);
  std::string why;
  EXPECT_TRUE(SamePixels(dir / "img/pal8.bmp", dir / "img/big.bmp", &why)) << why;
}

// The road of an image: bitmap in, C source out, compiled against the core library header;
// the pixels decoded from the C arrays are ImageMagick's pixels of the bitmap in 16 greys,
// ((R >> 4) + (G >> 4) + (B >> 4) + 1) / 3 each, palette entry i the grey i * 0x11.
TEST_F(Batch, RoadOfAnImage) {
  fs::copy_file(Source("demo/samples/logo.bmp"), dir / "logo.bmp");
  RunResult r = Pictor({"logo.bmp", "-convertintogray16", "-saveaslogo.c,1,4", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(HasLog()) << Log();
  ASSERT_TRUE(fs::exists(dir / "logo.c"));
  bool ok = false;
  std::string out = CompileC({dir / "logo.c"}, {}, &ok);
  EXPECT_TRUE(ok) << out;
  Rgba src;
  ASSERT_TRUE(MagickRead(dir / "logo.bmp", &src));
  csrcdec::Bitmap bm;
  std::string err;
  ASSERT_TRUE(csrcdec::Decode(ReadText(dir / "logo.c"), 0, &bm, &err)) << err;
  EXPECT_EQ(bm.id, "logo");
  EXPECT_EQ(bm.bitsPerPixel, "4");
  ASSERT_EQ(bm.xSize, src.width);
  ASSERT_EQ(bm.ySize, src.height);
  ASSERT_EQ(bm.numEntries, 16);
  ASSERT_EQ(bm.colors.size(), 16u);
  for (unsigned i = 0; i < 16; i++) EXPECT_EQ(bm.colors[i], i * 0x111111u) << i;
  ASSERT_EQ(bm.indices.size(), size_t(src.width) * size_t(src.height));
  std::set<unsigned> greys;
  for (int y = 0; y < src.height; y++)
    for (int x = 0; x < src.width; x++) {
      uint32_t c = src.At(x, y);
      unsigned want = (((c & 0xFF) >> 4) + ((c >> 8 & 0xFF) >> 4) + ((c >> 16 & 0xFF) >> 4) + 1) / 3;
      greys.insert(want);
      ASSERT_EQ(bm.indices[size_t(y) * src.width + x], want) << x << "," << y;
    }
  EXPECT_GE(greys.size(), 3u);  // the sample really has several greys

  // Without a FORMAT the image decides it (a true-colour image goes out as FORMAT 8); a
  // palette FORMAT converts a true-colour image first (FORMAT 5: 8666, 1: BW), and the
  // converted image stays the current one.
  r = Pictor({"logo.bmp", "-saveasout.c,1", "-saveasalpha.c,1,16,1", "-saveascube.c,1,5", "-saveascube.bmp,2", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto cube = ReadBytes(dir / "cube.bmp");
  ASSERT_GT(cube.size(), 54u);
  EXPECT_EQ(cube[28], 8);  // 256 entries: 8 bits per pixel
  r = Pictor({"logo.bmp", "-saveasbw.c,1,1", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  CompileC({dir / "out.c", dir / "alpha.c", dir / "bw.c", dir / "cube.c"}, {}, &ok);
  EXPECT_TRUE(ok);
  struct Case {
    const char* file;
    const char* method;
    int entries;
  } cases[] = {{"out.c", "GUI_DRAW_BMP565", 0}, {"alpha.c", "GUI_DRAW_BMP8888", 0}, {"bw.c", "NULL", 2}, {"cube.c", "NULL", 256}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    csrcdec::Bitmap b;
    ASSERT_TRUE(csrcdec::Decode(ReadText(dir / c.file), 0, &b, &err)) << err;
    EXPECT_EQ(b.method, c.method);
    EXPECT_EQ(b.hasPalette, c.entries > 0);
    EXPECT_EQ(b.numEntries, c.entries);
  }
  // A true-colour FORMAT takes a palette image through its palette colours: 565 of each.
  r = Pictor({"img/pal4.bmp", "-saveashc.c,1,8", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  Rgba pal4;
  ASSERT_TRUE(MagickRead(dir / "img/pal4.bmp", &pal4));
  csrcdec::Bitmap hc;
  ASSERT_TRUE(csrcdec::Decode(ReadText(dir / "img/hc.c"), 0, &hc, &err)) << err;
  EXPECT_FALSE(hc.hasPalette);
  ASSERT_EQ(hc.pixels.size(), size_t(pal4.width) * size_t(pal4.height));
  for (int y = 0; y < pal4.height; y++)
    for (int x = 0; x < pal4.width; x++) {
      uint32_t c = pal4.At(x, y);
      const csrcdec::Pixel& p = hc.pixels[size_t(y) * pal4.width + x];
      ASSERT_EQ(p.r, ((c & 0xFF) * 31 + 128) / 255) << x << "," << y;
      ASSERT_EQ(p.g, ((c >> 8 & 0xFF) * 63 + 127) / 255) << x << "," << y;
      ASSERT_EQ(p.b, ((c >> 16 & 0xFF) * 31 + 128) / 255) << x << "," << y;
    }

  csrcdec::Bitmap bw;
  ASSERT_TRUE(csrcdec::Decode(ReadText(dir / "bw.c"), 0, &bw, &err)) << err;
  ASSERT_EQ(bw.indices.size(), size_t(src.width) * size_t(src.height));
  for (int y = 0; y < src.height; y++)
    for (int x = 0; x < src.width; x++) {
      uint32_t c = src.At(x, y);
      unsigned want = ((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) + 383) / 765;
      ASSERT_EQ(bw.indices[size_t(y) * src.width + x], want) << x << "," << y;
    }
}
