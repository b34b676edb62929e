/*
 * SETTINGS: options in the registry stand-in and the edit log.
 */
#include "SETTINGS.h"

#include "GLYVEX.h"
#include "REG.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps the user options and the edit log. Options are stored as decimal text, one value per entry
// of a field table that both reading and writing walk, under a key whose path contains the program
// name and version. A successful write leaves a copy in memory that answers later reads until it
// is forgotten; without that copy each read goes to the registry. The log is one growing string of
// padded lines, and formatted entries pass through the plain call.
const char* GLYVEX_GetVersion(void) {
  static char ac[16];
  std::snprintf(ac, sizeof ac, "%d.%.2d", GLYVEX_VERSION_MAJOR, GLYVEX_VERSION_MINOR);
  return ac;
}

const char* GLYVEX_GetTitle(void) {
  static char ac[64];
  std::snprintf(ac, sizeof ac, "%s V%s", GLYVEX_NAME, GLYVEX_GetVersion());
  return ac;
}

static bool _Kept;
static SETTINGS _Copy;

// Pairs a value name with a member pointer, so an option listed in the table is both read and
// written.
struct _FIELD {
  const char* sName;
  int32_t SETTINGS::*pField;
};
/* Registry order of WriteSettings. */
static const _FIELD _aField[] = {
    {"V350_Compatibility", &SETTINGS::V350_Compatibility}, {"MagX", &SETTINGS::MagX},
    {"MagY", &SETTINGS::MagY}, {"SuppressLogging", &SETTINGS::SuppressLogging},
    {"SuppressOptAA", &SETTINGS::SuppressOptAA}, {"PointMode", &SETTINGS::PointMode},
    {"EnableGamma", &SETTINGS::EnableGamma}, {"GetTypeXBF", &SETTINGS::GetTypeXBF},
    {"SuppressDetectXBF", &SETTINGS::SuppressDetectXBF}, {"SuppressMessage", &SETTINGS::SuppressMessage},
    {"LogInWorkingDir", &SETTINGS::LogInWorkingDir},
};

const char* SETTINGS_GetKey(void) {
  static char ac[128];
  std::snprintf(ac, sizeof ac, "Software\\TarvexCo\\%s\\V%s", GLYVEX_NAME, GLYVEX_GetVersion());
  return ac;
}

static SETTINGS _Defaults(void) {
  SETTINGS s = {};
  s.MagX = 1;
  s.MagY = 1;
  return s;
}

SETTINGS ReadSettings(void) {
  if (_Kept) return _Copy;
  SETTINGS s = _Defaults();
  REG_KEY* k = REG_CreateKey(SETTINGS_GetKey());
  if (!k) return s;
  for (const auto& f : _aField) {
    char ac[32];
    // When the query fails the default stays; stored text that does not start with a number
    // becomes 0, because strtol finds no digits.
    if (REG_QueryString(k, f.sName, ac, sizeof ac)) s.*f.pField = static_cast<int32_t>(std::strtol(ac, nullptr, 10));
  }
  REG_CloseKey(k);
  return s;
}

int WriteSettings(const SETTINGS* pSettings) {
  REG_KEY* k = REG_CreateKey(SETTINGS_GetKey());
  if (!k) return 1;
  for (const auto& f : _aField) {
    char ac[32];
    int n = std::snprintf(ac, sizeof ac, "%d", pSettings->*f.pField);
    if (!REG_SetString(k, f.sName, ac, static_cast<size_t>(n) + 1)) {
      REG_CloseKey(k);
      // Some values may already be new in the registry, so the copy is dropped and the next read
      // shows what is really stored.
      _Kept = false;
      return 1;
    }
  }
  REG_CloseKey(k);
  _Copy = *pSettings;
  _Kept = true;
  return 0;
}

void SETTINGS_Forget(void) { _Kept = false; }

static std::string _Log;

void LOG_PadLine(const char* sText, char* pOut, unsigned Size) {
  std::string s = sText;
  // A text of 60 characters gets 9 spaces; one of 69 or more gets none and pushes the star to the
  // right.
  if (s.size() < 69) s.append(69 - s.size(), ' ');
  s += "*\r\n";
  std::snprintf(pOut, Size, "%s", s.c_str());
}

void LogAdd(const char* sText) {
  std::string s = sText;
  if (s.size() < 69) s.append(69 - s.size(), ' ');
  s += "*\r\n";
  // Capacity grows in steps of 1024: 1000 bytes plus a 72-byte line reserve 2048.
  if (_Log.capacity() < _Log.size() + s.size()) _Log.reserve(((_Log.size() + s.size()) / 1024 + 1) * 1024);
  _Log += s;
}

void LogAddf(const char* sFormat, ...) {
  char ac[1024];
  va_list ap;
  va_start(ap, sFormat);
  std::vsnprintf(ac, sizeof ac, sFormat, ap);
  va_end(ap);
  LogAdd(ac);
}

void LogClear(void) { _Log.clear(); }
const char* LogGet(void) { return _Log.c_str(); }
