/* PALFILE: palette files (.GUIPal) and the custom palette. */
#ifndef PALFILE_H
#define PALFILE_H

#include "IMAGE.h"

#include <cstdio>

/* 0 on success (custom palette filled), 1 on failure (message reported). */
int PALFILE_Load(const char* sFileName);
/* 0 on success, 1 when refused or a write failed (message reported). */
int PALFILE_Save(IMAGE_DATA* pImage, FILE* pFile);
/* Maps the image into the custom palette; consumes pImage. */
IMAGE_DATA* CUSTOM_Convert(IMAGE_DATA* pImage);

#endif
