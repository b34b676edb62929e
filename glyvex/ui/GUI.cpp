/*
 * GUI: window mode.
 */
#include "GUI.h"

#include "CMDLINE.h"
#include "MAINWIN.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

/* Options of the command line that change the font. */
static bool _Changes(const char* sArg) {
  if (sArg[0] != '-' && sArg[0] != '/') return false;
  for (const char* s : {"edit", "enable", "readpattern", "merge"})
    if (!std::strncmp(sArg + 1, s, std::strlen(s))) return true;
  return false;
}

int GUI_Main(int argc, char** argv, int OpenNew, int Show) {
  QApplication app(argc, argv);
  app.setApplicationName("glyvex");
  MainWindow w;
  GUI_Attach(&w);
  w.FontReplaced();
  if (CMDLINE_pFont) {
    QString file = QString::fromLocal8Bit(CMDLINE_pFont->acFileName);
    if (file.endsWith(".bdf", Qt::CaseInsensitive) || file.endsWith(".bdf.gz", Qt::CaseInsensitive))
      w.Info()->FallbackName = GUI_BdfFamily(file);
    /* Changes of the command line that no later -saveas wrote are changes not saved. */
    bool changed = false;
    for (int i = 1; i < argc; i++) {
      if (_Changes(argv[i])) changed = true;
      else if (!std::strncmp(argv[i] + 1, "saveas", 6) && (argv[i][0] == '-' || argv[i][0] == '/')) changed = false;
    }
    w.SetModified(changed);
  }
  w.RestorePlacement();
  if (Show) w.show();
  if (OpenNew) QTimer::singleShot(0, &w, [&w] { w.Command(520); });
  int rc = app.exec();
  GUI_Detach();
  return rc;
}
