// Blur and colour blend of 32-bit memory devices. LQ against an exact box average written
// here and against ImageMagick's edge-clamped convolution; HQ against a naive weighted sum of
// the square with the ring weights; the refused depths and sizes, blending, empty copies and
// allocation failures.
#include "BENCH_Alloc.h"
#include "BENCH_Image.h"
#include "GUI.h"
#include "../GUI/MemDev/GUIDEV_Blur.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compares device contents with pictures computed the slow, obvious way. A test builds an IMG,
// usually with Random from a fixed seed, copies it into a memory device with Device, runs the call
// under test and reads the result back with Pixels; FirstDiff then holds it against Box for LQ or
// Weighted for HQ. The fixture counts live allocator blocks around each test, so every handle a
// test gets must be deleted before it ends. The choice between LQ and HQ is state shared by all
// tests and is put back to LQ after each one.
struct IMG {
  int w, h;
  std::vector<U32> px;
  // Pixels lie row by row without gaps and the index is not checked, so x and y must be inside the
  // image.
  U32 &At(int x, int y) { return px[(size_t)y * w + x]; }
  U32 At(int x, int y) const { return px[(size_t)y * w + x]; }
};

IMG Random(int w, int h, U32 Seed) {
  IMG m{w, h, std::vector<U32>((size_t)w * h)};
  U32 s = Seed;
  for (auto &p : m.px) {
    // A linear congruential step that relies on unsigned 32-bit wrap-around; the same seed gives
    // the same picture, so a failure can be repeated.
    s = s * 1664525u + 1013904223u;
    p = s;
  }
  return m;
}

// The default position is nonzero with one negative coordinate, so a blur that loses the position
// or its sign shows up. Returns 0 if the device can't be created; otherwise the caller must delete
// it.
GUI_MEMDEV_Handle Device(const IMG &m, int x0 = 5, int y0 = -3) {
  GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(x0, y0, m.w, m.h);
  if (h) {
    U32 *p = (U32 *)GUI_MEMDEV_GetDataPtr(h);
    for (size_t i = 0; i < m.px.size(); i++) p[i] = m.px[i];
  }
  return h;
}

// Takes a copy, so the result stays usable after the device is deleted. The handle must not be 0.
IMG Pixels(GUI_MEMDEV_Handle h) {
  IMG m{GUI_MEMDEV_GetXSize(h), GUI_MEMDEV_GetYSize(h), {}};
  const U32 *p = (const U32 *)GUI_MEMDEV_GetDataPtr(h);
  m.px.assign(p, p + (size_t)m.w * m.h);
  return m;
}

// Exact box mean along one axis, every byte, window clamped to the image, truncated.
IMG Box(const IMG &in, int r, bool Horizontal) {
  // Gives the output its size; the sums below read from the untouched input, since averaging in
  // place would feed finished pixels into their neighbours.
  IMG out = in;
  for (int y = 0; y < in.h; y++) {
    for (int x = 0; x < in.w; x++) {
      U32 v = 0;
      for (int b = 0; b < 4; b++) {
        long Sum = 0;
        for (int d = -r; d <= r; d++) {
          // Clamping repeats the edge pixel instead of shrinking the window: for x = 0 and r = 2
          // the columns are 0, 0, 0, 1, 2, and the divisor stays 2 * r + 1 everywhere.
          int sx = Horizontal ? std::min(std::max(x + d, 0), in.w - 1) : x;
          int sy = Horizontal ? y : std::min(std::max(y + d, 0), in.h - 1);
          Sum += (in.At(sx, sy) >> (8 * b)) & 0xFF;
        }
        v |= (U32)(Sum / (2 * r + 1)) << (8 * b);
      }
      out.At(x, y) = v;
    }
  }
  return out;
}

// An empty string means equal, which lets EXPECT_EQ print the first differing pixel on failure.
// Only the size of a is walked, so b must have the same size.
std::string FirstDiff(const IMG &a, const IMG &b) {
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++)
      if (a.At(x, y) != b.At(x, y)) {
        char s[80];
        snprintf(s, sizeof s, "(%d,%d): %08X vs %08X", x, y, (unsigned)a.At(x, y), (unsigned)b.At(x, y));
        return s;
      }
  return "";
}

class Blur : public ::testing::Test {
 protected:
  void SetUp() override {
    GUI_Init();
    // Taken after GUI_Init so that blocks the library itself holds belong to the baseline;
    // TearDown compares before GUI_Exit for the same reason.
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
    GUI_MEMDEV_SetBlurLQ();
    GUI_Exit();
  }
  int m_Live = 0;
};

TEST_F(Blur, LowQualityEqualsTheExactBoxMean) {
  // At depth 128 the window has 257 pixels and a byte sum of at most 257 * 255 = 65535, which just
  // fits 16 bits; depth 129 can reach 259 * 255 = 66045.
  struct {
    int w, h, Depth;
  } const aCase[] = {
      {23, 17, 1}, {23, 17, 2},  {40, 9, 8},    {9, 40, 20}, {1, 12, 3},  {12, 1, 3},  {1, 1, 5},
      {7, 5, 30},  // radius beyond the device
      {30, 20, 128}, {30, 20, 129},  // the last radius with 16-bit lanes and the first without
      {50, 3, 600},
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " depth " << c.Depth);
    IMG In = Random(c.w, c.h, (U32)(c.w * 31 + c.Depth));
    GUI_MEMDEV_Handle hSrc = Device(In);
    ASSERT_NE(0, hSrc);
    GUI_MEMDEV_Handle hDst = GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, c.Depth);
    ASSERT_NE(0, hDst);
    EXPECT_EQ(5, GUI_MEMDEV_GetXPos(hDst));
    EXPECT_EQ(-3, GUI_MEMDEV_GetYPos(hDst));
    // The horizontal mean is truncated before the vertical one is taken, so both the order of the
    // passes and the rounding between them must match; a single mean over the square would give
    // other values.
    EXPECT_EQ("", FirstDiff(Pixels(hDst), Box(Box(In, c.Depth, true), c.Depth, false)));
    EXPECT_EQ("", FirstDiff(Pixels(hSrc), In));  // the source is kept
    GUI_MEMDEV_Delete(hDst);
    GUI_MEMDEV_Delete(hSrc);
  }
}

TEST_F(Blur, LowQualityKeepsAFlatImageFlat) {
  // Every value of every byte, at depths where a mean taken as sum times a single-precision
  // 1 / (2 depth + 1) comes out one less for many exact multiples (depth 20: 106 of the 256
  // values, 208 among them).
  IMG In{256, 3, std::vector<U32>(256 * 3)};
  // The multiplication puts x into all four bytes, so column 208 is 0xD0D0D0D0 and the 256 columns
  // cover every byte value.
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 256; x++) In.At(x, y) = (U32)x * 0x01010101u;
  for (int Depth : {20, 23, 30, 54}) {
    GUI_MEMDEV_Handle hSrc = Device(In);
    GUI_MEMDEV_Handle hDst = GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, Depth);
    ASSERT_NE(0, hDst);
    IMG Out = Pixels(hDst);
    // Columns are flat: the vertical pass must give back the horizontal result exactly.
    IMG Want = Box(In, Depth, true);
    EXPECT_EQ("", FirstDiff(Out, Want)) << "depth " << Depth;
    GUI_MEMDEV_Delete(hDst);
    GUI_MEMDEV_Delete(hSrc);
  }
  // With depth 20 the window has 41 pixels: 41 * 208 = 8528, and 8528 / 41 must give 208 again,
  // not 207, in both passes.
  IMG Flat{30, 30, std::vector<U32>(900, 0xD0D0D0D0u)};
  GUI_MEMDEV_Handle hSrc = Device(Flat);
  GUI_MEMDEV_Handle hDst = GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, 20);
  EXPECT_EQ("", FirstDiff(Pixels(hDst), Flat));
  GUI_MEMDEV_Delete(hDst);
  GUI_MEMDEV_Delete(hSrc);
}

TEST_F(Blur, LowQualityDepthZeroCopiesAndNegativeDepthIsRefused) {
  IMG In = Random(6, 4, 7);
  GUI_MEMDEV_Handle hSrc = Device(In);
  GUI_MEMDEV_Handle hCopy = GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, 0);
  ASSERT_NE(0, hCopy);
  EXPECT_EQ("", FirstDiff(Pixels(hCopy), In));
  EXPECT_EQ(0, GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, -1));
  EXPECT_EQ(0, GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, -1000));
  EXPECT_EQ(0, GUI_MEMDEV_CreateBlurredDevice32LQ(0, 2));
  // A valid handle of the wrong depth: both variants must turn down a device that isn't 32 bits
  // per pixel.
  GUI_MEMDEV_Handle h8 = GUI_MEMDEV_CreateFixed(0, 0, 4, 4, 0, &GUI_MEMDEV_DEVICE_8, &LCD_API_ColorConv_8);
  EXPECT_EQ(0, GUI_MEMDEV_CreateBlurredDevice32LQ(h8, 2));
  EXPECT_EQ(0, GUI_MEMDEV_CreateBlurredDevice32HQ(h8, 2));
  GUI_MEMDEV_Delete(h8);
  GUI_MEMDEV_Delete(hCopy);
  GUI_MEMDEV_Delete(hSrc);
}

TEST_F(Blur, LowQualityWithinTwoLevelsOfImageMagick) {
  if (access("/usr/bin/convert", X_OK) != 0) {
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  }
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char aDir[] = "/tmp/nuvel_blur_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(aDir));
  const std::string sDir = aDir;
  IMG In = Random(37, 29, 99);
  // A few flat areas and edges so that the picture is not only noise.
  for (int y = 5; y < 20; y++)
    for (int x = 8; x < 30; x++) In.At(x, y) = 0x00F0F0F0u;
  for (int Depth : {1, 3, 8}) {
    GUI_MEMDEV_Handle hSrc = Device(In);
    GUI_MEMDEV_Handle hDst = GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, Depth);
    ASSERT_NE(0, hDst);
    IMG Out = Pixels(hDst);
    // PGM holds one grey channel, so each byte of the pixel goes through ImageMagick as a picture
    // of its own.
    for (int b = 0; b < 4; b++) {
      SCOPED_TRACE(::testing::Message() << "depth " << Depth << " byte " << b);
      BENCH_IMAGE Grey(In.w, In.h);
      for (int y = 0; y < In.h; y++)
        for (int x = 0; x < In.w; x++) Grey.At(x, y) = (In.At(x, y) >> (8 * b)) & 0xFF;
      const std::string sIn = sDir + "/in.pgm", sOut = sDir + "/out.pgm";
      ASSERT_EQ(0, BENCH_Image_WritePGM(Grey, 8, sIn.c_str()));
      const std::string k = std::to_string(2 * Depth + 1);
      // Mirrors the two passes of Box: the edge setting repeats border pixels, the scale flag
      // normalises the kernel to a sum of 1, and the row kernel runs before the column kernel.
      const std::string sCmd = "/usr/bin/convert " + sIn + " -virtual-pixel edge -define convolve:scale='!'" +
                               " -morphology Convolve Rectangle:" + k + "x1 -morphology Convolve Rectangle:1x" +
                               k + " -depth 8 " + sOut;
      ASSERT_EQ(0, std::system(sCmd.c_str())) << sCmd;
      BENCH_IMAGE Magick;
      ASSERT_EQ(0, BENCH_Image_ReadPGM(sOut.c_str(), &Magick));
      for (int y = 0; y < In.h; y++) {
        for (int x = 0; x < In.w; x++) {
          int Got = (Out.At(x, y) >> (8 * b)) & 0xFF, Want = (int)Magick.At(x, y);
          // Each of the two passes drops a fraction of less than one level, so the blur may lie
          // almost two levels below the true mean before ImageMagick's own rounding is added.
          ASSERT_LE(std::abs(Got - Want), 2) << x << "," << y;
        }
      }
    }
    GUI_MEMDEV_Delete(hDst);
    GUI_MEMDEV_Delete(hSrc);
  }
  std::system(("rm -rf " + sDir).c_str());
}

// The weighted sum of the square of radius Depth, pixel by pixel, weights from the formula.
IMG Weighted(const IMG &In, int Depth) {
  const int n = Depth + 1;
  IMG Out = In;
  for (int y = 0; y < In.h; y++) {
    for (int x = 0; x < In.w; x++) {
      unsigned long long Sum[3] = {0, 0, 0}, W = 0;
      for (int dy = -(n - 1); dy <= n - 1; dy++) {
        for (int dx = -(n - 1); dx <= n - 1; dx++) {
          int sx = x + dx, sy = y + dy;
          // Pixels outside the image add neither colour nor weight, so W shrinks near the borders,
          // unlike the clamped window in Box.
          if (sx < 0 || sy < 0 || sx >= In.w || sy >= In.h) continue;
          int k = std::max(std::abs(dx), std::abs(dy));
          // Ring k has 8 * k pixels, and dividing by that number spreads the ring's share over
          // them. For Depth 1, n is 2: the centre weighs 16384 and each of the 8 neighbours 65536
          // * 1 / 8 = 8192, so W is 81920 away from the borders.
          unsigned long long w = k == 0 ? 8192ull * n : 65536ull * (n - k) / (8ull * k);
          U32 p = In.At(sx, sy);
          Sum[0] += w * ((p >> 16) & 0xFF);
          Sum[1] += w * ((p >> 8) & 0xFF);
          Sum[2] += w * (p & 0xFF);
          W += w;
        }
      }
      // The source's top byte is ignored and the result is always 0xFF there; only the three
      // colour bytes are averaged.
      Out.At(x, y) = 0xFF000000u | (U32)(Sum[0] / W) << 16 | (U32)(Sum[1] / W) << 8 | (U32)(Sum[2] / W);
    }
  }
  return Out;
}

TEST_F(Blur, HighQualityEqualsTheWeightedSum) {
  for (int Depth = 1; Depth <= 10; Depth++) {
    // Depth 10 needs 21 columns per pixel, so a width of 45 leaves 25 columns whose window is not
    // cut at the left or right.
    IMG In = Random(Depth == 10 ? 45 : 24, 21, (U32)Depth);
    GUI_MEMDEV_Handle hSrc = Device(In);
    GUI_MEMDEV_Handle hDst = GUI_MEMDEV_CreateBlurredDevice32HQ(hSrc, Depth);
    ASSERT_NE(0, hDst) << Depth;
    EXPECT_EQ("", FirstDiff(Pixels(hDst), Weighted(In, Depth))) << "depth " << Depth;
    GUI_MEMDEV_Delete(hDst);
    GUI_MEMDEV_Delete(hSrc);
  }
  // All white at depth 10: the sums of the largest kernel still fit, the mean stays 255.
  IMG White{20, 20, std::vector<U32>(400, 0x00FFFFFFu)};
  GUI_MEMDEV_Handle hSrc = Device(White);
  GUI_MEMDEV_Handle hDst = GUI_MEMDEV_CreateBlurredDevice32HQ(hSrc, 10);
  ASSERT_NE(0, hDst);
  for (U32 p : Pixels(hDst).px) ASSERT_EQ(0xFFFFFFFFu, p);
  GUI_MEMDEV_Delete(hDst);
  GUI_MEMDEV_Delete(hSrc);
}

TEST_F(Blur, HighQualityRefusesDepthsAndSmallDevices) {
  struct {
    int w, h, Depth;
    bool Ok;
  } const aCase[] = {
      {20, 20, 1, true}, {20, 20, 10, true}, {20, 20, 0, false}, {20, 20, 11, false},
      {20, 20, -1, false}, {19, 100, 3, false}, {100, 19, 3, false},
  };
  for (const auto &c : aCase) {
    GUI_MEMDEV_Handle hSrc = Device(Random(c.w, c.h, 1));
    GUI_MEMDEV_Handle hDst = GUI_MEMDEV_CreateBlurredDevice32HQ(hSrc, c.Depth);
    EXPECT_EQ(c.Ok, hDst != 0) << c.w << "x" << c.h << " depth " << c.Depth;
    // hDst is 0 in the refused cases, so this also relies on deleting a zero handle being
    // harmless.
    GUI_MEMDEV_Delete(hDst);
    GUI_MEMDEV_Delete(hSrc);
  }
}

TEST_F(Blur, SelectedVariantIsUsed) {
  GUI_MEMDEV_Handle hSrc = Device(Random(20, 20, 3));
  // Depth 11 tells the variants apart: LQ accepts it and HQ refuses it.
  GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateBlurredDevice32(hSrc, 11);  // LQ at start
  EXPECT_NE(0, h);
  GUI_MEMDEV_Delete(h);
  GUI_MEMDEV_SetBlurHQ();
  EXPECT_EQ(0, GUI_MEMDEV_CreateBlurredDevice32(hSrc, 11));  // beyond HQ's depths
  h = GUI_MEMDEV_CreateBlurredDevice32(hSrc, 2);
  ASSERT_NE(0, h);
  EXPECT_EQ(0xFF000000u, Pixels(h).px[0] & 0xFF000000u);
  GUI_MEMDEV_Delete(h);
  GUI_MEMDEV_SetBlurLQ();
  EXPECT_NE(0, h = GUI_MEMDEV_CreateBlurredDevice32(hSrc, 11));
  GUI_MEMDEV_Delete(h);
  GUI_MEMDEV_Delete(hSrc);
}

TEST_F(Blur, FailedAllocationsReturnZeroAndFreeEverything) {
  IMG In = Random(24, 22, 5);
  for (int Hq : {0, 1}) {
    // Depth 0 takes the plain copy, 3 an ordinary blur and 200 lies beyond the depths whose sums
    // fit 16 bits; HQ runs with 3 alone.
    for (int Depth : {0, 3, 200}) {
      if (Hq && Depth != 3) continue;
      GUI_MEMDEV_Handle hSrc = Device(In);
      // k is the number of the request that fails, and 0 stands for the run where none does. The
      // source is created outside, so its own requests are never the ones that fail.
      int n = BENCH_Alloc_ForEachFailure([&](int k) {
        int Live = GUI_ALLOC_GetNumLiveBlocks();
        GUI_MEMDEV_Handle h = Hq ? GUI_MEMDEV_CreateBlurredDevice32HQ(hSrc, Depth)
                                 : GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, Depth);
        EXPECT_EQ(k == 0, h != 0) << "request " << k;
        GUI_MEMDEV_Delete(h);
        EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << "request " << k;
      });
      EXPECT_GE(n, 2);
      GUI_MEMDEV_Delete(hSrc);
    }
  }
}

TEST_F(Blur, BlendColorMixesEveryPixelAndRefusesOtherDepths) {
  IMG In{3, 1, {0xFF000000u, 0xFFFFFFFFu, 0x00204080u}};
  GUI_MEMDEV_Handle h = Device(In);
  // Colour 0x0000FF (red, opaque) is 0xFFFF0000 in the pixel layout; intensity 64 of 255.
  EXPECT_EQ(0, GUI_MEMDEV_BlendColor32(h, 0x0000FF, 64));
  IMG Out = Pixels(h);
  // Byte by byte (c * 64 + p * 191 + 127) / 255.
  EXPECT_EQ(0xFF400000u, Out.px[0]);
  // Green and blue of the white pixel: (0 * 64 + 255 * 191 + 127) / 255 = 191 = 0xBF; adding 127
  // rounds to nearest.
  EXPECT_EQ(0xFFFFBFBFu, Out.px[1]);
  // The top byte is blended as well: (255 * 64 + 0 * 191 + 127) / 255 = 64 = 0x40, and red is (255
  // * 64 + 32 * 191 + 127) / 255 = 88 = 0x58.
  EXPECT_EQ(0x40583060u, Out.px[2]);
  GUI_MEMDEV_Delete(h);
  EXPECT_EQ(1, GUI_MEMDEV_BlendColor32(0, 0x0000FF, 64));
  GUI_MEMDEV_Handle h16 = GUI_MEMDEV_CreateFixed(0, 0, 2, 1, 0, &GUI_MEMDEV_DEVICE_16, &LCD_API_ColorConv_8);
  ASSERT_NE(0, h16);
  U16 *p = (U16 *)GUI_MEMDEV_GetDataPtr(h16);
  p[0] = 0x1234;
  p[1] = 0xABCD;
  EXPECT_EQ(1, GUI_MEMDEV_BlendColor32(h16, 0x0000FF, 64));
  // A refused call must leave the pixels as they were, not just return 1.
  EXPECT_EQ(0x1234, p[0]);
  EXPECT_EQ(0xABCD, p[1]);
  GUI_MEMDEV_Delete(h16);
}

TEST_F(Blur, EmptyCopyHasSizeAndPosition) {
  GUI_MEMDEV_Handle h = Device(Random(7, 3, 1), -4, 9);
  int xs = 0, ys = 0, xp = 0, yp = 0;
  GUI_MEMDEV_Handle c = GUI_MEMDEV__GetEmptyCopy32(h, &xs, &ys, &xp, &yp);
  ASSERT_NE(0, c);
  EXPECT_EQ(7, xs);
  EXPECT_EQ(3, ys);
  EXPECT_EQ(-4, xp);
  EXPECT_EQ(9, yp);
  EXPECT_EQ(32, GUI_MEMDEV_GetBitsPerPixel(c));
  EXPECT_EQ(-4, GUI_MEMDEV_GetXPos(c));
  // The copy takes over size and position but not the picture: every pixel must be zero, although
  // the source is random.
  for (U32 p : Pixels(c).px) EXPECT_EQ(0u, p);
  GUI_MEMDEV_Delete(c);
  // Each output pointer may be null when the caller doesn't need the value.
  c = GUI_MEMDEV__GetEmptyCopy32(h, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(0, c);
  GUI_MEMDEV_Delete(c);
  EXPECT_EQ(0, GUI_MEMDEV__GetEmptyCopy32(0, &xs, nullptr, nullptr, nullptr));
  GUI_MEMDEV_Delete(h);
}

}  // namespace
