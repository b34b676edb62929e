/*
 * SAVE: the save dispatcher over the font writers.
 */
#ifndef SAVE_H
#define SAVE_H

#include "FONT.h"

enum { SAVE_FORMAT_C = 1, SAVE_FORMAT_SIF = 2, SAVE_FORMAT_XBF = 3 };

/* Saves the font to its source file name in the format. "Nothing to save!" is checked before
   the file is touched; the file is written through a temporary file and replaced only on
   success. Ask: ask before overwriting (window mode only). 0 on success. */
int SaveFont(FONT_DATA* pFont, int Format, int Ask);

/* Asks "Overwrite existing file?" (window); nullptr: never overwrite when asked. */
extern int (*SAVE_pfAskOverwrite)(const char* sFileName);

#endif
