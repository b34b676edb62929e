/*
 * CLI: the options every installed program answers the way Linux tools do, beside its own
 * command line: "--help" (what the program does and its options, on stdout) and "--version"
 * (name and version). Both end the program with exit code 0.
 */
#ifndef CLI_H
#define CLI_H

struct CLI_PROGRAM {
  const char* sName;         /* "pictor" */
  const char* sTitle;        /* "Nuvel Pictor", shown with the version */
  const char* sUsage;        /* "pictor [IMAGE] [-OPTION...]" */
  const char* sDescription;  /* a few lines: what the program does */
  const char* (*pfOptions)(void);  /* the program's own option list (may be null) */
};

#define CLI_VERSION "6.10"

/* When an argument is "--help" or "--version", prints the answer and returns 0 (the caller
   returns it from main); otherwise returns -1 and prints nothing. */
int CLI_HandleStandardOptions(int argc, char** argv, const CLI_PROGRAM* pProgram);

#endif
