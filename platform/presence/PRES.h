/*
 * PRES: "does a top-level window of this class exist?" for the simulation's presence windows.
 * The owner holds an exclusive flock on one lock file per class; the window exists exactly
 * while some process holds that lock, so a crashed owner stops counting at once.
 *
 * Lock files live in $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp) and are named
 * "nuvel-<prefix><class>.lock" with blanks as '_', <prefix> being $NUVEL_SIM_PREFIX.
 */
#ifndef PRES_H
#define PRES_H

#include <cstddef>

struct PRES_WINDOW;

/* Owner side: creates the "window" of the class. nullptr when it cannot, or when another
   process already holds it. */
PRES_WINDOW* PRES_Create(const char* className);

/* Owner side: destroys it (releases the lock and removes the file). Null is allowed. */
void PRES_Destroy(PRES_WINDOW* window);

/* True while some process holds the window of this class. Never blocks. */
bool PRES_Exists(const char* className);

/* The lock file path for a class. nullptr when it does not fit. */
const char* PRES_PathOf(const char* className, char* buf, size_t size);

#endif
