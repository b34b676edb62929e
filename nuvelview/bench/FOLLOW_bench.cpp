// Cost of following a changing layer: the viewer's own CPU time per second while it shows a
// layer that the simulation redraws every frame, against the CPU time of copying the same
// pixels once per frame. The peer copies the live section from a timer at the frame rate, as
// the viewer meets it (freshly drawn by the simulation, not in this core's cache); the cost of
// the same copies back to back, with source and destination warm in the cache, is printed too.
// Prints one line: zoom, viewer ms/s, copy ms/s, ratio.
//   nuvelview_follow_bench ZOOM SECONDS FPS     (nuvelsim must already run, see bench/)
#include "FRAME.h"
#include "SIM.h"
#include "VIEWS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <cstring>
#include <vector>

// Counts the paint events of a widget.
struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Latency from shared memory to the screen: a thread notes when each PixelVersion first
// appears in the section (the simulation raises it after the frame's pixels); a paint notes
// the version it shows, and the time once the event loop is back after it (the picture has
// been handed to the window system then).
struct Latency : QObject {
  std::atomic<bool> stop{false};
  std::mutex m;
  std::map<int32_t, double> seen;  // version -> seconds
  std::vector<double> ms;
  int32_t lastShown = -1;
  QElapsedTimer clock;
  std::thread watcher;
  explicit Latency() {
    clock.start();
    watcher = std::thread([this] {
      int32_t last = SIM_Read(0, SIM_PIXELVERSION);
      while (!stop) {
        int32_t v = SIM_Read(0, SIM_PIXELVERSION);
        if (v != last) {
          std::lock_guard<std::mutex> g(m);
          seen.emplace(v, clock.nsecsElapsed() / 1e9);
          last = v;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
  }
  ~Latency() {
    stop = true;
    watcher.join();
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    int32_t v = SIM_Read(0, SIM_PIXELVERSION);
    if (v == lastShown) return false;
    lastShown = v;
    QTimer::singleShot(0, this, [this, v] {
      double now = clock.nsecsElapsed() / 1e9;
      std::lock_guard<std::mutex> g(m);
      auto it = seen.find(v);
      if (it != seen.end()) ms.push_back((now - it->second) * 1000);
    });
    return false;
  }
  double Percentile(double p) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size() - 1) + 0.5))];
  }
};

static double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

static void RunFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ZOOM SECONDS FPS\n", argv[0]);
    return 2;
  }
  int zoom = std::atoi(argv[1]);
  double seconds = std::atof(argv[2]);
  int fps = std::atoi(argv[3]);
  QApplication app(argc, argv);

  // The peer: one copy of the live layer per frame, from a timer, for the same time.
  QElapsedTimer t;
  t.start();
  while (!(SIM_IsValid() && SIM_GetLayer(0)->header) && t.elapsed() < 10000) {
    SIM_Poll(nullptr);
    QThread::msleep(20);
  }
  const SIM_LAYER* l = SIM_GetLayer(0);
  if (!l->header) {
    std::fprintf(stderr, "no simulation found\n");
    return 1;
  }
  size_t bytes = size_t(l->vySize) * l->stride;
  std::vector<uint8_t> copy(bytes);
  QTimer frameTimer;
  frameTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&frameTimer, &QTimer::timeout, [&] {
    std::memcpy(copy.data(), l->pixels, bytes);
    asm volatile("" : : "r"(copy.data()) : "memory");
  });
  frameTimer.start(1000 / std::max(1, fps));
  RunFor(0.5);
  double c0 = CpuSeconds();
  RunFor(seconds);
  double copyCost = (CpuSeconds() - c0) / seconds;
  frameTimer.stop();
  int frames = int(fps * seconds);
  c0 = CpuSeconds();
  for (int i = 0; i < frames; ++i) {
    std::memcpy(copy.data(), l->pixels, bytes);
    asm volatile("" : : "r"(copy.data()) : "memory");
  }
  double warmCost = (CpuSeconds() - c0) / seconds;
  SIM_Detach();

  FRAME_SETTINGS s;
  s.alwaysOnTop = 0;
  Frame f(s);
  f.resize(1400, 1000);
  f.show();
  t.restart();
  while (!(SIM_IsValid() && SIM_GetLayer(0)->header && !f.Views().isEmpty()) && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!l->header) {
    std::fprintf(stderr, "no simulation found\n");
    return 1;
  }
  ViewWindow* view = nullptr;
  for (ViewWindow* v : f.Views())
    if (v->Kind() == VIEW_LAYER) view = v;
    else v->Sub()->close();
  if (!view) return 1;
  f.Client()->setActiveSubWindow(view->Sub());
  if (zoom > 1) f.OnCommand(CMD_ZOOM0 + (zoom == 2 ? 1 : zoom == 3 ? 2 : 4));
  view->Sub()->resize(QSize(l->xSize, l->ySize) + f.ChildNonClient());
  RunFor(1.0);  // warm up
  PaintCount paints;
  view->viewport()->installEventFilter(&paints);
  int32_t v0 = SIM_Read(0, SIM_PIXELVERSION);
  c0 = CpuSeconds();
  RunFor(seconds);
  double viewer = (CpuSeconds() - c0) / seconds;
  int32_t shownFrames = SIM_Read(0, SIM_PIXELVERSION) - v0;
  if (copyCost <= 0) copyCost = 1e-6;
  if (warmCost <= 0) warmCost = 1e-6;
  std::printf("zoom %d: viewer %.1f ms CPU per second, copying once per frame %.1f ms per second, ratio %.2f"
              " (warm back-to-back copies %.1f ms per second, ratio %.2f)\n",
              zoom, viewer * 1000, copyCost * 1000, viewer / copyCost, warmCost * 1000, viewer / warmCost);
  view->viewport()->removeEventFilter(&paints);
  // Latency, in a run of its own (its watcher thread costs CPU time).
  {
    Latency lat;
    view->viewport()->installEventFilter(&lat);
    RunFor(seconds);
    view->viewport()->removeEventFilter(&lat);
    std::printf("  %.1f frames and %.1f paints per second; shared memory to screen: median %.1f ms, 90th percentile"
                " %.1f ms (%zu frames)\n",
                shownFrames / seconds, paints.paints / seconds, lat.Percentile(0.5), lat.Percentile(0.9), lat.ms.size());
  }
  return 0;
}
