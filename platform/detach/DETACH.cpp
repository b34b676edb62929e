/*
 * DETACH: the parent of a detached simulation waits on a pipe: one byte means "ready", the
 * end of the pipe without it means the child ended first.
 */
#include "DETACH.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int s_Detached;
static int s_ReadyFd = -1;

void DETACH_EndWithParent(void) {
  if (!s_Detached) prctl(PR_SET_PDEATHSIG, SIGTERM);
}

int DETACH_IsDetached(void) { return s_Detached; }

void DETACH_Begin(const char* sName) {
  int fds[2];
  if (pipe(fds) != 0) {
    std::fprintf(stderr, "%s: cannot detach: %s\n", sName, std::strerror(errno));
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "%s: cannot detach: %s\n", sName, std::strerror(errno));
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    close(fds[0]);
    /* Nothing is made yet: every other inherited descriptor is closed, so that no pipe of the
       caller (a script reading the output) stays open in the background. */
    int keep = fds[1];
    if (keep > 3) close_range(3, unsigned(keep - 1), 0);
    close_range(unsigned(keep + 1), ~0u, 0);
    fcntl(keep, F_SETFD, FD_CLOEXEC);
    setsid();
    s_Detached = 1;
    s_ReadyFd = fds[1];
    return;
  }
  close(fds[1]);
  char c = 0;
  ssize_t n;
  do {
    n = read(fds[0], &c, 1);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  if (n == 1) {
    std::printf("%s: detached as process %ld; 'kill %ld' ends it\n", sName, long(pid), long(pid));
    std::fflush(stdout);
    _exit(0);
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0));
}

void DETACH_Ready(void) {
  if (!s_Detached || s_ReadyFd < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
  }
  ssize_t n;
  do {
    n = write(s_ReadyFd, "1", 1);
  } while (n < 0 && errno == EINTR);
  close(s_ReadyFd);
  s_ReadyFd = -1;
}
