/*
 * nuvelview: shows the display layers of a running simulation. Reads the settings, runs the
 * frame until it is closed (or SIGINT/SIGTERM arrives) and writes the settings back.
 */
#include "CLI.h"
#include "FRAME.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// SIGINT and SIGTERM close the frame through a pipe, so the loop ends normally.
static int g_stopPipe[2] = {-1, -1};
static void OnSignal(int) {
  char c = 1;
  (void)!write(g_stopPipe[1], &c, 1);
}

int main(int argc, char** argv) {
  static const CLI_PROGRAM program = {
      "nuvelview", "Nuvel NuvelView", "nuvelview",
      "Shows the display layers of a running simulation (nuvelsim) in zoomable windows.\n"
      "It attaches by itself when a simulation starts and lets go when it ends.\n"
      "Section and presence names get the prefix $NUVEL_SIM_PREFIX.",
      nullptr};
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "-h")) argv[i] = const_cast<char*>("--help");
  int std_rc = CLI_HandleStandardOptions(argc, argv, &program);
  if (std_rc >= 0) return std_rc;
  QApplication app(argc, argv);
  if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_stopPipe[0] = g_stopPipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  FRAME_SETTINGS settings = FRAME_ReadSettings();
  int rc;
  {
    Frame frame(settings);
    frame.show();
    QSocketNotifier stopper(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, [&frame] { frame.close(); });
    rc = app.exec();
    settings = frame.Settings();
  }
  FRAME_WriteSettings(settings);
  return rc;
}
