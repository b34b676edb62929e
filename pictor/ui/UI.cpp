/* UI: application object, main window and event loop of Pictor. */
#include "UI.h"

#include "CMD.h"
#include "MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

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
  UI_HandOverClipboard();
  return rc;
}

void UI_HandOverClipboard(void) {
  QClipboard* pClip = QGuiApplication::clipboard();
  const QString sText = pClip->text();
  if (sText.isEmpty()) return;
  /* Plain 8-bit text, at most 4,095 characters, put back after clearing what the program
     placed there; the application object then gives it to the desktop's clipboard keeper as
     it ends, so it stays available afterwards. */
  const QByteArray Bytes = sText.toLatin1().left(4095);
  pClip->clear();
  pClip->setText(QString::fromLatin1(Bytes));
}
