// Window state kept between runs and fitted to the screen, on the offscreen platform with a
// configured 1600 x 1000 screen (and a second one beside it) and frame margins on, so the
// frame is part of every check. Each test runs in its own process (test discovery), so the
// scaled case can start its application with QT_SCALE_FACTOR=2.
#include "WINSTATE.h"

#include "REG.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

const char kKey[] = "Software\\NuvelTest\\WinState\\Window";

struct Env {
  fs::path dir;
  Env() {
    char tmpl[] = "/tmp/nuvel-winstate-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();  // never touch the user's own settings
    dir = tmpl;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    std::ofstream(dir / "screens.json")
        << R"({"windowFrameMargins": true, "screens": [)"
           R"({"name": "A", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "dpr": 1},)"
           R"({"name": "B", "x": 1600, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1}]})";
  }
  ~Env() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
const Env kEnv;

QApplication* gApp = nullptr;  // lives to the end of the process, as Qt expects
int gArgc = 1;
char gArg0[] = "winstate_test";
char* gArgv[] = {gArg0, nullptr};

QApplication* App(const char* scale = nullptr) {
  if (!gApp) {
    std::string platform = "offscreen:configfile=" + (kEnv.dir / "screens.json").string();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    if (scale) setenv("QT_SCALE_FACTOR", scale, 1);
    else unsetenv("QT_SCALE_FACTOR");
    gApp = new QApplication(gArgc, gArgv);
  }
  return gApp;
}

QScreen* ScreenNamed(const char* name) {
  for (QScreen* s : QGuiApplication::screens())
    if (s->name() == name) return s;
  return nullptr;
}

void Forget() {
  REG_KEY* k = REG_CreateKey(kKey);
  ASSERT_NE(k, nullptr);
  REG_DeleteValue(k, "WindowGeometry");
  REG_DeleteValue(k, "Splitter0");
  REG_CloseKey(k);
}

// A main window with a horizontal splitter of two panes.
struct Window {
  QMainWindow w;
  QSplitter* split;
  Window() {
    split = new QSplitter(Qt::Horizontal);
    split->addWidget(new QLabel("left"));
    split->addWidget(new QLabel("right"));
    w.setCentralWidget(split);
  }
  // Shown, and past the check that follows the window manager's framing.
  void Show() {
    w.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
};

// The frame lies inside the available geometry of one screen.
void ExpectFrameOnScreen(const QWidget& w) {
  QRect f = w.frameGeometry();
  QScreen* s = QGuiApplication::screenAt(f.center());
  ASSERT_NE(s, nullptr) << "frame centre off every screen";
  EXPECT_TRUE(s->availableGeometry().contains(f)) << "frame (" << f.x() << "," << f.y() << " " << f.width() << "x"
                                                  << f.height() << ") outside the screen";
}

}  // namespace

TEST(WinState, WithoutStoredStatePreferredIsClampedAndCentred) {
  App();
  Forget();
  QRect avail = ScreenNamed("A")->availableGeometry();
  struct Case { QSize preferred; bool clamped; } cases[] = {{{900, 600}, false}, {{1600, 1280}, true}, {{3000, 1600}, true}};
  for (const Case& c : cases) {
    Window win;
    WINSTATE_Restore(&win.w, kKey, c.preferred, {win.split});
    win.Show();
    ExpectFrameOnScreen(win.w);
    QRect f = win.w.frameGeometry();
    if (c.clamped) {
      EXPECT_LT(win.w.height(), c.preferred.height());
    } else {
      EXPECT_EQ(win.w.size(), c.preferred);
      // centred: equal room left and right, above and below (within a pixel of rounding)
      EXPECT_LE(std::abs((f.left() - avail.left()) - (avail.right() - f.right())), 1);
      EXPECT_LE(std::abs((f.top() - avail.top()) - (avail.bottom() - f.bottom())), 1);
    }
  }
}

TEST(WinState, SavedGeometryAndSplitterComeBack) {
  App();
  Forget();
  QRect placed(220, 140, 700, 450);
  QList<int> sizes;
  {
    Window win;
    WINSTATE_Restore(&win.w, kKey, QSize(900, 600), {win.split});
    win.Show();
    win.w.resize(placed.size());
    win.w.move(placed.topLeft());
    win.split->setSizes({150, 550});
    QApplication::processEvents();
    sizes = win.split->sizes();
    WINSTATE_Save(&win.w, kKey, {win.split});
  }
  Window again;
  WINSTATE_Restore(&again.w, kKey, QSize(900, 600), {again.split});
  again.Show();
  EXPECT_EQ(again.w.pos(), placed.topLeft());
  EXPECT_EQ(again.w.size(), placed.size());
  EXPECT_EQ(again.split->sizes(), sizes);
  EXPECT_NE(sizes[0], sizes[1]);  // the restored split is not the even default
}

TEST(WinState, StoredStateIsFittedToTheScreenItLandsOn) {
  App();
  QRect availB = ScreenNamed("B")->availableGeometry();
  struct Case { QPoint pos; QSize size; const char* screen; bool preferred; } cases[] = {
      {{1700, 50}, {800, 600}, "B", false},     // fits screen B as stored
      {{1650, 20}, {1500, 1200}, "B", false},   // larger than B: shrunk and moved inside
      {{1200, 300}, {600, 400}, "A", false},    // title bar on A, right edge on B: pulled back
      {{6000, 4000}, {800, 600}, "A", true},    // no screen there any more: preferred, centred
      {{300, -500}, {800, 600}, "A", true},     // title bar above every screen
  };
  for (const Case& c : cases) {
    {
      Window win;
      win.w.resize(c.size);
      win.w.move(c.pos);
      WINSTATE_Save(&win.w, kKey);
    }
    Window win;
    WINSTATE_Restore(&win.w, kKey, QSize(640, 480));
    win.Show();
    ExpectFrameOnScreen(win.w);
    EXPECT_EQ(QGuiApplication::screenAt(win.w.frameGeometry().center())->name(), c.screen) << c.pos.x();
    if (c.preferred) { EXPECT_EQ(win.w.size(), QSize(640, 480)); }
    if (!c.preferred && QString(c.screen) == "B" && c.size.width() < availB.width()) { EXPECT_EQ(win.w.size(), c.size); }
  }
}

TEST(WinState, DamagedRecordIsIgnored) {
  App();
  struct Case { const char* bytes; size_t len; } cases[] = {
      {"NWS1\x10\0\0\0\x10\0\0\0\x20\x03\0\0\x58\x02\0\0\0\0\0\0", 23},  // short
      {"XXXX\x10\0\0\0\x10\0\0\0\x20\x03\0\0\x58\x02\0\0\0\0\0\0", 24},  // foreign tag
      {"NWS1\x10\0\0\0\x10\0\0\0\0\0\0\0\x58\x02\0\0\0\0\0\0", 24},      // zero width
      {"NWS1\x10\0\0\0\x10\0\0\0\xff\xff\xff\x7f\x58\x02\0\0\0\0\0\0", 24},  // absurd width
  };
  for (const Case& c : cases) {
    REG_KEY* k = REG_CreateKey(kKey);
    ASSERT_TRUE(REG_SetBinary(k, "WindowGeometry", c.bytes, c.len));
    ASSERT_TRUE(REG_SetBinary(k, "Splitter0", "garbage", 7));
    REG_CloseKey(k);
    Window win;
    WINSTATE_Restore(&win.w, kKey, QSize(640, 480), {win.split});
    win.Show();
    EXPECT_EQ(win.w.size(), QSize(640, 480));
    ExpectFrameOnScreen(win.w);
  }
}

TEST(WinState, MaximisedWindowOpensMaximisedWithItsNormalGeometry) {
  App();
  Forget();
  {
    Window win;
    win.w.resize(700, 500);
    win.w.move(100, 100);
    win.Show();
    win.w.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(win.w.isMaximized());
    WINSTATE_Save(&win.w, kKey);
  }
  Window win;
  WINSTATE_Restore(&win.w, kKey, QSize(640, 480));
  win.Show();
  EXPECT_TRUE(win.w.isMaximized());
  win.w.showNormal();
  QApplication::processEvents();
  EXPECT_EQ(win.w.size(), QSize(700, 500));
}

// At scale factor 2 the 1600 x 1000 screen is 800 x 500 device-independent pixels: neither a
// default nor a stored size may exceed that.
TEST(WinState, ScaleFactorTwoStaysOnTheScreen) {
  if (gApp) GTEST_SKIP() << "needs its own process (run through ctest)";
  App("2");
  Forget();
  QScreen* a = ScreenNamed("A");
  ASSERT_EQ(a->availableGeometry().size(), QSize(800, 500));
  for (QSize preferred : {QSize(800, 640), QSize(1500, 800)}) {
    Window win;
    WINSTATE_Restore(&win.w, kKey, preferred);
    win.Show();
    ExpectFrameOnScreen(win.w);
    EXPECT_LE(win.w.frameGeometry().width() * win.w.devicePixelRatio(), 1600);
    EXPECT_LE(win.w.frameGeometry().height() * win.w.devicePixelRatio(), 1000);
  }
}

TEST(WinState, FitKeepsRoomForTheFrame) {
  App();
  QWidget w;
  QRect avail = ScreenNamed("A")->availableGeometry();
  QSize fit = WINSTATE_Fit(&w, QSize(5000, 5000));
  EXPECT_LE(fit.width(), avail.width());
  EXPECT_LE(fit.height(), avail.height());
  EXPECT_EQ(WINSTATE_Fit(&w, QSize(300, 200)), QSize(300, 200));
}
