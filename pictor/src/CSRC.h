/* CSRC: the C bitmap source writer and the helpers it shares with the stream and sprite writers. */
#ifndef CSRC_H
#define CSRC_H

#include "IMAGE.h"
#include "SAVE.h"

#include <cstdio>

/* Writes the whole C text of the image in the request's FORMAT into an open, empty file and
   flushes it. 0 on success, 1 when nothing could be written (message reported). */
int CSRC_Write(FILE* pFile, const SAVE_REQUEST* pRequest, IMAGE_DATA* pImage, const char* sFileName);
/* Identifier from a file name; 0 on success, 1 (message reported) otherwise. */
int CSRC_MakeIdentifier(const char* sFileName, char* acBuffer, size_t BufferSize);

#endif
