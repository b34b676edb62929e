/*
 * Pictor program entry: reads the settings, runs the command-line batch and either returns
 * its exit code ("exit" given) or goes on to the window. No application object exists
 * before the window really opens, so a batch with -exit needs no display.
 */
#include "CLI.h"
#include "CMD.h"
#include "PROGRESS.h"
#include "SETTINGS.h"
#ifdef PICTOR_HAS_WINDOW
#include "UI.h"
#endif

#include <cstdio>

static const CLI_PROGRAM _Program = {
  "pictor", "Nuvel Pictor", "pictor [IMAGE] [-OPTION<ARGUMENT>...]",
  "Converts images (BMP, PNG, GIF, JPEG, streamed RLE bitmaps) into the C bitmap sources,\n"
  "streamed bitmaps and palette files the Nuvel target library draws. With options it runs\n"
  "them as a batch in the order given (-exit ends the program afterwards); messages go to\n"
  "Pictor.log in the current folder and to stderr. Without -exit it then opens its window\n"
  "with the resulting image (messages as message boxes). Long steps (palettes, dithering,\n"
  "scaling) show a progress line on stderr when it is a terminal; -quiet or --quiet hides it.",
  CMD_GetHelpText};

int main(int argc, char** argv) {
  int rc = CLI_HandleStandardOptions(argc, argv, &_Program);
  if (rc >= 0) return rc;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  SETTINGS_Read();
  /* -quiet / --quiet belong to this program's terminal, not to the batch's option table. */
  PROGRESS_UseTerminal(PROGRESS_TakeQuietOption(&argc, argv));
  CMD_Process("Pictor.log", argc, argv);
  PROGRESS_SetSink(nullptr);  /* the window shows its own progress */
  if (CMD_IsExitRequested()) return CMD_GetExitCode();
#ifdef PICTOR_HAS_WINDOW
  return UI_Run(argc, argv);
#else
  std::fprintf(stderr, "pictor: this build has no window; end the batch with -exit.\n");
  return CMD_GetExitCode();
#endif
}
