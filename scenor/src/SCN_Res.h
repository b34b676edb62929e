/*
 * SCN_Res: the resources of a description made by the other programs' libraries (host
 * program only): images through Pictor's conversion and streamed-bitmap writer, fonts through
 * Glyvex's generation and external-binary-font writer. Each returns "" or what went wrong.
 */
#ifndef SCN_RES_H
#define SCN_RES_H

#include "SCN.h"

#include <cstdio>

std::string SCN_MakeImage(SCN_IMAGE* pImage);
std::string SCN_MakeFont(SCN_FONT* pFont, const std::vector<uint32_t>& aChars);
/* scenor test: runs the description's UI tests in the simulation program Sim (its --test
   mode); one line per test on pOut. 0 when all passed. */
int SCN_RunTests(const SCN_APP& App, const std::string& Sim, FILE* pOut);

#endif
