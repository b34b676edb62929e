/* JPEG reader against the djpeg references of the JPEG corpus, and the kinds it refuses. */
#include "IMAGEIO.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace testutil;

namespace {

/* A binary PNM (P5 grey or P6 colour) as RGB. */
bool ReadPnm(const fs::path& p, int* w, int* h, std::vector<uint8_t>* rgb) {
  auto b = ReadBytes(p);
  std::string head(b.begin(), b.begin() + long(std::min<size_t>(b.size(), 64)));
  std::istringstream is(head);
  std::string magic;
  int maxval;
  if (!(is >> magic >> *w >> *h >> maxval) || maxval != 255) return false;
  size_t pos = size_t(is.tellg()) + 1;
  int ch = magic == "P6" ? 3 : 1;
  if (b.size() < pos + size_t(*w) * size_t(*h) * size_t(ch)) return false;
  rgb->clear();
  for (size_t i = 0; i < size_t(*w) * size_t(*h); i++)
    for (int k = 0; k < 3; k++) rgb->push_back(b[pos + i * size_t(ch) + size_t(ch == 3 ? k : 0)]);
  return true;
}

struct Result {
  IMAGE_DATA* img = nullptr;
  std::string err;
  ~Result() { IMAGE_Delete(img); }
};

void Load(const fs::path& p, Result* r) {
  FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr) << p;
  testing::internal::CaptureStderr();
  r->img = JPEG_Load(f);
  r->err = testing::internal::GetCapturedStderr();
  std::fclose(f);
}

}  // namespace

/* Every decodable file against `djpeg -dct int` (smooth chroma upsampling). Measured with this
   decoder: identical samples for every file. The bounds allow what another libjpeg build may
   round differently: grey and 4:4:4 at most 2 levels per sample; subsampled chroma a mean
   error of at most 1 level (single samples at colour edges may differ more). */
TEST(JpegRead, MatchesDjpegReferences) {
  struct Case {
    const char* file;
    const char* ref;
    bool subsampled;
  } cases[] = {
      {"generated/baseline_grey.jpg", "baseline_grey", false},
      {"generated/progressive_grey.jpg", "progressive_grey", false},
      {"generated/baseline_h1v1_444.jpg", "baseline_h1v1_444", false},
      {"generated/progressive_h1v1_444.jpg", "progressive_h1v1_444", false},
      {"generated/baseline_h2v1_422.jpg", "baseline_h2v1_422", true},
      {"generated/baseline_h1v2_440.jpg", "baseline_h1v2_440", true},
      {"generated/baseline_h2v2_restart3.jpg", "baseline_h2v2_restart3", true},
      {"generated/progressive_h2v2_420.jpg", "progressive_h2v2_420", true},
      {"generated/baseline_17x9_420.jpg", "baseline_17x9_420", true},
      {"generated/baseline_1x1_420.jpg", "baseline_1x1_420", true},
      {"libjpeg-turbo/testorig.jpg", "testorig", true},
      {"libjpeg-turbo/testimgint.jpg", "testimgint", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Result r;
    Load(Corpus(std::string("jpeg/") + c.file), &r);
    ASSERT_NE(r.img, nullptr) << r.err;
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPnm(Corpus(std::string("jpeg/reference-djpeg/") + c.ref + ".djpeg.pnm"), &w, &h, &rgb));
    ASSERT_EQ(r.img->xSize, w);
    ASSERT_EQ(r.img->ySize, h);
    EXPECT_EQ(r.img->NumColors, 0u);
    EXPECT_EQ(r.img->HasAlpha, 0u);
    int worst = 0;
    double sum = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        COLOR col = IMAGE_GetColor(r.img, x, y);
        EXPECT_EQ(COLOR_T(col), 0u);
        const uint8_t* ref = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        int d[3] = {int(COLOR_R(col)) - ref[0], int(COLOR_G(col)) - ref[1], int(COLOR_B(col)) - ref[2]};
        for (int v : d) {
          worst = std::max(worst, std::abs(v));
          sum += std::abs(v);
        }
      }
    double mean = sum / (3.0 * w * h);
    if (c.subsampled) EXPECT_LE(mean, 1.0) << "max " << worst;
    else EXPECT_LE(worst, 2) << "mean " << mean;
  }
}

/* Arithmetic coding, 12-bit precision, 4:1:1 luminance sampling, four components, an empty
   file, a non-JPEG and files cut in their entropy-coded data (baseline and progressive) give
   none, each with a reason. */
TEST(JpegRead, RefusedKinds) {
  TempDir t;
  WriteBytes(t / "empty.jpg", {});
  WriteBytes(t / "text.jpg", std::vector<uint8_t>(100, 'x'));
  for (const char* name : {"baseline_h1v1_444", "progressive_h2v2_420"}) {
    auto bytes = ReadBytes(Corpus(std::string("jpeg/generated/") + name + ".jpg"));
    bytes.resize(bytes.size() / 2);
    WriteBytes(t / (std::string(name) + "_cut.jpg"), bytes);
  }
  struct Case {
    fs::path file;
    const char* msg;
  } cases[] = {
      {Corpus("jpeg/libjpeg-turbo/testimgari.jpg"), "arithmetic coding"},
      {Corpus("jpeg/libjpeg-turbo/monkey12.jpg"), "precision"},
      {Corpus("jpeg/generated/unsupported_h4v1_411.jpg"), "sampling"},
      {Corpus("jpeg/generated/unsupported_cmyk_imagemagick.jpg"), "components"},
      {t / "empty.jpg", "Image could not be read"},
      {t / "text.jpg", "Image could not be read"},
      {t / "baseline_h1v1_444_cut.jpg", "Image could not be read (Premature end of JPEG file)"},
      {t / "progressive_h2v2_420_cut.jpg", "Image could not be read (Premature end of JPEG file)"},
  };
  for (const Case& c : cases) {
    Result r;
    Load(c.file, &r);
    EXPECT_EQ(r.img, nullptr) << c.file;
    EXPECT_NE(r.err.find(c.msg), std::string::npos) << c.file << ": " << r.err;
  }
}
