/*
 * m4_semihost.h: the few semihosting calls of the board's test programs (console, files,
 * command line, exit status), made with the Thumb "bkpt 0xAB" convention.
 */
#ifndef M4_SEMIHOST_H
#define M4_SEMIHOST_H

#ifdef __cplusplus
extern "C" {
#endif

int  M4_SH_GetCmdLine(char *pBuffer, int NumBytes);  /* 0 on success */
void M4_SH_WriteErr(const char *s);
void M4_SH_Exit(int Status) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif

#endif
