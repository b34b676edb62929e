/*
 * XBF: the external binary font: a header, a table of offsets with one entry per code of
 * First ... Last, the characters' data, the optional "KIVO" name trailer of screen-builder
 * files and the "XBF" type trailer. The writer stores the model's enabled characters; the
 * reader builds a new font from a file or a byte buffer, detecting the type of files without
 * type trailer (or asking through a hook that the window fills).
 */
#ifndef XBF_H
#define XBF_H

#include "CFONT.h"
#include "FILEOUT.h"
#include "FONT.h"

#include <cstddef>
#include <cstdint>

enum { XBF_HEADER_SIZE = 18, XBF_ENTRY_SIZE = 6 };

/* Writes the font's enabled characters (after FONT_LoadPending). 0 on success; 1 with the
   reason reported ("Nothing to save!", a standard antialiased type, a field that does not fit
   into 16 bits), in which case nothing has been written. */
int WriteXBF(FONT_DATA* pFont, FILEOUT* pOut, const SAVE_OPTIONS* pOptions);

/* Reads a file: a new font, or nullptr with the reason, the file name and "Could not create
   font!" reported. The edit log is not touched (the caller clears it when the font read
   becomes the current one). Uses the settings SuppressDetectXBF and GetTypeXBF. */
FONT_DATA* ReadXBF(const char* sFileName);
/* The same from bytes in memory; sFileName names the data in messages and becomes the
   font's source file name. SuppressDetect: ask for the type of files without trailer instead
   of detecting it. */
FONT_DATA* XBF_ReadBuffer(const uint8_t* pData, size_t Size, const char* sFileName, int SuppressDetect);

/* The type of a file without type trailer, from its first characters: 0 or 3-6, -1 when
   nothing was detected, -2 when the data is malformed (the reason in acMsg). */
int XBF_DetectType(const uint8_t* pData, size_t Size, char* acMsg, size_t MsgSize);

/* Asks the user for the type of a file without type trailer (the window's question, preset
   and stored in GetTypeXBF): 0 or 3-6, or -1 for Cancel. nullptr (command line): such a file
   fails with a message. */
extern int (*XBF_pfAskType)(const char* sFileName);

#endif
