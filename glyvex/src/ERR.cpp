/*
 * ERR: message channel, error file and log file.
 */
#include "ERR.h"

#include "SETTINGS.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// Keeps the program's message state in file-level statics and picks an outlet for each text from
// it. ERR_Report is the hub: the no-messages flag is tested first, then command-line mode, then
// the box hook, with stderr as the last resort. The first error handled by ERR_CmdLineError turns
// command-line mode off, so later reports take the box or stderr route. Modes, names and the hook
// have to be set before the first report they should affect.
static int _CmdLineMode, _NoMessages, _ExitQueued, _ErrorFlag, _Quit, _Busy;
static unsigned _Count;
static char _acLastError[200];
static std::string _ErrFileName = "Glyvex.err";
static std::string _ProgramPath;
static FILE* _pErrFile;
static void (*_pfBox)(const char*);

void ERR_SetCmdLineMode(int OnOff) { _CmdLineMode = OnOff; }
int ERR_GetCmdLineMode(void) { return _CmdLineMode; }
void ERR_SetNoMessages(int OnOff) { _NoMessages = OnOff; }
int ERR_GetNoMessages(void) { return _NoMessages; }
void ERR_SetExitQueued(int OnOff) { _ExitQueued = OnOff; }
int ERR_GetErrorFlag(void) { return _ErrorFlag; }
int ERR_GetQuitRequested(void) { return _Quit; }
void ERR_RequestQuit(void) { _Quit = 1; }
unsigned ERR_GetCount(void) { return _Count; }
const char* ERR_GetLastError(void) { return _acLastError; }
void ERR_SetErrorFileName(const char* sName) { _ErrFileName = sName; }
void ERR_SetProgramPath(const char* sPath) { _ProgramPath = sPath ? sPath : ""; }
void ERR_SetMessageBox(void (*pfShow)(const char*)) { _pfBox = pfShow; }

void ERR_Close(void) {
  if (_pErrFile) std::fclose(_pErrFile);
  _pErrFile = nullptr;
}

// The error file name, the program path and the box hook survive a reset.
void ERR_Reset(void) {
  ERR_Close();
  _CmdLineMode = _NoMessages = _ExitQueued = _ErrorFlag = _Quit = _Busy = 0;
  _Count = 0;
  _acLastError[0] = 0;
}

std::string ERR_WithName(const char* sText, const char* sName, int Err) {
  std::string s = std::string(sText) + " \"" + (sName ? sName : "") + "\"";
  if (Err) s += std::string(": ") + std::strerror(Err);
  return s;
}

void ERR_ReportName(const char* sText, const char* sName, int Err) { ERR_Report(ERR_WithName(sText, sName, Err).c_str()); }

/* Texts keep the CR LF line ends of the error file and the window; a terminal wants LF. */
static void _PutConsole(const char* sText) {
  std::string s;
  for (const char* p = sText; *p; p++) {
    // Only a CR directly before an LF is dropped; a lone CR stays. At the last character p[1]
    // reads the terminator.
    if (!(p[0] == '\r' && p[1] == '\n')) s += *p;
  }
  std::fprintf(stderr, "%s\n", s.c_str());
}

void ERR_Console(const char* sText) {
  _PutConsole(sText);
  std::fflush(stderr);
  _Quit = 1;
}

void ERR_CmdLineError(const char* sText) {
  if (_CmdLineMode) {
    if (!_ErrorFlag) {
      _ErrorFlag = 1;
      _CmdLineMode = 0;
    }
    std::snprintf(_acLastError, sizeof _acLastError, "%s", sText);
    // Opened on first use and kept open, so later texts follow in the same file; "wb" empties an
    // older one. A changed name counts only from the next open.
    if (!_pErrFile) _pErrFile = std::fopen(_ErrFileName.c_str(), "wb");
    if (_pErrFile) {
      std::time_t t = std::time(nullptr);
      std::tm tm;
      localtime_r(&t, &tm);
      std::fprintf(_pErrFile, "\r\n* %4d-%02d-%02d, %02d:%02d:%02d\r\n%s", tm.tm_year + 1900, tm.tm_mon + 1,
                   tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sText);
      std::fflush(_pErrFile);
      // With an exit queued and the text in the error file, the console is skipped and the quit
      // flag stays as it was.
      if (_ExitQueued) return;
    }
    /* Without an error file the text still reaches the console. */
  }
  ERR_Console(sText);
}

static std::string _LogPath(void) {
  std::string exe = _ProgramPath;
  char ac[4096];
  // readlink adds no terminator, hence the spare byte and the explicit ac[n] = 0.
  ssize_t n = readlink("/proc/self/exe", ac, sizeof ac - 1);
  if (exe.empty() && n > 0) {
    ac[n] = 0;
    exe = ac;
  }
  std::string dir = ".", base = exe;
  size_t slash = exe.rfind('/');
  if (slash != std::string::npos) {
    dir = exe.substr(0, slash);
    base = exe.substr(slash + 1);
  }
  size_t dot = base.rfind('.');
  // "/opt/glyvex.bin" gives the folder "/opt" and the base "glyvex", so "/opt/glyvex.log". A dot
  // in first place does not count as an extension: ".glyvex" stays whole.
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  if (base.empty()) base = "glyvex";
  if (ReadSettings().LogInWorkingDir) {
    dir = getcwd(ac, sizeof ac) ? ac : ".";
  }
  return dir + "/" + base + ".log";
}

void ERR_WriteLog(const char* sText) {
  FILE* f = std::fopen(_LogPath().c_str(), "ab");
  if (!f) return;
  std::fprintf(f, "%s\r\n", sText);
  std::fclose(f);
}

void ERR_Report(const char* sText) {
  // A report raised while another is being delivered, for instance from inside the box hook, is
  // dropped and not counted.
  if (_Busy) return;
  _Busy = 1;
  _Count++;
  if (_NoMessages) {
    if (_CmdLineMode && !_ErrorFlag) _ErrorFlag = 1;
    ERR_WriteLog(sText);
  } else if (_CmdLineMode) {
    ERR_CmdLineError(sText);
  } else if (_pfBox) {
    _pfBox(sText);
  } else {
    _PutConsole(sText);
  }
  _Busy = 0;
}

void ERR_Reportf(const char* sFormat, ...) {
  char ac[1024];
  va_list ap;
  va_start(ap, sFormat);
  // Text beyond 1023 characters is cut off.
  std::vsnprintf(ac, sizeof ac, sFormat, ap);
  va_end(ap);
  ERR_Report(ac);
}

void ERR_Note(const char* sText) {
  if (_NoMessages) ERR_WriteLog(sText);
  else if (!_CmdLineMode && _pfBox) _pfBox(sText);
  else std::printf("%s\n", sText);
}
