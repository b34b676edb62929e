/*
 * Benchmark helper for bench/glyvex_window.sh (not a test): the Glyvex window offscreen.
 *   glyvex_window_bench pages FACE HEIGHT   Page Down through a full-plane EXT font of FACE
 *                                           (every group shown): a step is the key, the paint
 *                                           and flush of the views and, on X11, a round trip
 *                                           to the server (its part included). First visit
 *                                           back to back; again from the glyph cache; without
 *                                           caching; first visit at key-repeat pace (idle time
 *                                           between the keys, as a held key gives).
 *   glyvex_window_bench load FILE.bdf       Load 'BDF' file through the menu command.
 * Prints milliseconds.
 */
#include "CMDLINE.h"
#include "ERR.h"
#include "GEN.h"
#include "MAINWIN.h"
#include "UNI.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#ifdef GLYVEX_BENCH_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <sys/resource.h>

#include <ctime>
#include <vector>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
class BenchWindow : public MainWindow {
 public:
  QString File;
  QString AskFileName(int, const QString&, const QStringList&, int*, const QString&) override { return File; }
};

/* Waits until the X server has handled everything sent so far (a round trip), so that a step
   includes the server putting the pixels on its screen; nothing on other platforms. */
void ServerSync() {
#ifdef GLYVEX_BENCH_XCB
  if (QGuiApplication::platformName() != "xcb") return;
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (xcb_connection_t* c = x11->connection()) free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
#endif
}

double ThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* This thread's context switches so far: voluntary (it waited) and involuntary (another
   process took its core). */
void Switches(long* pWaits, long* pPreempts) {
  rusage ru;
  getrusage(RUSAGE_THREAD, &ru);
  *pWaits = ru.ru_nvcsw;
  *pPreempts = ru.ru_nivcsw;
}

struct STEP {
  double Wall;    /* key to pixels on the server */
  double Client;  /* key, paint and flush (wall) */
  double Cpu;     /* this thread's CPU time in it */
  double Server;  /* the round trip after the flush: the server's part */
  long Waits;     /* voluntary context switches in the client's part */
  long Preempts;  /* involuntary ones */
  double Late;    /* the key's wait for idle work that still ran when it came (in Client) */
};

/* One Page Down as the event loop runs it: the key, then the paint and flush of every view
   that changed (font, character and information view), then the server's part. When the font
   view left cells for glyphs still to render, each following paint is a frame of its own. */
void PageDown(BenchWindow& w, std::vector<STEP>* pSteps, int* pFollowUps, double LateMs = 0) {
  for (bool key = true; key || !w.Fonts()->PaintComplete(); key = false) {
    QElapsedTimer t;
    double cpu = ThreadCpuMs();
    long w0, p0, w1, p1;
    Switches(&w0, &p0);
    t.start();
    if (key) {
      QKeyEvent e(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
      QApplication::sendEvent(w.Fonts(), &e);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    } else {
      w.Fonts()->viewport()->repaint();
      ++*pFollowUps;
    }
    /* A key that came while idle work still ran waited for it: that wait is the step's too. */
    double late = key ? LateMs : 0;
    double client = t.nsecsElapsed() / 1e6 + late;
    cpu = ThreadCpuMs() - cpu;
    Switches(&w1, &p1);
    ServerSync();
    double wall = t.nsecsElapsed() / 1e6 + late;
    pSteps->push_back({wall, client, cpu, wall - client, w1 - w0, p1 - p0, late});
  }
}

/* Runs the event loop for ms milliseconds (idle time between two key repeats). Returns how
   much later than that it returned: a key repeat arriving at its time would have waited as long
   for the idle work that ran then. */
double Idle(int Ms) {
  QEventLoop loop;
  QElapsedTimer t;
  t.start();
  QTimer::singleShot(Ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  return std::max(0.0, t.nsecsElapsed() / 1e6 - Ms);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double P99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() * 99) / 100];
}

/* Pages from the top to the end, PaceMs apart (0: back to back): median and worst step, and
   the worst step taken apart. */
void Pass(BenchWindow& w, int Pages, int PaceMs, const char* sName) {
  FONT_SetCurrentChar(CMDLINE_pFont, 0);
  w.Fonts()->verticalScrollBar()->setValue(0);
  w.repaint();
  ServerSync();
  if (PaceMs) Idle(PaceMs);
  std::vector<STEP> steps;
  int follow = 0;
  double lateMs = 0;
  for (int i = 0; i < Pages; i++) {
    PageDown(w, &steps, &follow, lateMs);
    if (PaceMs) lateMs = Idle(PaceMs);
  }
  std::vector<double> wall, client, cpu, server, late;
  for (const STEP& s : steps) wall.push_back(s.Wall), client.push_back(s.Client), cpu.push_back(s.Cpu), server.push_back(s.Server), late.push_back(s.Late);
  auto worst = std::max_element(steps.begin(), steps.end(), [](const STEP& a, const STEP& b) { return a.Wall < b.Wall; });
  int over = static_cast<int>(std::count_if(wall.begin(), wall.end(), [](double v) { return v >= 8.0; }));
  int overCpu = static_cast<int>(std::count_if(cpu.begin(), cpu.end(), [](double v) { return v >= 8.0; }));
  std::printf("%-40s %3d pages, %d frames  median %6.3f ms (client %6.3f, cpu %6.3f, server %6.3f)\n", sName, Pages,
              Pages + follow, Median(wall),
              Median(client), Median(cpu), Median(server));
  std::printf("%-40s                       p99    %6.3f ms\n", "", P99(wall));
  std::printf("%-40s                       worst  %6.3f ms (client %6.3f, cpu %6.3f, server %6.3f)  >= 8 ms: %d (cpu: %d)\n", "",
              worst->Wall, worst->Client, worst->Cpu, worst->Server, over, overCpu);
  std::printf("%-40s                       worst step #%d: %.3f ms of it waiting for idle work, the client waited %ld times, was preempted %ld times\n", "",
              static_cast<int>(worst - steps.begin()), worst->Late, worst->Waits, worst->Preempts);
  if (PaceMs)
    std::printf("%-40s                       key's wait for idle work: median %6.3f, most %6.3f ms\n", "", Median(late),
                *std::max_element(late.begin(), late.end()));
  std::printf("%-40s                       most   client %6.3f  cpu %6.3f  server %6.3f ms\n", "",
              *std::max_element(client.begin(), client.end()), *std::max_element(cpu.begin(), cpu.end()),
              *std::max_element(server.begin(), server.end()));
}

FONT_DATA* MakeFont(const char* sFace, int Height) {
  SYSFONT_LOGFONT lf = {};
  std::snprintf(lf.FaceName, sizeof lf.FaceName, "%s", sFace);
  lf.Height = Height;
  lf.CharSet = 1;
  return GEN_CreateFont(&lf, FONT_TYPE_EXT, FONT_ENC_UC16, FONT_AA_OS);
}

/* A fresh copy of the font (nothing rendered yet) in the window. */
bool NewFont(BenchWindow& w, const char* sFace, int Height) {
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = MakeFont(sFace, Height);
  if (!CMDLINE_pFont) return false;
  w.FontReplaced();
  QApplication::processEvents();
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s pages FACE HEIGHT | load FILE.bdf\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  GEN_InitTables();
  UNI_Init();
  BenchWindow w;
  GUI_Attach(&w);
  bool pages = std::strcmp(argv[1], "pages") == 0 && argc >= 4;
  bool glyphs = std::strcmp(argv[1], "glyphs") == 0;
  const char* face = pages ? argv[2] : "";
  int height = pages ? std::atoi(argv[3]) : 0;
  /* As the program starts with a font from its command line: the default window (the script
     gives a fresh settings folder) wide enough for the font's 16 columns. */
  if (pages && !NewFont(w, face, height)) return 1;
  w.RestorePlacement();
  if (!glyphs) w.show();
  if (!glyphs) Idle(500);
  if (pages) {
    int rows = static_cast<int>(w.Fonts()->Rows().size());
    int pages = rows / w.Fonts()->VisibleRows();
    std::printf("platform %s, window %dx%d, font view %dx%d, %d rows of %d px, %d visible per page\n",
                qPrintable(QGuiApplication::platformName()), w.width(), w.height(), w.Fonts()->viewport()->width(),
                w.Fonts()->viewport()->height(), rows, w.Fonts()->RowHeight(), w.Fonts()->VisibleRows());
    /* A held key repeats every 33 ms (30 per second); idle time between the repeats renders
       the neighbouring pages ahead. Back to back leaves no idle time at all. */
    Pass(w, pages, 33, "first visit, key repeat (33 ms)");
    Pass(w, pages, 33, "again (glyph cache), key repeat");
    if (!NewFont(w, face, height)) return 1;
    w.Fonts()->SetPrefetch(false);
    Pass(w, pages, 0, "first visit, back to back, no render-ahead");
    Pass(w, pages, 0, "again (glyph cache), back to back");
    w.Fonts()->SetCaching(false);
    Pass(w, pages, 0, "no caching (every cell converted)");
  } else if (std::strcmp(argv[1], "glyphs") == 0 && argc >= 4) {
    /* The cost of rendering each glyph on demand (what a first visit pays per cell). */
    FONT_DATA* f = MakeFont(argv[2], std::atoi(argv[3]));
    if (!f) return 1;
    std::vector<std::pair<double, int>> t;
    for (int c = 0; c < FONT_NUM_CODES; c++) {
      if (!f->aChar[c].Available) continue;
      QElapsedTimer e;
      e.start();
      FONT_LoadChar(f, c);
      t.push_back({e.nsecsElapsed() / 1e3, c});
    }
    std::sort(t.begin(), t.end());
    double sum = 0;
    for (auto& v : t) sum += v.first;
    std::printf("%zu glyphs rendered: median %.1f us, total %.1f ms; slowest:", t.size(), t[t.size() / 2].first, sum / 1e3);
    for (size_t i = t.size() >= 5 ? t.size() - 5 : 0; i < t.size(); i++) std::printf(" U+%04X %.0f us", t[i].second, t[i].first);
    std::printf("\n");
    FONT_Delete(f);
  } else if (std::strcmp(argv[1], "load") == 0) {
    w.File = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer t;
    t.start();
    w.Command(527);
    double load = t.nsecsElapsed() / 1e6;
    if (!CMDLINE_pFont) return 1;
    t.restart();
    w.Fonts()->viewport()->repaint();
    double paint = t.nsecsElapsed() / 1e6;
    std::printf("Load 'BDF' file %s: %.1f ms (%d glyphs enabled), first paint %.2f ms\n", argv[2], load,
                [] {
                  int n = 0;
                  for (int c = 0; c < FONT_NUM_CODES; c++) n += CMDLINE_pFont->aChar[c].Enabled;
                  return n;
                }(),
                paint);
  }
  GUI_Detach();
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = nullptr;
  return 0;
}
