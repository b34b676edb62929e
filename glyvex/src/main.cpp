/*
 * Glyvex: the font converter. Runs the command line before any window exists; a run that
 * ends through -exit (or an error) needs no display.
 */
#include "CLI.h"
#include "CMDLINE.h"
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"
#include "GLYVEX.h"
#include "PROGRESS.h"
#include "SETTINGS.h"
#include "UNI.h"
#ifdef GLYVEX_WITH_WINDOW
#include "GUI.h"
#endif

#include <cstdio>
#include <string>

static const char* _Options(void) {
  static std::string s = CMDLINE_GetOptionList();
  return s.c_str();
}

static const CLI_PROGRAM _Program = {
  "glyvex", "Nuvel Glyvex", "glyvex [FONTFILE] [-OPTION<PARAMETERS>...]",
  "Turns installed fonts (or font files) into C font sources, binary and system-independent\n"
  "fonts for the Nuvel target library. Options are written with '-' or '/' and their\n"
  "parameters in the same word and run in order; -exit ends the program after the job,\n"
  "without it the window opens afterwards (with the New dialogs when nothing was given).\n"
  "Errors go to Glyvex.err in the current folder and to stderr. Long steps (generating\n"
  "characters, reading BDF and C fonts) show a progress line on stderr when it is a\n"
  "terminal; -quiet or --quiet hides it.",
  _Options};

int main(int argc, char** argv) {
  int std_rc = CLI_HandleStandardOptions(argc, argv, &_Program);
  if (std_rc >= 0) return std_rc;
  /* -quiet / --quiet belong to this program's terminal, not to the option table. */
  PROGRESS_UseTerminal(PROGRESS_TakeQuietOption(&argc, argv));
  SETTINGS s = ReadSettings();
  ERR_SetNoMessages(s.SuppressMessage);
  GEN_InitTables();
  UNI_Init();
  int failed = CMDLINE_Execute(argc - 1, argv + 1);
  int ended = !failed && CMDLINE_RunQueue();
  PROGRESS_SetSink(nullptr);  /* the window shows its own progress */
  int rc = (failed || ERR_GetErrorFlag()) ? 1 : 0;
  if (!ended && !failed && !ERR_GetQuitRequested()) {
    /* No -exit: the window opens (a batch that ends never needs a display). */
#ifdef GLYVEX_WITH_WINDOW
    ERR_SetCmdLineMode(0);
    rc = GUI_Main(argc, argv, argc <= 1, CMDLINE_GetShowWindow());
#else
    std::printf("%s: built without its window; use the command line (glyvex -? lists the options).\n",
                GLYVEX_GetTitle());
#endif
  }
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = nullptr;
  ERR_Close();
  return rc;
}
