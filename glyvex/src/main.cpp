/*
 * Glyvex: the font converter. Runs the command line before any window exists; a run that
 * ends through -exit (or an error) needs no display.
 */
#include "CMDLINE.h"
#include "ERR.h"
#include "FONT.h"
#include "GEN.h"
#include "GLYVEX.h"
#include "SETTINGS.h"
#include "UNI.h"

#include <cstdio>

int main(int argc, char** argv) {
  SETTINGS s = ReadSettings();
  ERR_SetNoMessages(s.SuppressMessage);
  GEN_InitTables();
  UNI_Init();
  int failed = CMDLINE_Execute(argc - 1, argv + 1);
  int ended = !failed && CMDLINE_RunQueue();
  int rc = (failed || ERR_GetErrorFlag()) ? 1 : 0;
  if (!ended && !failed && !ERR_GetQuitRequested()) {
    std::printf("%s: the window is not built yet; use the command line (glyvex -? lists the options).\n",
                GLYVEX_GetTitle());
  }
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = nullptr;
  ERR_Close();
  return rc;
}
