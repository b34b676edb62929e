/*
 * ShowImage: zoomed image view. The picture is converted once per image; a paint maps its
 * exposed rectangle back to the source pixels it covers and draws just those, scaled with
 * nearest-neighbour sampling, so the cost of a repaint follows the window, not the image.
 */
#include "ShowImage.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

static QRgb _Premultiplied(COLOR c, unsigned Alpha) {
  return qPremultiply(qRgba(int(COLOR_R(c)), int(COLOR_G(c)), int(COLOR_B(c)), int(Alpha)));
}

QImage SHOW_ToQImage(const IMAGE_DATA* pImage) {
  if (!pImage) return QImage();
  QImage Img(pImage->xSize, pImage->ySize, QImage::Format_ARGB32_Premultiplied);
  if (Img.isNull()) return Img;
  const bool Alpha = pImage->HasAlpha != 0;
  if (pImage->NumColors) {
    QRgb aLut[256];
    for (unsigned i = 0; i < 256; i++) {
      COLOR c = IMAGE_GetPalEntry(pImage, i < pImage->NumColors ? i : 0);
      unsigned a = Alpha ? 255 - COLOR_T(c) : 255;
      if (i == 0 && pImage->HasTrans) a = 0;
      aLut[i] = _Premultiplied(c, a);
    }
    for (int y = 0; y < pImage->ySize; y++) {
      const uint8_t* s = IMAGE_GetRow(pImage, y);
      QRgb* d = reinterpret_cast<QRgb*>(Img.scanLine(y));
      for (int x = 0; x < pImage->xSize; x++) d[x] = aLut[s[x]];
    }
  } else {
    for (int y = 0; y < pImage->ySize; y++) {
      const uint8_t* s = IMAGE_GetRow(pImage, y);
      QRgb* d = reinterpret_cast<QRgb*>(Img.scanLine(y));
      for (int x = 0; x < pImage->xSize; x++, s += 4) {
        unsigned a = Alpha ? 255u - s[3] : 255u;
        d[x] = qPremultiply(qRgba(s[2], s[1], s[0], int(a)));
      }
    }
  }
  return Img;
}

/* Tile patterns: 8-pixel squares of light grey and white; the second pattern is the first
   with the squares exchanged. */
static QImage _MakeTile(int Phase) {
  QImage t(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      bool Dark = (((x >> 3) ^ (y >> 3)) & 1) != Phase;
      t.setPixel(x, y, Dark ? qRgb(0xC0, 0xC0, 0xC0) : qRgb(0xFF, 0xFF, 0xFF));
    }
  return t;
}

ShowImage::ShowImage(QWidget* pParent) : QAbstractScrollArea(pParent) {
  _aTile[0] = _MakeTile(0);
  _aTile[1] = _MakeTile(1);
  _pInfo = new QLabel;
  _pInfo->setObjectName("info");
  _pInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  _pInfo->setMargin(8);
  _pInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _pInfo->setMinimumWidth(_pInfo->fontMetrics().horizontalAdvance("Yes, Color: 0xFFFFFF") + 32);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::NoFrame);
  connect(&_Timer, &QTimer::timeout, this, [this] { _OnTick(); });
  _Timer.start(500);
  _UpdateInfo();
}

ShowImage::~ShowImage() {
  if (_pInfo && !_pInfo->parent()) delete _pInfo;  // nobody placed the panel
}

QWidget* ShowImage::InfoPanel() const { return _pInfo; }

/* The zoom ladder: 1000 * 2^(k/6) thousandths between the limits, and the limits. */
static const std::vector<int>& _Ladder(void) {
  static const std::vector<int> v = [] {
    std::vector<int> l = {ShowImage::ZOOM_MIN};
    for (int k = -30; k <= 30; k++) {
      int z = int(std::lround(1000.0 * std::pow(2.0, k / 6.0)));
      if (z > ShowImage::ZOOM_MIN && z < ShowImage::ZOOM_MAX) l.push_back(z);
    }
    l.push_back(ShowImage::ZOOM_MAX);
    return l;
  }();
  return v;
}

int ShowImage::NextZoom(int Zoom, int Direction) {
  const std::vector<int>& l = _Ladder();
  if (Direction > 0) {
    auto it = std::upper_bound(l.begin(), l.end(), Zoom);
    return it == l.end() ? int(ZOOM_MAX) : *it;
  }
  auto it = std::lower_bound(l.begin(), l.end(), Zoom);
  return it == l.begin() ? int(ZOOM_MIN) : *(it - 1);
}

void ShowImage::StepZoom(int Direction) { SetZoom(NextZoom(_Zoom, Direction)); }

void ShowImage::wheelEvent(QWheelEvent* pEvent) {
  if (!(pEvent->modifiers() & Qt::ControlModifier)) {
    _WheelRest = 0;
    QAbstractScrollArea::wheelEvent(pEvent);
    return;
  }
  pEvent->accept();
  if (!_HasImage) return;
  /* One step per notch (120); touchpads send smaller parts that add up. */
  _WheelRest += pEvent->angleDelta().y();
  int z = _Zoom;
  for (; _WheelRest >= 120; _WheelRest -= 120) z = NextZoom(z, 1);
  for (; _WheelRest <= -120; _WheelRest += 120) z = NextZoom(z, -1);
  SetZoom(z, pEvent->position());
}

void ShowImage::SetImage(const IMAGE_DATA* pImage) {
  _HasImage = pImage != nullptr;
  _Picture = SHOW_ToQImage(pImage);
  _Translucent = false;
  for (int y = 0; y < _Picture.height() && !_Translucent; y++) {
    const QRgb* s = reinterpret_cast<const QRgb*>(_Picture.constScanLine(y));
    for (int x = 0; x < _Picture.width(); x++)
      if (qAlpha(s[x]) != 255) {
        _Translucent = true;
        break;
      }
  }
  if (pImage) {
    _sResolution = QString("%1 * %2").arg(pImage->xSize).arg(pImage->ySize);
    _sColors = pImage->NumColors ? QString::number(pImage->NumColors) : QString(pImage->HasAlpha ? "ARGB" : "RGB");
    _sTrans = pImage->HasTrans && pImage->NumColors
                  ? "Yes, Color: 0x" + QString::number(IMAGE_GetPalEntry(pImage, 0) & 0xFFFFFF, 16).rightJustified(6, '0').toUpper()
                  : QString("-");
  }
  _UpdateScrollBars();
  _UpdateInfo();
  viewport()->update();
}

void ShowImage::SetZoom(int Zoom) { SetZoom(Zoom, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0)); }

void ShowImage::SetZoom(int Zoom, QPointF Anchor) {
  Zoom = std::clamp(Zoom, int(ZOOM_MIN), int(ZOOM_MAX));
  if (Zoom == _Zoom) return;
  /* The image point under the anchor, in source pixels, stays under it. */
  const double ax = Anchor.x(), ay = Anchor.y();
  const double sx = (horizontalScrollBar()->value() + ax) * 1000.0 / _Zoom;
  const double sy = (verticalScrollBar()->value() + ay) * 1000.0 / _Zoom;
  _Zoom = Zoom;
  _UpdateScrollBars();
  horizontalScrollBar()->setValue(int(std::lround(sx * Zoom / 1000.0 - ax)));
  verticalScrollBar()->setValue(int(std::lround(sy * Zoom / 1000.0 - ay)));
  _UpdateInfo();
  viewport()->update();
}

void ShowImage::SetViewOption(uint32_t ViewOption, uint32_t BkColor) {
  _ViewOption = ViewOption;
  _BkColor = BkColor;
  viewport()->update();
}

QString ShowImage::InfoText() const { return _pInfo ? _pInfo->text() : QString(); }

QSize ShowImage::_ZoomedSize() const {
  if (!_HasImage) return QSize(0, 0);
  return QSize(int((int64_t(_Picture.width()) * _Zoom + 999) / 1000), int((int64_t(_Picture.height()) * _Zoom + 999) / 1000));
}

QPoint ShowImage::ImageOrigin() const { return QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()); }

void ShowImage::_UpdateScrollBars() {
  QSize s = _ZoomedSize(), v = viewport()->size();
  horizontalScrollBar()->setPageStep(v.width());
  verticalScrollBar()->setPageStep(v.height());
  horizontalScrollBar()->setSingleStep(std::max(1, v.width() / 20));
  verticalScrollBar()->setSingleStep(std::max(1, v.height() / 20));
  horizontalScrollBar()->setRange(0, std::max(0, s.width() - v.width()));
  verticalScrollBar()->setRange(0, std::max(0, s.height() - v.height()));
}

void ShowImage::_UpdateInfo() {
  if (!_pInfo) return;
  if (!_HasImage) {
    _pInfo->setText("No bitmap");
  } else {
    _pInfo->setText(QString("Resolution:\n  %1\nColors:\n  %2\nTransparent\n  %3\nZoom:\n  %4.%5")
                        .arg(_sResolution, _sColors, _sTrans)
                        .arg(_Zoom / 1000)
                        .arg((_Zoom % 1000) / 100));
  }
}

void ShowImage::_OnTick() {
  _Phase ^= 1;
  if (_ViewOption == 0 && _HasImage && _Translucent) viewport()->update();
}

void ShowImage::resizeEvent(QResizeEvent* pEvent) {
  QAbstractScrollArea::resizeEvent(pEvent);
  _UpdateScrollBars();
}

/* A scroll repaints the whole viewport: the paint covers only what is exposed and costs well
   under a millisecond, and on X moving the old pixels with QWidget::scroll costs more than
   painting them anew (bench/pictor_view.sh). */
void ShowImage::scrollContentsBy(int, int) { viewport()->update(); }

void ShowImage::PaintPart(QPainter* p, const QRect& r) const {
  const QColor Window = palette().color(QPalette::Window);
  QPoint o = ImageOrigin();
  QRect ImageRect(o, _ZoomedSize());
  QRect Part = r & ImageRect;
  if (Part.isEmpty()) {
    p->fillRect(r, Window);
    return;
  }
  /* Outside the image: the window colour (at most four bands around the part). */
  if (Part != r) {
    p->fillRect(QRect(r.left(), r.top(), r.width(), Part.top() - r.top()), Window);
    p->fillRect(QRect(r.left(), Part.bottom() + 1, r.width(), r.bottom() - Part.bottom()), Window);
    p->fillRect(QRect(r.left(), Part.top(), Part.left() - r.left(), Part.height()), Window);
    p->fillRect(QRect(Part.right() + 1, Part.top(), r.right() - Part.right(), Part.height()), Window);
  }
  /* The source pixels that cover the part: [sx0, sx1) x [sy0, sy1). */
  const int64_t z = _Zoom;
  int64_t px0 = Part.left() - o.x(), py0 = Part.top() - o.y();
  int64_t px1 = px0 + Part.width(), py1 = py0 + Part.height();
  int sx0 = int(px0 * 1000 / z), sy0 = int(py0 * 1000 / z);
  int sx1 = int(std::min<int64_t>(_Picture.width(), (px1 * 1000 + z - 1) / z));
  int sy1 = int(std::min<int64_t>(_Picture.height(), (py1 * 1000 + z - 1) / z));
  /* No clip: the covering source pixels stay inside the image, and what they draw beyond
     the part is the same picture the neighbouring area shows. */
  p->save();
  if (_Translucent) {
    if (_ViewOption == 2) {
      p->fillRect(Part, QColor::fromRgb(_BkColor | 0xFF000000u));
    } else {
      QBrush Tiles(_aTile[_ViewOption == 0 ? _Phase : 0]);
      Tiles.setTransform(QTransform::fromTranslate(o.x(), o.y()));
      p->fillRect(Part, Tiles);
    }
  }
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect Source(sx0, sy0, sx1 - sx0, sy1 - sy0);
  if (z == 1000) {
    p->drawImage(QPoint(o.x() + sx0, o.y() + sy0), _Picture, Source);
  } else {
    /* Nearest-neighbour scaling of just the covering source pixels. */
    p->translate(o);
    p->scale(z / 1000.0, z / 1000.0);
    p->drawImage(QPoint(sx0, sy0), _Picture, Source);
  }
  p->restore();
}

void ShowImage::paintEvent(QPaintEvent* pEvent) {
  QPainter p(viewport());
  for (const QRect& r : pEvent->region()) PaintPart(&p, r);
}
