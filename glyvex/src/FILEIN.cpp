/*
 * FILEIN: whole-file reading.
 */
#include "FILEIN.h"

#include "ERR.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

int FILEIN_Read(const char* sFileName, std::vector<uint8_t>* pData) {
  int fd = open(sFileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ERR_ReportName("Could not open file!", sFileName, errno);
    return 1;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int err = ok ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  pData->clear();
  if (ok) {
    pData->reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = errno;
        ok = false;
        break;
      }
      if (n == 0) break;
      pData->insert(pData->end(), buf, buf + n);
    }
  }
  close(fd);
  if (!ok) {
    pData->clear();
    ERR_ReportName("Could not read file!", sFileName, err);
    return 1;
  }
  return 0;
}
