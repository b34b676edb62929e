/*
 * SHM: named sections over POSIX shared memory. See SHM.h.
 */
#include "SHM.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

struct SHM_SECTION {
  int fd;
  void* view;
  size_t size;
};

namespace {

// Views that the SIGBUS handler may repair. Only the mapping thread changes an entry, and a
// fault on a view can only happen on that thread while no entry is being changed.
struct Guard {
  volatile uintptr_t base;
  volatile size_t length;
  volatile sig_atomic_t hit;
};
Guard g_guards[64];
struct sigaction g_previous;
bool g_installed;
uintptr_t g_pageMask;

void OnBus(int sig, siginfo_t* info, void* uc) {
  uintptr_t a = uintptr_t(info->si_addr);
  for (Guard& g : g_guards) {
    if (g.length == 0 || a < g.base || a - g.base >= g.length) continue;
    // The owner truncated the section: zero pages from the faulting page to the end of the view.
    uintptr_t page = a & g_pageMask;
    if (mmap(reinterpret_cast<void*>(page), g.base + g.length - page, PROT_READ | PROT_WRITE,
             MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
      g.hit = 1;
      return;
    }
    break;
  }
  // Not ours: hand it to whoever handled it before.
  if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) return g_previous.sa_sigaction(sig, info, uc);
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) return g_previous.sa_handler(sig);
  signal(sig, SIG_DFL);  // ends the process as it would have without this handler
  raise(sig);
}

void GuardAdd(void* view, size_t length) {
  if (!g_installed) {
    g_pageMask = ~uintptr_t(sysconf(_SC_PAGESIZE) - 1);
    struct sigaction sa{};
    sa.sa_sigaction = OnBus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    g_installed = sigaction(SIGBUS, &sa, &g_previous) == 0;
  }
  for (Guard& g : g_guards)
    if (g.length == 0) {
      g.hit = 0;
      g.base = uintptr_t(view);
      g.length = length;
      return;
    }
}

void GuardRemove(void* view) {
  for (Guard& g : g_guards)
    if (g.length != 0 && g.base == uintptr_t(view)) {
      g.length = 0;
      g.base = 0;
      g.hit = 0;
    }
}

bool GuardHit(const void* view) {
  for (const Guard& g : g_guards)
    if (g.length != 0 && g.base == uintptr_t(view)) return g.hit != 0;
  return false;
}

}  // namespace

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

// The folder of the POSIX objects, opened once: a lookup relative to it is cheaper than
// shm_open's absolute path (the viewer tries up to 16 names every 20 ms). -1 when absent.
static int ShmFolder() {
  static int dir = open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return dir;
}

bool SHM_NamesUnchanged(SHM_NAMES_MARK* m) {
  int dir = ShmFolder();
  if (dir < 0 || !m) return false;
  // The clock is read before the folder, so a name created or removed after the stat below is
  // stamped no earlier than now minus one coarse tick of the file system clock (a few ms).
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat st;
  if (fstat(dir, &st) != 0) {
    m->trusted = false;
    return false;
  }
  if (m->trusted && st.st_mtim.tv_sec == m->sec && st.st_mtim.tv_nsec == m->nsec) return true;
  const long long kMarginNs = 100 * 1000 * 1000;
  long long age = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL +
                  (now.tv_nsec - st.st_mtim.tv_nsec);
  m->sec = st.st_mtim.tv_sec;
  m->nsec = st.st_mtim.tv_nsec;
  m->trusted = age > kMarginNs;
  return false;
}

SHM_SECTION* SHM_Open(const char* name) {
  char obj[256];
  if (!SHM_ObjectName(name, obj, sizeof obj)) return nullptr;
  int dir = ShmFolder();
  int fd = dir >= 0 ? openat(dir, obj + 1, O_RDWR | O_NOFOLLOW | O_CLOEXEC) : shm_open(obj, O_RDWR, 0);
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
  GuardAdd(v, s->size);
  return v;
}

size_t SHM_ViewSize(const SHM_SECTION* s) { return s && s->view ? s->size : 0; }

bool SHM_ReadAt(const SHM_SECTION* s, size_t offset, void* buf, size_t n) {
  if (!s) return false;
  ssize_t r = pread(s->fd, buf, n, off_t(offset));
  return r >= 0 && size_t(r) == n;
}

SHM_STATE SHM_Check(const SHM_SECTION* s) {
  struct stat st;
  if (!s || fstat(s->fd, &st) != 0) return SHM_REMOVED;
  if (st.st_nlink == 0) return SHM_REMOVED;
  if (s->view && (GuardHit(s->view) || size_t(st.st_size) < s->size)) return SHM_SHRUNK;
  return SHM_OK;
}

void SHM_Unmap(SHM_SECTION* s) {
  if (!s || !s->view) return;
  GuardRemove(s->view);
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
