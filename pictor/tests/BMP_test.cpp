// Windows bitmap reader and writer, checked against ImageMagick's reading of the public BMP
// corpora and against small hand-built files whose pixels are worked out by hand.
#include "BMP.h"
#include "ERR.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace testutil;

namespace {

std::vector<std::string> g_messages;
void Capture(const char* s) { g_messages.push_back(s); }

struct Loaded {
  IMAGE_DATA* p = nullptr;
  ~Loaded() { IMAGE_Delete(p); }
};

IMAGE_DATA* LoadFile(const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  IMAGE_DATA* p = BMP_Load(f);
  std::fclose(f);
  return p;
}

IMAGE_DATA* Decode(const std::vector<uint8_t>& bytes) { return BMP_Decode(bytes.data(), bytes.size()); }

// Pixel of the model as ImageMagick's RGBA (alpha = 255 - transparency).
uint32_t AsRgba(const IMAGE_DATA* p, int x, int y) {
  COLOR c = IMAGE_GetColor(p, x, y);
  return (c & 0xFFFFFF) | (255 - COLOR_T(c)) << 24;
}

// Number of pixels that differ from ImageMagick's reading in the upper `bits` bits of each
// channel; -1 if the sizes differ. Channels narrower than 8 bits are widened differently by
// ImageMagick (bit replication or shifting) and by us (value * 255 / max, truncated); both
// keep the file's value in the upper bits, which is what is compared then.
long CountDiffs(const IMAGE_DATA* p, const Rgba& ref, std::string* first, int bits = 8) {
  const uint32_t keep = (0xFFu << (8 - bits)) & 0xFFu;
  const uint32_t mask = keep | keep << 8 | keep << 16 | keep << 24;
  if (p->xSize != ref.width || p->ySize != ref.height) return -1;
  long n = 0;
  for (int y = 0; y < ref.height; y++)
    for (int x = 0; x < ref.width; x++) {
      uint32_t a = AsRgba(p, x, y), b = ref.At(x, y);
      if ((a & mask) != (b & mask)) {
        if (!n++) {
          char buf[96];
          std::snprintf(buf, sizeof buf, "(%d,%d) ours %08X magick %08X", x, y, a, b);
          *first = buf;
        }
      }
    }
  return n;
}

// A bitmap file: header fields, palette and pixel bytes as given.
struct BmpSpec {
  int32_t w = 1, h = 1;
  uint16_t bpp = 24;
  uint32_t compression = 0, sizeImage = 0, clrUsed = 0;
  uint32_t headerSize = 40;
  std::vector<uint32_t> masks;      // written at offset 40 of the header (inside or behind it)
  std::vector<uint32_t> palette;    // 0x00RRGGBB
  std::vector<uint8_t> pixels;
};

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; i++) v[at + i] = uint8_t(x >> (8 * i));
}

std::vector<uint8_t> Build(const BmpSpec& s) {
  size_t info = std::max<size_t>(s.headerSize, 40 + 4 * s.masks.size());
  size_t off = 14 + info + 4 * s.palette.size();
  std::vector<uint8_t> v(off, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, uint32_t(off + s.pixels.size()));
  Put32(v, 10, uint32_t(off));
  Put32(v, 14, s.headerSize);
  Put32(v, 18, uint32_t(s.w));
  Put32(v, 22, uint32_t(s.h));
  v[26] = 1;
  v[28] = uint8_t(s.bpp);
  Put32(v, 30, s.compression);
  Put32(v, 34, s.sizeImage);
  Put32(v, 46, s.clrUsed);
  for (size_t i = 0; i < s.masks.size(); i++) Put32(v, 14 + 40 + 4 * i, s.masks[i]);
  for (size_t i = 0; i < s.palette.size(); i++) {
    uint32_t c = s.palette[i];
    v[14 + info + 4 * i + 0] = uint8_t(c);
    v[14 + info + 4 * i + 1] = uint8_t(c >> 8);
    v[14 + info + 4 * i + 2] = uint8_t(c >> 16);
  }
  v.insert(v.end(), s.pixels.begin(), s.pixels.end());
  return v;
}

class Bmp : public ::testing::Test {
 protected:
  void SetUp() override {
    g_messages.clear();
    ERR_SetMessageHandler(Capture);
  }
  void TearDown() override { ERR_SetMessageHandler(nullptr); }
};

}  // namespace

// Narrowest channel of the 16-bit files (5-5-5, 5-6-5, 4-4-4-4); 8 for all others.
static int SignificantBits(const std::string& name) {
  if (name == "rose_argb4444.bmp") return 4;
  if (name.rfind("rgb16", 0) == 0 || name == "rose_rgb565.bmp") return 5;
  return 8;
}

// Every "good" file and every file ImageMagick wrote loads with ImageMagick's pixels.
TEST_F(Bmp, CorpusFilesLoadWithImageMagicksPixels) {
  std::vector<fs::path> files;
  for (auto dir : {"bmpsuite/g", "bmp-imagemagick"})
    for (auto& e : fs::directory_iterator(Corpus(dir)))
      if (e.path().extension() == ".bmp") files.push_back(e.path());
  ASSERT_GE(files.size(), 30u);
  for (auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    g_messages.clear();
    Loaded img;
    img.p = LoadFile(f);
    ASSERT_NE(img.p, nullptr) << (g_messages.empty() ? "" : g_messages[0]);
    EXPECT_TRUE(g_messages.empty()) << g_messages[0];
    Rgba ref;
    ASSERT_TRUE(MagickRead(f, &ref));
    std::string first;
    EXPECT_EQ(CountDiffs(img.p, ref, &first, SignificantBits(f.filename().string())), 0) << first;
  }
}

// Invalid files fail with a message or load; none crashes (the sanitizer build runs this too).
TEST_F(Bmp, BadFilesFailWithAMessageOrLoad) {
  int failed = 0;
  for (auto dir : {"bmpsuite/b", "bmpsuite/x"})
    for (auto& e : fs::directory_iterator(Corpus(dir))) {
      if (e.path().extension() != ".bmp") continue;
      SCOPED_TRACE(e.path().filename().string());
      g_messages.clear();
      Loaded img;
      img.p = LoadFile(e.path());
      if (!img.p) {
        failed++;
        EXPECT_FALSE(g_messages.empty());
      } else {
        for (int y = 0; y < img.p->ySize; y++)
          for (int x = 0; x < img.p->xSize; x++) {
            if (img.p->NumColors) {
              ASSERT_LT(IMAGE_GetPixel(img.p, x, y), img.p->NumColors);
            }
          }
      }
    }
  EXPECT_GE(failed, 5);
}

TEST_F(Bmp, RefusalsNameTheReason) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"bmpsuite/b/badbitcount.bmp", "Error in BITMAPINFOHEADER: biBitCount should be 0, 1, 4, 8, 16, 24 or 32"},
      {"bmpsuite/b/badwidth.bmp", "Illegal image size."},
      {"bmpsuite/b/reallybig.bmp", "Image too large"},
      {"bmpsuite/b/rgb16-880.bmp", "16 BPP bitmap - Invalid bitmask!"},
      {"bmpsuite/x/ba-bm.bmp", "Illegal file header !"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    g_messages.clear();
    Loaded img;
    img.p = LoadFile(Corpus(c.file));
    EXPECT_EQ(img.p, nullptr);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_NE(g_messages.back().find(c.message), std::string::npos) << g_messages.back();
  }
}

TEST_F(Bmp, HeaderMessagesAndTruncatedPixels) {
  // 14 bytes missing, wrong magic, JPEG bit count.
  std::vector<uint8_t> tiny = {'B', 'M', 0, 0};
  EXPECT_EQ(Decode(tiny), nullptr);
  EXPECT_EQ(g_messages.back(), "File too short (truncated ?)");
  BmpSpec s;
  s.pixels = {1, 2, 3, 0};
  auto v = Build(s);
  v[1] = 'A';
  EXPECT_EQ(Decode(v), nullptr);
  EXPECT_EQ(g_messages.back(), "Illegal file header !");
  s.bpp = 0;
  EXPECT_EQ(Decode(Build(s)), nullptr);
  EXPECT_EQ(g_messages.back(), "BITMAPINFOHEADER: biBitCount = 0 (JPEG format) not supported. Please convert image !");

  // A file cut inside the pixels: the rows that are there load, the rest reads as 0.
  TempDir t;
  BmpSpec c;
  c.w = 1;
  c.h = 2;
  c.pixels = {0x10, 0x20, 0x30, 0};  // only the bottom row
  auto bytes = Build(c);
  Put32(bytes, 2, uint32_t(bytes.size() + 4));
  WriteBytes(t / "cut.bmp", bytes);
  g_messages.clear();
  Loaded img;
  img.p = LoadFile(t / "cut.bmp");
  ASSERT_NE(img.p, nullptr);
  EXPECT_EQ(IMAGE_GetColor(img.p, 0, 1), 0x102030u);
  EXPECT_EQ(IMAGE_GetColor(img.p, 0, 0), 0u);
}

TEST_F(Bmp, PaletteSizesAndIndicesBeyondThePalette) {
  BmpSpec one;  // 1 bit, biClrUsed 0: two entries
  one.w = 9;
  one.bpp = 1;
  one.palette = {0x000000, 0xFFFFFF};
  one.pixels = {0x80, 0x80, 0, 0};  // pixels 0 and 8 set
  Loaded a;
  a.p = Decode(Build(one));
  ASSERT_NE(a.p, nullptr);
  EXPECT_EQ(a.p->NumColors, 2u);
  EXPECT_EQ(IMAGE_GetPixel(a.p, 0, 0), 1u);
  EXPECT_EQ(IMAGE_GetPixel(a.p, 1, 0), 0u);
  EXPECT_EQ(IMAGE_GetPixel(a.p, 8, 0), 1u);

  BmpSpec four;  // 4 bits with biClrUsed 5; index 9 lies beyond the palette
  four.w = 3;
  four.bpp = 4;
  four.clrUsed = 5;
  four.palette = {1, 2, 3, 4, 5};
  four.pixels = {0x49, 0x20, 0, 0};
  Loaded b;
  b.p = Decode(Build(four));
  ASSERT_NE(b.p, nullptr);
  EXPECT_EQ(b.p->NumColors, 5u);
  EXPECT_EQ(IMAGE_GetPixel(b.p, 0, 0), 4u);
  EXPECT_EQ(IMAGE_GetPixel(b.p, 1, 0), 0u);
  EXPECT_EQ(IMAGE_GetPixel(b.p, 2, 0), 2u);

}

// A file with a header of HeaderSize bytes (fields past it are not stored), NumStored palette
// entries (0x00RRGGBB) behind it and then the pixel bytes.
std::vector<uint8_t> BuildShortHeader(uint32_t headerSize, int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
                                      uint32_t clrUsed, const std::vector<uint32_t>& palette,
                                      const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> info(std::max<uint32_t>(headerSize, 40), 0);
  Put32(info, 0, headerSize);
  Put32(info, 4, uint32_t(w));
  Put32(info, 8, uint32_t(h));
  info[12] = 1;
  info[14] = uint8_t(bpp);
  Put32(info, 16, compression);
  Put32(info, 32, clrUsed);
  info.resize(headerSize);
  size_t off = 14 + headerSize + 4 * palette.size();
  std::vector<uint8_t> v(14, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, uint32_t(off + pixels.size()));
  Put32(v, 10, uint32_t(off));
  v.insert(v.end(), info.begin(), info.end());
  for (uint32_t c : palette) v.insert(v.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  v.insert(v.end(), pixels.begin(), pixels.end());
  return v;
}

// 0x00RRGGBB as the model's colour 0xBBGGRR.
uint32_t ModelColor(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

// A compression the depth cannot have is refused by name; a palette longer than the depth can
// index loads with its first 2^bits entries; OS/2 2.x headers of 16 to 64 bytes load.
TEST_F(Bmp, CompressionPaletteLengthAndOs2Headers) {
  struct Refused {
    uint32_t headerSize;
    uint16_t bpp;
    uint32_t compression;
    const char* message;
  } refused[] = {
      {40, 1, 3, "1 BPP bitmap - Compression BI_BITFIELDS is not supported"},
      {40, 1, 4, "1 BPP bitmap - Compression BI_JPEG is not supported"},
      {40, 1, 1, "1 BPP bitmap - Compression BI_RLE8 is not supported"},
      {40, 24, 3, "24 BPP bitmap - Compression BI_BITFIELDS is not supported"},
      {40, 24, 5, "24 BPP bitmap - Compression BI_PNG is not supported"},
      {40, 24, 77, "24 BPP bitmap - Compression 77 is not supported"},
      {64, 1, 3, "1 BPP bitmap - Compression Huffman 1D is not supported"},
      {20, 24, 4, "24 BPP bitmap - Compression RLE24 is not supported"},
  };
  for (auto& c : refused) {
    SCOPED_TRACE(c.message);
    g_messages.clear();
    std::vector<uint32_t> pal;
    if (c.bpp == 1) pal = {0, 0xFFFFFF};
    std::vector<uint8_t> px(16, 0x55);
    auto bytes = BuildShortHeader(c.headerSize, 2, 2, c.bpp, c.compression, 0, pal, px);
    EXPECT_EQ(Decode(bytes), nullptr);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back(), c.message);
  }

  // 8 bits with 300 stored entries: the first 256 are the palette, the pixels follow all 300.
  std::vector<uint32_t> pal300;
  for (uint32_t i = 0; i < 300; i++) pal300.push_back(i * 0x010203u & 0xFFFFFF);
  auto many = BuildShortHeader(40, 3, 1, 8, 0, 300, pal300, {0, 255, 7, 0});
  for (bool dib : {false, true}) {
    SCOPED_TRACE(dib ? "clipboard" : "file");
    Loaded img;
    img.p = dib ? BMP_DecodeDIB(many.data() + 14, many.size() - 14, -1) : Decode(many);
    ASSERT_NE(img.p, nullptr) << (g_messages.empty() ? "" : g_messages.back());
    EXPECT_EQ(img.p->NumColors, 256u);
    EXPECT_EQ(IMAGE_GetColor(img.p, 1, 0), ModelColor(pal300[255]));
    EXPECT_EQ(IMAGE_GetColor(img.p, 2, 0), ModelColor(pal300[7]));
  }

  // OS/2 2.x: 16 bytes (no compression or palette size stored: 0, a full palette) and 64 bytes.
  std::vector<uint32_t> pal256;
  for (uint32_t i = 0; i < 256; i++) pal256.push_back(0x010101u * (255 - i));
  struct Os2 {
    uint32_t headerSize;
    std::vector<uint32_t> palette;
    uint32_t clrUsed;
  } os2[] = {{16, pal256, 0}, {24, pal256, 0}, {64, {0x112233, 0x445566, 0x778899}, 3}};
  for (auto& c : os2) {
    SCOPED_TRACE(c.headerSize);
    g_messages.clear();
    // 2 x 2 at 8 bits, bottom row first: indices 2 1 / 0 2
    auto bytes = BuildShortHeader(c.headerSize, 2, 2, 8, 0, c.clrUsed, c.palette, {0, 2, 0, 0, 2, 1, 0, 0});
    Loaded img;
    img.p = Decode(bytes);
    ASSERT_NE(img.p, nullptr) << (g_messages.empty() ? "" : g_messages.back());
    EXPECT_EQ(img.p->NumColors, uint32_t(c.palette.size()));
    EXPECT_EQ(IMAGE_GetColor(img.p, 0, 0), ModelColor(c.palette[2]));
    EXPECT_EQ(IMAGE_GetColor(img.p, 1, 0), ModelColor(c.palette[1]));
    EXPECT_EQ(IMAGE_GetColor(img.p, 0, 1), ModelColor(c.palette[0]));
    EXPECT_EQ(IMAGE_GetColor(img.p, 1, 1), ModelColor(c.palette[2]));
  }
}

TEST_F(Bmp, SixteenAndThirtyTwoBitChannels) {
  BmpSpec s16;  // 5-5-5: 0x7FFF is white, 0x0001 is blue 1 * 255 / 31 = 8
  s16.w = 2;
  s16.bpp = 16;
  s16.pixels = {0xFF, 0x7F, 0x01, 0x00};
  Loaded a;
  a.p = Decode(Build(s16));
  ASSERT_NE(a.p, nullptr);
  EXPECT_EQ(IMAGE_GetColor(a.p, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(IMAGE_GetColor(a.p, 1, 0), 0x00080000u);

  BmpSpec s32;  // BI_RGB with every alpha byte 0: opaque, no alpha
  s32.w = 2;
  s32.bpp = 32;
  s32.pixels = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
  Loaded b;
  b.p = Decode(Build(s32));
  ASSERT_NE(b.p, nullptr);
  EXPECT_EQ(b.p->HasAlpha, 0u);
  EXPECT_EQ(IMAGE_GetColor(b.p, 0, 0), 0x00302010u);
  EXPECT_EQ(IMAGE_GetColor(b.p, 1, 0), 0x00605040u);

  s32.pixels[7] = 1;  // one pixel with alpha 1: alpha for the whole image
  Loaded c;
  c.p = Decode(Build(s32));
  ASSERT_NE(c.p, nullptr);
  EXPECT_EQ(c.p->HasAlpha, 1u);
  EXPECT_EQ(IMAGE_GetColor(c.p, 0, 0), 0xFF302010u);
  EXPECT_EQ(IMAGE_GetColor(c.p, 1, 0), 0xFE605040u);

  BmpSpec bf = s32;  // bit fields in a 40-byte header: no alpha, masks from offset 40
  bf.compression = 3;
  bf.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
  Loaded d;
  d.p = Decode(Build(bf));
  ASSERT_NE(d.p, nullptr);
  EXPECT_EQ(d.p->HasAlpha, 0u);
  EXPECT_EQ(IMAGE_GetColor(d.p, 1, 0), 0x00405060u);

  bf.masks = {0, 0x0000FF00, 0x00FF0000};
  EXPECT_EQ(Decode(Build(bf)), nullptr);
  EXPECT_EQ(g_messages.back(), "32 BPP bitmap - Unknown compression format");
  bf.compression = 1;
  EXPECT_EQ(Decode(Build(bf)), nullptr);
  EXPECT_EQ(g_messages.back(), "32 BPP bitmap - Unknown compression format (should be BI_RGB or BI_RLE8)");
}

TEST_F(Bmp, RunLengthEncodings) {
  // RLE8, 4 x 2: bottom row a run of 2 and an absolute run of 3 (one padding byte), end of
  // line; top row a delta then a run; a final end of line before the end-of-bitmap code.
  BmpSpec r8;
  r8.w = 4;
  r8.h = 2;
  r8.bpp = 8;
  r8.compression = 1;
  r8.clrUsed = 4;
  r8.palette = {0, 0x111111, 0x222222, 0x333333};
  r8.pixels = {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 0, 0, 1};
  r8.sizeImage = uint32_t(r8.pixels.size());
  Loaded a;
  a.p = Decode(Build(r8));
  ASSERT_NE(a.p, nullptr) << (g_messages.empty() ? "" : g_messages[0]);
  const uint32_t bottom[] = {1, 1, 2, 3}, top[] = {0, 2, 0, 0};
  for (int x = 0; x < 4; x++) {
    EXPECT_EQ(IMAGE_GetPixel(a.p, x, 1), bottom[x]) << x;
    EXPECT_EQ(IMAGE_GetPixel(a.p, x, 0), top[x]) << x;
  }
  EXPECT_TRUE(g_messages.empty());

  // RLE4, 5 x 1: a run alternating nibbles, then an absolute run of 3 pixels in 2 bytes
  // (no padding), then end of line leaving the image (ends decoding), never read further.
  BmpSpec r4;
  r4.w = 5;
  r4.bpp = 4;
  r4.compression = 2;
  r4.clrUsed = 4;
  r4.palette = {0, 1, 2, 3};
  r4.pixels = {2, 0x12, 0, 3, 0x32, 0x10, 0, 0, 0xFF, 0xFF};
  r4.sizeImage = uint32_t(r4.pixels.size());
  Loaded b;
  b.p = Decode(Build(r4));
  ASSERT_NE(b.p, nullptr);
  const uint32_t row[] = {1, 2, 3, 2, 1};
  for (int x = 0; x < 5; x++) EXPECT_EQ(IMAGE_GetPixel(b.p, x, 0), row[x]) << x;

  // biSizeImage 0: reported, decoded anyhow.
  r8.sizeImage = 0;
  Loaded c;
  c.p = Decode(Build(r8));
  ASSERT_NE(c.p, nullptr);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Illegal file format: 8 BPP, RLE8, NumPixelBytes == 0. Converting anyhow.");
  EXPECT_EQ(IMAGE_GetPixel(c.p, 1, 0), 2u);
  // The data ends right after an odd absolute run, where its padding byte would be.
  BmpSpec end = r8;
  end.pixels = {0, 3, 1, 2, 3};
  end.sizeImage = 100;
  Loaded d;
  d.p = Decode(Build(end));
  ASSERT_NE(d.p, nullptr);
  EXPECT_EQ(IMAGE_GetPixel(d.p, 2, 1), 3u);
  r8.sizeImage = 0x80000000u;
  EXPECT_EQ(Decode(Build(r8)), nullptr);
  EXPECT_EQ(g_messages.back(), "Can not decompress RLE8: File invalid: NumPixelBytes < 0");
}

TEST_F(Bmp, TopDownRowsAndLargerHeaders) {
  BmpSpec s;
  s.w = 1;
  s.h = -2;
  s.pixels = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0};
  Loaded a;
  a.p = Decode(Build(s));
  ASSERT_NE(a.p, nullptr);
  EXPECT_EQ(a.p->ySize, 2);
  EXPECT_EQ(IMAGE_GetColor(a.p, 0, 0), 0x010203u);  // first row in the file is the top row
  EXPECT_EQ(IMAGE_GetColor(a.p, 0, 1), 0x040506u);

  BmpSpec v5;  // 124-byte header with bit fields and an alpha mask: the alpha is used
  v5.headerSize = 124;
  v5.bpp = 32;
  v5.compression = 3;
  v5.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  v5.pixels = {0x30, 0x20, 0x10, 0x80};
  Loaded b;
  b.p = Decode(Build(v5));
  ASSERT_NE(b.p, nullptr);
  EXPECT_EQ(b.p->HasAlpha, 1u);
  EXPECT_EQ(IMAGE_GetColor(b.p, 0, 0), 0x7F302010u);

  // A clipboard bitmap (no file header): with bit fields the pixels follow the three masks.
  BmpSpec dib;
  dib.w = 2;
  dib.bpp = 16;
  dib.compression = 3;
  dib.masks = {0xF800, 0x07E0, 0x001F};
  dib.pixels = {0x00, 0xF8, 0x1F, 0x00};  // red, blue
  auto bytes = Build(dib);
  Loaded c;
  c.p = BMP_DecodeDIB(bytes.data() + 14, bytes.size() - 14, -1);
  ASSERT_NE(c.p, nullptr);
  EXPECT_EQ(IMAGE_GetColor(c.p, 0, 0), 0x0000FFu);
  EXPECT_EQ(IMAGE_GetColor(c.p, 1, 0), 0xFF0000u);
}

// The writer: depth by palette size, header fields, and ImageMagick reads back our pixels.
TEST_F(Bmp, SavedFilesReadBackIdenticallyByImageMagick) {
  TempDir t;
  struct Case {
    const char* name;
    int w, h;
    uint32_t colors;
    bool alpha;
    uint16_t bpp;
  } cases[] = {
      {"p2.bmp", 13, 3, 2, false, 1},   {"p3.bmp", 5, 4, 3, false, 4},  {"p16.bmp", 7, 2, 16, false, 4},
      {"p200.bmp", 9, 5, 200, false, 8}, {"tc.bmp", 1, 3, 0, false, 24}, {"ta.bmp", 6, 3, 0, true, 32},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    IMAGE_DATA* p = IMAGE_Create(c.w, c.h, c.colors);
    for (uint32_t i = 0; i < c.colors; i++) IMAGE_SetPalEntry(p, i, (i * 0x010305u + 0x123456u) & 0xFFFFFF);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        uint32_t k = uint32_t(x * 7 + y * 13);
        IMAGE_SetPixel(p, x, y, c.colors ? k % c.colors : (k * 0x00030507u) | (c.alpha ? (k * 37 % 256) << 24 : 0));
      }
    p->HasAlpha = c.alpha;
    fs::path f = t / c.name;
    FILE* out = std::fopen(f.c_str(), "wb");
    ASSERT_EQ(BMP_Save(p, out), 0);
    std::fclose(out);
    auto bytes = ReadBytes(f);
    ASSERT_GE(bytes.size(), 54u);
    uint32_t stride = ((uint32_t(c.bpp) * uint32_t(c.w) + 31) / 32) * 4;
    auto get32 = [&](size_t at) { return uint32_t(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(bytes[28], c.bpp);
    EXPECT_EQ(get32(10), 54 + 4 * c.colors);
    EXPECT_EQ(get32(46), c.colors);
    EXPECT_EQ(get32(2), bytes.size());
    EXPECT_EQ(bytes.size(), 54 + 4 * c.colors + stride * uint32_t(c.h));
    Rgba ref;
    ASSERT_TRUE(MagickRead(f, &ref));
    std::string first;
    EXPECT_EQ(CountDiffs(p, ref, &first), 0) << first;
    if (c.w == 1) {  // 3 data bytes and a zero padding byte per row
      EXPECT_EQ(stride, 4u);
      EXPECT_EQ(bytes[54 + 3], 0);
    }
    IMAGE_Delete(p);
  }
}

TEST_F(Bmp, SaveReportsAFailedWrite) {
  IMAGE_DATA* p = IMAGE_Create(64, 64, 0);
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(BMP_Save(p, full), 1);
  std::fclose(full);
  IMAGE_Delete(p);
}
