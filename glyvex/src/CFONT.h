/*
 * CFONT: the C font source writer: one byte array per character, the character-information
 * table, the range chain and the GUI_FONT object, in CR LF text that compiles against GUI.h.
 */
#ifndef CFONT_H
#define CFONT_H

#include "FILEOUT.h"
#include "FONT.h"

#include <string>

struct SAVE_OPTIONS {
  int Compatibility;  /* 1: output for library versions V3.50 and older */
  int MagX;
  int MagY;
  int SuppressLogging;
};

/* The identifier of the GUI_FONT: the one read from a C source, else "GUI_Font" + the file's
   base name cut at its first '.' with every character but letters, digits and '_' removed. */
std::string CFONT_GetIdent(const FONT_DATA* pFont, const char* sFileName);

/* Writes the font (its enabled characters, after FONT_LoadPending). sFileName is the target's
   name for the header and the identifier. 0 on success; 1 with "Nothing to save!" reported
   when no character is enabled. */
int WriteCFont(FONT_DATA* pFont, FILEOUT* pOut, const SAVE_OPTIONS* pOptions, const char* sFileName);

/* Replaces the build-date text of the header (tests); nullptr restores the real one. */
void CFONT_SetBuildDate(const char* sDate);

#endif
