// Streamed bitmaps: byte-exact small cases, and every FORMAT decoded back by an independent
// reader written from the header table and encodings.
#include "STREAM.h"

#include "SETTINGS.h"
#include "support/STREAM_Reader.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// What one call of STREAM_Write left behind: its return value (0 is expected on success, 1 on
// refusal), the bytes in the file and the text sent to stderr.
struct Written {
  int Result;
  Bytes Data;
  std::string Messages;
};

// Runs the writer on a temporary file and reads the result back. The size comes from ftell(), so
// the writer has to leave the file position at the end of its output. The stderr capture is closed
// before any EXPECT runs, so Messages holds just what the writer printed.
Written Write(IMAGE_DATA* p, int Format, int NoPalette = 0, int BigEndian = 0) {
  FILE* f = std::tmpfile();
  SAVE_REQUEST r{SAVE_TYPE_STREAM, Format, NoPalette, 0};
  testing::internal::CaptureStderr();
  Written w;
  w.Result = STREAM_Write(f, &r, p, BigEndian);
  w.Messages = testing::internal::GetCapturedStderr();
  long n = std::ftell(f);
  std::rewind(f);
  // ftell() returns -1 on failure; that and an untouched file both become an empty Data.
  w.Data.resize(size_t(n > 0 ? n : 0));
  if (n > 0) {
    EXPECT_EQ(std::fread(w.Data.data(), 1, w.Data.size(), f), w.Data.size());
  }
  std::fclose(f);
  return w;
}

/* The bytes after the header (and Skip more). */
Bytes Body(const Written& w, size_t Skip = 0) {
  // Output too short for header and Skip gives an empty vector, so a failed write shows as a plain
  // mismatch and not as an invalid iterator range. Skip is the palette size at 4 bytes per entry,
  // for example 64 for 16 colours.
  if (w.Data.size() < 16 + Skip) return {};
  return Bytes(w.Data.begin() + long(16 + Skip), w.Data.end());
}

// Eight 16-bit fields, each low byte first, make 16 bytes; 0x4D42 therefore appears as 0x42, 0x4D.
Bytes Header(unsigned code, unsigned w, unsigned h, unsigned bpl, unsigned bpp, unsigned n, unsigned trans) {
  Bytes b;
  for (unsigned v : {0x4D42u, code, w, h, bpl, bpp, n, trans}) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  return b;
}

// px runs row by row and must hold at least w * h indices. The caller owns the image and has to
// call IMAGE_Delete.
IMAGE_DATA* Indices(int w, int h, unsigned colors, const std::vector<int>& px) {
  IMAGE_DATA* p = IMAGE_Create(w, h, colors);
  for (int i = 0; i < w * h; i++) IMAGE_SetPixel(p, i % w, i / w, uint32_t(px[size_t(i)]));
  return p;
}

// Remembers the setting when constructed and puts it back at scope exit, also when an ASSERT
// leaves the test early. It must be declared before the setting is changed.
struct ArgbGuard {
  uint32_t saved = SETTINGS.UseARGB;
  ~ArgbGuard() { SETTINGS.UseARGB = saved; }
};

}  // namespace

TEST(Stream, TenByThreeInTwoBitsWithAndWithoutPalette) {
  ArgbGuard g;
  SETTINGS.UseARGB = 0;
  std::vector<int> px;
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 10; x++) px.push_back((x + y) % 4);
  IMAGE_DATA* p = Indices(10, 3, 4, px);
  // The entries are chosen so that byte order and transparency both show: 0x00112233 has three
  // different colour bytes, and entry 1 is half transparent.
  IMAGE_SetPalEntry(p, 0, 0x00112233);
  IMAGE_SetPalEntry(p, 1, 0x80FFFFFF);
  IMAGE_SetPalEntry(p, 2, 0x000000FF);
  IMAGE_SetPalEntry(p, 3, 0xFF000000);
  p->HasTrans = 1;

  // A row of 10 pixels at 2 bits takes 20 bits, rounded up to 3 bytes. FORMAT 2 is expected under
  // the code 100 in the header.
  Bytes expect = Header(100, 10, 3, 3, 2, 4, 1);
  Bytes pal = {0x33, 0x22, 0x11, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
  // Rows 0,1,2,3,0,1,2,3,0,1 / 1,2,3,0,... / 2,3,0,1,... packed four per byte, first pixel high.
  Bytes pixels = {0x1B, 0x1B, 0x10, 0x6C, 0x6C, 0x60, 0xB1, 0xB1, 0xB0};
  Bytes full = expect;
  full.insert(full.end(), pal.begin(), pal.end());
  full.insert(full.end(), pixels.begin(), pixels.end());
  Written w = Write(p, 2);
  EXPECT_EQ(w.Result, 0);
  EXPECT_EQ(w.Data, full);

  // Without the palette the colour count becomes 0 and the pixels follow the header directly,
  // while the transparency field stays 1.
  Bytes bare = Header(100, 10, 3, 3, 2, 0, 1);
  bare.insert(bare.end(), pixels.begin(), pixels.end());
  w = Write(p, 2, 1);
  EXPECT_EQ(w.Result, 0);
  EXPECT_EQ(w.Data, bare);

  // ARGB palette order: 0xAARRGGBB with AA = 255 - transparency.
  SETTINGS.UseARGB = 1;
  w = Write(p, 2);
  // Entry 0 becomes 0xFF332211, which is 11 22 33 FF with the low byte first. Entry 1 has
  // transparency 0x80, so its alpha is 255 - 128 = 0x7F.
  Bytes argb = {0x11, 0x22, 0x33, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(w.Data.begin() + 16, w.Data.begin() + 32), argb);
  IMAGE_Delete(p);
}

TEST(Stream, RunLengthEncodingsHandWorked) {
  // data is what follows header and palette. A run is a count and a value; a literal block is 0, a
  // count and the values. In 4-bit literals two pixels share a byte, first pixel high, and an odd
  // count leaves the last low nibble 0: 1, 2, 3 become 0x12, 0x30.
  struct Case {
    const char* name;
    int format, w, h;
    std::vector<int> px;
    Bytes data;
  } cases[] = {
      {"literal 2 then run 4", 7, 6, 1, {1, 2, 3, 3, 3, 3}, {0, 2, 1, 2, 4, 3}},
      {"single pixel as run of 1", 7, 5, 1, {5, 7, 7, 7, 7}, {1, 5, 4, 7}},
      {"run of 3 inside a literal stays literal", 7, 5, 1, {1, 2, 2, 2, 1}, {0, 5, 1, 2, 2, 2, 1}},
      {"runs cross rows", 7, 3, 2, {4, 4, 4, 4, 4, 4}, {6, 4}},
      {"4-bit odd literal", 6, 7, 1, {1, 2, 3, 4, 4, 4, 4}, {0, 3, 0x12, 0x30, 4, 4}},
      {"4-bit even literal", 6, 2, 1, {15, 1}, {0, 2, 0xF1}},
  };
  for (auto& c : cases) {
    IMAGE_DATA* p = Indices(c.w, c.h, 16, c.px);
    Written w = Write(p, c.format);
    ASSERT_EQ(w.Result, 0) << c.name;
    // Each image is created with 16 colours, so 64 palette bytes come before the data.
    EXPECT_EQ(Body(w, 64), c.data) << c.name;
    IMAGE_Delete(p);
  }
  // 300 pixels without runs: literal blocks of 255 and 45.
  IMAGE_DATA* l = IMAGE_Create(300, 1, 8);
  // With x % 7 two neighbours always differ, so no run can form.
  for (int x = 0; x < 300; x++) IMAGE_SetPixel(l, x, 0, uint32_t(x % 7));
  Bytes lit = Body(Write(l, 7), 32);
  // The two blocks hold 255 + 45 = 300 values and each has two leading bytes, 0 and the count. The
  // second block thus starts at index 2 + 255 = 257.
  ASSERT_EQ(lit.size(), 2 + 255 + 2 + 45u);
  EXPECT_EQ(lit[0], 0);
  EXPECT_EQ(lit[1], 255);
  EXPECT_EQ(lit[2 + 254], 254 % 7);
  EXPECT_EQ(lit[257], 0);
  EXPECT_EQ(lit[258], 45);
  EXPECT_EQ(lit[259], 255 % 7);
  IMAGE_Delete(l);

  // 300 equal pixels: chunks of 254 and 46.
  IMAGE_DATA* p = IMAGE_Create(300, 1, 2);
  for (int x = 0; x < 300; x++) IMAGE_SetPixel(p, x, 0, 1);
  Written w = Write(p, 7);
  // 254 + 46 = 300. A run stops at 254 although a literal block may hold 255. The two-entry
  // palette takes the skipped 8 bytes.
  EXPECT_EQ(Body(w, 8), (Bytes{254, 1, 46, 1}));
  IMAGE_Delete(p);

  // RLE16: pure red is 0x001F in 565 and 0xF800 in M565; RLE32 chunks are count, R, G, B, T.
  IMAGE_DATA* t = IMAGE_Create(4, 1, 0);
  // Three equal pixels and one different pixel give a run of 3 and a run of 1 in each of the
  // formats below.
  for (int x = 0; x < 3; x++) IMAGE_SetPixel(t, x, 0, 0x000000FF);
  IMAGE_SetPixel(t, 3, 0, 0x40302010);
  // 0x40302010: red 0x10 -> 2, green 0x20 -> 8 (6 bits), blue 0x30 -> 6; 565 0x3102, M565 0x1106.
  EXPECT_EQ(Body(Write(t, 12)), (Bytes{3, 0x1F, 0x00, 1, 0x02, 0x31}));
  EXPECT_EQ(Body(Write(t, 13)), (Bytes{3, 0x00, 0xF8, 1, 0x06, 0x11}));
  EXPECT_EQ(Body(Write(t, 15)), (Bytes{3, 0xFF, 0, 0, 0, 1, 0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(Body(Write(t, 18)), (Bytes{3, 0, 1, 0x40}));
  IMAGE_Delete(t);
}

TEST(Stream, HeaderFieldsAndFormatCodes) {
  IMAGE_DATA* t = IMAGE_Create(5, 2, 0);
  // Bytes per line follow from the width of 5, for example 3 x 5 = 15 at 24 bits. FORMAT 12 is
  // run-length coded and expects 0 there, while FORMAT 15, also run-length coded, expects 4 x 5 =
  // 20.
  struct { int format; Bytes header; } cases[] = {
      {12, Header(12, 5, 2, 0, 16, 0, 0)}, {15, Header(15, 5, 2, 20, 32, 0, 0)},
      {17, Header(17, 5, 2, 15, 24, 0, 0)}, {25, Header(25, 5, 2, 15, 24, 0, 0)},
      {29, Header(29, 5, 2, 20, 32, 0, 0)}, {19, Header(19, 5, 2, 10, 16, 0, 0)},
  };
  for (auto& c : cases) {
    Written w = Write(t, c.format);
    ASSERT_GE(w.Data.size(), 16u);
    EXPECT_EQ(Bytes(w.Data.begin(), w.Data.begin() + 16), c.header) << c.format;
  }
  IMAGE_Delete(t);
  // The HasTrans field is the image's flag also when its colours are written as 565 values.
  IMAGE_DATA* p = Indices(3, 1, 2, {0, 1, 0});
  p->HasTrans = 1;
  Written w = Write(p, 8);
  ASSERT_GE(w.Data.size(), 16u);
  // The indices are resolved to 16-bit values, so the line has 2 x 3 = 6 bytes and the colour
  // count is 0.
  EXPECT_EQ(Bytes(w.Data.begin(), w.Data.begin() + 16), Header(8, 3, 1, 6, 16, 0, 1));
  IMAGE_Delete(p);
}

TEST(Stream, EveryFormatDecodesBackToItsPixels) {
  // A true-colour image with runs, literals, partial transparency and full transparency.
  const int W = 37, H = 9;
  IMAGE_DATA* t = IMAGE_Create(W, H, 0);
  t->HasAlpha = 1;
  // The fixed seed makes the picture the same on each run, so a failing pixel can be reproduced.
  uint32_t seed = 12345;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      seed = seed * 1103515245 + 12345;
      // Where (x / 7 + y) % 3 is 0, a block of seven columns shares one colour and forms a run.
      // Elsewhere the shift by 3 keeps the transparency at 0x1F or below.
      uint32_t c = (x / 7 + y) % 3 == 0 ? 0x2080C0F0u : seed >> 3;
      // Column 5 becomes fully transparent. It also interrupts the runs in columns 0 to 6, so they
      // are split into pieces.
      if (x == 5) c |= 0xFF000000u;
      IMAGE_SetPixel(t, x, y, c);
    }
  // These round to the nearest step of the smaller range and do not truncate: 0x10 gives (16 * 31
  // + 128) / 255 = 2.
  auto q5 = [](unsigned v) { return (v * 31 + 128) / 255; };
  auto q6 = [](unsigned v) { return (v * 63 + 127) / 255; };
  auto q4 = [](unsigned v) { return (v + 8) / 17; };
  for (int f : {8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
    Written w = Write(t, f);
    ASSERT_EQ(w.Result, 0) << f;
    streamreader::Stream s;
    ASSERT_EQ(streamreader::Decode(w.Data, f, &s), "") << f;
    // The loop below indexes Values by pixel, so a wrong count has to end the test here.
    ASSERT_EQ(s.Values.size(), size_t(W * H));
    EXPECT_EQ(s.H.NumColors, 0u);
    for (int i = 0; i < W * H; i++) {
      COLOR c = IMAGE_GetPixel(t, i % W, i / W);
      unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF, tr = c >> 24;
      uint32_t v = s.Values[size_t(i)];
      bool ok = true;
      // The comparison depends on what a format can keep: the whole value, the colour without
      // transparency, transparency alone, or reduced channels.
      if (f == 15 || f == 16) ok = v == c;
      else if (f == 29) ok = v == ((255 - tr) << 24 | r << 16 | g << 8 | b);
      else if (f == 17) ok = v == (c & 0xFFFFFF);
      else if (f == 18) ok = v == tr;
      else {
        // FORMAT 29 was handled above, so this concerns 25 to 28, whose transparency the reader
        // returns above the 16 colour bits.
        if (f >= 25) ok = (v >> 16) == tr;
        auto ch = streamreader::Split16(f, v & 0xFFFF);
        bool six = f == 8 || f == 9 || f == 12 || f == 13 || f == 27 || f == 28;
        bool four = f >= 19 && f <= 24;
        unsigned er = four ? q4(r) : q5(r), eg = four ? q4(g) : six ? q6(g) : q5(g), eb = four ? q4(b) : q5(b);
        ok = ok && ch.R == er && ch.G == eg && ch.B == eb;
      }
      if (!ok) {
        ADD_FAILURE() << "FORMAT " << f << " pixel " << i << " value 0x" << std::hex << v << " colour 0x" << c;
        // One report per format is enough; a wrong encoding would otherwise fail for hundreds of
        // pixels.
        break;
      }
    }
  }
  IMAGE_Delete(t);

  // Palette formats: indices back, palette as stored.
  for (int f : {1, 2, 4, 5, 6, 7}) {
    // The largest palette that the index width can address.
    unsigned n = f == 1 ? 2 : f == 2 ? 4 : (f == 4 || f == 6) ? 16 : 256;
    IMAGE_DATA* p = IMAGE_Create(W, H, n);
    // The products grow to 0x010100FD for entry 255, so the top byte of a palette entry is
    // exercised too.
    for (unsigned i = 0; i < n; i++) IMAGE_SetPalEntry(p, i, i * 0x010203u);
    for (int i = 0; i < W * H; i++) IMAGE_SetPixel(p, i % W, i / W, uint32_t((i / 5 + i * (i % 3)) % int(n)));
    Written w = Write(p, f);
    ASSERT_EQ(w.Result, 0) << f;
    streamreader::Stream s;
    ASSERT_EQ(streamreader::Decode(w.Data, f, &s), "") << f;
    EXPECT_EQ(s.H.NumColors, n);
    for (unsigned i = 0; i < n; i++) EXPECT_EQ(s.Palette[i], i * 0x010203u);
    for (int i = 0; i < W * H; i++) {
      if (s.Values[size_t(i)] != IMAGE_GetPixel(p, i % W, i / W)) {
        ADD_FAILURE() << "FORMAT " << f << " pixel " << i;
        break;
      }
    }
    IMAGE_Delete(p);
  }
}

TEST(Stream, BigEndianVariantSwapsOnlyUncompressedValues) {
  IMAGE_DATA* t = IMAGE_Create(2, 1, 0);
  IMAGE_SetPixel(t, 0, 0, 0x000000FF);
  IMAGE_SetPixel(t, 1, 0, 0x40302010);
  // High byte first: 0x001F becomes 00 1F and 0x3102 becomes 31 02.
  EXPECT_EQ(Body(Write(t, 8, 0, 1)), (Bytes{0x00, 0x1F, 0x31, 0x02}));
  EXPECT_EQ(Body(Write(t, 16, 0, 1)), (Bytes{0, 0, 0, 0xFF, 0x40, 0x30, 0x20, 0x10}));
  // The transparency 0x40 is written as alpha 255 - 64 = 0xBF, followed by red, green and blue.
  EXPECT_EQ(Body(Write(t, 29, 0, 1)), (Bytes{0xFF, 0xFF, 0, 0, 0xBF, 0x10, 0x20, 0x30}));
  // The whole output is compared here, header included: the run-length format must not depend on
  // the flag.
  EXPECT_EQ(Write(t, 12, 0, 1).Data, Write(t, 12, 0, 0).Data);
  IMAGE_Delete(t);
}

TEST(Stream, RefusalsAreReportedAndWriteNothing) {
  IMAGE_DATA* t = IMAGE_Create(4, 1, 0);
  for (int f : {3, 14, 99, 0, 30}) {
    Written w = Write(t, f);
    EXPECT_EQ(w.Result, 1) << f;
    EXPECT_TRUE(w.Data.empty()) << f;
    EXPECT_NE(w.Messages, "") << f;
  }
  // A palette FORMAT for a true-colour image, or a palette too large for the FORMAT.
  Written w = Write(t, 5);
  EXPECT_EQ(w.Result, 1);
  EXPECT_TRUE(w.Data.empty());
  // Five colours need three bits per index, one more than FORMAT 2 offers.
  IMAGE_DATA* p = IMAGE_Create(4, 1, 5);
  w = Write(p, 2);
  EXPECT_EQ(w.Result, 1);
  EXPECT_TRUE(w.Data.empty());
  IMAGE_Delete(p);
  IMAGE_Delete(t);

  // The header holds 16-bit sizes: width 65536, or 4 x 16384 bytes per line, do not fit.
  IMAGE_DATA* wide = IMAGE_Create(65536, 1, 2);
  w = Write(wide, 1);
  EXPECT_EQ(w.Result, 1);
  EXPECT_TRUE(w.Data.empty());
  EXPECT_NE(w.Messages.find("65535"), std::string::npos);
  IMAGE_Delete(wide);
  IMAGE_DATA* mid = IMAGE_Create(16384, 1, 0);
  // 4 x 16384 = 65536 is one more than a 16-bit field can hold.
  EXPECT_EQ(Write(mid, 16).Result, 1);
  EXPECT_EQ(Write(mid, 8).Result, 0);  // 2 x 16384 = 32768 fits
  IMAGE_Delete(mid);
}

TEST(Stream, FailedWriteFails) {  // reported with file and reason by the safe writer around it
  // /dev/full can be opened, but writing to it fails with "no space left". The 16 + 8 x 8 x 4 =
  // 272 bytes normally fit into the stdio buffer, so the error appears only when the writer
  // flushes before it returns.
  FILE* f = std::fopen("/dev/full", "wb");
  ASSERT_NE(f, nullptr);
  IMAGE_DATA* t = IMAGE_Create(8, 8, 0);
  SAVE_REQUEST r{SAVE_TYPE_STREAM, 16, 0, 0};
  EXPECT_EQ(STREAM_Write(f, &r, t, 0), 1);
  std::fclose(f);
  IMAGE_Delete(t);
}

// The batch option "saveas" with TYPE 3 runs this writer.
namespace {

// Initialised at namespace scope, which normally happens before main() and so before a test starts
// the program.
const testutil::fs::path& kConfig = testutil::PrivateConfigHome();

}  // namespace

TEST(StreamBatch, SaveAsTypeThree) {
  testutil::TempDir d;
  testutil::fs::copy_file(testutil::Corpus("bmpsuite/g/pal4.bmp"), d / "pal4.bmp");
  testutil::fs::copy_file(testutil::Corpus("bmpsuite/g/rgb24.bmp"), d / "rgb24.bmp");
  // Puts the program path in front and runs in the temporary directory, so the file names in the
  // arguments are relative to it.
  auto pictor = [&](std::vector<std::string> args) {
    args.insert(args.begin(), testutil::Program("pictor").string());
    return testutil::Run(args, d.path());
  };
  testutil::Rgba pal4, rgb;
  // The expected pixels come from a separate reader, so an error in pictor's own BMP loading
  // cannot cancel out.
  ASSERT_TRUE(testutil::MagickRead(d / "pal4.bmp", &pal4));
  ASSERT_TRUE(testutil::MagickRead(d / "rgb24.bmp", &rgb));

  // Without FORMAT: 12 colours give FORMAT 4 with the palette; the extension ".dta" is added.
  auto r = pictor({"pal4.bmp", "-saveasa,3", "-saveasb,3,6", "-saveasc,3,4,1", "-ARGB", "-saveasf,3,4", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (auto [name, format] : {std::pair{"a.dta", 4}, std::pair{"b.dta", 6}, std::pair{"c.dta", 4}, std::pair{"f.dta", 4}}) {
    streamreader::Stream s;
    ASSERT_EQ(streamreader::Decode(testutil::ReadBytes(d / name), format, &s), "") << name;
    ASSERT_EQ(s.H.xSize, unsigned(pal4.width));
    if (std::string(name) == "c.dta") {  // NOPALETTE
      EXPECT_EQ(s.H.NumColors, 0u);
      // Without a palette the indices cannot be turned into colours to compare.
      continue;
    }
    ASSERT_GE(s.H.NumColors, 12u);
    bool argb = std::string(name) == "f.dta";  // 0xAARRGGBB instead of 0xTTBBGGRR
    for (size_t i = 0; i < s.Values.size(); i++) {
      // at() throws for an index beyond the stored palette, which fails the test.
      uint32_t c = s.Palette.at(s.Values[i]);
      // Swaps red and blue back for the ARGB file: 0xFF112233 becomes 0x332211.
      uint32_t rgb = argb ? ((c >> 16) & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16 : c & 0xFFFFFF;
      if (argb && (c >> 24) != 0xFF) {
        ADD_FAILURE() << "alpha of an opaque entry";
        break;
      }
      if (rgb != (pal4.At(int(i % s.H.xSize), int(i / s.H.xSize)) & 0xFFFFFF)) {
        ADD_FAILURE() << name << " pixel " << i;
        break;
      }
    }
  }
  // True colour in FORMAT 16: the colour values themselves.
  r = pictor({"rgb24.bmp", "-saveasd.dta,3,16", "-exit"});
  EXPECT_EQ(r.exitCode, 0);
  streamreader::Stream s;
  ASSERT_EQ(streamreader::Decode(testutil::ReadBytes(d / "d.dta"), 16, &s), "");
  // The stored value is not masked, so its transparency byte has to be 0 as well.
  for (size_t i = 0; i < s.Values.size(); i++)
    if (s.Values[i] != (rgb.At(int(i % s.H.xSize), int(i / s.H.xSize)) & 0xFFFFFF)) {
      ADD_FAILURE() << "pixel " << i;
      break;
    }
  // FORMAT 99 has no streamed form: reported, exit code non-zero, no file.
  r = pictor({"rgb24.bmp", "-savease,3,99", "-exit"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(testutil::ReadText(d / "Pictor.log"), "");
  EXPECT_FALSE(testutil::fs::exists(d / "e.dta"));
}
