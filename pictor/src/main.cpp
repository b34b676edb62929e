/*
 * Pictor program entry: reads the settings, runs the command-line batch and either returns
 * its exit code ("exit" given) or goes on to the window.
 */
#include "CLI.h"
#include "CMD.h"
#include "SETTINGS.h"

#include <cstdio>

static const CLI_PROGRAM _Program = {
  "pictor", "Nuvel Pictor", "pictor [IMAGE] [-OPTION<ARGUMENT>...]",
  "Converts images (BMP, PNG, GIF, JPEG, streamed RLE bitmaps) into the C bitmap sources,\n"
  "streamed bitmaps and palette files the Nuvel target library draws. With options it runs\n"
  "them as a batch in the order given (-exit ends the program afterwards); messages go to\n"
  "Pictor.log in the current folder and to stderr.",
  CMD_GetHelpText};

int main(int argc, char** argv) {
  int rc = CLI_HandleStandardOptions(argc, argv, &_Program);
  if (rc >= 0) return rc;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  SETTINGS_Read();
  char acVersion[16];
  std::snprintf(acVersion, sizeof acVersion, "%d.%.2d", PICTOR_VERSION_MAJOR, PICTOR_VERSION_MINOR);
  CMD_Process("Pictor.log", argc, argv);
  if (CMD_IsExitRequested()) return CMD_GetExitCode();
  std::printf("Pictor %s: the window is not built yet.\n", acVersion);
  return CMD_GetExitCode();
}
