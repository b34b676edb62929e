/* Animated sprite and cursor sources: compiled with gcc against GUI.h and run, so that the
   frames, palettes and delays are checked by C code from the GIF the test assembled. */
#include "SPRITE.h"

#include "support/GIF_Build.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace testutil;

namespace {

std::string Write(const fs::path& out, const std::vector<uint8_t>& gif, int kind) {
  fs::path in = out.parent_path() / "in.gif";
  WriteBytes(in, gif);
  testing::internal::CaptureStderr();
  int r = SPRITE_Create(in.c_str(), out.c_str(), kind);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, 0) << err;
  return ReadText(out);
}

/* C source of a checker: every frame's pixel colours through its palette (0xBBGGRR), the
   transparency flag of each palette and the delays. */
std::string Checker(const std::string& id, const std::vector<std::vector<uint32_t>>& colours,
                    const std::vector<int>& hasTrans, const std::vector<unsigned>& delays, int w, int h, bool cursor) {
  std::ostringstream c;
  c << "#include \"GUI.h\"\n#include <stdio.h>\n";
  if (cursor) c << "extern const GUI_CURSOR_ANIM Cursor" << id << ";\n";
  else c << "extern const GUI_BITMAP * apbm" << id << "[];\nextern const unsigned aDelay" << id << "[];\n";
  c << "static const unsigned long want[" << colours.size() << "][" << w * h << "] = {";
  for (auto& f : colours) {
    c << "{";
    for (uint32_t v : f) c << v << "u,";
    c << "},";
  }
  c << "};\nstatic const int trans[] = {";
  for (int t : hasTrans) c << t << ",";
  c << "};\nstatic const unsigned delay[] = {";
  for (unsigned d : delays) c << d << "u,";
  c << "};\nint main(void) {\n  int bad = 0, i, x, y;\n";
  if (cursor) {
    c << "  const GUI_BITMAP * const * pp = Cursor" << id << ".ppBm;\n  const unsigned * pd = Cursor" << id << ".pPeriod;\n"
      << "  if (Cursor" << id << ".NumItems != " << colours.size() << " || Cursor" << id << ".xHot || Cursor" << id
      << ".yHot || Cursor" << id << ".Period) bad++;\n";
  } else {
    c << "  const GUI_BITMAP * const * pp = apbm" << id << ";\n  const unsigned * pd = aDelay" << id << ";\n";
  }
  c << "  for (i = 0; i < " << colours.size() << "; i++) {\n"
    << "    const GUI_BITMAP * b = pp[i];\n"
    << "    if (b->XSize != " << w << " || b->YSize != " << h << " || b->BytesPerLine != " << w
    << " || b->BitsPerPixel != 8) bad++;\n"
    << "    if (pd[i] != delay[i]) bad++;\n"
    << "    if (b->pPal->HasTrans != trans[i]) bad++;\n"
    << "    for (y = 0; y < " << h << "; y++) for (x = 0; x < " << w << "; x++) {\n"
    << "      unsigned idx = b->pData[y * b->BytesPerLine + x];\n"
    << "      if ((int)idx >= b->pPal->NumEntries) { bad++; continue; }\n"
    << "      if (trans[i] && idx == 0) { if (want[i][y * " << w << " + x] != 0xFFFFFFFFul) bad++; continue; }\n"
    << "      if ((b->pPal->pPalEntries[idx] & 0xFFFFFF) != want[i][y * " << w << " + x]) bad++;\n"
    << "    }\n  }\n  printf(\"%d\\n\", bad);\n  return bad != 0;\n}\n";
  return c.str();
}

/* gcc with the flags every generated file must pass. */
bool Compile(const std::vector<fs::path>& sources, const fs::path& exe, std::string* log) {
  std::vector<std::string> argv = {"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror",
                                   "-I", NUVEL_GUI_H_DIR};
  for (auto& s : sources) argv.push_back(s.string());
  if (exe.empty()) argv.insert(argv.end(), {"-c", "-o", "/dev/null"});
  else argv.insert(argv.end(), {"-o", exe.string()});
  RunResult r = testutil::Run(argv);
  *log = r.out + r.err;
  return r.exitCode == 0;
}

bool CompileAndRun(const fs::path& dir, const std::string& src, const std::string& checker, std::string* log) {
  WriteText(dir / "check.c", checker);
  if (!Compile({dir / src, dir / "check.c"}, dir / "check", log)) return false;
  RunResult r = testutil::Run({(dir / "check").string()});
  *log += r.out + r.err;
  return r.exitCode == 0;
}

uint32_t Bgr(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16; }

}  // namespace

/* Three frames of the global table with delays 0, 5 and 10; frame 1 has a transparent index,
   frame 2 a local table. Delays 100, 50, 100 and 250 ms in total; frames 0 and 1 would share
   the global palette, but frame 1's transparent entry moved to 0 makes it its own. */
TEST(Sprite, FramesPalettesAndDelays) {
  TempDir t;
  std::vector<uint32_t> global = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  gifbuild::Frame f0;
  f0.w = 3;
  f0.h = 2;
  f0.px = {0, 1, 2, 3, 2, 1};
  f0.delay = 0;
  gifbuild::Frame f1 = f0;
  f1.delay = 5;
  f1.trans = 2;
  gifbuild::Frame f2 = f0;
  f2.delay = 10;
  f2.local = {0xFF0000, 0x00FF00};
  f2.px = {1, 1, 0, 0, 1, 0};
  auto gif = gifbuild::Build(3, 2, global, {f0, f1, f2});
  std::vector<std::vector<uint32_t>> colours(3);
  for (int i = 0; i < 6; i++) {
    colours[0].push_back(Bgr(global[f0.px[size_t(i)]]));
    colours[1].push_back(f1.px[size_t(i)] == 2 ? 0xFFFFFFFFu : Bgr(global[f1.px[size_t(i)]]));
    colours[2].push_back(Bgr(f2.local[f2.px[size_t(i)]]));
  }
  std::string text = Write(t / "anim.c", gif, SPRITE_KIND_SPRITE);
  EXPECT_NE(text.find("* Duration:    250 ms"), std::string::npos);
  EXPECT_NE(text.find("* NumImages:   3"), std::string::npos);
  EXPECT_NE(text.find("const unsigned aDelayanim[] = {\r\n  100, 50, 100\r\n};"), std::string::npos);
  EXPECT_NE(text.find("_Palanim0 = {"), std::string::npos);
  EXPECT_NE(text.find("_Palanim1 = {"), std::string::npos);
  EXPECT_NE(text.find("_Palanim2 = {"), std::string::npos);
  EXPECT_NE(text.find("GUI_SPRITE_CreateAnim(apbmanim, 10, 10, 0, aDelayanim, GUI_COUNTOF(apbmanim));"), std::string::npos);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  std::string log;
  EXPECT_TRUE(CompileAndRun(t.path(), "anim.c", Checker("anim", colours, {0, 1, 1}, {100, 50, 100}, 3, 2, false), &log))
      << log;
}

/* Frames that all use the global table share one palette named after the first frame; the
   cursor record lines up its comments and counts the frames. */
TEST(Sprite, SharedPaletteAndCursorRecord) {
  TempDir t;
  std::vector<uint32_t> global = {0x000000, 0xFFFFFF};
  std::vector<gifbuild::Frame> frames;
  std::vector<std::vector<uint32_t>> colours;
  for (int i = 0; i < 12; i++) {
    gifbuild::Frame f;
    f.w = 4;
    f.h = 1;
    f.px = {uint8_t(i & 1), uint8_t(i >> 1 & 1), uint8_t(i >> 2 & 1), uint8_t(i >> 3 & 1)};
    f.delay = i + 1;
    frames.push_back(f);
    colours.push_back({});
    for (uint8_t p : f.px) colours.back().push_back(Bgr(global[p]));
  }
  auto gif = gifbuild::Build(4, 1, global, frames);
  std::string text = Write(t / "my-cur (2).c", gif, SPRITE_KIND_CURSOR);
  EXPECT_NE(text.find("_Palmycur20 = {"), std::string::npos);
  EXPECT_EQ(text.find("_Palmycur21"), std::string::npos);
  EXPECT_EQ(text.find("_Palmycur25"), std::string::npos);
  EXPECT_NE(text.find("(const GUI_LOGPALETTE *)&_Palmycur20  }"), std::string::npos);
  EXPECT_NE(text.find("(const unsigned char *)_acmycur29,  (const GUI_LOGPALETTE *)&_Palmycur20  },"), std::string::npos);
  EXPECT_NE(text.find("(const unsigned char *)_acmycur210, (const GUI_LOGPALETTE *)&_Palmycur20  },"), std::string::npos);
  /* Pointer entries of frames 9 and 10 have the same width (frame 9 gets one padding space). */
  EXPECT_TRUE(std::regex_search(text, std::regex("  &_abmmycur2\\[9\\], (\r\n|  &)")));
  EXPECT_TRUE(std::regex_search(text, std::regex("  &_abmmycur2\\[10\\],(\r\n|  &)")));
  /* Every "//" of the record but the delay line starts after 11 + length of the id. */
  size_t rec = text.find("const GUI_CURSOR_ANIM Cursormycur2 = {\r\n");
  ASSERT_NE(rec, std::string::npos);
  std::istringstream lines(text.substr(rec));
  std::string line;
  std::getline(lines, line);
  int n = 0;
  while (std::getline(lines, line) && line.rfind("};", 0) != 0) {
    if (line.find("_aDelay") != std::string::npos) continue;
    EXPECT_EQ(line.find("//"), std::string("mycur2").size() + 12) << line;
    n++;
  }
  EXPECT_EQ(n, 5);
  std::vector<unsigned> delays;
  for (int i = 0; i < 12; i++) delays.push_back(unsigned(i + 1) * 10);
  std::string log;
  EXPECT_TRUE(CompileAndRun(t.path(), "my-cur (2).c", Checker("mycur2", colours, std::vector<int>(12, 0), delays, 4, 1, true), &log))
      << log;
}

/* Corpus animations: both kinds compile, and the delays are ImageMagick's times 10. */
TEST(Sprite, CorpusDelaysMatchImageMagick) {
  for (const char* name : {"animated_loop_variable_delay", "animated_transparent_frame_restoreprev_loop"}) {
    SCOPED_TRACE(name);
    TempDir t;
    fs::path gif = Corpus(std::string("gif/peterdn-gif-test-suite/") + name + ".gif");
    RunResult id = testutil::Run({"/usr/bin/identify", "-format", "%T\n", gif.string()});
    std::string want = "const unsigned aDelay" + std::string("sprite") + "[] = {\r\n";
    std::istringstream is(id.out);
    bool first = true;
    std::vector<std::string> parts;
    for (int d; is >> d;) parts.push_back(std::to_string(d ? d * 10 : 100));
    for (size_t i = 0; i < parts.size(); i++) want += (first ? "  " : " ") + parts[i] + (i + 1 < parts.size() ? "," : ""), first = false;
    want += "\r\n};";
    std::string text = Write(t / "sprite.c", ReadBytes(gif), SPRITE_KIND_SPRITE);
    EXPECT_NE(text.find(want), std::string::npos) << want;
    std::string ctext = Write(t / "cursor.c", ReadBytes(gif), SPRITE_KIND_CURSOR);
    std::string log;
    EXPECT_TRUE(Compile({t / "sprite.c"}, {}, &log)) << log;
    EXPECT_TRUE(Compile({t / "cursor.c"}, {}, &log)) << log;
  }
}

/* A GIF that cannot be decoded writes nothing and keeps an existing output file. */
TEST(Sprite, FailureKeepsExistingFile) {
  TempDir t;
  WriteText(t / "out.c", "old");
  WriteBytes(t / "bad.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C});
  testing::internal::CaptureStderr();
  EXPECT_EQ(SPRITE_Create((t / "bad.gif").c_str(), (t / "out.c").c_str(), SPRITE_KIND_SPRITE), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Image could not be read"), std::string::npos) << err;
  EXPECT_EQ(ReadText(t / "out.c"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 2);
}
