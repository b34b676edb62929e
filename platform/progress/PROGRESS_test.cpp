/*
 * Checks the progress calls from both ends: the return values the work sees, and what reaches a
 * sink or a terminal. RECORDER logs each sink call as text in order, and SinkScope installs it for
 * one test and takes it out again. Sink and running operations belong to the whole process, so
 * tests pair their Begin and End calls to leave nothing behind for the next. Terminal output comes
 * from a forked child, which keeps its sink out of the test process.
 */
#include "PROGRESS.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct RECORDER {
  std::vector<std::string> events;
  int steps = 0;
  // The default -1 never cancels, because steps counts up from 1.
  int cancelAfter = -1; /* pfStep returns false on this call */
};

void RecBegin(void* p, const char* what, uint64_t total) {
  ((RECORDER*)p)->events.push_back(std::string("begin ") + what + " " + std::to_string(total));
}
bool RecStep(void* p, uint64_t done) {
  RECORDER* r = (RECORDER*)p;
  r->events.push_back("step " + std::to_string(done));
  // Only the call numbered cancelAfter returns false; later ones would return true again, so a
  // lasting cancel has to be remembered by PROGRESS itself.
  return ++r->steps != r->cancelAfter;
}
void RecEnd(void* p) {
  ((RECORDER*)p)->events.push_back("end");
}

struct SinkScope {
  explicit SinkScope(RECORDER* r) {
    // A local struct is enough because SetSink copies it, but r is kept as a pointer and must
    // outlive the scope.
    PROGRESS_SINK s = {RecBegin, RecStep, RecEnd, r};
    PROGRESS_SetSink(&s);
  }
  ~SinkScope() { PROGRESS_SetSink(nullptr); }
};

}  // namespace

TEST(Progress, WithoutSinkStepsSucceedAndCancelStillCounts) {
  PROGRESS_SetSink(nullptr);
  EXPECT_TRUE(PROGRESS_Begin("work", 10));
  EXPECT_TRUE(PROGRESS_Step(3));
  PROGRESS_Cancel();
  EXPECT_FALSE(PROGRESS_Step(4));
  PROGRESS_End();
  EXPECT_TRUE(PROGRESS_Begin("next", 1)); /* a new operation is not cancelled */
  PROGRESS_End();
}

TEST(Progress, SinkIsRateLimitedButSeesFirstAndLastStep) {
  RECORDER r;
  SinkScope scope(&r);
  const uint64_t total = 3000000;
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(PROGRESS_Begin("loop", total));
  for (uint64_t i = 1; i <= total; i++) {
    ASSERT_TRUE(PROGRESS_Step(i));
    // The 30 pauses last at least 300 ms, several intervals of 50 ms; a fast loop alone could end
    // within one.
    if (i % 100000 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  PROGRESS_End();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Guards the indexing of events below.
  ASSERT_GE(r.events.size(), 3u);
  EXPECT_EQ(r.events.front(), "begin loop 3000000");
  EXPECT_EQ(r.events[1], "step 1");
  EXPECT_EQ(r.events[r.events.size() - 2], "step 3000000");
  EXPECT_EQ(r.events.back(), "end");
  /* 20 a second, plus the first and the last */
  EXPECT_LE(r.steps, (int)(secs * 20) + 3) << secs << " s";
  EXPECT_GE(r.steps, 3) << "30 pauses of 10 ms span more than one interval";
}

TEST(Progress, SinkCancelStopsEveryLaterStepUntilNextOperation) {
  RECORDER r;
  r.cancelAfter = 1;
  SinkScope scope(&r);
  ASSERT_TRUE(PROGRESS_Begin("outer", 2));
  EXPECT_FALSE(PROGRESS_Step(1));
  EXPECT_TRUE(PROGRESS_Cancelled());
  EXPECT_FALSE(PROGRESS_Begin("inner", 5)); /* nested work sees the cancel at once */
  EXPECT_FALSE(PROGRESS_Step(1));
  // The inner Begin returned false but still needs its End; only then is "again" an outermost
  // Begin that clears the cancel.
  PROGRESS_End();
  EXPECT_FALSE(PROGRESS_Step(2));
  PROGRESS_End();
  EXPECT_TRUE(PROGRESS_Begin("again", 1));
  EXPECT_FALSE(PROGRESS_Cancelled());
  PROGRESS_End();
}

TEST(Progress, NestedOperationShowsInnerThenOuterAgain) {
  RECORDER r;
  SinkScope scope(&r);
  PROGRESS_Begin("convert", 4);
  PROGRESS_Step(2);
  PROGRESS_Begin("palette", 0);
  PROGRESS_Step(7);
  PROGRESS_End();
  // Reaches the total of 4, so it gets through however soon it follows the previous step.
  PROGRESS_Step(4);
  PROGRESS_End();
  // The second "begin convert 4" and "step 2" come from ending the inner operation, so the sink
  // sees three begins but two ends.
  std::vector<std::string> want = {"begin convert 4", "step 2", "begin palette 0", "step 7", "end",
                                   "begin convert 4", "step 2", "step 4", "end"};
  EXPECT_EQ(r.events, want);
  uint64_t done, total;
  EXPECT_FALSE(PROGRESS_Query(nullptr, 0, &done, &total));
}

TEST(Progress, WorkerThreadsStepWhileAnotherThreadPollsAndCancels) {
  RECORDER r;
  SinkScope scope(&r);
  ASSERT_TRUE(PROGRESS_Begin("threads", 1000000000));
  std::atomic<bool> stopped[4] = {false, false, false, false};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; w++) {
    workers.emplace_back([w, &stopped] {
      for (uint64_t i = 1; i < 1000000000; i++) {
        if (!PROGRESS_Step(i)) {
          stopped[w] = true;
          return;
        }
      }
    });
  }
  char what[32];
  uint64_t done = 0, total = 0;
  // Waits for the first visible step, at most 50 polls of 2 ms or more; Query must succeed even
  // before it.
  for (int i = 0; i < 50 && done == 0; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(PROGRESS_Query(what, sizeof what, &done, &total));
  }
  EXPECT_STREQ(what, "threads");
  EXPECT_EQ(total, 1000000000u);
  EXPECT_GT(done, 0u);
  PROGRESS_Cancel();
  for (auto& t : workers) {
    t.join();
  }
  for (auto& s : stopped) {
    EXPECT_TRUE(s.load());
  }
  PROGRESS_End();
}

/* The terminal line as a user sees it: the child's stderr is a pseudo-terminal. */
static std::string RunOnPty(bool bQuiet, bool bPty) {
  int master = -1;
  int pipefd[2];
  pid_t pid;
  if (bPty) {
    pid = forkpty(&master, nullptr, nullptr, nullptr);
  } else {
    if (pipe(pipefd) != 0) {
      return "pipe failed";
    }
    pid = fork();
    master = pipefd[0];
  }
  if (pid == 0) {
    if (!bPty) {
      // Only stderr goes into the pipe.
      dup2(pipefd[1], 2);
    }
    setenv("TERM", "xterm", 1);
    bool bInstalled = PROGRESS_UseTerminal(bQuiet);
    PROGRESS_Begin("Refining palette", 200);
    for (int i = 1; i <= 200; i++) {
      PROGRESS_Step(i);
      usleep(1000);
    }
    PROGRESS_End();
    fprintf(stderr, "after%s\n", bInstalled ? "" : " (none)");
    // Skips exit handlers and stdio buffers inherited from the test process.
    _exit(0);
  }
  if (!bPty) {
    // While the parent held this write end open, read would never report the end.
    close(pipefd[1]);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      break; /* EIO once the child's side is closed */
    }
    out.append(buf, (size_t)n);
  }
  // Reaped after reading, since a child blocked on a full buffer could not exit.
  waitpid(pid, nullptr, 0);
  close(master);
  return out;
}

TEST(Progress, TerminalLineIsDrawnAndErasedOnlyOnATerminal) {
  std::string tty = RunOnPty(false, true);
  // Step 1 of 200 is 0.5%, shown as 0%.
  EXPECT_NE(tty.find("\rRefining palette:   0%"), std::string::npos) << tty;
  EXPECT_NE(tty.find("\rRefining palette: 100%\033[K"), std::string::npos) << tty;
  size_t last = tty.rfind("100%");
  ASSERT_NE(last, std::string::npos);
  /* erased before the next message, which therefore starts at the line's beginning */
  EXPECT_NE(tty.find("\r\033[Kafter", last), std::string::npos) << tty;

  // The terminal turns the newline into "\r\n"; the pipe passes it unchanged.
  EXPECT_EQ(RunOnPty(true, true), "after (none)\r\n");
  EXPECT_EQ(RunOnPty(false, false), "after (none)\n");
}

TEST(Progress, QuietOptionIsFoundInEitherSpelling) {
  const char* a[] = {"p", "x.png", "-quiet"};
  const char* b[] = {"p", "--quiet", "x"};
  const char* c[] = {"p", "-quietly", "--quieter"};
  EXPECT_TRUE(PROGRESS_QuietOption(3, (char**)a));
  EXPECT_TRUE(PROGRESS_QuietOption(3, (char**)b));
  EXPECT_FALSE(PROGRESS_QuietOption(3, (char**)c));
}
