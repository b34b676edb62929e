/* SPRITE: animated sprite and animated cursor C source from an animated GIF. */
#ifndef SPRITE_H
#define SPRITE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { SPRITE_KIND_SPRITE, SPRITE_KIND_CURSOR };

/* Writes the C text of every frame of the GIF in pGif into an open, empty file; the
   identifier comes from sOutName. 0 on success, 1 (message reported) when a frame cannot be
   decoded or the text cannot be written. */
int SPRITE_Write(FILE* pFile, const uint8_t* pGif, size_t NumBytes, const char* sOutName, int Kind);
/* The window command after its dialogs: reads the GIF file (at most 8,000,000 bytes), creates
   the folders of sOutPath and writes the file through a temporary file in the same folder,
   renamed on success (an existing file is kept on failure). 0 on success, 1 on failure
   (message reported). */
int SPRITE_Create(const char* sGifPath, const char* sOutPath, int Kind);

#endif
