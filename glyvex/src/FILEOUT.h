/*
 * FILEOUT: the buffered file output shared by the font writers. The bytes go through the
 * platform's safe writer (SAFEFILE) to a temporary file beside the target's final file (links
 * written through, permissions kept, folders created), which replaces it only when everything
 * reached the disk; on failure nothing is left behind.
 */
#ifndef FILEOUT_H
#define FILEOUT_H

#include <cstddef>
#include <cstdint>

struct FILEOUT;

/* nullptr (with "Could not create "<name>": <reason>!" reported) when no temporary file can be
   made. */
FILEOUT* FILEOUT_Create(const char* sFileName);
void FILEOUT_Write(FILEOUT* pOut, const void* pData, size_t Size);
void FILEOUT_Text(FILEOUT* pOut, const char* sFormat, ...) __attribute__((format(printf, 2, 3)));
void FILEOUT_U8(FILEOUT* pOut, unsigned Value);
void FILEOUT_U16(FILEOUT* pOut, unsigned Value);  /* little-endian */
void FILEOUT_U32(FILEOUT* pOut, uint32_t Value);  /* little-endian */
/* With Commit, flushes and puts the data in place of the target (a failed write is reported
   as "Writing error: Could not write "<name>": <reason>"); without it drops the data. 0 when
   the target was written. */
int FILEOUT_Close(FILEOUT* pOut, int Commit);

#endif
