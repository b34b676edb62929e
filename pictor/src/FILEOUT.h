/* FILEOUT: writing an output file so that a failure never destroys what was there. */
#ifndef FILEOUT_H
#define FILEOUT_H

#include <cstdio>
#include <functional>

/* Lets Write fill a temporary file beside sFileName's final target (platform SAFEFILE: folders
   created, links written through, permissions kept, data synced) and puts it in place when
   Write returned 0 and every write reached the disk; otherwise the target stays as it was and
   nothing is left behind. A failure is reported with the file name and the system's reason
   (unless Write already explained its own). 0 on success. */
int FILEOUT_Write(const char* sFileName, const std::function<int(FILE* pFile)>& Write);

#endif
