// Creates and draws a generated screen of 100 box objects (opaque, translucent and gradient
// fills; rules against the parent's edges and beside the previous object) on a 480 x 272
// 32-bit display, inside BenchRun, either through the screen runtime ("kivo") or as the same
// windows made and painted by direct calls of the core ("direct"). Prints the allocation
// requests, the bytes in use after drawing and the peak bytes of BenchRun.
#include "bench_marks.h"

#include "GUI.h"
#include "Kivo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kX = 480, kY = 272, kCols = 10, kRows = 10, kW = 46, kH = 25;
const KIVO_GRADIENT_POINT kPoints[] = {{0, 0xFF102030}, {0x8000, 0xFFE0C0A0}, {0xFFFF, 0xFF3060F0}};

KIVO_CREATE_ITEM g_aCreate[1 + kCols * kRows];
KIVO_SETUP_ITEM g_aSetup[kCols * kRows];
KIVO_ROOT_INFO g_Root;

U32 ColorOf(int i) {
  switch (i % 3) {
    case 0: return 0xFF000000u | (U32)(i * 0x020305);
    case 1: return 0x80000000u | (U32)(0xFF - i) << 16 | (U32)(i * 2);
    default: return 0;  // gradient
  }
}
int X0(int c) { return 1 + c * (kW + 2); }
int Y0(int r) { return 1 + r * (kH + 2); }

void MakeScreen(void) {
  KIVO_DISPOSE d = KIVO_DISPOSE();
  for (int k = 0; k < 4; k++) d.Coord[k].Mode = KIVO_MODE_DISPLAY_EDGE;
  g_aCreate[0].Id = 1000;  // not among the boxes' ids
  g_aCreate[0].Dispose = d;
  for (int i = 0; i < kCols * kRows; i++) {
    int r = i / kCols, c = i % kCols;
    KIVO_DISPOSE b = KIVO_DISPOSE();
    b.Coord[0] = c ? KIVO_COORD{KIVO_MODE_BESIDE_OBJECT, 3, i, 0} : KIVO_COORD{KIVO_MODE_PARENT_EDGE, X0(0), 0, 0};
    b.Coord[1] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, Y0(r), 0, 0};
    b.xSize = kW, b.ySize = kH;
    g_aCreate[1 + i] = KIVO_CREATE_ITEM{WM_OBJECT_BOX_Create, i + 1, 0, b};
    KIVO_SETUP_ITEM &s = g_aSetup[i];
    s.Id = i + 1;
    if (i % 3 == 2) {
      s.Command = 15;
      s.aPara[0].Value = 3;
      s.aPara[0].Aux = (KIVO_WORD)kPoints;
    } else {
      s.Command = 0;
      s.aPara[0].Value = (KIVO_WORD)ColorOf(i);
    }
  }
  g_Root = KIVO_ROOT_INFO{1000, g_aCreate, 1 + kCols * kRows, g_aSetup, kCols * kRows, nullptr, 0, nullptr, 0};
}

// The peer: the same windows at their final places, painted by the same fills.
struct BOXDATA {
  U32 Color;
};
void cbDirect(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId != WM_PAINT) {
    WM_DefaultProc(pMsg);
    return;
  }
  BOXDATA *p = (BOXDATA *)WM__GetExtraPtr(pMsg->hWin);
  int W = WM_GetWindowSizeX(pMsg->hWin), H = WM_GetWindowSizeY(pMsg->hWin);
  if (p->Color) {
    int Old = GUI_EnableAlpha((p->Color >> 24) < 0xFF);
    GUI_SetBkColor(GUI_ARGB2Color(p->Color));
    GUI_Clear();
    GUI_EnableAlpha(Old);
    return;
  }
  int Old = GUI_EnableAlpha(1);
  for (int i = 0; i + 1 < 3; i++) {
    GUI_DrawGradientH((int)((unsigned)W * kPoints[i].Pos / 0xFFFF), 0, (int)((unsigned)W * kPoints[i + 1].Pos / 0xFFFF),
                      H - 1, GUI_ARGB2Color(kPoints[i].Color), GUI_ARGB2Color(kPoints[i + 1].Color));
  }
  GUI_EnableAlpha(Old);
}

WM_HWIN Direct(void) {
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, kX, kY, 0, WM_CF_SHOW | WM_CF_HASTRANS, nullptr, 0);
  for (int i = 0; h && i < kCols * kRows; i++) {
    WM_HWIN b = WM_CreateWindowAsChild(X0(i % kCols), Y0(i / kCols), kW, kH, h, WM_CF_SHOW | WM_CF_HASTRANS, cbDirect,
                                       sizeof(BOXDATA));
    if (b) {
      ((BOXDATA *)WM__GetExtraPtr(b))->Color = ColorOf(i);
      WM_SetId(b, i + 1);
    }
  }
  return h;
}

}  // namespace

extern "C" __attribute__((noinline)) WM_HWIN BenchRun(int Kivo) {
  WM_HWIN h = Kivo ? KIVO_CreateRoot(&g_Root, 0) : Direct();
  GUI_Exec();
  return h;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s kivo|direct\n", argv[0]);
    return 2;
  }
  const int Kivo = !std::strcmp(argv[1], "kivo");
  DEVICE *pDisplay = GUI_MEMDEV_CreateDevice(kX, kY, 32, &LCD_API_ColorConv_M888);
  if (!pDisplay || GUI_DEVICE_Link(pDisplay)) return 1;
  KIVO_Init();
  MakeScreen();
  GUI_Exec();  // the desktop
  int n0 = GUI_ALLOC_GetNumAllocs();
  U32 b0 = GUI_ALLOC_GetNumUsedBytes();
  GUI_ALLOC_GetPeakBytes(1);
  BenchMarkStart();
  WM_HWIN h = BenchRun(Kivo);
  BenchMarkStop();
  std::printf("%d %u %u\n", GUI_ALLOC_GetNumAllocs() - n0, (unsigned)(GUI_ALLOC_GetNumUsedBytes() - b0),
              (unsigned)(GUI_ALLOC_GetPeakBytes(0) - b0));
  // both roads must have painted the same picture
  U32 Sum = 0;
  for (int y = 0; y < kY; y++)
    for (int x = 0; x < kX; x++) Sum = Sum * 31 + pDisplay->pDeviceApi->pfGetPixelIndex(pDisplay, x, y);
  std::printf("%08x\n", (unsigned)Sum);
  WM_DeleteWindow(h);
  return h ? 0 : 1;
}
