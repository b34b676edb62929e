/*
 * GUI: window mode.
 */
#include "GUI.h"

#include "CMDLINE.h"
#include "MAINWIN.h"

#include <QApplication>
#include <QTimer>

int GUI_Main(int argc, char** argv, int OpenNew, int Show) {
  QApplication app(argc, argv);
  app.setApplicationName("glyvex");
  MainWindow w;
  GUI_Attach(&w);
  w.FontReplaced();
  if (Show) w.show();
  if (OpenNew) QTimer::singleShot(0, &w, [&w] { w.Command(520); });
  int rc = app.exec();
  GUI_Detach();
  return rc;
}
