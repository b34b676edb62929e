/*
 * BDF: the reader of Glyph Bitmap Distribution Format fonts, plain or gzip-compressed. A BDF
 * font becomes an extended 1-bit font (EXT) in Unicode encoding; every glyph is trimmed to
 * its inked area and keeps its advance.
 */
#ifndef BDF_H
#define BDF_H

#include "FONT.h"

#include <cstddef>
#include <cstdint>

/* Largest file (or decompressed stream) the reader takes, and largest BBX side. */
enum { BDF_MAX_SIDE = 1024 };
#define BDF_MAX_BYTES (1024ull * 1024 * 1024)

/* Reads a BDF file (gzip-compressed when it starts with the gzip magic). A new font, or
   nullptr with the reason reported ("Could not open file!", or "Could not create font!"
   and the line at fault). The edit log is cleared only when a font was read. */
FONT_DATA* ReadBDF(const char* sFileName);

/* Parses BDF text. A new font, or nullptr with the reason (naming the line) in acMsg. */
FONT_DATA* BDF_Parse(const uint8_t* pData, size_t Size, char* acMsg, size_t MsgSize);

/* Cuts the bitmap of Code down to the box of its ink in one step: XPos grows by the empty
   columns removed on the left, YPos shrinks by the empty rows removed at the top, XDist is
   kept. A glyph without ink keeps its row 0 and column 0. */
void BDF_TrimGlyph(FONT_DATA* pFont, unsigned Code);

#endif
