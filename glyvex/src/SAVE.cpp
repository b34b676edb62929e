/*
 * SAVE: save dispatcher.
 */
#include "SAVE.h"

#include "CFONT.h"
#include "ERR.h"
#include "FILEOUT.h"
#include "GEN.h"
#include "SETTINGS.h"
#include "SIF.h"
#include "XBF.h"

#include <sys/stat.h>

#include <cstdio>

int (*SAVE_pfAskOverwrite)(const char* sFileName);

int SaveFont(FONT_DATA* pFont, int Format, int Ask) {
  SETTINGS s = ReadSettings();
  GEN_RefreshSettings();
  SAVE_OPTIONS opt = {s.V350_Compatibility, s.MagX, s.MagY, s.SuppressLogging};
  if (opt.MagX < 1 || opt.MagX > 4) opt.MagX = 1;
  if (opt.MagY < 1 || opt.MagY > 4) opt.MagY = 1;
  const char* name = pFont->acFileName;
  struct stat st;
  if (Ask && stat(name, &st) == 0) {
    if (!SAVE_pfAskOverwrite || !SAVE_pfAskOverwrite(name)) return 1;
  }
  if (Format != SAVE_FORMAT_C && Format != SAVE_FORMAT_SIF && Format != SAVE_FORMAT_XBF) return 1;
  if (Format == SAVE_FORMAT_XBF && (pFont->Type == FONT_TYPE_AA2 || pFont->Type == FONT_TYPE_AA4)) {
    ERR_Report("Fonts of the type Standard 2bpp or 4bpp can not be saved in XBF-format.");
    return 1;
  }
  /* Nothing to save is found out before the file is touched. */
  if (FONT_LoadPending(pFont)) return 1;  // cancelled: nothing written
  RANGE_LIST rl = FONT_GetRanges(pFont);
  int n = rl.NumChars;
  FONT_FreeRanges(&rl);
  if (n == 0) {
    ERR_Report("Nothing to save!");
    return 1;
  }
  FILEOUT* o = FILEOUT_Create(name);
  if (!o) return 1;
  /* A writer that refuses the font (a field too small for it) has written nothing, and the
     temporary file is dropped. */
  int rc = Format == SAVE_FORMAT_C     ? WriteCFont(pFont, o, &opt, name)
           : Format == SAVE_FORMAT_SIF ? WriteSIF(pFont, o, &opt)
                                       : WriteXBF(pFont, o, &opt);
  rc |= FILEOUT_Close(o, rc == 0);
  if (FONT_pfStatus) FONT_pfStatus("Ready");
  if (rc == 0 && opt.MagX + opt.MagY > 2) {
    char ac[160];
    std::snprintf(ac, sizeof ac, "The font file has been saved with\nthe following magnification factors:\n\nX: %d\nY: %d",
                  opt.MagX, opt.MagY);
    ERR_Note(ac);
  }
  return rc;
}
