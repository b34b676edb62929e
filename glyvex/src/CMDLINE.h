/*
 * CMDLINE: the command-line interpreter of Glyvex: the option table with its help texts, the
 * parameter parsing functions (they read from the cursor of the option being executed) and
 * the execution of the arguments in order.
 */
#ifndef CMDLINE_H
#define CMDLINE_H

#include <string>

struct FONT_DATA;

struct CMDLINE_OPTION {
  const char* sName;
  void (*pfExec)(void);  /* nullptr: queued menu command */
  int Command;           /* menu command of a queued option (528 for exit) */
  int Param;
  const char* sHelp;
};

enum { CMDLINE_CMD_EXIT = 528 };

/* The table, ended by a record without name. */
extern const CMDLINE_OPTION CMDLINE_aOption[];
/* "Valid command line options:\r\n\r\n" and "-<name><help>\r\n" per option. */
std::string CMDLINE_GetOptionList(void);

/* The line that follows a mistake in the command line instead of the whole option list. */
#define CMDLINE_HINT "Try 'glyvex --help' (or glyvex -?) for the list of options."


/* The current font of the program (owned; replaced by create and file loading). */
extern FONT_DATA* CMDLINE_pFont;

/* Parsing functions; errors are reported and set the parse-error flag. */
void CMDLINE_SetCursor(const char* s);
const char* CMDLINE_GetCursor(void);
int CMDLINE_GetParseError(void);
void CMDLINE_ClearParseError(void);
int CMDLINE_GetString(char* pBuffer, int Capacity);  /* Capacity = most characters */
int CMDLINE_GetDecValue(void);
int CMDLINE_GetHexValue(void);
int CMDLINE_CheckSeparator(char c);   /* 1 when the expected separator was read */
int CMDLINE_TestOptional(char c);     /* 1 when the next character is c (consumed either way) */
int CMDLINE_Lookup(const char* s, const char* const* asList, int NumItems);  /* 1-based, 0 */

/* Executes the arguments (after the program name). 0 success, 1 failure. */
int CMDLINE_Execute(int argc, char** argv);
/* Program state after execution. */
int CMDLINE_GetShowWindow(void);
int CMDLINE_GetExitQueued(void);
/* Runs the queued commands; 1 when the program ends through exit. */
int CMDLINE_RunQueue(void);
/* Forgets all state and deletes the current font (tests). */
void CMDLINE_Reset(void);

#endif
