/*
 * PRES: presence windows as flock'ed lock files. See PRES.h.
 */
#include "PRES.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

struct PRES_WINDOW {
  int fd;
  char path[512];
};

const char* PRES_PathOf(const char* className, char* buf, size_t size) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || !*dir) dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  const char* prefix = std::getenv("NUVEL_SIM_PREFIX");
  if (!prefix) prefix = "";
  // snprintf returns the length it wanted to write, so a value of size or more means the path was
  // cut. A cut path could name another class's file and is refused.
  int n = std::snprintf(buf, size, "%s/nuvel-%s%s.lock", dir, prefix, className ? className : "");
  if (n < 0 || size_t(n) >= size) return nullptr;
  // Blanks and slashes of the class or prefix stay inside the file name.
  size_t start = 0;
  // Counts the length of dir: for "/tmp" start is 4 and the replacement begins at buf + 5, behind
  // the slash, so the directory's own slashes stay.
  for (const char* d = dir; *d; ++d) ++start;
  for (char* p = buf + start + 1; *p; ++p)
    if (*p == ' ' || *p == '/') *p = '_';
  return buf;
}

PRES_WINDOW* PRES_Create(const char* className) {
  auto w = new PRES_WINDOW;
  if (!PRES_PathOf(className, w->path, sizeof w->path)) {
    delete w;
    return nullptr;
  }
  w->fd = open(w->path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock belongs to the open file, not to the process, so a second create fails even inside the
  // owning process.
  if (w->fd < 0 || flock(w->fd, LOCK_EX | LOCK_NB) != 0) {
    if (w->fd >= 0) close(w->fd);
    delete w;
    return nullptr;
  }
  return w;
}

void PRES_Destroy(PRES_WINDOW* w) {
  if (!w) return;
  unlink(w->path);
  flock(w->fd, LOCK_UN);
  close(w->fd);
  delete w;
}

bool PRES_Exists(const char* className) {
  char path[512];
  if (!PRES_PathOf(className, path, sizeof path)) return false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = false;
  // A shared request conflicts with the owner's exclusive lock but not with other probes.
  if (flock(fd, LOCK_SH | LOCK_NB) == 0)
    flock(fd, LOCK_UN);
  else
    held = (errno == EWOULDBLOCK);
  close(fd);
  return held;
}
