// Benchmark of a swipe between two generated screens (see target_kivo_swipe.sh).
//
//   target_kivo_bench swipe | copy
// Two screens of 100 box objects each on a 320 x 240 display of 32 bits per pixel. swipe:
// inside BenchRun (for callgrind; between the bench markers for the Cortex-M4 count) the
// runtime gets a motion start and 32 steps of 10 pixels from the core's motion service, and
// after every step the window manager composes the frame on the display: the old screen
// moves out, the new one comes in beside it, the old one is deleted at the end. copy, the
// peer: the same 32 frames made by writing two memory devices that hold the two screens'
// pictures at the same offsets onto the display. Prints the frames composed.
#include "BENCH_FrameBuffer.h"
#include "GUI.h"
#include "Kivo.h"
#include "bench_marks.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kX = 320, kY = 240, kSteps = 32, kStep = 10;

std::vector<KIVO_CREATE_ITEM> g_aCreate[2];
std::vector<KIVO_SETUP_ITEM> g_aSetup[2];
KIVO_ROOT_INFO g_Root[2];
KIVO_ROOT_INFO *g_apRoot[2] = {&g_Root[0], &g_Root[1]};
KIVO_SWIPE g_Swipe;

void cbScreen(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_MOTION && pMsg->hWin == g_Root[0].hWin) {
    KIVO_ProcessMotion(pMsg, &g_Swipe);
  } else {
    WM_DefaultProc(pMsg);
  }
}

void MakeScreen(int s) {
  KIVO_CREATE_ITEM Item = {};
  Item.Id = 0x100 * (s + 1);
  for (int i = 0; i < 4; i++) Item.Dispose.Coord[i] = KIVO_COORD{KIVO_MODE_DISPLAY_EDGE, 0, 0, 0};
  g_aCreate[s].push_back(Item);
  KIVO_SETUP_ITEM Bg = {};
  for (int i = 0; i < 100; i++) {
    KIVO_CREATE_ITEM o = {};
    o.pfCreate = WM_OBJECT_BOX_Create;
    o.Id = Item.Id + 1 + i;
    o.Dispose.Coord[0] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, 2 + (i % 10) * 32, 0, 0};
    o.Dispose.Coord[1] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, 2 + (i / 10) * 24, 0, 0};
    o.Dispose.xSize = 28;
    o.Dispose.ySize = 20;
    g_aCreate[s].push_back(o);
    KIVO_SETUP_ITEM c = {};
    c.Id = o.Id;
    c.aPara[0].Value = (KIVO_WORD)(0xFF000000u | (U32)(s ? 0x2040 : 0x402000) * (U32)(i + 1));
    g_aSetup[s].push_back(c);
  }
  (void)Bg;
  g_Root[s] = KIVO_ROOT_INFO{Item.Id, g_aCreate[s].data(), 101, g_aSetup[s].data(), 100, nullptr, 0,
                             (const void *)cbScreen, 0};
}

int g_Frames;

extern "C" __attribute__((noinline)) void BenchRun(int Mode, GUI_MEMDEV_Handle hA, GUI_MEMDEV_Handle hB) {
  BenchMarkStart();
  if (Mode == 0) {
    WM_HWIN hA0 = g_Root[0].hWin;
    WM_MOTION_INFO Info = {};
    Info.Cmd = WM_MOTION_INIT;
    WM_MESSAGE Msg = {WM_MOTION, hA0, hA0, {&Info}};
    WM_SendMessage(hA0, &Msg);
    for (int i = 0; i < kSteps && WM_IsWindow(hA0); i++) {
      Info = WM_MOTION_INFO();
      Info.Cmd = WM_MOTION_MOVE;
      Info.dx = kStep;
      WM_SendMessage(hA0, &Msg);
      g_Frames += WM_Exec();
    }
  } else {
    for (int i = 1; i <= kSteps; i++) {
      GUI_MEMDEV_WriteAt(hA, i * kStep, 0);
      GUI_MEMDEV_WriteAt(hB, i * kStep - kX, 0);
      g_Frames++;
    }
  }
  BenchMarkStop();
}

}  // namespace

int main(int argc, char **argv) {
  int Mode = argc > 1 && !std::strcmp(argv[1], "copy") ? 1 : 0;
  BENCH_FB_LAYER Layer(kX, kY, 32, &LCD_API_ColorConv_M888);
  KIVO_Init();
  MakeScreen(0);
  MakeScreen(1);
  KIVO_SetData(g_apRoot, 2, nullptr, 0);
  g_Swipe = KIVO_SWIPE{0, KIVO_SWIPE_AXIS_X, 0, (KIVO_WORD)&g_Root[1], 0, 0, (KIVO_WORD)&g_Root[1], 0, 0};
  GUI_MEMDEV_Handle hA = 0, hB = 0;
  if (Mode == 1) {
    /* The two screens' pictures, drawn once by the window manager. */
    for (int s = 0; s < 2; s++) {
      KIVO_CreateRoot(&g_Root[s], 0);
      WM_Exec();
      GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(0, 0, kX, kY);
      GUI_MEMDEV_CopyFromLCD(h);
      (s ? hB : hA) = h;
      WM_DeleteWindow(g_Root[s].hWin);
      g_Root[s].hWin = 0;
    }
  } else {
    KIVO_CreateRoot(&g_Root[0], 0);
    WM_Exec();
  }
  BenchRun(Mode, hA, hB);
  std::printf("%d\n", g_Frames);
  GUI_MEMDEV_Delete(hA);
  GUI_MEMDEV_Delete(hB);
  WM_Exit();
  return 0;
}
