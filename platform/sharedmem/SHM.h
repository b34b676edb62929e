/*
 * SHM: named shared-memory sections (the stand-in for named file mappings) over POSIX
 * shm_open and mmap. A section name such as "NuvelLCDMap" becomes the POSIX object
 * "/<prefix><name>", where <prefix> is $NUVEL_SIM_PREFIX (empty when unset), so that
 * independent runs (tests in parallel) never see each other's sections.
 *
 * Opening and mapping are separate steps, as with a file mapping: a handle can exist while its
 * mapping failed. Views are always mapped read-write and shared. An access to a view beyond the
 * end of a section that its owner truncated does not raise SIGBUS: a handler puts zero pages
 * there, and SHM_Check reports the section as shrunk.
 */
#ifndef SHM_H
#define SHM_H

#include <cstddef>

struct SHM_SECTION;

/* Owner side: creates the section afresh with size bytes, all zero. An earlier object of that
   name is unlinked first, so processes still mapping it keep their old memory. nullptr on
   failure. */
SHM_SECTION* SHM_Create(const char* name, size_t size);

/* Opens an existing section for reading and writing. nullptr when it does not exist or cannot
   be opened. */
SHM_SECTION* SHM_Open(const char* name);

/* Maps the whole section (its size at the time of the call). nullptr on failure, also for a
   section of size 0. Mapping again returns the existing view. */
void* SHM_Map(SHM_SECTION* section);

/* Length in bytes of the current view; 0 when not mapped. */
size_t SHM_ViewSize(const SHM_SECTION* section);

/* Reads n bytes at offset through the handle, without mapping. False when they do not lie
   inside the section. */
bool SHM_ReadAt(const SHM_SECTION* section, size_t offset, void* buf, size_t n);

/* What became of a section since its view was mapped. SHM_SHRUNK: the owner made it shorter
   than the view (the part beyond its end reads as zeros instead of faulting; the view must be
   given up). SHM_REMOVED: the owner removed the name (it ended, or a new owner replaced it). */
enum SHM_STATE { SHM_OK, SHM_SHRUNK, SHM_REMOVED };
SHM_STATE SHM_Check(const SHM_SECTION* section);

/* Unmaps the view, if any; the handle stays open. */
void SHM_Unmap(SHM_SECTION* section);

/* Unmaps and releases the handle. Null is allowed. */
void SHM_Close(SHM_SECTION* section);

/* Owner side: removes the name (mappings already made stay valid). */
void SHM_Unlink(const char* name);

/* Tells whether any section name may have been created or removed since the last call that
   returned false for this mark (a zeroed mark has never seen the folder). False means "look
   again": the caller looks up every name it wants, and the mark remembers the folder as it was
   just before. True only when that is certain: the folder of the sections still carries the
   same modification time, and that time was older than the clock by a safe margin when it was
   remembered (a change within the same clock tick could keep the time). Always false where the
   folder cannot be watched. Renaming or resizing a section is not a change of names. */
struct SHM_NAMES_MARK {
  long long sec, nsec;  /* modification time of the folder when remembered */
  bool trusted;         /* it was older than the clock by the margin */
};
bool SHM_NamesUnchanged(SHM_NAMES_MARK* mark);

/* The POSIX object name used for a section name ("/<prefix><name>"). */
const char* SHM_ObjectName(const char* name, char* buf, size_t size);

#endif
