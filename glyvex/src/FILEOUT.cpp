/*
 * FILEOUT: the font writers' output over the platform's safe writer (SAFEFILE), with its
 * failures reported through Glyvex's message channel.
 */
#include "FILEOUT.h"

#include "ERR.h"
#include "SAFEFILE.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// Wraps a SAFEFILE handle so that a font writer can emit bytes, formatted text and little-endian
// integers one after another. The write functions return nothing; the outcome is known only from
// FILEOUT_Close, which has to end every successful FILEOUT_Create. Close takes nullptr and returns
// 1, so the result of a failed create can be passed straight on.
struct FILEOUT {
  SAFEFILE* pFile;
};

FILEOUT* FILEOUT_Create(const char* sFileName) {
  std::string Error;
  SAFEFILE* pFile = SAFEFILE_Open(sFileName, &Error);
  if (!pFile) {
    ERR_Report(Error.c_str());
    return nullptr;
  }
  return new FILEOUT{pFile};
}

void FILEOUT_Write(FILEOUT* p, const void* pData, size_t Size) { SAFEFILE_Write(p->pFile, pData, Size); }

void FILEOUT_Text(FILEOUT* p, const char* sFormat, ...) {
  va_list ap;
  va_start(ap, sFormat);
  std::vfprintf(SAFEFILE_Stream(p->pFile), sFormat, ap);
  va_end(ap);
}

void FILEOUT_U8(FILEOUT* p, unsigned v) {
  uint8_t b = static_cast<uint8_t>(v);
  FILEOUT_Write(p, &b, 1);
}

void FILEOUT_U16(FILEOUT* p, unsigned v) {
  // 0x1234 is written as 34 12; bits above the low 16 are dropped.
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  FILEOUT_Write(p, b, 2);
}

void FILEOUT_U32(FILEOUT* p, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  FILEOUT_Write(p, b, 4);
}

int FILEOUT_Close(FILEOUT* p, int Commit) {
  if (!p) return 1;
  SAFEFILE* pFile = p->pFile;
  // The handle is gone whatever the outcome, so the caller must not use it again.
  delete p;
  if (!Commit) {
    SAFEFILE_Discard(pFile);
    return 1;
  }
  std::string Error;
  if (SAFEFILE_Commit(pFile, &Error) != 0) {
    ERR_Reportf("Writing error: %s", Error.c_str());
    return 1;
  }
  return 0;
}
