// The sample application in the simulation, headless: the sections are read back the way the
// viewer reads them (opened by name, fields at their offsets) and compared with references made
// here: the picture as ImageMagick decodes the original bitmap (the streamed bitmap is true
// colour), box colours from the screen data's values, text of the 1-bit XBF font in exactly its
// two colours and inside its object. Clicks and drags are written into the mouse fields as the
// viewer writes them; the switch's state is checked at hand-worked positions, a swipe's end
// against the screen drawn alone.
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
  // Ms of virtual time in the frame steps of the runtime's animations, each pass published.
  void Run(int Ms) {
    for (int t = 0; t < Ms; t += 25) {
      GUI_X_Delay(25);
      APP_Exec();
      SIM_Exec();
    }
  }
  std::vector<U32> Layer() const {
    std::vector<U32> v;
    for (int y = 0; y < APP_YSIZE; y++)
      for (int x = 0; x < APP_XSIZE; x++) v.push_back(Pixel(x, y));
    return v;
  }
  // The layer with screen Index drawn alone, from its generated data.
  std::vector<U32> Alone(int Index) {
    for (int i = 0; i < APP_NumScreens; i++) {
      if (APP_apRoot[i]->hWin) WM_DeleteWindow(APP_apRoot[i]->hWin);
      APP_apRoot[i]->hWin = 0;
    }
    WM_HWIN h = KIVO_CreateRoot(APP_apRoot[Index], 0);
    EXPECT_NE(0, h);
    WM_InvalidateWindow(h);
    GUI_Exec();
    SIM_Exec();
    return Layer();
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
  // A press on the header (a plain box) and a press that leaves the button before the release
  // are no clicks.
  Click(100, 20);
  Mouse(250, 200, SIM_MOUSE_LEFT);
  Mouse(100, 100, SIM_MOUSE_LEFT);
  Mouse(100, 100, 0);
  Run(500);
  EXPECT_EQ(0, APP_GetScreen());
  EXPECT_EQ(0, APP_GetNumClicks());
  // "Weiter" (button 7, the press on its label) on the home screen: the runtime shifts screen
  // 1 in from the right over 400 ms, its frames published one by one.
  Click(250, 200);
  EXPECT_EQ(7, APP_GetLastClick());
  EXPECT_EQ(1, APP_GetNumClicks());
  Run(200);
  EXPECT_EQ(0, APP_GetScreen());  // both on the display: home's header left, text's right
  EXPECT_EQ(Rgb(0x805020), Pixel(0, 0));
  EXPECT_EQ(Rgb(0x205080), Pixel(319, 0));
  // Their objects move with them: where the headers meet, home's "Weiter" (200 ... 299) ends
  // 20 pixels before and text's "Zurück" (20 ... 119) begins 20 pixels after, above the labels.
  int Edge = 1;
  while (Edge < 319 && Pixel(Edge, 0) == Rgb(0x805020)) Edge++;
  EXPECT_GT(Edge, 50);
  EXPECT_LT(Edge, 270);
  EXPECT_EQ(Rgb(0x2E8B57), Pixel(Edge - 21, 185));
  EXPECT_EQ(Rgb(0xF0F0F0), Pixel(Edge - 20, 185));
  EXPECT_EQ(Rgb(0xE0F0FF), Pixel(Edge + 19, 185));
  EXPECT_EQ(Rgb(0x606060), Pixel(Edge + 20, 185));
  Run(300);
  EXPECT_EQ(1, APP_GetScreen());
  U32 v1 = (U32)Get32(m_pView, SIM_OFF_PIXELVERSION);
  EXPECT_GE(v1 - v0, 12u);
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
  Run(500);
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
  Run(500);
  EXPECT_EQ(0, APP_GetScreen());
  EXPECT_EQ(Rgb(0x805020), Pixel(0, 0));
  EXPECT_EQ(3, APP_GetNumChanges());
  EXPECT_GT((U32)Get32(m_pView, SIM_OFF_PIXELVERSION), v1);
  EXPECT_EQ(Alone(0), Layer());
}

// The switch of the home screen, 60 x 24 at 24,188: a grey track (0x909090) with the white
// 24 x 24 thumb at its left edge in state 0; green (0x2E8B57 like the button) with the thumb at
// its right edge in state 1.
TEST_F(SimApp, ClickingTheSwitchTogglesItAndNothingElseDoes) {
  auto Expect = [&](int State) {
    SCOPED_TRACE(State);
    const U32 Track = State ? Rgb(0x2E8B57) : Rgb(0x909090), Thumb = Rgb(0xFFFFFF);
    const int xThumb = State ? 24 + 36 : 24;
    for (int x = 24; x < 84; x++) {
      bool InThumb = x >= xThumb && x < xThumb + 24;
      EXPECT_EQ(InThumb ? Thumb : Track, Pixel(x, 188)) << x;
      EXPECT_EQ(InThumb ? Thumb : Track, Pixel(x, 211)) << x;
    }
    EXPECT_EQ(Rgb(0xF0F0F0), Pixel(23, 200));
    EXPECT_EQ(Rgb(0xF0F0F0), Pixel(84, 200));
    EXPECT_EQ(Rgb(0xF0F0F0), Pixel(50, 187));
    EXPECT_EQ(Rgb(0xF0F0F0), Pixel(50, 212));
  };
  Expect(0);
  Click(120, 200);  // its label beside it
  Click(50, 186);   // just above it
  Expect(0);
  EXPECT_EQ(0, APP_GetNumClicks());
  Click(30, 200);
  Expect(1);
  EXPECT_EQ(9, APP_GetLastClick());
  Click(83, 211);  // its bottom-right pixel
  Expect(0);
  Click(24, 188);  // its top-left pixel
  Expect(1);
  EXPECT_EQ(3, APP_GetNumClicks());
  EXPECT_EQ(0, APP_GetScreen());
}

// Dragging across the display: home and text screens are neighbours. While the pointer is
// held the screens follow it (the header colours meet where the home screen's right edge is);
// at the release they snap to the nearer screen.
TEST_F(SimApp, SwipesEndOnTheNeighbourOrSnapBack) {
  const std::vector<U32> Home = Layer();
  struct CASE {
    int x0, x1;    // drag along y = 100
    int Screen;    // where it ends
  } const aCase[] = {
      {280, 200, 0},  // less than half the width: back home
      {280, 60, 1},   // past half: the text screen
      {40, 150, 1},   // dragged right on the text screen, not far enough
      {40, 250, 0},   // and far enough: home again
  };
  for (const CASE &c : aCase) {
    SCOPED_TRACE(std::to_string(c.x0) + "->" + std::to_string(c.x1));
    const int Before = APP_GetScreen();
    Mouse(c.x0, 100, SIM_MOUSE_LEFT);
    const int Step = c.x1 > c.x0 ? 20 : -20;
    for (int x = c.x0 + Step; Step > 0 ? x < c.x1 : x > c.x1; x += Step) Mouse(x, 100, SIM_MOUSE_LEFT);
    Mouse(c.x1, 100, SIM_MOUSE_LEFT);
    // Held: the moved screen's edge is where the drag took it.
    const int Edge = Before == 0 ? 320 + (c.x1 - c.x0) : c.x1 - c.x0;  // first column of the right screen
    EXPECT_EQ(Rgb(0x805020), Pixel(Edge - 1, 0));  // home's header
    EXPECT_EQ(Rgb(0x205080), Pixel(Edge, 0));      // text's header
    // Both moved, side by side: 25 pixels left of the edge home's "Weiter" (200 ... 299), 25
    // pixels right of it text's "Zurück" (20 ... 119), above their labels.
    EXPECT_EQ(Rgb(0x2E8B57), Pixel(Edge - 25, 185));
    EXPECT_EQ(Rgb(0x606060), Pixel(Edge + 25, 185));
    Mouse(c.x1, 100, 0);
    Run(500);
    EXPECT_EQ(c.Screen, APP_GetScreen());
    const std::vector<U32> Now = Layer();
    EXPECT_EQ(Now, Alone(c.Screen));
  }
  EXPECT_EQ(2, APP_GetNumChanges());
  EXPECT_EQ(0, APP_GetNumClicks());
  EXPECT_EQ(Home, Layer());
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
bool SampleSectionBecomes(bool Exists) {
  for (int i = 0; i < 300; i++) {
    SHM_SECTION *s = SHM_Open("NuvelLCDMap");
    SHM_Close(s);
    if ((s != nullptr) == Exists) return true;
    usleep(10000);
  }
  return false;
}

// The program: it ends with the shell that started it, and with --detach it runs on after its
// starter ended (the command returns once "ready" is printed) until it gets SIGTERM.
TEST(SampleSim, EndsWithItsParentUnlessDetached) {
  std::string Prefix = "sampledetach" + std::to_string(getpid()) + "_";
  setenv("NUVEL_SIM_PREFIX", Prefix.c_str(), 1);
  std::string Prog = "'" NUVEL_BIN_DIR "/nuvel_sample_sim'";
  char Log[] = "/tmp/samplesim-parent-XXXXXX";
  int Fd = mkstemp(Log);
  ASSERT_GE(Fd, 0);
  close(Fd);
  // The shell waits until the application is ready, then ends.
  std::string Cmd = Prog + " >'" + Log + "' & for i in $(seq 200); do grep -q ready '" + Log +
                    "' && exit 0; sleep 0.05; done; exit 1";
  ASSERT_EQ(std::system(Cmd.c_str()), 0);
  unlink(Log);
  EXPECT_TRUE(SampleSectionBecomes(false)) << "still running after its shell ended";

  FILE *f = popen((Prog + " --detach 3>&1").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string Out;
  char Buf[256];
  for (size_t n; (n = std::fread(Buf, 1, sizeof Buf, f)) > 0;) Out.append(Buf, n);
  int St = pclose(f);
  EXPECT_EQ(St, 0) << Out;
  size_t At = Out.find("nuvel_sample_sim: detached as process ");
  ASSERT_NE(At, std::string::npos) << Out;
  long Pid = std::strtol(Out.c_str() + At + 38, nullptr, 10);
  EXPECT_EQ(Out.rfind("ready\nscreen 0\n", 0), 0u) << Out;
  usleep(300000);
  EXPECT_TRUE(SampleSectionBecomes(true));
  ASSERT_GT(Pid, 0);
  ASSERT_EQ(kill((pid_t)Pid, SIGTERM), 0);
  EXPECT_TRUE(SampleSectionBecomes(false));
  unsetenv("NUVEL_SIM_PREFIX");
}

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
