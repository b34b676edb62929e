/* STREAM: the streamed bitmap writer (.dta). */
#ifndef STREAM_H
#define STREAM_H

#include "IMAGE.h"
#include "SAVE.h"

#include <cstdio>

/* 0 on success, 1 on failure (message reported). */
int STREAM_Write(FILE* pFile, const SAVE_REQUEST* pRequest, IMAGE_DATA* pImage, int BigEndian);

#endif
