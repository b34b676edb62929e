/*
 * PROGRESS: one process-wide stack of running operations. The counters are atomics so a
 * window may poll them from its own thread; the sink is called under a mutex that a step
 * only tries to take, so worker threads stepping at once never wait on one another.
 */
#include "PROGRESS.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kMaxDepth = 8;             /* deeper operations are counted, not shown */
constexpr int64_t kIntervalNs = 50000000; /* 20 calls a second */

struct LEVEL {
  char what[96];
  std::atomic<uint64_t> total{0};
  std::atomic<uint64_t> done{0};
};

PROGRESS_SINK g_Sink;
// Lets a step skip the mutex when no sink is set; it is tested again under g_SinkMutex before the
// sink is called.
std::atomic<bool> g_HasSink{false};
std::atomic<bool> g_Cancelled{false};
std::atomic<int> g_Depth{0};
std::atomic<int64_t> g_NextNs{0};
std::atomic<bool> g_First{false};
LEVEL g_Level[kMaxDepth];
std::mutex g_SinkMutex;  /* serialises calls into the sink */
std::mutex g_StackMutex; /* guards the what texts against Query */

int64_t NowNs() {
  struct timespec t;
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
#else
  clock_gettime(CLOCK_MONOTONIC, &t);
#endif
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// Needs g_SinkMutex held by the caller. A false answer from the sink cancels the whole stack, not
// just the innermost operation.
void CallStep(uint64_t done) {
  if (!g_Sink.pfStep(g_Sink.p, done)) {
    g_Cancelled.store(true);
  }
}

}  // namespace

// A sink counts only with all three functions set; anything else removes the current one. The
// struct is copied, so it may be a local, but what its p points to must outlive its use.
void PROGRESS_SetSink(const PROGRESS_SINK* pSink) {
  std::lock_guard<std::mutex> lock(g_SinkMutex);
  if (pSink && pSink->pfBegin && pSink->pfStep && pSink->pfEnd) {
    g_Sink = *pSink;
    g_HasSink.store(true);
  } else {
    g_HasSink.store(false);
    g_Sink = PROGRESS_SINK{};
  }
}

// The level is pushed even when the result is false, so each call needs its PROGRESS_End. Depth is
// read and stored in separate steps: Begin and End must not run concurrently. Only an outermost
// Begin clears a cancel, so nested ones keep reporting it.
bool PROGRESS_Begin(const char* what, uint64_t total) {
  int depth = g_Depth.load();
  if (depth == 0) {
    g_Cancelled.store(false);
  }
  if (depth < kMaxDepth) {
    LEVEL& l = g_Level[depth];
    {
      std::lock_guard<std::mutex> lock(g_StackMutex);
      snprintf(l.what, sizeof l.what, "%s", what ? what : "");
    }
    l.total.store(total);
    l.done.store(0);
  }
  g_Depth.store(depth + 1);
  if (depth < kMaxDepth && g_HasSink.load()) {
    std::lock_guard<std::mutex> lock(g_SinkMutex);
    if (g_HasSink.load()) {
      g_Sink.pfBegin(g_Sink.p, g_Level[depth].what, total);
    }
    // The first step of a new operation passes the time gate at once.
    g_First.store(true);
    g_NextNs.store(0);
  }
  return !g_Cancelled.load();
}

bool PROGRESS_Step(uint64_t done) {
  int depth = g_Depth.load();
  if (depth <= 0) {
    return !g_Cancelled.load();
  }
  // At depth 9 or more there is no level to update, so the counters of the eighth stay as they
  // were.
  if (depth > kMaxDepth) {
    return !g_Cancelled.load();
  }
  LEVEL& l = g_Level[depth - 1];
  l.done.store(done, std::memory_order_relaxed);
  if (g_Cancelled.load(std::memory_order_relaxed)) {
    return false;
  }
  if (!g_HasSink.load(std::memory_order_relaxed)) {
    return true;
  }
  uint64_t total = l.total.load(std::memory_order_relaxed);
  // The final step passes the time gate, so 200 of 200 is not held back by a recent call. With
  // total 0 the end is unknown and no step counts as last.
  bool bLast = total && done >= total;
  int64_t now = NowNs();
  if (!bLast && !g_First.load(std::memory_order_relaxed) && now < g_NextNs.load(std::memory_order_relaxed)) {
    return true;
  }
  std::unique_lock<std::mutex> lock(g_SinkMutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    return !g_Cancelled.load();
  }
  // The depth may have changed since it was read above; a late step of an ended operation must not
  // be shown as progress of the outer one.
  if (g_HasSink.load() && g_Depth.load() == depth) {
    g_First.store(false);
    g_NextNs.store(now + kIntervalNs);
    CallStep(done);
  }
  return !g_Cancelled.load();
}

void PROGRESS_End(void) {
  int depth = g_Depth.load();
  if (depth <= 0) {
    return;
  }
  g_Depth.store(depth - 1);
  if (depth > kMaxDepth || !g_HasSink.load()) {
    return;
  }
  std::lock_guard<std::mutex> lock(g_SinkMutex);
  if (!g_HasSink.load()) {
    return;
  }
  // Ending an inner operation removes its display, then begins the outer one again in the sink.
  // From depth 2 that is g_Level[0], with its stored count passed on at once, so a sink must
  // accept repeated begins for one operation.
  g_Sink.pfEnd(g_Sink.p);
  if (depth >= 2) {
    /* the outer operation is shown again where it stood */
    LEVEL& outer = g_Level[depth - 2];
    g_Sink.pfBegin(g_Sink.p, outer.what, outer.total.load());
    CallStep(outer.done.load());
    g_NextNs.store(NowNs() + kIntervalNs);
  }
}

void PROGRESS_Cancel(void) {
  g_Cancelled.store(true);
}

bool PROGRESS_Cancelled(void) {
  return g_Cancelled.load();
}

bool PROGRESS_Query(char* buf, unsigned size, uint64_t* done, uint64_t* total) {
  std::lock_guard<std::mutex> lock(g_StackMutex);
  int depth = g_Depth.load();
  if (depth <= 0) {
    return false;
  }
  // Beyond the limit the deepest stored level answers: depth 10 gives index 7.
  LEVEL& l = g_Level[(depth > kMaxDepth ? kMaxDepth : depth) - 1];
  if (buf && size) {
    snprintf(buf, size, "%s", l.what);
  }
  if (done) {
    *done = l.done.load();
  }
  if (total) {
    *total = l.total.load();
  }
  return true;
}

/* The terminal line. */
namespace {

struct TERMINAL {
  std::string what;
  uint64_t total = 0;
  bool bShown = false;
  bool bAnsi = true;
  size_t shownLen = 0;
};

TERMINAL g_Term;

unsigned TermWidth() {
  struct winsize ws;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) {
    return ws.ws_col;
  }
  return 80;
}

// A write may take only part of the text, so the loop goes on with the rest; an error other than
// EINTR drops what is left.
void TermWrite(const char* s, size_t n) {
  while (n) {
    ssize_t r = write(STDERR_FILENO, s, n);
    if (r < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    s += r;
    n -= (size_t)r;
  }
}

void TermErase(TERMINAL* t) {
  if (!t->bShown) {
    return;
  }
  std::string s = "\r";
  if (t->bAnsi) {
    s += "\033[K";
  } else {
    s += std::string(t->shownLen, ' ') + "\r";
  }
  TermWrite(s.data(), s.size());
  t->bShown = false;
  t->shownLen = 0;
}

void TermDraw(TERMINAL* t, uint64_t done) {
  char count[64];
  if (t->total) {
    // Clamped so that overshooting steps stay at 100%. The long double keeps d * 100 from
    // overflowing; 50 of 200 gives " 25%".
    uint64_t d = done > t->total ? t->total : done;
    snprintf(count, sizeof count, "%3u%%", (unsigned)((long double)d * 100 / t->total));
  } else {
    snprintf(count, sizeof count, "%llu", (unsigned long long)done);
  }
  std::string line = t->what + ": " + count;
  // One column stays free so that the line does not wrap, as "\r" could not return to its start
  // then. At 80 columns with " 25%", what is cut to 79 - 4 - 5 = 70 characters, the 5 being "...:
  // ".
  size_t width = TermWidth() - 1;
  if (line.size() > width) {
    line = t->what.substr(0, width > strlen(count) + 5 ? width - strlen(count) - 5 : 0) + "...: " + count;
  }
  std::string s = "\r" + line;
  if (t->bAnsi) {
    s += "\033[K";
  } else if (line.size() < t->shownLen) {
    s += std::string(t->shownLen - line.size(), ' ');
  }
  TermWrite(s.data(), s.size());
  t->bShown = true;
  // Keeps the longest length drawn since the last erase, which is how many blanks wipe the line
  // without escape codes.
  t->shownLen = line.size() > t->shownLen ? line.size() : t->shownLen;
}

void TermBegin(void* p, const char* what, uint64_t total) {
  TERMINAL* t = (TERMINAL*)p;
  t->what = what;
  t->total = total;
  TermDraw(t, 0);
}

bool TermStep(void* p, uint64_t done) {
  TermDraw((TERMINAL*)p, done);
  return true;
}

void TermEnd(void* p) {
  TermErase((TERMINAL*)p);
}

}  // namespace

bool PROGRESS_UseTerminal(bool bQuiet) {
  // Without a terminal on stderr no sink is set, so redirected output gets no control characters.
  if (bQuiet || !isatty(STDERR_FILENO)) {
    return false;
  }
  const char* term = getenv("TERM");
  g_Term.bAnsi = !(term && strcmp(term, "dumb") == 0);
  PROGRESS_SINK sink = {TermBegin, TermStep, TermEnd, &g_Term};
  PROGRESS_SetSink(&sink);
  return true;
}

bool PROGRESS_QuietOption(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (argv[i] && (strcmp(argv[i], "-quiet") == 0 || strcmp(argv[i], "--quiet") == 0)) {
      return true;
    }
  }
  return false;
}

bool PROGRESS_TakeQuietOption(int* pArgc, char** argv) {
  // Must be asked before the loop below removes the option from argv.
  bool bQuiet = PROGRESS_QuietOption(*pArgc, argv);
  int n = 0;
  for (int i = 0; i < *pArgc; i++) {
    // Compacts in place: n never passes i, so no unread argument is overwritten. argv[0] is kept
    // whatever it says.
    if (i == 0 || (std::strcmp(argv[i], "-quiet") != 0 && std::strcmp(argv[i], "--quiet") != 0)) argv[n++] = argv[i];
  }
  *pArgc = n;
  argv[n] = nullptr;
  return bQuiet;
}
