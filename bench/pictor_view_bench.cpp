/*
 * Scroll steps of Pictor's window at zoom 25 on a 4000 x 4000 true-colour image, against a
 * plain Qt viewer of the same viewport size that repaints its viewport by drawing the whole
 * scaled image through QPainter. Both are real widgets; a step is the scroll bar change, the
 * paint that follows and the hand-over of the pixels to the window system (processed events),
 * timed as a whole. On X the step is timed once more up to a round trip to the X server after
 * it, which includes the server's part of the work (the copy of the pixels into its screen).
 * Median, 90th and 99th percentile and worst of each, and the worst step's processor time of
 * the program's thread (a worst wall time far above it is time the busy machine gave to other
 * processes). With PICTOR_BENCH_XSERVER_PID set to the X server's process, the server's
 * processor time per step is read from /proc. Also the time of one full-viewport paint of
 * each into an image.
 *   pictor_view_bench [STEPS]   (offscreen: QT_QPA_PLATFORM=offscreen; X: a DISPLAY)
 */
#include "IMAGE.h"
#include "MainWindow.h"
#include "ShowImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>

#ifdef PICTOR_BENCH_XCB
#include <xcb/xcb.h>
#endif

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/* The peer: every scroll repaints the whole viewport with the whole image scaled. */
class NaiveView : public QAbstractScrollArea {
 public:
  explicit NaiveView(const QImage& Img) : _Img(Img) {}
  void SetRanges() {
    horizontalScrollBar()->setRange(0, _Img.width() * 25 - viewport()->width());
    verticalScrollBar()->setRange(0, _Img.height() * 25 - viewport()->height());
  }
  void Paint(QPainter* p) const {
    p->translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    p->scale(25.0, 25.0);
    p->drawImage(0, 0, _Img);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(viewport());
    Paint(&p);
  }
  void scrollContentsBy(int, int) override { viewport()->update(); }

 private:
  QImage _Img;
};

struct STATS {
  double Median, P90, P99, Worst;
};

static STATS Stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[(v.size() * 9) / 10], v[(v.size() * 99) / 100], v.back()};
}

static double ThreadCpuMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Processor time (user + system) of a process in ms, -1 when it cannot be read. */
static double ProcessCpuMs(long Pid) {
  if (Pid <= 0) return -1;
  std::ifstream f("/proc/" + std::to_string(Pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t p = s.rfind(')');
  if (p == std::string::npos) return -1;
  std::istringstream in(s.substr(p + 2));
  std::string field;
  unsigned long long ut = 0, st = 0;
  for (int i = 3; i <= 15 && in >> field; i++) {
    if (i == 14) ut = std::stoull(field);
    if (i == 15) st = std::stoull(field);
  }
  return double(ut + st) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

/* A round trip to the X server: every request sent before it has been carried out. */
static bool RoundTrip(void) {
#ifdef PICTOR_BENCH_XCB
  auto* pX11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!pX11 || !pX11->connection()) return false;
  xcb_connection_t* c = pX11->connection();
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return true;
#else
  return false;
#endif
}

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const int Steps = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  IMAGE_DATA* pImage = IMAGE_Create(4000, 4000, 0);
  if (!pImage) return 1;
  for (int y = 0; y < 4000; y++)
    for (int x = 0; x < 4000; x++) IMAGE_SetPixel(pImage, x, y, COLOR_Make(x * 7, y * 5, (x ^ y) & 0xFF, 0));
  QImage Whole = SHOW_ToQImage(pImage);
  IMAGE_SetCurrent(pImage);
  /* The real window at its first-start size, the image shown at zoom 25. */
  MainWindow Window;
  Window.show();
  /* The window first fits itself to the screen (the offscreen one is small); then it gets
     the same size on every platform. */
  QElapsedTimer Settle;
  Settle.start();
  while (Settle.elapsed() < 600) QApplication::processEvents();
  Window.resize(1500, 800);
  Window.Splitter()->setSizes({1500 - 220, 220});  // as at the first start, whatever the screen
  Window.ShowCurrent();
  ShowImage& View = *Window.View();
  View.SetZoom(ShowImage::ZOOM_MAX);
  QApplication::processEvents();
  const QSize Size = View.viewport()->size();
  NaiveView Peer(Whole);
  Peer.resize(Size + QSize(Peer.verticalScrollBar()->sizeHint().width(), Peer.horizontalScrollBar()->sizeHint().height()));
  Peer.show();
  QApplication::processEvents();
  Peer.SetRanges();
  const bool X = RoundTrip();

  /* One scroll step of a widget (alternately right and down): the client's part, and with the
     round trip the whole step as the X server finishes it. */
  auto Step = [](QAbstractScrollArea* w, int i, double* pClient, double* pWhole, double* pCpu) {
    QScrollBar* s = (i & 1) ? w->verticalScrollBar() : w->horizontalScrollBar();
    const double Cpu = ThreadCpuMs();
    QElapsedTimer t;
    t.start();
    s->setValue(s->value() + s->singleStep());
    w->viewport()->repaint();  // the exposed part now (a no-op when nothing is pending)
    QApplication::processEvents();
    *pClient = t.nsecsElapsed() / 1e6;
    RoundTrip();
    *pWhole = t.nsecsElapsed() / 1e6;
    *pCpu = ThreadCpuMs() - Cpu;
  };
  for (QAbstractScrollArea* w : {static_cast<QAbstractScrollArea*>(&View), static_cast<QAbstractScrollArea*>(&Peer)}) {
    w->horizontalScrollBar()->setSingleStep(View.horizontalScrollBar()->singleStep());
    w->verticalScrollBar()->setSingleStep(View.verticalScrollBar()->singleStep());
    w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->maximum() / 3);
    w->verticalScrollBar()->setValue(w->verticalScrollBar()->maximum() / 3);
  }
  QApplication::processEvents();
  RoundTrip();
  const char* sServer = std::getenv("PICTOR_BENCH_XSERVER_PID");
  const long Server = sServer ? std::atol(sServer) : 0;
  std::vector<double> OursClient, OursWhole, OursCpu, PeerClient, PeerWhole, PeerCpu, FullOurs, FullPeer;
  double ServerOurs = -1, ServerPeer = -1;
  /* The view's steps, then the peer's: the server's processor time of each block. */
  for (int Who = 0; Who < 2; Who++) {
    QAbstractScrollArea* w = Who ? static_cast<QAbstractScrollArea*>(&Peer) : static_cast<QAbstractScrollArea*>(&View);
    const double Before = ProcessCpuMs(Server);
    for (int i = 0; i < Steps; i++) {
      double c, a, u;
      Step(w, i, &c, &a, &u);
      (Who ? PeerClient : OursClient).push_back(c);
      (Who ? PeerWhole : OursWhole).push_back(a);
      (Who ? PeerCpu : OursCpu).push_back(u);
    }
    const double After = ProcessCpuMs(Server);
    if (Before >= 0 && After >= 0) (Who ? ServerPeer : ServerOurs) = (After - Before) / Steps;
  }
  QImage Target(Size, QImage::Format_RGB32);
  for (int i = 0; i < Steps; i++) {
    QElapsedTimer t;
    t.start();
    {
      QPainter p(&Target);
      View.PaintPart(&p, QRect(QPoint(0, 0), Size));
    }
    FullOurs.push_back(t.nsecsElapsed() / 1e6);
    t.start();
    {
      QPainter p(&Target);
      Peer.Paint(&p);
    }
    FullPeer.push_back(t.nsecsElapsed() / 1e6);
  }
  /* The view's worst steps taken apart: which step, its wall time and processor time (an
     outlier early in the run is first-use work; one late in it is the machine's). */
  {
    std::vector<int> Order(OursWhole.size());
    for (size_t i = 0; i < Order.size(); i++) Order[i] = int(i);
    std::sort(Order.begin(), Order.end(), [&](int a, int b) { return OursWhole[a] > OursWhole[b]; });
    std::printf("view's worst steps (index: wall, client, processor ms):");
    for (size_t k = 0; k < std::min<size_t>(5, Order.size()); k++)
      std::printf("  #%d: %.2f, %.2f, %.2f", Order[k], OursWhole[Order[k]], OursClient[Order[k]], OursCpu[Order[k]]);
    std::printf("\n");
  }
  STATS oc = Stats(OursClient), ow = Stats(OursWhole), pc = Stats(PeerClient), pw = Stats(PeerWhole);
  STATS ou = Stats(OursCpu), pu = Stats(PeerCpu), fo = Stats(FullOurs), fp = Stats(FullPeer);
  std::printf("platform %s, viewport %dx%d, zoom 25, %d steps of %d/%d pixels\n", qPrintable(QGuiApplication::platformName()),
              Size.width(), Size.height(), Steps, View.horizontalScrollBar()->singleStep(), View.verticalScrollBar()->singleStep());
  std::printf("                                  median    p90     p99    worst  (ms)\n");
  auto Row = [](const char* sName, const STATS& s) {
    std::printf("%-32s%7.3f %7.3f %7.3f %8.3f\n", sName, s.Median, s.P90, s.P99, s.Worst);
  };
  Row("scroll step, view:", oc);
  if (X) Row("  with the X server's part:", ow);
  Row("  processor time of the step:", ou);
  if (ServerOurs >= 0) std::printf("  X server's processor time: %.3f ms a step (mean)\n", ServerOurs);
  Row("scroll step, whole-image viewer:", pc);
  if (X) Row("  with the X server's part:", pw);
  Row("  processor time of the step:", pu);
  if (ServerPeer >= 0) std::printf("  X server's processor time: %.3f ms a step (mean)\n", ServerPeer);
  std::printf("  (median ratio viewer / view %.1f)\n", pc.Median / oc.Median);
  Row("full viewport paint, view:", fo);
  Row("full viewport paint, whole draw:", fp);
  std::printf("(goal: every step of the view under 8 ms, with the X server's part)\n");
  return 0;
}
