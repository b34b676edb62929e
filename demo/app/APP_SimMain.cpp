/*
 * The sample application in the PC simulation: one 320 x 240 layer of 24 bits per pixel in
 * the shared-memory section NuvelView reads, the viewer's mouse as pointer input. It prints
 * "ready" once the sections are published, "screen N" after every screen change (by a button
 * or a swipe) and "click ID" for every release on a button or the switch, and ends on SIGINT, SIGTERM or SIGHUP (or after --exit-after
 * milliseconds), removing its sections. With --live it shows a screen description instead
 * of the compiled-in screens and rebuilds them whenever the description or a file it names
 * changes ("screens rebuilt"); a bad edit prints scenor's errors and keeps the screens. With
 * --script it runs a pointer script instead (APP_Script.h) on the virtual clock, without
 * publishing, and writes the layer's pixels after every step as DIR/NNN.ppm: the frames the
 * board image is compared with.
 */
#include "APP.h"
#include "APP_Script.h"
#include "DETACH.h"
#include "SIM.h"
#include "SIM_Live.h"
#include "SIM_Screens.h"
#include "SIM_Test.h"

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

unsigned SectionPixel(int x, int y, void *p) {
  const unsigned char *pPix = (const unsigned char *)p;
  int Stride;
  SIM_GetLayerPixels(0, &Stride);
  const unsigned char *q = pPix + (size_t)y * Stride + (size_t)x * 4;
  return (unsigned)q[2] << 16 | (unsigned)q[1] << 8 | q[0];
}

/* The script mode: every step, then the layer's pixels as a frame. */
int RunScript(const char *sScript, const char *sFrames) {
  char *pText = APP_ReadText(sScript);
  if (!pText) {
    std::fprintf(stderr, "nuvel_sample_sim: cannot read the script %s\n", sScript);
    return 1;
  }
  static APP_STEP aStep[1000];
  char acError[160];
  int NumSteps = APP_ParseScript(pText, aStep, 1000, acError, sizeof acError);
  std::free(pText);
  if (NumSteps < 0) {
    std::fprintf(stderr, "nuvel_sample_sim: %s: %s\n", sScript, acError);
    return 1;
  }
  unsigned char *pPixels = SIM_GetLayerPixels(0, nullptr);
  for (int i = 0; i < NumSteps; i++) {
    if (APP_RunStep(&aStep[i])) {
      std::fprintf(stderr, "nuvel_sample_sim: the first screen cannot be created\n");
      return 1;
    }
    char acPath[4096];
    std::snprintf(acPath, sizeof acPath, "%s/%03d.ppm", sFrames, i);
    if (APP_WriteFrame(acPath, SectionPixel, pPixels)) {
      std::fprintf(stderr, "nuvel_sample_sim: cannot write %s\n", acPath);
      return 1;
    }
  }
  std::printf("script %s: %d steps, frames in %s\n", sScript, NumSteps, sFrames);
  return 0;
}

}  // namespace

/* The application's kinds, by the names descriptions give their create functions. */
void RegisterKinds() {
  SIM_ScreensRegisterKind("APP_OBJECT_TEXT_Create", APP_OBJECT_TEXT_Create);
  SIM_ScreensRegisterKind("APP_OBJECT_IMAGE_Create", APP_OBJECT_IMAGE_Create);
  SIM_ScreensRegisterKind("APP_OBJECT_BUTTON_Create", APP_OBJECT_BUTTON_Create);
  SIM_ScreensRegisterKind("APP_OBJECT_GAUGE_Create", APP_OBJECT_GAUGE_Create);
}

/* The live preview's loop: the description's screens, rebuilt on every change. */
int RunLive(const char *sScenor, const char *sDescription, long ExitAfter) {
  RegisterKinds();
  if (SIM_LiveStart(sScenor, sDescription, stderr)) {
    return 1;
  }
  WM_Exec();
  SIM_Exec();
  std::printf("ready\nscreen %s\n", SIM_ScreensCurrent().c_str());
  std::fflush(stdout);
  std::string Screen = SIM_ScreensCurrent();
  while (ExitAfter != 0 && SIM_Delay(10)) {
    const int r = SIM_LivePoll();
    KIVO_Exec();
    GUI_Exec();
    if (r == 1) {
      WM_Exec();
      SIM_Exec();
      std::printf("screens rebuilt\n");
    }
    if (SIM_ScreensCurrent() != Screen) {
      Screen = SIM_ScreensCurrent();
      std::printf("screen %s\n", Screen.c_str());
    }
    std::fflush(stdout);
    if (ExitAfter >= 0 && GUI_GetTime() >= ExitAfter) break;
  }
  SIM_LiveEnd();
  SIM_ScreensUninstall();
  return 0;
}

int main(int argc, char **argv) {
  long ExitAfter = -1, BenchChanges = 0, CycleMs = 0;
  const char *sScript = nullptr, *sFrames = nullptr;
  const char *sLive = nullptr, *sScenor = "scenor";
  const char *asTest[3] = {};
  bool Detach = false;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--detach")) {
      Detach = true;
      continue;
    }
    if ((!std::strcmp(argv[i], "--script") || !std::strcmp(argv[i], "--frames")) && i + 1 < argc) {
      (argv[i][2] == 's' ? sScript : sFrames) = argv[i + 1];
      i++;
      continue;
    }
    if (!std::strcmp(argv[i], "--test") && i + 3 < argc) {
      for (int k = 0; k < 3; k++) asTest[k] = argv[++i];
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
          "  --live APP.toml   show this screen description instead of the built-in screens,\n"
          "                    rebuilt within a second whenever it or a file it names changes\n"
          "  --scenor PATH     the scenor program the live preview runs (default: scenor)\n"
          "  --test BINARY SCRIPT DIR   run a description's UI tests headless (scenor test runs\n"
          "                    this), the layer's pictures into DIR\n"
          "  --bench N         make N screen changes at full speed, print frames per second\n"
          "                    beside a plain section copy per frame, and end\n"
          "  --script FILE --frames DIR   run the pointer script FILE on the virtual clock\n"
          "                    (no viewer), write the display after each step as DIR/NNN.ppm\n");
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("nuvel_sample_sim 6.10\n");
      return 0;
    }
    if ((!std::strcmp(argv[i], "--live") || !std::strcmp(argv[i], "--scenor")) && i + 1 < argc) {
      (!std::strcmp(argv[i], "--live") ? sLive : sScenor) = argv[i + 1];
      i++;
      continue;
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
  if (!sScript != !sFrames) {
    std::fprintf(stderr, "nuvel_sample_sim: --script and --frames go together (see --help)\n");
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
  if (sScript) {
    int rc = RunScript(sScript, sFrames);
    APP_Exit();
    GUI_Exit();
    WM_Exit();
    SIM_End();
    return rc;
  }
  if (asTest[0]) {
    /* headless: no presence window, nothing published for a viewer */
    RegisterKinds();
    int r = SIM_TestRun(asTest[0], asTest[1], asTest[2], stdout);
    GUI_Exit();
    WM_Exit();
    SIM_End();
    return r;
  }
  if (SIM_Start()) {
    std::fprintf(stderr, "nuvel_sample_sim: cannot publish the simulation (is another one running?)\n");
    GUI_Exit();
    SIM_End();
    return 1;
  }
  int rc = 0;
  if (sLive) {
    rc = RunLive(sScenor, sLive, ExitAfter);
  } else if (APP_Init()) {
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
  if (!sLive) {
    APP_Exit();
  }
  GUI_Exit();  /* the runtime's exit hooks (its variable window) run here */
  WM_Exit();
  SIM_End();
  std::printf("ended\n");
  return rc;
}
