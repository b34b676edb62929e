/*
 * SETTINGS: the eleven user options of Glyvex in the registry stand-in under
 * "Software\TarvexCo\Nuvel Glyvex (Halcor)\V6.10" (decimal text values), and the edit log:
 * box lines padded to 69 characters and closed with "*\r\n".
 */
#ifndef GLYVEX_SETTINGS_H
#define GLYVEX_SETTINGS_H

#include <cstdint>

struct SETTINGS {
  int32_t V350_Compatibility;
  int32_t MagX;
  int32_t MagY;
  int32_t SuppressLogging;
  int32_t SuppressOptAA;
  int32_t EnableGamma;
  int32_t PointMode;
  int32_t GetTypeXBF;
  int32_t SuppressDetectXBF;
  int32_t SuppressMessage;
  int32_t LogInWorkingDir;
};

/* The kept copy after a successful WriteSettings; else defaults overlaid with the stored
   values (the key is created when missing). */
SETTINGS ReadSettings(void);
/* 0 on success; the first failing value stops the writing and nothing is kept. */
int WriteSettings(const SETTINGS* pSettings);
/* Forgets the kept copy (next ReadSettings reads the registry again). */
void SETTINGS_Forget(void);
/* The registry key path. */
const char* SETTINGS_GetKey(void);

void LogAdd(const char* sText);
void LogAddf(const char* sFormat, ...) __attribute__((format(printf, 1, 2)));
void LogClear(void);
const char* LogGet(void);  /* the whole log, "" when empty */

/* Pads a text to a box line of the comment header: spaces up to column 69, then "*\r\n". */
void LOG_PadLine(const char* sText, char* pOut, unsigned Size);

#endif
