/*
 * FRAME: the program shell of the viewer. See FRAME.h.
 */
#include "FRAME.h"

#include "PAINT.h"
#include "REG.h"
#include "SIM.h"
#include "VIEWS.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// Runs the main window of the viewer: it builds the menus and the status bar, opens and places the
// child windows, and reads and writes the settings. A 20 ms timer polls the simulation and passes
// it hooks through which windows are opened and the frame is fitted. Fixed menu items and
// shortcuts end in OnCommand, which acts on the active child or opens a new one. Layer and colour
// windows get their position from Placement, and every new child passes through AddChild. The
// members of settings_ steer the menus, the mode text and the automatic composite window.
const char FRAME_SETTINGS_KEY[] = "Software\\TarvexSys\\NuvelView\\";

static const char kProgram[] = "NuvelView";
static const char kVersion[] = "6.10";

// The value names must match those in FRAME_WriteSettings. When the key cannot be had (null), the
// settings are returned as constructed.
FRAME_SETTINGS FRAME_ReadSettings(void) {
  FRAME_SETTINGS s;
  if (REG_KEY* k = REG_CreateKey(FRAME_SETTINGS_KEY)) {
    REG_QueryDword(k, "MultiDisplay", &s.multiDisplay);
    REG_QueryDword(k, "GridColor", &s.gridColor);
    REG_QueryDword(k, "AlwaysOnTop", &s.alwaysOnTop);
    REG_CloseKey(k);
  }
  return s;
}

// Without a key nothing is written, and the caller is not told.
void FRAME_WriteSettings(const FRAME_SETTINGS& s) {
  if (REG_KEY* k = REG_CreateKey(FRAME_SETTINGS_KEY)) {
    REG_SetDword(k, "MultiDisplay", s.multiDisplay);
    REG_SetDword(k, "GridColor", s.gridColor);
    REG_SetDword(k, "AlwaysOnTop", s.alwaysOnTop);
    REG_CloseKey(k);
  }
}

namespace {

// The client area: paints a centred picture over the workspace colour.
class ClientArea : public QMdiArea {
 public:
  ClientArea() {
    picture_ = QImage(96, 48, QImage::Format_RGB32);
    QPainter p(&picture_);
    p.fillRect(picture_.rect(), QColor(0x40, 0x20, 0x00));
    p.setPen(Qt::white);
    p.drawText(picture_.rect(), Qt::AlignCenter, kProgram);
  }

 protected:
  // The base class paints the background first, so the picture has to follow it. The painter opens
  // on viewport() because QMdiArea is a scroll area and its visible surface is the viewport, not
  // the widget itself.
  void paintEvent(QPaintEvent* e) override {
    QMdiArea::paintEvent(e);
    QPainter p(viewport());
    QRect r = viewport()->rect();
    p.drawImage(r.center() - QPoint(picture_.width() / 2, picture_.height() / 2), picture_);
  }

 private:
  QImage picture_;
};

struct HookCtx {
  Frame* frame;
};

}  // namespace

Frame::Frame(const FRAME_SETTINGS& settings) : settings_(settings) {
  for (auto& m : lastMouse) m[0] = m[1] = -2;
  setWindowTitle(QString("%1 V%2").arg(kProgram, kVersion));
  setObjectName("Nuvel Viewer Mainframe");
  mdi_ = new ClientArea;
  mdi_->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(mdi_);
  BuildMenus();
  status_[0] = new QLabel("Ready");
  status_[1] = new QLabel;
  status_[1]->setFixedWidth(150);
  statusBar()->setObjectName("200");
  statusBar()->addWidget(status_[0], 1);
  statusBar()->addPermanentWidget(status_[1]);
  move(x(), 0);
  resize(570, 390);
  // The window is not visible yet, so this call sets the flag without the re-show that
  // SetAlwaysOnTop does later on.
  SetAlwaysOnTop(settings_.alwaysOnTop != 0);
  connect(&timer_, &QTimer::timeout, this, &Frame::OnTimer);
  timer_.start(20);
}

// The views are deleted here, while the members of Frame still exist. Left to Qt's own child
// clean-up, they would go in the base class destructor, after those members are gone.
Frame::~Frame() {
  // Child windows report their end to a frame that is going away.
  for (ViewWindow* v : Views()) v->setParent(nullptr), delete v;
}

void Frame::BuildMenus() {
  // Creates an item that sends its id to OnCommand and enters it in actions_ for Action(). An id
  // may be added only once, since a second item would replace the first in the map. The id is also
  // stored as the item's data, which marks it as a fixed entry for the Window menu.
  auto add = [this](QMenu* m, const QString& text, int id) {
    QAction* a = m->addAction(text);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_[id] = a;
    return a;
  };
  QMenu* file = menuBar()->addMenu("&File");
  // The text after the tab is only displayed in the shortcut column; it sets no shortcut.
  add(file, "E&xit\tALT-F4", CMD_EXIT);
  QMenu* view = menuBar()->addMenu("&View");
  QMenu* vis = view->addMenu("&Visible Layer");
  for (int i = 0; i < 5; ++i) add(vis, QString("Layer &%1").arg(i), CMD_VISLAYER0 + i);
  QMenu* virt = view->addMenu("V&irtual Layer");
  for (int i = 0; i < 5; ++i) add(virt, QString("Layer &%1").arg(i), CMD_VIRTLAYER0 + i);
  QMenu* colors = view->addMenu("Colors");
  for (int i = 0; i < 5; ++i) add(colors, QString("Layer &%1").arg(i), CMD_COLORS0 + i);
  add(view, "C&omposite", CMD_COMPOSITE);
  QMenu* options = menuBar()->addMenu("&Options");
  add(options, "&Always on top", CMD_ALWAYSONTOP)->setCheckable(true);
  add(options, "&Multi layer/display...", CMD_DISPLAYMODE);
  add(options, "&Grid color...", CMD_GRIDCOLOR);
  windowMenu_ = menuBar()->addMenu("&Window");
  add(windowMenu_, "&Cascade", CMD_CASCADE);
  add(windowMenu_, "Tile &Horizontal", CMD_TILEH);
  add(windowMenu_, "Tile &Vertical", CMD_TILEV);
  QMenu* help = menuBar()->addMenu("&Help");
  add(help, "&About ...", CMD_ABOUT);
  for (QMenu* m : {file, view, options, windowMenu_, help}) connect(m, &QMenu::aboutToShow, this, &Frame::UpdateMenus);
  // The Window menu also lists the child windows.
  connect(windowMenu_, &QMenu::aboutToShow, this, [this] {
    // Entries without data are the separator and the window items of the last opening, so the list
    // is rebuilt each time while Cascade and Tile stay.
    for (QAction* a : windowMenu_->actions())
      if (!a->data().isValid()) windowMenu_->removeAction(a), a->deleteLater();
    QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    if (!subs.isEmpty()) windowMenu_->addSeparator();
    int n = 1;
    for (QMdiSubWindow* s : subs) {
      QAction* a = windowMenu_->addAction(QString("&%1 %2").arg(n++).arg(s->windowTitle()));
      a->setCheckable(true);
      a->setChecked(s == mdi_->activeSubWindow());
      connect(a, &QAction::triggered, this, [this, s] { mdi_->setActiveSubWindow(s); });
    }
  });

  context_ = new QMenu(this);
  QMenu* cm = context_;
  add(cm, "&Fit window to size", CMD_FIT);
  QMenu* zoom = cm->addMenu("&Zoom");
  // The order must match the factor and grid tables in OnCommand, which are indexed by id -
  // CMD_ZOOM0. For example entry 3, "300% (Grid)", gives factor 3 with grid on.
  const char* zooms[] = {"&100%", "&200%", "&300%", "&300% (Grid)", "&400%", "&400% (Grid)",
                         "&600%", "&600% (Grid)", "&800%", "&800% (Grid)", "&1000%", "&1000% (Grid)"};
  for (int i = 0; i < 12; ++i) add(zoom, zooms[i], CMD_ZOOM0 + i);
  add(cm, "&Copy to clipboard", CMD_COPY);
  // Not made with add(), because CMD_ABOUT already stands in actions_ for the item of the Help
  // menu and would be overwritten.
  QAction* about = cm->addAction("&About ...");
  connect(about, &QAction::triggered, this, [this] { OnCommand(CMD_ABOUT); });

  for (const char* key : {"Alt+/", "Alt+?"}) {
    auto* s = new QShortcut(QKeySequence(key), this);
    connect(s, &QShortcut::activated, this, [this] { OnCommand(CMD_ABOUT); });
  }
}

// Returns null for an id that was not added. UpdateMenus uses the result unchecked, so each id it
// names must be created in BuildMenus.
QAction* Frame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QLabel* Frame::StatusPart(int part) const { return part == 0 || part == 1 ? status_[part] : nullptr; }

// Returns a list of its own, so callers may delete or close windows while they walk through it.
// Child windows that hold something other than a ViewWindow are left out.
QList<ViewWindow*> Frame::Views() const {
  QList<ViewWindow*> out;
  for (QMdiSubWindow* s : mdi_->subWindowList())
    if (auto* v = qobject_cast<ViewWindow*>(s->widget())) out.push_back(v);
  return out;
}

// A layer of -2 counts the views of the kind for any layer.
int Frame::CountViews(VIEW_KIND kind, int layer) const {
  int n = 0;
  for (ViewWindow* v : Views())
    if (v->Kind() == kind && (layer == -2 || v->Data().layer == layer)) ++n;
  return n;
}

void Frame::ShowMouseText(const QString& text) {
  if (status_[0]->text() != text) status_[0]->setText(text);
}

void Frame::CompositeDestroyed() {
  if (compositeCount_ > 0) --compositeCount_;
}

void Frame::SetAlwaysOnTop(bool on) {
  settings_.alwaysOnTop = on ? 1 : 0;
  // Changing a window flag makes Qt hide the window. Visibility and geometry are therefore noted
  // before the change and restored after it.
  bool shown = isVisible();
  QRect g = geometry();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) {
    setGeometry(g);
    show();
  }
}

// The colour is kept in 24 bits with red in the lowest byte, as GridColorDialog packs it. Only
// layer and composite views are repainted, the two kinds that OnCommand lets zoom.
void Frame::SetGridColor(uint32_t c) {
  settings_.gridColor = c & 0xFFFFFF;
  for (ViewWindow* v : Views())
    if (v->Kind() == VIEW_LAYER || v->Kind() == VIEW_COMPOSITE) v->viewport()->update();
}

void Frame::ShowModeText() {
  // With fewer than two layers the multiDisplay setting has no effect on the text.
  QString t = SIM_GetLayerCount() < 2 ? "Single display mode"
              : settings_.multiDisplay ? "Multi display mode"
                                       : "Multi layer mode";
  status_[1]->setText(t);
}

// Runs whenever a menu of the menu bar is about to open, so the items follow the simulation
// without being updated on every timer tick. The composite needs at least two layers and multi
// layer mode.
void Frame::UpdateMenus() {
  bool valid = SIM_IsValid();
  int count = SIM_GetLayerCount();
  for (int n = 0; n < 5; ++n) {
    bool on = valid && count > n;
    Action(CMD_VISLAYER0 + n)->setEnabled(on);
    Action(CMD_COLORS0 + n)->setEnabled(on);
    Action(CMD_VIRTLAYER0 + n)->setEnabled(on);
  }
  Action(CMD_COMPOSITE)->setEnabled(valid && count >= 2 && !settings_.multiDisplay);
  Action(CMD_ALWAYSONTOP)->setChecked(settings_.alwaysOnTop != 0);
  Action(CMD_COPY)->setEnabled(valid);
}

// What a child window adds around its client area: a border on both sides, and the title bar plus
// the bottom border. A border of 4 and a title of 24 give 8 by 28.
QSize Frame::ChildNonClient() const {
  const QStyle* st = mdi_->style();
  int border = st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  int title = st->pixelMetric(QStyle::PM_TitleBarHeight);
  return QSize(2 * border, title + border);
}

// Negative sizes count as 0, so a layer without usable data still takes the room of an empty
// window.
QSize Frame::LayerOuterSize(int layer) const {
  return QSize(std::max(0, SIM_Read(layer, SIM_XSIZE)), std::max(0, SIM_Read(layer, SIM_YSIZE))) + ChildNonClient();
}

// Stacks the windows of layers 0 to L-1 in columns and returns the place that follows for layer L,
// with its outer size. A new column starts when the height used so far plus the height of the
// layer just added reaches the desktop height. With windows 300 high and H = 1000, layer 2 lands
// at y = 600; for layer 3 the sum is 900 + 300, so it goes to the top of the next column.
void Frame::Placement(int L, QPoint* slot, QSize* outer) const {
  QSize frameNc = size() - mdi_->size();
  int H = (screen() ? screen()->availableGeometry().height() : 768) - frameNc.height();
  int x = 0, total = 0, widest = 0;
  // The loop runs once even for L = 0, but then adds no height, so layer 0 gets the slot (0, 0).
  for (int i = 0; i < std::max(L, 1); ++i) {
    QSize s = LayerOuterSize(i);
    widest = std::max(widest, s.width());
    if (i < L) total += s.height();
    if (total + s.height() >= H && i > 0) {
      // The step is the widest window so far plus 170, which is also the outer width of a palette
      // window, so colour windows fit between the columns.
      x += widest + 170;
      total = 0;
    }
  }
  *slot = QPoint(x, total);
  *outer = LayerOuterSize(L);
}

// The common path of every new child. The caller gives the client size and the frame around it is
// added here. Closing the window deletes it, so pointers to it must not be kept beyond that.
// MoveOntoDesktop later reads the nuvelClass property.
QMdiSubWindow* Frame::AddChild(ViewWindow* v, const QPoint& pos, const QSize& clientSize) {
  QMdiSubWindow* sub = mdi_->addSubWindow(v);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setProperty("nuvelClass", VIEW_ClassName(v->Kind()));
  sub->setOption(QMdiSubWindow::RubberBandResize, false);
  v->SetTitle();
  v->UpdateLimits();
  sub->resize(clientSize + ChildNonClient());
  sub->move(pos);
  sub->show();
  sub->raise();
  mdi_->setActiveSubWindow(sub);
  return sub;
}

ViewWindow* Frame::OpenLayerWindow(int layer, bool virt) {
  if (layer < 0 || layer >= SIM_MAX_LAYERS) return nullptr;
  QPoint slot;
  QSize outer;
  Placement(layer, &slot, &outer);
  // Windows already open for the same layer shift the new one by 20 pixels each, right and down,
  // so that it does not cover them exactly.
  int n = CountViews(VIEW_LAYER, layer);
  auto* v = new ViewWindow(this, VIEW_LAYER, layer, virt);
  const SIM_LAYER* t = SIM_GetLayer(layer);
  // A layer without a header has no size to show and gets an empty client area.
  QSize client = !t->header ? QSize(0, 0) : virt ? QSize(t->vxSize, t->vySize) : QSize(t->xSize, t->ySize);
  AddChild(v, slot + QPoint(20 * n, 20 * n), client);
  return v;
}

ViewWindow* Frame::OpenColorWindow(int layer) {
  if (layer < 0 || layer >= SIM_MAX_LAYERS) return nullptr;
  QPoint slot;
  QSize outer;
  Placement(layer, &slot, &outer);
  int n = CountViews(VIEW_COLORS, layer) + CountViews(VIEW_COLORS_RGB, layer);
  int colors = SIM_Read(layer, SIM_NUMCOLORS);
  // Between 1 and 256 colours there is a palette to list; any other count, 0 included, opens the
  // RGB kind.
  bool palette = colors >= 1 && colors <= 256;
  auto* v = new ViewWindow(this, palette ? VIEW_COLORS : VIEW_COLORS_RGB, layer, false);
  QPoint pos(slot.x() + outer.width() + 20 * n, slot.y() + 20 * n);
  // The palette size is meant as an outer size, so the frame is taken off here and AddChild puts
  // it back. The colours stand in rows of 16, rounded up, at 10 pixels a row plus 29: 256 colours
  // give 16 rows and 189 pixels, 17 colours give 2 rows and 49.
  QSize client = palette ? QSize(170, (colors + 15) / 16 * 10 + 29) - ChildNonClient() : QSize(128, 128);
  AddChild(v, pos, client);
  return v;
}

ViewWindow* Frame::OpenCompositeWindow() {
  int n = CountViews(VIEW_COMPOSITE);
  auto* v = new ViewWindow(this, VIEW_COMPOSITE, 0, false);
  int border = mdi_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  QPoint pos(SIM_Read(0, SIM_XSIZE) + 20 * n + 4 * border + 162, 20 * n);
  uint32_t cs = uint32_t(SIM_Read(0, SIM_COMPOSITESIZE));
  // The low 16 bits hold the width and the high 16 bits the height: 0x00F00140 is 320 by 240.
  QMdiSubWindow* sub = AddChild(v, pos, QSize(int(cs & 0xFFFF), int(cs >> 16)));
  // Follows AddChild, which calls SetTitle itself, so that this title is the last one written.
  sub->setWindowTitle(QString::asprintf("Composite LCD %d*%d", SIM_Read(0, SIM_XSIZE), SIM_Read(0, SIM_YSIZE)));
  ++compositeCount_;
  // Tells OnTimer that a composite has been opened, whether by the timer or by a command, so that
  // it does not open one on its own.
  compositeOpened_ = true;
  return v;
}

// The client area that holds the slots of all layers, plus room to their right for a colour window
// or, if one is open, for the composite.
QSize Frame::NeededClientSize() const {
  int w = 0, h = 0;
  for (int i = 0; i < SIM_GetLayerCount(); ++i) {
    QPoint slot;
    QSize outer;
    Placement(i, &slot, &outer);
    w = std::max(w, slot.x() + outer.width());
    h = std::max(h, slot.y() + outer.height());
  }
  int compositeWidth = -1;
  for (ViewWindow* v : Views())
    if (v->Kind() == VIEW_COMPOSITE) compositeWidth = v->Sub()->width();
  w += compositeWidth >= 0 ? compositeWidth + 171 : 170;
  return QSize(w, h);
}

// Squeezes a window's x position in proportion, from the width the layout needs to the width the
// frame has. With a frame of 1000, a window of 200, a needed width of 1416 and a border of 4, x =
// 604 becomes 800 * 604 / 1208 = 400. A window at x = 0 stays where it is.
void Frame::MoveOntoDesktop(QMdiSubWindow* sub, int neededOuterWidth) {
  int border = mdi_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  int dx = sub->x();
  if (dx == 0) return;
  int denom = neededOuterWidth - sub->width() - 2 * border;
  // No room is left to scale over, and the division below needs a positive divisor.
  if (denom <= 0) return;
  int nx = int((long long)(width() - sub->width()) * dx / denom);
  sub->move(nx, sub->y());
  QString cls = sub->property("nuvelClass").toString();
  // The squeeze can push windows over each other; colour windows are brought to the front so that
  // they stay visible.
  if (cls == "Nuvel Colors" || cls == "Nuvel Colors RGB") sub->raise();
}

void Frame::FitFrame() {
  QSize need = NeededClientSize();
  // If one dimension falls short, both are set to the needed size, so the other one may shrink.
  if (mdi_->width() >= need.width() && mdi_->height() >= need.height()) return;
  QSize nc = size() - mdi_->size();
  int desktop = screen() ? screen()->availableGeometry().width() : 1024;
  QSize outer(need.width() + nc.width(), need.height() + nc.height());
  // Only the width is limited to the desktop. The resize has to come before the moves, because
  // MoveOntoDesktop scales to the current width().
  resize(std::min(outer.width(), desktop), outer.height());
  if (outer.width() > desktop)
    for (QMdiSubWindow* s : mdi_->subWindowList()) MoveOntoDesktop(s, outer.width());
}

// Unlike FitFrame this leaves the frame's size alone and moves just the given window.
void Frame::KeepOnDesktop(QMdiSubWindow* sub) {
  int border = mdi_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  int desktop = screen() ? screen()->availableGeometry().width() : 1024;
  int need = NeededClientSize().width() + (size() - mdi_->size()).width();
  if (desktop < need + 2 * border) MoveOntoDesktop(sub, need);
}

void Frame::ApplyDisplayMode(bool multiDisplay) {
  settings_.multiDisplay = multiDisplay ? 1 : 0;
  if (multiDisplay) {
    for (ViewWindow* v : Views())
      if (v->Kind() == VIEW_COMPOSITE) delete v->Sub();
  } else if (SIM_GetLayerCount() > 1) {
    OpenCompositeWindow();
    FitFrame();
  }
  for (ViewWindow* v : Views())
    if (v->Kind() == VIEW_LAYER) v->viewport()->update();
  ShowModeText();
}

void Frame::OnTimer() {
  // The hooks carry no state of their own: each gets the frame back through ctx. They may open
  // windows during SIM_Poll, so the state below is read after it.
  SIM_HOOKS hooks{};
  hooks.ctx = this;
  hooks.openLayerWindow = [](void* c, int layer) { static_cast<Frame*>(c)->OpenLayerWindow(layer, false); };
  hooks.openColorWindow = [](void* c, int layer) { static_cast<Frame*>(c)->OpenColorWindow(layer); };
  hooks.fitFrame = [](void* c) { static_cast<Frame*>(c)->FitFrame(); };
  hooks.hasLayerWindow = [](void* c) { return static_cast<Frame*>(c)->CountViews(VIEW_LAYER) > 0; };
  hooks.hasColorWindow = [](void* c) {
    auto* f = static_cast<Frame*>(c);
    return f->CountViews(VIEW_COLORS) + f->CountViews(VIEW_COLORS_RGB) > 0;
  };
  SIM_Poll(&hooks);
  bool valid = SIM_IsValid() && SIM_GetLayer(0)->header;
  if (valid && !wasValid_)  // attached (again): every window shows the new data
    for (ViewWindow* v : Views()) v->viewport()->update();
  wasValid_ = valid;
  int count = SIM_GetLayerCount();
  // The mode text is set once, when layers first appear; later changes come through
  // ApplyDisplayMode.
  if (count > 0 && !modeTextShown_) {
    modeTextShown_ = true;
    ShowModeText();
  }
  // Opens the composite by itself once, as soon as several layers are there in multi layer mode.
  // If the user closes it, the following ticks do not bring it back.
  if (SIM_IsOpen(0) && !compositeOpened_ && count > 1 && !settings_.multiDisplay) {
    OpenCompositeWindow();
    FitFrame();
  }
}

// Horizontal stacks the windows as rows of full width, vertical sets them side by side. Edges are
// computed as size * i / n and each extent as the difference of two edges, so rounding leaves no
// gap: a height of 100 for 3 windows gives 33, 33 and 34.
void Frame::Tile(bool horizontal) {
  QList<QMdiSubWindow*> subs;
  for (QMdiSubWindow* s : mdi_->subWindowList())
    if (!s->isMinimized()) subs.push_back(s);
  if (subs.isEmpty()) return;
  int n = int(subs.size());
  QSize area = mdi_->viewport()->size();
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* s = subs[i];
    // A maximized window must be restored first, or it would keep its maximized state under the
    // new geometry.
    if (s->isMaximized()) s->showNormal();
    if (horizontal)
      s->setGeometry(0, area.height() * i / n, area.width(), area.height() * (i + 1) / n - area.height() * i / n);
    else
      s->setGeometry(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n, area.height());
  }
}

// Takes the ids of menu items and shortcuts. The active view may be null, when no child is active,
// so each command that needs one tests it. An unknown id does nothing.
void Frame::OnCommand(int id) {
  ViewWindow* active = nullptr;
  if (QMdiSubWindow* s = mdi_->activeSubWindow()) active = qobject_cast<ViewWindow*>(s->widget());
  if (id == CMD_ABOUT) return AboutBox();
  if (id == CMD_EXIT) return (void)close();
  if (id >= CMD_VISLAYER0 && id < CMD_VISLAYER0 + 5) {
    // A null view means that the layer number was refused, and then there is nothing to move.
    if (ViewWindow* v = OpenLayerWindow(id - CMD_VISLAYER0, false)) KeepOnDesktop(v->Sub());
    return;
  }
  if (id >= CMD_COLORS0 && id < CMD_COLORS0 + 5) {
    if (ViewWindow* v = OpenColorWindow(id - CMD_COLORS0)) KeepOnDesktop(v->Sub());
    return;
  }
  if (id == CMD_COMPOSITE) {
    OpenCompositeWindow();
    FitFrame();
    return;
  }
  if (id >= CMD_VIRTLAYER0 && id < CMD_VIRTLAYER0 + 5) return (void)OpenLayerWindow(id - CMD_VIRTLAYER0, true);
  if (id == CMD_ALWAYSONTOP) return SetAlwaysOnTop(!settings_.alwaysOnTop);
  if (id == CMD_DISPLAYMODE) return DisplayModeDialog();
  if (id == CMD_GRIDCOLOR) return GridColorDialog();
  if (id == CMD_COPY) {
    if (active && SIM_IsValid()) active->CopyToClipboard();
    return;
  }
  if (id >= CMD_ZOOM0 && id < CMD_ZOOM0 + 12) {
    // Both tables are indexed by the position in the Zoom menu built in BuildMenus and must change
    // together with it.
    static const int factor[12] = {1, 2, 3, 3, 4, 4, 6, 6, 8, 8, 10, 10};
    static const bool grid[12] = {false, false, false, true, false, true, false, true, false, true, false, true};
    if (active && (active->Kind() == VIEW_LAYER || active->Kind() == VIEW_COMPOSITE))
      active->SetZoom(factor[id - CMD_ZOOM0], grid[id - CMD_ZOOM0]);
    return;
  }
  if (id == CMD_FIT) {
    if (active) active->FitToSize();
    return;
  }
  if (id == CMD_CASCADE) return mdi_->cascadeSubWindows();
  if (id == CMD_TILEH) return Tile(true);
  if (id == CMD_TILEV) return Tile(false);
}

void Frame::AboutBox() {
  QDialog d(this);
  d.setWindowTitle(QString("About %1").arg(kProgram));
  auto* lay = new QVBoxLayout(&d);
  auto* pic = new QLabel;
  QImage img(64, 64, QImage::Format_RGB32);
  img.fill(QColor(0x40, 0x20, 0x00));
  pic->setPixmap(QPixmap::fromImage(img));
  lay->addWidget(pic);
  lay->addWidget(new QLabel(kProgram));
  // The numbers are written out here and give 6.10, the same as kVersion in the window title; a
  // new version has to be entered in both places.
  lay->addWidget(new QLabel(QString::asprintf("Version: %s", QString::asprintf("%01d.%01d%01d", 6, 1, 0).toUtf8().constData())));
  // The time is that of compiling this source file, so it does not change when only other files
  // are rebuilt.
  lay->addWidget(new QLabel(QString("Compile time: %1 on %2").arg(__TIME__, __DATE__)));
  lay->addWidget(new QLabel("Shows the display layers of a running Nuvel simulation."));
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  lay->addWidget(box);
  d.exec();
}

void Frame::DisplayModeDialog() {
  QDialog d(this);
  d.setWindowTitle("Multi layer/display mode");
  auto* lay = new QVBoxLayout(&d);
  auto* layerMode = new QRadioButton("Multi &layer mode");
  auto* displayMode = new QRadioButton("Multi &display mode");
  (settings_.multiDisplay ? displayMode : layerMode)->setChecked(true);
  lay->addWidget(layerMode);
  lay->addWidget(displayMode);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  lay->addWidget(box);
  // OK applies the chosen mode even if it is the current one; Cancel leaves windows and settings
  // alone.
  if (d.exec() == QDialog::Accepted) ApplyDisplayMode(displayMode->isChecked());
}

void Frame::GridColorDialog() {
  uint32_t c = settings_.gridColor;
  // Red is taken from the low byte, so 0x0000FF opens the dialog with pure red. A cancelled dialog
  // returns an invalid colour, and the old value is then set again.
  QColor chosen = QColorDialog::getColor(QColor(int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255)), this);
  if (chosen.isValid())
    SetGridColor(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16);
  else
    SetGridColor(c);
}
