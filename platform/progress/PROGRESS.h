/*
 * PROGRESS: how long work tells how far it is, and how it is cancelled.
 *
 * The work calls PROGRESS_Begin once, PROGRESS_Step as often as it likes (a loop over rows,
 * colours, glyphs) and PROGRESS_End once; it stops and fails cleanly when Step returns false.
 * Who shows the progress installs a sink for the whole process: a window's progress dialog,
 * or the terminal line of a batch run (PROGRESS_UseTerminal). Without a sink every call is a
 * few loads and stores, so work can report its progress unconditionally.
 *
 * Guarantees:
 * - The sink's pfStep is called at most about 20 times a second (the first Step after Begin
 *   and every Step that reaches the total always get through, so a sink sees 0% and 100%).
 * - Once pfStep has returned false, or PROGRESS_Cancel was called, every Step returns false
 *   until the next outermost Begin; Begin itself then returns false too.
 * - Operations may nest (a palette inside a conversion): the innermost one is shown; when it
 *   ends, the outer one is begun again on the sink with its last count. Cancelling cancels
 *   them all.
 * - The work may run on another thread than the one that installed the sink. The sink's
 *   functions are called on the working thread; PROGRESS_Cancel and PROGRESS_Query may be
 *   called from any thread at any time (a window's timer polls them). The sink must not be
 *   replaced while an operation runs.
 */
#ifndef PROGRESS_H
#define PROGRESS_H

#include <cstdint>

struct PROGRESS_SINK {
  void (*pfBegin)(void* p, const char* what, uint64_t total); /* total 0: not known */
  bool (*pfStep)(void* p, uint64_t done);                     /* false = cancel */
  void (*pfEnd)(void* p);
  void* p;
};

/* Installs the process-wide sink (copied); nullptr = none. */
void PROGRESS_SetSink(const PROGRESS_SINK* pSink);

/* Starts an operation of total steps (0 when not known). False when already cancelled. */
bool PROGRESS_Begin(const char* what, uint64_t total);

/* done steps of the innermost operation are finished. False once cancelled: the work then
   undoes what it did, calls PROGRESS_End and fails. */
bool PROGRESS_Step(uint64_t done);

/* Ends the innermost operation (also a cancelled one). */
void PROGRESS_End(void);

/* Cancels the running operations from any thread. */
void PROGRESS_Cancel(void);

/* True once the running operations are cancelled. */
bool PROGRESS_Cancelled(void);

/* What the innermost operation has reached, readable from any thread. what is copied into
   buf (at most size bytes with its terminator). False when no operation runs. */
bool PROGRESS_Query(char* buf, unsigned size, uint64_t* done, uint64_t* total);

/*
 * The terminal sink of batch runs: a line "what: 42%" (or a count where the total is not
 * known) on stderr, rewritten in place and erased when the operation ends, so what follows
 * starts on a clean line. Installed only when stderr is a terminal and bQuiet is false
 * (-quiet/--quiet); returns whether it was installed. Nothing is ever written to stdout.
 */
bool PROGRESS_UseTerminal(bool bQuiet);

/* True when argv holds "-quiet" or "--quiet" (a helper for the programs' batch modes). */
bool PROGRESS_QuietOption(int argc, char** argv);

/* The same, and takes those words off argv (argv[*pArgc] stays nullptr), for a program whose
   own command line does not know them. */
bool PROGRESS_TakeQuietOption(int* pArgc, char** argv);

#endif
