/*
 * The progress line of glyvex's long steps (generating characters, reading C and BDF fonts):
 * drawn on stderr and erased when stderr is a terminal, absent with -quiet / --quiet and when
 * stderr is no terminal.
 */
#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include "PROGRESS_TerminalRun.h"

using namespace gxtest;

namespace {

/* Runs glyvex in cwd with stdout and stderr on a pseudo-terminal (or a pipe); what it wrote. */
std::string OnTerminal(const std::vector<std::string>& args, const fs::path& cwd, bool pty, int* pExit) {
  return PROGRESS_RunOnTerminal(Program("glyvex").string(), args, cwd.string(), pty, {}, pExit);
}

TEST(GlyvexProgress, LongStepsShowALineOnATerminalOnly) {
  TempDir t;
  fs::copy_file(Source("testdata/bdf/xorg-misc-misc/6x13.bdf"), t / "ter.bdf");
  struct Case {
    std::vector<std::string> args;
    const char* what;
  } cases[] = {
      {{"-createDejaVu Sans,REGULAR,24,AA4,UC16", "-saveasbig.c,C", "-exit"}, "\rGenerating characters: "},
      {{"big.c", "-saveascopy.c,C", "-exit"}, "\rReading C font: "},
      {{"ter.bdf", "-saveaster.c,C", "-exit"}, "\rReading BDF font: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + 1);
    int rc = -1;
    std::string tty = OnTerminal(c.args, t.path(), true, &rc);
    EXPECT_EQ(rc, 0) << tty;
    EXPECT_NE(tty.find(c.what), std::string::npos) << tty.substr(0, 200);
    ASSERT_GE(tty.size(), 4u);
    EXPECT_EQ(tty.substr(tty.size() - 4), "\r\033[K");  /* erased at the end: nothing left over */
    for (const char* quiet : {"-quiet", "--quiet"}) {
      std::vector<std::string> q = c.args;
      q.insert(q.begin(), quiet);
      EXPECT_EQ(OnTerminal(q, t.path(), true, &rc), "") << quiet;
      EXPECT_EQ(rc, 0);
    }
    EXPECT_EQ(OnTerminal(c.args, t.path(), false, &rc), "");
    EXPECT_EQ(rc, 0);
  }
}

}  // namespace
