/*
 * The live preview: a screen description followed by the simulation. Edits of the description
 * and of an image it names show in the layer section (read as the viewer reads it) within a
 * second, the screen shown stays shown, and a bad edit prints scenor's error with its position
 * while the screens stay as they were. Needs the host build's scenor (skips without it).
 */
#include "GUI_MEMDEV_Anim.h"
#include "GUI_Timer.h"
#include "Kivo.h"
#include "SHM.h"
#include "SIM.h"
#include "SIM_Layout.h"
#include "SIM_Live.h"
#include "SIM_Screens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kScenor = std::string(NUVEL_HOST_BIN) + "/scenor";

/* An 8 x 8 BMP of one colour (24 bits per pixel, bottom-up rows of 24 bytes). */
void WriteBmp(const std::string& Path, unsigned Rgb) {
  unsigned char h[54] = {'B', 'M'};
  auto Put32 = [&](int Off, unsigned v) {
    for (int i = 0; i < 4; i++) h[Off + i] = (unsigned char)(v >> (8 * i));
  };
  Put32(2, 54 + 8 * 24);
  Put32(10, 54);
  Put32(14, 40);
  Put32(18, 8);
  Put32(22, 8);
  h[26] = 1;
  h[28] = 24;
  Put32(34, 8 * 24);
  std::ofstream f(Path, std::ios::binary);
  f.write((const char*)h, sizeof h);
  for (int i = 0; i < 64; i++) {
    const char px[3] = {(char)(Rgb & 0xFF), (char)(Rgb >> 8 & 0xFF), (char)(Rgb >> 16)};
    f.write(px, 3);
  }
}

std::string Description(const char* sColorA, const char* sColorB, const char* sExtra = "") {
  return std::string("[app]\ndisplay = [320, 240]\n[images.img]\nfile = \"img.bmp\"\npalette = \"truecolor\"\nformat = \"rgb\"\n"
                     "[[screens]]\nname = \"a\"\ncolor = \"") + sColorA + "\"\n"
         "[[screens.objects]]\nname = \"sw\"\nkind = \"switch\"\nx0 = 50\ny0 = 50\nwidth = 8\nheight = 8\n"
         "bitmaps = [\"img\", \"img\"]\n"
         "[[screens]]\nname = \"b\"\ncolor = \"" + sColorB + "\"\n" + sExtra;
}

class SimLive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kScenor.c_str(), X_OK) != 0) GTEST_SKIP() << "needs " << kScenor << " (build the host preset)";
    char aDir[] = "/tmp/nuvel_livetest_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(aDir));
    m_Dir = aDir;
    std::string Prefix = "simlivetest" + std::to_string(getpid()) + "_";
    setenv("NUVEL_SIM_PREFIX", Prefix.c_str(), 1);
    GUI_X_SetTime(0);
    GUI_MEMDEV__TimePerFrame = 20;
    GUI_DEVICE_CreateAndLink(&GUIDRV_Sim_API, &LCD_API_ColorConv_M888, 0, 0);
    LCD_SetSizeEx(0, 320, 240);
    KIVO_Init();
    ASSERT_EQ(0, SIM_Start());
    SIM_SetFramePacing(0);
    m_pSection = SHM_Open("NuvelLCDMap");
    ASSERT_NE(nullptr, m_pSection);
    m_pView = (U8*)SHM_Map(m_pSection);
    m_pErr = std::tmpfile();
    m_Started = true;
  }
  void TearDown() override {
    if (!m_Started) return;
    SIM_LiveEnd();
    SIM_ScreensUninstall();
    SHM_Close(m_pSection);
    WM_Exit();
    GUI_Exit();
    SIM_End();
    GUI_DEVICE_Delete(GUI_DEVICE_GetFirst(0));
    unsetenv("NUVEL_SIM_PREFIX");
    std::fclose(m_pErr);
    std::system(("rm -rf " + m_Dir).c_str());
  }
  /* Pixel of the layer as the viewer decodes it. */
  U32 Pixel(int x, int y) const {
    U32 v;
    std::memcpy(&v, m_pView + SIM_OFF_PIXELS + (size_t)y * 320 * 4 + x * 4, 4);
    return v & 0xFFFFFF;
  }
  void Exec() {
    KIVO_Exec();
    GUI_Exec();
    WM_Exec();
    SIM_Exec();
  }
  /* Polls (real time) until the pixel is Rgb or 2 s passed; the seconds it took, or -1. */
  double WaitFor(int x, int y, U32 Rgb) {
    auto t0 = std::chrono::steady_clock::now();
    for (;;) {
      SIM_LivePoll();
      Exec();
      double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (Pixel(x, y) == Rgb) return t;
      if (t > 2) return -1;
      usleep(10000);
    }
  }
  void Write(const std::string& Text) { std::ofstream(m_Dir + "/app.toml") << Text; }
  std::string Errors() {
    std::fflush(m_pErr);
    std::rewind(m_pErr);
    std::string s;
    char ac[512];
    while (std::fgets(ac, sizeof ac, m_pErr)) s += ac;
    return s;
  }
  std::string m_Dir;
  bool m_Started = false;
  SHM_SECTION* m_pSection = nullptr;
  U8* m_pView = nullptr;
  FILE* m_pErr = nullptr;
};

TEST_F(SimLive, EditsShowInTheLayerWithinASecondAndBadEditsKeepTheScreens) {
  WriteBmp(m_Dir + "/img.bmp", 0xFF0000);
  Write(Description("#102030", "#00FF00"));
  ASSERT_EQ(0, SIM_LiveStart(kScenor.c_str(), (m_Dir + "/app.toml").c_str(), m_pErr)) << Errors();
  Exec();
  EXPECT_EQ(0x102030u, Pixel(100, 100));
  EXPECT_EQ(0xFF0000u, Pixel(52, 52));  /* the switch's track: the image */

  /* a colour edited: the layer follows */
  Write(Description("#405060", "#00FF00"));
  double t = WaitFor(100, 100, 0x405060);
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1.0);
  EXPECT_EQ(2, SIM_LiveGetNumBuilds());

  /* the image the description names changed */
  WriteBmp(m_Dir + "/img.bmp", 0x0000FF);
  t = WaitFor(52, 52, 0x0000FF);
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1.0);

  /* on screen b, an edit keeps b shown */
  const KIVO_JOB* pSwap = KIVO_GetJob(7);
  KIVO_PARA aPara[6] = {};
  aPara[0].Value = KIVO_GetRootInfoByIndex(1)->Id;
  pSwap->pfJob(0, 0, aPara, 0);
  Exec();
  EXPECT_EQ("b", SIM_ScreensCurrent());
  EXPECT_EQ(0x00FF00u, Pixel(100, 100));
  Write(Description("#405060", "#808000", "[[screens.objects]]\nname = \"c\"\nkind = \"box\"\nx0 = 10\ny0 = 10\nwidth = 5\nheight = 5\ncolor = \"#FFFFFF\"\n"));
  t = WaitFor(100, 100, 0x808000);
  EXPECT_GE(t, 0);
  EXPECT_EQ("b", SIM_ScreensCurrent());
  EXPECT_EQ(0xFFFFFFu, Pixel(12, 12));

  /* a bad edit: the error with its position, the screens stay */
  Write(Description("#405060", "#808000", "[[screens.objects]]\nname = \"c\"\nkind = \"boks\"\n"));
  auto t0 = std::chrono::steady_clock::now();
  while (SIM_LiveGetNumRefused() == 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
    SIM_LivePoll();
    usleep(10000);
  }
  Exec();
  EXPECT_EQ(1, SIM_LiveGetNumRefused());
  EXPECT_NE(std::string::npos, Errors().find(m_Dir + "/app.toml:23:8: error: unknown kind \"boks\"")) << Errors();
  EXPECT_EQ(0x808000u, Pixel(100, 100));
  EXPECT_EQ(0xFFFFFFu, Pixel(12, 12));
  EXPECT_EQ("b", SIM_ScreensCurrent());

  /* mended again */
  Write(Description("#405060", "#000080"));
  EXPECT_GE(WaitFor(100, 100, 0x000080), 0);
}

}  // namespace
