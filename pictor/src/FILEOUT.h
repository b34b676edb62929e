/* FILEOUT: writing an output file so that a failure never destroys what was there. */
#ifndef FILEOUT_H
#define FILEOUT_H

#include <cstdio>
#include <functional>

/* Creates missing folders, lets Write fill a temporary file beside sFileName and renames it
   over sFileName when Write returned 0 and every write reached the disk; otherwise the
   temporary file is removed and the target stays as it was. An existing target keeps its
   permissions. Failures are reported (unless Write already reported one). 0 on success. */
int FILEOUT_Write(const char* sFileName, const std::function<int(FILE* pFile)>& Write);

#endif
