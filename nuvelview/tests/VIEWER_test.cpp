// The real viewer (frame, windows, poll) against the stand-in simulation, offscreen.
#include "VIEWER.h"

#include "FRAME.h"
#include "REG.h"
#include "SIM.h"
#include "VIEWS.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include <csignal>

using namespace vt;

namespace {

ViewWindow* Find(Frame& f, VIEW_KIND kind, int layer = -2, int virt = -1) {
  for (ViewWindow* v : f.Views())
    if (v->Kind() == kind && (layer == -2 || v->Data().layer == layer) && (virt < 0 || v->Data().virt == virt))
      return v;
  return nullptr;
}

QImage Grab(ViewWindow* v) { return v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void Activate(Frame& f, ViewWindow* v) { f.Client()->setActiveSubWindow(v->Sub()); }

// The picture drawn through the painter onto a 16-bit image (a target the window cannot write
// into directly), with the reference reduced the same way.
std::string DiffThroughPainter(ViewWindow* v, const QImage& want) {
  QImage low(v->viewport()->size(), QImage::Format_RGB16);
  low.fill(Qt::white);
  v->viewport()->render(&low);
  return Diff(low.convertToFormat(QImage::Format_RGB32),
              want.convertToFormat(QImage::Format_RGB16).convertToFormat(QImage::Format_RGB32));
}

// What the window system shows of a window's client area after its next repaints (the window
// on top, nothing covering it).
QImage OnScreen(Frame& f, ViewWindow* v) {
  Activate(f, v);
  v->Sub()->raise();
  PumpFor(60);
  QPoint o = v->viewport()->mapTo(&f, QPoint(0, 0));
  QSize s = v->viewport()->size();
  return f.screen()->grabWindow(f.winId(), o.x(), o.y(), s.width(), s.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool Attached(int layers) {
  return SIM_IsValid() && SIM_GetLayerCount() >= layers && SIM_GetLayer(layers - 1)->header != nullptr;
}

struct ViewerTest : ::testing::Test {
  void SetUp() override {
    App();
    FreshPrefix();
  }
};

TEST_F(ViewerTest, AttachFollowsSizeChangeDetachesAndAttachesAgain) {
  Frame f(FRAME_SETTINGS{});
  f.show();
  {
    Sim s({"--layers", "2", "--size", "64x48", "--bpp", "32,8", "--fps", "0"});
    ASSERT_TRUE(s.Ready());
    ASSERT_TRUE(Pump([&] { return Attached(2) && Find(f, VIEW_COMPOSITE); }));
    EXPECT_EQ(f.CountViews(VIEW_LAYER), 2);
    EXPECT_EQ(f.CountViews(VIEW_COLORS_RGB, 0), 1);  // 32 bits: NumColors 0
    EXPECT_EQ(f.CountViews(VIEW_COLORS, 1), 1);
    EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 1);
    EXPECT_EQ(Find(f, VIEW_LAYER, 0)->Sub()->windowTitle(), "Vis.Layer #0, 64*48, 32bpp @ 0,0");
    EXPECT_EQ(Find(f, VIEW_LAYER, 1)->Sub()->windowTitle(), "Vis.Layer #1, 32*24, 8bpp @ 0,0");
    EXPECT_EQ(Find(f, VIEW_COLORS, 1)->Sub()->windowTitle(), "Colors #1");
    EXPECT_EQ(Find(f, VIEW_COMPOSITE)->Sub()->windowTitle(), "Composite LCD 64*48");
    EXPECT_EQ(f.StatusPart(1)->text(), "Multi layer mode");
    Mapped m0(0);
    ASSERT_TRUE(m0.Ok());
    ViewWindow* v0 = Find(f, VIEW_LAYER, 0);
    EXPECT_EQ(v0->viewport()->size(), QSize(64, 48));
    EXPECT_EQ(Diff(Grab(v0), RefLayer(m0, false, 1, false, 0, 64, 48)), "");
  }
  // The simulation ended: everything is let go, the windows stay and paint black.
  ASSERT_TRUE(Pump([] { return !SIM_IsOpen(0) && !SIM_GetLayer(0)->header; }));
  EXPECT_EQ(f.CountViews(VIEW_LAYER), 2);
  QImage black = Grab(Find(f, VIEW_LAYER, 0));
  EXPECT_EQ(black.pixel(10, 10) & 0xFFFFFF, 0u);
  {
    Sim s({"--layers", "2", "--size", "80x60", "--bpp", "32,8", "--fps", "0", "--bkcolor", "0x00FF00"});
    ASSERT_TRUE(s.Ready());
    ASSERT_TRUE(Pump([] { return Attached(2) && SIM_Read(0, SIM_XSIZE) == 80; }));
    EXPECT_TRUE(Pump([&] { return Find(f, VIEW_COMPOSITE)->Sub()->windowTitle() == "Composite 80*60"; }, 5000));
    EXPECT_TRUE(Pump([&] { return Find(f, VIEW_LAYER, 0)->Sub()->windowTitle() == "Vis.Layer #0, 80*60, 32bpp @ 0,0"; }, 5000));
    EXPECT_EQ(f.CountViews(VIEW_LAYER), 2);  // no new windows
    EXPECT_EQ(f.CountViews(VIEW_COLORS) + f.CountViews(VIEW_COLORS_RGB), 2);
    EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 1);
    EXPECT_EQ(Find(f, VIEW_LAYER, 0)->Sub()->windowTitle(), "Vis.Layer #0, 80*60, 32bpp @ 0,0");
    EXPECT_EQ(Find(f, VIEW_COMPOSITE)->Sub()->windowTitle(), "Composite 80*60");
    Mapped m0(0), m1(1);
    ViewWindow* v0 = Find(f, VIEW_LAYER, 0);
    Activate(f, v0);
    f.OnCommand(CMD_FIT);
    PumpFor(50);
    EXPECT_EQ(v0->viewport()->size(), QSize(80, 60));
    EXPECT_EQ(Diff(Grab(v0), RefLayer(m0, false, 1, false, 0, 80, 60)), "");
    // The composite follows the new composite size.
    ViewWindow* c = Find(f, VIEW_COMPOSITE);
    Activate(f, c);
    f.OnCommand(CMD_FIT);
    PumpFor(50);
    ASSERT_EQ(c->viewport()->size(), QSize(80, 60));
    EXPECT_EQ(Diff(Grab(c), RefCompositePicture({&m0, &m1}, 0, 80, 60)), "");
  }
}

// Pictures of layer windows at several zooms and of the composite with every transparency mode.
TEST_F(ViewerTest, PicturesEqualTheSectionPixels) {
  Frame f(FRAME_SETTINGS{});
  f.show();
  f.resize(1200, 900);  // room for every window at its largest zoom here
  Sim s({"--layers", "3", "--size", "48x36", "--virtual", "64x40", "--org", "5,3", "--lsize", "24x18", "--bpp",
         "32,8,16", "--trans", "0,2,1", "--alpha", "0,0,96", "--fps", "0"});
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(Pump([&] { return Attached(3) && Find(f, VIEW_COMPOSITE); }));
  Mapped m0(0), m1(1), m2(2);
  ASSERT_TRUE(m0.Ok() && m1.Ok() && m2.Ok());
  EXPECT_EQ(Find(f, VIEW_LAYER, 0)->Sub()->windowTitle(), "Vis.Layer #0, 48*36, 32bpp @ 5,3");

  // Zoom 1, visible rectangle of a wider virtual buffer (no shearing); 32 and 8 bits.
  for (int layer : {0, 1, 2}) {
    const Mapped& m = layer == 0 ? m0 : layer == 1 ? m1 : m2;
    ViewWindow* v = Find(f, VIEW_LAYER, layer);
    QSize vp = v->viewport()->size();
    EXPECT_EQ(vp, QSize(m.W(), m.H()));
    EXPECT_EQ(Diff(Grab(v), RefLayer(m, false, 1, false, 0, vp.width(), vp.height())), "") << "layer " << layer;
    EXPECT_EQ(Diff(OnScreen(f, v), RefLayer(m, false, 1, false, 0, vp.width(), vp.height())), "") << "layer " << layer;
  }
  // Zoom 2 and zoom 3 with grid (the grid colour at every third column and row from 3 on).
  struct Z {
    int layer, cmd, zoom;
    bool grid;
  } zooms[] = {{1, CMD_ZOOM0 + 1, 2, false}, {2, CMD_ZOOM0 + 1, 2, false}, {0, CMD_ZOOM0 + 3, 3, true},
               {1, CMD_ZOOM0 + 3, 3, true}};
  for (const Z& z : zooms) {
    ViewWindow* v = Find(f, VIEW_LAYER, z.layer);
    Activate(f, v);
    f.OnCommand(z.cmd);
    f.OnCommand(CMD_FIT);
    PumpFor(50);
    const Mapped& m = z.layer == 0 ? m0 : z.layer == 1 ? m1 : m2;
    QSize vp = v->viewport()->size();
    EXPECT_EQ(vp, QSize(m.W() * z.zoom, m.H() * z.zoom));
    QImage got = Grab(v);
    EXPECT_EQ(Diff(got, RefLayer(m, false, z.zoom, z.grid, 0x3F3F3F, vp.width(), vp.height())), "")
        << "layer " << z.layer << " zoom " << z.zoom;
    EXPECT_EQ(Diff(OnScreen(f, v), RefLayer(m, false, z.zoom, z.grid, 0x3F3F3F, vp.width(), vp.height())), "")
        << "on screen, layer " << z.layer << " zoom " << z.zoom;
    EXPECT_EQ(DiffThroughPainter(v, RefLayer(m, false, z.zoom, z.grid, 0x3F3F3F, vp.width(), vp.height())), "")
        << "through the painter, layer " << z.layer << " zoom " << z.zoom;
    if (z.grid) {
      EXPECT_EQ(got.pixel(3, 1) & 0xFFFFFF, 0x3F3F3Fu);
      EXPECT_EQ(got.pixel(1, 6) & 0xFFFFFF, 0x3F3F3Fu);
    }
  }
  EXPECT_EQ(Find(f, VIEW_LAYER, 0)->Sub()->windowTitle(), "Vis.Layer #0, 48*36, 32bpp @ 5,3, 300%");
  // Scrolling a zoomed window that is smaller than its content (indexed and 32-bit pixels).
  for (int layer : {1, 0}) {
    const Mapped& m = layer == 0 ? m0 : m1;
    ViewWindow* v = Find(f, VIEW_LAYER, layer);
    Activate(f, v);
    f.OnCommand(CMD_ZOOM0 + 4);  // 400%: the window keeps its size, scroll bars appear
    PumpFor(30);
    ASSERT_TRUE(v->horizontalScrollBar()->isVisible());
    v->horizontalScrollBar()->setValue(5);
    v->verticalScrollBar()->setValue(3);
    PumpFor(30);
    EXPECT_EQ(v->Data().scrollX, 5);
    EXPECT_EQ(v->Data().scrollY, 3);
    QSize vp = v->viewport()->size();
    EXPECT_EQ(Diff(Grab(v), RefLayer(m, false, 4, false, 0, vp.width(), vp.height(), 5, 3)), "");
    EXPECT_EQ(DiffThroughPainter(v, RefLayer(m, false, 4, false, 0, vp.width(), vp.height(), 5, 3)), "");
    // The last position shows the right edge: maximum = content - page.
    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
    EXPECT_EQ(v->Data().scrollX, m.W() - vp.width() / 4);
    v->horizontalScrollBar()->setValue(0);
    v->verticalScrollBar()->setValue(0);
    if (layer == 0) f.OnCommand(CMD_ZOOM0 + 3);  // back to 300% with grid
  }
  // A window grows at most to its content at its zoom; a palette window to 162 x 162.
  ViewWindow* big = Find(f, VIEW_LAYER, 0);
  big->Sub()->resize(900, 900);
  PumpFor(30);
  EXPECT_EQ(big->viewport()->size(), QSize(48 * 3, 36 * 3));
  ViewWindow* pal = Find(f, VIEW_COLORS, 1);
  ASSERT_NE(pal, nullptr);
  pal->Sub()->resize(900, 900);
  PumpFor(30);
  EXPECT_EQ(pal->size(), QSize(162, 162));
  // The virtual-layer window shows the whole buffer.
  f.OnCommand(CMD_VIRTLAYER0);
  ViewWindow* virt = Find(f, VIEW_LAYER, 0, 1);
  ASSERT_NE(virt, nullptr);
  EXPECT_EQ(virt->Sub()->windowTitle(), "Virt.Layer #0, 64*40, 32bpp");
  PumpFor(50);
  EXPECT_EQ(virt->viewport()->size(), QSize(64, 40));
  EXPECT_EQ(Diff(Grab(virt), RefLayer(m0, true, 1, false, 0, 64, 40)), "");

  // The simulation moves the visible area: the title follows.
  m0.Set(92, 7);
  m0.Set(96, 1);
  EXPECT_TRUE(Pump([&] { return Find(f, VIEW_LAYER, 0, 0)->Sub()->windowTitle() == "Vis.Layer #0, 48*36, 32bpp @ 7,1, 300%"; }, 2000));
  m0.Set(92, 5);
  m0.Set(96, 3);

  // Composite: 32-bit alpha on layer 0, index 0 transparent on layer 1, colour key and Alpha on
  // layer 2 (AlphaMode 0).
  ViewWindow* c = Find(f, VIEW_COMPOSITE);
  EXPECT_EQ(c->viewport()->size(), QSize(48, 36));
  EXPECT_EQ(Diff(Grab(c), RefCompositePicture({&m0, &m1, &m2}, 0, 48, 36)), "");
  EXPECT_EQ(Diff(OnScreen(f, c), RefCompositePicture({&m0, &m1, &m2}, 0, 48, 36)), "");
}

TEST_F(ViewerTest, CompositeWithNonZeroAlphaModeAndIndexZeroOnLayerZero) {
  Frame f(FRAME_SETTINGS{});
  f.show();
  Sim s({"--layers", "2", "--size", "40x30", "--bpp", "8,32", "--trans", "2,1", "--alpha", "200,0", "--alphamode",
         "1", "--composite", "44x30", "--fps", "0"});
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(Pump([&] { return Attached(2) && Find(f, VIEW_COMPOSITE); }));
  EXPECT_EQ(SIM_AlphaMode(), 1);
  Mapped m0(0), m1(1);
  ViewWindow* c = Find(f, VIEW_COMPOSITE);
  EXPECT_EQ(c->viewport()->size(), QSize(44, 30));
  QImage got = Grab(c);
  EXPECT_EQ(Diff(got, RefCompositePicture({&m0, &m1}, 1, 44, 30)), "");
  // Index 0 of layer 0 keeps its palette colour (the sim puts index 0 at 3/4 of the area).
  EXPECT_EQ(m0.Index(25, 20), 0);
  EXPECT_EQ(got.pixel(25, 20) & 0xFFFFFF, m0.Pal(0));
}

TEST_F(ViewerTest, MouseArrivesInTheSectionAndInTheStatusBar) {
  Frame f(FRAME_SETTINGS{});
  f.show();
  Sim s({"--layers", "2", "--size", "48x36", "--virtual", "60x40", "--org", "5,3", "--bpp", "32,8", "--fps", "0"});
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(Pump([&] { return Attached(2) && Find(f, VIEW_COMPOSITE); }));
  Mapped m0(0), m1(1);
  auto send = [](ViewWindow* v, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs,
                 Qt::KeyboardModifiers mods) {
    QMouseEvent e(type, QPointF(p), QPointF(v->viewport()->mapToGlobal(p)), b, bs, mods);
    QApplication::sendEvent(v->viewport(), &e);
  };
  ViewWindow* v1 = Find(f, VIEW_LAYER, 1);
  send(v1, QEvent::MouseMove, QPoint(10, 7), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(m1.F(80), 10);
  EXPECT_EQ(m1.F(84), 7);
  EXPECT_EQ(m1.F(88), 0);
  uint32_t rgb = Grab(v1).pixel(10, 7) & 0xFFFFFF;
  QString moved = QString::asprintf("WM_MOUSEMOVE (x=10, y=7, BGR=%02X %02X %02X)", rgb & 255, rgb >> 8 & 255, rgb >> 16);
  EXPECT_TRUE(Pump([&] { return f.StatusPart(0)->text() == moved; }, 5000)) << f.StatusPart(0)->text().toStdString();
  send(v1, QEvent::MouseButtonPress, QPoint(12, 9), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(m1.F(80), 12);
  EXPECT_EQ(m1.F(88), 1 | 4);
  EXPECT_TRUE(Pump([&] { return f.StatusPart(0)->text().endsWith(" Pressed"); }, 5000));
  send(v1, QEvent::MouseButtonRelease, QPoint(12, 9), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  EXPECT_EQ(m1.F(88), 8);
  // Zoom 2 halves the position.
  Activate(f, v1);
  f.OnCommand(CMD_ZOOM0 + 1);
  f.OnCommand(CMD_FIT);
  send(v1, QEvent::MouseMove, QPoint(9, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(m1.F(80), 4);
  EXPECT_EQ(m1.F(84), 2);
  // Leaving: -1, -1, 0 and "Mouse moved out".
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(v1->viewport(), &leave);
  EXPECT_EQ(m1.F(80), -1);
  EXPECT_EQ(m1.F(84), -1);
  EXPECT_EQ(m1.F(88), 0);
  EXPECT_TRUE(Pump([&] { return f.StatusPart(0)->text() == "Mouse moved out"; }, 5000));
  // A point outside the client area counts as outside.
  send(v1, QEvent::MouseMove, QPoint(500, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(m1.F(80), -1);
  // The composite window writes into layer 0; a virtual window subtracts OrgX, OrgY.
  send(Find(f, VIEW_COMPOSITE), QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(m0.F(80), 6);
  EXPECT_EQ(m0.F(84), 5);
  f.OnCommand(CMD_VIRTLAYER0);
  ViewWindow* virt = Find(f, VIEW_LAYER, 0, 1);
  ASSERT_NE(virt, nullptr);
  send(virt, QEvent::MouseMove, QPoint(10, 7), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(m0.F(80), 5);
  EXPECT_EQ(m0.F(84), 4);
  // The simulation saw the positions.
  ASSERT_TRUE(Pump([&] { return s.Output().contains("mouse layer=0 x=5 y=4 keys=0"); }, 3000));
}

TEST_F(ViewerTest, MenuStatesWithNoneOneAndTwoLayersAndDisplayModes) {
  ASSERT_EQ(SIM_GetLayerCount(), 0) << "needs a process of its own";
  Frame f(FRAME_SETTINGS{});
  f.show();
  auto enabled = [&](int id) {
    f.UpdateMenus();
    return f.Action(id)->isEnabled();
  };
  for (int id : {500, 504, 505, 509, 510, 511, 515}) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(f.Action(CMD_ALWAYSONTOP)->isChecked());
  {
    Sim s({"--layers", "1", "--size", "32x24", "--bpp", "8", "--fps", "0"});
    ASSERT_TRUE(Pump([] { return Attached(1); }));
    PumpFor(50);
    for (int id : {500, 505, 511}) EXPECT_TRUE(enabled(id)) << id;
    for (int id : {501, 506, 512, 510}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_EQ(f.StatusPart(1)->text(), "Single display mode");
    EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 0);
  }
  ASSERT_TRUE(Pump([] { return !SIM_IsOpen(0); }));
  for (int id : {500, 510}) EXPECT_FALSE(enabled(id)) << id;
  Sim s({"--layers", "2", "--size", "32x24", "--bpp", "8,16", "--fps", "0"});
  ASSERT_TRUE(Pump([&] { return Attached(2) && Find(f, VIEW_COMPOSITE); }));
  for (int id : {500, 501, 506, 512, 510}) EXPECT_TRUE(enabled(id)) << id;
  for (int id : {502, 507, 513}) EXPECT_FALSE(enabled(id)) << id;
  f.ApplyDisplayMode(true);
  EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 0);
  EXPECT_FALSE(enabled(510));
  EXPECT_EQ(f.StatusPart(1)->text(), "Multi display mode");
  f.ApplyDisplayMode(false);
  EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 1);
  f.ApplyDisplayMode(false);  // OK again opens a further one
  EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 2);
  EXPECT_EQ(f.StatusPart(1)->text(), "Multi layer mode");
  // Once one was opened in this run, a new attach opens no composite window by itself.
  for (ViewWindow* v : f.Views())
    if (v->Kind() == VIEW_COMPOSITE) delete v->Sub();
  s.Stop();
  ASSERT_TRUE(Pump([] { return !SIM_IsOpen(0); }));
  Sim again({"--layers", "2", "--size", "32x24", "--bpp", "8,16", "--fps", "0"});
  ASSERT_TRUE(Pump([] { return Attached(2); }));
  PumpFor(100);
  EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 0);
  f.OnCommand(CMD_ALWAYSONTOP);
  EXPECT_FALSE(f.Settings().alwaysOnTop);
  EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The frame grows to hold the windows the poll opens, also with one layer and in multi-display
// mode (no composite window, so no later fit): every child lies inside the client area (the
// layers here are taller than their colour windows, whose height the fit does not count).
TEST_F(ViewerTest, FrameFitsTheWindowsItOpens) {
  struct Case {
    const char* what;
    uint32_t multiDisplay;
    QStringList args;
    int layers;
  } cases[] = {
      {"one layer", 0, {"--layers", "1", "--size", "500x400", "--bpp", "32", "--fps", "0"}, 1},
      {"multi-display, two layers", 1,
       {"--layers", "2", "--size", "360x260", "--lsize", "200x200", "--bpp", "32", "--fps", "0"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SIM_Detach();
    FreshPrefix();
    FRAME_SETTINGS settings;
    settings.multiDisplay = c.multiDisplay;
    Frame f(settings);
    f.show();
    PumpFor(30);
    Sim s(c.args);
    ASSERT_TRUE(s.Ready());
    ASSERT_TRUE(Pump([&] { return Attached(c.layers) && f.CountViews(VIEW_LAYER) == c.layers; }));
    PumpFor(60);
    EXPECT_EQ(f.CountViews(VIEW_COMPOSITE), 0);
    QRect area = f.Client()->rect();
    int n = 0;
    for (QMdiSubWindow* sub : f.Client()->subWindowList()) {
      ++n;
      EXPECT_TRUE(area.contains(sub->geometry())) << sub->windowTitle().toStdString() << " at "
                                                  << sub->geometry().x() << "," << sub->geometry().y() << " "
                                                  << sub->width() << "x" << sub->height() << " in " << area.width()
                                                  << "x" << area.height();
    }
    EXPECT_EQ(n, 2 * c.layers);  // a layer window and a colour window per layer
    s.Stop();
    ASSERT_TRUE(Pump([] { return !SIM_IsOpen(0); }));
  }
}

TEST_F(ViewerTest, SimulationWithoutTheMarkerOpensNothing) {
  Frame f(FRAME_SETTINGS{});
  f.show();
  {
    Sim s({"--layers", "2", "--size", "32x24", "--marker", "0x64", "--fps", "0"});
    ASSERT_TRUE(s.Ready());
    ASSERT_TRUE(Pump([] { return SIM_IsOpen(0) && SIM_IsOpen(1); }));
    PumpFor(300);
    EXPECT_FALSE(SIM_IsValid());
    EXPECT_EQ(f.Views().size(), 0);
    f.UpdateMenus();
    EXPECT_FALSE(f.Action(CMD_VISLAYER0)->isEnabled());
    EXPECT_FALSE(f.Action(CMD_COMPOSITE)->isEnabled());
  }
  ASSERT_TRUE(Pump([] { return !SIM_IsOpen(0) && !SIM_IsOpen(1); }));  // let go when it ends
}

// A second simulation under the same names gives up and leaves the running one alone.
TEST_F(ViewerTest, SecondSimulationLeavesTheFirstAttached) {
  Frame f(FRAME_SETTINGS{});
  f.show();
  Sim first({"--layers", "1", "--size", "40x30", "--bpp", "32", "--fps", "0"});
  ASSERT_TRUE(first.Ready());
  ASSERT_TRUE(Pump([] { return Attached(1); }));
  Sim second({"--layers", "1", "--size", "20x10", "--bpp", "8", "--fps", "0"});
  EXPECT_FALSE(second.Ready());
  PumpFor(100);
  ASSERT_NE(SIM_GetLayer(0)->header, nullptr);
  EXPECT_EQ(SIM_GetLayer(0)->xSize, 40);
  Mapped m0(0);
  ASSERT_TRUE(m0.Ok());
  EXPECT_EQ(m0.W(), 40);  // the section under the name is still the first one's
  ViewWindow* v = Find(f, VIEW_LAYER, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Diff(Grab(v), RefLayer(m0, false, 1, false, 0, 40, 30)), "");
}

TEST_F(ViewerTest, SettingsAreReadAtStartAndWrittenAtTheEnd) {
  char dir[] = "/tmp/nuvelview_settings_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_CONFIG_HOME", dir, 1);
  struct RemoveAtEnd {
    const char* dir;
    ~RemoveAtEnd() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } removeAtEnd{dir};
  // First start: defaults, and the frame is topmost.
  FRAME_SETTINGS first = FRAME_ReadSettings();
  EXPECT_EQ(first.multiDisplay, 0u);
  EXPECT_EQ(first.gridColor, 0x3F3F3Fu);
  EXPECT_EQ(first.alwaysOnTop, 1u);
  {
    Frame f(first);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f.windowTitle(), "NuvelView V6.10");
  }
  // The program writes all three values when it ends; a stored value is kept.
  REG_KEY* k = REG_CreateKey("Software\\TarvexSys\\NuvelView\\");
  ASSERT_NE(k, nullptr);
  ASSERT_TRUE(REG_SetDword(k, "GridColor", 0x123456));
  REG_CloseKey(k);
  QProcess viewer;
  viewer.setProgram(NUVEL_BIN_DIR "/nuvelview");
  viewer.start();
  ASSERT_TRUE(viewer.waitForStarted());
  // Wait until the viewer has its SIGTERM handler (bit 14 of the caught-signal mask).
  auto catchesTerm = [&] {
    FILE* st = std::fopen(("/proc/" + std::to_string(viewer.processId()) + "/status").c_str(), "r");
    if (!st) return false;
    char line[256];
    unsigned long long mask = 0;
    while (std::fgets(line, sizeof line, st))
      if (std::sscanf(line, "SigCgt: %llx", &mask) == 1) break;
    std::fclose(st);
    return (mask & (1ull << 14)) != 0;
  };
  ASSERT_TRUE(Pump(catchesTerm, 10000));
  PumpFor(200);
  ::kill(pid_t(viewer.processId()), SIGTERM);
  ASSERT_TRUE(viewer.waitForFinished(5000));
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
  k = REG_CreateKey("Software\\TarvexSys\\NuvelView\\");
  uint32_t md = 9, gc = 0, top = 9;
  EXPECT_TRUE(REG_QueryDword(k, "MultiDisplay", &md));
  EXPECT_TRUE(REG_QueryDword(k, "GridColor", &gc));
  EXPECT_TRUE(REG_QueryDword(k, "AlwaysOnTop", &top));
  REG_CloseKey(k);
  EXPECT_EQ(md, 0u);
  EXPECT_EQ(gc, 0x123456u);
  EXPECT_EQ(top, 1u);
}

}  // namespace

namespace {

struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// What the window system holds of a window's client area now, without raising it.
QImage Shown(Frame& f, ViewWindow* v) {
  QPoint o = v->viewport()->mapTo(&f, QPoint(0, 0));
  QSize s = v->viewport()->size();
  return f.screen()->grabWindow(f.winId(), o.x(), o.y(), s.width(), s.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// A layer window is painted again when its pixels, palette or origin change, and not on every
// tick while nothing does.
TEST_F(ViewerTest, LayerWindowsRepaintWhenTheLayerChangesOnly) {
  Frame f(FRAME_SETTINGS{});
  f.show();
  f.resize(900, 700);
  Sim s({"--layers", "2", "--size", "40x30", "--virtual", "48x36", "--bpp", "32,8", "--fps", "0"});
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(Pump([&] { return Attached(2) && Find(f, VIEW_LAYER, 0) && Find(f, VIEW_LAYER, 1); }));
  Mapped m0(0), m1(1);
  ASSERT_TRUE(m0.Ok() && m1.Ok());
  ViewWindow* v[2] = {Find(f, VIEW_LAYER, 0), Find(f, VIEW_LAYER, 1)};
  PaintCounter count[2];
  for (int i = 0; i < 2; ++i) {
    OnScreen(f, v[i]);
    v[i]->viewport()->installEventFilter(&count[i]);
  }
  PumpFor(200);
  int before = count[0].paints;
  PumpFor(400);
  EXPECT_LE(count[0].paints - before, 1);  // 20 ticks, at most the periodic repaint
  // Wait for the periodic repaint, so the next one is a second away.
  before = count[0].paints;
  ASSERT_TRUE(Pump([&] { return count[0].paints > before; }, 2000));

  struct Change {
    const char* what;
    int layer;
    std::function<void()> apply;
  } changes[] = {
      {"pixels and PixelVersion", 0,
       [&] {
         for (int x = 0; x < 48; ++x) m0.Set(4096 + 5 * 48 * 4 + 4 * size_t(x), 0x00ABCDEF);
         m0.Set(60, m0.F(60) + 1);
       }},
      {"origin", 0, [&] { m0.Set(92, 6), m0.Set(96, 4); }},
      {"palette and PaletteVersion", 1,
       [&] {
         for (int i = 0; i < 256; ++i) m1.Set(296 + 4 * size_t(i), int32_t(0x00102030 + i));
         m1.Set(64, m1.F(64) + 1);
       }},
      // A simulation that does not raise the versions: the change still shows within a tick
      // or two, not at the repaint of once a second.
      {"one pixel without PixelVersion", 0, [&] { m0.Set(4096 + (8 * 48 + 11) * 4, 0x00123456); }},
      {"index pixels without PixelVersion", 1, [&] { m1.Set(4096 + 3 * m1.Stride() + 4, 0x05050505); }},
      {"palette entry without PaletteVersion", 1, [&] { m1.Set(296 + 4 * 5, 0x00FEDCBA); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ViewWindow* w = v[c.layer];
    const Mapped& m = c.layer == 0 ? m0 : m1;
    int n = count[c.layer].paints;
    c.apply();
    QImage want = RefLayer(m, false, 1, false, 0, m.W(), m.H());
    EXPECT_NE(Diff(Shown(f, w), want), "");  // the change shows in the picture
    EXPECT_TRUE(Pump([&] { return count[c.layer].paints > n; }, 200));
    PumpFor(20);
    EXPECT_EQ(Diff(Shown(f, w), want), "");
  }
}
