/*
 * FILEIN: whole-file reading.
 */
#include "FILEIN.h"

#include "ERR.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

// Loads whole regular files in two ways, by copying them into a vector or by mapping them
// read-only, and reports failures through ERR. Both ways open the file first and then check its
// type on the open descriptor, so a directory is turned away before any data is read. The copy
// belongs to the caller's vector, while a mapping lasts until FILEIN_Unmap.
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
    // The size only guides the reservation; the loop runs until read returns 0, so a file that
    // grows meanwhile is still taken up to its end.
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

int FILEIN_Map(const char* sFileName, unsigned long long MaxBytes, FILEIN_MAP* pMap) {
  *pMap = FILEIN_MAP{nullptr, 0, nullptr};
  int fd = open(sFileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ERR_ReportName("Could not open file!", sFileName, errno);
    return 1;
  }
  struct stat st;
  std::string why;
  int err = 0;
  if (fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (static_cast<unsigned long long>(st.st_size) > MaxBytes) {
    char ac[120];
    std::snprintf(ac, sizeof ac, ": the file is larger than %llu MB", MaxBytes >> 20);
    why = ac;
  } else if (st.st_size == 0) {
    // mmap refuses a length of 0, so an empty file gets a pointer to a static byte with Size 0;
    // pMap stays null and FILEIN_Unmap has nothing to release.
    close(fd);
    static const uint8_t kEmpty = 0;
    pMap->pData = &kEmpty;
    return 0;
  } else {
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      // The mapping stays valid after its descriptor is closed.
      close(fd);
      pMap->pMap = p;
      pMap->pData = static_cast<const uint8_t*>(p);
      pMap->Size = static_cast<size_t>(st.st_size);
      return 0;
    }
  }
  // Only a failed mmap arrives here without a reason; errno is taken before close can change it.
  if (!err && why.empty()) err = errno;
  close(fd);
  if (!why.empty()) {
    ERR_Report((ERR_WithName("Could not read file!", sFileName) + why).c_str());
  } else {
    ERR_ReportName("Could not read file!", sFileName, err);
  }
  return 1;
}

void FILEIN_Unmap(FILEIN_MAP* pMap) {
  if (pMap->pMap) munmap(pMap->pMap, pMap->Size);
  *pMap = FILEIN_MAP{nullptr, 0, nullptr};
}
