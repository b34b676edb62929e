/* The readers and writers through the real program: loading by extension (either case) and
   saveas TYPE 4 (GIF) and 5 (PNG), checked with ImageMagick and pngcheck. */
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testutil;

namespace {

struct Batch {
  TempDir dir;
  Batch() { setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1); }
  RunResult Pictor(std::vector<std::string> args) {
    args.insert(args.begin(), Program("pictor").string());
    return testutil::Run(args, dir.path(), {"XDG_CONFIG_HOME=" + (dir / "config").string(), "QT_QPA_PLATFORM=offscreen"});
  }
  std::string Log() { return fs::exists(dir / "Pictor.log") ? ReadText(dir / "Pictor.log") : ""; }
};

int Differences(const Rgba& a, const Rgba& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) return -1;
  int bad = 0;
  for (size_t i = 0; i < a.px.size(); i++) bad += std::abs(int(a.px[i]) - int(b.px[i])) > tolerance;
  return bad;
}

}  // namespace

/* Each input kind, named with upper- or lower-case extensions, written as PNG and GIF: the
   outputs show the input's pixels (GIF: the input has at most 256 colours). */
TEST(Batch, LoadByExtensionSaveAsGifAndPng) {
  Batch b;
  fs::copy_file(Corpus("gif/peterdn-gif-test-suite/static_transparent.gif"), b.dir / "in.GIF");
  /* A palette PNG of 256 colours without gamma correction to apply. */
  ASSERT_EQ(testutil::Run({"/usr/bin/convert", Corpus("gif/generated/noise256.gif").string(), "-define",
                           "png:exclude-chunks=gAMA,cHRM,sRGB,bKGD", (b.dir / "pal.PNG").string()}).exitCode, 0);
  fs::copy_file(Corpus("jpeg/generated/baseline_grey.jpg"), b.dir / "grey.JPEG");
  fs::copy_file(Corpus("jpeg/generated/baseline_h1v1_444.jpg"), b.dir / "col.jpg");
  /* A 3 x 2 .sbmp: red run of 4, blue run of 2. */
  WriteBytes(b.dir / "runs.sbmp", {'S', 'B', 3, 0, 2, 0, 0, 0, 4, 0, 255, 0, 0, 2, 0, 0, 0, 255});
  struct Case {
    const char* in;
    const char* ref;  /* what ImageMagick reads as the input's pixels */
    int tolerance;
  } cases[] = {{"in.GIF", "in.GIF", 0}, {"pal.PNG", "pal.PNG", 0}, {"grey.JPEG", "grey.JPEG", 0},
               {"runs.sbmp", nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    /* One run per output: a save changes the current image. */
    for (const char* save : {"-saveasout_png,5", "-saveasout_gif,4"}) {
      RunResult r = b.Pictor({c.in, save, "-exit"});
      EXPECT_EQ(r.exitCode, 0) << b.Log() << r.err;
    }
    Rgba want;
    if (c.ref) {
      ASSERT_TRUE(MagickRead(b.dir / c.ref, &want));
    } else {
      want.width = 3;
      want.height = 2;
      want.px = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    }
    RunResult chk = testutil::Run({"/usr/bin/pngcheck", (b.dir / "out_png.png").string()});
    EXPECT_EQ(chk.exitCode, 0) << chk.out;
    for (const char* out : {"out_png.png", "out_gif.gif"}) {
      Rgba got;
      ASSERT_TRUE(MagickRead(b.dir / out, &got)) << out;
      /* Fully transparent pixels may carry any colour. */
      for (size_t i = 0; i < want.px.size(); i += 4)
        if (want.px[i + 3] == 0 && got.px[i + 3] == 0) got.px[i] = want.px[i], got.px[i + 1] = want.px[i + 1], got.px[i + 2] = want.px[i + 2];
      EXPECT_EQ(Differences(want, got, c.tolerance), 0) << out;
    }
    fs::remove(b.dir / "out_png.png");
    fs::remove(b.dir / "out_gif.gif");
  }
  /* A true-colour JPEG goes to PNG unchanged. */
  RunResult r = b.Pictor({"col.jpg", "-saveasout_png,5", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << b.Log();
  Rgba want, got;
  ASSERT_TRUE(MagickRead(b.dir / "col.jpg", &want));
  ASSERT_TRUE(MagickRead(b.dir / "out_png.png", &got));
  EXPECT_EQ(Differences(want, got, 0), 0);
}

/* A reader that gives none explains why in the log; the save that follows says that there
   is no image (message 8, exit code 9). */
TEST(Batch, UnreadableFilesAreReported) {
  Batch b;
  auto gif = ReadBytes(Corpus("gif/generated/rose_gif87a.gif"));
  gif.resize(gif.size() / 2);
  WriteBytes(b.dir / "cut.gif", gif);
  WriteBytes(b.dir / "short.png", {0x89, 'P', 'N', 'G'});
  fs::copy_file(Corpus("jpeg/libjpeg-turbo/testimgari.jpg"), b.dir / "ari.jpg");
  fs::copy_file(Corpus("gif/generated/w2001.gif"), b.dir / "wide.gif");
  struct Case {
    const char* file;
    const char* msg;
  } cases[] = {{"cut.gif", "Image could not be read"}, {"short.png", "File too short"},
               {"ari.jpg", "arithmetic coding"}, {"wide.gif", "GIF too large"}};
  for (const Case& c : cases) {
    fs::remove(b.dir / "Pictor.log");
    RunResult r = b.Pictor({c.file, "-saveasout,5", "-exit"});
    EXPECT_EQ(r.exitCode, 9) << c.file;
    EXPECT_NE(b.Log().find(c.msg), std::string::npos) << c.file << ": " << b.Log();
    EXPECT_NE(b.Log().find("An image needs to be opened before it can be saved."), std::string::npos) << b.Log();
    EXPECT_FALSE(fs::exists(b.dir / "out.png")) << c.file;
  }
}
