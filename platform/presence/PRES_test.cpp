/*
 * Checks the presence locks from both sides: one test holds a window and queries it within the
 * same process, the other lets a forked child hold it and kills that child. Both set a prefix
 * first, because the lock path is derived from the environment on every call.
 */
#include "PRES.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process id in the prefix keeps test runs side by side off each other's lock files.
struct Prefix {
  Prefix() {
    std::string p = "prestest" + std::to_string(getpid()) + "_";
    setenv("NUVEL_SIM_PREFIX", p.c_str(), 1);
  }
};

TEST(PRES, WindowExistsWhileHeldInThisProcess) {
  Prefix prefix;
  EXPECT_FALSE(PRES_Exists("GUI Device"));
  PRES_WINDOW* w = PRES_Create("GUI Device");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(PRES_Exists("GUI Device"));
  EXPECT_FALSE(PRES_Exists("GUI Simulation Mainframe"));
  EXPECT_EQ(PRES_Create("GUI Device"), nullptr);  // one owner per class
  char path[512];
  ASSERT_NE(PRES_PathOf("GUI Device", path, sizeof path), nullptr);
  EXPECT_NE(std::string(path).find("nuvel-" + std::string(getenv("NUVEL_SIM_PREFIX")) + "GUI_Device.lock"),
            std::string::npos);
  PRES_Destroy(w);
  EXPECT_FALSE(PRES_Exists("GUI Device"));
}

TEST(PRES, KilledOwnerStopsCounting) {
  Prefix prefix;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    PRES_WINDOW* w = PRES_Create("GUI Simulation Mainframe");
    char c = w ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has tried to take the lock, so the checks below cannot run too early.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(PRES_Exists("GUI Simulation Mainframe"));
  kill(pid, SIGKILL);  // no clean-up: the lock file stays behind
  waitpid(pid, nullptr, 0);
  char path[512];
  PRES_PathOf("GUI Simulation Mainframe", path, sizeof path);
  EXPECT_EQ(access(path, F_OK), 0);
  // The kernel released the lock when the child died; a file without a lock does not count.
  EXPECT_FALSE(PRES_Exists("GUI Simulation Mainframe"));
  // A new owner takes the stale file over.
  PRES_WINDOW* w = PRES_Create("GUI Simulation Mainframe");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(PRES_Exists("GUI Simulation Mainframe"));
  PRES_Destroy(w);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
