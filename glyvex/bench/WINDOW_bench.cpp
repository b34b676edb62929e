/*
 * Benchmark helper for bench/glyvex_window.sh (not a test): the Glyvex window offscreen.
 *   glyvex_window_bench pages FACE HEIGHT   Page Down through a full-plane EXT font of FACE
 *                                           (every group shown), each page painted at once;
 *                                           then the same pages again from the glyph cache,
 *                                           and drawn without any caching (every cell converted
 *                                           from the planes on every paint).
 *   glyvex_window_bench load FILE.bdf       Load 'BDF' file through the menu command.
 * Prints milliseconds.
 */
#include "CMDLINE.h"
#include "ERR.h"
#include "GEN.h"
#include "MAINWIN.h"
#include "UNI.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
class BenchWindow : public MainWindow {
 public:
  QString File;
  QString AskFileName(int, const QString&, const QStringList&, int*, const QString&) override { return File; }
};

/* Page Down once and paint the font view; milliseconds. */
double PageDown(BenchWindow& w) {
  QElapsedTimer t;
  t.start();
  QKeyEvent e(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QApplication::sendEvent(w.Fonts(), &e);
  w.Fonts()->viewport()->repaint();
  return t.nsecsElapsed() / 1e6;
}

/* Pages from the top to the end: total and worst page. */
void Pass(BenchWindow& w, int Pages, const char* sName) {
  FONT_SetCurrentChar(CMDLINE_pFont, 0);
  w.Fonts()->verticalScrollBar()->setValue(0);
  w.Fonts()->viewport()->repaint();
  double total = 0, worst = 0;
  for (int i = 0; i < Pages; i++) {
    double ms = PageDown(w);
    total += ms;
    worst = std::max(worst, ms);
  }
  std::printf("%-34s %4d pages  %8.3f ms/page  worst %8.3f ms\n", sName, Pages, total / Pages, worst);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s pages FACE HEIGHT | load FILE.bdf\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  GEN_InitTables();
  UNI_Init();
  BenchWindow w;
  GUI_Attach(&w);
  w.show();
  QApplication::processEvents();
  if (std::strcmp(argv[1], "pages") == 0 && argc >= 4) {
    SYSFONT_LOGFONT lf = {};
    std::snprintf(lf.FaceName, sizeof lf.FaceName, "%s", argv[2]);
    lf.Height = std::atoi(argv[3]);
    lf.CharSet = 1;
    CMDLINE_pFont = GEN_CreateFont(&lf, FONT_TYPE_EXT, FONT_ENC_UC16, FONT_AA_OS);
    if (!CMDLINE_pFont) return 1;
    w.FontReplaced();
    QApplication::processEvents();
    int rows = static_cast<int>(w.Fonts()->Rows().size());
    int pages = rows / w.Fonts()->VisibleRows();
    std::printf("font view %dx%d, %d rows of %d px, %d visible per page\n", w.Fonts()->viewport()->width(),
                w.Fonts()->viewport()->height(), rows, w.Fonts()->RowHeight(), w.Fonts()->VisibleRows());
    Pass(w, pages, "first visit (glyphs rendered)");
    Pass(w, pages, "again (glyph cache)");
    w.Fonts()->SetCaching(false);
    Pass(w, pages, "no caching (every cell converted)");
  } else if (std::strcmp(argv[1], "load") == 0) {
    w.File = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer t;
    t.start();
    w.Command(527);
    double load = t.nsecsElapsed() / 1e6;
    if (!CMDLINE_pFont) return 1;
    t.restart();
    w.Fonts()->viewport()->repaint();
    double paint = t.nsecsElapsed() / 1e6;
    std::printf("Load 'BDF' file %s: %.1f ms (%d glyphs enabled), first paint %.2f ms\n", argv[2], load,
                [] {
                  int n = 0;
                  for (int c = 0; c < FONT_NUM_CODES; c++) n += CMDLINE_pFont->aChar[c].Enabled;
                  return n;
                }(),
                paint);
  }
  GUI_Detach();
  FONT_Delete(CMDLINE_pFont);
  CMDLINE_pFont = nullptr;
  return 0;
}
