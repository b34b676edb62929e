/*
 * SAFEFILE: the one way the host programs write a user's file. The bytes go to a temporary
 * file beside the file's final target and replace the target only when every byte reached
 * the disk; on any failure the target stays as it was and the temporary file is gone.
 *
 * Guarantees (see SAFEFILE.cpp for how):
 * - The temporary file lies in the target's folder, so the replacement is one rename.
 * - A name that is a symbolic link (or a chain of them) is written through: the file the
 *   last link points to is replaced, the links stay. A dangling link gets its target created.
 * - An existing target keeps its permission bits (and, where allowed, its owner and group);
 *   a new file gets 0666 less the umask.
 * - The data is flushed and synced to the disk before the rename.
 * - A write beyond the file-size limit fails with EFBIG instead of killing the process
 *   (SIGXFSZ is ignored once a SAFEFILE is opened); a full disk fails with ENOSPC. Both are
 *   reported with the file name and the system's reason.
 * - Nothing is left behind on any failure the process lives through: the temporary file is
 *   removed. A killed process (any signal, at any moment) leaves the target as it was, old or
 *   new, never in part, and at most one temporary file beside it, ".<name>.safefile-" and 6 or
 *   8 letters and digits: with O_TMPFILE (Linux, local file systems) the file has a name only
 *   between the commit's link and rename, otherwise from the open on. The next SAFEFILE_Open
 *   of the same target removes such files, and only files that are exactly that pattern,
 *   regular, the user's own, with one link, and not locked: every writer holds an exclusive
 *   flock on its temporary file until its rename is done, so a live writer's file is never
 *   touched. A file the user cannot open (no read or write permission on it) is left alone.
 * - Missing folders on the path are created when the caller asks for it (SAFEFILE_MAKE_FOLDERS);
 *   otherwise a missing folder is an error.
 *
 * Error texts name the file as the caller gave it and end with the system's reason, e.g.
 * Could not write "out.c": No space left on device
 */
#ifndef SAFEFILE_H
#define SAFEFILE_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

struct SAFEFILE;

enum { SAFEFILE_MAKE_FOLDERS = 1 };

/* Starts writing sFileName. nullptr, with the reason in *pError, when the folder is missing
   (or, with SAFEFILE_MAKE_FOLDERS, cannot be created) or no temporary file can be made. */
SAFEFILE* SAFEFILE_Open(const char* sFileName, std::string* pError, int Flags = 0);

/* The buffered stream every byte goes through. Do not fclose it. */
FILE* SAFEFILE_Stream(SAFEFILE* p);

/* Appends Size bytes; 0 on success (a failure is kept and reported by the commit). */
int SAFEFILE_Write(SAFEFILE* p, const void* pData, size_t Size);

/* True once a write has failed. */
bool SAFEFILE_Failed(const SAFEFILE* p);

/* The file that the commit replaces (the final target of any links). */
const std::string& SAFEFILE_Target(const SAFEFILE* p);

/* Flushes, syncs and puts the data in place of the target; frees p. 0 on success, else the
   target is unchanged, the temporary data is gone and *pError names the file and reason. */
int SAFEFILE_Commit(SAFEFILE* p, std::string* pError);

/* Drops everything written; the target is unchanged. Frees p (nullptr is allowed). */
void SAFEFILE_Discard(SAFEFILE* p);

/* For tests: called in the commit after the temporary file got its name, before the rename. */
extern void (*SAFEFILE__pfBeforeRename)();

/* Open, Write(stream), commit in one call. Write returns 0 when it succeeded. Returns 0 when
   the target was replaced. On failure *pError holds the system's reason, or is empty when
   Write itself returned non-zero without a failed write (the writer explains its own errors). */
int SAFEFILE_WriteWith(const char* sFileName, const std::function<int(FILE* pFile)>& Write, std::string* pError,
                       int Flags = 0);

#endif
