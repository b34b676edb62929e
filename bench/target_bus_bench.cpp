// Bus-traffic benchmark of every driver family (see target_bus.sh): two scripted UIs
// (target_bus_ui.h) of 60 frames on a 128 x 64 display, each frame inside one cache lock, on the
// controller models of the test bench. Per table: the bytes that went over the bus (every item
// written or read, at its slot's width), the protocol's lower limit and their ratio, and the
// ratio to the changed display bytes alone.
//
// Lower limit, from the display memory the model holds before and after each frame: the
// changed bytes (colour displays: changed pixels times the bytes a pixel takes on the bus),
// plus per run of changed bytes in one memory line (page, row) the shortest sequence the
// controller's command set allows to position and write it; a run on the same line as the run
// before it pays only what moves the column, where the command set has that, and no more than
// sending the equal bytes between (so do runs at the start of a line in memories whose address
// runs on from line to line). The limit positions line by line: a controller window that spans
// several rows can do better, so ratios below 1 occur there. Line-protocol
// displays (memory-in-pixel): the changed lines, each with its address and trailer byte, plus
// the mode and end bytes of one frame per UI frame that changes anything.
#include "GUI.h"
#include "BENCH_Bus.h"
#include "controllers/FlexColorControllers.h"
#include "controllers/IST3088Controller.h"
#include "controllers/SHMemController.h"
#include "controllers/SLinControllers.h"
#include "controllers/SPageControllers.h"
#include "GUIDRV_DCache.h"
#include "GUIDRV_FlexColor.h"
#include "GUIDRV_IST3088.h"
#include "GUIDRV_SH_MEM.h"
#include "GUIDRV_SLin.h"
#include "GUIDRV_SLin_Private.h"
#include "GUIDRV_SPage.h"
#include "target_bus_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kW = 128, kH = 64, kFrames = 60;

// Bytes on the bus since the last clear: items at their slot's width.
size_t BusBytes() {
  size_t n = 0;
  for (const BENCH_BUS_EVENT &e : BENCH_Bus_GetEvents()) {
    if (e.Slot >= BENCH_WRITE8_A0 && e.Slot <= BENCH_READM32_A1) n += e.aItem.size() * size_t(e.Width / 8);
  }
  return n;
}

// What a display configuration provides to the run.
struct Display {
  std::string Family, Table;
  bool Cached = true;
  bool Lockable = true;  // the cache defers writes while locked (IST3088: write-through only)
  bool LineProtocol = false;
  int Bpp = 1;  // index bits the UI draws with
  // Creates model and device on layer 0, initialises; false on failure.
  std::function<bool()> Open;
  // Display memory as the model holds it: Lines lines of LineBytes units.
  std::function<void(std::vector<U32> &a)> Snap;
  int Lines = 0, LineUnits = 0;
  int UnitBytes = 1;           // bus bytes per unit of Snap (a byte, or one pixel)
  int FullAddr = 0, ColAddr = 0;  // positioning of a run: anywhere / on the line of the run before
  bool Linear = false;            // the address pointer runs on from a line's end to the next line
  int LineBytes = 0, LineFraming = 0, FrameFraming = 0;  // line protocol
  std::function<void()> Close;
};

busui::Colors ColorsFor(int Bpp) {
  if (Bpp == 1) return {0, 1, 1, 1};
  if (Bpp == 2) return {0, 3, 1, 2};
  if (Bpp == 3) return {0, 7, 3, 5};
  if (Bpp == 4) return {0, 15, 6, 10};
  return {0x0000, 0xFFFF, 0x7BEF, 0xF800 & ((1u << Bpp) - 1)};
}

struct Result {
  double Bus = 0, Limit = 0, Changed = 0;
};

Result Run(Display &D, int Script) {
  BENCH_Bus_Reset();
  if (!D.Open()) {
    std::fprintf(stderr, "%s %s: init failed\n", D.Family.c_str(), D.Table.c_str());
    std::exit(1);
  }
  const busui::Colors k = ColorsFor(D.Bpp);
  std::vector<U32> aBefore, aAfter;
  Result r;
  for (int f = 0; f < kFrames; f++) {
    D.Snap(aBefore);
    BENCH_Bus_ClearEvents();
    LCD_ControlCacheEx(0, CACHE_LOCK);
    if (Script == 0) busui::Dashboard(f, kW, kH, k);
    else busui::List(f, kW, kH, k);
    LCD_ControlCacheEx(0, CACHE_UNLOCK);
    r.Bus += double(BusBytes());
    D.Snap(aAfter);
    bool Any = false;
    long LastEnd = -1;  // linear address of the last changed unit so far in this frame
    for (int l = 0; l < D.Lines; l++) {
      const U32 *pb = &aBefore[size_t(l) * D.LineUnits], *pa = &aAfter[size_t(l) * D.LineUnits];
      int Changed = 0, PrevEnd = -1;
      for (int u = 0; u < D.LineUnits;) {
        if (pb[u] == pa[u]) {
          u++;
          continue;
        }
        int e = u;
        while (e < D.LineUnits && pb[e] != pa[e]) e++;
        Changed += e - u;
        if (!D.LineProtocol) {
          // Reaching the run: an address, or sending the equal units since the last run where
          // the address pointer runs on to it (the same line; the next line in linear memory).
          const long Linear = long(l) * D.LineUnits + u;
          double Reach = PrevEnd >= 0 ? D.ColAddr : D.FullAddr;
          if (PrevEnd >= 0) Reach = std::min(Reach, double(u - PrevEnd) * D.UnitBytes);
          else if (D.Linear && LastEnd >= 0) Reach = std::min(Reach, double(Linear - LastEnd) * D.UnitBytes);
          r.Limit += Reach;
        }
        PrevEnd = e;
        LastEnd = long(l) * D.LineUnits + e;
        u = e;
      }
      r.Changed += D.LineProtocol ? (Changed ? D.LineBytes : 0) : double(Changed) * D.UnitBytes;
      if (D.LineProtocol) {
        if (Changed) r.Limit += double(D.LineBytes + D.LineFraming);
      } else {
        r.Limit += double(Changed) * D.UnitBytes;
      }
      Any = Any || Changed;
    }
    if (D.LineProtocol && Any) r.Limit += D.FrameFraming;
  }
  D.Close();
  GUI_Exit();
  BENCH_Bus_Attach(nullptr);
  return r;
}

// ---- Families ----

std::shared_ptr<BENCH_BUS_MODEL> g_pModel;

void Attach(std::shared_ptr<BENCH_BUS_MODEL> p) {
  g_pModel = p;
  BENCH_Bus_Attach(p.get());
}

void Detach() {
  BENCH_Bus_Attach(nullptr);
  g_pModel.reset();
}

bool InitLayer() {
  LCD_SetSizeEx(0, kW, kH);
  return GUI_Init() == 0;
}

Display SPage(const char *sTable, const DEVICE_API *pApi, int Bpp, bool Cached, const char *sCtl) {
  Display D;
  D.Family = std::string("page-organised, ") + sCtl;
  D.Table = sTable;
  D.Cached = Cached;
  D.Bpp = Bpp;
  D.Lines = (kH * Bpp + 7) / 8;
  D.LineUnits = kW;
  const bool ST = !std::strcmp(sCtl, "ST75256");
  D.FullAddr = ST ? 7 : 4;  // ST75256: 0x15 col end 0x75 page end 0x5C; UC1611: column low/high, page low/high
  D.ColAddr = ST ? 4 : 2;   // the column part only (ST75256 with its write command)
  std::string sC = sCtl;
  D.Open = [=]() {
    std::shared_ptr<tb::SPageController> m(tb::SPAGE_CreateModel(sC).release());
    Attach(m);
    DEVICE *d = GUI_DEVICE_CreateAndLink(pApi, LCD_GetColorConvForBpp(Bpp), 0, 0);
    GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
    if (ST) GUIDRV_SPage_SetST75256(d);
    else GUIDRV_SPage_SetUC1611(d);
    return InitLayer();
  };
  const int Lines = D.Lines;
  D.Snap = [=](std::vector<U32> &a) {
    auto *m = static_cast<tb::SPageController *>(g_pModel.get());
    a.assign(size_t(Lines) * kW, 0);
    for (int p = 0; p < Lines; p++)
      for (int c = 0; c < kW; c++) a[size_t(p) * kW + c] = m->Byte(c, p);
  };
  D.Close = Detach;
  return D;
}

Display SLin(const char *sCtl, const DEVICE_API *pApi, const char *sTable, int Bpp, bool Cached) {
  Display D;
  D.Family = std::string("linear-memory, ") + sCtl;
  D.Table = sTable;
  D.Cached = Cached;
  D.Bpp = Bpp;
  D.Lines = kH;
  std::string s = sCtl;
  // Positioning and write command of a run (see the adapters' command tables):
  D.Linear = s == "T6963" || s == "S1D13700" || s == "UC1617";
  if (s == "T6963") { D.FullAddr = 5; D.ColAddr = 5; }        // 2 parameters, 0x24; 0xB0 ... 0xB2
  else if (s == "S1D13700") { D.FullAddr = 4; D.ColAddr = 4; }  // 0x46, 2 parameters, 0x42
  else if (s == "UC1617") { D.FullAddr = 3; D.ColAddr = 3; }    // 3 address commands
  else if (s == "SSD1848") { D.FullAddr = 7; D.ColAddr = 4; }   // 0x15 c c 0x75 r r 0x5C; 0x15 c c 0x5C
  else { D.FullAddr = 6; D.ColAddr = 3; }                       // SSD1325: 0x15 c c 0x75 r r; 0x15 c c
  D.Open = [=]() {
    std::shared_ptr<tb::SLinController> m(tb::SLIN_CreateModel(s, Bpp).release());
    Attach(m);
    DEVICE *d = GUI_DEVICE_CreateAndLink(pApi, LCD_GetColorConvForBpp(Bpp), 0, 0);
    LCD_SetSizeEx(0, kW, kH);
    SLIN_CONFIG Cfg = {0, 0, Cached ? 1 : 0, 0, 0, 0};
    GUIDRV_SLin_Config(d, &Cfg);
    GUIDRV_SLin_SetBus8(d, BENCH_Bus_GetPort());
    if (s == "T6963") GUIDRV_SLin_SetT6963(d);
    else if (s == "SSD1848") GUIDRV_SLin_SetSSD1848(d);
    else if (s == "UC1617") GUIDRV_SLin_SetUC1617(d);
    else if (s == "S1D13700") GUIDRV_SLin_SetS1D13700(d);
    else GUIDRV_SLin_SetSSD1325(d);
    return GUI_Init() == 0;
  };
  D.LineUnits = s == "UC1617" ? 16 * Bpp : (kW * Bpp + 7) / 8;
  const int Bpl = D.LineUnits;
  D.Snap = [=](std::vector<U32> &a) {
    auto *m = static_cast<tb::SLinController *>(g_pModel.get());
    a.assign(size_t(kH) * Bpl, 0);
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < Bpl; x++) a[size_t(y) * Bpl + x] = m->Byte(x, y, Bpl);
  };
  D.Close = Detach;
  return D;
}

struct FlexMode {
  const char *sName;
  void (*pfSet)(DEVICE *);
  tb::FlexPixel Format;
  int Bpp;
  int PixelBytes;   // bus bytes of one pixel
  bool Cached;
  const LCD_API_COLOR_CONV *pConv;
};

// Shortest positioning of a run: the cursor registers and the memory-write register; on the
// line of the run before, the column registers only.
void FlexAddr(const std::string &g, bool Bus8, int *pFull, int *pCol) {
  const int Reg = Bus8 ? 2 : 2, Para = Bus8 ? 1 : 2;  // 66712/66720 set register: two bytes on B8
  if (g == "66712") {        // 0x03, 0x02, 0x07, 0x06 (X, Y of the cursor), 0x22
    *pFull = 4 * (Reg + Para) + Reg;
    *pCol = 2 * (Reg + Para) + Reg;
  } else if (g == "66720") {  // 0x2A with 4 parameters, 0x2B with 4, 0x2C
    const int C = Bus8 ? 1 : 2;
    *pFull = 3 * C + 8 * Para;
    *pCol = 2 * C + 4 * Para;
  } else if (g == "66721") {  // 0x46 to 0x49, then 0x02 (one command item each)
    const int C = Bus8 ? 1 : 2;
    *pFull = 4 * (C + Para) + C;
    *pCol = 2 * (C + Para) + C;
  } else {                    // 66725: four command bytes, two for the column
    *pFull = 4;
    *pCol = 2;
  }
}

Display Flex(const char *sGroup, const FlexMode &M, bool OverDCache) {
  Display D;
  D.Family = OverDCache ? "display cache 1 bpp over colour" : "colour controller";
  D.Table = std::string(sGroup) + " " + M.sName;
  D.Cached = M.Cached || OverDCache;
  D.Bpp = OverDCache ? 1 : M.Bpp;
  D.Lines = kH;
  D.LineUnits = kW;
  D.UnitBytes = M.PixelBytes;
  const bool Bus8 = M.Format == tb::FlexPixel::P16_B8 || M.Format == tb::FlexPixel::P24_B8;
  FlexAddr(sGroup, Bus8, &D.FullAddr, &D.ColAddr);
  std::string g = sGroup;
  FlexMode Mode = M;
  D.Open = [=]() {
    std::shared_ptr<tb::FlexController> m(tb::FLEX_CreateModel(g, kW, kH, Mode.Format).release());
    m->NumDummy = (g == "66721" && Bus8) ? 2 : 1;
    Attach(m);
    DEVICE *pLower = GUI_DEVICE_CreateAndLink(&GUIDRV_FlexColor_API, Mode.pConv, 0, 0);
    GUIDRV_FlexColor_SetBus(pLower, BENCH_Bus_GetPort());
    CONFIG_FLEXCOLOR Config = {0, 0, 0, 1, 0};
    GUIDRV_FlexColor_Config(pLower, &Config);
    if (g == "66712") GUIDRV_FlexColor_SetFunc66712(pLower);
    else if (g == "66720") GUIDRV_FlexColor_SetFunc66720(pLower);
    else if (g == "66721") GUIDRV_FlexColor_SetFunc66721(pLower);
    else GUIDRV_FlexColor_SetFunc66725(pLower);
    Mode.pfSet(pLower);
    if (OverDCache) {
      DEVICE *d = GUI_DEVICE_CreateAndLink(&GUIDRV_DCache_API, &LCD_API_ColorConv_1, 0, 0);
      GUIDRV_DCache_SetMode1bpp(d);
    }
    return InitLayer();
  };
  D.Snap = [=](std::vector<U32> &a) {
    auto *m = static_cast<tb::FlexController *>(g_pModel.get());
    a.assign(size_t(kW) * kH, 0);
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) a[size_t(y) * kW + x] = m->Pixel(x, y);
  };
  D.Close = Detach;
  return D;
}

Display SHMem(const char *sTable, const DEVICE_API *pApi, int Bpp) {
  Display D;
  D.Family = "memory-in-pixel";
  D.Table = sTable;
  D.Bpp = Bpp;
  D.LineProtocol = true;
  D.Lines = kH;  // OXY tables: lines are rows
  D.LineBytes = Bpp == 1 ? kW / 8 : 3 * kW / 8;
  D.LineFraming = 2;   // line address and trailer
  D.FrameFraming = 2;  // mode byte and end byte
  D.Open = [=]() {
    Attach(std::make_shared<tb::SHMemController>(kW, kH, Bpp));
    GUI_DEVICE_CreateAndLink(pApi, Bpp == 1 ? &LCD_API_ColorConv_1 : nullptr, 0, 0);
    GUIDRV_SH_MEM_SetBus8(GUI_DEVICE_GetFirst(0), BENCH_Bus_GetPort());
    return InitLayer();
  };
  D.LineUnits = kW;  // compared pixel by pixel; a changed line costs its bytes and framing
  D.Snap = [=](std::vector<U32> &a) {
    auto *m = static_cast<tb::SHMemController *>(g_pModel.get());
    a.assign(size_t(kH) * kW, 0);
    for (int l = 0; l < kH; l++)
      for (int pos = 0; pos < kW; pos++) a[size_t(l) * kW + pos] = m->Pixel(pos, l);
  };
  D.Close = Detach;
  return D;
}

Display IST3088() {
  Display D;
  D.Family = "IST3088";
  D.Table = "IST3088_4";
  D.Lockable = false;
  D.Bpp = 4;
  D.Lines = 240;      // the controller's whole memory: 80 items of four pixels by 240 rows
  D.LineUnits = 80;
  D.UnitBytes = 2;
  D.FullAddr = 6;     // 0x08 with the item and row, then 0x09 (16-bit items)
  D.ColAddr = 6;
  D.Open = [=]() {
    Attach(std::make_shared<tb::IST3088Model>());
    DEVICE *d = GUI_DEVICE_CreateAndLink(&GUIDRV_IST3088_4_API, LCD_GetColorConvForBpp(4), 0, 0);
    LCD_SetSizeEx(0, kW, kH);
    GUIDRV_IST3088_SetBus16(d, BENCH_Bus_GetPort());
    return GUI_Init() == 0;
  };
  D.Snap = [=](std::vector<U32> &a) {
    auto *m = static_cast<tb::IST3088Model *>(g_pModel.get());
    a.assign(size_t(80) * 240, 0);
    for (int r = 0; r < 240; r++)
      for (int i = 0; i < 80; i++) a[size_t(r) * 80 + i] = m->DisplayItem(i, r);
  };
  D.Close = Detach;
  return D;
}

}  // namespace

int main() {
  std::vector<Display> a;
  struct SP { const char *sTable; const DEVICE_API *pApi; int Bpp; bool Cached; };
  const SP aSPage[] = {{"1C1", &GUIDRV_SPage_1C1_API, 1, true},  {"2C1", &GUIDRV_SPage_2C1_API, 2, true},
                       {"4C1", &GUIDRV_SPage_4C1_API, 4, true},  {"OX_1C0", &GUIDRV_SPage_OX_1C0_API, 1, false},
                       {"2C0", &GUIDRV_SPage_2C0_API, 2, false}, {"4C0", &GUIDRV_SPage_4C0_API, 4, false}};
  for (const char *sCtl : {"UC1611", "ST75256"})
    for (const SP &s : aSPage) a.push_back(SPage(s.sTable, s.pApi, s.Bpp, s.Cached, sCtl));
  for (bool Cached : {true, false}) {
    a.push_back(SLin("T6963", &GUIDRV_SLin_OX_1_API, "OX_1", 1, Cached));
    a.push_back(SLin("T6963", &GUIDRV_SLin_OX_2_API, "OX_2", 2, Cached));
    a.push_back(SLin("T6963", &GUIDRV_SLin_OX_4_API, "OX_4", 4, Cached));
    a.push_back(SLin("S1D13700", &GUIDRV_SLin_OX_1_API, "OX_1", 1, Cached));
    a.push_back(SLin("SSD1848", &GUIDRV_SLin_OX_2_API, "OX_2", 2, Cached));
    a.push_back(SLin("UC1617", &GUIDRV_SLin_OX_2_API, "OX_2", 2, Cached));
    a.push_back(SLin("SSD1325", &GUIDRV_SLin_OX_4_API, "OX_4", 4, Cached));
  }
  const FlexMode aMode[] = {
    {"16bppC1B8", GUIDRV_FlexColor_SetMode16bppC1B8, tb::FlexPixel::P16_B8, 16, 2, true, &LCD_API_ColorConv_M565},
    {"16bppC1B16", GUIDRV_FlexColor_SetMode16bppC1B16, tb::FlexPixel::P16_B16, 16, 2, true, &LCD_API_ColorConv_M565},
    {"18bppC1B18", GUIDRV_FlexColor_SetMode18bppC1B18, tb::FlexPixel::P18_B18, 18, 4, true, &LCD_API_ColorConv_M666},
    {"24bppC0B8", GUIDRV_FlexColor_SetMode24bppC0B8, tb::FlexPixel::P24_B8, 24, 3, false, &LCD_API_ColorConv_M888},
    {"18bppC0B18", GUIDRV_FlexColor_SetMode18bppC0B18, tb::FlexPixel::P18_B18, 18, 4, false, &LCD_API_ColorConv_M666},
  };
  for (const FlexMode &m : aMode) a.push_back(Flex("66712", m, false));
  a.push_back(Flex("66720", aMode[0], false));
  a.push_back(Flex("66721", aMode[1], false));
  a.push_back(Flex("66725", aMode[0], false));
  a.push_back(Flex("66712", aMode[1], true));
  a.push_back(Flex("66712", aMode[0], true));
  a.push_back(IST3088());
  a.push_back(SHMem("SH_MEM_API_OXY", &GUIDRV_SH_MEM_API_OXY, 1));
  a.push_back(SHMem("SH_MEM_3_API_OXY", &GUIDRV_SH_MEM_3_API_OXY, 3));

  std::printf("%d frames of each script on %d x %d, each frame in one cache lock; ratio = bus bytes / lower limit\n",
              kFrames, kW, kH);
  std::printf("%-34s %-17s %-6s | %9s %9s %6s %7s | %9s %9s %6s %7s\n", "family", "table", "cache", "dash bus",
              "limit", "ratio", "/chg", "list bus", "limit", "ratio", "/chg");
  int NumCached = 0, NumMet = 0;
  double Worst = 0;
  for (Display &D : a) {
    const Result r1 = Run(D, 0), r2 = Run(D, 1);
    std::printf("%-34s %-17s %-6s | %9.0f %9.0f %6.2f %7.2f | %9.0f %9.0f %6.2f %7.2f\n", D.Family.c_str(),
                D.Table.c_str(), !D.Cached ? "no" : D.Lockable ? "yes" : "thru", r1.Bus, r1.Limit, r1.Bus / r1.Limit, r1.Bus / r1.Changed,
                r2.Bus, r2.Limit, r2.Bus / r2.Limit, r2.Bus / r2.Changed);
    if (D.Cached && D.Lockable) {
      NumCached++;
      const double w = std::max(r1.Bus / r1.Limit, r2.Bus / r2.Limit);
      if (w > Worst) Worst = w;
      NumMet += w <= 1.5;
    }
  }
  std::printf("(cache \"thru\": a cache without cache control that writes every operation through; not counted)\n");
  std::printf("cached tables within 1.5 of the lower limit in both scripts: %d of %d (worst ratio %.2f)\n", NumMet,
              NumCached, Worst);
  return NumMet == NumCached ? 0 : 2;
}
