/*
 * nuvelsim: the stand-in for the PC simulation of a target application. It publishes the
 * global section and one section per layer in the layout the viewer reads, holds a presence
 * window while it runs, animates test content in every layer, reports the mouse fields the
 * viewer writes back, and removes everything again when it gets SIGINT, SIGTERM or SIGHUP.
 *
 * The content is a pure function of (layer, x, y, frame), so a test can rebuild it, but tests
 * normally read the pixels back from the section itself. It also ends when the process that
 * started it ends.
 */
#include "CLI.h"
#include "DETACH.h"
#include "PRES.h"
#include "SHM.h"
#include "SIM_Layout.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Section layout (little-endian, offsets in bytes), shared with the simulation of target
// applications.
enum : size_t {
  // Each name repeats a SIM_Layout.h offset as a size_t, so sums such as kPixels + y * stride are
  // done in size_t and not in int.
  kMarker = SIM_OFF_MARKER, kXSize = SIM_OFF_XSIZE, kYSize = SIM_OFF_YSIZE,
  kVXSize = SIM_OFF_VXSIZE, kVYSize = SIM_OFF_VYSIZE, kBitsPerPixel = SIM_OFF_BITSPERPIXEL,
  kNumColors = SIM_OFF_NUMCOLORS, kPixelVersion = SIM_OFF_PIXELVERSION,
  kPaletteVersion = SIM_OFF_PALETTEVERSION, kMouseX = SIM_OFF_MOUSEX, kMouseY = SIM_OFF_MOUSEY,
  kMouseKeys = SIM_OFF_MOUSEKEYS, kOrgX = SIM_OFF_ORGX, kOrgY = SIM_OFF_ORGY,
  kAlpha = SIM_OFF_ALPHA, kPosX = SIM_OFF_POSX, kPosY = SIM_OFF_POSY, kVisible = SIM_OFF_VISIBLE,
  kBkColor = SIM_OFF_BKCOLOR, kCompositeSize = SIM_OFF_COMPOSITESIZE,
  kChromaMinOff = SIM_OFF_CHROMAMIN, kChromaMaxOff = SIM_OFF_CHROMAMAX,
  kTransMode = SIM_OFF_TRANSMODE, kPalette = SIM_OFF_PALETTE, kPixels = SIM_OFF_PIXELS
};
const int kMaxLayers = SIM_MAX_LAYERS;
// Colour range made transparent by TransMode 1: blue and red 0xF0..0xFF, green 0x00..0x10.
const uint32_t kChromaMin = 0x00F000F0, kChromaMax = 0x00FF10FF;

// Set by the signal handler and polled by the main loop. volatile sig_atomic_t is the type a
// handler may write while normal code reads it.
volatile sig_atomic_t g_stop = 0;
// Only raises the flag. Removing the sections and printing are not async-signal-safe, so main does
// both after its loop ends.
void OnSignal(int) { g_stop = 1; }

// Settings of one layer, filled from the options before any section exists. Draw covers the
// virtual size (vxSize, vySize), while xSize and ySize are only published.
struct LayerCfg {
  int xSize = 0, ySize = 0, vxSize = 0, vySize = 0, bpp = 32, numColors = -1;
  int orgX = 0, orgY = 0, posX = 0, posY = 0, alpha = 0, trans = 0, visible = 1;
};

// A layer's settings plus its live section. section stays null until it is created, which is how
// the cleanup tells what there is to remove; view points into the mapping.
struct Layer {
  LayerCfg cfg;
  SHM_SECTION* section = nullptr;
  uint8_t* view = nullptr;
  size_t stride = 0;
  // Last x, y and keys seen. -2 differs from the -1 published for x and y at the start, so the
  // first poll always counts as a change.
  int32_t lastMouse[3] = {-2, -2, -2};
  std::string name;
};

// memcpy avoids alignment and aliasing trouble on the byte view. Bytes go out in host order, which
// matches the layout on a little-endian machine.
void Put32(uint8_t* p, size_t off, uint32_t v) { std::memcpy(p + off, &v, 4); }
int32_t Get32(const uint8_t* p, size_t off) {
  int32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}

// Layers 1 to 9 end in a digit; from 10 on the character simply continues past '9', so layer 10
// ends in ':' and layer 14 in '>'.
std::string LayerName(int i) {
  std::string n = "NuvelLCDMap";
  if (i > 0) n += char(0x30 + i);
  return n;
}

// Palette entry k of every indexed layer: blue, green, red, 0. Entry 1 lies inside the colour
// range of TransMode 1.
void PaletteEntry(int k, uint8_t out[4]) {
  if (k == 1) {
    out[0] = 0xF8, out[1] = 0x08, out[2] = 0xF8;
  } else {
    // The cast keeps the low 8 bits, so neighbouring entries get clearly different colours: entry
    // 2 is (206, 232, 74), and entry 3 wraps to (3, 67, 111).
    out[0] = uint8_t(k * 53 + 100), out[1] = uint8_t(k * 91 + 50), out[2] = uint8_t(k * 37);
  }
  out[3] = 0;
}

// The second quarter of the width and height, with the upper bounds excluded. For 320x240 that is
// x 80..159 and y 60..119.
bool InKeyRect(const LayerCfg& c, int x, int y) {
  return x >= c.vxSize / 4 && x < c.vxSize / 2 && y >= c.vySize / 4 && y < c.vySize / 2;
}

// Content of one layer pixel for frame f: a palette index (bpp <= 8) or B, G, R, A.
uint32_t Content(int layer, const LayerCfg& c, int x, int y, unsigned f) {
  if (c.bpp <= 8) {
    unsigned n = 1u << c.bpp;
    // Palette entry 1 fills the key rectangle, so TransMode 1 has a known area to make
    // transparent. This test comes before the moving pattern, so the area stays put in every
    // frame.
    if (InKeyRect(c, x, y)) return 1 % n;
    // The third quarter in both directions holds index 0, the area for TransMode 2. In 320x240 it
    // is x 160..239, y 120..179, touching the key rectangle only at a corner.
    if (x >= c.vxSize / 2 && x < c.vxSize * 3 / 4 && y >= c.vySize / 2 && y < c.vySize * 3 / 4)
      return 0;
    // Diagonal bands that move on by one index per frame. At 2 bits per pixel (n = 4), layer 0,
    // frame 0, x = 10, y = 7 gives 3 + 3 = 6, so index 2.
    return (unsigned(x / 3 + y / 2) + f + unsigned(layer)) % n;
  }
  // Blue 0xF8, green 0x04, red 0xF8: each channel lies between kChromaMin and kChromaMax. It
  // returns before the masking below, so green keeps its 4 even at 16 bits per pixel.
  if (InKeyRect(c, x, y)) return 0x00F804F8u;
  // A horizontal ramp that slides with the frame. At width 320 and frame 0, x = 319 gives 255 and
  // x = 160 gives 127. A width of 1 divides by 1 instead of 0.
  uint32_t b = uint32_t(x * 255 / (c.vxSize > 1 ? c.vxSize - 1 : 1) + f) & 255;
  uint32_t g = uint32_t(y * 255 / (c.vySize > 1 ? c.vySize - 1 : 1)) & 255;
  uint32_t r = uint32_t(x + y + int(f) * 2 + layer * 64) & 255;
  uint32_t a = 0;
  // Only 32-bit layers carry pixel alpha; at 9 to 31 bits the top byte stays 0.
  if (c.bpp == 32) a = uint32_t((x + y * 7 + layer * 40) & 255);
  // Up to 16 bits per pixel the low three bits of each channel are cleared, so 0x7F becomes 0x78,
  // although each pixel still takes four bytes.
  if (c.bpp <= 16) b &= 0xF8, g &= 0xF8, r &= 0xF8;
  return b | g << 8 | r << 16 | a << 24;
}

// Redraws the whole virtual area of the layer in its section. The view must be mapped and the
// stride set beforehand.
void Draw(int index, Layer& l, unsigned f) {
  const LayerCfg& c = l.cfg;
  for (int y = 0; y < c.vySize; ++y) {
    uint8_t* row = l.view + kPixels + size_t(y) * l.stride;
    for (int x = 0; x < c.vxSize; ++x) {
      uint32_t v = Content(index, c, x, y, f);
      if (c.bpp <= 8)
        row[x] = uint8_t(v);
      else
        std::memcpy(row + size_t(x) * 4, &v, 4);
    }
  }
  // Raised after the pixels are written, so a new version number follows the content it stands
  // for. Frame 0 publishes version 1.
  Put32(l.view, kPixelVersion, f + 1);
}

// Reads two numbers split by 'x', 'X' or ',', which lets --org share it. Both must be 0..8192 with
// nothing after them; w and h are written only on success.
bool ParseSize(const char* s, int* w, int* h) {
  char* end;
  // Base 10 is needed here: with base 0, a text such as "0x240" would be read as one hexadecimal
  // number instead of 0 and 240.
  long a = std::strtol(s, &end, 10);
  if (end == s || (*end != 'x' && *end != 'X' && *end != ',')) return false;
  const char* t = end + 1;
  long b = std::strtol(t, &end, 10);
  if (end == t || *end || a < 0 || b < 0 || a > 8192 || b > 8192) return false;
  *w = int(a), *h = int(b);
  return true;
}

// Reads comma-separated numbers in decimal, octal or hexadecimal. "32,8" gives {32, 8}, a trailing
// comma is accepted, and an empty text is refused.
bool ParseList(const char* s, std::vector<long>* out) {
  out->clear();
  while (*s) {
    char* end;
    long v = std::strtol(s, &end, 0);
    if (end == s) return false;
    out->push_back(v);
    if (*end == ',') ++end;
    else if (*end) return false;
    s = end;
  }
  return !out->empty();
}

void Usage(FILE* to) {
  std::fputs(
      "Usage: nuvelsim [OPTION...]\n"
      "\n"
      "Publishes a simulated display with several layers for NuvelView until it gets SIGINT,\n"
      "SIGTERM or SIGHUP. Lists give one value per layer; the last value repeats.\n"
      "It also ends when the program that started it ends (a shell, a script, a test), unless\n"
      "it runs with --detach.\n"
      "\n"
      "Options:\n"
      "  --detach           run on in the background: returns once the sections are published,\n"
      "                     printing the process id to end it with (kill PID); the viewer can\n"
      "                     attach later. Mouse changes are then not printed.\n"
      "  --layers N         number of layers, 1..15 (default 2)\n"
      "  --size WxH         visible size of layer 0 (default 320x240)\n"
      "  --virtual WxH      virtual size of layer 0 (default its visible size)\n"
      "  --org X,Y          OrgX, OrgY of layer 0 (default 0,0)\n"
      "  --lsize WxH        size of layers 1 and up (default half of layer 0)\n"
      "  --bpp LIST         bits per pixel (default 32,8)\n"
      "  --numcolors LIST   NumColors (default 2^bpp up to 8 bits, else 0)\n"
      "  --trans LIST       TransMode: 0 none, 1 colour range, 2 index 0 (default 0)\n"
      "  --alpha LIST       Alpha of layers without pixel alpha (default 0)\n"
      "  --visible LIST     Visible flags (default 1)\n"
      "  --alphamode N      AlphaMode byte of the global section (default 0)\n"
      "  --composite WxH    composite size (default layer 0's visible size)\n"
      "  --bkcolor RGB      composite background, 0xBBGGRR (default 0x402000)\n"
      "  --marker N         byte 0 of layer 0 (default 0x65; anything else is invalid)\n"
      "  --fps N            frames per second, 0 draws once (default 50)\n"
      "  --class main|device  presence window class (default main)\n"
      "  -h, --help         show this text and exit\n"
      "  --version          show the version and exit\n"
      "Names get the prefix $NUVEL_SIM_PREFIX. Mouse changes are printed to stdout.\n",
      to);
}

// With {32, 8}, layer 0 gets 32 and layers 1, 2 and up get 8. def counts only when the option was
// not given, since ParseList refuses an empty list.
long Pick(const std::vector<long>& v, int i, long def) {
  if (v.empty()) return def;
  return v[size_t(i) < v.size() ? size_t(i) : v.size() - 1];
}

}  // namespace

int main(int argc, char** argv) {
  // -1 marks a size that was not given. ParseSize refuses negative numbers, so no option can
  // produce it, and the defaults are filled in after all options are read, whatever their order.
  int layers = 2, w0 = 320, h0 = 240, vw0 = -1, vh0 = -1, ox = 0, oy = 0, lw = -1, lh = -1;
  int cw = -1, ch = -1, fps = 50, marker = 0x65, alphaMode = 0;
  uint32_t bk = 0x402000;
  std::vector<long> bpps{32, 8}, ncols, trans, alphas, visible;
  const char* cls = "GUI Simulation Mainframe";
  bool detach = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--detach") {
      detach = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      Usage(stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("nuvelsim (Nuvel simulation stand-in) %s\n", CLI_VERSION);
      return 0;
    }
    // The options without a value are handled above. Bad arguments end with status 2, failures
    // while setting up with status 1.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "nuvelsim: %s needs a value\n", a.c_str());
      return 2;
    }
    const char* v = argv[++i];
    bool ok = true;
    char* end = nullptr;
    if (a == "--layers") layers = int(std::strtol(v, &end, 0)), ok = *end == 0 && layers >= 1 && layers <= kMaxLayers;
    else if (a == "--size") ok = ParseSize(v, &w0, &h0);
    else if (a == "--virtual") ok = ParseSize(v, &vw0, &vh0);
    else if (a == "--org") {
      int x, y;
      ok = ParseSize(v, &x, &y);
      ox = x, oy = y;
    } else if (a == "--lsize") ok = ParseSize(v, &lw, &lh);
    else if (a == "--composite") ok = ParseSize(v, &cw, &ch) && cw < 65536 && ch < 65536;
    else if (a == "--bpp") ok = ParseList(v, &bpps);
    else if (a == "--numcolors") ok = ParseList(v, &ncols);
    else if (a == "--trans") ok = ParseList(v, &trans);
    else if (a == "--alpha") ok = ParseList(v, &alphas);
    else if (a == "--visible") ok = ParseList(v, &visible);
    else if (a == "--alphamode") alphaMode = int(std::strtol(v, &end, 0)), ok = *end == 0;
    else if (a == "--bkcolor") bk = uint32_t(std::strtoul(v, &end, 0)), ok = *end == 0;
    else if (a == "--marker") marker = int(std::strtol(v, &end, 0)), ok = *end == 0;
    else if (a == "--fps") fps = int(std::strtol(v, &end, 0)), ok = *end == 0 && fps >= 0 && fps <= 1000;
    else if (a == "--class") {
      if (std::strcmp(v, "main") == 0) cls = "GUI Simulation Mainframe";
      else if (std::strcmp(v, "device") == 0) cls = "GUI Device";
      else ok = false;
    } else {
      std::fprintf(stderr, "nuvelsim: unknown option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "nuvelsim: bad value for %s: %s\n", a.c_str(), v);
      return 2;
    }
  }
  // Testing the width is enough, since ParseSize sets both numbers or neither.
  if (vw0 < 0) vw0 = w0, vh0 = h0;
  if (vw0 < w0 || vh0 < h0) {
    std::fprintf(stderr, "nuvelsim: the virtual size must hold the visible size\n");
    return 2;
  }
  if (lw < 0) lw = w0 / 2, lh = h0 / 2;
  if (cw < 0) cw = w0, ch = h0;

  // Every layer is worked out before anything is created: a bad value leaves nothing behind.
  std::vector<Layer> ls(static_cast<size_t>(layers));
  for (int i = 0; i < layers; ++i) {
    Layer& l = ls[size_t(i)];
    LayerCfg& c = l.cfg;
    if (i == 0) {
      c.xSize = w0, c.ySize = h0, c.vxSize = vw0, c.vySize = vh0, c.orgX = ox, c.orgY = oy;
    } else {
      c.xSize = c.vxSize = lw, c.ySize = c.vySize = lh;
      // Layers step down and right by an eighth of layer 0 and wrap round: at 320x240 layer 1 sits
      // at (40, 30), and layer 8 is back at (0, 0). A zero size takes the remainder by 1.
      c.posX = (w0 / 8) * i % (w0 > 0 ? w0 : 1), c.posY = (h0 / 8) * i % (h0 > 0 ? h0 : 1);
    }
    long bpp = Pick(bpps, i, 32);
    // Keeps the shift in Content valid and every direct-colour pixel within four bytes.
    if (bpp < 1 || bpp > 32) {
      std::fprintf(stderr, "nuvelsim: bits per pixel must be 1..32 (layer %d: %ld)\n", i, bpp);
      return 2;
    }
    c.bpp = int(bpp);
    c.numColors = int(Pick(ncols, i, c.bpp <= 8 ? (1 << c.bpp) : 0));
    c.trans = int(Pick(trans, i, 0));
    c.alpha = int(Pick(alphas, i, 0));
    c.visible = int(Pick(visible, i, 1));
    // Indexed rows are padded to a multiple of 4 bytes, so a width of 162 gives 164. It must agree
    // with SIM_Stride, which the viewer's layout follows.
    l.stride = c.bpp <= 8 ? (size_t(c.vxSize) + 3) / 4 * 4 : size_t(c.vxSize) * 4;
    l.name = LayerName(i);
  }

  // Bad options have been reported by now, so the caller still sees those messages and the exit
  // status.
  if (detach) DETACH_Begin("nuvelsim");  // from here on the background process
  struct sigaction sa {};
  // The rest of the struct is zero: no flags and an empty signal mask.
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // Ends with the process that started it (a test that crashed leaves no simulation behind),
  // unless detached.
  DETACH_EndWithParent();

  // The presence window first: a second simulation under the same names stops here, before
  // it touches the first one's sections.
  PRES_WINDOW* presence = PRES_Create(cls);
  if (!presence) {
    std::fprintf(stderr, "nuvelsim: another simulation holds the window \"%s\"\n", cls);
    return 1;
  }
  // Layers a killed simulation left behind would look like ours: remove every layer name this
  // run does not create (the ones it creates are replaced afresh).
  for (int i = layers; i < kMaxLayers; ++i) SHM_Unlink(LayerName(i).c_str());

  SHM_SECTION* global = nullptr;
  // Serves both failed starts and the normal end, so it skips what was not created. It captures by
  // reference and therefore sees sections assigned later. The presence window goes last, so the
  // names stay claimed until the sections are gone.
  auto removeAll = [&] {
    for (Layer& l : ls) {
      if (!l.section) continue;
      SHM_Close(l.section);
      SHM_Unlink(l.name.c_str());
    }
    if (global) {
      SHM_Close(global);
      SHM_Unlink("NuvelGlobalMap");
    }
    PRES_Destroy(presence);
  };
  global = SHM_Create("NuvelGlobalMap", 4096);
  uint8_t* gview = global ? static_cast<uint8_t*>(SHM_Map(global)) : nullptr;
  if (!gview) {
    // The message is built before removeAll, whose own calls could change errno.
    std::fprintf(stderr, "nuvelsim: cannot create the section NuvelGlobalMap: %s\n", std::strerror(errno));
    removeAll();
    return 1;
  }
  gview[0] = uint8_t(alphaMode);

  for (int i = 0; i < layers; ++i) {
    Layer& l = ls[size_t(i)];
    const LayerCfg& c = l.cfg;
    // Header and palette fill the first 4096 bytes, then come the rows. A 320x240 layer at 32 bits
    // needs 4096 + 1280 * 240 = 311296 bytes.
    size_t size = kPixels + l.stride * size_t(c.vySize);
    l.section = SHM_Create(l.name.c_str(), size);
    l.view = l.section ? static_cast<uint8_t*>(SHM_Map(l.section)) : nullptr;
    if (!l.view) {
      std::fprintf(stderr, "nuvelsim: cannot create the section %s: %s\n", l.name.c_str(), std::strerror(errno));
      removeAll();
      return 1;
    }
    uint8_t* p = l.view;
    // Starts at byte 1 because byte 0 is the marker, and copies eight characters without a
    // terminator.
    std::memcpy(p + 1, "nuvelsim", 8);
    Put32(p, kXSize, uint32_t(c.xSize));
    Put32(p, kYSize, uint32_t(c.ySize));
    Put32(p, kVXSize, uint32_t(c.vxSize));
    Put32(p, kVYSize, uint32_t(c.vySize));
    Put32(p, kBitsPerPixel, uint32_t(c.bpp));
    Put32(p, kNumColors, uint32_t(c.numColors));
    Put32(p, kPaletteVersion, 1);
    Put32(p, kMouseX, uint32_t(-1));
    Put32(p, kMouseY, uint32_t(-1));
    Put32(p, kOrgX, uint32_t(c.orgX));
    Put32(p, kOrgY, uint32_t(c.orgY));
    Put32(p, kAlpha, uint32_t(c.alpha));
    Put32(p, kPosX, uint32_t(c.posX));
    Put32(p, kPosY, uint32_t(c.posY));
    Put32(p, kVisible, uint32_t(c.visible));
    Put32(p, kBkColor, bk);
    // Width in the low 16 bits, height in the high 16: 320x240 becomes 0x00F00140.
    Put32(p, kCompositeSize, uint32_t(cw) | uint32_t(ch) << 16);
    Put32(p, kChromaMinOff, kChromaMin);
    Put32(p, kChromaMaxOff, kChromaMax);
    Put32(p, kTransMode, uint32_t(c.trans));
    for (int k = 0; k < 256; ++k) PaletteEntry(k, p + kPalette + 4 * k);
    Draw(i, l, 0);
  }
  // Written last: the marker makes the simulation valid, so it must not appear before all layers
  // have their fields, palette and first frame.
  ls[0].view[kMarker] = uint8_t(marker);

  std::printf("nuvelsim ready: %d layer(s), %dx%d\n", layers, w0, h0);
  // On a pipe stdout is buffered in blocks, so without the flush a program waiting for the ready
  // line could wait for good.
  std::fflush(stdout);
  DETACH_Ready();

  unsigned frame = 0;
  // 50 frames per second give 20000000 ns. With --fps 0 nothing is redrawn, but the mouse fields
  // are still polled every 20 ms.
  const long tickNs = fps > 0 ? 1000000000L / fps : 20000000L;
  while (!g_stop) {
    // tv_nsec must stay below one second, so at 1 frame per second the tick becomes 1 s and 0 ns.
    timespec ts{tickNs / 1000000000L, tickNs % 1000000000L};
    // A handled signal cuts the sleep short, so the loop notices g_stop without waiting out the
    // tick.
    nanosleep(&ts, nullptr);
    if (fps > 0) {
      ++frame;
      for (int i = 0; i < layers; ++i) Draw(i, ls[size_t(i)], frame);
    }
    for (int i = 0; i < layers; ++i) {
      Layer& l = ls[size_t(i)];
      // Compared as a block of three, so a change in position or keys alone gives one line with
      // all values.
      int32_t m[3] = {Get32(l.view, kMouseX), Get32(l.view, kMouseY), Get32(l.view, kMouseKeys)};
      if (std::memcmp(m, l.lastMouse, sizeof m) != 0) {
        std::memcpy(l.lastMouse, m, sizeof m);
        // Holds back the idle state (-1, -1, no keys) while frame is still 0, which with --fps 0
        // is the whole run.
        if (frame > 0 || m[0] != -1 || m[1] != -1 || m[2] != 0)
          std::printf("mouse layer=%d x=%d y=%d keys=%d\n", i, m[0], m[1], m[2]);
        std::fflush(stdout);
      }
    }
  }

  removeAll();
  std::printf("nuvelsim stopped\n");
  return 0;
}
