/*
 * ERR: the message channel. It counts the texts and hands each to the installed sink; with no
 * sink it writes the text to stderr and holds it, so that texts reported between the batch and
 * the window (the image named alone on the command line) still reach the window.
 */
#include "ERR.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

// A text's position is its message number, and a batch exits with that number plus 1, so
// reordering or inserting entries changes both: "File not found." is number 20 and gives exit code
// 21. Entry 0 also stands in for numbers outside the table.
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
static ERR_SINK _pfSink;
static void (*_pfShow)(const char*);
static std::deque<std::string> _Held;
static std::string _sSubject;
// Kept apart from the name so that an empty file name still gives a prefix, while nullptr gives
// none.
static bool _HasSubject;

const char* ERR_GetCmdText(int Number) {
  if (Number < 0 || Number >= int(sizeof _asCmdText / sizeof _asCmdText[0])) return _asCmdText[0];
  return _asCmdText[Number];
}

unsigned ERR_GetCount(void) { return _Count; }

ERR_SINK ERR_SetSink(ERR_SINK pfSink) {
  ERR_SINK pfOld = _pfSink;
  _pfSink = pfSink;
  return pfOld;
}

// Each text is copied and removed before the sink runs, so a sink that reports or flushes again
// does not meet it twice. Exit codes are not held, so even a command-line error arrives here with
// 1.
void ERR_FlushHeld(void) {
  while (_pfSink && !_Held.empty()) {
    std::string s = _Held.front();
    _Held.pop_front();
    _pfSink(s.c_str(), 1);
  }
}

static void _Show(const char* sText, int) {
  if (_pfShow) _pfShow(sText);
}

// Passing nullptr removes whichever sink is installed, not just _Show.
void ERR_SetMessageHandler(void (*pfShow)(const char*)) {
  _pfShow = pfShow;
  ERR_SetSink(pfShow ? _Show : nullptr);
}

void ERR_SetSubject(const char* sFileName) {
  _HasSubject = sFileName != nullptr;
  _sSubject = sFileName ? sFileName : "";
}

static void _Report(const char* sGiven, int ExitCode) {
  _Count++;
  // Declared outside the block because sText may point into it until the end of the function.
  std::string sNamed;
  const char* sText = sGiven;
  if (_HasSubject) {
    sNamed = "\"" + _sSubject + "\": " + sGiven;
    sText = sNamed.c_str();
  }
  if (_pfSink) {
    _pfSink(sText, ExitCode);
    return;
  }
  std::fprintf(stderr, "%s\n", sText);
  // Dropping the oldest first keeps the limit: with 16 held, a 17th text pushes out the first.
  if (_Held.size() == ERR_MAX_HELD) _Held.pop_front();
  _Held.emplace_back(sText);
}

void ERR_Report(const char* sText) { _Report(sText ? sText : "", 1); }

void ERR_Reportf(const char* sFormat, ...) {
  // Longer texts are cut to 2047 characters.
  char ac[2048];
  va_list args;
  va_start(args, sFormat);
  std::vsnprintf(ac, sizeof ac, sFormat, args);
  va_end(args);
  ERR_Report(ac);
}

void ERR_ReportCmd(int Number) { ERR_ReportCmdReason(Number, nullptr); }

void ERR_ReportCmdReason(int Number, const char* sReason) {
  // Done before the exit code is formed, so number 99 reports "Unknown error." with 1, not 100.
  if (Number < 0 || Number >= int(sizeof _asCmdText / sizeof _asCmdText[0])) Number = 0;
  if (!sReason || !*sReason) {
    _Report(_asCmdText[Number], Number + 1);
    return;
  }
  std::string s = std::string(_asCmdText[Number]) + " (" + sReason + ")";
  _Report(s.c_str(), Number + 1);
}
