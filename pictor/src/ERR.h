/*
 * ERR: the single message channel of Pictor. In window mode a text is shown in a message
 * box; in batch mode it goes to "Pictor.log" (and stderr) and sets the exit code.
 */
#ifndef ERR_H
#define ERR_H

/* Reports an error text of any part of the program (readers, writers, conversions). */
void ERR_Report(const char* sText);
/* printf-style convenience over ERR_Report. */
void ERR_Reportf(const char* sFormat, ...) __attribute__((format(printf, 1, 2)));
/* Reports the command-line error of the given number. */
void ERR_ReportCmd(int Number);

/* Text of command-line error Number ("Unknown error." for numbers outside the table). */
const char* ERR_GetCmdText(int Number);
/* Number of texts reported so far in this run (lets a caller tell whether a callee has
   already explained a failure). */
unsigned ERR_GetCount(void);
/* The window's message box. Until one is set (no window yet) texts outside the batch go to
   stderr. */
void ERR_SetMessageHandler(void (*pfShow)(const char* sText));

#endif
