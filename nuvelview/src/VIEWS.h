/*
 * VIEWS: the viewer's child windows: layer windows (visible or virtual), the composite window,
 * the palette window and the colour-ramp window. Each reads the live sections at paint time
 * through SIM and PAINT; each keeps its VIEW_DATA.
 */
#ifndef VIEWS_H
#define VIEWS_H

#include "PAINT.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <vector>

class Frame;
class QMdiSubWindow;

enum VIEW_KIND { VIEW_LAYER, VIEW_COMPOSITE, VIEW_COLORS, VIEW_COLORS_RGB };

struct VIEW_DATA {
  int32_t layer;      /* -1 for the composite window */
  int32_t zoom;       /* 1 at creation */
  int32_t grid;
  int32_t scrollX, scrollY;  /* in layer pixels */
  int32_t orgX, orgY;        /* last shown in the title */
  int32_t virt;              /* 1: virtual-layer window */
  int32_t alphaMode;
  int32_t versions[15];      /* composite: PixelVersion per layer; palette: [0] PaletteVersion */
};

/* The window class names of the kinds. */
const char* VIEW_ClassName(VIEW_KIND kind);

class ViewWindow : public QAbstractScrollArea {
  Q_OBJECT
 public:
  ViewWindow(Frame* frame, VIEW_KIND kind, int layer, bool virt);
  ~ViewWindow() override;

  VIEW_KIND Kind() const { return kind_; }
  const VIEW_DATA& Data() const { return data_; }
  QMdiSubWindow* Sub() const;

  /* Content size in layer pixels (what the scroll bars cover). */
  QSize ContentSize() const;
  /* Client size that shows the whole content at the current zoom. */
  QSize FullClientSize() const;
  void SetTitle();
  void SetZoom(int zoom, bool grid);
  void FitToSize();
  /* Puts the window's picture on the clipboard as a device-independent bitmap. */
  bool CopyToClipboard();
  /* The client area grows at most to the content at the current zoom (palette: 162 x 162). */
  void UpdateLimits();

  /* The composite image shared by all composite windows (B,G,R,0). */
  static const std::vector<uint32_t>& CompositeImage(int* w, int* h);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int, int) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  bool viewportEvent(QEvent*) override;

 private:
  void OnTimer();
  void MouseReadout();
  void HandleMouse(const QPoint& pos, const QPointF& global, int keys);
  void MouseOut();
  void AdjustScrollBars();
  uint32_t ColorAtClient(int px, int py);
  void PaintPicture(QPainter& p, bool whole);
  void Render(uint32_t* dst, int W, int H, size_t stride, int areaW, int areaH, uint64_t* pHash = nullptr);
  PAINT_AREA ShownRect() const;
  bool PaintDirect(QPainter& p, int areaW, int areaH);
  void PaintColors(QPainter& p);
  void PaintRamp(QPainter& p);

  Frame* frame_;
  VIEW_KIND kind_;
  VIEW_DATA data_{};
  QTimer timer_;
  QImage buffer_;
  bool adjusting_ = false;
  bool outside_ = true;
  uint32_t lastColor_ = 0xFFFFFFFF;  // colour under the mouse at the last read-out
  QSize titleSize_{-1, -1};  // layer 0's size in the composite window's title
  const void* titleSetup_[6] = {};  // the layer's set-up when the title was last set
  QSize lastLimit_, lastMaximum_;   // the last growth limit applied
  int32_t shownPixelVersion_ = 0, shownPaletteVersion_ = 0;  // layer: versions when last invalidated
  uint64_t shownHash_ = 0;                                     // layer: hash of the pixels last painted
  bool hashKnown_ = false;                                     //   (false until a whole paint)
  int ticksUnpainted_ = 0;                                     // layer: timer ticks since then
  static constexpr int kRepaintTicks = 50;
};

#endif
