/*
 * SHM: named sections over POSIX shared memory. See SHM.h.
 */
#include "SHM.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

struct SHM_SECTION {
  int fd;
  void* view;
  size_t size;
};

const char* SHM_ObjectName(const char* name, char* buf, size_t size) {
  const char* prefix = std::getenv("NUVEL_SIM_PREFIX");
  if (!prefix) prefix = "";
  int n = std::snprintf(buf, size, "/%s%s", prefix, name ? name : "");
  if (n < 0 || size_t(n) >= size) return nullptr;
  // POSIX names allow no further slash.
  for (char* p = buf + 1; *p; ++p)
    if (*p == '/') *p = '_';
  return buf;
}

SHM_SECTION* SHM_Create(const char* name, size_t size) {
  char obj[256];
  if (!SHM_ObjectName(name, obj, sizeof obj) || size == 0) return nullptr;
  shm_unlink(obj);
  int fd = shm_open(obj, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    shm_unlink(obj);
    return nullptr;
  }
  auto s = new SHM_SECTION{fd, nullptr, 0};
  return s;
}

SHM_SECTION* SHM_Open(const char* name) {
  char obj[256];
  if (!SHM_ObjectName(name, obj, sizeof obj)) return nullptr;
  int fd = shm_open(obj, O_RDWR, 0);
  if (fd < 0) return nullptr;
  return new SHM_SECTION{fd, nullptr, 0};
}

void* SHM_Map(SHM_SECTION* s) {
  if (!s) return nullptr;
  if (s->view) return s->view;
  struct stat st;
  if (fstat(s->fd, &st) != 0 || st.st_size <= 0) return nullptr;
  void* v = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, s->fd, 0);
  if (v == MAP_FAILED) return nullptr;
  s->view = v;
  s->size = size_t(st.st_size);
  return v;
}

size_t SHM_ViewSize(const SHM_SECTION* s) { return s && s->view ? s->size : 0; }

void SHM_Unmap(SHM_SECTION* s) {
  if (!s || !s->view) return;
  munmap(s->view, s->size);
  s->view = nullptr;
  s->size = 0;
}

void SHM_Close(SHM_SECTION* s) {
  if (!s) return;
  SHM_Unmap(s);
  close(s->fd);
  delete s;
}

void SHM_Unlink(const char* name) {
  char obj[256];
  if (SHM_ObjectName(name, obj, sizeof obj)) shm_unlink(obj);
}
