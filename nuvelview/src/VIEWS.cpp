/*
 * VIEWS: layer, composite, palette and colour-ramp windows. See VIEWS.h.
 */
#include "VIEWS.h"

#include "FRAME.h"
#include "PAINT.h"
#include "SIM.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

// Shows the simulation's live sections in child windows of the frame and sends the mouse back to
// them. A timer in each window except the ramp compares versions, sizes and, for layers, a hash of
// the shown pixels, and asks for a repaint when something differs. Painting goes straight into the
// window system's buffer where that is possible, otherwise through the painter. Scroll positions
// count layer pixels and client sizes count screen pixels, with the zoom as the factor between
// them. The composite image is shared by the composite windows, so it has to be prepared before it
// is drawn or copied.
std::vector<uint32_t> g_comp;  // composite image, B,G,R,0
int g_compW, g_compH;
const int kMaxComposite = 8192;  // larger composite sizes are not drawn

// The bits equal the Windows MK_ mouse flags, so the left button with Ctrl held gives 1 | 8 = 9.
int KeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  int k = 0;
  if (b & Qt::LeftButton) k |= 1;
  if (b & Qt::RightButton) k |= 2;
  if (m & Qt::ShiftModifier) k |= 4;
  if (m & Qt::ControlModifier) k |= 8;
  if (b & Qt::MiddleButton) k |= 16;
  return k;
}

// Red sits in the low byte, the reverse of Qt's own packing: 0x00FF8000 becomes red 0, green 128,
// blue 255.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255)); }

// Follows the composite size of the current simulation. False when nothing can be drawn.
bool PrepareComposite() {
  // One field holds both sizes, the width in the low half and the height in the high half:
  // 0x00F00140 is 320 x 240. The unsigned cast keeps a large height from turning negative in the
  // shift.
  uint32_t cs = uint32_t(SIM_Read(0, SIM_COMPOSITESIZE));
  int w = int(cs & 0xFFFF), h = int(cs >> 16);
  // The value comes from the live section, so this bounds the allocation: 8192 x 8192 pixels
  // already take 256 MiB. A larger size is handled like an empty one, and the caller paints black.
  if (w > kMaxComposite || h > kMaxComposite) w = h = 0;
  // The image is reallocated only when the size changes. That can move the pixels, so a data
  // pointer taken earlier must not be used after this call.
  if (w != g_compW || h != g_compH || g_comp.size() != size_t(w) * size_t(h)) {
    g_comp.assign(size_t(w) * size_t(h), 0);
    g_compW = w, g_compH = h;
  }
  return w > 0 && h > 0;
}

}  // namespace

const char* VIEW_ClassName(VIEW_KIND kind) {
  switch (kind) {
    case VIEW_LAYER: return "Nuvel LCD";
    case VIEW_COMPOSITE: return "Nuvel LCD Composite";
    case VIEW_COLORS: return "Nuvel Colors";
    case VIEW_COLORS_RGB: return "Nuvel Colors RGB";
  }
  return "";
}

// Hands out the shared image without redrawing it: it holds whatever the last composite paint or
// copy left there, and both sizes are 0 before the first. The reference stays good, but the
// contents change with the next paint.
const std::vector<uint32_t>& ViewWindow::CompositeImage(int* w, int* h) {
  *w = g_compW, *h = g_compH;
  return g_comp;
}

ViewWindow::ViewWindow(Frame* frame, VIEW_KIND kind, int layer, bool virt) : frame_(frame), kind_(kind) {
  // A composite window belongs to no single layer and carries -1. Code that needs a real index,
  // such as the mouse write-back, turns the negative value into layer 0.
  data_.layer = kind == VIEW_COMPOSITE ? -1 : layer;
  data_.zoom = 1;
  data_.virt = virt ? 1 : 0;
  data_.orgX = SIM_Read(layer, SIM_ORGX);
  data_.orgY = SIM_Read(layer, SIM_ORGY);
  if (kind == VIEW_COMPOSITE) data_.alphaMode = SIM_AlphaMode();
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking the bar reports a new value when the slider is let go, not during the drag,
  // so a drag causes one repaint at its end.
  horizontalScrollBar()->setTracking(false);
  verticalScrollBar()->setTracking(false);
  viewport()->setMouseTracking(true);
  // Qt does not erase the viewport before a paint, so each paint routine must cover all the client
  // itself. That is why areas outside the picture are filled explicitly.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Window, kind == VIEW_LAYER || kind == VIEW_COMPOSITE ? Qt::black : palette().color(QPalette::Base));
  viewport()->setPalette(pal);
  viewport()->setAutoFillBackground(false);
  // The versions are recorded now so that the first timer tick compares against the state at
  // creation and not against unset values.
  if (kind == VIEW_COMPOSITE) {
    titleSize_ = QSize(SIM_Read(0, SIM_XSIZE), SIM_Read(0, SIM_YSIZE));
    for (int i = 0; i < SIM_MAX_LAYERS; ++i) data_.versions[i] = SIM_Read(i, SIM_PIXELVERSION);
  } else if (kind == VIEW_COLORS) {
    data_.versions[0] = SIM_Read(layer, SIM_PALETTEVERSION);
  }
  connect(&timer_, &QTimer::timeout, this, &ViewWindow::OnTimer);
  // The ramp does not depend on the simulation and needs no timer. The composite is checked every
  // 50 ms, layers and palettes every 20 ms.
  if (kind != VIEW_COLORS_RGB) timer_.start(kind == VIEW_COMPOSITE ? 50 : 20);
}

ViewWindow::~ViewWindow() {
  if (kind_ == VIEW_COMPOSITE && frame_) frame_->CompositeDestroyed();
}

// Null while the widget does not sit directly in an MDI child window. Callers test for that before
// they resize or activate anything.
QMdiSubWindow* ViewWindow::Sub() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

// Unzoomed size in layer pixels, from the sizes copied at set-up and not from the live header, so
// it agrees with the bounds used for pixel access. An idle layer gives 0 x 0; a composite window
// uses layer 0.
QSize ViewWindow::ContentSize() const {
  int layer = data_.layer < 0 ? 0 : data_.layer;
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->header) return QSize(0, 0);
  if (kind_ == VIEW_LAYER && data_.virt) return QSize(t->vxSize, t->vySize);
  return QSize(t->xSize, t->ySize);
}

// Client size at which the whole picture fits: a 320 x 240 layer at zoom 2 gives 640 x 480. The
// composite size is read from the header, not from the shared image, so it is known before the
// first paint.
QSize ViewWindow::FullClientSize() const {
  if (kind_ == VIEW_COLORS || kind_ == VIEW_COLORS_RGB) return size();
  QSize c = ContentSize();
  if (kind_ == VIEW_COMPOSITE) {
    int w, h;
    uint32_t cs = uint32_t(SIM_Read(0, SIM_COMPOSITESIZE));
    w = int(cs & 0xFFFF), h = int(cs >> 16);
    c = QSize(w, h);
  }
  return c * data_.zoom;
}

void ViewWindow::SetTitle() {
  int L = data_.layer;
  QString t;
  if (kind_ == VIEW_COMPOSITE) {
    t = QString::asprintf("Composite %d*%d", SIM_Read(0, SIM_XSIZE), SIM_Read(0, SIM_YSIZE));
  } else if (kind_ == VIEW_LAYER) {
    if (data_.virt)
      t = QString::asprintf("Virt.Layer #%d, %d*%d, %dbpp", L, SIM_Read(L, SIM_VXSIZE), SIM_Read(L, SIM_VYSIZE),
                            SIM_Read(L, SIM_BITSPERPIXEL));
    else
      t = QString::asprintf("Vis.Layer #%d, %d*%d, %dbpp @ %d,%d", L, SIM_Read(L, SIM_XSIZE), SIM_Read(L, SIM_YSIZE),
                            SIM_Read(L, SIM_BITSPERPIXEL), SIM_Read(L, SIM_ORGX), SIM_Read(L, SIM_ORGY));
    if (data_.zoom > 1) t += QString::asprintf(", %02d%%", 100 * data_.zoom);
  } else {
    t = QString::asprintf("Colors #%d", L);
  }
  // The titles are set only when the text differs, so calling this repeatedly costs no title bar
  // updates.
  if (windowTitle() != t) setWindowTitle(t);
  if (Sub() && Sub()->windowTitle() != t) Sub()->setWindowTitle(t);
}

void ViewWindow::SetZoom(int zoom, bool grid) {
  QMdiSubWindow* sub = Sub();
  // Leave the maximized state first, because the sizes worked out below are for a normal child
  // window.
  if (sub && sub->isMaximized()) sub->showNormal();
  data_.scrollX = data_.scrollY = 0;
  // The zoom must be stored before SetTitle and UpdateLimits run, since both read it. The limits
  // in turn must be raised before the resize, or the old maximum size would cut it off.
  data_.zoom = zoom;
  data_.grid = grid ? 1 : 0;
  SetTitle();
  UpdateLimits();
  if (sub) {
    QSize nc = frame_->ChildNonClient();
    QSize full = FullClientSize() + nc;
    QSize now = sub->size();
    // A zoom change can shrink the window to the picture but does not enlarge it. A 300 wide
    // window stays at 300 when the full width is 640, and becomes 200 when that is 200.
    QSize target(std::min(now.width(), full.width()), std::min(now.height(), full.height()));
    // Qt sends no resize event for a size the widget already has, so the step through a larger
    // size can provoke one. Where the maximum size cuts that step off, the direct AdjustScrollBars
    // call below still updates the bars.
    sub->resize(target + QSize(20, 20));
    sub->resize(target);
  }
  AdjustScrollBars();
  viewport()->update();
}

// Unlike SetZoom this may also enlarge the window, and it keeps the scroll position as far as
// AdjustScrollBars finds it in range. Maximized windows are left alone.
void ViewWindow::FitToSize() {
  QMdiSubWindow* sub = Sub();
  if (!sub || sub->isMaximized()) return;
  UpdateLimits();
  QSize target = FullClientSize() + frame_->ChildNonClient();
  sub->resize(target + QSize(20, 20));
  sub->resize(target);
  AdjustScrollBars();
}

void ViewWindow::UpdateLimits() {
  QMdiSubWindow* sub = Sub();
  if (!sub) return;
  // Starts out as an invalid size, which counts as empty. The ramp window sets no limit of its own
  // and therefore leaves at the check below.
  QSize lim;
  if (kind_ == VIEW_COLORS) {
    // PaintColors lays out 16 cells of 10 pixels after a margin of 2: 16 * 10 + 2 = 162 in both
    // directions.
    lim = QSize(162, 162);
  } else if (kind_ == VIEW_LAYER) {
    lim = ContentSize() * data_.zoom;
  } else if (kind_ == VIEW_COMPOSITE) {
    const SIM_LAYER* t = SIM_GetLayer(0);
    QSize comp = FullClientSize() / std::max(1, data_.zoom);
    // The larger of composite and layer 0's virtual size counts in each direction. With a 320 x
    // 240 composite, a 640 x 200 virtual size and zoom 2 the limit is 1280 x 480.
    lim = QSize(std::max(comp.width(), t->vxSize), std::max(comp.height(), t->vySize)) * data_.zoom;
  }
  if (lim.isEmpty()) return;  // nothing attached: keep the last limit
  // Comparing the widget's maximum as well notices when something else changed it, while an
  // unchanged limit costs nothing on each timer tick.
  if (lim == lastLimit_ && sub->maximumSize() == lastMaximum_) return;
  QSize outer = lim + frame_->ChildNonClient();
  if (sub->maximumSize() != outer) sub->setMaximumSize(outer);
  // The maximum is read back from the widget because Qt may bound the requested value. Remembering
  // the request instead could make the comparison above fail at every tick.
  lastLimit_ = lim, lastMaximum_ = sub->maximumSize();
}

void ViewWindow::AdjustScrollBars() {
  // Changing the bar policies can resize the viewport and changing ranges or values can scroll it.
  // Both lead back into this class, so the flag stops recursion here and keeps scrollContentsBy
  // from storing half-updated values.
  if (adjusting_ || (kind_ != VIEW_LAYER && kind_ != VIEW_COMPOSITE)) return;
  adjusting_ = true;
  QSize content = ContentSize();
  int z = data_.zoom;
  // The size of the whole widget, not of the viewport: a bar that appears shrinks the viewport,
  // and the decision must not depend on its own result.
  QSize client = size();
  bool showH = client.width() < content.width() * z;
  bool showV = client.height() < content.height() * z;
  setHorizontalScrollBarPolicy(showH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(showV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QSize vp = viewport()->size();
  int pageX = std::max(1, vp.width() / z), pageY = std::max(1, vp.height() / z);
  // Pulls the position back when the window grew past the end of the picture. With 320 columns,
  // zoom 2 and a viewport of 200, (200 + 1) / 2 = 100 columns fit, so a position of 250 becomes
  // 220.
  if (content.width() < data_.scrollX + (vp.width() + 1) / z)
    data_.scrollX = std::max(0, content.width() - (vp.width() + 1) / z);
  if (content.height() < data_.scrollY + (vp.height() + 1) / z)
    data_.scrollY = std::max(0, content.height() - (vp.height() + 1) / z);
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setRange(0, std::max(0, content.width() - pageX));
  h->setPageStep(pageX);
  h->setSingleStep(1);
  h->setValue(data_.scrollX);
  v->setRange(0, std::max(0, content.height() - pageY));
  v->setPageStep(pageY);
  v->setSingleStep(1);
  v->setValue(data_.scrollY);
  adjusting_ = false;
}

void ViewWindow::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  AdjustScrollBars();
}

// The shift passed in is ignored and the viewport is redrawn in full, because bar values count
// layer pixels and not client pixels.
void ViewWindow::scrollContentsBy(int, int) {
  if (adjusting_) return;
  data_.scrollX = horizontalScrollBar()->value();
  data_.scrollY = verticalScrollBar()->value();
  viewport()->update();
}

void ViewWindow::OnTimer() {
  if (!(Sub() && Sub()->isMaximized())) UpdateLimits();
  if (kind_ == VIEW_LAYER) {
    int ox = SIM_Read(data_.layer, SIM_ORGX), oy = SIM_Read(data_.layer, SIM_ORGY);
    // The title also follows the sizes of a simulation attached again.
    const SIM_LAYER* t = SIM_GetLayer(data_.layer);
    // All entries have pointer size, so the array has no padding and memcmp can compare the whole
    // set-up at once. The header address is included to notice a section mapped elsewhere with
    // equal sizes.
    const void* setup[] = {t->header, reinterpret_cast<const void*>(intptr_t(t->xSize)),
                           reinterpret_cast<const void*>(intptr_t(t->ySize)),
                           reinterpret_cast<const void*>(intptr_t(t->vxSize)),
                           reinterpret_cast<const void*>(intptr_t(t->vySize)),
                           reinterpret_cast<const void*>(intptr_t(t->bitsPerPixel))};
    bool newSetup = std::memcmp(setup, titleSetup_, sizeof setup) != 0;
    // The picture changes only with the pixels, the palette, the origin or the set-up (the
    // window's own changes repaint it where they happen); once a second it is repainted anyway.
    // Pixels and palette entries written without a new version are found by the hash of what
    // the window shows, taken at every tick when nothing else says that the picture changed.
    int32_t pv = SIM_Read(data_.layer, SIM_PIXELVERSION), qv = SIM_Read(data_.layer, SIM_PALETTEVERSION);
    // The tick counter stands last on purpose: it advances only when nothing before it reports a
    // change, and every repaint request resets it. An idle layer is repainted at each tick, which
    // paints it black.
    bool changed = !t->header || newSetup || pv != shownPixelVersion_ || qv != shownPaletteVersion_ ||
                   ox != data_.orgX || oy != data_.orgY || ++ticksUnpainted_ >= kRepaintTicks;
    // Hashing reads the shown pixels, so it is left out for hidden windows and when a repaint is
    // due anyway. Until a full paint has stored a hash, the window keeps repainting.
    if (!changed && isVisible()) changed = !hashKnown_ || PAINT_ShownHash(data_.layer, ShownRect()) != shownHash_;
    if (changed) {
      viewport()->update();
      shownPixelVersion_ = pv, shownPaletteVersion_ = qv, ticksUnpainted_ = 0;
    }
    if (ox != data_.orgX || oy != data_.orgY || newSetup) {
      data_.orgX = ox, data_.orgY = oy;
      std::memcpy(titleSetup_, setup, sizeof setup);
      SetTitle();
    }
    MouseReadout();
  } else if (kind_ == VIEW_COMPOSITE) {
    bool changed = false;
    for (int i = 0; i < SIM_GetLayerCount(); ++i) {
      int32_t v = SIM_Read(i, SIM_PIXELVERSION);
      if (v != data_.versions[i]) data_.versions[i] = v, changed = true;
    }
    if (changed) viewport()->update();
    QSize shown(SIM_Read(0, SIM_XSIZE), SIM_Read(0, SIM_YSIZE));
    // A size of 0 x 0 is what a detached simulation reads as. It is skipped, so the title keeps
    // the last real size.
    if (shown != titleSize_ && shown != QSize(0, 0)) {
      if (titleSize_ != QSize(-1, -1)) SetTitle();
      titleSize_ = shown;
    }
  } else if (kind_ == VIEW_COLORS) {
    int32_t v = SIM_Read(data_.layer, SIM_PALETTEVERSION);
    if (v != data_.versions[0]) {
      data_.versions[0] = v;
      viewport()->update();
    }
  }
}

// The colour shown at a client point of this window (what the screen shows there unless
// another window covers it).
uint32_t ViewWindow::ColorAtClient(int px, int py) {
  // The point is in client pixels. At zoom 10 and scroll position 4, px = 25 falls on column 4 +
  // 25 / 10 = 6. Points outside the client give 0.
  if (px < 0 || py < 0 || px >= viewport()->width() || py >= viewport()->height()) return 0;
  uint32_t c = 0;
  // A one-pixel picture of the point: the scroll position moved to the point.
  PAINT_LayerPicture(data_.layer, data_.virt != 0, data_.scrollX + px / data_.zoom, data_.scrollY + py / data_.zoom,
                     1, &c, 1, 1, 1);
  // Grid lines replace the first pixel row and column of each block except at the client's own
  // left and top edge, so at zoom 10 px = 20 is on a line and px = 0 is not.
  if (data_.grid && ((px > 0 && px % data_.zoom == 0) || (py > 0 && py % data_.zoom == 0))) {
    QColor g = FromColorRef(frame_->Settings().gridColor);
    c = 0xFF000000u | uint32_t(g.red()) << 16 | uint32_t(g.green()) << 8 | uint32_t(g.blue());
  }
  return c & 0xFFFFFF;  // R,G,B in bits 16..23, 8..15, 0..7
}

void ViewWindow::MouseReadout() {
  int x, y, keys;
  SIM_GetMouse(data_.layer, &x, &y, &keys);
  uint32_t color = ColorAtClient(x, y);
  int L = std::clamp(data_.layer, 0, SIM_MAX_LAYERS - 1);
  // The last position is kept in the frame per layer, so of two windows on one layer the first to
  // tick reports a move. The other reports only if the colour it sees differs from its own last
  // one.
  if (x != frame_->lastMouse[L][0] || y != frame_->lastMouse[L][1] || color != lastColor_) {
    frame_->lastMouse[L][0] = x, frame_->lastMouse[L][1] = y;
    QString text;
    if (x == -1 && y == -1)
      text = "Mouse moved out";
    else
      text = QString::asprintf("WM_MOUSEMOVE (x=%d, y=%d, BGR=%02X %02X %02X)", x, y, color & 255, color >> 8 & 255,
                               color >> 16 & 255) + ((keys & 1) ? " Pressed" : "");
    frame_->ShowMouseText(text);
  }
  lastColor_ = color;
}

void ViewWindow::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  if (kind_ == VIEW_COLORS) return PaintColors(p);
  if (kind_ == VIEW_COLORS_RGB) return PaintRamp(p);
  // Subtracting the exposed region from the client leaves nothing exactly when the event covers
  // all of it.
  PaintPicture(p, (QRegion(viewport()->rect()) - e->region()).isEmpty());
}

PAINT_AREA ViewWindow::ShownRect() const {
  return PAINT_ShownRect(data_.layer, data_.virt != 0, data_.scrollX, data_.scrollY, data_.zoom, viewport()->width(),
                         viewport()->height());
}

// whole: the paint covers the client, so what it shows becomes the hash to compare against.
void ViewWindow::PaintPicture(QPainter& p, bool whole) {
  const int W = viewport()->width(), H = viewport()->height();
  if (W <= 0 || H <= 0) return;
  const int z = data_.zoom;
  int areaW = 0, areaH = 0;
  if (kind_ == VIEW_LAYER) {
    const SIM_LAYER* t = SIM_GetLayer(data_.layer);
    if (!t || !t->header) {
      p.fillRect(0, 0, W, H, Qt::black);
      return;
    }
    PAINT_FillBitmapHeader(data_.layer);
    PAINT_AREA a = PAINT_ShownArea(data_.layer, data_.virt != 0);
    areaW = a.w, areaH = a.h;
    if (PaintDirect(p, areaW, areaH)) return;  // the whole client, with the hash
    // Deeper than 8 bits: the section's rows are a 32-bit top-down picture. They are drawn
    // straight from the section, each pixel as a zoom x zoom block, only where the client
    // shows them; the clip of the paint event limits the work to what was invalidated.
    if (t->bitsPerPixel > 8) {
      // Rounds up so that a partly visible block is drawn too: 205 client pixels at zoom 10 need
      // (205 + 9) / 10 = 21 columns. The rest of the area beyond the scroll position is the other
      // bound.
      int cols = std::min(a.w - data_.scrollX, (W + z - 1) / z), rows = std::min(a.h - data_.scrollY, (H + z - 1) / z);
      QRect shown(a.x + data_.scrollX, a.y + data_.scrollY, std::max(0, cols), std::max(0, rows));
      // The shown area may reach past the buffer. Without this cut the image below would point at
      // memory outside the rows checked at set-up.
      QRect inside = shown.intersected(QRect(0, 0, t->vxSize, t->vySize));
      // Moves the remaining part to its place in the client. If shown starts at x = -5 and the
      // zoom is 2, the target starts at x = 10 and the ten columns before it turn black.
      QRect target((inside.x() - shown.x()) * z, (inside.y() - shown.y()) * z, inside.width() * z, inside.height() * z);
      QRegion black(0, 0, W, H);
      if (!inside.isEmpty()) {
        black -= QRegion(target);
        // Wraps the section's memory without copying, so the image must not outlive the mapping.
        // The section's stride leads from row to row even though only part of each row is used.
        QImage img(t->pixels + size_t(inside.y()) * t->stride + 4 * size_t(inside.x()), inside.width(),
                   inside.height(), qsizetype(t->stride), QImage::Format_RGB32);
        // Pixels are to be copied, not blended, and smoothing would blur the edges of the zoomed
        // blocks.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (z == 1)
          p.drawImage(target.topLeft(), img);
        else
          p.drawImage(target, img);
      }
      for (const QRect& r : black) p.fillRect(r, Qt::black);
      // This path does not go through Render, which would deliver the hash with the picture, so it
      // is taken separately. After a partial paint the old hash stays, because the rest of the
      // client may still show older pixels.
      if (whole) shownHash_ = PAINT_ShownHash(data_.layer, ShownRect()), hashKnown_ = true;
      if (data_.grid) {
        QColor g = FromColorRef(frame_->Settings().gridColor);
        // Lines end with the picture: 320 columns at scroll position 300 and zoom 10 leave 200
        // client pixels for the grid.
        int limitW = std::min(W, (areaW - data_.scrollX) * z), limitH = std::min(H, (areaH - data_.scrollY) * z);
        for (int x = z; x < limitW; x += z) p.fillRect(x, 0, 1, limitH, g);
        for (int y = z; y < limitH; y += z) p.fillRect(0, y, limitW, 1, g);
      }
      return;
    }
  } else {
    if (!SIM_GetLayer(0)->header || !PrepareComposite()) {
      p.fillRect(0, 0, W, H, Qt::black);
      return;
    }
    PAINT_Composite(g_comp.data(), g_compW, g_compH);
    areaW = g_compW, areaH = g_compH;
    if (PaintDirect(p, areaW, areaH)) return;
  }
  if (buffer_.size() != QSize(W, H)) buffer_ = QImage(W, H, QImage::Format_RGB32);
  auto* dst = reinterpret_cast<uint32_t*>(buffer_.bits());
  // Counted in pixels, not bytes, because the rows are addressed through a 32-bit pointer.
  size_t stride = size_t(buffer_.bytesPerLine()) / 4;
  uint64_t hash = 0;
  Render(dst, W, H, stride, areaW, areaH, &hash);
  if (kind_ == VIEW_LAYER && whole) shownHash_ = hash, hashKnown_ = true;
  p.drawImage(0, 0, buffer_);
}

// The picture of W x H client pixels at zoom and scroll position, with the grid, into dst.
void ViewWindow::Render(uint32_t* dst, int W, int H, size_t stride, int areaW, int areaH, uint64_t* pHash) {
  const int z = data_.zoom;
  // Only the layer branch fills the hash, and it does so before the grid is drawn. The timer's
  // comparison therefore concerns the layer's pixels alone; composite windows go by versions.
  if (kind_ == VIEW_LAYER)
    PAINT_LayerPicture(data_.layer, data_.virt != 0, data_.scrollX, data_.scrollY, z, dst, W, H, stride, pHash);
  else
    PAINT_CompositePicture(g_comp.data(), g_compW, g_compH, data_.scrollX, data_.scrollY, z, dst, W, H, stride);
  if (data_.grid) {
    QColor g = FromColorRef(frame_->Settings().gridColor);
    uint32_t gc = 0xFF000000u | uint32_t(g.red()) << 16 | uint32_t(g.green()) << 8 | uint32_t(g.blue());
    PAINT_Grid(dst, W, H, stride, z, (areaW - data_.scrollX) * z, (areaH - data_.scrollY) * z, gc);
  }
}

// Renders the whole client straight into the window system's buffer, as a device-independent
// bitmap is set to a device: no intermediate picture. Only when that buffer is a plain 32-bit
// image, the painter only translates, and the whole client is to be painted (nothing covers
// it); false otherwise, and the caller paints through the painter.
bool ViewWindow::PaintDirect(QPainter& p, int areaW, int areaH) {
  QPaintEngine* e = p.paintEngine();
  if (!e || e->type() != QPaintEngine::Raster || !e->paintDevice() || e->paintDevice()->devType() != QInternal::Image)
    return false;
  auto* img = static_cast<QImage*>(e->paintDevice());
  QImage::Format f = img->format();
  // With another pixel ratio one client pixel would not be one buffer pixel, and W x H would cover
  // the wrong area. The same holds for scaled or fractionally shifted painters below.
  if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
      img->devicePixelRatio() != 1.0)
    return false;
  QTransform tr = p.deviceTransform();
  if (tr.type() > QTransform::TxTranslate || tr.dx() != int(tr.dx()) || tr.dy() != int(tr.dy())) return false;
  const int W = viewport()->width(), H = viewport()->height();
  QRect client(int(tr.dx()), int(tr.dy()), W, H);
  // Writing to the buffer bypasses the painter's clipping. Unless one clip rectangle contains the
  // whole client, the write could overwrite another window on top or areas not due for painting.
  QRegion clip = e->systemClip();
  if (!img->rect().contains(client) || clip.isEmpty() || clip.rectCount() != 1 || !clip.boundingRect().contains(client))
    return false;
  size_t stride = size_t(img->bytesPerLine()) / 4;
  auto* dst = reinterpret_cast<uint32_t*>(img->bits()) + size_t(client.y()) * stride + size_t(client.x());
  uint64_t hash = 0;
  Render(dst, W, H, stride, areaW, areaH, &hash);
  // The conditions above ensure that the whole client was drawn, so the hash holds without asking
  // whether the event covered it.
  if (kind_ == VIEW_LAYER) shownHash_ = hash, hashKnown_ = true;
  return true;
}

void ViewWindow::PaintColors(QPainter& p) {
  p.fillRect(rect(), palette().color(QPalette::Base));
  int n = SIM_Read(data_.layer, SIM_NUMCOLORS);
  // The count comes from the live header, while the palette has 256 entries; a negative count
  // draws nothing.
  n = std::clamp(n, 0, 256);
  p.setPen(QPen(Qt::black, 0));
  for (int i = 0; i < n; ++i) {
    // Sixteen cells to a row, 10 pixels apart: entry 37 is column 5 of row 2, at x = 52, y = 22.
    int x = (i % 16) * 10 + 2, y = (i / 16) * 10 + 2;
    p.setBrush(FromColorRef(SIM_GetPaletteColor(i, data_.layer)));
    p.drawRect(x, y, 7, 7);  // 8 x 8 pixels including the outline
  }
}

void ViewWindow::PaintRamp(QPainter& p) {
  uint16_t ramp[16 * 32];
  PAINT_ColorRamp(ramp);
  QImage img(32, 16, QImage::Format_RGB32);
  for (int row = 0; row < 16; ++row)
    for (int k = 0; k < 32; ++k) {
      uint16_t v = ramp[row * 32 + k];
      // Widens 5 bits to 8 by repeating the top bits below, so the full range is reached: 31 gives
      // 248 | 7 = 255 and 16 gives 128 | 4 = 132.
      auto c8 = [](int c5) { return (c5 << 3) | (c5 >> 2); };
      // Row 0 of the ramp goes to the bottom of the image, as in a bottom-up bitmap.
      img.setPixel(k, 15 - row, qRgb(c8(v >> 10 & 31), c8(v >> 5 & 31), c8(v & 31)));
    }
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(viewport()->rect(), img);
}

bool ViewWindow::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Leave && (kind_ == VIEW_LAYER || kind_ == VIEW_COMPOSITE)) MouseOut();
  return QAbstractScrollArea::viewportEvent(e);
}

void ViewWindow::MouseOut() {
  outside_ = true;
  if (viewport()->mouseGrabber() == viewport()) viewport()->releaseMouse();
  // The position -1, -1 without keys is the mark for a mouse outside, which MouseReadout turns
  // into its own text.
  SIM_SetMouse(-1, -1, 0, data_.layer < 0 ? 0 : data_.layer);
}

void ViewWindow::HandleMouse(const QPoint& pos, const QPointF& global, int keys) {
  if (kind_ != VIEW_LAYER && kind_ != VIEW_COMPOSITE) return;
  QWidget* top = QApplication::widgetAt(global.toPoint());
  // While a button is held Qt keeps sending moves to this window even when another widget lies
  // under the pointer. Such moves count as having left, as do positions outside the viewport.
  bool covered = top && top != viewport() && !viewport()->isAncestorOf(top);
  if (!viewport()->rect().contains(pos) || covered) {
    MouseOut();
    return;
  }
  outside_ = false;
  int z = data_.zoom;
  // From client to layer pixels: at zoom 10 and scroll position 4, x = 25 becomes 2 + 4 = 6. 64
  // bits leave room for the subtraction of any origin below.
  int64_t x = pos.x() / z + data_.scrollX, y = pos.y() / z + data_.scrollY;
  // The virtual window shows the whole buffer, but the section expects positions relative to the
  // visible screen: buffer column 6 with an origin of 2 is written as 4.
  if (kind_ == VIEW_LAYER && data_.virt) {
    x -= SIM_Read(data_.layer, SIM_ORGX);
    y -= SIM_Read(data_.layer, SIM_ORGY);
  }
  // an origin far out gives positions past 32 bits: they stay at the ends of the range
  auto clamp32 = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  SIM_SetMouse(clamp32(x), clamp32(y), keys, data_.layer < 0 ? 0 : data_.layer);
}

void ViewWindow::mouseMoveEvent(QMouseEvent* e) {
  HandleMouse(e->position().toPoint(), e->globalPosition(), KeyFlags(e->buttons(), e->modifiers()));
}

void ViewWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    if (Sub() && Sub()->mdiArea()) Sub()->mdiArea()->setActiveSubWindow(Sub());
    HandleMouse(e->position().toPoint(), e->globalPosition(), KeyFlags(e->buttons(), e->modifiers()));
  } else if (e->button() == Qt::RightButton && (kind_ == VIEW_COMPOSITE || (kind_ == VIEW_LAYER && SIM_IsValid()))) {
    if (Sub() && Sub()->mdiArea()) Sub()->mdiArea()->setActiveSubWindow(Sub());
    // The menu opens 10 pixels up and left of the pointer but not beyond the client's edge: a
    // click at (4, 50) gives (0, 40).
    QPoint at(std::max(0, e->position().toPoint().x() - 10), std::max(0, e->position().toPoint().y() - 10));
    frame_->UpdateMenus();
    frame_->ContextMenu()->popup(viewport()->mapToGlobal(at));
  }
}

void ViewWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (Sub() && Sub()->mdiArea()) Sub()->mdiArea()->setActiveSubWindow(Sub());
  // In a release event Qt no longer lists the released button, so the keys written here have the
  // left flag cleared and the simulation sees the release.
  HandleMouse(e->position().toPoint(), e->globalPosition(), KeyFlags(e->buttons(), e->modifiers()));
}

bool ViewWindow::CopyToClipboard() {
  if (kind_ != VIEW_LAYER && kind_ != VIEW_COMPOSITE) return false;
  std::vector<uint8_t> dib;
  // The shared image may be old or have another size, so it is composed afresh before it is
  // copied.
  if (kind_ == VIEW_COMPOSITE && PrepareComposite()) PAINT_Composite(g_comp.data(), g_compW, g_compH);
  if (!PAINT_CopyDib(kind_ == VIEW_COMPOSITE ? -1 : data_.layer, data_.virt != 0, g_comp.data(), g_compW, g_compH,
                     &dib))
    return false;
  auto* mime = new QMimeData;
  QByteArray block(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
  mime->setData("image/x-win-dib", block);
  // The same picture as a BMP file for programs that want one.
  QByteArray file(14, 0);
  uint32_t total = uint32_t(14 + dib.size());
  uint32_t palette = 0;
  // Offset 32 of the 40-byte bitmap header holds the number of palette entries. The pixels follow
  // the palette, so 256 entries put them at 14 + 40 + 4 * 256 = 1078.
  std::memcpy(&palette, dib.data() + 32, 4);
  uint32_t offset = 14 + 40 + 4 * palette;
  file[0] = 'B', file[1] = 'M';
  std::memcpy(file.data() + 2, &total, 4);
  std::memcpy(file.data() + 10, &offset, 4);
  mime->setData("image/bmp", file + block);
  // The clipboard takes ownership of the mime object, so it must not be deleted here.
  QApplication::clipboard()->setMimeData(mime);
  return true;
}
