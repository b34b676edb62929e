/*
 * Repaint of Pictor's view at zoom 25 on a 4000 x 4000 true-colour image after a scroll step,
 * against a plain Qt viewer of the same size that repaints its viewport by drawing the whole
 * scaled image through QPainter. Both are real widgets: a step is the scroll bar change and
 * the paint that follows (processed events), timed as a whole. Also prints the time of one
 * full-viewport paint of each into an image. Medians; the ratio is peer / view.
 *   pictor_view_bench [STEPS]   (run offscreen: QT_QPA_PLATFORM=offscreen)
 */
#include "IMAGE.h"
#include "ShowImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

/* The peer: every scroll repaints the whole viewport with the whole image scaled. */
class NaiveView : public QAbstractScrollArea {
 public:
  explicit NaiveView(const QImage& Img) : _Img(Img) {
    horizontalScrollBar()->setRange(0, Img.width() * 25 - 1486);
    verticalScrollBar()->setRange(0, Img.height() * 25 - 786);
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

static double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const int Steps = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  IMAGE_DATA* pImage = IMAGE_Create(4000, 4000, 0);
  if (!pImage) return 1;
  for (int y = 0; y < 4000; y++)
    for (int x = 0; x < 4000; x++) IMAGE_SetPixel(pImage, x, y, COLOR_Make(x * 7, y * 5, (x ^ y) & 0xFF, 0));
  ShowImage View;
  View.resize(1500 + 220, 800);
  View.SetImage(pImage);
  View.SetZoom(ShowImage::ZOOM_MAX);
  View.show();
  QApplication::processEvents();
  QImage Whole = SHOW_ToQImage(pImage);
  NaiveView Peer(Whole);
  Peer.resize(View.viewport()->size() + QSize(Peer.verticalScrollBar()->sizeHint().width(), Peer.horizontalScrollBar()->sizeHint().height()));
  Peer.show();
  QApplication::processEvents();
  const QSize Size = View.viewport()->size();

  /* One scroll step of a widget (alternately right and down) with the repaint it causes. */
  auto Step = [](QAbstractScrollArea* w, int i) {
    QScrollBar* s = (i & 1) ? w->verticalScrollBar() : w->horizontalScrollBar();
    QElapsedTimer t;
    t.start();
    s->setValue(s->value() + s->singleStep());
    w->viewport()->repaint();  // no-op when nothing is pending; the scroll's exposed part otherwise
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
  };
  for (QAbstractScrollArea* w : {static_cast<QAbstractScrollArea*>(&View), static_cast<QAbstractScrollArea*>(&Peer)}) {
    w->horizontalScrollBar()->setSingleStep(View.horizontalScrollBar()->singleStep());
    w->verticalScrollBar()->setSingleStep(View.verticalScrollBar()->singleStep());
    w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->maximum() / 3);
    w->verticalScrollBar()->setValue(w->verticalScrollBar()->maximum() / 3);
  }
  QApplication::processEvents();
  std::vector<double> StepOurs, StepPeer, FullOurs, FullPeer;
  for (int i = 0; i < Steps; i++) {
    StepOurs.push_back(Step(&View, i));
    StepPeer.push_back(Step(&Peer, i));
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
  double so = Median(StepOurs), sp = Median(StepPeer), fo = Median(FullOurs), fp = Median(FullPeer);
  std::printf("viewport %dx%d, zoom 25, %d steps of %d/%d pixels\n", Size.width(), Size.height(), Steps,
              View.horizontalScrollBar()->singleStep(), View.verticalScrollBar()->singleStep());
  std::printf("scroll step + repaint: view %.3f ms, whole-image viewer %.3f ms, ratio %.1f\n", so, sp, sp / so);
  std::printf("full viewport paint:   view %.3f ms, whole-image draw   %.3f ms, ratio %.1f\n", fo, fp, fp / fo);
  std::printf("(goal: view at least 20 times faster than the whole-image viewer and under 16 ms)\n");
  IMAGE_Delete(pImage);
  return 0;
}
