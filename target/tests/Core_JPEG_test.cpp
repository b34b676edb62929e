// JPEG drawing of the stand-in core against djpeg's decode of files made by cjpeg.
#include "GUI.h"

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

TEST_F(CoreJPEG, DrawsDjpegsPictureClipped) {
  struct {
    const char *pOptions;
    int xSize, ySize;
    int x0, y0;      // where it is drawn on a 40 x 30 display
  } const aCase[] = {
      {"-quality 90", 24, 16, 3, 2},
      {"-quality 75 -sample 1x1", 13, 7, 0, 0},
      {"-progressive -quality 80", 33, 21, 20, 15},  // cut at the right and bottom edges
      {"-grayscale -quality 85", 16, 16, -5, -3},    // cut at the left and top edges
  };
  for (const auto &c : aCase) {
    Bytes Jpeg = MakeJpeg(c.xSize, c.ySize, c.pOptions);
    PNM Want = Djpeg();
    ASSERT_EQ(c.xSize, Want.xSize) << c.pOptions;
    GUI_JPEG_INFO Info;
    ASSERT_EQ(0, GUI_JPEG_GetInfo(Jpeg.data(), (int)Jpeg.size(), &Info));
    EXPECT_EQ(c.xSize, Info.XSize);
    EXPECT_EQ(c.ySize, Info.YSize);
    Make(40, 30);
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

TEST_F(CoreJPEG, BrokenDataDrawsNothing) {
  Bytes Jpeg = MakeJpeg(16, 16, "-quality 90");
  Make(20, 20);
  GUI_JPEG_INFO Info;
  const Bytes Junk(64, 0x55);
  EXPECT_EQ(1, GUI_JPEG_GetInfo(Junk.data(), (int)Junk.size(), &Info));
  EXPECT_EQ(1, GUI_JPEG_Draw(Junk.data(), (int)Junk.size(), 0, 0));
  EXPECT_EQ(1, GUI_JPEG_Draw(Jpeg.data(), 20, 0, 0));  // cut inside the headers
  EXPECT_EQ(1, GUI_JPEG_Draw(nullptr, 100, 0, 0));
  EXPECT_EQ(1, GUI_JPEG_Draw(Jpeg.data(), 0, 0, 0));
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 20; x++) {
      ASSERT_EQ(kFill, At(x, y));
    }
  }
}

}  // namespace
