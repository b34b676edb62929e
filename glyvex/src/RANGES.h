/*
 * RANGES: choosing the characters that are saved: ranges enabled or disabled (menu and the
 * command line's enable option), disable all, and pattern files, plain text files that hold
 * the characters an application uses.
 */
#ifndef RANGES_H
#define RANGES_H

#include "FONT.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/* Enables or disables First ... Last, adds "* Range enabled:        %04X - %04X" (or
   disabled) to the edit log and repaints. */
void ApplyRange(FONT_DATA* pFont, int OnOff, unsigned First, unsigned Last);
/* Disables 0 ... 16 x number of groups - 1. */
void DisableAllChars(FONT_DATA* pFont);

/* The codes of a pattern file's bytes, in file order, codes below 0x20 left out.
   UC16 and ISO8859: FF FE starts UTF-16 little-endian, FE FF big-endian (the mark is no
   character); EF BB BF, or valid UTF-8 without a mark and without NUL bytes, is UTF-8; any
   other file is UTF-16 little-endian from its first unit. A surrogate pair gives the code
   above 0xFFFF. JIS: Shift-JIS bytes, one byte for 0x00-0x7F and 0xA1-0xDF, else two. */
void RANGES_DecodePattern(const uint8_t* pData, size_t Size, int Encoding, std::vector<uint32_t>* pCodes);

/* Enables every code of the pattern file that the font has (available); reports the codes it
   does not have, ten per line. "* Read pattern file: %s" goes to the edit log first.
   0 when the file was read, 1 after "Could not open file!". */
int ReadPattern(FONT_DATA* pFont, const char* sFileName);

/* Writes the enabled characters as a pattern file (replacing the file only when it was
   written completely): UTF-16 little-endian with the mark FF FE, a line break before the first
   character of every further group of 16 codes; for JIS fonts Shift-JIS bytes with CR LF
   bytes, so the file reads back. "* Save pattern file: %s" goes to the edit log. 0 on success. */
int SavePattern(FONT_DATA* pFont, const char* sFileName);

#endif
