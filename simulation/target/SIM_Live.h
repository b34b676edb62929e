/*
 * SIM_Live: the live preview of a screen description in a simulation program. The description
 * is compiled by the scenor program into its binary form (a child process; its arguments are
 * passed as they are, no shell), loaded by SIM_Screens and installed. SIM_LivePoll looks at the
 * description and every file it reads (scenor's make rule) and, when one changed, compiles and
 * installs anew: the screen shown stays shown when the new description still has it. A bad
 * edit prints scenor's errors (file, line, column) and the screens installed before stay.
 */
#ifndef SIM_LIVE_H
#define SIM_LIVE_H

#include <cstdio>

/* Compiles and installs the description (after KIVO_Init and the kinds' registration); errors
   go to pErr. 0 when the first set is installed. */
int SIM_LiveStart(const char* sScenor, const char* sDescription, FILE* pErr);
/* At most every Period ms (default 100) compares the inputs' times and sizes with the last
   look; on a change compiles and installs again. 1 when the screens were rebuilt, -1 when the
   change was refused (errors printed), 0 when nothing changed. */
int SIM_LivePoll(void);
void SIM_LiveSetPeriod(int ms);
/* Number of rebuilds and refused changes so far. */
int SIM_LiveGetNumBuilds(void);
int SIM_LiveGetNumRefused(void);
/* Stops following; the installed screens stay. */
void SIM_LiveEnd(void);

#endif
