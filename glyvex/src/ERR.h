/*
 * ERR: the single message channel of Glyvex, the error file "Glyvex.err" and the log file.
 * In window mode a text goes to the message box hook; in command-line mode to the error file
 * and the console (stderr); with the no-messages flag to the log file. Nothing waits for a key.
 */
#ifndef GLYVEX_ERR_H
#define GLYVEX_ERR_H

#include <string>

/* Reports an error or note of any part of the program. */
void ERR_Report(const char* sText);
void ERR_Reportf(const char* sFormat, ...) __attribute__((format(printf, 1, 2)));
/* A message that names what it concerns: the text, the file or face name in double quotes
   and, when Err is not 0, the system's reason, e.g.
   Could not open file! "fonts/x.bdf": No such file or directory */
std::string ERR_WithName(const char* sText, const char* sName, int Err = 0);
void ERR_ReportName(const char* sText, const char* sName, int Err = 0);
/* A note that is no error (e.g. the magnification notice): box in window mode, else stdout
   (log file with the no-messages flag). */
void ERR_Note(const char* sText);
/* The command-line error path and the console path (stderr, where CR LF becomes LF). */
void ERR_CmdLineError(const char* sText);
void ERR_Console(const char* sText);
/* Appends a text and "\r\n" to the log file (<exe folder or cwd>/<exe name>.log). */
void ERR_WriteLog(const char* sText);

void ERR_SetCmdLineMode(int OnOff);
int ERR_GetCmdLineMode(void);
void ERR_SetNoMessages(int OnOff);
int ERR_GetNoMessages(void);
void ERR_SetExitQueued(int OnOff);
int ERR_GetErrorFlag(void);       /* an error was reported in command-line mode */
int ERR_GetQuitRequested(void);   /* the console path asked the program to end */
void ERR_RequestQuit(void);
unsigned ERR_GetCount(void);      /* texts reported so far */
const char* ERR_GetLastError(void);
/* Name of the error file (default "Glyvex.err", relative to the current directory). */
void ERR_SetErrorFileName(const char* sName);
/* The program path (argv[0] or /proc/self/exe) decides the log file's folder and name. */
void ERR_SetProgramPath(const char* sPath);
/* The window's message box; nullptr: texts outside command-line mode go to stderr. */
void ERR_SetMessageBox(void (*pfShow)(const char* sText));
/* Closes the error file. */
void ERR_Close(void);
/* Forgets all state (tests). */
void ERR_Reset(void);

#endif
