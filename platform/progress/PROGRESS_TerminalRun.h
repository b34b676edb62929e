/*
 * Test support, header only: runs a program with stdout and stderr on a pseudo-terminal (or on
 * a pipe) and returns what it wrote, as a user at a terminal sees a batch run. No shell is
 * involved; env holds extra variables for the child. Link with -lutil (forkpty).
 */
#ifndef PROGRESS_TERMINALRUN_H
#define PROGRESS_TERMINALRUN_H

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

/* *pExit gets the exit status, or 128 + the signal. */
inline std::string PROGRESS_RunOnTerminal(const std::string& prog, const std::vector<std::string>& args,
                                          const std::string& cwd, bool pty,
                                          const std::vector<std::pair<std::string, std::string>>& env,
                                          int* pExit) {
  int master = -1, fds[2] = {-1, -1};
  *pExit = -1;
  if (!pty && pipe(fds) != 0) return "pipe failed";
  pid_t pid = pty ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    if (!pty) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
    std::vector<std::string> copy = args;
    std::vector<char*> argv = {const_cast<char*>(prog.c_str())};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  if (!pty) {
    close(fds[1]);
    master = fds[0];
  }
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  int st = 0;
  waitpid(pid, &st, 0);
  close(master);
  *pExit = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return out;
}

#endif
