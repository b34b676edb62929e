// The reference canvas's orientation mapping, checked against ImageMagick's own flips and
// rotations of a dumped image, and the image dumps read back by ImageMagick.
#include "BENCH_Canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempDir() {
  char a[] = "/tmp/nuvel-canvas-XXXXXX";
  const char *p = mkdtemp(a);
  return p ? p : "";
}

int Shell(const std::string &Cmd) { return std::system(Cmd.c_str()); }

// A 7 x 4 picture of distinct 4-bit values, no symmetry.
BENCH_CANVAS Picture() {
  BENCH_CANVAS c(7, 4, 4);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 7; x++) {
      c.Set(x, y, (LCD_PIXELINDEX)((x * 5 + y * 3 + 1) % 16));
    }
  }
  return c;
}

TEST(BenchCanvas, PhysicalMatchesImageMagicksFlipsAndRotations) {
  // Orientation (MirrorX + 2 MirrorY + 4 SwapXY) and the ImageMagick operation that moves the
  // logical picture into display-memory order.
  struct {
    int Orientation;
    const char *pOp;
  } const aCase[] = {
      {0, ""},          {1, "-flop"},       {2, "-flip"},      {3, "-flip -flop"},
      {4, "-transpose"}, {5, "-rotate 90"}, {6, "-rotate -90"}, {7, "-transverse"},
  };
  std::string Dir = TempDir();
  ASSERT_FALSE(Dir.empty());
  BENCH_CANVAS c = Picture();
  std::string In = Dir + "/logical.pgm";
  ASSERT_EQ(0, BENCH_Image_WritePGM(c.Logical(), 4, In.c_str()));
  for (const auto &Case : aCase) {
    std::string Out = Dir + "/o" + std::to_string(Case.Orientation) + ".pgm";
    ASSERT_EQ(0, Shell("/usr/bin/convert " + In + " " + Case.pOp + " -depth 8 " + Out)) << Case.pOp;
    BENCH_IMAGE Im;
    ASSERT_EQ(0, BENCH_Image_ReadPGM(Out.c_str(), &Im)) << Out;
    for (LCD_PIXELINDEX &v : Im.aPix) {
      v /= 17;  // grey back to the 4-bit index
    }
    EXPECT_EQ("", BENCH_Image_Diff(c.Physical(Case.Orientation), Im)) << Case.pOp;
  }
  Shell("rm -rf " + Dir);
}

TEST(BenchCanvas, MappingOfSingleCornersByHand) {
  // Logical (1, 0) on a 3 x 2 canvas, per orientation: physical column and row.
  const int aWant[8][2] = {{1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {1, 1}, {0, 1}, {1, 1}};
  for (int o = 0; o < 8; o++) {
    int c, r;
    BENCH_MapToPhysical(o, 3, 2, 1, 0, &c, &r);
    EXPECT_EQ(aWant[o][0], c) << o;
    EXPECT_EQ(aWant[o][1], r) << o;
  }
}

TEST(BenchCanvas, PngDumpReadsBackThroughImageMagick) {
  std::string Dir = TempDir();
  BENCH_CANVAS c = Picture();
  std::string Png = Dir + "/p.png", Pgm = Dir + "/p.pgm";
  ASSERT_EQ(0, BENCH_Image_WritePNG(c.Logical(), 4, Png.c_str()));
  ASSERT_EQ(0, Shell("/usr/bin/convert " + Png + " -depth 8 " + Pgm));
  BENCH_IMAGE Im;
  ASSERT_EQ(0, BENCH_Image_ReadPGM(Pgm.c_str(), &Im));
  ASSERT_EQ(7, Im.xSize);
  ASSERT_EQ(4, Im.ySize);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 7; x++) {
      ASSERT_EQ(c.Get(x, y) * 17, Im.At(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(1, BENCH_Image_WritePNG(c.Logical(), 9, Png.c_str()));
  EXPECT_EQ(1, BENCH_Image_ReadPGM((Dir + "/missing.pgm").c_str(), &Im));
  Shell("rm -rf " + Dir);
}

TEST(BenchCanvas, StoresMaskedIgnoresOutsideAndSkipsOnRequest) {
  BENCH_CANVAS c(4, 2, 2);
  c.Set(0, 0, 0x1F);
  c.Set(4, 0, 1);
  c.Set(-1, 1, 1);
  EXPECT_EQ(3u, c.Get(0, 0));
  EXPECT_EQ(0u, c.Get(4, 0));
  const U8 Data[] = {0xE4};  // 2-bit 3 2 1 0
  c.SkipUntranslated2And4 = true;
  c.DrawBitmap(0, 1, 4, 1, 2, 1, Data, 0, nullptr, 0);
  EXPECT_EQ(0u, c.Get(0, 1));
  c.SkipUntranslated2And4 = false;
  c.DrawBitmap(0, 1, 4, 1, 2, 1, Data, 0, nullptr, 0);
  EXPECT_EQ(3u, c.Get(0, 1));
  EXPECT_EQ(0u, c.Get(3, 1));
}

}  // namespace
