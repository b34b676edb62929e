/*
 * DETACH: how a simulation lives beside the program that started it.
 *
 * By default a simulation ends when the process that started it ends (DETACH_EndWithParent:
 * PR_SET_PDEATHSIG, SIGTERM), so a test or a demo that stops never leaves one behind.
 * With --detach it runs on by itself instead, so that a script can start one, go on and
 * attach the viewer later:
 * - DETACH_Begin (before anything is created) forks. The parent waits until the child is
 *   ready or has ended; the child is the simulation, in a session of its own (a closed
 *   terminal does not end it), and keeps the standard output and error of the parent until it
 *   calls DETACH_Ready; every other descriptor it inherited is closed at once (a caller's
 *   pipe must not stay open in the background).
 * - DETACH_Ready (once the sections are published) flushes what the child printed, points its
 *   standard input, output and error at /dev/null and lets the parent end: the parent prints
 *   "<name>: detached as process <pid>; 'kill <pid>' ends it" on stdout and exits with 0.
 * - A child that ends before it is ready passes its exit status on to the parent (a bad
 *   argument or a second simulation under the same names fails the command as without
 *   --detach).
 */
#ifndef DETACH_H
#define DETACH_H

/* The simulation ends with the process that started it (SIGTERM when that one ends). */
void DETACH_EndWithParent(void);

/* Forks; returns only in the child (the simulation). sName names the program in the
   parent's line. On failure to fork: a message, and the program goes on undetached. */
void DETACH_Begin(const char* sName);

/* True in a detached simulation. */
int DETACH_IsDetached(void);

/* The simulation is ready: the parent ends with 0. No effect when not detached. */
void DETACH_Ready(void);

#endif
