/* UI: application object, main window and event loop of Pictor. */
#include "UI.h"

#include "CMD.h"
#include "MainWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int UI_Run(int argc, char** argv) {
  auto Set = [](const char* sName) {
    const char* s = std::getenv(sName);
    return s && *s;
  };
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::printf("pictor: no display to open the window on (end a batch with -exit to run without one).\n");
    return CMD_GetExitCode();
  }
  QApplication App(argc, argv);
  App.setApplicationName("Pictor");
  int rc;
  {
    MainWindow Window;
    Window.show();
    App.exec();
    rc = CMD_GetExitCode();
  }
  return rc;
}
