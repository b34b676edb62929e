/*
 * CLI: "--help" and "--version" for every program. The option lists of the programs use CR LF
 * line ends (as their batch texts do); they are printed with plain line ends here.
 */
#include "CLI.h"

#include <cstdio>
#include <cstring>
#include <string>

static std::string _PlainLines(const char* s) {
  std::string r;
  for (; *s; s++) {
    if (*s != '\r') r += *s;
  }
  return r;
}

int CLI_HandleStandardOptions(int argc, char** argv, const CLI_PROGRAM* p) {
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("%s (%s) %s\n", p->sName, p->sTitle, CLI_VERSION);
      return 0;
    }
    if (!std::strcmp(argv[i], "--help")) {
      std::printf("Usage: %s\n\n%s\n", p->sUsage, p->sDescription);
      if (p->pfOptions) {
        std::string s = _PlainLines(p->pfOptions());
        std::printf("\nOptions:\n%s", s.c_str());
        if (!s.empty() && s.back() != '\n') std::printf("\n");
      }
      std::printf("\n  --help      show this text and exit\n  --version   show the version and exit\n");
      return 0;
    }
  }
  return -1;
}
