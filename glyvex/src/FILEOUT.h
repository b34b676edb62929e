/*
 * FILEOUT: the buffered file output shared by the font writers: a 1,000-byte buffer written
 * out whenever it is full and once more at the end. The bytes go to a temporary file in the
 * target's folder, which replaces the target only when everything was written.
 */
#ifndef FILEOUT_H
#define FILEOUT_H

#include <cstddef>
#include <cstdint>

struct FILEOUT;

/* nullptr (with "Could not create file <name>!" reported) when no temporary file can be made. */
FILEOUT* FILEOUT_Create(const char* sFileName);
void FILEOUT_Write(FILEOUT* pOut, const void* pData, size_t Size);
void FILEOUT_Text(FILEOUT* pOut, const char* sFormat, ...) __attribute__((format(printf, 2, 3)));
void FILEOUT_U8(FILEOUT* pOut, unsigned Value);
void FILEOUT_U16(FILEOUT* pOut, unsigned Value);  /* little-endian */
void FILEOUT_U32(FILEOUT* pOut, uint32_t Value);  /* little-endian */
/* Flushes and, with Commit, renames the temporary file onto the target; otherwise (or after a
   write error, reported as "Writing error") removes it. 0 when the target was written. */
int FILEOUT_Close(FILEOUT* pOut, int Commit);

#endif
