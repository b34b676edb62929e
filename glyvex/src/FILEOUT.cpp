/*
 * FILEOUT: buffered output through a temporary file.
 */
#include "FILEOUT.h"

#include "ERR.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct FILEOUT {
  int Fd;
  std::string Target;
  std::string Temp;
  size_t Used;
  int Error;
  uint8_t aBuffer[1000];
};

FILEOUT* FILEOUT_Create(const char* sFileName) {
  auto p = new FILEOUT;
  p->Target = sFileName;
  p->Temp = p->Target + ".XXXXXX";
  std::vector<char> name(p->Temp.begin(), p->Temp.end());
  name.push_back(0);
  p->Fd = mkstemp(name.data());
  if (p->Fd < 0) {
    ERR_Reportf("Could not create file %s!", sFileName);
    delete p;
    return nullptr;
  }
  p->Temp = name.data();
  p->Used = 0;
  p->Error = 0;
  return p;
}

static void _Flush(FILEOUT* p) {
  size_t done = 0;
  while (done < p->Used) {
    ssize_t n = write(p->Fd, p->aBuffer + done, p->Used - done);
    if (n <= 0) {
      p->Error = 1;
      break;
    }
    done += static_cast<size_t>(n);
  }
  p->Used = 0;
}

void FILEOUT_Write(FILEOUT* p, const void* pData, size_t Size) {
  const uint8_t* s = static_cast<const uint8_t*>(pData);
  while (Size) {
    size_t n = sizeof p->aBuffer - p->Used;
    if (n > Size) n = Size;
    std::memcpy(p->aBuffer + p->Used, s, n);
    p->Used += n;
    s += n;
    Size -= n;
    if (p->Used == sizeof p->aBuffer) _Flush(p);
  }
}

void FILEOUT_Text(FILEOUT* p, const char* sFormat, ...) {
  char ac[2048];
  va_list ap;
  va_start(ap, sFormat);
  int n = std::vsnprintf(ac, sizeof ac, sFormat, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof ac) {
    FILEOUT_Write(p, ac, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, sFormat);
  std::vsnprintf(big.data(), big.size(), sFormat, ap);
  va_end(ap);
  FILEOUT_Write(p, big.data(), static_cast<size_t>(n));
}

void FILEOUT_U8(FILEOUT* p, unsigned v) {
  uint8_t b = static_cast<uint8_t>(v);
  FILEOUT_Write(p, &b, 1);
}

void FILEOUT_U16(FILEOUT* p, unsigned v) {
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
  _Flush(p);
  if (close(p->Fd) != 0) p->Error = 1;
  int rc = 1;
  if (p->Error) {
    ERR_Report("Writing error");
  }
  if (Commit && !p->Error) {
    struct stat st;
    mode_t mode = 0644;
    if (stat(p->Target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    else {
      mode_t um = umask(0);
      umask(um);
      mode = 0666 & ~um;
    }
    chmod(p->Temp.c_str(), mode);
    if (std::rename(p->Temp.c_str(), p->Target.c_str()) == 0) rc = 0;
    else ERR_Reportf("Could not write file %s!", p->Target.c_str());
  }
  if (rc) unlink(p->Temp.c_str());
  delete p;
  return rc;
}
