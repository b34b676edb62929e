// The real viewer (offscreen) against the sample application running in the simulation (the
// 32-bit program of the target-i386 tree): the layer window shows the section's pixels, follows
// a screen change, and a click in the window reaches the application at the object under it.
#include "VIEWER.h"

#include "FRAME.h"
#include "SIM.h"
#include "VIEWS.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

using namespace vt;

namespace {

// The simulation program: $NUVEL_SAMPLE_SIM, else the target-i386 tree's.
std::string SamplePath() {
  const char* env = std::getenv("NUVEL_SAMPLE_SIM");
  return env && *env ? env : NUVEL_SOURCE_DIR "/build/target-i386/bin/nuvel_sample_sim";
}

class SampleSim {
 public:
  SampleSim() {
    p_.setProgram(QString::fromStdString(SamplePath()));
    p_.start();
    QElapsedTimer t;
    t.start();
    while (!out_.contains("ready") && t.elapsed() < 5000 && p_.state() != QProcess::NotRunning) {
      p_.waitForReadyRead(100);
      out_ += p_.readAllStandardOutput();
    }
  }
  ~SampleSim() {
    p_.terminate();
    p_.waitForFinished(5000);
  }
  QByteArray Output() {
    out_ += p_.readAllStandardOutput();
    return out_;
  }
  bool Ended() {
    p_.terminate();
    p_.waitForFinished(5000);
    return Output().contains("ended") && p_.exitCode() == 0;
  }

 private:
  QProcess p_;
  QByteArray out_;
};

ViewWindow* LayerWindow(Frame& f) {
  for (ViewWindow* v : f.Views())
    if (v->Kind() == VIEW_LAYER && v->Data().layer == 0 && v->Data().virt == 0) return v;
  return nullptr;
}

QImage Grab(ViewWindow* v) { return v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void Send(ViewWindow* v, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
  QMouseEvent e(type, QPointF(p), QPointF(v->viewport()->mapToGlobal(p)), b, bs, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &e);
}

// A click as a hand makes it: move, press, a pause longer than the simulation's poll, release.
void Click(ViewWindow* v, QPoint p) {
  Send(v, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
  PumpFor(40);
  Send(v, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  PumpFor(60);
  Send(v, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  PumpFor(40);
}

TEST(ViewerRoad, ShowsTheApplicationFollowsScreenChangesAndDeliversClicks) {
  App();
  FreshPrefix();
  if (!std::filesystem::exists(SamplePath()))
    GTEST_SKIP() << SamplePath() << " is missing: build the target-i386 preset";
  Frame f(FRAME_SETTINGS{});
  f.show();
  f.resize(900, 700);
  SampleSim s;
  ASSERT_TRUE(s.Output().contains("ready")) << s.Output().toStdString();
  ASSERT_TRUE(Pump([&] { return SIM_IsValid() && LayerWindow(f); }));
  Mapped m(0);
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(LayerWindow(f)->Sub()->windowTitle(), "Vis.Layer #0, 320*240, 24bpp @ 0,0");
  ViewWindow* v = LayerWindow(f);
  auto Same = [&] {
    QSize vp = v->viewport()->size();
    return Diff(Grab(v), RefLayer(m, false, 1, false, 0, vp.width(), vp.height()));
  };
  ASSERT_TRUE(Pump([&] { return Same().empty(); }, 5000)) << Same();
  const uint32_t HomeHeader = m.Rgb(0, 0);

  // A click on the header (object 2, its title is its child) is seen there and changes nothing.
  Click(v, QPoint(100, 20));
  ASSERT_TRUE(Pump([&] { return s.Output().contains("click 2"); }, 3000)) << s.Output().toStdString();
  // "Weiter" (object 7) at 200,180 100x40 changes to screen 1; the window follows.
  Click(v, QPoint(250, 200));
  ASSERT_TRUE(Pump([&] { return s.Output().contains("click 7\nscreen 1"); }, 5000)) << s.Output().toStdString();
  EXPECT_NE(m.Rgb(0, 0), HomeHeader);
  EXPECT_TRUE(Pump([&] { return Same().empty(); }, 5000)) << Same();
  // Leaving the window: the application's pointer is away.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(v->viewport(), &leave);
  EXPECT_EQ(m.F(80), -1);
  EXPECT_EQ(s.Output().count("screen"), 2);  // no other change than the one clicked
  EXPECT_TRUE(s.Ended()) << s.Output().toStdString();
}

}  // namespace
