/* GIF reader and writer against the public GIF corpus, ImageMagick, giflib's gif2rgb and
   GIFs assembled byte by byte. */
#include "IMAGEIO.h"

#include "BEST.h"

#include "support/GIF_Build.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

using namespace testutil;

namespace {

std::vector<uint8_t> Bytes(const fs::path& p) { return ReadBytes(p); }

/* Colour of a decoded pixel as 0xAABBGGRR (the Rgba::At layout), marker entries transparent. */
uint32_t Px(const IMAGE_DATA* img, int x, int y) {
  COLOR c = IMAGE_GetColor(img, x, y);
  if (c == 0xFFFFFFFFu) return 0;
  return (c & 0xFFFFFF) | (uint32_t(255 - COLOR_T(c)) << 24);
}

struct Loaded {
  IMAGE_DATA* img = nullptr;
  std::string err;
  ~Loaded() { IMAGE_Delete(img); }
};

/* Runs a reader call with stderr captured (the message channel prints there in tests). */
template <class F>
void Capture(Loaded* l, F f) {
  testing::internal::CaptureStderr();
  l->img = f();
  l->err = testing::internal::GetCapturedStderr();
}

IMAGE_DATA* LoadFile(const fs::path& p) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return nullptr;
  IMAGE_DATA* img = GIF_Load(f);
  std::fclose(f);
  return img;
}

/* Frame delays as ImageMagick reports them (centiseconds). */
std::vector<int> MagickDelays(const fs::path& p) {
  RunResult r = Run({"/usr/bin/identify", "-format", "%T\n", p.string()});
  std::vector<int> v;
  std::istringstream is(r.out);
  for (int d; is >> d;) v.push_back(d);
  return v;
}

const char* kSuite[] = {
    "animated_loop", "animated_loop_interlaced", "animated_loop_variable_delay", "animated_noloop",
    "animated_transparent_firstframerestoreprev_loop", "animated_transparent_frame_norestore_loop",
    "animated_transparent_frame_restorebackground_loop", "animated_transparent_frame_restoreprev_loop",
    "animated_transparent_loop", "animated_transparent_loop_frames_out_of_bounds",
    "animated_transparent_restoreprev_loop", "static_nontransparent", "static_transparent"};

}  // namespace

/* Every frame of the suite: frame count and delays as ImageMagick sees them, and every opaque
   pixel a frame draws equals the expected composed picture of that frame. */
TEST(GifRead, SuiteFramesMatchExpectedPictures) {
  for (const char* name : kSuite) {
    SCOPED_TRACE(name);
    fs::path gif = Corpus(std::string("gif/peterdn-gif-test-suite/") + name + ".gif");
    auto data = Bytes(gif);
    GIF_INFO info;
    ASSERT_EQ(GIF_GetInfo(data.data(), data.size(), &info), 0);
    std::vector<int> delays = MagickDelays(gif);
    ASSERT_EQ(info.NumImages, int(delays.size()));
    int sum = 0;
    for (int i = 0; i < info.NumImages; i++) {
      SCOPED_TRACE(i);
      GIF_FRAME_INFO fi;
      IMAGE_DATA* img = GIF_DecodeFrame(data.data(), data.size(), i, &fi);
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(fi.Delay, delays[size_t(i)] ? delays[size_t(i)] * 10 : 100);
      sum += fi.Delay;
      fs::path png = Corpus(std::string("gif/peterdn-gif-test-suite/frames/") + name + "-" + std::to_string(i) + ".png");
      if (!fs::exists(png)) png = Corpus(std::string("gif/peterdn-gif-test-suite/frames/") + name + ".png");
      Rgba want;
      ASSERT_TRUE(MagickRead(png, &want));
      ASSERT_EQ(want.width, img->xSize);
      ASSERT_EQ(want.height, img->ySize);
      int opaque = 0, bad = 0;
      for (int y = 0; y < img->ySize; y++)
        for (int x = 0; x < img->xSize; x++) {
          uint32_t got = Px(img, x, y);
          bool inside = x >= fi.x0 && x < fi.x0 + fi.xSize && y >= fi.y0 && y < fi.y0 + fi.ySize;
          if (!inside || got >> 24 == 0) continue;
          opaque++;
          if (got != want.At(x, y)) bad++;
        }
      EXPECT_EQ(bad, 0);
      bool offScreen = fi.x0 >= img->xSize || fi.y0 >= img->ySize;
      if (!offScreen) {
        EXPECT_GT(opaque, 0);
      }
      IMAGE_Delete(img);
    }
    EXPECT_EQ(info.Duration, sum);
  }
}

/* Whole-picture decodes against ImageMagick: interlacing, GIF87a, mid-stream clear codes. */
TEST(GifRead, WholePicturesMatchImageMagick) {
  for (const char* name : {"rose_interlaced.gif", "rose_gif87a.gif", "noise256.gif", "w2000.gif"}) {
    SCOPED_TRACE(name);
    fs::path gif = Corpus(std::string("gif/generated/") + name);
    auto data = Bytes(gif);
    IMAGE_DATA* img = GIF_DecodeFrame(data.data(), data.size(), 0, nullptr);
    ASSERT_NE(img, nullptr);
    Rgba want;
    ASSERT_TRUE(MagickRead(gif, &want));
    ASSERT_EQ(want.width, img->xSize);
    ASSERT_EQ(want.height, img->ySize);
    int bad = 0;
    for (int y = 0; y < img->ySize; y++)
      for (int x = 0; x < img->xSize; x++) bad += Px(img, x, y) != want.At(x, y);
    EXPECT_EQ(bad, 0);
    IMAGE_Delete(img);
  }
}

/* Extensions 255, 254 and 1 are skipped, the control delay counts, and the 6 x 4 image with
   its local table lands at (4, 3) of the 16 x 12 screen (description next to the file). */
TEST(GifRead, ExtensionsLocalTableAndOffset) {
  auto data = Bytes(Corpus("gif/generated/ext_lct_offset.gif"));
  GIF_INFO info;
  ASSERT_EQ(GIF_GetInfo(data.data(), data.size(), &info), 0);
  EXPECT_EQ(info.NumImages, 1);
  EXPECT_EQ(info.Duration, 250);
  GIF_FRAME_INFO fi;
  IMAGE_DATA* img = GIF_DecodeFrame(data.data(), data.size(), 0, &fi);
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(fi.HasLocalTable);
  EXPECT_EQ(img->xSize, 16);
  EXPECT_EQ(img->ySize, 12);
  std::map<char, COLOR> col = {{'r', 0x0000C8}, {'b', 0xC80000}, {'g', 0x00C800}, {'y', 0x646464}};
  const char* rows[] = {"rrbbgg", "rrbbgg", "yyyyyy", "rbgyrb"};
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) {
      bool inside = x >= 4 && x < 10 && y >= 3 && y < 7;
      COLOR want = inside ? col[rows[y - 3][x - 4]] : col['r'];  /* outside: index 0 */
      EXPECT_EQ(IMAGE_GetColor(img, x, y), want) << x << "," << y;
    }
  IMAGE_Delete(img);
}

TEST(GifRead, ScreenLimits) {
  for (const char* name : {"w2001.gif", "h2001.gif"}) {
    Loaded l;
    Capture(&l, [&] { return LoadFile(Corpus(std::string("gif/generated/") + name)); });
    EXPECT_EQ(l.img, nullptr) << name;
    EXPECT_NE(l.err.find("GIF too large"), std::string::npos) << l.err;
  }
  /* 8,000,001 bytes are too many, however valid the start. */
  TempDir t;
  auto big = ReadBytes(Corpus("gif/generated/w2000.gif"));
  big.resize(8000001, 0);
  WriteBytes(t / "big.gif", big);
  Loaded tooLong;
  Capture(&tooLong, [&] { return LoadFile(t / "big.gif"); });
  EXPECT_EQ(tooLong.img, nullptr);
  EXPECT_NE(tooLong.err.find("File too long"), std::string::npos) << tooLong.err;
  Loaded ok;
  Capture(&ok, [&] { return LoadFile(Corpus("gif/generated/w2000.gif")); });
  ASSERT_NE(ok.img, nullptr) << ok.err;
  EXPECT_EQ(ok.img->xSize, 2000);
  EXPECT_EQ(ok.img->NumColors, 1u);
}

/* Single-image loading: the palette keeps only the used colours, most frequent first. */
TEST(GifLoad, BestPaletteOfUsedColours) {
  Loaded l;
  Capture(&l, [&] { return LoadFile(Corpus("gif/generated/gct256_5used.gif")); });
  ASSERT_NE(l.img, nullptr) << l.err;
  ASSERT_EQ(l.img->NumColors, 5u);
  /* colour i = (7i, 53i, 255 - i); counts idx4 40, idx2 30, idx0 20, idx1 8, idx3 2 */
  const int order[] = {4, 2, 0, 1, 3};
  for (unsigned k = 0; k < 5; k++) {
    int i = order[k];
    EXPECT_EQ(IMAGE_GetPalEntry(l.img, k), COLOR_Make(7 * i % 256, 53 * i % 256, 255 - i, 0)) << k;
  }
  EXPECT_EQ(IMAGE_GetPixel(l.img, 0, 0), 0u);
  EXPECT_EQ(IMAGE_GetPixel(l.img, 9, 9), 4u);
  EXPECT_FALSE(l.img->HasTrans);
}

/* Single image with a transparent index: white entry 0 holds exactly the transparent pixels. */
TEST(GifLoad, TransparentIndexBecomesWhiteEntryZero) {
  Loaded l;
  Capture(&l, [&] { return LoadFile(Corpus("gif/generated/trans_idx3.gif")); });
  ASSERT_NE(l.img, nullptr) << l.err;
  EXPECT_TRUE(l.img->HasTrans);
  EXPECT_EQ(IMAGE_GetPalEntry(l.img, 0) & 0xFFFFFF, 0xFFFFFFu);
  const char* rows[] = {"ttrrggbb", "ttrrggbb", "tttttttt", "rgbtrgbt"};
  std::map<char, COLOR> col = {{'r', 0x0000FF}, {'g', 0x00FF00}, {'b', 0xFF0000}};
  std::map<unsigned, int> count;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++) {
      unsigned idx = IMAGE_GetPixel(l.img, x, y);
      if (rows[y][x] == 't') {
        EXPECT_EQ(idx, 0u);
      } else {
        EXPECT_NE(idx, 0u);
        EXPECT_EQ(IMAGE_GetPalEntry(l.img, idx) & 0xFFFFFF, col[rows[y][x]]);
        count[idx]++;
      }
    }
  /* The opaque colours follow by frequency (an entry may hold the colour the transparent
     pixels had, used by none). */
  int last = 1 << 30;
  for (unsigned i = 1; i < l.img->NumColors; i++) {
    if (!count[i]) continue;
    EXPECT_LE(count[i], last);
    last = count[i];
  }
}

/* Frames of an animation that use the global table keep it; the transparent index is swapped
   with entry 0, pixels included. A frame with a local table gets white transparent entry 0. */
TEST(GifLoad, AnimationFramePostProcessing) {
  std::vector<uint32_t> global = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  gifbuild::Frame f0;
  f0.w = 4;
  f0.h = 2;
  f0.px = {0, 1, 2, 3, 3, 3, 1, 0};
  f0.delay = 7;
  gifbuild::Frame f1 = f0;
  f1.trans = 3;
  gifbuild::Frame f2 = f0;
  f2.local = {0x111111, 0x222222};
  f2.px = {0, 1, 1, 1, 0, 0, 1, 1};
  f2.trans = -1;
  auto data = gifbuild::Build(4, 2, global, {f0, f1, f2});
  IMAGE_DATA* a = GIF_LoadFrame(data.data(), data.size(), 0, 3, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->NumColors, 4u);
  EXPECT_FALSE(a->HasTrans);
  for (int i = 0; i < 8; i++) EXPECT_EQ(IMAGE_GetPixel(a, i % 4, i / 4), f0.px[size_t(i)]);
  IMAGE_DATA* b = GIF_LoadFrame(data.data(), data.size(), 1, 3, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->HasTrans);
  EXPECT_EQ(IMAGE_GetPalEntry(b, 3), COLOR_Make(0x10, 0x20, 0x30, 0));  /* old entry 0 */
  EXPECT_EQ(IMAGE_GetPalEntry(b, 1), COLOR_Make(0x40, 0x50, 0x60, 0));
  const unsigned swapped[] = {3, 1, 2, 0, 0, 0, 1, 3};
  for (int i = 0; i < 8; i++) EXPECT_EQ(IMAGE_GetPixel(b, i % 4, i / 4), swapped[i]) << i;
  GIF_FRAME_INFO fi;
  IMAGE_DATA* c = GIF_LoadFrame(data.data(), data.size(), 2, 3, &fi);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(fi.HasLocalTable);
  EXPECT_EQ(fi.Delay, 70);
  EXPECT_TRUE(c->HasTrans);
  EXPECT_EQ(IMAGE_GetPalEntry(c, 0) & 0xFFFFFF, 0xFFFFFFu);
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(IMAGE_GetColor(c, i % 4, i / 4) & 0xFFFFFF, f2.local[f2.px[size_t(i)]] == 0x111111 ? 0x111111u : 0x222222u);
  IMAGE_Delete(a);
  IMAGE_Delete(b);
  IMAGE_Delete(c);
}

namespace {

/* Differences between two images in size, flags, palette and pixels. */
int ImageDifferences(const IMAGE_DATA* a, const IMAGE_DATA* b) {
  if (a->xSize != b->xSize || a->ySize != b->ySize || a->NumColors != b->NumColors) return -1;
  int bad = (a->HasTrans != 0) != (b->HasTrans != 0);
  bad += (a->HasAlpha != 0) != (b->HasAlpha != 0);
  for (unsigned i = 0; i < a->NumColors; i++) bad += IMAGE_GetPalEntry(a, i) != IMAGE_GetPalEntry(b, i);
  for (int y = 0; y < a->ySize; y++)
    for (int x = 0; x < a->xSize; x++) bad += IMAGE_GetPixel(a, x, y) != IMAGE_GetPixel(b, x, y);
  return bad;
}

}  // namespace

/* The loader's best-palette step gives exactly what the pixel-by-pixel conversions give on
   the frame as stored ("best palette"; with a transparent index or a local table in an
   animation "best palette + transparency" with white): corpus files, a palette with repeated
   colours, and 256 distinct colours plus a transparent index (colours must be merged). */
TEST(GifLoad, BestPaletteStepEqualsTheConversion) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const char* name : {"gct256_5used", "trans_idx3", "noise256", "rose_interlaced", "ext_lct_offset"})
    files.push_back({name, Bytes(Corpus(std::string("gif/generated/") + name + ".gif"))});
  for (const char* name : kSuite)
    files.push_back({name, Bytes(Corpus(std::string("gif/peterdn-gif-test-suite/") + name + ".gif"))});
  std::mt19937 rng(7);
  std::vector<uint32_t> distinct;
  for (uint32_t i = 0; i < 256; i++) distinct.push_back(i * 0x010305u ^ 0x5A5A5Au);
  gifbuild::Frame noisy;
  noisy.w = 40;
  noisy.h = 30;
  for (int i = 0; i < 1200; i++) noisy.px.push_back(uint8_t(i < 256 ? i : rng() % 256));
  noisy.delay = 0;
  noisy.trans = 17;
  files.push_back({"256 colours, transparent 17", gifbuild::Build(40, 30, distinct, {noisy})});
  gifbuild::Frame repeated;
  repeated.w = 9;
  repeated.h = 4;
  for (int i = 0; i < 36; i++) repeated.px.push_back(uint8_t(rng() % 8));
  repeated.delay = 3;
  repeated.trans = 2;
  /* entries 1, 2 and 5 white, entries 3 and 6 equal */
  std::vector<uint32_t> rep = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x123456, 0x00FF00, 0xFFFFFF, 0x123456, 0x808080};
  gifbuild::Frame repeatedOpaque = repeated;
  repeatedOpaque.trans = -1;
  files.push_back({"repeated colours", gifbuild::Build(9, 4, rep, {repeated, repeatedOpaque})});
  for (auto& [name, data] : files) {
    SCOPED_TRACE(name);
    GIF_INFO info;
    ASSERT_EQ(GIF_GetInfo(data.data(), data.size(), &info), 0);
    for (int n : {1, info.NumImages}) {
      for (int i = 0; i < info.NumImages; i++) {
        SCOPED_TRACE(std::to_string(n) + " images, frame " + std::to_string(i));
        GIF_FRAME_INFO fi;
        IMAGE_DATA* want = GIF_DecodeFrame(data.data(), data.size(), i, &fi);
        ASSERT_NE(want, nullptr);
        bool best = n == 1 || fi.HasLocalTable;
        if (!best) {
          IMAGE_Delete(want);
          continue;
        }
        if (n > 1 || fi.TransIndex >= 0) {
          want->HasAlpha = 1;
          want = BEST_ConvertTrans(want, 0xFFFFFF);
        } else {
          want = BEST_Convert(want);
        }
        ASSERT_NE(want, nullptr);
        IMAGE_DATA* got = GIF_LoadFrame(data.data(), data.size(), i, n, nullptr);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(ImageDifferences(got, want), 0);
        IMAGE_Delete(got);
        IMAGE_Delete(want);
      }
      if (info.NumImages == 1) break;
    }
  }
}

/* Damaged or hostile files give none with a reason; harmless oddities are tolerated. */
TEST(GifRead, BadInputIsRefusedWithAReason) {
  std::vector<uint32_t> pal2 = {0x000000, 0xFFFFFF};
  gifbuild::Frame f;
  f.w = 3;
  f.h = 2;
  f.px = {0, 1, 0, 1, 0, 1};
  auto good = gifbuild::Build(3, 2, pal2, {f});
  size_t imagePos = 13 + 6;  /* header + 2-entry table */
  ASSERT_EQ(good[imagePos], 0x2C);

  gifbuild::Frame beyond = f;
  beyond.px[4] = 3;  /* index 3 in a 2-entry table (still below the clear code) */
  auto badIndex = gifbuild::Build(3, 2, pal2, {beyond});

  auto truncated = good;
  truncated.resize(imagePos + 12);  /* inside the first data sub-block */

  auto unknownExt = good;
  unknownExt.insert(unknownExt.begin() + long(imagePos), {0x21, 0x77, 0});

  auto gceSize5 = good;
  gceSize5.insert(gceSize5.begin() + long(imagePos), {0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0});

  auto noTable = gifbuild::Build(3, 2, {}, {f});

  auto notGif = good;
  notGif[3] = '7';
  notGif[4] = '7';

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"index beyond palette", badIndex}, {"truncated data", truncated},
               {"unknown extension", unknownExt}, {"control block of 5 bytes", gceSize5},
               {"no colour table", noTable},      {"not a GIF", notGif},
               {"empty", {}}};
  for (auto& c : cases) {
    Loaded l;
    Capture(&l, [&] { return GIF_DecodeFrame(c.bytes.data(), c.bytes.size(), 0, nullptr); });
    EXPECT_EQ(l.img, nullptr) << c.what;
    EXPECT_NE(l.err.find("Image could not be read"), std::string::npos) << c.what << ": " << l.err;
  }
  /* Frame number beyond the file. */
  Loaded none;
  Capture(&none, [&] { return GIF_DecodeFrame(good.data(), good.size(), 1, nullptr); });
  EXPECT_EQ(none.img, nullptr);

  /* A transparent index beyond the table is ignored; a frame reaching past the screen is clipped. */
  gifbuild::Frame odd = f;
  odd.trans = 9;
  odd.x = 2;
  odd.y = 1;
  auto oddFile = gifbuild::Build(4, 2, pal2, {odd});
  GIF_FRAME_INFO fi;
  IMAGE_DATA* img = GIF_DecodeFrame(oddFile.data(), oddFile.size(), 0, &fi);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(fi.TransIndex, -1);
  EXPECT_EQ(IMAGE_GetPixel(img, 2, 1), 0u);
  EXPECT_EQ(IMAGE_GetPixel(img, 3, 1), 1u);
  EXPECT_EQ(IMAGE_GetPixel(img, 1, 1), 0u);
  IMAGE_Delete(img);

  /* Interlaced rows land in their passes. */
  gifbuild::Frame interlaced;
  interlaced.w = 2;
  interlaced.h = 9;
  interlaced.interlaced = true;
  for (int i = 0; i < 18; i++) interlaced.px.push_back(uint8_t(i / 2 % 2));
  auto il = gifbuild::Build(2, 9, pal2, {interlaced});
  img = GIF_DecodeFrame(il.data(), il.size(), 0, nullptr);
  ASSERT_NE(img, nullptr);
  for (int y = 0; y < 9; y++) EXPECT_EQ(IMAGE_GetPixel(img, 1, y), unsigned(y % 2)) << y;
  IMAGE_Delete(img);
}

/* Some encoders store an LZW minimum code size of 1 for two-colour images: clear code 2, end
   code 3, codes of 2 bits at first. Such files load as ImageMagick reads them; 0 is refused. */
TEST(GifRead, MinimumCodeSizeOne) {
  struct Case {
    int w, h;
    std::vector<uint8_t> px;
  } cases[] = {{1, 1, {1}}, {1, 1, {0}}, {3, 2, {0, 1, 1, 1, 0, 0}}};
  for (auto& c : cases) {
    gifbuild::Frame f;
    f.w = c.w;
    f.h = c.h;
    f.px = c.px;
    auto bytes = gifbuild::Build(c.w, c.h, {0x000000, 0xFFFFFF}, {f});
    const size_t codeSizePos = 13 + 6 + 10;  // header, 2-entry table, image descriptor
    bytes.resize(codeSizePos);
    // Every pixel as clear code + literal, 2 bits each (no table entry is ever added), then end.
    std::vector<unsigned> codes;
    for (uint8_t i : c.px) codes.insert(codes.end(), {2u, i});
    codes.push_back(3);
    std::vector<uint8_t> data((codes.size() * 2 + 7) / 8, 0);
    for (size_t k = 0; k < codes.size(); k++) data[k / 4] |= uint8_t(codes[k] << (2 * (k % 4)));
    bytes.push_back(1);
    bytes.push_back(uint8_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), {0, ';'});

    TempDir t;
    WriteBytes(t / "cs1.gif", bytes);
    Rgba magick;
    ASSERT_TRUE(MagickRead(t / "cs1.gif", &magick));
    IMAGE_DATA* img = GIF_DecodeFrame(bytes.data(), bytes.size(), 0, nullptr);
    ASSERT_NE(img, nullptr) << c.w << "x" << c.h;
    for (int i = 0; i < c.w * c.h; i++) {
      EXPECT_EQ(IMAGE_GetPixel(img, i % c.w, i / c.w), c.px[size_t(i)]) << i;
      EXPECT_EQ(magick.At(i % c.w, i / c.w), c.px[size_t(i)] ? 0xFFFFFFFFu : 0xFF000000u) << i;
    }
    IMAGE_Delete(img);
    bytes[codeSizePos] = 0;
    Loaded l;
    Capture(&l, [&] { return GIF_DecodeFrame(bytes.data(), bytes.size(), 0, nullptr); });
    EXPECT_EQ(l.img, nullptr);
  }
}

namespace {

/* A palette image of N colours with a pattern that uses all of them. */
IMAGE_DATA* Pattern(int w, int h, unsigned n, bool noise) {
  IMAGE_DATA* img = IMAGE_Create(w, h, n);
  for (unsigned i = 0; i < n; i++) IMAGE_SetPalEntry(img, i, COLOR_Make(i * 37 % 256, 255 - i, i * 101 % 256, 0));
  std::mt19937 rng(n);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      IMAGE_SetPixel(img, x, y, noise ? rng() % n : unsigned(x * 7 + y * 13 + x * y) % n);
  return img;
}

/* Offset of the LZW minimum code size byte of a file GIF_Write made. */
size_t CodeSizePos(unsigned tableSize, bool trans) { return 13 + 3 * tableSize + (trans ? 8 : 0) + 10; }

void ExpectSameColours(const IMAGE_DATA* img, const Rgba& got, bool trans, const char* who) {
  ASSERT_EQ(got.width, img->xSize) << who;
  ASSERT_EQ(got.height, img->ySize) << who;
  int bad = 0;
  for (int y = 0; y < img->ySize; y++)
    for (int x = 0; x < img->xSize; x++) {
      COLOR c = IMAGE_GetColor(img, x, y) & 0xFFFFFF;
      bool t = trans && IMAGE_GetPixel(img, x, y) == 0;
      uint32_t g = got.At(x, y);
      if (t ? (g >> 24) != 0 : g != (c | 0xFF000000u)) bad++;
    }
  EXPECT_EQ(bad, 0) << who;
}

bool Gif2Rgb(const fs::path& gif, int w, int h, Rgba* out) {
  TempDir t;
  RunResult r = Run({"/usr/bin/gif2rgb", "-1", "-o", (t / "o.rgb").string(), gif.string()});
  if (r.exitCode != 0) return false;
  auto rgb = ReadBytes(t / "o.rgb");
  if (rgb.size() != size_t(w) * size_t(h) * 3) return false;
  out->width = w;
  out->height = h;
  out->px.clear();
  for (size_t i = 0; i < rgb.size(); i += 3) out->px.insert(out->px.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  return true;
}

}  // namespace

/* Every palette size decodes in ImageMagick and gif2rgb to our colours; the header holds the
   padded table and a minimum code size of at least 2; our reader gets the indices back. */
TEST(GifWrite, AllPaletteSizesDecodeElsewhere) {
  TempDir tmp;
  struct Case {
    unsigned n;
    int w, h;
    bool noise, trans;
  } cases[] = {{1, 5, 3, false, false},    {2, 17, 9, false, false},  {3, 31, 7, false, true},
               {4, 16, 16, false, false},  {16, 61, 37, true, false}, {200, 97, 45, false, true},
               {256, 300, 200, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    IMAGE_DATA* img = Pattern(c.w, c.h, c.n, c.noise);
    img->HasTrans = c.trans;
    fs::path out = tmp / ("p" + std::to_string(c.n) + ".gif");
    FILE* f = std::fopen(out.c_str(), "wb");
    ASSERT_EQ(GIF_Write(img, f), 0);
    std::fclose(f);
    auto bytes = ReadBytes(out);
    unsigned T = 2, bits = 1;
    while (T < c.n) T <<= 1, bits++;
    EXPECT_EQ(bytes[10], 0x80 | ((bits - 1) << 4) | (bits - 1));
    size_t pos = CodeSizePos(T, c.trans);
    ASSERT_LT(pos, bytes.size());
    EXPECT_EQ(bytes[pos], bits < 2 ? 2u : bits);
    for (unsigned i = c.n; i < T; i++)  /* padding entries are white */
      EXPECT_EQ(bytes[13 + 3 * i] & bytes[14 + 3 * i] & bytes[15 + 3 * i], 255);
    Rgba im, gl;
    ASSERT_TRUE(MagickRead(out, &im));
    ExpectSameColours(img, im, c.trans, "ImageMagick");
    ASSERT_TRUE(Gif2Rgb(out, c.w, c.h, &gl));
    ExpectSameColours(img, gl, false, "gif2rgb");
    IMAGE_DATA* back = GIF_DecodeFrame(bytes.data(), bytes.size(), 0, nullptr);
    ASSERT_NE(back, nullptr);
    int bad = 0;
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) bad += IMAGE_GetPixel(back, x, y) != IMAGE_GetPixel(img, x, y);
    EXPECT_EQ(bad, 0);
    IMAGE_Delete(back);
    IMAGE_Delete(img);
  }
}

/* Saving a true-colour image of 3 colours: best palette, 4-entry table with white last,
   minimum code size 2; the written image comes back as the result. */
TEST(GifSave, TrueColourThreeColours) {
  TempDir tmp;
  IMAGE_DATA* img = IMAGE_Create(6, 2, 0);
  const COLOR c[3] = {0x0000FF, 0x00FF00, 0x123456};
  for (int i = 0; i < 12; i++) IMAGE_SetPixel(img, i % 6, i / 6, c[i < 7 ? 0 : i < 10 ? 1 : 2]);
  fs::path out = tmp / "t.gif";
  FILE* f = std::fopen(out.c_str(), "wb");
  IMAGE_DATA* res = GIF_Save(img, f);
  std::fclose(f);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->NumColors, 3u);
  EXPECT_EQ(IMAGE_GetPalEntry(res, 0), c[0]);  /* most frequent first */
  auto bytes = ReadBytes(out);
  EXPECT_EQ(bytes[10], 0x80 | (1 << 4) | 1);
  EXPECT_EQ(bytes[13 + 9] & bytes[14 + 9] & bytes[15 + 9], 255);
  EXPECT_EQ(bytes[CodeSizePos(4, false)], 2);
  Rgba im;
  ASSERT_TRUE(MagickRead(out, &im));
  for (int i = 0; i < 12; i++) EXPECT_EQ(im.At(i % 6, i / 6), c[i < 7 ? 0 : i < 10 ? 1 : 2] | 0xFF000000u) << i;
  IMAGE_Delete(res);
}

/* A palette image without transparency is saved with the palette "best palette" gives it:
   unused entries dropped, repeated colours joined, most frequent first. */
TEST(GifSave, PaletteImageGetsTheBestPalette) {
  TempDir tmp;
  IMAGE_DATA* img = Pattern(61, 37, 200, true);
  for (unsigned i = 150; i < 200; i++) IMAGE_SetPalEntry(img, i, IMAGE_GetPalEntry(img, i - 100));
  for (int x = 0; x < 61; x++) IMAGE_SetPixel(img, x, 0, 7);
  IMAGE_DATA* want = BEST_Convert(IMAGE_Copy(img));
  ASSERT_NE(want, nullptr);
  fs::path out = tmp / "p.gif";
  FILE* f = std::fopen(out.c_str(), "wb");
  IMAGE_DATA* res = GIF_Save(img, f);
  std::fclose(f);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->NumColors, 150u);
  EXPECT_EQ(ImageDifferences(res, want), 0);
  Rgba im;
  ASSERT_TRUE(MagickRead(out, &im));
  ExpectSameColours(want, im, false, "ImageMagick");
  IMAGE_Delete(res);
  IMAGE_Delete(want);
}

/* Re-saving an image with a transparent entry 0 keeps exactly those pixels transparent, even
   when an opaque entry has the same colour. */
TEST(GifSave, TransparencyKeptExactly) {
  TempDir tmp;
  IMAGE_DATA* img = IMAGE_Create(5, 3, 3);
  IMAGE_SetPalEntry(img, 0, 0xFFFFFF);
  IMAGE_SetPalEntry(img, 1, 0x0000FF);
  IMAGE_SetPalEntry(img, 2, 0xFFFFFF);  /* opaque white */
  img->HasTrans = 1;
  const uint8_t px[15] = {0, 1, 2, 2, 0, 1, 0, 2, 2, 2, 2, 2, 0, 1, 1};
  for (int i = 0; i < 15; i++) IMAGE_SetPixel(img, i % 5, i / 5, px[i]);
  fs::path out = tmp / "t.gif";
  FILE* f = std::fopen(out.c_str(), "wb");
  IMAGE_DATA* res = GIF_Save(img, f);
  std::fclose(f);
  ASSERT_NE(res, nullptr);
  EXPECT_TRUE(res->HasTrans);
  auto bytes = ReadBytes(out);
  /* Graphic control extension behind the colour table: transparent flag, delay 0, index 0. */
  unsigned T = 2;
  while (T < res->NumColors) T <<= 1;
  const std::vector<uint8_t> gce = {0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C};
  ASSERT_GE(bytes.size(), 13 + 3 * T + gce.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(13 + 3 * T), bytes.begin() + long(13 + 3 * T + gce.size())), gce);
  Rgba im;
  ASSERT_TRUE(MagickRead(out, &im));
  for (int i = 0; i < 15; i++) {
    uint32_t g = im.At(i % 5, i / 5);
    if (px[i] == 0) EXPECT_EQ(g >> 24, 0u) << i;
    else EXPECT_EQ(g, (px[i] == 1 ? 0xFF0000FFu : 0xFFFFFFFFu)) << i;
    EXPECT_EQ(IMAGE_GetPixel(res, i % 5, i / 5) == 0, px[i] == 0) << i;
  }
  IMAGE_Delete(res);
  /* 255 opaque colours behind a transparent entry of a 256th colour: nothing is merged. */
  IMAGE_DATA* full = Pattern(64, 48, 256, true);
  full->HasTrans = 1;
  IMAGE_DATA* orig = IMAGE_Copy(full);
  f = std::fopen(out.c_str(), "wb");
  res = GIF_Save(full, f);
  std::fclose(f);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->NumColors, 256u);
  ASSERT_TRUE(MagickRead(out, &im));
  ExpectSameColours(orig, im, true, "ImageMagick");
  IMAGE_Delete(orig);
  IMAGE_Delete(res);
}
