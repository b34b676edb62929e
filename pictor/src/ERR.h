/*
 * ERR: the single message channel of Pictor. Every text is handed to the sink that a front
 * end installed: the command line's while its batch runs (log file, stderr, exit code), the
 * window's (message box) while it is open. The channel itself knows neither front end.
 */
#ifndef ERR_H
#define ERR_H

/* Reports an error text of any part of the program (readers, writers, conversions). */
void ERR_Report(const char* sText);
/* printf-style convenience over ERR_Report. */
void ERR_Reportf(const char* sFormat, ...) __attribute__((format(printf, 1, 2)));
/* Reports the command-line error of the given number. */
void ERR_ReportCmd(int Number);
/* The same with the system's reason appended: "File not found. (No such file or directory)". */
void ERR_ReportCmdReason(int Number, const char* sReason);
/* Names the file the following texts are about (a reader's file): while set, each text is
   reported as "\"<file>\": <text>". nullptr clears it. */
void ERR_SetSubject(const char* sFileName);

/* Text of command-line error Number ("Unknown error." for numbers outside the table). */
const char* ERR_GetCmdText(int Number);
/* Number of texts reported so far in this run (lets a caller tell whether a callee has
   already explained a failure). */
unsigned ERR_GetCount(void);
/* A sink receives each text with the exit code the text stands for in a batch (message
   number + 1 for ERR_ReportCmd, 1 for ERR_Report). */
typedef void (*ERR_SINK)(const char* sText, int ExitCode);
/* Installs pfSink (nullptr: none) and returns the sink it replaces. Without a sink a text
   goes to stderr and is held (the last ERR_MAX_HELD) for the next front end. */
ERR_SINK ERR_SetSink(ERR_SINK pfSink);
/* Hands the held texts, oldest first, to the installed sink and forgets them. */
void ERR_FlushHeld(void);
#define ERR_MAX_HELD 16
/* A sink that ignores the exit code (tests, fuzz targets, tools over the library). */
void ERR_SetMessageHandler(void (*pfShow)(const char* sText));

#endif
