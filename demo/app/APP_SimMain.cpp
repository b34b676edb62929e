/*
 * The sample application in the PC simulation: one 320 x 240 layer of 24 bits per pixel in
 * the shared-memory section NuvelView reads, the viewer's mouse as pointer input. It prints
 * "ready" once the sections are published, "screen N" after every screen change (by a button
 * or a swipe) and "click ID" for every release on a button or the switch, and ends on SIGINT, SIGTERM or SIGHUP (or after --exit-after
 * milliseconds), removing its sections.
 */
#include "APP.h"
#include "DETACH.h"
#include "SIM.h"

#include "GUI_Timer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/* Benchmark: NumChanges screen changes with their shift effect at full speed (no real-time
   pacing), against a plain copy of a whole prepared frame into the section per frame, as many
   frames as the changes took. */
void Bench(int NumChanges) {
  SIM_SetFramePacing(0);
  const unsigned v0 = SIM_GetPixelVersion(0);
  double t0 = Now();
  for (int i = 0; i < NumChanges; i++) {
    const int Next = (APP_GetScreen() + 1) % APP_NumScreens;
    APP_ShowScreen(Next, 400);
    for (int k = 0; k < 1000 && APP_GetScreen() != Next; k++) {
      GUI_X_Delay(25);  /* the shift's frame time: one frame per pass */
      APP_Exec();
      SIM_Exec();
    }
  }
  double tEffect = Now() - t0;
  int Frames = (int)(SIM_GetPixelVersion(0) - v0);
  int Stride;
  unsigned char *p = SIM_GetLayerPixels(0, &Stride);
  size_t n = (size_t)Stride * APP_YSIZE;
  std::vector<unsigned char> a(n), b(n);
  for (size_t i = 0; i < n; i++) a[i] = (unsigned char)(i * 7), b[i] = (unsigned char)(i * 13);
  t0 = Now();
  for (int i = 0; i < Frames; i++) {
    std::memcpy(p, (i & 1) ? a.data() : b.data(), n);
    GUI_X__FrameWritten();  /* publishes like a frame of an effect */
  }
  double tCopy = Now() - t0;
  double fEffect = Frames / tEffect, fCopy = Frames / tCopy;
  std::printf("screen change with shift effect: %d changes, %d frames in %.3f s = %.0f frames/s; "
              "plain section copy per frame: %.0f frames/s; ratio %.3f\n",
              NumChanges, Frames, tEffect, fEffect, fCopy, fEffect / fCopy);
}

}  // namespace

int main(int argc, char **argv) {
  long ExitAfter = -1, BenchChanges = 0, CycleMs = 0;
  bool Detach = false;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--detach")) {
      Detach = true;
      continue;
    }
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf(
          "usage: nuvel_sample_sim [--exit-after MS]\n"
          "Runs the sample application in the PC simulation: its display is the shared-memory\n"
          "section \"NuvelLCDMap\" (with \"NuvelGlobalMap\" and the presence window \"GUI\n"
          "Simulation Mainframe\") that nuvelview shows; the viewer's mouse clicks and swipes\n"
          "the screens.\n"
          "Names get the prefix $NUVEL_SIM_PREFIX. Ends on SIGINT, SIGTERM, SIGHUP, and when the\n"
          "program that started it (a shell, a script) ends, unless it runs with --detach.\n"
          "  --detach          run on in the background: returns once the display is published,\n"
          "                    printing the process id to end it with (kill PID); the viewer\n"
          "                    can attach later. Screens and clicks are then not printed.\n"
          "  --exit-after MS   end after MS milliseconds\n"
          "  --cycle MS        change to the next screen by itself every MS milliseconds\n"
          "  --bench N         make N screen changes at full speed, print frames per second\n"
          "                    beside a plain section copy per frame, and end\n");
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("nuvel_sample_sim 6.10\n");
      return 0;
    }
    long *pValue = !std::strcmp(argv[i], "--exit-after") ? &ExitAfter
                   : !std::strcmp(argv[i], "--bench")    ? &BenchChanges
                   : !std::strcmp(argv[i], "--cycle")    ? &CycleMs
                                                          : nullptr;
    if (pValue && i + 1 < argc) {
      char *End;
      const char *Arg = argv[i++];
      *pValue = std::strtol(argv[i], &End, 10);
      if (*End || *pValue < 0 || *pValue > 100000000) {
        std::fprintf(stderr, "nuvel_sample_sim: %s needs a number\n", Arg);
        return 2;
      }
      continue;
    }
    std::fprintf(stderr, "nuvel_sample_sim: unknown argument %s (see --help)\n", argv[i]);
    return 2;
  }
  if (Detach) DETACH_Begin("nuvel_sample_sim");  /* from here on the background process */
  GUI_DEVICE_CreateAndLink(&GUIDRV_Sim_API, &LCD_API_ColorConv_M888, 0, 0);
  LCD_SetSizeEx(0, APP_XSIZE, APP_YSIZE);
  SIM_SetCompositeBk(0x202020);
  KIVO_Init();  /* initialises the core: the display section is made */
  if (!SIM_GetLayerPixels(0, nullptr)) {
    std::fprintf(stderr, "nuvel_sample_sim: the display section cannot be created\n");
    return 1;
  }
  if (SIM_Start()) {
    std::fprintf(stderr, "nuvel_sample_sim: cannot publish the simulation (is another one running?)\n");
    GUI_Exit();
    SIM_End();
    return 1;
  }
  int rc = 0;
  if (APP_Init()) {
    std::fprintf(stderr, "nuvel_sample_sim: the first screen cannot be created\n");
    rc = 1;
  } else {
    APP_Exec();
    SIM_Exec();
    if (BenchChanges) {
      Bench((int)BenchChanges);
      ExitAfter = 0;
    }
    std::printf("ready\nscreen %d\n", APP_GetScreen());
    std::fflush(stdout);
    DETACH_Ready();
    int Screen = APP_GetScreen(), NumClicks = APP_GetNumClicks();
    GUI_TIMER_TIME tNextCycle = GUI_GetTime() + (GUI_TIMER_TIME)CycleMs;
    while (ExitAfter != 0 && SIM_Delay(10)) {
      if (CycleMs && GUI_GetTime() >= tNextCycle) {
        APP_ShowScreen((APP_GetScreen() + 1) % APP_NumScreens, 400);
        tNextCycle = GUI_GetTime() + (GUI_TIMER_TIME)CycleMs;
      }
      APP_Exec();
      if (APP_GetNumClicks() != NumClicks || APP_GetScreen() != Screen) {
        if (APP_GetNumClicks() != NumClicks) std::printf("click %d\n", APP_GetLastClick());
        NumClicks = APP_GetNumClicks();
        if (APP_GetScreen() != Screen) {
          Screen = APP_GetScreen();
          APP_Exec();  /* the new screen is painted before it is announced */
          SIM_Exec();
          std::printf("screen %d\n", Screen);
        }
        std::fflush(stdout);
      }
      if (ExitAfter >= 0 && GUI_GetTime() >= ExitAfter) break;
    }
  }
  APP_Exit();
  GUI_Exit();  /* the runtime's exit hooks (its variable window) run here */
  WM_Exit();
  SIM_End();
  std::printf("ended\n");
  return rc;
}
