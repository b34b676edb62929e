// The Pictor window on a real X server with a window manager (Xvfb 1600 x 1000 and openbox):
// where it opens, that it never opens larger than the screen (also at QT_SCALE_FACTOR=2),
// and that it opens again where and as large as the user left it. The real program runs;
// xwininfo, xprop and xdotool see what the window manager made of it. Skipped when one of
// these tools is missing.
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

using namespace testutil;

namespace {

bool Have(const char* tool) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// A child process started with the given environment additions; killed (by its id) when the
// object ends unless it ended before.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      if (outFd >= 0) dup2(outFd, 1);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        if (outFd < 0) dup2(null, 1);
        dup2(null, 2);
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !Wait(0)) {
      kill(pid_, SIGTERM);
      if (!Wait(2000)) {
        kill(pid_, SIGKILL);
        Wait(2000);
      }
    }
  }
  // True once the process ended (within ms).
  bool Wait(int ms) {
    if (pid_ <= 0) return true;
    for (int t = 0;; t += 20) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      if (t >= ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  pid_t pid_ = -1;
};

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;           // the client area, on the root window
  int left = 0, right = 0, top = 0, bottom = 0;  // the frame the window manager put around it
};

class XWindow : public ::testing::Test {
 protected:
  std::unique_ptr<Child> server, wm;
  std::string display;
  TempDir dir;

  void SetUp() override {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
        std::vector<std::string>{});
    close(fds[1]);
    char buf[32] = {0};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start";
    display = ":" + std::to_string(std::atoi(buf));
    wm = std::make_unique<Child>(std::vector<std::string>{"openbox", "--sm-disable"}, std::vector<std::string>{"DISPLAY=" + display});
    // The window manager is up when it announces itself on the root window.
    bool up = false;
    for (int i = 0; i < 100 && !up; i++) {
      up = X({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos;
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << "openbox did not start";
  }

  RunResult X(std::vector<std::string> argv) {
    argv[0] = "/usr/bin/" + argv[0];
    return testutil::Run(argv, {}, {"DISPLAY=" + display});
  }

  std::unique_ptr<Child> StartPictor(const std::vector<std::string>& env) {
    std::vector<std::string> e = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                  "WAYLAND_DISPLAY="};
    e.insert(e.end(), env.begin(), env.end());
    return std::make_unique<Child>(std::vector<std::string>{Program("pictor").string()}, e);
  }

  // The visible main window, once the window manager has framed it (within 60 s: a start at
  // scale factor 2 beside a full test run has taken more than 20 s).
  std::string FindWindow() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      RunResult r = X({"xdotool", "search", "--onlyvisible", "--name", "^Pictor \\(Halcor\\)"});
      std::string id = r.out.substr(0, r.out.find('\n'));
      if (!id.empty() && X({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}).out.find(" = ") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the window settles into its place
        return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  Geometry Measure(const std::string& id) {
    Geometry g;
    std::string info = X({"xwininfo", "-id", id}).out;
    auto field = [&](const char* name) {
      std::smatch m;
      std::regex re(std::string(name) + ":\\s+(-?\\d+)");
      return std::regex_search(info, m, re) ? std::stoi(m[1]) : -9999;
    };
    g.x = field("Absolute upper-left X");
    g.y = field("Absolute upper-left Y");
    g.w = field("Width");
    g.h = field("Height");
    std::smatch m;
    std::string ext = X({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}).out;
    if (std::regex_search(ext, m, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)"))) {
      g.left = std::stoi(m[1]), g.right = std::stoi(m[2]), g.top = std::stoi(m[3]), g.bottom = std::stoi(m[4]);
    }
    return g;
  }

  // The whole frame lies on the 1600 x 1000 screen, its title bar included.
  void ExpectOnScreen(const Geometry& g) {
    EXPECT_GT(g.top, 0) << "no title bar";
    EXPECT_GE(g.x - g.left, 0);
    EXPECT_GE(g.y - g.top, 0) << "title bar above the screen";
    EXPECT_LE(g.x + g.w + g.right, 1600);
    EXPECT_LE(g.y + g.h + g.bottom, 1000);
  }

  // Ends the program as a user does: File > Exit by its mnemonics.
  void Exit(const std::string& id, Child* pictor) {
    X({"xdotool", "windowactivate", "--sync", id});
    X({"xdotool", "key", "--clearmodifiers", "alt+f"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    X({"xdotool", "key", "e"});
    EXPECT_TRUE(pictor->Wait(5000)) << "File > Exit did not end the program";
  }
};

}  // namespace

// First start: 1500 x 800, centred with its title bar on the screen; moved and resized, it
// opens there again after File > Exit.
TEST_F(XWindow, FirstStartCentredThenWhereTheUserLeftIt) {
  auto pictor = StartPictor({});
  std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no Pictor window";
  Geometry g = Measure(id);
  ExpectOnScreen(g);
  EXPECT_EQ(g.w, 1500);
  EXPECT_EQ(g.h, 800);
  const int frameW = g.w + g.left + g.right, frameH = g.h + g.top + g.bottom;
  EXPECT_NEAR(g.x - g.left, (1600 - frameW) / 2, 2);
  EXPECT_NEAR(g.y - g.top, (1000 - frameH) / 2, 2);

  X({"xdotool", "windowsize", "--sync", id, "1100", "620"});
  X({"xdotool", "windowmove", "--sync", id, "120", "90"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Geometry left = Measure(id);
  ASSERT_EQ(left.w, 1100);
  ASSERT_EQ(left.h, 620);
  Exit(id, pictor.get());

  pictor = StartPictor({});
  id = FindWindow();
  ASSERT_FALSE(id.empty());
  Geometry again = Measure(id);
  EXPECT_EQ(again.w, left.w);
  EXPECT_EQ(again.h, left.h);
  EXPECT_NEAR(again.x, left.x, 2);
  EXPECT_NEAR(again.y, left.y, 2);
  ExpectOnScreen(again);
  Exit(id, pictor.get());
}

// At a scale factor of 2 the 1500 x 800 the window asks for would be 3000 x 1600 pixels: it
// opens fitted into the screen instead, title bar and all.
TEST_F(XWindow, ScaleFactorTwoNeverLargerThanTheScreen) {
  auto pictor = StartPictor({"QT_SCALE_FACTOR=2"});
  std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no Pictor window";
  Geometry g = Measure(id);
  ExpectOnScreen(g);
  EXPECT_GT(g.w, 1200);  // fitted, not shrunk to nothing
  EXPECT_GT(g.h, 700);
  Exit(id, pictor.get());
}
