/*
 * ERR: the message channel. Outside the batch a text goes to the window's message box (stderr
 * until a window exists). In the batch it is appended to the log file without separator, also
 * written to stderr with a line end, and sets the exit code: message number + 1 (1 for
 * ERR_Report) when "exit" was given, else 0.
 */
#include "ERR.h"

#include "CMD.h"

#include <cstdarg>
#include <cstdio>

static const char* const _asCmdText[] = {
  "Unknown error.",
  "Illegal FORMAT parameter.",
  "Error during command line parsing.",
  "The passed parameter is not a hex value.",
  "Hex value missing.",
  "String too long.",
  "String missing.",
  "The images are not of the same size.",
  "An image needs to be opened before it can be saved.",
  "Invalid separator.",
  "Illegal TYPE parameter.",
  "FORMAT does not match image.",
  "Illegal NOPALETTE parameter.",
  "Parameter NOPALETTE must be set to 1.",
  "Parameter NOPALETTE is invalid.",
  "Palettes are supported with up to 256 entries only.",
  "Invalid file handle.",
  "No palette. Transparency can not be create.",
  "Color needs to be of a value between 0x000000 and 0xFFFFFF.",
  "Color could not be found in the image.",
  "File not found.",
  "Error opening file.",
  "Can not retrieve DIB data from Clipboard.",
  "Not a decimal value.",
  "Missing value.",
  "Illegal size.",
  "Illegal number of colors.",
};

static unsigned _Count;
static void (*_pfShow)(const char*);

const char* ERR_GetCmdText(int Number) {
  if (Number < 0 || Number >= int(sizeof _asCmdText / sizeof _asCmdText[0])) return _asCmdText[0];
  return _asCmdText[Number];
}

unsigned ERR_GetCount(void) { return _Count; }

void ERR_SetMessageHandler(void (*pfShow)(const char*)) { _pfShow = pfShow; }

static void _Report(const char* sText, int ExitCode) {
  _Count++;
  if (!CMD_IsBatch()) {
    if (_pfShow) {
      _pfShow(sText);
    } else {
      std::fprintf(stderr, "%s\n", sText);
    }
    return;
  }
  std::fprintf(stderr, "%s\n", sText);
  CMD_Log(sText);
  CMD_SetExitCode(CMD_IsExitGiven() ? ExitCode : 0);
}

void ERR_Report(const char* sText) { _Report(sText ? sText : "", 1); }

void ERR_Reportf(const char* sFormat, ...) {
  char ac[2048];
  va_list args;
  va_start(args, sFormat);
  std::vsnprintf(ac, sizeof ac, sFormat, args);
  va_end(args);
  ERR_Report(ac);
}

void ERR_ReportCmd(int Number) {
  if (Number < 0 || Number >= int(sizeof _asCmdText / sizeof _asCmdText[0])) Number = 0;
  _Report(_asCmdText[Number], Number + 1);
}
