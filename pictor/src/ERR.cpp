/*
 * ERR: the message channel. Placeholder until the command line takes it over: every text
 * goes to stderr.
 */
#include "ERR.h"

#include <cstdarg>
#include <cstdio>

void ERR_Report(const char* sText) { std::fprintf(stderr, "%s\n", sText); }

void ERR_Reportf(const char* sFormat, ...) {
  char ac[1024];
  va_list args;
  va_start(args, sFormat);
  std::vsnprintf(ac, sizeof ac, sFormat, args);
  va_end(args);
  ERR_Report(ac);
}

void ERR_ReportCmd(int Number) { std::fprintf(stderr, "command-line error %d\n", Number); }
