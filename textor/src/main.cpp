/*
 * textor: Textor <FILENAME.EXT> converts at once (messages on stderr, exit code 1 after a
 * failure); without a usable name it opens the dialog.
 */
#include "CLI.h"
#include "DIALOG.h"
#include "TEXTOR.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Converts the file named by the first argument at once, or opens the dialog if that argument
// gives no usable name. The conversion gets no ask callback here, so an existing output is
// replaced without a question. QApplication is created only on the way to the dialog, so
// converting needs no display.
int main(int argc, char** argv) {
  std::string name;
  static const CLI_PROGRAM program = {
      "textor", "Nuvel Textor", "textor <FILENAME.EXT>",
      "Writes the UTF-8 text file as C string literals into FILENAME.c beside it\n"
      "(the byte order mark is optional; LF, CR LF and CR end a line).\n"
      "Without a file name the dialog opens.",
      nullptr};
  if (argc > 1 && !std::strcmp(argv[1], "-h")) argv[1] = const_cast<char*>("--help");
  if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "--version")))
    return CLI_HandleStandardOptions(2, argv, &program);
  if (argc > 1 && TEXTOR_ParseArgument(argv[1], &name)) {
    std::string text;
    TEXTOR_RESULT r = TEXTOR_ConvertFile(name, nullptr, nullptr, &text);
    if (*TEXTOR_Message(r)) {
      std::fprintf(stderr, "Error: %s\n", text.c_str());
      return 1;
    }
    return 0;
  }
  // Tested beforehand because QApplication aborts the process when it cannot connect to a display;
  // this way the user gets the usage text and exit code 1.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fputs("Usage: Textor <FILENAME.EXT>\n(no file name given, and no display for the dialog)\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  TextorDialog dialog;
  dialog.show();
  return app.exec();
}
