/*
 * nuvelview: shows the display layers of a running simulation. Reads the settings, runs the
 * frame until it is closed (or SIGINT/SIGTERM arrives) and writes the settings back.
 */
#include "FRAME.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

static volatile sig_atomic_t g_stop = 0;
static void OnSignal(int) { g_stop = 1; }

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
      std::puts("usage: nuvelview\n"
                "Shows the display layers of a running simulation (nuvelsim) in zoomable windows.\n"
                "It attaches by itself when a simulation starts and lets go when it ends.\n"
                "Section and presence names get the prefix $NUVEL_SIM_PREFIX.");
      return 0;
    }
  QApplication app(argc, argv);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  FRAME_SETTINGS settings = FRAME_ReadSettings();
  int rc;
  {
    Frame frame(settings);
    frame.show();
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&frame] {
      if (g_stop) frame.close();
    });
    stopper.start(50);
    rc = app.exec();
    settings = frame.Settings();
  }
  FRAME_WriteSettings(settings);
  return rc;
}
