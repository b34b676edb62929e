// The section reader and the pictures against sections this test lays out byte by byte.
#include "PAINT.h"
#include "PRES.h"
#include "SHM.h"
#include "SIM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

void Put32(uint8_t* p, size_t off, uint32_t v) { std::memcpy(p + off, &v, 4); }
uint32_t Get32(const uint8_t* p, size_t off) {
  uint32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}

struct Env {
  Env() {
    static int n = 0;
    std::string p = "simtest" + std::to_string(getpid()) + "_" + std::to_string(n++) + "_";
    setenv("NUVEL_SIM_PREFIX", p.c_str(), 1);
  }
};

// A layer section written from the layout: header fields, palette entry k = (k, 2k, 3k).
struct Section {
  std::string name;
  SHM_SECTION* s = nullptr;
  uint8_t* v = nullptr;
  Section(const std::string& n, int w, int h, int vw, int vh, int bpp, size_t extra = 0, uint8_t marker = 0x65) : name(n) {
    size_t stride = bpp <= 8 ? (size_t(vw) + 3) / 4 * 4 : 4 * size_t(vw);
    s = SHM_Create(n.c_str(), 4096 + stride * size_t(vh) + extra);
    v = static_cast<uint8_t*>(SHM_Map(s));
    v[0] = marker;
    Put32(v, 32, uint32_t(w)), Put32(v, 36, uint32_t(h)), Put32(v, 40, uint32_t(vw)), Put32(v, 44, uint32_t(vh));
    Put32(v, 52, uint32_t(bpp));
    Put32(v, 112, 1);
    for (int k = 0; k < 256; ++k) v[296 + 4 * k] = uint8_t(k), v[297 + 4 * k] = uint8_t(2 * k), v[298 + 4 * k] = uint8_t(3 * k);
  }
  ~Section() {
    SHM_Close(s);
    SHM_Unlink(name.c_str());
  }
};

struct Presence {
  PRES_WINDOW* w;
  explicit Presence(const char* cls = "GUI Device") : w(PRES_Create(cls)) {}
  ~Presence() { PRES_Destroy(w); }
};

TEST(SimReader, AttachCountRetryAndDetach) {
  Env env;
  char name[16];
  EXPECT_STREQ(SIM_SectionName(0, name), "NuvelLCDMap");
  EXPECT_STREQ(SIM_SectionName(11, name), "NuvelLCDMap;");
  EXPECT_STREQ(SIM_SectionName(14, name), "NuvelLCDMap>");

  SIM_Poll(nullptr);  // no presence: nothing happens
  EXPECT_FALSE(SIM_IsOpen(0));
  {
    Presence p;
    Section l0("NuvelLCDMap", 4, 3, 4, 3, 32);
    SIM_Poll(nullptr);
    EXPECT_TRUE(SIM_IsValid());
    EXPECT_EQ(SIM_GetLayerCount(), 1);
    EXPECT_FALSE(SIM_IsOpen(1));
    // A layer the simulation creates later is picked up by a later poll; layer 11 by its name.
    Section l1("NuvelLCDMap1", 2, 2, 2, 2, 8);
    Section l11("NuvelLCDMap;", 2, 2, 2, 2, 8);
    SIM_Poll(nullptr);
    EXPECT_EQ(SIM_GetLayerCount(), 2);
    EXPECT_TRUE(SIM_IsOpen(11));
    EXPECT_NE(SIM_GetLayer(11)->header, nullptr);
    EXPECT_EQ(SIM_Read(1, SIM_BITSPERPIXEL), 8);
  }
  SIM_Poll(nullptr);  // the presence is gone: everything released
  for (int i = 0; i < SIM_MAX_LAYERS; ++i) {
    EXPECT_FALSE(SIM_IsOpen(i));
    EXPECT_EQ(SIM_GetLayer(i)->header, nullptr);
    EXPECT_EQ(SIM_GetLayer(i)->pixels, nullptr);
  }
  EXPECT_EQ(SIM_GetLayerCount(), 2);  // the count never shrinks
  EXPECT_EQ(SIM_Read(0, SIM_XSIZE), 0);
}

void SleepMs(int ms) {
  timespec ts{0, ms * 1000 * 1000};
  nanosleep(&ts, nullptr);
}

// Polls that saw no change of names for a while skip looking up the absent ones; whatever
// appears or is let go in between is still seen by the very next poll.
TEST(SimReader, NamesAppearingBetweenQuietPollsAreFoundAtTheNextPoll) {
  Env env;
  auto quiet = [] {  // long enough for the folder's time to be trusted
    SleepMs(150);
    SIM_Poll(nullptr);
    SIM_Poll(nullptr);
  };
  std::unique_ptr<Section> layers[4];
  {
    Presence p;
    layers[0] = std::make_unique<Section>("NuvelLCDMap", 4, 3, 4, 3, 32);
    SIM_Poll(nullptr);
    ASSERT_TRUE(SIM_IsValid());
    for (int i = 1; i < 4; ++i) {
      quiet();
      EXPECT_FALSE(SIM_IsOpen(i));
      char name[16];
      layers[i] = std::make_unique<Section>(SIM_SectionName(i, name), 2, 2, 2, 2, 8);
      SIM_Poll(nullptr);
      EXPECT_TRUE(SIM_IsOpen(i)) << i;
      EXPECT_NE(SIM_GetLayer(i)->header, nullptr) << i;
    }
    // The global section, created late, and its AlphaMode byte changed while it stays open.
    quiet();
    SHM_SECTION* g = SHM_Create("NuvelGlobalMap", 64);
    auto* gv = static_cast<uint8_t*>(SHM_Map(g));
    gv[0] = 1;
    SIM_Poll(nullptr);
    EXPECT_EQ(SIM_AlphaMode(), 1);
    quiet();
    gv[0] = 0;
    SIM_Poll(nullptr);
    EXPECT_EQ(SIM_AlphaMode(), 0);
    SHM_Close(g);
    SHM_Unlink("NuvelGlobalMap");
    // A layer removed after a quiet time: the simulation is let go and attached afresh.
    quiet();
    layers[3].reset();
    SIM_Poll(nullptr);
    EXPECT_FALSE(SIM_IsOpen(3));
    EXPECT_TRUE(SIM_IsOpen(2));
    quiet();
  }
  // The presence goes and comes back while the sections stay as they were: all found again.
  SIM_Poll(nullptr);
  EXPECT_FALSE(SIM_IsOpen(0));
  Presence again;
  SIM_Poll(nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_NE(SIM_GetLayer(i)->header, nullptr) << i;
  SIM_Detach();
}

// A simulation that truncates a mapped section, and one that is replaced between two polls.
TEST(SimReader, ShrunkSectionGoesIdleAndAReplacedOneIsAttachedAfresh) {
  Env env;
  Presence p;
  {
    Section l0("NuvelLCDMap", 64, 64, 64, 64, 32);
    Section l1("NuvelLCDMap1", 2, 2, 2, 2, 8);
    Put32(l0.v, 4096 + 63 * 256 + 4 * 10, 0x00123456);
    SIM_Poll(nullptr);
    ASSERT_NE(SIM_GetLayer(0)->header, nullptr);
    EXPECT_EQ(SIM_GetPixel(0, 10, 63), 0x00123456u);
    // Header only: the last rows are gone. Reading them before the next poll must not fault.
    char obj[256];
    ASSERT_EQ(truncate((std::string("/dev/shm") + SHM_ObjectName("NuvelLCDMap", obj, sizeof obj)).c_str(), 4096), 0);
    EXPECT_EQ(SIM_GetPixel(0, 10, 63), 0u);
    SIM_Poll(nullptr);
    EXPECT_TRUE(SIM_IsOpen(0));
    EXPECT_FALSE(SIM_IsValid());
    EXPECT_EQ(SIM_GetLayer(0)->header, nullptr);
    EXPECT_EQ(SIM_Read(0, SIM_XSIZE), 0);
    EXPECT_NE(SIM_GetLayer(1)->header, nullptr);  // untouched
  }
  // A new simulation under the same names, without a poll in between that saw none.
  Section n0("NuvelLCDMap", 8, 6, 8, 6, 8);
  SIM_Poll(nullptr);
  EXPECT_TRUE(SIM_IsValid());
  ASSERT_NE(SIM_GetLayer(0)->header, nullptr);
  EXPECT_EQ(SIM_GetLayer(0)->xSize, 8);
  EXPECT_EQ(SIM_Read(0, SIM_BITSPERPIXEL), 8);
  EXPECT_FALSE(SIM_IsOpen(1));  // the old layer 1 was let go with the old simulation
  SIM_Detach();
}

TEST(SimReader, InvalidMarkerEarlyLayersAndSizesThatDoNotFit) {
  Env env;
  Presence p("GUI Simulation Mainframe");
  {
    Section l0("NuvelLCDMap", 4, 3, 4, 3, 32, 0, 0x64);
    Section l1("NuvelLCDMap1", 2, 2, 2, 2, 8);
    SIM_Poll(nullptr);
    EXPECT_TRUE(SIM_IsOpen(0));
    EXPECT_FALSE(SIM_IsValid());
    EXPECT_EQ(SIM_GetLayer(0)->header, nullptr);
    EXPECT_EQ(SIM_GetLayer(1)->header, nullptr);
    EXPECT_EQ(SIM_Read(0, SIM_XSIZE), 0);
    // Becoming valid later does not set up layers that are already open.
    l0.v[0] = 0x65;
    SIM_Poll(nullptr);
    EXPECT_TRUE(SIM_IsValid());
    EXPECT_EQ(SIM_GetLayer(0)->header, nullptr);
    EXPECT_EQ(SIM_GetLayer(1)->header, nullptr);
    SIM_Detach();
    SIM_Poll(nullptr);  // a fresh attach sets both up
    EXPECT_NE(SIM_GetLayer(0)->header, nullptr);
    EXPECT_NE(SIM_GetLayer(1)->header, nullptr);
    SIM_Detach();
  }
  // Headers whose pixel rows, depth or sizes do not fit the section stay idle.
  struct Bad {
    int w, h, vw, vh, bpp;
  } bad[] = {{4, 3, 4, 3, 0}, {4, 3, 4, 3, 33}, {4, 3, -4, 3, 32}, {4, 3, 4, 70000, 8}, {4, 3, 1 << 20, 1 << 20, 32}, {4, 3, 3, 3, 32}};
  for (const Bad& b : bad) {
    Section l0("NuvelLCDMap", b.w, b.h, 4, 3, 32);
    Put32(l0.v, 40, uint32_t(b.vw)), Put32(l0.v, 44, uint32_t(b.vh)), Put32(l0.v, 52, uint32_t(b.bpp));
    SIM_Poll(nullptr);
    EXPECT_TRUE(SIM_IsValid());
    EXPECT_EQ(SIM_GetLayer(0)->header, nullptr) << b.vw << "x" << b.vh << " " << b.bpp;
    SIM_Detach();
  }
  {  // one row short
    Section l0("NuvelLCDMap", 4, 3, 4, 3, 8);
    Put32(l0.v, 44, 4);
    SIM_Poll(nullptr);
    EXPECT_EQ(SIM_GetLayer(0)->header, nullptr);
    SIM_Detach();
  }
}

TEST(SimReader, ReadersPixelsAndMouse) {
  Env env;
  std::vector<uint8_t> buf(4096 + 8 * 3, 0);
  uint8_t* v = buf.data();
  v[0] = 0x65;
  Put32(v, 32, 2), Put32(v, 36, 2), Put32(v, 40, 5), Put32(v, 44, 3), Put32(v, 52, 4);
  v[296 + 4 * 7] = 0x11, v[297 + 4 * 7] = 0x22, v[298 + 4 * 7] = 0x33;
  v[4096 + 8 * 2 + 4] = 7;  // (4, 2); stride 8
  ASSERT_TRUE(SIM_SetupLayer(0, v, buf.size()));
  EXPECT_EQ(SIM_GetLayer(0)->stride, 8u);
  EXPECT_EQ(SIM_GetPixel(0, 4, 2), 7u);
  EXPECT_EQ(SIM_GetPixel(0, 5, 2), 0u);
  EXPECT_EQ(SIM_GetPixel(0, 4, 3), 0u);
  EXPECT_EQ(SIM_GetPixel(0, -1, 0), 0u);
  EXPECT_EQ(SIM_GetPaletteColor(7, 0), 0x112233u);  // red in the low byte
  EXPECT_EQ(SIM_GetPaletteColor(256, 0), 0u);
  SIM_SetMouse(3, 4, 17, -1);
  EXPECT_EQ(Get32(v, 80), 3u);
  EXPECT_EQ(Get32(v, 84), 4u);
  EXPECT_EQ(Get32(v, 88), 17u);
  SIM_SetMouse(1, 1, 1, 5);  // no header: ignored
  EXPECT_EQ(SIM_Read(5, SIM_MOUSEX), 0);
  PAINT_FillBitmapHeader(0);
  EXPECT_EQ(Get32(v, 256), 40u);
  EXPECT_EQ(Get32(v, 260), 5u);
  EXPECT_EQ(int32_t(Get32(v, 264)), -3);
  EXPECT_EQ(v[268] | v[269] << 8, 1);
  EXPECT_EQ(v[270] | v[271] << 8, 8);
  SIM_Detach();
}

// Layer positions and origins anywhere in 32 bits: a layer whose rectangle lies elsewhere adds
// nothing to the composite, and the layer picture of an origin far out is black.
TEST(SimComposite, PositionsAtTheEndsOfTheRange) {
  Env env;
  SIM_Detach();
  std::vector<uint8_t> b0(4096 + 4 * 4, 0), b1(4096 + 4 * 4, 0);
  uint8_t* l0 = b0.data();
  uint8_t* l1 = b1.data();
  l0[0] = 0x65;
  for (uint8_t* l : {l0, l1}) {
    Put32(l, 32, 4), Put32(l, 36, 1), Put32(l, 40, 4), Put32(l, 44, 1), Put32(l, 52, 32), Put32(l, 112, 1);
  }
  Put32(l0, 120, 4 | 1 << 16);
  uint32_t px0[4] = {0x112233u, 0x445566u, 0x778899u, 0xAABBCCu}, px1[4] = {0x010101u, 0x020202u, 0x030303u, 0x040404u};
  std::memcpy(l0 + 4096, px0, sizeof px0);
  std::memcpy(l1 + 4096, px1, sizeof px1);
  ASSERT_TRUE(SIM_SetupLayer(0, l0, b0.size()));
  ASSERT_TRUE(SIM_SetupLayer(1, l1, b1.size()));
  const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    int32_t posX, posY, orgX, orgY;
  } cases[] = {{kMin, 0, kMin, 0}, {kMin, kMin, 0, 0}, {kMax, 0, 0, 0}, {kMax - 1, 0, kMax, kMax},
               {-3, kMin, kMin, kMin}, {0, 0, kMin, kMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.posX) + "," + std::to_string(c.posY) + " org " + std::to_string(c.orgX) + "," +
                 std::to_string(c.orgY));
    Put32(l1, 104, uint32_t(c.posX)), Put32(l1, 108, uint32_t(c.posY));
    Put32(l1, 92, uint32_t(c.orgX)), Put32(l1, 96, uint32_t(c.orgY));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PAINT_CompositeColor(x, 0, 1), px0[x]) << x;
    // zoom 2, scrolled by 1: client (px, py) shows area (1 + px / 2, py / 2) at the origin
    std::vector<uint32_t> pic(8 * 2, 0x12345678u);
    EXPECT_TRUE(PAINT_LayerPicture(1, false, 1, 0, 2, pic.data(), 8, 2, 8));
    for (int py = 0; py < 2; ++py)
      for (int px = 0; px < 8; ++px) {
        int64_t ax = 1 + px / 2, ay = py / 2, vx = c.orgX + ax, vy = c.orgY + ay;
        bool in = ax < 4 && ay < 1 && vx >= 0 && vx < 4 && vy == 0;
        EXPECT_EQ(pic[size_t(py) * 8 + size_t(px)], in ? 0xFF000000u | px1[vx] : 0xFF000000u) << px << "," << py;
      }
  }
  SIM_Detach();
}

// Hand-worked composite values for the transparency rules.
TEST(SimComposite, AlphaModesTransparencyAndBackground) {
  Env env;
  SIM_Detach();
  std::vector<uint8_t> b0(4096 + 4 * 4 * 1, 0), b1(4096 + 4 * 1, 0);
  uint8_t* l0 = b0.data();
  uint8_t* l1 = b1.data();
  l0[0] = 0x65;
  // Layer 0: 32 bits, 4 x 1; layer 1: 8 bits, 4 x 1, TransMode 2, at PosX 0.
  Put32(l0, 32, 4), Put32(l0, 36, 1), Put32(l0, 40, 4), Put32(l0, 44, 1), Put32(l0, 52, 32), Put32(l0, 112, 1);
  Put32(l0, 116, 0x0000FF);  // BkColor red
  Put32(l0, 120, 4 | 1 << 16);
  Put32(l1, 32, 2), Put32(l1, 36, 1), Put32(l1, 40, 4), Put32(l1, 44, 1), Put32(l1, 52, 8), Put32(l1, 112, 1);
  Put32(l1, 104, 2);  // PosX 2: covers x = 2, 3
  Put32(l1, 132, 2);
  l1[296 + 4] = 0x10, l1[297 + 4] = 0x20, l1[298 + 4] = 0x30;  // entry 1
  uint32_t px0[4] = {0x00804020u, 0xFF804020u, 0x7F000000u, 0x00FFFFFFu};
  std::memcpy(l0 + 4096, px0, sizeof px0);
  l1[4096 + 0] = 0;  // x = 2: transparent index 0
  l1[4096 + 1] = 1;  // x = 3: entry 1
  ASSERT_TRUE(SIM_SetupLayer(0, l0, b0.size()));
  ASSERT_TRUE(SIM_SetupLayer(1, l1, b1.size()));
  // Composite of layer 0 alone (AlphaMode 0): alpha 0 opaque, 255 nearly the background.
  EXPECT_EQ(PAINT_CompositeColor(0, 0, 0), 0x804020u);
  // (w * 1 + b * 255) >> 8 per channel with w = 20 40 80 (B G R), b = 00 00 FF.
  EXPECT_EQ(PAINT_CompositeColor(1, 0, 0), uint32_t((0x20 >> 8) | ((0x40 * 1) >> 8) << 8 | ((0x80 + 0xFF * 255) >> 8) << 16));
  // Layer 1 at alpha 0 over layer 0: index 0 shows layer 0 below, entry 1 is opaque.
  EXPECT_EQ(PAINT_CompositeColor(2, 0, 1), PAINT_CompositeColor(2, 0, 0));
  EXPECT_EQ(PAINT_CompositeColor(3, 0, 1), 0x302010u);
  EXPECT_EQ(PAINT_CompositeColor(0, 0, 1), 0x804020u);  // outside layer 1
  // Layer 1 half transparent through Alpha: (w * 128 + b * 128) >> 8.
  Put32(l1, 100, 128);
  uint32_t under = PAINT_CompositeColor(3, 0, 0);
  uint32_t expect = 0;
  for (int s = 0; s <= 16; s += 8) expect |= ((((0x302010u >> s) & 255) * 128 + ((under >> s) & 255) * 128) >> 8) << s;
  EXPECT_EQ(PAINT_CompositeColor(3, 0, 1), expect);
  SIM_Detach();
}

TEST(SimCopy, DibLayoutForIndexedAndSixteenBitLayers) {
  Env env;
  SIM_Detach();
  std::vector<uint8_t> b(4096 + 12 * 2, 0);
  uint8_t* v = b.data();
  v[0] = 0x65;
  Put32(v, 32, 3), Put32(v, 36, 2), Put32(v, 40, 3), Put32(v, 44, 2), Put32(v, 52, 16);
  uint32_t px[6] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu, 0x00808080u, 0x00000000u};
  std::memcpy(v + 4096, px, sizeof px);
  ASSERT_TRUE(SIM_SetupLayer(0, v, b.size()));
  std::vector<uint8_t> dib;
  ASSERT_TRUE(PAINT_CopyDib(0, false, nullptr, 0, 0, &dib));
  ASSERT_EQ(dib.size(), 40u + 8 * 2);
  EXPECT_EQ(Get32(dib.data(), 4), 3u);
  EXPECT_EQ(Get32(dib.data(), 8), 2u);
  EXPECT_EQ(dib[14], 16);
  auto at = [&](int row, int x) { return dib[40 + 8 * row + 2 * x] | dib[41 + 8 * row + 2 * x] << 8; };
  // Bottom row first: white, (0x80 * 31 + 127) / 255 = 16 per channel, black; then the top row.
  EXPECT_EQ(at(0, 0), 0x7FFF);
  EXPECT_EQ(at(0, 1), 16 << 10 | 16 << 5 | 16);
  EXPECT_EQ(at(0, 2), 0);
  EXPECT_EQ(at(1, 0), 0x7C00);  // red
  EXPECT_EQ(at(1, 1), 0x03E0);
  EXPECT_EQ(at(1, 2), 0x001F);
  EXPECT_EQ(dib[40 + 6] | dib[40 + 7], 0);  // padding

  Put32(v, 52, 1);
  std::vector<uint8_t> b8(4096 + 4 * 2, 0);
  std::memcpy(b8.data(), v, 4096);
  b8[4096] = 1;
  ASSERT_TRUE(SIM_SetupLayer(0, b8.data(), b8.size()));
  ASSERT_TRUE(PAINT_CopyDib(0, false, nullptr, 0, 0, &dib));
  EXPECT_EQ(dib[14], 8);
  EXPECT_EQ(Get32(dib.data(), 32), 2u);  // two palette entries
  ASSERT_EQ(dib.size(), 40u + 8 + 4 * 2);
  EXPECT_EQ(dib[40 + 8 + 4], 1);  // top-left pixel is in the last row
  SIM_Detach();
}

TEST(SimPictures, ColorRampBands) {
  uint16_t ramp[16 * 32];
  PAINT_ColorRamp(ramp);
  EXPECT_EQ(ramp[0 * 32 + 0], 0);           // band 0: black
  EXPECT_EQ(ramp[1 * 32 + 5], 5 << 10 | 5 << 5 | 5);  // grey ramp
  EXPECT_EQ(ramp[2 * 32 + 0], 31 << 10);    // band 1: red fading to black
  EXPECT_EQ(ramp[2 * 32 + 31], 0);
  EXPECT_EQ(ramp[5 * 32 + 3], 3 << 10 | 31 << 5 | 3);  // band 2: green fading to white
  EXPECT_EQ(ramp[14 * 32 + 1], 30 << 10 | 30 << 5 | 30);
  EXPECT_EQ(ramp[15 * 32 + 9], 0x7FFF);
}

}  // namespace

namespace {

// nuvelsim started with its stdout on a pipe; Ready() once it printed its ready line.
struct SimProcess {
  pid_t pid = -1;
  int out = -1;
  explicit SimProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      std::string prog = NUVEL_BIN_DIR "/nuvelsim";
      argv.push_back(prog.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(prog.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
  }
  bool Ready() {
    std::string got;
    char c;
    while (got.find("ready") == std::string::npos && read(out, &c, 1) == 1) got += c;
    return got.find("ready") != std::string::npos;
  }
  int Wait() {
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  int Kill(int sig) {
    kill(pid, sig);
    return Wait();
  }
  ~SimProcess() {
    if (pid > 0) Kill(SIGKILL);
    if (out >= 0) close(out);
  }
};

bool SectionExists(const char* name) {
  SHM_SECTION* s = SHM_Open(name);
  SHM_Close(s);
  return s != nullptr;
}

}  // namespace

// Bad arguments are found before anything is created: no section, no presence is left.
TEST(Nuvelsim, BadArgumentsLeaveNothingBehind) {
  for (const char* bpp : {"0", "64", "32,8,33"}) {
    SCOPED_TRACE(bpp);
    Env env;
    SimProcess sim({"--layers", "3", "--bpp", bpp, "--fps", "0"});
    EXPECT_EQ(sim.Wait(), 2);
    EXPECT_FALSE(SectionExists("NuvelGlobalMap"));
    EXPECT_FALSE(SectionExists("NuvelLCDMap"));
    EXPECT_FALSE(PRES_Exists("GUI Simulation Mainframe"));
  }
}

// A run killed with its sections in place, then a run with fewer layers: the new run removes
// the layer names it does not create, so a viewer sees its two layers only.
TEST(Nuvelsim, LayersOfAKilledRunAreNotShown) {
  Env env;
  {
    SimProcess dead({"--layers", "4", "--fps", "0"});
    ASSERT_TRUE(dead.Ready());
    EXPECT_EQ(dead.Kill(SIGKILL), 128 + SIGKILL);
  }
  ASSERT_TRUE(SectionExists("NuvelLCDMap3"));  // what a killed simulation leaves
  SimProcess sim({"--layers", "2", "--fps", "0"});
  ASSERT_TRUE(sim.Ready());
  EXPECT_FALSE(SectionExists("NuvelLCDMap2"));
  EXPECT_FALSE(SectionExists("NuvelLCDMap3"));
  SIM_Poll(nullptr);
  EXPECT_EQ(SIM_GetLayerCount(), 2);
  EXPECT_FALSE(SIM_IsOpen(2));
  EXPECT_EQ(sim.Kill(SIGTERM), 0);
  SIM_Poll(nullptr);
  EXPECT_FALSE(SectionExists("NuvelLCDMap"));
}

// Waits up to 3 s for a simulation's sections to come or go.
bool SectionBecomes(const char* name, bool exists) {
  for (int i = 0; i < 300; ++i) {
    if (SectionExists(name) == exists) return true;
    usleep(10000);
  }
  return false;
}

// A simulation ends with the program that started it: here a shell that starts it in the
// background and ends.
TEST(Nuvelsim, EndsWithItsParent) {
  Env env;
  char log[] = "/tmp/nuvelsim-parent-XXXXXX";
  int fd = mkstemp(log);
  ASSERT_GE(fd, 0);
  close(fd);
  // The shell waits until the simulation is ready, then ends.
  std::string cmd = std::string("'" NUVEL_BIN_DIR "/nuvelsim' --fps 0 >'") + log +
                    "' & for i in $(seq 100); do grep -q ready '" + log + "' && exit 0; sleep 0.05; done; exit 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  unlink(log);
  // The shell has ended: the simulation removes its sections and presence as on SIGTERM.
  EXPECT_TRUE(SectionBecomes("NuvelLCDMap", false));
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i, usleep(10000)) gone = !PRES_Exists("GUI Simulation Mainframe");
  EXPECT_TRUE(gone);
}

// --detach: the command returns once the sections are there and names the process; the
// simulation runs on without its parent until it is killed, and a second one fails as usual.
TEST(Nuvelsim, DetachedRunsOnUntilKilled) {
  Env env;
  // As a script reads its output: to the end, here with a second copy of the pipe on
  // descriptor 3 that the background process must not keep open.
  FILE* starter = popen("'" NUVEL_BIN_DIR "/nuvelsim' --detach --fps 0 --layers 3 3>&1", "r");
  ASSERT_NE(starter, nullptr);
  std::string out;
  char buf[256];
  bool ended = false;
  for (int waited = 0; waited < 500 && !ended; ++waited) {
    pollfd p = {fileno(starter), POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    ssize_t n = read(fileno(starter), buf, sizeof buf);
    if (n <= 0) ended = true;
    else out.append(buf, size_t(n));
  }
  EXPECT_TRUE(ended) << "the output stays open: " << out;
  int st = pclose(starter);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
  long pid = 0;
  size_t at = out.find("nuvelsim: detached as process ");
  ASSERT_NE(at, std::string::npos) << out;
  pid = std::strtol(out.c_str() + at + 30, nullptr, 10);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(out.find("nuvelsim ready: 3 layer(s)"), 0u) << out;
  EXPECT_NE(out.find("'kill " + std::to_string(pid) + "' ends it\n"), std::string::npos) << out;
  EXPECT_TRUE(SectionExists("NuvelLCDMap2"));
  EXPECT_TRUE(PRES_Exists("GUI Simulation Mainframe"));
  usleep(300000);  // its starter is gone: still there
  EXPECT_TRUE(SectionExists("NuvelLCDMap2"));
  SIM_Poll(nullptr);
  EXPECT_EQ(SIM_GetLayerCount(), 3);  // a viewer attaches afterwards

  SimProcess second({"--detach", "--fps", "0"});
  EXPECT_EQ(second.Wait(), 1);  // the presence is held: the error is passed on

  ASSERT_EQ(kill(pid_t(pid), SIGTERM), 0);
  EXPECT_TRUE(SectionBecomes("NuvelLCDMap", false));
  EXPECT_FALSE(SectionExists("NuvelLCDMap2"));
  SIM_Poll(nullptr);
}

// The hash of what a layer window shows: the picture gives the same one as the hash alone, and
// every single changed pixel inside the shown rectangle (or palette entry) changes it; pixels
// outside it do not.
TEST(SimPictures, ShownHashSeesEveryShownPixel) {
  struct Case {
    int bpp, vw, vh, sx, sy, zoom, clientW, clientH;
    PAINT_AREA shown;  // worked out by hand: columns ceil(clientW / zoom) from sx, rows alike
  } cases[] = {{32, 37, 5, 0, 0, 1, 37, 5, {0, 0, 37, 5}},    {32, 37, 6, 3, 1, 2, 40, 6, {3, 1, 20, 3}},
               {8, 37, 5, 2, 0, 3, 50, 9, {2, 0, 17, 3}},     {8, 5, 3, 0, 0, 1, 100, 100, {0, 0, 5, 3}},
               {32, 70, 4, 9, 2, 1, 41, 2, {9, 2, 41, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bpp " + std::to_string(c.vw) + "x" + std::to_string(c.vh) + " zoom " +
                 std::to_string(c.zoom));
    Env env;
    SIM_Detach();
    size_t stride = c.bpp <= 8 ? (size_t(c.vw) + 3) / 4 * 4 : 4 * size_t(c.vw);
    std::vector<uint8_t> b(4096 + stride * size_t(c.vh), 0);
    uint8_t* l = b.data();
    l[0] = 0x65;
    Put32(l, 32, uint32_t(c.vw)), Put32(l, 36, uint32_t(c.vh)), Put32(l, 40, uint32_t(c.vw)), Put32(l, 44, uint32_t(c.vh));
    Put32(l, 52, uint32_t(c.bpp)), Put32(l, 112, 1);
    for (size_t i = 4096; i < b.size(); ++i) b[i] = uint8_t(i * 7);
    ASSERT_TRUE(SIM_SetupLayer(0, l, b.size()));
    PAINT_AREA r = PAINT_ShownRect(0, true, c.sx, c.sy, c.zoom, c.clientW, c.clientH);
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}), std::vector<int>({c.shown.x, c.shown.y, c.shown.w, c.shown.h}));
    std::vector<uint32_t> pic(size_t(c.clientW) * size_t(c.clientH));
    uint64_t fromPicture = 0;
    PAINT_LayerPicture(0, true, c.sx, c.sy, c.zoom, pic.data(), c.clientW, c.clientH, size_t(c.clientW), &fromPicture);
    const uint64_t h = PAINT_ShownHash(0, r);
    EXPECT_EQ(fromPicture, h);
    const size_t bytes = c.bpp <= 8 ? 1 : 4;
    int missed = 0, outside = 0;
    for (int y = 0; y < c.vh; ++y)
      for (int x = 0; x < c.vw; ++x) {
        uint8_t* px = l + 4096 + size_t(y) * stride + bytes * size_t(x);
        px[0] ^= 0x10;
        bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        uint64_t now = PAINT_ShownHash(0, r);
        if (in && now == h) ++missed;
        if (!in && now != h) ++outside;
        px[0] ^= 0x10;
      }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(outside, 0);
    l[296 + 4 * 200] ^= 1;  // a palette entry: counts for 8 bits only
    EXPECT_EQ(PAINT_ShownHash(0, r) != h, c.bpp <= 8);
    SIM_Detach();
  }
}
