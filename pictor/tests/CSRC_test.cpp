/*
 * C bitmap source writer: golden texts of small cases, the texts of single rules, and for
 * every FORMAT a round trip: the written C compiles with gcc, and an independent decoder turns
 * its arrays back into pixels that equal ImageMagick's reading of the source image.
 */
#include "CSRC.h"
#include "SETTINGS.h"
#include "support/CSRC_Decoder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

using namespace testutil;

namespace {

// Puts a value into the global SETTINGS.UseARGB for the life of the object. The old value is read
// by the member initializer, which runs before the constructor body overwrites the setting. The
// destructor also runs when an ASSERT leaves the test early, so later tests don't inherit the
// changed order.
struct ArgbScope {  // restores the colour-order setting
  uint32_t old = SETTINGS.UseARGB;
  explicit ArgbScope(uint32_t v) { SETTINGS.UseARGB = v; }
  ~ArgbScope() { SETTINGS.UseARGB = old; }
};

/* Writes the image through CSRC_Write into dir/name; returns the result code. */
int WriteC(IMAGE_DATA* img, int format, int noPalette, const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "wb");
  // -1 keeps an output that can't be opened apart from the writer's own codes, 0 for success and 1
  // for refusal or failure, which the tests compare against.
  if (!f) return -1;
  SAVE_REQUEST req{SAVE_TYPE_C, format, noPalette, 0};
  // The path goes in a second time as text because the writer derives the C identifier from it;
  // the stream alone doesn't carry a name.
  int r = CSRC_Write(f, &req, img, file.c_str());
  std::fclose(f);
  return r;
}

/* The build-time line varies by build; golden texts hold a placeholder. */
std::string MaskCompiled(const std::string& s) {
  // The day may be padded with a space, hence [ 0-9][0-9]. The placeholder has the same 21
  // characters as the text it replaces, so the comment box in the golden text keeps its width.
  // Text without a match comes back unchanged.
  return std::regex_replace(s, std::regex("(\\*        Compiled )[A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}"),
                            "$1Mmm dd yyyy, hh:mm:ss");
}

// Builds a palette image from row-major indices: index i goes to column i % w and row i / w, so
// idx needs at least w * h entries. The caller owns the result and must release it with
// IMAGE_Delete.
IMAGE_DATA* Palette(int w, int h, const std::vector<COLOR>& pal, const std::vector<int>& idx) {
  IMAGE_DATA* img = IMAGE_Create(w, h, uint32_t(pal.size()));
  for (size_t i = 0; i < pal.size(); i++) IMAGE_SetPalEntry(img, unsigned(i), pal[i]);
  for (int i = 0; i < w * h; i++) IMAGE_SetPixel(img, i % w, i / w, uint32_t(idx[size_t(i)]));
  return img;
}

// Builds an image without a palette (0 colours) from row-major pixels. A COLOR has red in the low
// byte and transparency in the top byte, so 0x80112233 is red 0x33, green 0x22, blue 0x11, half
// transparent. The caller deletes the image.
IMAGE_DATA* TrueColor(int w, int h, const std::vector<COLOR>& px, bool alpha) {
  IMAGE_DATA* img = IMAGE_Create(w, h, 0);
  for (int i = 0; i < w * h; i++) IMAGE_SetPixel(img, i % w, i / w, px[size_t(i)]);
  img->HasAlpha = alpha;
  return img;
}

/* Image from ImageMagick's pixels: true colour (transparency = 255 - alpha) or, with
   palette, the distinct colours in order of appearance. */
IMAGE_DATA* FromRgba(const Rgba& m, bool palette, bool alpha) {
  if (!palette) {
    IMAGE_DATA* img = IMAGE_Create(m.width, m.height, 0);
    for (int y = 0; y < m.height; y++)
      for (int x = 0; x < m.width; x++) {
        uint32_t v = m.At(x, y);
        // The colour bytes have the same order on both sides; only the top byte is turned round.
        // Alpha 0x40 becomes transparency 0xBF, so 0x40112233 is stored as 0xBF112233.
        IMAGE_SetPixel(img, x, y, (v & 0xFFFFFF) | (255 - (v >> 24)) << 24);
      }
    img->HasAlpha = alpha;
    return img;
  }
  // Two passes are needed: the image can only be created once the number of distinct colours is
  // known. Alpha is masked off first, so pixels that differ only in alpha share one entry.
  std::map<uint32_t, int> index;
  std::vector<COLOR> pal;
  for (int y = 0; y < m.height; y++)
    for (int x = 0; x < m.width; x++) {
      uint32_t c = m.At(x, y) & 0xFFFFFF;
      // The size is read before the push, so the first colour gets index 0 and each new colour
      // gets the position it is about to take in pal.
      if (!index.count(c)) index[c] = int(pal.size()), pal.push_back(c);
    }
  // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and can't be used in
  // a function that returns a pointer.
  EXPECT_LE(pal.size(), 256u);
  IMAGE_DATA* img = IMAGE_Create(m.width, m.height, uint32_t(pal.size()));
  for (size_t i = 0; i < pal.size(); i++) IMAGE_SetPalEntry(img, unsigned(i), pal[i]);
  for (int y = 0; y < m.height; y++)
    for (int x = 0; x < m.width; x++) IMAGE_SetPixel(img, x, y, uint32_t(index[m.At(x, y) & 0xFFFFFF]));
  return img;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t a = 0;
  // Splits at CR LF only, so a bare LF stays inside its line. Empty lines in the middle are kept,
  // but text that ends in CR LF gives no empty last element.
  for (size_t e; (e = text.find("\r\n", a)) != std::string::npos; a = e + 2) out.push_back(text.substr(a, e - a));
  if (a < text.size()) out.push_back(text.substr(a));
  return out;
}

}  // namespace

/* ---- identifiers ------------------------------------------------------------------------ */

TEST(CsrcIdentifier, NamesFromFileNames) {
  struct Case { const char* file; const char* id; };
  const Case cases[] = {
    {"my-logo (2).c", "mylogo2"},
    {"/some/dir/logo.c", "logo"},
    {"a.b.c", "ab"},
    {"_Under_score9.h", "_Under_score9"},
    {"noext", "noext"},
    {"\xC3\xA4pfel.c", "pfel"},
  };
  // The expected names show the rule: directories and the last extension go, then all but ASCII
  // letters, digits and underscores is dropped. In "a.b.c" only ".c" is the extension, which
  // leaves "a.b" and then "ab"; both UTF-8 bytes of the umlaut disappear.
  for (const Case& c : cases) {
    char buf[260] = {};
    ASSERT_EQ(CSRC_MakeIdentifier(c.file, buf, sizeof(buf)), 0) << c.file;
    EXPECT_STREQ(buf, c.id) << c.file;
  }
  // Five bytes leave room for four characters and the terminator. Cutting the name short still
  // counts as success.
  char small[5];
  ASSERT_EQ(CSRC_MakeIdentifier("abcdefgh.c", small, sizeof(small)), 0);
  EXPECT_STREQ(small, "abcd");
}

TEST(CsrcIdentifier, RejectedNamesWriteNothing) {
  TempDir dir;
  // The image suits FORMAT 1, so the name is the only reason left for a refusal.
  IMAGE_DATA* img = Palette(1, 1, {0, 0xFFFFFF}, {1});
  // Cut to exactly 260 characters, which with the terminator is one more than a 260-byte buffer
  // holds.
  const std::string tooLong = (dir.path() / std::string(260, 'a')).string().substr(0, 260);
  for (const std::string& name : {std::string("--- ().c"), std::string(".c"), tooLong}) {
    char buf[260];
    EXPECT_EQ(CSRC_MakeIdentifier(name.c_str(), buf, sizeof(buf)), 1) << name;
    fs::path out = dir / "out.c";
    // The stream is opened under a harmless name and the rejected one is passed only as text, so
    // the result comes from the name check and not from the file system.
    FILE* f = std::fopen(out.c_str(), "wb");
    SAVE_REQUEST req{SAVE_TYPE_C, 1, 0, 0};
    EXPECT_EQ(CSRC_Write(f, &req, img, name.c_str()), 1);
    std::fclose(f);
    // Checked after fclose, since buffered output would not show in the file size before that.
    EXPECT_EQ(fs::file_size(out), 0u) << name;
  }
  IMAGE_Delete(img);
}

/* ---- golden texts ------------------------------------------------------------------------ */

struct GoldenCase {
  const char* name;  /* file in tests/data/csrc */
  // Differs from the golden's name where the identifier rule is under test: "my-logo (2).c" must
  // give the text stored as mylogo2.c.
  const char* out;   /* output file name */
  int format;
  int noPalette;
  int useArgb;
  // A function and not an image, so that building the static table creates no images. Each call
  // returns a new one, which the test deletes.
  IMAGE_DATA* (*make)();
};

static const GoldenCase kGolden[] = {
  /* 10 x 1, two colours, all index 1: "XXXXXXXX, XX______", BytesPerLine 2. */
  {"mylogo2.c", "my-logo (2).c", 1, 0, 0, [] { return Palette(10, 1, {0x000000, 0xFFFFFF}, std::vector<int>(10, 1)); }},
  /* Five colours: colour lines of 4 and 1, NOPALETTE wraps them in #if 0, NULL pointer. */
  {"pal5.c", "pal5.c", 4, 1, 0,
   [] { return Palette(3, 2, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456}, {0, 1, 2, 3, 4, 0}); }},
  /* Indices 1, 2, 3, 3, 3, 3 in RLE8: literal block of 2, run of 4; colours in ARGB digits. */
  {"rle8.c", "rle8.c", 7, 0, 1, [] { return Palette(6, 1, {0, 0x111111, 0x222222, 0x333333}, {1, 2, 3, 3, 3, 3}); }},
  /* RLE4 with a transparent palette: odd literal, run across the row end. */
  {"rle4.c", "rle4.c", 6, 0, 0,
   [] {
     // Row 0 is 1, 2, 1, 0 and row 1 is 0, 0, 0, 2. The run of four zeros therefore starts at the
     // last pixel of row 0 and ends at the third of row 1.
     IMAGE_DATA* img = Palette(4, 2, {0x00FF00, 0x0000FF, 0xFF0000}, {1, 2, 1, 0, 0, 0, 0, 2});
     img->HasTrans = 1;
     return img;
   }},
  /* Pure red in 565: 0x001F; white and a blue. */
  {"red565.c", "red565.c", 8, 0, 0, [] { return TrueColor(3, 1, {0x0000FF, 0xFFFFFF, 0xFF0000}, false); }},
  /* RLE16 of M565: red is 0xF800. */
  {"rlem16.c", "rlem16.c", 13, 0, 0, [] { return TrueColor(5, 1, {0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00, 0x102030}, false); }},
  /* Both 32-bit variants, one half-transparent pixel. */
  {"both.c", "both.c", 99, 0, 0, [] { return TrueColor(2, 1, {0x80112233, 0x00FFFFFF}, true); }},
  /* Transparency + 565 and 24 bpp. */
  {"a565.c", "a565.c", 27, 0, 0, [] { return TrueColor(2, 1, {0xFF0000FF, 0x4000FF00}, true); }},
  {"rgb24.c", "rgb24.c", 17, 0, 0, [] { return TrueColor(2, 1, {0x332211, 0xCCBBAA}, false); }},
};

class CsrcGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CsrcGolden, TextMatches) {
  const GoldenCase& c = GetParam();
  ArgbScope argb(uint32_t(c.useArgb));
  TempDir dir;
  IMAGE_DATA* img = c.make();
  fs::path out = dir / c.out;
  ASSERT_EQ(WriteC(img, c.format, c.noPalette, out), 0);
  IMAGE_Delete(img);
  std::string got = MaskCompiled(ReadText(out));
  fs::path golden = Source(std::string("pictor/tests/data/csrc/") + c.name);
  // With this variable set, even to an empty value, the golden is overwritten before it is
  // compared, so the comparison then says nothing about correctness. The compile step below still
  // does.
  if (std::getenv("NUVEL_UPDATE_GOLDEN")) WriteText(golden, got);
  EXPECT_EQ(got, ReadText(golden)) << "golden " << golden;
  bool ok = false;
  std::string log = CompileC({out}, {}, &ok);
  EXPECT_TRUE(ok) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, CsrcGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in a parameter
                           // name, so the name is cut at the dot: "pal5.c" runs as pal5.
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

/* ---- single rules ------------------------------------------------------------------------ */

TEST(CsrcText, LongRunIsChunkedAt254) {
  TempDir dir;
  IMAGE_DATA* img = Palette(300, 1, {0, 0xFFFFFF}, std::vector<int>(300, 1));
  ASSERT_EQ(WriteC(img, 7, 0, dir / "run.c"), 0);
  IMAGE_Delete(img);
  std::string t = ReadText(dir / "run.c");
  // 300 pixels split into 254 + 46, which gives two pairs of count and index. Those are the 4
  // bytes in the closing comment; the final 0 is not counted.
  EXPECT_NE(t.find("  /* RLE: 300 Pixels @ 000,000 */ 254, 0x01, 46, 0x01, \r\n  0\r\n};  // 4 bytes for 300 pixels\r\n"),
            std::string::npos);
}

TEST(CsrcText, LinesWrapAt254AndEndWithCrLf) {
  TempDir dir;
  /* 200 pixels of alternating colours: rows far longer than a line, and literal blocks. */
  std::vector<COLOR> px;
  for (int i = 0; i < 400; i++) px.push_back(i % 2 ? 0xFFFFFF : COLOR(i * 0x010203));
  IMAGE_DATA* img = TrueColor(200, 2, px, false);
  for (int format : {8, 17, 12, 27}) {
    fs::path out = dir / ("wrap" + std::to_string(format) + ".c");
    ASSERT_EQ(WriteC(img, format, 0, out), 0);
    std::string t = ReadText(out);
    // The first LF must be the second half of the first CR LF. The pattern on the next line needs
    // a character before the LF, so it could not see one at the very start of the text.
    EXPECT_EQ(t.find('\n'), t.find("\r\n") + 1);
    EXPECT_EQ(std::regex_search(t, std::regex("[^\\r]\\n")), false) << "bare LF in " << format;
    size_t wrapped = 0;
    /* Pixel tokens of the uncompressed formats: ", " and the pixel text. */
    const size_t token = format == 8 ? 8 : format == 17 ? 18 : format == 27 ? 16 : 0;
    const std::vector<std::string> lines = Lines(t);
    for (size_t i = 0; i < lines.size(); i++) {
      const std::string& line = lines[i];
      /* 254 characters of tokens plus a row terminator. */
      EXPECT_LE(line.size(), 255u) << format << ": " << line.substr(0, 40);
      // Eight leading spaces mark a continuation line. The count is checked after the loop, so
      // that a text that wraps nowhere can't pass unnoticed.
      if (line.rfind("        ", 0) == 0) wrapped++;
      /* A line is broken only when the next token would not fit any more. */
      if (token && i + 1 < lines.size() && lines[i + 1].rfind("        ", 0) == 0) {
        // A FORMAT 8 token such as ", 0x001F" has 8 characters. A break after 247 is right, as 247
        // + 8 = 255 passes the limit; a break after 246 fails, as 254 would still have fitted.
        // FORMAT 12 is compressed and has token 0, which skips this check.
        EXPECT_GT(line.size() + token, 254u) << format << ": line " << i;
      }
    }
    EXPECT_GT(wrapped, 0u) << format;
  }
  IMAGE_Delete(img);
}

TEST(CsrcText, LongIdentifierStretchesTheSourceLine) {
  TempDir dir;
  IMAGE_DATA* img = Palette(1, 1, {0, 0xFFFFFF}, {0});
  std::string id(70, 'a');
  ASSERT_EQ(WriteC(img, 1, 0, dir / (id + ".c")), 0);
  IMAGE_Delete(img);
  std::string t = ReadText(dir / (id + ".c"));
  EXPECT_NE(t.find("\r\n* Source file: " + id + "*\r\n"), std::string::npos);
  for (const std::string& line : Lines(t.substr(0, t.find("*/"))))
    if (line.find("Source file") == std::string::npos && line != "*") {
      EXPECT_EQ(line.size(), 70u) << line;
    }
}

TEST(CsrcText, FormatMustFitTheImage) {
  TempDir dir;
  IMAGE_DATA* tc = TrueColor(2, 1, {0, 0}, false);
  IMAGE_DATA* pal16 = Palette(2, 1, std::vector<COLOR>(16, 0), {0, 15});
  struct Case { IMAGE_DATA* img; int format; int result; };
  // True colour is refused by the palette FORMATs 4 and 7, and 16 colours are refused by 1, 2, 3
  // and 14 but taken by 4 and 6. FORMAT 0 is accepted for both images.
  const Case cases[] = {{tc, 4, 1}, {tc, 7, 1}, {pal16, 1, 1}, {pal16, 2, 1}, {pal16, 3, 1},
                        {pal16, 14, 1}, {pal16, 4, 0}, {pal16, 6, 0}, {pal16, 0, 0}, {tc, 0, 0}};
  for (const Case& c : cases) {
    fs::path out = dir / "f.c";
    EXPECT_EQ(WriteC(c.img, c.format, 0, out), c.result) << c.format;
    // A refusal must come before the first byte is written. The cases share one file, but opening
    // it with "wb" empties it, so nothing from an earlier accepted case remains.
    if (c.result) {
      EXPECT_EQ(fs::file_size(out), 0u) << c.format;
    }
  }
  IMAGE_Delete(tc);
  IMAGE_Delete(pal16);
  /* GUI_BITMAP holds 16-bit sizes: 16384 pixels of FORMAT 16 need 65536 bytes per line. */
  IMAGE_DATA* wide = IMAGE_Create(16384, 1, 0);
  EXPECT_EQ(WriteC(wide, 16, 0, dir / "wide.c"), 1);
  EXPECT_EQ(fs::file_size(dir / "wide.c"), 0u);
  // The same width passes at two bytes per pixel: 16384 * 2 = 32768 fits in 16 bits.
  EXPECT_EQ(WriteC(wide, 8, 0, dir / "wide.c"), 0);
  IMAGE_Delete(wide);
}

/* A palette image in a true-colour FORMAT is written through its palette colours, index 0
   fully transparent when the palette has transparency. */
TEST(CsrcText, PaletteImageInTrueColourFormat) {
  TempDir dir;
  IMAGE_DATA* img = Palette(3, 1, {0x0000FF, 0x00FF00, 0xFF0000}, {0, 1, 2});
  img->HasTrans = 1;
  struct Case { int format; std::vector<csrcdec::Pixel> want; };
  // Wanted values are red, green, blue and transparency at the FORMAT's own precision, so full red
  // is 31 in 27 and 255 in 15. FORMAT 18 stores transparency alone and its colours decode as 0.
  const Case cases[] = {
    {18, {{0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {27, {{31, 0, 0, 255}, {0, 63, 0, 0}, {0, 0, 31, 0}}},
    {15, {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 0}}},
  };
  for (const Case& c : cases) {
    fs::path out = dir / "p.c";
    ASSERT_EQ(WriteC(img, c.format, 0, out), 0);
    csrcdec::Bitmap bm;
    std::string err;
    ASSERT_TRUE(csrcdec::Decode(ReadText(out), 0, &bm, &err)) << err;
    EXPECT_FALSE(bm.hasPalette);
    ASSERT_EQ(bm.pixels.size(), 3u);
    for (size_t i = 0; i < 3; i++) EXPECT_TRUE(bm.pixels[i] == c.want[i]) << c.format << " pixel " << i;
  }
  IMAGE_Delete(img);
}

TEST(CsrcText, FailedWriteIsReported) {
  // /dev/full opens normally but refuses the data with a disk-full error when stdio flushes. The
  // 4096 pixels make far more text than a usual stdio buffer holds, so the error arises while the
  // writer is still running.
  FILE* f = std::fopen("/dev/full", "wb");
  if (!f) GTEST_SKIP() << "/dev/full not available";
  IMAGE_DATA* img = TrueColor(64, 64, std::vector<COLOR>(64 * 64, 0x123456), false);
  SAVE_REQUEST req{SAVE_TYPE_C, 8, 0, 0};
  EXPECT_EQ(CSRC_Write(f, &req, img, "full.c"), 1);
  std::fclose(f);
  IMAGE_Delete(img);
}

/* ---- every FORMAT: compiles, and decodes to ImageMagick's pixels ------------------------ */

struct RoundTrip {
  int format;
  const char* source;  /* corpus file */
  // Also set for FORMATs 8 and 15 at the end of the table, where a palette image has to come out
  // as plain pixels.
  bool palette;        /* build a palette image */
  bool alpha;          /* HasAlpha of the image */
};

static const RoundTrip kRoundTrips[] = {
  {1, "bmpsuite/g/pal1.bmp", true, false},   {2, "pngsuite/basn3p02.png", true, false},
  {4, "bmpsuite/g/pal4.bmp", true, false},   {5, "bmpsuite/g/pal8.bmp", true, false},
  {6, "bmpsuite/g/pal4.bmp", true, false},   {7, "bmpsuite/g/pal8.bmp", true, false},
  {8, "bmpsuite/g/rgb24.bmp", false, false},  {9, "bmpsuite/g/rgb24.bmp", false, false},
  {10, "bmpsuite/g/rgb24.bmp", false, false}, {11, "bmpsuite/g/rgb24.bmp", false, false},
  {12, "bmpsuite/g/rgb24.bmp", false, false}, {13, "bmpsuite/g/rgb24.bmp", false, false},
  {15, "pngsuite/basn6a08.png", false, true}, {16, "pngsuite/basn6a08.png", false, true},
  {16, "bmpsuite/g/rgb24.bmp", false, false}, {17, "bmpsuite/g/rgb24.bmp", false, false},
  {18, "pngsuite/basn6a08.png", false, true}, {19, "bmpsuite/g/rgb24.bmp", false, false},
  {20, "bmpsuite/g/rgb24.bmp", false, false}, {21, "bmpsuite/g/rgb24.bmp", false, false},
  {22, "bmpsuite/g/rgb24.bmp", false, false}, {23, "bmpsuite/g/rgb24.bmp", false, false},
  {24, "bmpsuite/g/rgb24.bmp", false, false}, {25, "pngsuite/basn6a08.png", false, true},
  {26, "pngsuite/basn6a08.png", false, true}, {27, "pngsuite/basn6a08.png", false, true},
  {28, "pngsuite/basn6a08.png", false, true}, {29, "pngsuite/basn6a08.png", false, true},
  {29, "bmpsuite/g/rgb24.bmp", false, false}, {99, "pngsuite/basn6a08.png", false, true},
  {8, "bmpsuite/g/pal8.bmp", true, false},   {15, "bmpsuite/g/pal4.bmp", true, false},
};

/* Channel precision per FORMAT (red, green, blue bits) from the catalogue's encodings. */
static void Precision(int format, int* r, int* g, int* b) {
  *r = *g = *b = 8;
  // FORMATs not listed keep 8 bits per channel. That includes 18, for which the decoder must
  // report 8 as well although it holds no colour.
  switch (format) {
    case 8: case 9: case 12: case 13: case 27: case 28: *r = 5, *g = 6, *b = 5; break;
    case 10: case 11: case 25: case 26: *r = *g = *b = 5; break;
    case 19: case 20: case 21: case 22: case 23: case 24: *r = *g = *b = 4; break;
  }
}

static unsigned Quant(unsigned v, int bits) {
  switch (bits) {
    case 4: return (v + 8) / 17;
    // Rounds to the nearest step, with one value that depends on the 128: 37 * 31 + 128 = 1275 is
    // exactly 5 * 255 and gives 5, while an offset of 127 would give 4.
    case 5: return (v * 31 + 128) / 255;
    case 6: return (v * 63 + 127) / 255;
    default: return v;
  }
}

class CsrcRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CsrcRoundTrip, CompilesAndDecodesToTheSourcePixels) {
  const RoundTrip& c = GetParam();
  Rgba m;
  ASSERT_TRUE(MagickRead(Corpus(c.source), &m)) << c.source;
  IMAGE_DATA* img = FromRgba(m, c.palette, c.alpha);
  ASSERT_NE(img, nullptr);
  TempDir dir;
  fs::path out = dir / "bitmap.c";
  ASSERT_EQ(WriteC(img, c.format, 0, out), 0);
  // Copied because the image is deleted before the decoded palette is compared.
  const uint32_t numColors = img->NumColors;
  IMAGE_Delete(img);
  const std::string text = ReadText(out);

  /* Compiles in both colour orders. */
  fs::path argb = dir / "argb.c";
  // Includes the same written file with the macro defined, so one text is compiled through both
  // sides of its colour-order switch.
  WriteText(argb, "#define GUI_USE_ARGB 1\n#include \"bitmap.c\"\n");
  bool ok = false;
  std::string log = CompileC({out, argb}, {}, &ok);
  ASSERT_TRUE(ok) << log;

  for (int useArgb = 0; useArgb <= 1; useArgb++) {
    csrcdec::Bitmap bm;
    std::string err;
    ASSERT_TRUE(csrcdec::Decode(text, useArgb, &bm, &err)) << err;
    EXPECT_EQ(bm.id, "bitmap");
    ASSERT_EQ(bm.xSize, m.width);
    ASSERT_EQ(bm.ySize, m.height);
    const size_t n = size_t(m.width) * size_t(m.height);
    // These three methods say "bytes for" in the closing comment and the other run-length methods
    // just "for". They must be tested first, because the prefix test below would match them too.
    // The byte count comes from the decoder, which makes this a check of the writer's own figure.
    if (bm.method == "GUI_DRAW_RLE4" || bm.method == "GUI_DRAW_RLE8" || bm.method == "GUI_DRAW_RLEALPHA") {
      EXPECT_NE(text.find("};  // " + std::to_string(bm.rleBytes) + " bytes for " + std::to_string(n) + " pixels"),
                std::string::npos);
    } else if (bm.method.rfind("GUI_DRAW_RLE", 0) == 0) {
      EXPECT_NE(text.find("};  // " + std::to_string(bm.rleBytes) + " for " + std::to_string(n) + " pixels"),
                std::string::npos);
    }
    if (bm.hasPalette) {
      ASSERT_EQ(bm.numEntries, int(numColors));
      ASSERT_EQ(bm.indices.size(), n);
      for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++) {
          unsigned i = bm.indices[size_t(y) * m.width + x];
          // Stops the test before an index outside the palette is used to read colors.
          ASSERT_LT(i, bm.colors.size());
          uint32_t col = bm.colors[i];
          // ARGB has red and blue swapped and an opaque top byte: 0xFF112233 becomes 0x332211. In
          // the other order col is compared whole, so its top byte must be 0.
          uint32_t rgb = useArgb ? ((col >> 16 & 0xFF) | (col & 0xFF00) | (col & 0xFF) << 16) : col;
          if (useArgb) {
            EXPECT_EQ(col >> 24, 0xFFu);
          }
          ASSERT_EQ(rgb, m.At(x, y) & 0xFFFFFF) << "pixel " << x << "," << y << " argb " << useArgb;
        }
      continue;
    }
    ASSERT_EQ(bm.pixels.size(), n);
    int rb, gb, bb;
    Precision(c.format, &rb, &gb, &bb);
    EXPECT_EQ(bm.rBits, rb);
    EXPECT_EQ(bm.gBits, gb);
    EXPECT_EQ(bm.bBits, bb);
    for (int y = 0; y < m.height; y++)
      for (int x = 0; x < m.width; x++) {
        uint32_t v = m.At(x, y);
        csrcdec::Pixel want;
        // Without alpha in the image the wanted transparency is 0, whatever the source file holds.
        const unsigned t = c.alpha ? 255 - (v >> 24) : 0;
        if (c.format == 18) {
          want.t = t;
        } else {
          want.r = Quant(v & 0xFF, rb), want.g = Quant(v >> 8 & 0xFF, gb), want.b = Quant(v >> 16 & 0xFF, bb);
          // A FORMAT without transparency keeps the default of Pixel here, even if the source
          // pixel is partly transparent.
          if (bm.alpha) want.t = t;
        }
        const csrcdec::Pixel& got = bm.pixels[size_t(y) * m.width + x];
        ASSERT_TRUE(got == want) << "pixel " << x << "," << y << " got " << got.r << " " << got.g << " " << got.b << " "
                                 << got.t << " want " << want.r << " " << want.g << " " << want.b << " " << want.t;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CsrcRoundTrip, ::testing::ValuesIn(kRoundTrips), [](const auto& info) {
  // FORMAT and source together keep the names unique, which gtest requires: 16 occurs twice, as
  // F16_basn6a08 and F16_rgb24.
  std::string s = "F" + std::to_string(info.param.format) + "_" + fs::path(info.param.source).stem().string();
  for (char& ch : s)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
});
