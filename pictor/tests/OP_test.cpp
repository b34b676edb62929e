// Image operations: flips and rotations against ImageMagick, inversions, area-average scaling
// (hand-worked and against ImageMagick -scale), the transparent entry and alpha creation.
#include "OP.h"

#include "BEST.h"
#include "support/PAL_TestImage.h"
#include "support/STREAM_Reader.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using testutil::Rgba;

namespace {

// Takes the colours row by row, so px must hold at least w * h entries: with w = 3, px[4] lands at
// x 1, y 1. A colour count of 0 makes a true colour image. The caller has to delete it or hand it
// to an operation that takes it over.
IMAGE_DATA* TrueColor(int w, int h, const std::vector<COLOR>& px) {
  IMAGE_DATA* p = IMAGE_Create(w, h, 0);
  for (int i = 0; i < w * h; i++) IMAGE_SetPixel(p, i % w, i / w, px[size_t(i)]);
  return p;
}

/* ImageMagick's result of `convert <image> <args>` on the colours of p. */
bool Magick(const IMAGE_DATA* p, const std::vector<std::string>& args, Rgba* out) {
  testutil::TempDir d;
  if (!testutil::MagickWrite(paltest::ToRgba(p), d / "in.png")) return false;
  std::vector<std::string> argv = {"/usr/bin/convert", (d / "in.png").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back((d / "out.png").string());
  if (testutil::Run(argv).exitCode != 0) return false;
  return testutil::MagickRead(d / "out.png", out);
}

// GoogleTest allows one stderr capture at a time, so f must not start one of its own. The text is
// returned whole, and callers search it for the message they expect.
std::string Capture(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Op, FlipsAndRotationsEqualImageMagick) {
  IMAGE_DATA* src = paltest::Load(testutil::Corpus("bmpsuite/g/rgb24.bmp"));  // 127 x 64
  ASSERT_NE(src, nullptr);
  // The reduction gets a copy because src itself is still needed as the true colour half of the
  // loop below.
  IMAGE_DATA* pal = BEST_Reduce(IMAGE_Copy(src), 16);
  ASSERT_NE(pal, nullptr);
  struct { const char* name; std::vector<std::string> args; IMAGE_DATA* (*op)(IMAGE_DATA*); } cases[] = {
      {"fliph", {"-flop"}, OP_FlipH},           {"flipv", {"-flip"}, OP_FlipV},
      {"rotate90cw", {"-rotate", "90"}, OP_RotateCW}, {"rotate90ccw", {"-rotate", "-90"}, OP_RotateCCW},
      {"rotate180", {"-rotate", "180"}, OP_Rotate180},
  };
  // Each operation runs once on true colour and once on a 16-colour image, since pixels that are
  // colours and pixels that are palette indices both have to be moved correctly.
  for (IMAGE_DATA* img : {src, pal}) {
    for (auto& c : cases) {
      Rgba expect;
      ASSERT_TRUE(Magick(img, c.args, &expect)) << c.name;
      // The operation takes over the image it is given, so it gets a copy. The original serves the
      // following cases, and just the result r is deleted here.
      IMAGE_DATA* r = c.op(IMAGE_Copy(img));
      ASSERT_NE(r, nullptr);
      // Turning a palette image must not convert it to true colour. The pixel comparison alone
      // would not show that, because it compares resolved colours.
      EXPECT_EQ(r->NumColors, img->NumColors) << c.name;
      Rgba got = paltest::ToRgba(r);
      // The source is not square, so a quarter turn has to give 64 x 127. An operation that forgot
      // to swap the sides fails here and not just in the pixels.
      EXPECT_EQ(got.width, expect.width) << c.name;
      EXPECT_EQ(got.height, expect.height) << c.name;
      EXPECT_TRUE(got.px == expect.px) << c.name << (img == pal ? " (palette)" : " (true colour)");
      IMAGE_Delete(r);
    }
  }
  IMAGE_Delete(src);
  IMAGE_Delete(pal);

  // 3 x 2 counter-clockwise: 2 x 3, top-left is the source's top-right; flags and palette kept.
  IMAGE_DATA* p = IMAGE_Create(3, 2, 6);
  // Each pixel holds its own number, giving the rows 0 1 2 / 3 4 5. Turned counter-clockwise they
  // become 2 5 / 1 4 / 0 3, hence 2 at the top left and 3 at the bottom right below.
  for (int i = 0; i < 6; i++) {
    IMAGE_SetPixel(p, i % 3, i / 3, uint32_t(i));
    IMAGE_SetPalEntry(p, unsigned(i), 0x10u * unsigned(i));
  }
  p->HasTrans = 1;
  // p is handed over here, which is why r is the one image deleted at the end.
  IMAGE_DATA* r = OP_RotateCCW(p);
  ASSERT_EQ(r->xSize, 2);
  ASSERT_EQ(r->ySize, 3);
  EXPECT_EQ(IMAGE_GetPixel(r, 0, 0), 2u);
  EXPECT_EQ(IMAGE_GetPixel(r, 1, 2), 3u);
  EXPECT_EQ(IMAGE_GetPalEntry(r, 5), 0x50u);
  EXPECT_EQ(r->HasTrans, 1);
  IMAGE_Delete(r);
}

TEST(Op, Inversions) {
  IMAGE_DATA* p = IMAGE_Create(4, 1, 4);
  for (int x = 0; x < 4; x++) IMAGE_SetPixel(p, x, 0, uint32_t(x));
  // The top byte 0x80 is there to show that inverting touches the three colour bytes and not the
  // transparency: 0x102030 becomes 0xEFDFCF.
  IMAGE_SetPalEntry(p, 1, 0x80102030);
  // Index x becomes 3 - x while the palette stays as it is. The colour checks after the next call
  // rely on that: entry 1 must still be 0x80102030 when its colour is inverted.
  OP_InvertIndices(p);
  for (int x = 0; x < 4; x++) EXPECT_EQ(IMAGE_GetPixel(p, x, 0), uint32_t(3 - x));
  OP_InvertColors(p);
  EXPECT_EQ(IMAGE_GetPalEntry(p, 1), 0x80EFDFCFu);  // transparency byte kept
  EXPECT_EQ(IMAGE_GetPalEntry(p, 0), 0x00FFFFFFu);
  EXPECT_EQ(IMAGE_GetPixel(p, 0, 0), 3u);           // indices untouched
  IMAGE_Delete(p);

  // Without a palette there are no indices to mirror, so both functions must do the same: XOR the
  // colour with 0xFFFFFF and keep the top byte. 0x123456 becomes 0xEDCBA9, and black with
  // transparency 0xFF becomes white with 0xFF.
  for (auto op : {OP_InvertIndices, OP_InvertColors}) {
    IMAGE_DATA* t = TrueColor(2, 1, {0x40123456, 0xFF000000});
    op(t);
    EXPECT_EQ(IMAGE_GetPixel(t, 0, 0), 0x40EDCBA9u);
    EXPECT_EQ(IMAGE_GetPixel(t, 1, 0), 0xFFFFFFFFu);
    IMAGE_Delete(t);
  }
}

TEST(Op, ScaleByAreaAverageHandWorked) {
  // Red channel of a 3 x 3 image shrunk to 2 x 2 (each target pixel covers 1.5 x 1.5 sources):
  // rows 0 90 255 / 30 60 90 / 255 255 0 -> horizontally 30 200 / 40 80 / 255 85
  // -> vertically 33 160 / 183 83.
  const int r[9] = {0, 90, 255, 30, 60, 90, 255, 255, 0};
  std::vector<COLOR> px;
  // The shift binds tighter than the OR, so this is red in the low byte and 0x40 in the
  // transparency byte. As that byte is the same in each source pixel, its average must come out as
  // 0x40 again.
  for (int v : r) px.push_back(uint32_t(v) | 0x40u << 24);
  // A middle source pixel is shared half and half: the first row gives (0 + 45) / 1.5 = 30 and (45
  // + 255) / 1.5 = 200. Down the first column (30 + 20) / 1.5 = 33.3 becomes 33, and (20 + 255) /
  // 1.5 = 183.3 becomes 183.
  IMAGE_DATA* s = OP_Shrink(TrueColor(3, 3, px));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(IMAGE_GetPixel(s, 0, 0), 0x40000000u | 33);
  EXPECT_EQ(IMAGE_GetPixel(s, 1, 0), 0x40000000u | 160);
  EXPECT_EQ(IMAGE_GetPixel(s, 0, 1), 0x40000000u | 183);
  EXPECT_EQ(IMAGE_GetPixel(s, 1, 1), 0x40000000u | 83);
  IMAGE_Delete(s);

  // 1 x 1 to 3 x 2 repeats the colour; a palette image becomes true colour through its palette.
  IMAGE_DATA* p = IMAGE_Create(1, 1, 2);
  IMAGE_SetPalEntry(p, 1, 0x00ABCDEF);
  IMAGE_SetPixel(p, 0, 0, 1);
  // On success the input is taken over, so p is not deleted. The refused sizes tested further down
  // leave it with the caller instead.
  s = OP_Scale(p, 3, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NumColors, 0u);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(IMAGE_GetPixel(s, x, y), 0x00ABCDEFu);
  // The same size returns the same image.
  EXPECT_EQ(OP_Scale(s, 3, 2), s);
  // The call before returned s itself, so there is still a single image and a single delete.
  IMAGE_Delete(s);
}

TEST(Op, ScaleStaysCloseToImageMagick) {
  IMAGE_DATA* src = paltest::Load(testutil::Corpus("jpeg/libjpeg-turbo/testorig.jpg"));  // 227 x 149
  ASSERT_NE(src, nullptr);
  // Measured: ImageMagick's -scale rounds at 16-bit depth; we round at 8 bits. The largest
  // difference seen is 1 per channel.
  struct { int w, h; } sizes[] = {{100, 60}, {114, 75}, {500, 300}, {227, 40}, {31, 149}};
  for (auto sz : sizes) {
    Rgba expect;
    // The exclamation mark makes ImageMagick use exactly this size. Without it the aspect ratio
    // would be kept and the dimensions would differ from ours.
    std::string geo = std::to_string(sz.w) + "x" + std::to_string(sz.h) + "!";
    ASSERT_TRUE(Magick(src, {"-scale", geo}, &expect));
    IMAGE_DATA* r = OP_Scale(IMAGE_Copy(src), sz.w, sz.h);
    ASSERT_NE(r, nullptr);
    Rgba got = paltest::ToRgba(r);
    // These must stop the test on failure, because the loop below indexes expect.px with the
    // length of got.px.
    ASSERT_EQ(got.width, expect.width);
    ASSERT_EQ(got.height, expect.height);
    int worst = 0;
    for (size_t i = 0; i < got.px.size(); i++) worst = std::max(worst, std::abs(int(got.px[i]) - int(expect.px[i])));
    EXPECT_LE(worst, 1) << geo;
    IMAGE_Delete(r);
  }
  IMAGE_Delete(src);
}

TEST(Op, ScaleRefusesIllegalSizes) {
  IMAGE_DATA* p = IMAGE_Create(4, 4, 0);
  // Zero and negative sides are refused, and so is a size whose sides are both positive but whose
  // product is too large: 9000 * 8000 is 72 million pixels.
  for (auto sz : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 2}, std::pair{9000, 8000}}) {
    // Starting with a value that is not null makes the check below prove that the call itself
    // returned null.
    IMAGE_DATA* r = p;
    std::string msg = Capture([&] { r = OP_Scale(p, sz.first, sz.second); });
    EXPECT_EQ(r, nullptr);
    EXPECT_NE(msg.find("Illegal size."), std::string::npos) << msg;
  }
  // The same p goes into all four refused calls, so OP_Scale must neither free nor change it when
  // it returns null.
  EXPECT_EQ(p->xSize, 4);  // the input is kept
  IMAGE_Delete(p);
}

TEST(Op, TransparentEntry) {
  IMAGE_DATA* p = IMAGE_Create(3, 1, 8);
  // Entry i has the grey 0x111111 * i, so a colour tells which entry it came from after the swap.
  for (unsigned i = 0; i < 8; i++) IMAGE_SetPalEntry(p, i, 0x111111u * i);
  IMAGE_SetPixel(p, 0, 0, 0);
  IMAGE_SetPixel(p, 1, 0, 5);
  IMAGE_SetPixel(p, 2, 0, 3);
  // Entries 5 and 0 change places, and so do the pixel values 5 and 0. The picture looks the same,
  // but the chosen colour is now index 0, the one HasTrans refers to. Index 3 is not involved and
  // stays.
  OP_SetTransIndex(p, 5);
  EXPECT_EQ(p->HasTrans, 1);
  EXPECT_EQ(IMAGE_GetPalEntry(p, 0), 0x555555u);
  EXPECT_EQ(IMAGE_GetPalEntry(p, 5), 0x000000u);
  EXPECT_EQ(IMAGE_GetPixel(p, 0, 0), 5u);
  EXPECT_EQ(IMAGE_GetPixel(p, 1, 0), 0u);
  EXPECT_EQ(IMAGE_GetPixel(p, 2, 0), 3u);
  // A negative index switches transparency off. It does not undo the swap: entry 0 still has the
  // colour that was moved there.
  OP_SetTransIndex(p, -1);
  EXPECT_EQ(p->HasTrans, 0);
  EXPECT_EQ(IMAGE_GetPalEntry(p, 0), 0x555555u);
  IMAGE_Delete(p);

  IMAGE_DATA* t = IMAGE_Create(1, 1, 0);
  std::string msg = Capture([&] { OP_SetTransIndex(t, 0); });
  EXPECT_NE(msg.find("No palette. Transparency can not be created or modified."), std::string::npos);
  EXPECT_EQ(t->HasTrans, 0);
  IMAGE_Delete(t);
}

TEST(Op, AlphaFromTwoBitmapsAndFromAMask) {
  testutil::TempDir d;
  // Writes a small bitmap and returns its path. Colours are 0xBBGGRR, so the low byte goes out
  // first as red. The type option keeps ImageMagick from choosing a palette format for so few
  // colours. EXPECT is used because ASSERT does not compile in a lambda that returns a value.
  auto bmp = [&](const char* name, int w, int h, const std::vector<uint32_t>& rgb) {
    Rgba img;
    img.width = w;
    img.height = h;
    for (uint32_t c : rgb) img.px.insert(img.px.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255});
    EXPECT_TRUE(testutil::MagickWrite(img, d / name, "-type TrueColor"));
    return (d / name).string();
  };
  // f = (100, 50, 0), g = (160, 110, 60): d = 60, o = 25500 / 195 = 130 -> (130, 65, 0), T 60.
  std::string a = bmp("a.bmp", 3, 1, {0x003264, 0x000000, 0x123456});
  std::string b = bmp("b.bmp", 3, 1, {0x3C6EA0, 0xFFFFFF, 0x123456});
  // The first file acts as the picture over black, the second as the same picture over white, so
  // their difference is the transparency. In the second pixel it is 255, which makes the divisor
  // 255 - d zero: that case has to give transparent black without dividing. In the third it is 0,
  // and the colour stays as it is.
  IMAGE_DATA* r = OP_CreateAlpha(a.c_str(), b.c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->HasAlpha, 1u);
  EXPECT_EQ(IMAGE_GetColor(r, 0, 0), COLOR_Make(130, 65, 0, 60));
  EXPECT_EQ(IMAGE_GetColor(r, 1, 0), 0xFF000000u);
  EXPECT_EQ(IMAGE_GetColor(r, 2, 0), 0x00123456u);
  IMAGE_Delete(r);
  r = OP_CreateAlpha(a.c_str(), a.c_str());  // identical: an opaque copy with HasAlpha
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->HasAlpha, 1u);
  EXPECT_EQ(IMAGE_GetColor(r, 0, 0), 0x00003264u);
  IMAGE_Delete(r);

  // Both inputs are checked before anything is built.
  std::string small = bmp("small.bmp", 2, 1, {0, 0});
  std::string missing = (d / "missing.bmp").string();
  // The unreadable file is tried in both positions, so a failure on the second must also return
  // null. For these two some message is enough; the size mismatch has a fixed text.
  for (auto [f1, f2] : {std::pair{a, small}, std::pair{a, missing}, std::pair{missing, a}}) {
    IMAGE_DATA* x = nullptr;
    std::string msg = Capture([&] { x = OP_CreateAlpha(f1.c_str(), f2.c_str()); });
    EXPECT_EQ(x, nullptr);
    EXPECT_NE(msg, "");
    if (f2 == small) {
      EXPECT_NE(msg.find("The images are not of the same size."), std::string::npos) << msg;
    }
  }

  // Mask: white fully transparent, black opaque, grey (90, 120, 150) transparency 120.
  std::string mask = bmp("mask.bmp", 3, 1, {0xFFFFFF, 0x000000, 0x96785A});
  // Pixels 0 and 2 are not set, so the test relies on a new image having index 0 everywhere and
  // black in entry 0. Pixel 1 has a real colour, to show that an opaque mask pixel keeps it.
  IMAGE_DATA* img = IMAGE_Create(3, 1, 2);
  IMAGE_SetPalEntry(img, 1, 0x00ABCDEF);
  IMAGE_SetPixel(img, 1, 0, 1);
  // The result is true colour, since each pixel now needs a transparency of its own, which a
  // shared palette entry could not hold. img is taken over by the call.
  r = OP_LoadAlphaMask(img, mask.c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->HasAlpha, 1u);
  EXPECT_EQ(r->NumColors, 0u);
  EXPECT_EQ(IMAGE_GetPixel(r, 0, 0), 0xFF000000u);
  EXPECT_EQ(IMAGE_GetPixel(r, 1, 0), 0x00ABCDEFu);
  EXPECT_EQ(IMAGE_GetPixel(r, 2, 0), 0x78000000u);
  IMAGE_Delete(r);
  // 2 x 2 against the 3 x 1 mask: the refusal returns null and leaves the image with the caller,
  // who deletes it below.
  IMAGE_DATA* keep = IMAGE_Create(2, 2, 0);
  IMAGE_DATA* x = keep;
  std::string msg = Capture([&] { x = OP_LoadAlphaMask(keep, mask.c_str()); });
  EXPECT_EQ(x, nullptr);
  EXPECT_NE(msg.find("The images are not of the same size."), std::string::npos);
  IMAGE_Delete(keep);
}

TEST(Op, MissingImageIsReported) {
  // The null results are checked call by call inside the lambda, while the message is looked for
  // in the joint output of the three calls.
  std::string msg = Capture([] {
    EXPECT_EQ(OP_FlipH(nullptr), nullptr);
    EXPECT_EQ(OP_RotateCW(nullptr), nullptr);
    EXPECT_EQ(OP_Scale(nullptr, 2, 2), nullptr);
  });
  EXPECT_NE(msg.find("Internal error : No source bitmap. (hBitmap == 0)"), std::string::npos);
}

// The batch options that run these operations.
namespace {

// Bound during static initialisation, so PrivateConfigHome() runs before the tests of this file
// start the program.
const testutil::fs::path& kConfig = testutil::PrivateConfigHome();

// A working folder of its own for each test, with copies of the bitmaps, so that the program's
// output and its log never land in the corpus.
struct BatchDir {
  testutil::TempDir d;
  BatchDir() {
    for (auto f : {"bmpsuite/g/pal4.bmp", "bmpsuite/g/rgb24.bmp"})
      testutil::fs::copy_file(testutil::Corpus(f), d / testutil::fs::path(f).filename());
  }
  // The program runs inside d, so relative file names in the options, saved files and Pictor.log
  // all refer to that folder. args is passed by value, and the program path can be put in front
  // without changing the caller's list.
  testutil::RunResult Pictor(std::vector<std::string> args) {
    args.insert(args.begin(), testutil::Program("pictor").string());
    return testutil::Run(args, d.path());
  }
  std::string Log() { return testutil::ReadText(d / "Pictor.log"); }
};

}  // namespace

TEST(OpBatch, GeometryAndInversionOptionsEqualImageMagick) {
  BatchDir b;
  struct { const char* option; std::vector<std::string> magick; } cases[] = {
      {"-fliph", {"-flop"}},
      {"-flipv", {"-flip"}},
      {"-rotate90cw", {"-rotate", "90"}},
      {"-rotate90ccw", {"-rotate", "-90"}},
      {"-rotate180", {"-rotate", "180"}},
      {"-invertindices", {"-negate"}},  // true colour: every colour XOR 0xFFFFFF
      {"-invertpalette", {"-negate"}},
  };
  for (const char* file : {"rgb24.bmp", "pal4.bmp"}) {
    for (auto& c : cases) {
      // Both results are removed first. Otherwise a run that wrote nothing would be compared with
      // the files of the case before and might pass.
      testutil::fs::remove(b.d / "out.bmp");
      testutil::fs::remove(b.d / "ref.png");
      auto r = b.Pictor({file, "-hide", c.option, "-saveasout,2", "-exit"});
      ASSERT_EQ(r.exitCode, 0) << c.option << r.err;
      testutil::Rgba got, expect;
      ASSERT_TRUE(testutil::MagickRead(b.d / "out.bmp", &got));
      // With a palette this option mirrors indices and not colours, so -negate is no reference for
      // it. Up to here the case still proves that the run succeeds and the output can be read.
      if (std::string(c.option) == "-invertindices" && std::string(file) == "pal4.bmp") continue;  // below
      std::vector<std::string> argv = {"/usr/bin/convert", (b.d / file).string()};
      argv.insert(argv.end(), c.magick.begin(), c.magick.end());
      argv.push_back((b.d / "ref.png").string());
      ASSERT_EQ(testutil::Run(argv).exitCode, 0);
      ASSERT_TRUE(testutil::MagickRead(b.d / "ref.png", &expect));
      EXPECT_EQ(got.width, expect.width) << file << c.option;
      EXPECT_TRUE(got.px == expect.px) << file << " " << c.option;
    }
  }
  // Palette image: index i becomes NumColors - 1 - i, the palette stays.
  auto r = b.Pictor({"pal4.bmp", "-saveasplain,3,4", "-invertindices", "-saveasinv,3,4", "-exit"});
  ASSERT_EQ(r.exitCode, 0);
  streamreader::Stream plain, inv;
  ASSERT_EQ(streamreader::Decode(testutil::ReadBytes(b.d / "plain.dta"), 4, &plain), "");
  ASSERT_EQ(streamreader::Decode(testutil::ReadBytes(b.d / "inv.dta"), 4, &inv), "");
  EXPECT_EQ(plain.Palette, inv.Palette);
  // The count comes from the stream header. In a palette of 16, index 3 has to become 16 - 1 - 3 =
  // 12.
  unsigned n = plain.H.NumColors;
  ASSERT_EQ(plain.Values.size(), inv.Values.size());
  for (size_t i = 0; i < plain.Values.size(); i++) ASSERT_EQ(inv.Values[i], n - 1 - plain.Values[i]) << i;
}

TEST(OpBatch, ScaleAndTransparencyOptions) {
  BatchDir b;
  auto size = [&](const char* name) {
    testutil::Rgba img;
    EXPECT_TRUE(testutil::MagickRead(b.d / name, &img));
    return std::pair{img.width, img.height};
  };
  // rgb24.bmp is 127 x 64.
  auto r = b.Pictor({"rgb24.bmp", "-scale50%,50%", "-saveashalf,2", "-scale10,200", "-saveasfix,2", "-exit"});
  // Options act one after the other on the same image. Half of 127 is 63.5 and is cut to 63; the
  // second scaling then takes the halved image to the absolute size 10 x 200.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(size("half.bmp"), (std::pair{63, 32}));
  EXPECT_EQ(size("fix.bmp"), (std::pair{10, 200}));

  // Each case pairs an exit code with the complete log text. The value 1000000 is hexadecimal and
  // lies just one above the largest colour 0xFFFFFF.
  struct { std::vector<std::string> args; int exitCode; const char* log; } cases[] = {
      {{"rgb24.bmp", "-scale0,5"}, 26, "Illegal size."},
      {{"rgb24.bmp", "-scale20000,20000"}, 26, "Illegal size."},
      {{"rgb24.bmp", "-scalex,5"}, 24, "Not a decimal value."},
      {{"rgb24.bmp", "-scale50"}, 25, "Missing value."},
      {{"rgb24.bmp", "-transparencyFFFFFF"}, 18, "No palette. Transparency can not be create."},
      {{"pal4.bmp", "-transparency1000000"}, 19, "Color needs to be of a value between 0x000000 and 0xFFFFFF."},
      {{"pal4.bmp", "-transparency123457"}, 20, "Color could not be found in the image."},
      {{"pal4.bmp", "-transparencyxyz"}, 4, "The passed parameter is not a hex value."},
      {{"pal4.bmp", "-transparency"}, 5, "Hex value missing."},
  };
  for (auto& c : cases) {
    // The log is compared as a whole below, so no text from an earlier run may be left in it.
    testutil::fs::remove(b.d / "Pictor.log");
    auto args = c.args;
    args.push_back("-exit");
    r = b.Pictor(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << args[1];
    EXPECT_EQ(b.Log(), c.log) << args[1];
  }

  // A huge percentage of a very wide image is refused, not overflowed: a 1-bit bitmap of
  // 1,000,000 x 1 pixels, built from the file layout.
  {
    // Bitmap rows are padded to 32 bits: 1,000,000 bits make 31250 words or 125000 bytes. The
    // pixels start at 62, after the 14-byte file header, the 40-byte info header and two palette
    // entries of 4 bytes.
    const uint32_t W = 1000000, Row = (W + 31) / 32 * 4, Off = 14 + 40 + 8;
    std::vector<uint8_t> bmp(Off + Row, 0);
    // Writes the low n bytes of v, lowest first, as the bitmap format stores its numbers.
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; i++) bmp[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put(2, uint32_t(bmp.size()), 4);
    put(10, Off, 4);
    // Header size, width, height, planes, bits per pixel and image size. The fields not written
    // here stay 0 from the vector, which also means no compression.
    put(14, 40, 4), put(18, W, 4), put(22, 1, 4), put(26, 1, 2), put(28, 1, 2), put(34, Row, 4);
    put(46, 2, 4);
    put(58, 0xFFFFFF, 4);
    testutil::WriteBytes(b.d / "wide.bmp", bmp);
    testutil::fs::remove(b.d / "Pictor.log");
    // The percentage times the width no longer fits into 64 bits, so it has to be caught before it
    // wraps into a size that looks legal. The expected answer is the same as for any other illegal
    // size.
    r = b.Pictor({"wide.bmp", "-scale99999999999999%,100%", "-exit"});
    EXPECT_EQ(r.exitCode, 26) << r.err;
    EXPECT_EQ(b.Log(), "Illegal size.");
  }

  // A palette colour (0xBBGGRR) becomes the transparent index 0.
  testutil::Rgba src;
  ASSERT_TRUE(testutil::MagickRead(b.d / "pal4.bmp", &src));
  // Taking the colour from a real pixel guarantees that it is in the palette. The value is already
  // in 0xBBGGRR order, as the option expects it, so it can be printed as it is.
  uint32_t c = src.At(5, 5) & 0xFFFFFF;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%06X", c);
  testutil::fs::remove(b.d / "Pictor.log");
  r = b.Pictor({"pal4.bmp", std::string("-transparency") + hex, "-saveast,3,4", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << b.Log();
  streamreader::Stream s;
  ASSERT_EQ(streamreader::Decode(testutil::ReadBytes(b.d / "t.dta"), 4, &s), "");
  EXPECT_EQ(s.H.HasTrans, 1u);
  EXPECT_EQ(s.Palette.at(0) & 0xFFFFFF, c);
  EXPECT_EQ(s.Values.at(5 * s.H.xSize + 5), 0u);
  // Moving an entry must not change the picture, so each pixel is looked up through the new
  // palette and compared with the source. The top byte is masked off because it holds alpha in
  // src.
  for (size_t i = 0; i < s.Values.size(); i++)
    ASSERT_EQ(s.Palette.at(s.Values[i]) & 0xFFFFFF, src.At(int(i % s.H.xSize), int(i / s.H.xSize)) & 0xFFFFFF) << i;
}
