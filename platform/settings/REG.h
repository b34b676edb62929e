/*
 * REG: the registry stand-in. A key is a Windows-style path below HKEY_CURRENT_USER such as
 * "Software\\Tarvex\\Pictor\\Settings". The component after "Software" is the maker, the
 * next one the program, the rest the group inside the program's file. Every program of this
 * package keeps its settings in one folder, REG_Folder() = $XDG_CONFIG_HOME/nuvel/ (or
 * ~/.config/nuvel/ when XDG_CONFIG_HOME is unset, empty or relative), one INI file per
 * program: <program>.ini ("Pictor.ini"). The maker names no folder. Where that file does not
 * exist yet but one of an earlier version does ($XDG_CONFIG_HOME/<maker>/<program>.ini), it is
 * copied once, so that settings survive the move; the old file is left alone.
 *
 * Values keep their registry type: a DWORD is not readable as a string and the other way
 * round. Every call fails by its return value (false / nullptr); callers treat failure as
 * "leave memory as it is", as they would a registry error. Reading works whenever the file
 * is readable, also where it cannot be written (read-only folder, full disk); the first
 * failed write of a run is reported once on stderr, with the file and the reason.
 */
#ifndef REG_H
#define REG_H

#include <cstddef>
#include <cstdint>

struct REG_KEY;

/* Opens the key, creating it when missing (RegCreateKey semantics; a key that cannot be
   created because the file cannot be written is still opened for reading). nullptr only for
   a bad path or an unreadable file. */
REG_KEY* REG_CreateKey(const char* path);
void REG_CloseKey(REG_KEY* key);

bool REG_QueryDword(REG_KEY* key, const char* name, uint32_t* value);
bool REG_SetDword(REG_KEY* key, const char* name, uint32_t value);

/* A REG_SZ value. Query fails when the value is missing, not a string, or needs more than
   size bytes with its terminator; buf is then left unchanged. */
bool REG_QueryString(REG_KEY* key, const char* name, char* buf, size_t size);
/* Stores at most size bytes of data, up to its first zero byte. */
bool REG_SetString(REG_KEY* key, const char* name, const char* data, size_t size);

/* A REG_BINARY value. Query gives the stored length in *len; fails when it exceeds size. */
bool REG_QueryBinary(REG_KEY* key, const char* name, void* buf, size_t size, size_t* len);
bool REG_SetBinary(REG_KEY* key, const char* name, const void* data, size_t len);

bool REG_DeleteValue(REG_KEY* key, const char* name);

/* The INI file that holds a key's values (for tests and for messages). Empty on a bad path. */
const char* REG_FileOf(REG_KEY* key);

/* The folder of every program's settings file, without a trailing '/'. */
const char* REG_Folder(void);

#endif
