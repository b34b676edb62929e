// JPEG drawing of the stand-in core against djpeg's decode of files made by cjpeg: the
// decoder behind GUI_JPEG_Draw (libjpeg-turbo hosted, the core's own on the board) and, on
// hosted builds, the board's decoder too.
#include "GUI.h"
#include "GUI_JPEG_Decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<U8> Bytes;

struct PNM {
  int xSize = 0, ySize = 0, Channels = 0;
  Bytes Pix;
};

PNM ParsePnm(const std::string &s) {
  PNM p;
  char Magic[3] = {0};
  int Max = 0, n = 0;
  if (sscanf(s.c_str(), "%2s %d %d %d%n", Magic, &p.xSize, &p.ySize, &Max, &n) != 4) {
    return PNM();
  }
  p.Channels = Magic[1] == '6' ? 3 : 1;
  size_t Need = (size_t)p.xSize * p.ySize * p.Channels;
  if (s.size() < n + 1 + Need) {
    return PNM();
  }
  p.Pix.assign(s.begin() + n + 1, s.begin() + n + 1 + Need);
  return p;
}

// A private folder of this process (tests of several programs run at the same time).
std::string MakeDir() {
  char Tmpl[] = "/tmp/nuvel_jpeg_XXXXXX";
  return std::string(mkdtemp(Tmpl) ? Tmpl : "/tmp/nuvel_jpeg");
}
const std::string g_Dir = MakeDir();
const std::string &Dir() { return g_Dir; }

// Output of a host command (through a file: on the emulated board commands run on the host).
std::string Run(const std::string &Cmd) {
  std::string Out = Dir() + "/out.txt";
  if (system((Cmd + " > " + Out).c_str()) != 0) {
    return std::string();
  }
  std::ifstream f(Out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct RemoveDir {
  ~RemoveDir() { system(("rm -rf " + g_Dir).c_str()); }
} g_RemoveDir;

// A colour picture with edges and gradients, as a PPM file, encoded by cjpeg with Options.
Bytes MakeJpeg(int xSize, int ySize, const std::string &Options) {
  std::string Ppm = "P6 " + std::to_string(xSize) + " " + std::to_string(ySize) + " 255\n";
  for (int y = 0; y < ySize; y++) {
    for (int x = 0; x < xSize; x++) {
      Ppm += (char)(x * 255 / xSize);
      Ppm += (char)(((x / 4 + y / 4) & 1) ? 200 : 40);
      Ppm += (char)(y * 255 / ySize);
    }
  }
  std::ofstream(Dir() + "/in.ppm", std::ios::binary) << Ppm;
  std::string Jpeg = Run("cjpeg " + Options + " " + Dir() + "/in.ppm");
  std::ofstream(Dir() + "/out.jpg", std::ios::binary) << Jpeg;
  return Bytes(Jpeg.begin(), Jpeg.end());
}

PNM Djpeg() { return ParsePnm(Run("djpeg -pnm " + Dir() + "/out.jpg")); }

class CoreJPEG : public ::testing::Test {
 protected:
  void Make(int xSize, int ySize) {
    m_p = GUI_MEMDEV_CreateDevice(xSize, ySize, 32, &LCD_API_ColorConv_M888);
    ASSERT_NE(nullptr, m_p);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_p));
    GUI_SelectLayer(0);
    for (int y = 0; y < ySize; y++) {
      for (int x = 0; x < xSize; x++) {
        m_p->pDeviceApi->pfSetPixelIndex(m_p, x, y, kFill);
      }
    }
  }
  void TearDown() override { GUI_MEMDEV_DeleteDevice(m_p); }
  U32 At(int x, int y) { return m_p->pDeviceApi->pfGetPixelIndex(m_p, x, y); }
  static constexpr U32 kFill = 0x5A5A5A;
  DEVICE *m_p = nullptr;
};

// Largest channel difference of an RGB picture against djpeg's.
int MaxDiff(const U8 *pRGB, const PNM &Want) {
  int Max = 0;
  for (size_t i = 0; i < (size_t)Want.xSize * Want.ySize; i++) {
    for (int k = 0; k < 3; k++) {
      int d = abs((int)pRGB[3 * i + k] - (int)Want.Pix[i * Want.Channels + (Want.Channels > 1 ? k : 0)]);
      Max = d > Max ? d : Max;
    }
  }
  return Max;
}

#ifdef NUVEL_ON_BOARD
const bool kOnBoard = true;
#else
const bool kOnBoard = false;
#endif

TEST_F(CoreJPEG, DrawsDjpegsPictureClipped) {
  struct {
    const char *pOptions;
    int xSize, ySize;
    int x0, y0;      // where it is drawn on a 40 x 30 display
    bool Baseline;   // what the board's decoder reads (it refuses progressive files)
  } const aCase[] = {
      {"-quality 90", 24, 16, 3, 2, true},
      {"-quality 75 -sample 1x1", 13, 7, 0, 0, true},
      {"-progressive -quality 80", 33, 21, 20, 15, false},  // cut at the right and bottom edges
      {"-grayscale -quality 85", 16, 16, -5, -3, true},    // cut at the left and top edges
      {"-quality 85 -sample 2x1", 33, 17, 2, 4, true},     // 4:2:2, odd width and height
      {"-quality 85 -sample 2x1 -restart 1", 40, 30, 0, 0, true},
  };
  for (const auto &c : aCase) {
    Bytes Jpeg = MakeJpeg(c.xSize, c.ySize, c.pOptions);
    PNM Want = Djpeg();
    ASSERT_EQ(c.xSize, Want.xSize) << c.pOptions;
    GUI_JPEG_INFO Info;
    Make(40, 30);
    if (kOnBoard && !c.Baseline) {
      EXPECT_EQ(1, GUI_JPEG_GetInfo(Jpeg.data(), (int)Jpeg.size(), &Info));
      EXPECT_EQ(1, GUI_JPEG_Draw(Jpeg.data(), (int)Jpeg.size(), c.x0, c.y0));
      TearDown();
      m_p = nullptr;
      continue;
    }
    ASSERT_EQ(0, GUI_JPEG_GetInfo(Jpeg.data(), (int)Jpeg.size(), &Info));
    EXPECT_EQ(c.xSize, Info.XSize);
    EXPECT_EQ(c.ySize, Info.YSize);
    ASSERT_EQ(0, GUI_JPEG_Draw(Jpeg.data(), (int)Jpeg.size(), c.x0, c.y0));
    int Max = 0;
    for (int y = 0; y < 30; y++) {
      for (int x = 0; x < 40; x++) {
        int xs = x - c.x0, ys = y - c.y0;
        U32 Got = At(x, y);
        if (xs < 0 || ys < 0 || xs >= c.xSize || ys >= c.ySize) {
          ASSERT_EQ(kFill, Got) << c.pOptions << " at " << x << "," << y;
          continue;
        }
        const U8 *w = &Want.Pix[((size_t)ys * c.xSize + xs) * Want.Channels];
        int r = w[0], g = w[Want.Channels > 1 ? 1 : 0], b = w[Want.Channels > 1 ? 2 : 0];
        int d[3] = {abs((int)(Got >> 16) - r), abs((int)((Got >> 8) & 0xFF) - g),
                    abs((int)(Got & 0xFF) - b)};
        for (int k = 0; k < 3; k++) {
          Max = d[k] > Max ? d[k] : Max;
        }
      }
    }
    EXPECT_LE(Max, 4) << c.pOptions;
    TearDown();
    m_p = nullptr;
  }
}

// The board's decoder on every sampling cjpeg writes, against djpeg (on the board this is the
// decoder GUI_JPEG_Draw uses).
TEST_F(CoreJPEG, BoardDecoderMatchesDjpegForEverySampling) {
  struct {
    const char *pOptions;
    int xSize, ySize;
  } const aCase[] = {
      {"-sample 2x2", 96, 64},   {"-sample 2x2", 33, 17}, {"-sample 2x1", 96, 64},
      {"-sample 2x1", 33, 17},   {"-sample 1x1", 33, 17}, {"-sample 1x2", 33, 17},
      {"-sample 4x1", 37, 9},    {"-sample 2x1,1x1,2x1", 30, 18},
      {"-grayscale", 33, 17},    {"-rgb", 21, 13},        {"-sample 2x2 -restart 2", 50, 40},
      {"-optimize -sample 2x1", 33, 17}, {"-quality 100 -sample 2x2", 17, 9},
      {"-quality 20 -sample 2x1", 8, 8}, {"-sample 2x2", 1, 1}, {"-sample 2x1", 2, 3},
  };
  for (const auto &c : aCase) {
    Bytes Jpeg = MakeJpeg(c.xSize, c.ySize, std::string("-quality 85 ") + c.pOptions);
    PNM Want = Djpeg();
    ASSERT_EQ(c.xSize, Want.xSize) << c.pOptions;
    U8 *pRGB = nullptr;
    int x = 0, y = 0;
    ASSERT_EQ(0, GUI_JPEG__BaseDecode(Jpeg.data(), (int)Jpeg.size(), &pRGB, &x, &y)) << c.pOptions;
    EXPECT_EQ(c.xSize, x);
    EXPECT_EQ(c.ySize, y);
    EXPECT_LE(MaxDiff(pRGB, Want), 4) << c.pOptions << " " << c.xSize << "x" << c.ySize;
    free(pRGB);
  }
}

// A picture that does not decode draws nothing, with either decoder: junk, cut headers, cut or
// broken entropy-coded data, a Huffman table with more than 256 codes.
TEST_F(CoreJPEG, BrokenDataDrawsNothing) {
  Bytes Jpeg = MakeJpeg(16, 16, "-quality 90");
  size_t Sos = 0;
  for (size_t i = 0; i + 1 < Jpeg.size(); i++) {
    if (Jpeg[i] == 0xFF && Jpeg[i + 1] == 0xDA) Sos = i;
  }
  ASSERT_GT(Sos, 0u);
  const size_t Scan = Sos + 2 + (Jpeg[Sos + 2] << 8 | Jpeg[Sos + 3]);  // entropy-coded data
  ASSERT_LT(Scan + 40, Jpeg.size());
  Bytes Cut(Jpeg.begin(), Jpeg.begin() + (long)Scan + 30);
  Bytes EarlyEnd = Jpeg;
  EarlyEnd[Scan + 20] = 0xFF;
  EarlyEnd[Scan + 21] = 0xD9;
  Bytes NoEnd(Jpeg.begin(), Jpeg.end() - 2);
  Bytes Huffman = Jpeg;
  size_t Dht = 0;
  for (size_t i = 0; i + 1 < Jpeg.size() && !Dht; i++) {
    if (Jpeg[i] == 0xFF && Jpeg[i + 1] == 0xC4) Dht = i;
  }
  ASSERT_GT(Dht, 0u);
  for (int l = 1; l <= 16; l++) Huffman[Dht + 4 + l] = l >= 15 ? 255 : 0;  // 510 codes
  const Bytes Junk(64, 0x55);
  struct {
    const char *pWhat;
    const Bytes &Data;
    int Size;
  } const aCase[] = {
      {"junk", Junk, 64},
      {"cut inside the headers", Jpeg, 20},
      {"cut inside the entropy-coded data", Cut, (int)Cut.size()},
      {"end marker inside the entropy-coded data", EarlyEnd, (int)EarlyEnd.size()},
      {"no end marker", NoEnd, (int)NoEnd.size()},
      {"Huffman code counts over 256", Huffman, (int)Huffman.size()},
      {"no data", Jpeg, 0},
  };
  Make(20, 20);
  EXPECT_EQ(1, GUI_JPEG_Draw(nullptr, 100, 0, 0));
  GUI_JPEG_INFO Info;
  EXPECT_EQ(1, GUI_JPEG_GetInfo(Junk.data(), (int)Junk.size(), &Info));
  for (const auto &c : aCase) {
    EXPECT_EQ(1, GUI_JPEG_Draw(c.Data.data(), c.Size, 0, 0)) << c.pWhat;
    U8 *pRGB = nullptr;
    int x, y;
    EXPECT_EQ(1, GUI_JPEG__BaseDecode(c.Data.data(), c.Size, &pRGB, &x, &y)) << c.pWhat;
    EXPECT_EQ(nullptr, pRGB);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 20; x++) {
        ASSERT_EQ(kFill, At(x, y)) << c.pWhat;
      }
    }
  }
}

}  // namespace
