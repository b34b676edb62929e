/* ".sbmp" reader: hand-worked files from the byte layout (SB, width, height, NumColors,
   RGB palette, runs of 16-bit count + index or + red, green, blue). */
#include "IMAGEIO.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

// Owns the decoded image, so it is freed even when a failed ASSERT leaves the test early; img
// stays null if loading gave nothing.
struct Result {
  IMAGE_DATA* img = nullptr;
  std::string err;
  ~Result() { IMAGE_Delete(img); }
};

// Returns void and fills r because ASSERT_NE needs a function without a return value. Only
// SBMP_Load runs under the stderr capture, so err holds just what the reader reported.
void Load(const std::vector<uint8_t>& bytes, Result* r) {
  TempDir t;
  WriteBytes(t / "a.sbmp", bytes);
  FILE* f = std::fopen((t / "a.sbmp").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStderr();
  r->img = SBMP_Load(f);
  r->err = testing::internal::GetCapturedStderr();
  std::fclose(f);
}

// Each 16-bit field is stored low byte first: 300 colours become the bytes 44, 1.
std::vector<uint8_t> Header(int w, int h, int n) {
  return {'S', 'B', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), uint8_t(n), uint8_t(n >> 8)};
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(SbmpRead, TrueColourSinglePixel) {
  Result r;
  // One run of count 1 with red 0x11, green 0x22, blue 0x33; a COLOR keeps red in its low byte,
  // hence 0x332211.
  Load(Cat(Header(1, 1, 0), {1, 0, 0x11, 0x22, 0x33}), &r);
  ASSERT_NE(r.img, nullptr) << r.err;
  EXPECT_EQ(r.img->NumColors, 0u);
  EXPECT_EQ(IMAGE_GetColor(r.img, 0, 0), 0x332211u);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

/* Runs continue across rows; a run longer than the rest of the image stops at its end. */
TEST(SbmpRead, PaletteRunsAcrossRows) {
  auto f = Cat(Header(3, 2, 2), {10, 20, 30, 40, 50, 60});
  // Two pixels of index 1, three of index 0, then 200 of index 1. The first two runs fill five of
  // the six pixels, the second crossing into row 1, so the last run supplies one pixel.
  f = Cat(f, {2, 0, 1, 3, 0, 0, 200, 0, 1});
  Result r;
  Load(f, &r);
  ASSERT_NE(r.img, nullptr) << r.err;
  ASSERT_EQ(r.img->NumColors, 2u);
  EXPECT_EQ(IMAGE_GetPalEntry(r.img, 0), COLOR_Make(10, 20, 30, 0));
  EXPECT_EQ(IMAGE_GetPalEntry(r.img, 1), COLOR_Make(40, 50, 60, 0));
  const unsigned want[6] = {1, 1, 0, 0, 0, 1};
  for (int i = 0; i < 6; i++) EXPECT_EQ(IMAGE_GetPixel(r.img, i % 3, i / 3), want[i]) << i;
}

TEST(SbmpRead, DamagedFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* msg;
    bool partial;  /* the pixels decoded so far are returned */
  } cases[] = {
      {"short header", {'S', 'B', 1, 0, 1}, "File too short (Incomplete header)", false},
      {"wrong magic", Cat({'B', 'M'}, {1, 0, 1, 0, 0, 0, 1, 0, 1, 2, 3}), "Illegal file header !", false},
      {"palette cut", Cat(Header(1, 1, 2), {1, 2, 3, 4}), "File too short (Incomplete or missing color table)", false},
      {"run cut", Cat(Header(2, 1, 0), {1, 0, 9, 9, 9, 1, 0}), "File too short (Missing data)", true},
      {"runs missing", Cat(Header(2, 2, 1), {7, 7, 7, 1, 0, 0}), "File too short (Missing data)", true},
      {"index beyond palette", Cat(Header(1, 1, 1), {7, 7, 7, 1, 0, 1}), "Image could not be read", false},
      {"too many colours", Header(1, 1, 300), "Illegal number of colors", false},
      {"zero width", Header(0, 1, 0), "Illegal image size.", false},
  };
  for (auto& c : cases) {
    Result r;
    Load(c.bytes, &r);
    EXPECT_NE(r.err.find(c.msg), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.img != nullptr, c.partial) << c.what;
  }
  std::vector<uint8_t> big = Cat(Header(1, 1, 0), {1, 0, 1, 2, 3});
  // The first 13 bytes already form a complete 1x1 image, so the padding behind them is what gets
  // the file refused.
  big.resize(8000001, 0);
  Result tooLong;
  Load(big, &tooLong);
  EXPECT_EQ(tooLong.img, nullptr);
  EXPECT_NE(tooLong.err.find("File too long"), std::string::npos) << tooLong.err;
  Result r;
  // The second run has a count but no colour. Unequal channels in the first pixel would expose a
  // swapped byte order, which 9, 9, 9 could not.
  Load(Cat(Header(2, 1, 0), {1, 0, 9, 8, 7, 1, 0}), &r);
  ASSERT_NE(r.img, nullptr);
  EXPECT_EQ(IMAGE_GetColor(r.img, 0, 0), 0x070809u);
}
