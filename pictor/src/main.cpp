/*
 * Pictor program entry: reads the settings, runs the command-line batch and either returns
 * its exit code ("exit" given) or goes on to the window.
 */
#include "CMD.h"
#include "SETTINGS.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  SETTINGS_Read();
  char acVersion[16];
  std::snprintf(acVersion, sizeof acVersion, "%d.%.2d", PICTOR_VERSION_MAJOR, PICTOR_VERSION_MINOR);
  CMD_Process("Pictor.log", argc, argv);
  if (CMD_IsExitRequested()) return CMD_GetExitCode();
  std::printf("Pictor %s: the window is not built yet.\n", acVersion);
  return CMD_GetExitCode();
}
