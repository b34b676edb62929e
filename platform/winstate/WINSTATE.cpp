/*
 * WINSTATE: window geometry and splitter states in the settings, fitted to the screen.
 * See WINSTATE.h for the guarantees.
 */
#include "WINSTATE.h"

#include "REG.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace {

const char kGeometryValue[] = "WindowGeometry";
const char kTag[4] = {'N', 'W', 'S', '1'};
const size_t kRecordLen = 24;  // tag, x, y, width, height, flags (int32 little-endian each)
const uint32_t kFlagMaximized = 1;

struct Record {
  QRect rect;  // top-left: the frame's position; size: the client area
  bool maximized = false;
};

void PutLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t GetLE32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadRecord(REG_KEY* key, Record* out) {
  unsigned char buf[64];
  size_t len = 0;
  if (!REG_QueryBinary(key, kGeometryValue, buf, sizeof buf, &len)) return false;
  if (len != kRecordLen || std::memcmp(buf, kTag, 4) != 0) return false;
  int32_t v[5];
  for (int i = 0; i < 5; i++) v[i] = static_cast<int32_t>(GetLE32(buf + 4 + 4 * i));
  // Sizes beyond any screen are as foreign as a wrong tag.
  if (v[2] <= 0 || v[3] <= 0 || v[2] > 100000 || v[3] > 100000) return false;
  if (v[0] < -100000 || v[0] > 100000 || v[1] < -100000 || v[1] > 100000) return false;
  out->rect = QRect(v[0], v[1], v[2], v[3]);
  out->maximized = (static_cast<uint32_t>(v[4]) & kFlagMaximized) != 0;
  return true;
}

// The frame around the client area: the real one once the window manager has framed the
// window, else room for a typical title bar and border (none where there is no window manager
// at all, as on the offscreen platform).
QMargins FrameMargins(const QWidget* window) {
  if (window->isVisible()) {
    QRect f = window->frameGeometry(), g = window->geometry();
    QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (!m.isNull()) return m;
  }
  QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return QMargins();
  return QMargins(4, 32, 4, 4);
}

QScreen* ScreenOf(const QWidget* window) {
  QScreen* s = window->screen();
  return s ? s : QGuiApplication::primaryScreen();
}

QSize FitTo(const QRect& avail, const QMargins& m, QSize wanted) {
  QSize room(avail.width() - m.left() - m.right(), avail.height() - m.top() - m.bottom());
  return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

// Moves the frame (top-left `pos`, client size `size`) into `avail`.
QPoint KeepInside(const QRect& avail, const QMargins& m, QPoint pos, QSize size) {
  int fw = size.width() + m.left() + m.right(), fh = size.height() + m.top() + m.bottom();
  int x = qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() + 1 - fw));
  int y = qBound(avail.top(), pos.y(), qMax(avail.top(), avail.bottom() + 1 - fh));
  return QPoint(x, y);
}

QPoint Centred(const QRect& avail, const QMargins& m, QSize size) {
  int fw = size.width() + m.left() + m.right(), fh = size.height() + m.top() + m.bottom();
  return QPoint(avail.left() + qMax(0, (avail.width() - fw) / 2), avail.top() + qMax(0, (avail.height() - fh) / 2));
}

// The screen whose available area holds the stored frame's title bar, or none.
QScreen* ScreenHolding(const QRect& r, const QMargins& m) {
  QPoint title(r.left() + (r.width() + m.left() + m.right()) / 2, r.top() + qMax(1, m.top() / 2));
  for (QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().contains(title)) return s;
  return nullptr;
}

void SetSize(QWidget* w, QSize size) {
  // A top-level's layout may ask for more than the screen: the screen wins.
  QSize min = w->minimumSize();
  if (min.width() > size.width() || min.height() > size.height())
    w->setMinimumSize(min.boundedTo(size));
  w->resize(size);
}

// Once the window manager has framed the shown window, its real frame is known: pull a frame
// that sticks out back into the screen. Runs a few times just after the first show, then
// removes itself.
class FrameCheck : public QObject {
 public:
  // `centre`: the window was centred on an assumed frame; centre it again on the real one.
  FrameCheck(QWidget* w, bool centre) : QObject(w), m_window(w), m_centre(centre), m_assumed(FrameMargins(w)) {
    w->installEventFilter(this);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == m_window && e->type() == QEvent::Show && !m_started) {
      m_started = true;
      for (int ms : {0, 100, 400}) QTimer::singleShot(ms, this, [this] { Check(); });
      QTimer::singleShot(450, this, [this] { deleteLater(); });
    }
    return false;
  }

 private:
  void Check() {
    QWidget* w = m_window;
    if (!w || !w->isVisible() || w->isMaximized() || w->isFullScreen()) return;
    QScreen* s = ScreenOf(w);
    if (!s) return;
    QRect avail = s->availableGeometry();
    QMargins m = FrameMargins(w);
    QSize size = FitTo(avail, m, w->size());
    if (size != w->size()) SetSize(w, size);
    QPoint pos = KeepInside(avail, m, w->pos(), size);
    if (m_centre && m != m_assumed) {
      pos = Centred(avail, m, size);
      m_assumed = m;
    }
    if (pos != w->pos()) w->move(pos);
  }

  QPointer<QWidget> m_window;
  bool m_centre;
  QMargins m_assumed;
  bool m_started = false;
};

}  // namespace

QSize WINSTATE_Fit(const QWidget* window, QSize wanted) {
  QScreen* s = ScreenOf(window);
  if (!s) return wanted;
  return FitTo(s->availableGeometry(), FrameMargins(window), wanted);
}

void WINSTATE_Centre(QWidget* window) {
  QScreen* s = ScreenOf(window);
  if (!s) return;
  window->move(Centred(s->availableGeometry(), FrameMargins(window), window->size()));
}

void WINSTATE_Restore(QWidget* window, const char* keyPath, QSize preferred, const QList<QSplitter*>& splitters) {
  Record rec;
  bool stored = false, centred = false;
  REG_KEY* key = REG_CreateKey(keyPath);
  if (key) stored = ReadRecord(key, &rec);

  QMargins m = FrameMargins(window);
  QScreen* screen = stored ? ScreenHolding(rec.rect, m) : nullptr;
  if (screen) {
    QRect avail = screen->availableGeometry();
    QSize size = FitTo(avail, m, rec.rect.size());
    if (window->windowHandle()) window->windowHandle()->setScreen(screen);
    SetSize(window, size);
    window->move(KeepInside(avail, m, rec.rect.topLeft(), size));
  } else {
    screen = ScreenOf(window);
    if (screen) {
      QRect avail = screen->availableGeometry();
      QSize size = FitTo(avail, m, preferred);
      SetSize(window, size);
      window->move(Centred(avail, m, size));
      centred = true;
    } else {
      window->resize(preferred);
    }
  }
  if (key) {
    for (int i = 0; i < splitters.size(); i++) {
      if (!splitters[i]) continue;
      char name[32];
      std::snprintf(name, sizeof name, "Splitter%d", i);
      QByteArray state(4096, '\0');
      size_t len = 0;
      if (REG_QueryBinary(key, name, state.data(), state.size(), &len)) {
        state.truncate(static_cast<int>(len));
        splitters[i]->restoreState(state);  // checks its own marker and version
      }
    }
    REG_CloseKey(key);
  }
  if (screen && stored && rec.maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
  new FrameCheck(window, centred);
}

void WINSTATE_Save(const QWidget* window, const char* keyPath, const QList<QSplitter*>& splitters) {
  REG_KEY* key = REG_CreateKey(keyPath);
  if (!key) return;
  bool maximized = window->isMaximized() || window->isFullScreen();
  QRect r;
  if (maximized) {
    QRect n = window->normalGeometry();
    QMargins m = FrameMargins(window);
    r = QRect(n.left() - m.left(), n.top() - m.top(), n.width(), n.height());
  } else {
    r = QRect(window->pos(), window->size());
  }
  if (r.width() > 0 && r.height() > 0) {
    unsigned char buf[kRecordLen];
    std::memcpy(buf, kTag, 4);
    PutLE32(buf + 4, static_cast<uint32_t>(r.x()));
    PutLE32(buf + 8, static_cast<uint32_t>(r.y()));
    PutLE32(buf + 12, static_cast<uint32_t>(r.width()));
    PutLE32(buf + 16, static_cast<uint32_t>(r.height()));
    PutLE32(buf + 20, maximized ? kFlagMaximized : 0);
    REG_SetBinary(key, kGeometryValue, buf, sizeof buf);
  }
  for (int i = 0; i < splitters.size(); i++) {
    if (!splitters[i]) continue;
    char name[32];
    std::snprintf(name, sizeof name, "Splitter%d", i);
    QByteArray state = splitters[i]->saveState();
    REG_SetBinary(key, name, state.constData(), static_cast<size_t>(state.size()));
  }
  REG_CloseKey(key);
}
