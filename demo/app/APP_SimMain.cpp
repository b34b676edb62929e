/*
 * The sample application in the PC simulation: one 320 x 240 layer of 24 bits per pixel in
 * the shared-memory section NuvelView reads, the viewer's mouse as pointer input. It prints
 * "ready" once the sections are published, "screen N" after every screen change and
 * "click ID" for every click, and ends on SIGINT, SIGTERM or SIGHUP (or after --exit-after
 * milliseconds), removing its sections.
 */
#include "APP.h"
#include "SIM.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  long ExitAfter = -1;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf(
          "usage: nuvel_sample_sim [--exit-after MS]\n"
          "Runs the sample application in the PC simulation: its display is the shared-memory\n"
          "section \"NuvelLCDMap\" (with \"NuvelGlobalMap\" and the presence window \"GUI\n"
          "Simulation Mainframe\") that nuvelview shows; the viewer's mouse clicks the screens.\n"
          "Names get the prefix $NUVEL_SIM_PREFIX. Ends on SIGINT, SIGTERM, SIGHUP.\n"
          "  --exit-after MS   end after MS milliseconds\n");
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("nuvel_sample_sim 6.10\n");
      return 0;
    }
    if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc) {
      char *End;
      ExitAfter = std::strtol(argv[++i], &End, 10);
      if (*End || ExitAfter < 0) {
        std::fprintf(stderr, "nuvel_sample_sim: --exit-after needs milliseconds\n");
        return 2;
      }
      continue;
    }
    std::fprintf(stderr, "nuvel_sample_sim: unknown argument %s (see --help)\n", argv[i]);
    return 2;
  }
  GUI_DEVICE_CreateAndLink(&GUIDRV_Sim_API, &LCD_API_ColorConv_M888, 0, 0);
  LCD_SetSizeEx(0, APP_XSIZE, APP_YSIZE);
  SIM_SetCompositeBk(0x202020);
  if (GUI_Init()) {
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
    std::printf("ready\nscreen %d\n", APP_GetScreen());
    std::fflush(stdout);
    int Screen = APP_GetScreen(), Click = 0;
    while (SIM_Delay(10)) {
      APP_Exec();
      if (APP_GetLastClick() != Click || APP_GetScreen() != Screen) {
        Click = APP_GetLastClick();
        if (Click) std::printf("click %d\n", Click);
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
  GUI_Exit();
  SIM_End();
  std::printf("ended\n");
  return rc;
}
