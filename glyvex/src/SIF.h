/*
 * SIF: the system-independent font: a header, the table of ranges, one character
 * information entry per character of every range and the pixel data, all in one image that
 * the target uses in place. Written only; the file does not record the font type.
 */
#ifndef SIF_H
#define SIF_H

#include "CFONT.h"
#include "FILEOUT.h"
#include "FONT.h"

enum { SIF_HEADER_SIZE = 16, SIF_RANGE_SIZE = 4, SIF_STD_ENTRY_SIZE = 12, SIF_EXT_ENTRY_SIZE = 16 };

/* Writes the font's enabled characters (after FONT_LoadPending). 0 on success; 1 with the
   reason reported ("Nothing to save!", a field that does not fit into 16 bits), in which case
   nothing has been written. */
int WriteSIF(FONT_DATA* pFont, FILEOUT* pOut, const SAVE_OPTIONS* pOptions);

#endif
