/* PNG reader and writer against PngSuite, ImageMagick and pngcheck. */
#include "IMAGEIO.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

using namespace testutil;

namespace {

/* What the chunks of a PNG say, read straight from the bytes. */
struct Chunks {
  int colorType = -1;
  bool trns = false;
  double gamma = 0;  /* 0: no gAMA */
};

// Walks the chunks without libpng, so the expected values do not depend on the library under the
// reader. A chunk that runs past the end stops the walk, and what was found so far is returned.
Chunks ParseChunks(const std::vector<uint8_t>& b) {
  Chunks c;
  // The chunks start after the 8-byte signature. Each one has a big-endian length, a type, the
  // data and a checksum, which makes 12 bytes around the data.
  size_t pos = 8;
  while (pos + 8 <= b.size()) {
    uint32_t len = uint32_t(b[pos]) << 24 | b[pos + 1] << 16 | b[pos + 2] << 8 | b[pos + 3];
    std::string type(reinterpret_cast<const char*>(&b[pos + 4]), 4);
    const uint8_t* d = &b[pos + 8];
    if (pos + 12 + len > b.size()) break;
    // In IHDR the width and height take 4 bytes each and the bit depth 1, so the colour type is
    // byte 9.
    if (type == "IHDR" && len >= 13) c.colorType = d[9];
    if (type == "tRNS") c.trns = true;
    // The file stores gamma times 100000: 45455 stands for 0.45455.
    if (type == "gAMA" && len == 4) c.gamma = (uint32_t(d[0]) << 24 | d[1] << 16 | d[2] << 8 | d[3]) / 100000.0;
    pos += 12 + len;
  }
  return c;
}

/* ImageMagick's pixels after the transformations the reader applies (gamma to 2.2). */
bool Reference(const fs::path& png, const Chunks& c, Rgba* out) {
  TempDir t;
  fs::path raw = t / "px.rgba";
  /* "-set colorspace sRGB" keeps ImageMagick from converting linear (gamma 1.0) data. */
  std::vector<std::string> argv = {"/usr/bin/convert", png.string(), "-set", "colorspace", "sRGB"};
  // A file gamma of 0.45455 times 2.2 is about 1 and changes nothing, while linear data with 1.0
  // is corrected by 2.2.
  if (c.gamma > 0) argv.insert(argv.end(), {"-gamma", std::to_string(c.gamma * 2.2)});
  argv.insert(argv.end(), {"-depth", "8", "rgba:" + raw.string()});
  if (Run(argv).exitCode != 0) return false;
  // The raw pixel file has no header, so the dimensions are asked for separately, and the byte
  // count is then checked against them.
  RunResult id = Run({"/usr/bin/identify", "-format", "%w %h", png.string()});
  if (std::sscanf(id.out.c_str(), "%d %d", &out->width, &out->height) != 2) return false;
  out->px = ReadBytes(raw);
  return out->px.size() == size_t(out->width) * size_t(out->height) * 4;
}

// Owns the loaded image and deletes it at the end of the scope, with img still null after a failed
// load. It is passed by pointer because a copy would delete the same image twice.
struct Result {
  IMAGE_DATA* img = nullptr;
  std::string err;
  ~Result() { IMAGE_Delete(img); }
};

// Returns nothing because ASSERT needs a void function; if the file can't be opened, r stays
// empty. The reader leaves the file open, so it is closed here.
void Load(const fs::path& p, Result* r) {
  FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr) << p;
  testing::internal::CaptureStderr();
  r->img = PNG_Load(f);
  r->err = testing::internal::GetCapturedStderr();
  std::fclose(f);
}

int MaxDiff(const IMAGE_DATA* img, const Rgba& want, double* mean) {
  int worst = 0;
  double sum = 0;
  for (int y = 0; y < img->ySize; y++)
    for (int x = 0; x < img->xSize; x++) {
      COLOR c = IMAGE_GetColor(img, x, y);
      uint32_t w = want.At(x, y);
      // COLOR counts transparency, with 0 for opaque, while ImageMagick gives alpha, so one of
      // them has to be turned round before comparing.
      int a = 255 - int(COLOR_T(c));
      int d[4] = {int(COLOR_R(c)) - int(w & 255), int(COLOR_G(c)) - int(w >> 8 & 255),
                  int(COLOR_B(c)) - int(w >> 16 & 255), a - int(w >> 24)};
      for (int k = 0; k < 4; k++) {
        // The colour is skipped just when both sides are fully transparent. Alpha itself, k = 3,
        // is still compared.
        if (k < 3 && a == 0 && (w >> 24) == 0) continue;  /* colour of invisible pixels is free */
        int v = std::abs(d[k]);
        sum += v;
        if (v > worst) worst = v;
      }
    }
  *mean = sum / (4.0 * img->xSize * img->ySize);
  return worst;
}

}  // namespace

/* Every PngSuite file: the corrupt x* files fail with the reader's messages; all others give
   ImageMagick's pixels (after 16 to 8 bits, tRNS to alpha and gamma to 2.2) within 2 levels
   (gamma tables and 16-bit rounding differ by a level or two), and HasAlpha as the chunks say. */
TEST(PngRead, PngSuite) {
  int files = 0;
  for (auto& e : fs::directory_iterator(Corpus("pngsuite"))) {
    fs::path p = e.path();
    if (p.extension() != ".png") continue;
    std::string name = p.filename().string();
    SCOPED_TRACE(name);
    files++;
    Result r;
    Load(p, &r);
    if (name[0] == 'x') {
      EXPECT_EQ(r.img, nullptr);
      // These groups have a damaged signature and are turned away before libpng sees them. The
      // other corrupt files start correctly, so the error has to come from libpng.
      bool sig = name.rfind("xs", 0) == 0 || name.rfind("xcr", 0) == 0 || name.rfind("xlf", 0) == 0;
      EXPECT_NE(r.err.find(sig ? "No Bitmap" : "libpng error: "), std::string::npos) << r.err;
      continue;
    }
    ASSERT_NE(r.img, nullptr) << r.err;
    // Grey and palette files are expanded to true colour as well.
    EXPECT_EQ(r.img->NumColors, 0u);
    auto bytes = ReadBytes(p);
    Chunks c = ParseChunks(bytes);
    Rgba want;
    ASSERT_TRUE(Reference(p, c, &want));
    ASSERT_EQ(want.width, r.img->xSize);
    ASSERT_EQ(want.height, r.img->ySize);
    double mean;
    EXPECT_LE(MaxDiff(r.img, want, &mean), 2) << "mean " << mean;
    // Bit 4 of the colour type means an alpha channel, as in types 4 and 6. The other types get
    // transparency through a tRNS chunk.
    bool fileAlpha = (c.colorType & 4) || c.trns;
    EXPECT_EQ(r.img->HasAlpha != 0, fileAlpha);
  }
  // Keeps the test from passing on an empty or incomplete corpus folder, where the loop would
  // check little or nothing.
  EXPECT_GT(files, 150);
}

TEST(PngRead, ShortAndForeignFiles) {
  TempDir t;
  // Four bytes are too few to hold a signature; forty are enough, but they are the wrong ones,
  // which gives a different message.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* msg;
  } cases[] = {{{0x89, 'P', 'N', 'G'}, "File too short"},
               {std::vector<uint8_t>(40, 'B'), "No Bitmap"}};
  for (auto& c : cases) {
    WriteBytes(t / "f.png", c.bytes);
    Result r;
    Load(t / "f.png", &r);
    EXPECT_EQ(r.img, nullptr);
    EXPECT_NE(r.err.find(c.msg), std::string::npos) << r.err;
  }
  /* A file cut in the middle of its image data. */
  auto whole = ReadBytes(Corpus("pngsuite/basn2c08.png"));
  whole.resize(whole.size() / 2);
  WriteBytes(t / "cut.png", whole);
  Result r;
  Load(t / "cut.png", &r);
  // Half an image is not returned, even though the header and the first part of the data were
  // readable.
  EXPECT_EQ(r.img, nullptr);
  EXPECT_NE(r.err.find("libpng error: "), std::string::npos) << r.err;
}

namespace {

// The seed makes the noise the same in each run. Without alpha the transparency byte is set to
// 0xFF, fully transparent, while HasAlpha is 0: a writer that used the byte anyway would produce
// an invisible picture.
IMAGE_DATA* Noise(int w, int h, bool alpha, unsigned seed) {
  IMAGE_DATA* img = IMAGE_Create(w, h, 0);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) IMAGE_SetPixel(img, x, y, alpha ? rng() : rng() | 0xFF000000u);
  img->HasAlpha = alpha;
  return img;
}

}  // namespace

/* Written files pass pngcheck, read back identically, and ImageMagick sees the same pixels;
   without HasAlpha the image is written opaque; a transparent palette entry 0 stays transparent. */
TEST(PngWrite, RoundTripThroughPngcheckAndImageMagick) {
  TempDir t;
  IMAGE_DATA* pal = IMAGE_Create(7, 5, 3);
  IMAGE_SetPalEntry(pal, 0, 0x00FF00);
  IMAGE_SetPalEntry(pal, 1, 0x123456);
  IMAGE_SetPalEntry(pal, 2, 0xABCDEF);
  for (int i = 0; i < 35; i++) IMAGE_SetPixel(pal, i % 7, i / 7, unsigned(i % 3));
  pal->HasTrans = 1;
  struct Case {
    const char* name;
    IMAGE_DATA* img;
  } cases[] = {{"alpha", Noise(33, 21, true, 1)}, {"opaque", Noise(64, 3, false, 2)}, {"palette", pal}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // PNG_Save takes over the image when it succeeds and returns a converted one. The copy and the
    // two flags must therefore be taken before the call, and c.img is not used after it.
    IMAGE_DATA* orig = IMAGE_Copy(c.img);
    bool trans = c.img->HasTrans;
    bool alpha = c.img->HasAlpha;
    fs::path out = t / (std::string(c.name) + ".png");
    FILE* f = std::fopen(out.c_str(), "wb");
    IMAGE_DATA* res = PNG_Save(c.img, f);
    std::fclose(f);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->NumColors, 0u);
    EXPECT_TRUE(res->HasAlpha);
    RunResult chk = testutil::Run({"/usr/bin/pngcheck", "-v", out.string()});
    EXPECT_EQ(chk.exitCode, 0) << chk.out;
    // Palette and opaque images are written with an alpha channel too, so the same format is
    // expected in the three cases.
    EXPECT_NE(chk.out.find("RGB+alpha"), std::string::npos) << chk.out;
    Rgba im;
    ASSERT_TRUE(MagickRead(out, &im));
    Result back;
    Load(out, &back);
    ASSERT_NE(back.img, nullptr);
    int bad = 0;
    for (int y = 0; y < orig->ySize; y++)
      for (int x = 0; x < orig->xSize; x++) {
        COLOR c0 = IMAGE_GetColor(orig, x, y);
        // With HasAlpha, alpha comes from the pixel. With HasTrans, index 0 is invisible and the
        // rest opaque. With neither, the pixel is opaque whatever its top byte says.
        uint32_t a = alpha ? 255 - COLOR_T(c0) : (trans && IMAGE_GetPixel(orig, x, y) == 0 ? 0 : 255);
        uint32_t want = (c0 & 0xFFFFFF) | a << 24;
        if (im.At(x, y) != want) bad++;
        // The image read back holds transparency, so alpha is turned round again here. Colours
        // must match exactly even where the pixel is invisible.
        if (IMAGE_GetColor(back.img, x, y) != ((c0 & 0xFFFFFF) | (255 - a) << 24)) bad++;
      }
    EXPECT_EQ(bad, 0);
    IMAGE_Delete(orig);
    IMAGE_Delete(res);
  }
}

TEST(PngWrite, FailedWriteKeepsImage) {
  FILE* f = std::fopen("/dev/full", "wb");
  ASSERT_NE(f, nullptr);
  // Noise hardly compresses, so these 360000 bytes overflow the stdio buffer and the write error
  // appears while saving, not first at fclose.
  IMAGE_DATA* img = Noise(300, 300, true, 3);
  testing::internal::CaptureStderr();
  IMAGE_DATA* res = PNG_Save(img, f);
  std::string err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  // Null means that the image was not taken over, so the caller still has to delete it.
  EXPECT_EQ(res, nullptr);
  EXPECT_NE(err.find("Error writing PNG: Not all data could be writen"), std::string::npos) << err;
  EXPECT_EQ(img->xSize, 300);  /* still the caller's */
  IMAGE_Delete(img);
}
