// The sample application in the simulation, headless: the sections are read back the way the
// viewer reads them (opened by name, fields at their offsets) and compared with references made
// here: the picture as ImageMagick decodes the original bitmap (the streamed bitmap is true
// colour), box colours from the screen data's values, text of the 1-bit XBF font in exactly its
// two colours and inside its object. Clicks are written into the mouse fields as the viewer
// writes them.
#include "APP.h"
#include "GUI_MEMDEV_Anim.h"
#include "GUI_PID.h"
#include "GUI_Timer.h"
#include "PRES.h"
#include "SHM.h"
#include "SIM.h"
#include "SIM_Layout.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

I32 Get32(const U8 *p, size_t Off) {
  I32 v;
  std::memcpy(&v, p + Off, 4);
  return v;
}
void Put32(U8 *p, size_t Off, I32 v) { std::memcpy(p + Off, &v, 4); }

// Blue, green, red of a 0xBBGGRR colour as the section stores them, as one value 0xRRGGBB.
U32 Rgb(LCD_COLOR c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// The original picture decoded by ImageMagick, 0xRRGGBB per pixel, rows top first.
std::vector<U32> DecodeWithImageMagick(const std::string &Path, int *pW, int *pH) {
  std::vector<U32> Pixels;
  std::string Cmd = "identify -format '%w %h' '" + Path + "'";
  FILE *f = popen(Cmd.c_str(), "r");
  if (!f || std::fscanf(f, "%d %d", pW, pH) != 2) {
    if (f) pclose(f);
    return Pixels;
  }
  pclose(f);
  Cmd = "convert '" + Path + "' -depth 8 rgb:-";
  f = popen(Cmd.c_str(), "r");
  std::vector<U8> Raw((size_t)*pW * *pH * 3);
  size_t n = f ? std::fread(Raw.data(), 1, Raw.size(), f) : 0;
  if (f) pclose(f);
  if (n != Raw.size()) return Pixels;
  for (size_t i = 0; i < Raw.size(); i += 3) {
    Pixels.push_back((U32)Raw[i] << 16 | (U32)Raw[i + 1] << 8 | Raw[i + 2]);
  }
  return Pixels;
}

class SimApp : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Prefix = "simapptest" + std::to_string(getpid()) + "_";
    setenv("NUVEL_SIM_PREFIX", Prefix.c_str(), 1);
    GUI_X_SetTime(0);
    GUI_MEMDEV__TimePerFrame = 20;
    GUI_DEVICE_CreateAndLink(&GUIDRV_Sim_API, &LCD_API_ColorConv_M888, 0, 0);
    LCD_SetSizeEx(0, APP_XSIZE, APP_YSIZE);
    SIM_SetCompositeBk(0x123456);
    KIVO_Init();
    ASSERT_NE(nullptr, SIM_GetLayerPixels(0, nullptr));
    ASSERT_EQ(0, SIM_Start());
    SIM_SetFramePacing(0);
    ASSERT_EQ(0, APP_Init());
    APP_Exec();
    SIM_Exec();
    // The viewer's side.
    m_pSection = SHM_Open("NuvelLCDMap");
    ASSERT_NE(nullptr, m_pSection);
    m_pView = (U8 *)SHM_Map(m_pSection);
    ASSERT_NE(nullptr, m_pView);
  }
  void TearDown() override {
    SHM_Close(m_pSection);
    APP_Exit();
    WM_Exit();
    GUI_Exit();
    SIM_End();
    GUI_DEVICE_Delete(GUI_DEVICE_GetFirst(0));
    unsetenv("NUVEL_SIM_PREFIX");
  }
  // Pixel of the layer as the viewer decodes it: 0xRRGGBB from blue, green, red bytes.
  U32 Pixel(int x, int y) const {
    const U8 *p = m_pView + SIM_OFF_PIXELS + (size_t)y * Get32(m_pView, SIM_OFF_VXSIZE) * 4 + x * 4;
    return (U32)p[2] << 16 | (U32)p[1] << 8 | p[0];
  }
  // The viewer's mouse message: position and key state written into the section.
  void Mouse(int x, int y, int Keys) {
    Put32(m_pView, SIM_OFF_MOUSEX, x);
    Put32(m_pView, SIM_OFF_MOUSEY, y);
    Put32(m_pView, SIM_OFF_MOUSEKEYS, Keys);
    SIM_Exec();
    APP_Exec();
    SIM_Exec();
  }
  void Click(int x, int y) {
    Mouse(x, y, 0);
    Mouse(x, y, SIM_MOUSE_LEFT);
    Mouse(x, y, 0);
  }
  int CountOf(int x0, int y0, int w, int h, LCD_COLOR c) const {
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) n += Pixel(x, y) == Rgb(c);
    return n;
  }
  // Every pixel of the rectangle is Fg or Bk (a 1-bit font) and some are Fg; returns the
  // number of Fg pixels.
  int CheckText(int x0, int y0, int w, int h, LCD_COLOR Fg, LCD_COLOR Bk) {
    std::set<U32> Levels = {Rgb(Fg), Rgb(Bk)};
    int Ink = 0, Full = 0;
    for (int y = y0; y < y0 + h; y++) {
      for (int x = x0; x < x0 + w; x++) {
        U32 p = Pixel(x, y);
        EXPECT_TRUE(Levels.count(p)) << "pixel " << x << "," << y << " = " << std::hex << p;
        Ink += p != Rgb(Bk);
        Full += p == Rgb(Fg);
      }
    }
    EXPECT_GT(Full, 0);
    return Ink;
  }
  SHM_SECTION *m_pSection = nullptr;
  U8 *m_pView = nullptr;
};

TEST_F(SimApp, PublishesTheLayerAsTheViewerReadsIt) {
  EXPECT_EQ(SIM_MARKER, m_pView[SIM_OFF_MARKER]);
  EXPECT_EQ(320, Get32(m_pView, SIM_OFF_XSIZE));
  EXPECT_EQ(240, Get32(m_pView, SIM_OFF_YSIZE));
  EXPECT_EQ(320, Get32(m_pView, SIM_OFF_VXSIZE));
  EXPECT_EQ(240, Get32(m_pView, SIM_OFF_VYSIZE));
  EXPECT_EQ(24, Get32(m_pView, SIM_OFF_BITSPERPIXEL));
  EXPECT_EQ(0, Get32(m_pView, SIM_OFF_NUMCOLORS));  // the colour-ramp view
  EXPECT_EQ(1, Get32(m_pView, SIM_OFF_VISIBLE));
  EXPECT_EQ(0x123456, Get32(m_pView, SIM_OFF_BKCOLOR));
  EXPECT_EQ(320 | 240 << 16, Get32(m_pView, SIM_OFF_COMPOSITESIZE));
  EXPECT_EQ(-1, Get32(m_pView, SIM_OFF_MOUSEX));
  EXPECT_GE(SHM_ViewSize(m_pSection), (size_t)4096 + 240 * 320 * 4);
  EXPECT_TRUE(PRES_Exists(SIM_CLASS_MAINFRAME));
  SHM_SECTION *g = SHM_Open(SIM_GLOBAL_NAME);
  ASSERT_NE(nullptr, g);
  U8 AlphaMode = 0;
  EXPECT_TRUE(SHM_ReadAt(g, 0, &AlphaMode, 1));
  EXPECT_EQ(1, AlphaMode);
  SHM_Close(g);
  // No second simulation while this one holds the presence window.
  EXPECT_EQ(nullptr, PRES_Create(SIM_CLASS_MAINFRAME));
}

TEST_F(SimApp, HomeScreenPixelsMatchTheReferences) {
  // The picture at its place, against the original bitmap decoded by ImageMagick (true colour:
  // no quantisation).
  int w = 0, h = 0;
  std::vector<U32> Logo = DecodeWithImageMagick(NUVEL_SOURCE_DIR "/demo/samples/logo.bmp", &w, &h);
  ASSERT_EQ(64, w);
  ASSERT_EQ(32, h);
  ASSERT_EQ((size_t)w * h, Logo.size());
  int Diff = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) Diff += Pixel(24 + x, 64 + y) != Logo[(size_t)y * w + x];
  }
  EXPECT_EQ(0, Diff);
  // Boxes (ARGB in the screen data, 0xBBGGRR here): the header, the rule, the button, the
  // screen's background, each at its rectangle's corners and just outside.
  struct { int x, y; LCD_COLOR Color; } const aCase[] = {
      {0, 0, 0x805020},   {319, 39, 0x805020}, {0, 40, 0xF0F0F0},   {24, 120, 0x3070E0},
      {295, 123, 0x3070E0}, {24, 124, 0xF0F0F0}, {200, 180, 0x2E8B57}, {299, 219, 0x2E8B57},
      {300, 219, 0xF0F0F0}, {319, 239, 0xF0F0F0}, {23, 64, 0xF0F0F0}, {88, 95, 0xF0F0F0},
  };
  for (const auto &c : aCase) {
    EXPECT_EQ(Rgb(c.Color), Pixel(c.x, c.y)) << c.x << "," << c.y;
  }
  // The title: white on the header, inside its object (from x 12 on) only; the button's label
  // inside the button.
  EXPECT_GT(CheckText(0, 0, 320, 40, 0xFFFFFF, 0x805020), 100);
  EXPECT_EQ(0, CountOf(0, 0, 12, 40, 0xFFFFFF));
  EXPECT_GT(CheckText(200, 180, 100, 40, 0xFFFFFF, 0x2E8B57), 50);
}

TEST_F(SimApp, ClicksThroughTheScreensWithAnEffect) {
  U32 v0 = (U32)Get32(m_pView, SIM_OFF_PIXELVERSION);
  // A press on the header and a press that leaves the button before the release are no clicks.
  Click(100, 20);
  Mouse(250, 200, SIM_MOUSE_LEFT);
  Mouse(100, 100, SIM_MOUSE_LEFT);
  Mouse(100, 100, 0);
  EXPECT_EQ(0, APP_GetScreen());
  EXPECT_EQ(2, APP_GetLastClick());  // the header (its title is its child)
  // "Weiter" (box 7 with its label) on the home screen: screen 1 shifts in over 400 ms, each of
  // its frames published.
  GUI_X_ResetFrames();
  Click(250, 200);
  EXPECT_EQ(7, APP_GetLastClick());
  EXPECT_EQ(1, APP_GetScreen());
  int Frames = GUI_X_GetNumFrames();
  EXPECT_GE(Frames, 10);
  U32 v1 = (U32)Get32(m_pView, SIM_OFF_PIXELVERSION);
  EXPECT_GE(v1 - v0, (U32)Frames);
  EXPECT_EQ(Rgb(0x205080), Pixel(0, 0));
  EXPECT_EQ(Rgb(0x40A0F0), Pixel(16, 100));
  EXPECT_EQ(Rgb(0xE0F0FF), Pixel(16, 99));
  // The Textor string (non-ASCII letters) in black on the screen's background.
  EXPECT_GT(CheckText(16, 60, 296, 24, 0x000000, 0xE0F0FF), 100);
  // The pointer is away once the viewer writes -1, -1.
  Mouse(-1, -1, 0);
  GUI_PID_STATE s;
  GUI_PID_GetState(&s);
  EXPECT_EQ(-1, s.x);
  EXPECT_EQ(0, s.Pressed);
  // On to the picture and back home.
  Click(250, 200);
  EXPECT_EQ(2, APP_GetScreen());
  // The vertical gradient from 0x303030 to 0x909090 over the box's 64 rows (its end point lies
  // on row 64, just below the box): grey, rising row by row, one step short of the end colour.
  EXPECT_EQ(Rgb(0x303030), Pixel(112, 76));
  for (int y = 77; y < 140; y++) {
    U32 p = Pixel(112, y), q = Pixel(112, y - 1);
    EXPECT_EQ(p & 0xFF, p >> 16) << y;
    EXPECT_GE(p & 0xFF, q & 0xFF) << y;
  }
  EXPECT_NEAR(0x30 + 0x60 * 63.0 / 64, double(Pixel(112, 139) & 0xFF), 0.5);
  int w = 0, h = 0;
  std::vector<U32> Logo = DecodeWithImageMagick(NUVEL_SOURCE_DIR "/demo/samples/logo.bmp", &w, &h);
  ASSERT_EQ((size_t)64 * 32, Logo.size());
  EXPECT_EQ(Logo[0], Pixel(128, 92));
  EXPECT_EQ(Logo[(size_t)31 * 64 + 63], Pixel(191, 123));
  Click(70, 200);
  EXPECT_EQ(0, APP_GetScreen());
  EXPECT_EQ(Rgb(0x805020), Pixel(0, 0));
  EXPECT_EQ(3, APP_GetNumChanges());
  EXPECT_GT((U32)Get32(m_pView, SIM_OFF_PIXELVERSION), v1);
}

TEST_F(SimApp, SignalEndsTheRunAndTheSectionsGo) {
  EXPECT_EQ(1, SIM_Exec());
  std::raise(SIGTERM);
  EXPECT_EQ(0, SIM_Exec());
  SIM_End();
  EXPECT_EQ(nullptr, SHM_Open("NuvelLCDMap"));
  EXPECT_EQ(nullptr, SHM_Open(SIM_GLOBAL_NAME));
  EXPECT_FALSE(PRES_Exists(SIM_CLASS_MAINFRAME));
}

// Palette layers: the palette is the layer's colour conversion, NumColors its size, the row
// stride rounded up to 4 bytes, pixels are indices.
TEST(SimPalette, LayersUpToEightBitsPublishIndicesAndPalette) {
  struct {
    const LCD_API_COLOR_CONV *pConv;
    int Bpp;
    std::vector<int> Grey;  // hand-worked grey levels of the entries
  } const aCase[] = {
      {&LCD_API_ColorConv_1, 1, {0, 255}},
      {&LCD_API_ColorConv_2, 2, {0, 85, 170, 255}},
      {&LCD_API_ColorConv_4, 4, {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}},
  };
  setenv("NUVEL_SIM_PREFIX", ("simpaltest" + std::to_string(getpid()) + "_").c_str(), 1);
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.Bpp);
    GUI_DEVICE_CreateAndLink(&GUIDRV_Sim_API, c.pConv, 0, 0);
    LCD_SetSizeEx(0, 13, 7);
    ASSERT_EQ(0, GUI_Init());
    SHM_SECTION *s = SHM_Open("NuvelLCDMap");
    ASSERT_NE(nullptr, s);
    const U8 *v = (const U8 *)SHM_Map(s);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(c.Bpp, Get32(v, SIM_OFF_BITSPERPIXEL));
    EXPECT_EQ(1 << c.Bpp, Get32(v, SIM_OFF_NUMCOLORS));
    for (size_t i = 0; i < c.Grey.size(); i++) {
      const U8 *e = v + SIM_OFF_PALETTE + 4 * i;
      EXPECT_EQ(c.Grey[i], e[0]) << i;
      EXPECT_EQ(c.Grey[i], e[1]) << i;
      EXPECT_EQ(c.Grey[i], e[2]) << i;
    }
    GUI_SetColor(0xFFFFFF);
    GUI_FillRect(2, 1, 12, 6);
    U32 Version = (U32)Get32(v, SIM_OFF_PIXELVERSION);
    SIM_Exec();
    EXPECT_EQ(Version + 1, (U32)Get32(v, SIM_OFF_PIXELVERSION));
    SIM_Exec();  // nothing drawn: no new version
    EXPECT_EQ(Version + 1, (U32)Get32(v, SIM_OFF_PIXELVERSION));
    const int Stride = 16;  // 13 rounded up to 4
    EXPECT_EQ(0, v[SIM_OFF_PIXELS + 1 * Stride + 1]);
    EXPECT_EQ((1 << c.Bpp) - 1, v[SIM_OFF_PIXELS + 1 * Stride + 2]);
    EXPECT_EQ((1 << c.Bpp) - 1, v[SIM_OFF_PIXELS + 6 * Stride + 12]);
    EXPECT_EQ(0, v[SIM_OFF_PIXELS + 0 * Stride + 12]);
    SHM_Close(s);
    GUI_Exit();
    SIM_End();
    GUI_DEVICE_Delete(GUI_DEVICE_GetFirst(0));
  }
  unsetenv("NUVEL_SIM_PREFIX");
}

}  // namespace
