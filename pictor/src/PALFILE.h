/*
 * PALFILE: palette files (.GUIPal) and the custom palette. File layout, little-endian:
 * "NuvelPal" (8 bytes), NumColors (U32, 2..256), reserved (U32, 0), NumColors colour values
 * (U32 each: red, green, blue, transparency bytes).
 */
#ifndef PALFILE_H
#define PALFILE_H

#include "IMAGE.h"
#include "PAL.h"

#include <cstddef>
#include <cstdio>
#include <string>

/* The last palette file read successfully (NumEntries 0 until then). */
extern PALETTE CUSTOM_Pal;

/* 0 on success (custom palette filled), 1 on failure (message reported, custom palette
   unchanged). */
int PALFILE_Load(const char* sFileName);
/* The same checks on bytes in memory, filling *pPal on success. */
int PALFILE_Decode(const unsigned char* pData, size_t NumBytes, PALETTE* pPal);
/* 0 on success, 1 when refused (no palette, or fewer than 2 entries) or a write failed
   (message reported). */
int PALFILE_Save(IMAGE_DATA* pImage, FILE* pFile);
/* "Save palette": writes the palette file sFileName anew (missing folders created) through a
   temporary file in the same folder, so that a failed save leaves an existing file intact.
   0 on success, 1 on failure (message reported). */
int PALFILE_SaveAs(IMAGE_DATA* pImage, const char* sFileName);
/* The proposed name of "Save palette": the folder of the source path, "/", its base name,
   "_Palette.GUIPal". */
std::string PALFILE_ProposeName(const char* sSourcePath);
/* Maps the image into the custom palette (entries as many as the palette has); consumes
   pImage on success. nullptr (message reported) when no palette file was read. */
IMAGE_DATA* CUSTOM_Convert(IMAGE_DATA* pImage);

#endif
