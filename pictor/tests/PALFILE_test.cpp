// Palette files: byte layout, round trip, every reader message, refused saves, the custom
// palette conversion, and the batch option "convertintocustompalette".
#include "PALFILE.h"

#include "SETTINGS.h"
#include "support/PAL_TestImage.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace testutil;
using Bytes = std::vector<uint8_t>;

namespace {

const fs::path& kConfig = testutil::PrivateConfigHome();

// Builds a palette file: the first 8 characters of magic without a terminator, then each word with
// its lowest byte first. The words are the colour count at offset 8, the reserved field at 12 and
// the colours from 16 on. magic must have at least 8 characters.
Bytes File(const char* magic, std::vector<uint32_t> words) {
  Bytes b(magic, magic + 8);
  for (uint32_t w : words)
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(w >> (8 * i)));
  return b;
}

// Returns what the reader wrote to stderr and passes its return code through rc, so one call can
// be checked for both. An empty string means the file was read without complaint.
std::string Load(const fs::path& f, int* rc) {
  testing::internal::CaptureStderr();
  *rc = PALFILE_Load(f.c_str());
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(PalFile, HandMadeFileAndRoundTrip) {
  TempDir d;
  // Colours as the bytes red, green, blue, transparency.
  Bytes hand = {'N', 'u', 'v', 'e', 'l', 'P', 'a', 'l', 3, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE,
                0x33, 0x22, 0x11, 0x00, 0xFF, 0x00, 0x00, 0x80, 0x01, 0x02, 0x03, 0xFF};
  // The reserved bytes are 0xEE on purpose: the reader has to accept any value there.
  WriteBytes(d / "hand.GUIPal", hand);
  int rc;
  EXPECT_EQ(Load(d / "hand.GUIPal", &rc), "");
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(CUSTOM_Pal.NumEntries, 3u);
  // Red is the first byte in the file and the low byte in memory, so 33 22 11 00 is read as
  // 0x00112233.
  EXPECT_EQ(CUSTOM_Pal.aColor[0], 0x00112233u);
  EXPECT_EQ(CUSTOM_Pal.aColor[1], 0x800000FFu);
  EXPECT_EQ(CUSTOM_Pal.aColor[2], 0xFF030201u);

  IMAGE_DATA* p = IMAGE_Create(2, 2, 3);
  IMAGE_SetPalEntry(p, 0, 0x00112233);
  IMAGE_SetPalEntry(p, 1, 0x800000FF);
  IMAGE_SetPalEntry(p, 2, 0xFF030201);
  FILE* f = std::fopen((d / "out.GUIPal").c_str(), "wb");
  ASSERT_EQ(PALFILE_Save(p, f), 0);
  // The file must be closed before it is read back, or bytes still in the stdio buffer would be
  // missing.
  std::fclose(f);
  Bytes saved = ReadBytes(d / "out.GUIPal");
  // 8 bytes of header, 4 for the count, 4 reserved and 3 * 4 for the colours.
  EXPECT_EQ(saved.size(), 28u);
  hand[12] = hand[13] = hand[14] = hand[15] = 0;  // reserved is written as 0
  EXPECT_EQ(saved, hand);
  // Clearing the count proves that the second load sets it and that the values are not left over
  // from the first.
  CUSTOM_Pal.NumEntries = 0;
  EXPECT_EQ(Load(d / "out.GUIPal", &rc), "");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(CUSTOM_Pal.NumEntries, 3u);
  EXPECT_EQ(CUSTOM_Pal.aColor[1], 0x800000FFu);
  IMAGE_Delete(p);

  // Sizes 2 and 256 are accepted.
  for (uint32_t n : {2u, 256u}) {
    std::vector<uint32_t> w = {n, 0};
    for (uint32_t i = 0; i < n; i++) w.push_back(i * 0x010101u);
    WriteBytes(d / "n.GUIPal", File("NuvelPal", w));
    EXPECT_EQ(Load(d / "n.GUIPal", &rc), "");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(CUSTOM_Pal.NumEntries, n);
    EXPECT_EQ(CUSTOM_Pal.aColor[n - 1], (n - 1) * 0x010101u);
  }
}

TEST(PalFile, EveryReaderMessage) {
  TempDir d;
  // A valid palette first: every failure below must leave it in place.
  WriteBytes(d / "good.GUIPal", File("NuvelPal", {2, 0, 0x111111, 0x222222}));
  int rc;
  Load(d / "good.GUIPal", &rc);
  ASSERT_EQ(rc, 0);
  // The cases follow the order in which the reader goes through the file: header, count, range of
  // the count, reserved field, colours. A count of 0xFFFFFFFF is reported as too small and not as
  // too large, so it has to be compared as a signed number, -1.
  struct Case {
    const char* name;
    Bytes data;
    const char* message;
  } cases[] = {
      {"empty", {}, "Could not get file information"},
      {"short header", {'N', 'u', 'v', 'e', 'l'}, "_LoadPalette: Could not read header"},
      {"lower case", File("nuvelpal", {2, 0, 1, 2}),
       "Illegal file header\nExcpecting the following:\n00:U8  Header[8] = \"NuvelPal\"\n08:U32 NumColors\n"
       "0C:U8  Reserved[4]\n10:U32 _aColor[NumColors]\n"},
      {"no count", {'N', 'u', 'v', 'e', 'l', 'P', 'a', 'l', 2, 0}, "_LoadPalette: Could not read number of entries"},
      {"257", File("NuvelPal", {257, 0}), "_LoadPalette: Number of colors may not exceed 256 !"},
      {"1", File("NuvelPal", {1, 0, 5}), "_LoadPalette: Number of colors may not be less than 2 !"},
      {"negative", File("NuvelPal", {0xFFFFFFFFu, 0}), "_LoadPalette: Number of colors may not be less than 2 !"},
      {"no reserved", File("NuvelPal", {2}), "_LoadPalette: Dummy read at 0xc failed"},
      {"short colours", File("NuvelPal", {4, 0, 1, 2, 3}), "_LoadPalette: Could not read palette data"},
  };
  for (auto& c : cases) {
    WriteBytes(d / "bad.GUIPal", c.data);
    std::string msg = Load(d / "bad.GUIPal", &rc);
    EXPECT_EQ(rc, 1) << c.name;
    EXPECT_EQ(msg, std::string(c.message) + "\n") << c.name;
    // The palette is shared by the whole program, so a failed load must not leave it half
    // replaced. Even the case that breaks off among the colours has to keep the two entries loaded
    // at the start.
    EXPECT_EQ(CUSTOM_Pal.NumEntries, 2u) << c.name;
    EXPECT_EQ(CUSTOM_Pal.aColor[1], 0x222222u) << c.name;
  }
  EXPECT_EQ(Load(d / "missing.GUIPal", &rc),
            "Invalid file handle: \"" + (d / "missing.GUIPal").string() + "\": No such file or directory\n");
  EXPECT_EQ(rc, 1);
  // On Linux a folder can be opened for reading, so this failure shows up later than a missing
  // file and has its own message.
  EXPECT_EQ(Load(d.path(), &rc), "Could not get file information: \"" + d.path().string() + "\" is a folder\n");
}

TEST(PalFile, SavesThatTheReaderWouldRejectAreRefused) {
  TempDir d;
  IMAGE_DATA* t = IMAGE_Create(2, 2, 0);
  IMAGE_DATA* one = IMAGE_Create(2, 2, 1);
  IMAGE_DATA* ok = IMAGE_Create(2, 2, 2);
  // 0 and 1 colours are both below the 2 that the reader demands.
  for (IMAGE_DATA* p : {t, one}) {
    FILE* f = std::fopen((d / "x.GUIPal").c_str(), "wb");
    testing::internal::CaptureStderr();
    EXPECT_EQ(PALFILE_Save(p, f), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    std::fclose(f);
    // The size is taken after closing, so buffered bytes would show. It must be 0: the check comes
    // before the first write.
    EXPECT_EQ(fs::file_size(d / "x.GUIPal"), 0u);
  }
  // Each write to this device fails for lack of space. The 24 bytes of this palette would fit into
  // the stdio buffer, though, so PALFILE_Save can return 1 here just because it pushes the data
  // out before it returns.
  FILE* full = std::fopen("/dev/full", "wb");
  EXPECT_EQ(PALFILE_Save(ok, full), 1);  // the safe writer around it names file and reason
  std::fclose(full);
  IMAGE_Delete(t);
  IMAGE_Delete(one);
  IMAGE_Delete(ok);
}

TEST(PalFile, SaveAsReplacesOnlyOnSuccess) {
  TempDir d;
  IMAGE_DATA* p = IMAGE_Create(1, 1, 2);
  IMAGE_SetPalEntry(p, 1, 0x00FFFFFF);
  // Neither folder exists yet, so saving has to create the whole path.
  auto target = d / "new" / "dir" / "x_Palette.GUIPal";
  ASSERT_EQ(PALFILE_SaveAs(p, target.c_str()), 0);
  EXPECT_EQ(ReadBytes(target), File("NuvelPal", {2, 0, 0x000000, 0xFFFFFF}));
  IMAGE_DATA* t = IMAGE_Create(1, 1, 0);
  testing::internal::CaptureStderr();
  // The target already holds a good file. A refused image must leave its content alone, which the
  // comparison after this checks byte by byte.
  EXPECT_EQ(PALFILE_SaveAs(t, target.c_str()), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReadBytes(target), File("NuvelPal", {2, 0, 0x000000, 0xFFFFFF}));  // kept
  size_t n = 0;
  for (auto& e : fs::directory_iterator(target.parent_path())) n += e.is_regular_file();
  EXPECT_EQ(n, 1u);  // no temporary file left behind
  IMAGE_Delete(p);
  IMAGE_Delete(t);

  struct { const char* source; const char* proposed; } names[] = {
      {"/home/u/img/logo.bmp", "/home/u/img/logo_Palette.GUIPal"},
      {"pics/a.b.png", "pics/a.b_Palette.GUIPal"},
      {"logo.gif", "logo_Palette.GUIPal"},
  };
  // Just the last extension is replaced, so the dot inside a.b stays, and folders are kept.
  for (auto& c : names) EXPECT_EQ(PALFILE_ProposeName(c.source), c.proposed);
}

TEST(PalFile, CustomConvert) {
  // 16 greys; the image uses only two of them.
  CUSTOM_Pal.NumEntries = 16;
  // Neighbouring greys are 0x11 apart: 0x20 is 2 away from entry 2 but 15 away from entry 1, so
  // the expected indices are not ties.
  for (uint32_t i = 0; i < 16; i++) CUSTOM_Pal.aColor[i] = i * 0x111111u;
  IMAGE_DATA* t = IMAGE_Create(3, 1, 0);
  IMAGE_SetPixel(t, 0, 0, 0x00202020);  // nearest 0x222222 = entry 2
  IMAGE_SetPixel(t, 1, 0, 0x00F0F0F0);  // nearest 0xEEEEEE = entry 14
  IMAGE_SetPixel(t, 2, 0, 0xFFF0F0F0);  // fully transparent
  // The setting is global to the test program, so it is put back after the loop.
  uint32_t saved = SETTINGS.PreserveTrans;
  for (uint32_t preserve : {0u, 1u}) {
    SETTINGS.PreserveTrans = preserve;
    IMAGE_DATA* r = CUSTOM_Convert(IMAGE_Copy(t));
    ASSERT_NE(r, nullptr);
    // The result keeps the whole custom palette although the image uses just a few of its entries.
    EXPECT_EQ(r->NumColors, 16u);
    EXPECT_EQ(IMAGE_GetPixel(r, 0, 0), 2u);
    EXPECT_EQ(IMAGE_GetPixel(r, 1, 0), 14u);
    // With the setting on, a fully transparent pixel goes to index 0 whatever its colour. With it
    // off, transparency is ignored and 0xF0F0F0 is matched like the pixel before it.
    EXPECT_EQ(IMAGE_GetPixel(r, 2, 0), preserve ? 0u : 14u);
    EXPECT_EQ(r->HasTrans, preserve);
    IMAGE_Delete(r);
  }
  SETTINGS.PreserveTrans = saved;
  IMAGE_Delete(t);
}

TEST(PalFile, BatchCustomPalette) {
  TempDir d;
  fs::copy_file(Corpus("bmpsuite/g/rgb24.bmp"), d / "rgb24.bmp");
  // Black, white, pure red, pure blue.
  WriteBytes(d / "four.GUIPal", File("NuvelPal", {4, 0, 0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000}));
  WriteBytes(d / "bad.GUIPal", File("NuvelPal", {300, 0}));
  auto pictor = [&](std::vector<std::string> args) {
    args.insert(args.begin(), Program("pictor").string());
    return testutil::Run(args, d.path());
  };
  RunResult r = pictor({"rgb24.bmp", "-convertintocustompalettefour.GUIPal", "-saveasout,2", "-exit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A successful run must not even create the log.
  EXPECT_FALSE(fs::exists(d / "Pictor.log"));
  Rgba src, out;
  ASSERT_TRUE(MagickRead(d / "rgb24.bmp", &src));
  ASSERT_TRUE(MagickRead(d / "out.bmp", &out));
  ASSERT_EQ(out.width, src.width);
  const uint32_t pal[4] = {0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000};
  // Works out the nearest colour independently, by the sum of squared differences over red, green
  // and blue. pal must list the colours in the order of four.GUIPal.
  for (int y = 0; y < src.height; y++)
    for (int x = 0; x < src.width; x++) {
      uint32_t s = src.At(x, y);
      int best = 0;
      long bestD = -1;
      for (int i = 0; i < 4; i++) {
        long dr = long(s & 0xFF) - long(pal[i] & 0xFF), dg = long((s >> 8) & 0xFF) - long((pal[i] >> 8) & 0xFF),
             db = long((s >> 16) & 0xFF) - long((pal[i] >> 16) & 0xFF);
        long dd = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of two equally near entries, so the program has to
        // settle ties in favour of the lower index as well.
        if (bestD < 0 || dd < bestD) {
          bestD = dd;
          best = i;
        }
      }
      ASSERT_EQ(out.At(x, y) & 0xFFFFFF, pal[best]) << x << "," << y;
    }
  // A bad palette file: its message in the log, exit code 1, the image unchanged.
  r = pictor({"rgb24.bmp", "-convertintocustompalettebad.GUIPal", "-saveasout2,2", "-exit"});
  // The failed option does not end the run: the save after it still happens and must write the
  // unchanged image, while the exit code keeps the failure.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadText(d / "Pictor.log"), "_LoadPalette: Number of colors may not exceed 256 !");
  ASSERT_TRUE(MagickRead(d / "out2.bmp", &out));
  EXPECT_TRUE(out.px == src.px);
}
