/*
 * The sample application on the emulated Cortex-M4 board (qemu mps2-an386) with the evaluation
 * core: a command-driven colour controller of the 66720 group at 24 bits per pixel on an 8-bit
 * bus, the display the simulation has (APP_XSIZE x APP_YSIZE), driven by the library's driver
 * (GUIDRV_FlexColor_API with the 66720 function set and the 24bppC0B8 mode). The controller
 * is a model that runs in the board's RAM and rebuilds its display memory from the bus items.
 * The pointer comes from a script (APP_Script.h) read through semihosting; after every step
 * the controller's display memory is written as FRAMES/NNN.ppm, and one line per step goes to
 * LOG: "step N MS ACTION COST BUSBYTES". At the end LOG gets "heap-peak BYTES" (the core
 * allocator's most bytes in use) and "live-blocks N".
 *   nuvel_sample_board.elf SCRIPT FRAMES LOG      (through target/board/run-m4)
 * The instruction plugin counts each step between BenchMarkStart and BenchMarkStop.
 */
#include "APP.h"
#include "APP_Script.h"
#include "BENCH_Bus.h"
#include "GUIDRV_FlexColor.h"
#include "bench_marks.h"
#include "controllers/FlexColorControllers.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

tb::FlexController *s_pModel;

unsigned ModelPixel(int x, int y, void *) { return s_pModel->Pixel(x, y) & 0xFFFFFF; }

const char *const s_asAction[] = {"start", "press", "move", "release", "frame"};

}  // namespace

/* The controller needs no set-up beyond what the model starts with; the display is on. */
extern "C" int LCD_X_DisplayDriver(unsigned LayerIndex, unsigned Cmd, void *pData) {
  (void)LayerIndex;
  (void)pData;
  return (Cmd == CMD_INIT || Cmd == CMD_ON || Cmd == CMD_OFF) ? 0 : -1;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: nuvel_sample_board.elf SCRIPT FRAMES LOG\n");
    return 2;
  }
  char *pText = APP_ReadText(argv[1]);
  if (!pText) {
    fprintf(stderr, "board: cannot read the script %s\n", argv[1]);
    return 1;
  }
  static APP_STEP aStep[1000];
  char acError[160];
  int NumSteps = APP_ParseScript(pText, aStep, 1000, acError, sizeof acError);
  free(pText);
  if (NumSteps < 0) {
    fprintf(stderr, "board: %s: %s\n", argv[1], acError);
    return 1;
  }
  FILE *pLog = fopen(argv[3], "w");
  if (!pLog) {
    fprintf(stderr, "board: cannot write %s\n", argv[3]);
    return 1;
  }
  static auto pModel = tb::FLEX_CreateModel("66720", APP_XSIZE, APP_YSIZE, tb::FlexPixel::P24_B8);
  s_pModel = pModel.get();
  BENCH_Bus_Reset();
  BENCH_Bus_SetRecording(false);
  BENCH_Bus_Attach(s_pModel);
  DEVICE *pDevice = GUI_DEVICE_CreateAndLink(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M888, 0, 0);
  GUIDRV_FlexColor_SetBus(pDevice, BENCH_Bus_GetPort());
  CONFIG_FLEXCOLOR Config = {0, 0, 0, 1, 0};
  GUIDRV_FlexColor_Config(pDevice, &Config);
  GUIDRV_FlexColor_SetFunc66720(pDevice);
  GUIDRV_FlexColor_SetMode24bppC0B8(pDevice);
  LCD_SetSizeEx(0, APP_XSIZE, APP_YSIZE);
  KIVO_Init();
  int rc = 0;
  for (int i = 0; i < NumSteps && !rc; i++) {
    size_t Bytes0 = BENCH_Bus_GetNumItemsWritten();
    BenchMarkStart();
    int r = APP_RunStep(&aStep[i]);
    BenchMarkStop();
    if (r) {
      fprintf(stderr, "board: the first screen cannot be created\n");
      rc = 1;
      break;
    }
    fprintf(pLog, "step %d %d %s %s %u\n", i, aStep[i].Ms, s_asAction[aStep[i].Action],
            aStep[i].acCost, (unsigned)(BENCH_Bus_GetNumItemsWritten() - Bytes0));
    char acPath[512];
    snprintf(acPath, sizeof acPath, "%s/%03d.ppm", argv[2], i);
    if (APP_WriteFrame(acPath, ModelPixel, nullptr)) {
      fprintf(stderr, "board: cannot write %s\n", acPath);
      rc = 1;
    }
  }
  if (!s_pModel->Errors().empty()) {
    fprintf(stderr, "board: controller model: %s\n", s_pModel->Errors().front().c_str());
    rc = 1;
  }
  fprintf(pLog, "heap-peak %u\n", (unsigned)GUI_ALLOC_GetPeakBytes(0));
  APP_Exit();
  GUI_Exit();
  WM_Exit();
  fprintf(pLog, "live-blocks %d\n", GUI_ALLOC_GetNumLiveBlocks());
  fclose(pLog);
  return rc;
}
