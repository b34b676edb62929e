/*
 * Font files far larger than any real font: each reader refuses a 2 GB sparse file on its
 * size, at once and without reading it. Measured in a child process (time and peak memory,
 * from getrusage), so that the test's own memory does not count.
 */
#include "BDF.h"
#include "CREAD.h"
#include "ERR.h"
#include "FONT.h"
#include "XBF.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

using namespace gxtest;

namespace {

struct CHILD_RESULT {
  int Refused;       /* no font came back */
  char acMsg[300];   /* the last message reported */
  double Seconds;
  long PeakKB;
};

char g_acMsg[300];
void Capture(const char* s) { std::snprintf(g_acMsg, sizeof g_acMsg, "%s", s); }

}  // namespace

TEST(HugeFile, ReadersRefuseA2GBSparseFileAtOnce) {
  TempDir t;
  struct {
    const char* pExt;
    FONT_DATA* (*pfRead)(const char*);
  } const aCase[] = {{"c", ReadCFont}, {"xbf", ReadXBF}, {"bdf", ReadBDF}};
  for (const auto& c : aCase) {
    SCOPED_TRACE(c.pExt);
    fs::path File = t / (std::string("huge.") + c.pExt);
    int Fd = open(File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(0, ftruncate(Fd, 2LL << 30));  /* sparse: no disk space used */
    close(Fd);
    int aPipe[2];
    ASSERT_EQ(0, pipe(aPipe));
    pid_t Pid = fork();
    if (Pid == 0) {
      close(aPipe[0]);
      CHILD_RESULT r = {};
      ERR_SetNoMessages(0);
      ERR_SetCmdLineMode(0);
      ERR_SetMessageBox(Capture);
      timespec t0, t1;
      clock_gettime(CLOCK_MONOTONIC, &t0);
      FONT_DATA* f = c.pfRead(File.c_str());
      clock_gettime(CLOCK_MONOTONIC, &t1);
      struct rusage Use;
      getrusage(RUSAGE_SELF, &Use);
      r.Refused = f == nullptr;
      if (f) FONT_Delete(f);
      std::snprintf(r.acMsg, sizeof r.acMsg, "%s", g_acMsg);
      r.Seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
      r.PeakKB = Use.ru_maxrss;
      _exit(write(aPipe[1], &r, sizeof r) == sizeof r ? 0 : 1);
    }
    close(aPipe[1]);
    CHILD_RESULT r = {};
    ssize_t n = read(aPipe[0], &r, sizeof r);
    close(aPipe[0]);
    int St = 0;
    ASSERT_EQ(Pid, waitpid(Pid, &St, 0));
    ASSERT_EQ(n, ssize_t(sizeof r)) << "the child died";
    EXPECT_TRUE(r.Refused);
    EXPECT_NE(std::strstr(r.acMsg, "larger than"), nullptr) << r.acMsg;
    EXPECT_LT(r.Seconds, 0.5);
    EXPECT_LT(r.PeakKB, 100L * 1024) << "peak memory of the reading process";
    fs::remove(File);
  }
}
