/*
 * GLYVEX: program name, version and title shared by every module of Glyvex.
 */
#ifndef GLYVEX_H
#define GLYVEX_H

#define GLYVEX_NAME "Nuvel Glyvex (Halcor)"
#define GLYVEX_VERSION_MAJOR 6
#define GLYVEX_VERSION_MINOR 10

/* "6.10" and "Nuvel Glyvex (Halcor) V6.10". */
const char* GLYVEX_GetVersion(void);
const char* GLYVEX_GetTitle(void);

#endif
