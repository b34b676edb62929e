/*
 * CREAD: the C font source reader. Not a C compiler: it keeps the leading comment, blanks
 * comments and "#if 0" blocks, then finds the known identifiers of the layout the C writer
 * produces and reads the numbers and pixel tokens that follow them.
 */
#ifndef CREAD_H
#define CREAD_H

#include "FONT.h"

#include <cstddef>
#include <cstdint>
#include <string>

/* Reads a file: a new font, or nullptr with the specific message, its line and column, the
   file name and "Could not create font!" reported. The edit log is not touched (the caller
   clears it when the font read becomes the current one). */
FONT_DATA* ReadCFont(const char* sFileName);
/* The same from bytes in memory; sFileName names the data in messages and becomes the
   font's source file name. */
FONT_DATA* CREAD_ReadBuffer(const uint8_t* pData, size_t Size, const char* sFileName);

/* The working copy: comments ("/" "*" ... "*" "/", "//" to the end of the line) and blocks
   from "#if 0" to the next "#endif" replaced by spaces, line breaks kept. A comment or block
   still open at the end runs to the end of the data. */
void CREAD_Blank(char* pText, size_t Size);
/* Line and column (from 1) of a position in the text; a line ends after every line feed. */
void CREAD_GetPosition(const char* pText, size_t Pos, int* pLine, int* pColumn);

#endif
