// Benchmark of screens of opaque boxes in a grid (see target_kivo_grid.sh).
//
//   target_kivo_grid_bench RULES N kivo|direct
// RULES: edges    every box placed by its parent's edges;
//        heads    x aligned with the head of its column (the box in the first row), y beside
//                 the box above it; the first row by its parent's edges;
//        bottomup the same rules, the rows created from the bottom up, so that every rule
//                 names an object that is created later.
// N boxes (a square grid: 100, 400, 1600) of fixed size on a 480 x 272 display of 32 bits per
// pixel. kivo: the screen is generated data that the runtime creates and lays out; direct:
// the same windows, created at their final places in the same order and painted by the same
// fills through direct calls of the core. Two measured sections: creation (BenchCreate) and
// drawing (BenchDraw, the window manager paints everything), each between the bench markers
// for the Cortex-M4 count. Prints a checksum of the picture, which both sides must share.
#include "bench_marks.h"

#include "GUI.h"
#include "Kivo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kX = 480, kY = 272, kMaxSide = 40, kMax = kMaxSide * kMaxSide;

int g_Side, g_N, g_W, g_H, g_PitchX, g_PitchY;
enum { EDGES, HEADS, BOTTOMUP } g_Rules;

KIVO_CREATE_ITEM g_aCreate[1 + kMax];
KIVO_SETUP_ITEM g_aSetup[kMax];
KIVO_ROOT_INFO g_Root;

U32 ColorOf(int i) { return 0xFF000000u | (U32)(i * 0x0A0305 + 0x204080) & 0xFFFFFFu; }
int X0(int c) { return 1 + c * g_PitchX; }
int Y0(int r) { return 1 + r * g_PitchY; }
int IdOf(int r, int c) { return 1 + r * g_Side + c; }
/* Row of the k-th box created. */
int RowOf(int k) { return g_Rules == BOTTOMUP ? g_Side - 1 - k / g_Side : k / g_Side; }

void MakeScreen(void) {
  KIVO_DISPOSE d = KIVO_DISPOSE();
  for (int k = 0; k < 4; k++) d.Coord[k].Mode = KIVO_MODE_DISPLAY_EDGE;
  g_aCreate[0].Id = 10000;  // not among the boxes' ids
  g_aCreate[0].Dispose = d;
  for (int k = 0; k < g_N; k++) {
    const int r = RowOf(k), c = k % g_Side;
    KIVO_DISPOSE b = KIVO_DISPOSE();
    if (g_Rules == EDGES || r == 0) {
      b.Coord[0] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, X0(c), 0, 0};
      b.Coord[1] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, Y0(r), 0, 0};
    } else {
      b.Coord[0] = KIVO_COORD{KIVO_MODE_ALIGN_OBJECT, 0, IdOf(0, c), 0};
      b.Coord[1] = KIVO_COORD{KIVO_MODE_BESIDE_OBJECT, g_PitchY - g_H + 1, IdOf(r - 1, c), 0};
    }
    b.xSize = g_W, b.ySize = g_H;
    g_aCreate[1 + k] = KIVO_CREATE_ITEM{WM_OBJECT_BOX_Create, IdOf(r, c), 0, b};
    KIVO_SETUP_ITEM &s = g_aSetup[k];
    s = KIVO_SETUP_ITEM();
    s.Id = IdOf(r, c);
    s.Command = 0;
    s.aPara[0].Value = (KIVO_WORD)ColorOf(IdOf(r, c));
  }
  g_Root = KIVO_ROOT_INFO{10000, g_aCreate, 1 + g_N, g_aSetup, g_N, nullptr, 0, nullptr, 0};
}

// The peer: the same windows at their final places, painted by the same fill.
struct BOXDATA {
  U32 Color;
};
void cbDirect(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId != WM_PAINT) {
    WM_DefaultProc(pMsg);
    return;
  }
  const BOXDATA *p = (const BOXDATA *)WM__GetExtraPtr(pMsg->hWin);
  LCD_COLOR Old = GUI_GetBkColor();
  GUI_SetBkColor(GUI_ARGB2Color(p->Color));
  GUI_Clear();
  GUI_SetBkColor(Old);
}

WM_HWIN Direct(void) {
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, kX, kY, 0, WM_CF_SHOW | WM_CF_HASTRANS, nullptr, 0);
  for (int k = 0; h && k < g_N; k++) {
    const int r = RowOf(k), c = k % g_Side;
    WM_HWIN b = WM_CreateWindowAsChild(X0(c), Y0(r), g_W, g_H, h, WM_CF_SHOW, cbDirect, sizeof(BOXDATA));
    if (b) {
      ((BOXDATA *)WM__GetExtraPtr(b))->Color = ColorOf(IdOf(r, c));
      WM_SetId(b, IdOf(r, c));
    }
  }
  return h;
}

}  // namespace

extern "C" __attribute__((noinline)) WM_HWIN BenchCreate(int Kivo) {
  return Kivo ? KIVO_CreateRoot(&g_Root, 0) : Direct();
}

extern "C" __attribute__((noinline)) void BenchDraw(void) { GUI_Exec(); }

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s edges|heads|bottomup N kivo|direct\n", argv[0]);
    return 2;
  }
  g_Rules = !std::strcmp(argv[1], "heads") ? HEADS : !std::strcmp(argv[1], "bottomup") ? BOTTOMUP : EDGES;
  g_N = std::atoi(argv[2]);
  for (g_Side = 1; g_Side * g_Side < g_N; g_Side++) {
  }
  if (g_Side * g_Side != g_N || g_Side > kMaxSide) {
    std::fprintf(stderr, "N must be a square of at most %d\n", kMax);
    return 2;
  }
  g_PitchX = (kX - 1) / g_Side, g_PitchY = (kY - 1) / g_Side;
  g_W = g_PitchX - 2, g_H = g_PitchY - 2;
  const int Kivo = !std::strcmp(argv[3], "kivo");
  DEVICE *pDisplay = GUI_MEMDEV_CreateDevice(kX, kY, 32, &LCD_API_ColorConv_M888);
  if (!pDisplay || GUI_DEVICE_Link(pDisplay)) return 1;
  KIVO_Init();
  MakeScreen();
  GUI_Exec();  // the desktop
  BenchMarkStart();
  WM_HWIN h = BenchCreate(Kivo);
  BenchMarkStop();
  BenchMarkStart();
  BenchDraw();
  BenchMarkStop();
  // both roads must have painted the same picture
  U32 Sum = 0;
  for (int y = 0; y < kY; y++)
    for (int x = 0; x < kX; x++) Sum = Sum * 31 + pDisplay->pDeviceApi->pfGetPixelIndex(pDisplay, x, y);
  std::printf("%08x\n", (unsigned)Sum);
  WM_DeleteWindow(h);
  return h ? 0 : 1;
}
