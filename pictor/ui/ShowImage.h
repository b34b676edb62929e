/*
 * ShowImage: the image view of the main window. A scroll area over the image scaled by the
 * zoom (thousandths, 100..25,000): each paint draws only the part of the image that falls into
 * the exposed rectangle, over a background that shows transparency (two tile patterns
 * alternating every 500 ms, one fixed tile pattern, or a colour). The information text
 * (resolution, colours, transparency, zoom) is a separate panel (InfoPanel) that the main
 * window places beside the view, so the view's scroll bars stay at the image.
 *
 * Zoom steps are multiplicative: the ladder 1000 * 2^(k/6) thousandths (1.0, 1.1, 1.3, ...,
 * 2.0, ... 16.0, 17.9, 20.2, 22.6, then 25.0), 28 steps from 1.0 to 25.0. Ctrl+wheel zooms
 * about the mouse position, the keys about the centre of the view.
 */
#ifndef SHOWIMAGE_H
#define SHOWIMAGE_H

#include "IMAGE.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QTimer>

class QLabel;

class ShowImage : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum { ZOOM_MIN = 100, ZOOM_MAX = 25000, ZOOM_START = 1000 };

  explicit ShowImage(QWidget* pParent = nullptr);
  ~ShowImage() override;

  /* The next zoom of the ladder above (Direction > 0) or below (< 0) Zoom, within the limits. */
  static int NextZoom(int Zoom, int Direction);

  /* Shows the image (nullptr: "No bitmap"); the view keeps its own picture of it. */
  void SetImage(const IMAGE_DATA* pImage);
  /* Zoom in thousandths, clamped to ZOOM_MIN..ZOOM_MAX. The image point under Anchor (viewport
     coordinates; default the centre) stays where it is. */
  void SetZoom(int Zoom);
  void SetZoom(int Zoom, QPointF Anchor);
  /* One step of the ladder in (Direction > 0) or out. */
  void StepZoom(int Direction);
  int Zoom() const { return _Zoom; }
  /* View option 0 (alternating tiles), 1 (tiles) or 2 (colour BkColor, 0x00RRGGBB). */
  void SetViewOption(uint32_t ViewOption, uint32_t BkColor);
  uint32_t ViewOption() const { return _ViewOption; }
  /* Which of the two tile patterns option 0 shows now (0 or 1). */
  int TilePhase() const { return _Phase; }
  /* The information text as shown, and the panel that shows it (owned by whoever places it;
     the view deletes it when nobody did). */
  QString InfoText() const;
  QWidget* InfoPanel() const;
  /* Position of the image's top-left pixel in the viewport (scrolling moves it). */
  QPoint ImageOrigin() const;
  /* Paints the viewport rectangle r onto a painter (what paintEvent does for its exposed
     part); the benchmark calls it directly. */
  void PaintPart(class QPainter* pPainter, const QRect& r) const;

  QSize sizeHint() const override { return QSize(1500, 800); }

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void wheelEvent(QWheelEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QSize _ZoomedSize() const;
  void _UpdateScrollBars();
  void _UpdateInfo();
  void _OnTick();

  QImage _Picture;          /* the image as premultiplied ARGB, transparency as alpha */
  bool _HasImage = false;
  bool _Translucent = false;  /* some pixel is not opaque: the background shows */
  int _Zoom = ZOOM_START;
  uint32_t _ViewOption = 0;
  uint32_t _BkColor = 0;
  int _Phase = 0;
  QString _sResolution, _sColors, _sTrans;
  QImage _aTile[2];
  QTimer _Timer;
  QPointer<QLabel> _pInfo;
  int _WheelRest = 0;  /* wheel angle not yet turned into a zoom step */
};

/* The picture the view draws of an image: ARGB32 premultiplied, colours through the palette,
   alpha 255 - transparency for images with HasAlpha, palette index 0 transparent with
   HasTrans, otherwise opaque. */
QImage SHOW_ToQImage(const IMAGE_DATA* pImage);

#endif
