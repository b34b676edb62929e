/*
 * m4_semihost.c: the C library's system calls on the emulated Cortex-M4 board, answered
 * through semihosting by the emulator on the host: console output, files of the host (tests
 * read their data and write image dumps as they do on the PC), the heap, the clock, host
 * commands and the exit status. Nothing here is part of nuvel_target.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

#include "m4_semihost.h"

#undef errno
extern int errno;

enum {
  SYS_OPEN = 0x01, SYS_CLOSE = 0x02, SYS_WRITE0 = 0x04, SYS_WRITE = 0x05, SYS_READ = 0x06,
  SYS_ISTTY = 0x09, SYS_SEEK = 0x0A, SYS_FLEN = 0x0C, SYS_REMOVE = 0x0E, SYS_RENAME = 0x0F,
  SYS_CLOCK = 0x10, SYS_TIME = 0x11, SYS_SYSTEM = 0x12, SYS_ERRNO = 0x13, SYS_GET_CMDLINE = 0x15,
  SYS_EXIT = 0x18, SYS_EXIT_EXTENDED = 0x20
};
#define ADP_STOPPED_APPLICATION_EXIT 0x20026

static int _Call(int Op, const void *pArg) {
  register int r0 __asm__("r0") = Op;
  register const void *r1 __asm__("r1") = pArg;
  __asm__ volatile("bkpt 0xAB" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

/* File descriptors: an index into this table of host handles; 0, 1 and 2 are the console. */
#define NUM_FDS 32
static struct { int Handle; int InUse; int IsTty; uint32_t Pos; } _aFd[NUM_FDS];
static int _StdReady;

static int _HostOpen(const char *sName, int Mode) {
  uint32_t a[3] = { (uint32_t)(uintptr_t)sName, (uint32_t)Mode, (uint32_t)strlen(sName) };
  return _Call(SYS_OPEN, a);
}

static void _InitStd(void) {
  if (_StdReady) return;
  _StdReady = 1;
  _aFd[0].Handle = _HostOpen(":tt", 0);   /* "r" */
  _aFd[1].Handle = _HostOpen(":tt", 4);   /* "w" */
  _aFd[2].Handle = _HostOpen(":tt", 8);   /* "a": the error stream */
  for (int i = 0; i < 3; i++) { _aFd[i].InUse = 1; _aFd[i].IsTty = 1; }
}

static int _Slot(int fd) {
  _InitStd();
  if (fd < 0 || fd >= NUM_FDS || !_aFd[fd].InUse) { errno = EBADF; return -1; }
  return fd;
}

static int _HostErrno(void) {
  int e = _Call(SYS_ERRNO, 0);
  return e > 0 ? e : EIO;
}

int M4_SH_GetCmdLine(char *pBuffer, int NumBytes) {
  uint32_t a[2] = { (uint32_t)(uintptr_t)pBuffer, (uint32_t)(NumBytes - 1) };
  if (_Call(SYS_GET_CMDLINE, a) != 0) return 1;
  pBuffer[a[1] < (uint32_t)NumBytes ? a[1] : (uint32_t)NumBytes - 1] = 0;
  return 0;
}

void M4_SH_WriteErr(const char *s) {
  _InitStd();
  uint32_t a[3] = { (uint32_t)_aFd[2].Handle, (uint32_t)(uintptr_t)s, (uint32_t)strlen(s) };
  _Call(SYS_WRITE, a);
}

void M4_SH_Exit(int Status) {
  uint32_t a[2] = { ADP_STOPPED_APPLICATION_EXIT, (uint32_t)Status };
  for (;;) _Call(SYS_EXIT_EXTENDED, a);
}

int _open(const char *sName, int Flags, ...) {
  int Mode, fd;
  _InitStd();
  for (fd = 3; fd < NUM_FDS && _aFd[fd].InUse; fd++) {}
  if (fd == NUM_FDS) { errno = EMFILE; return -1; }
  switch (Flags & O_ACCMODE) {
  case O_RDONLY: Mode = 1; break;                                   /* "rb" */
  case O_WRONLY: Mode = (Flags & O_APPEND) ? 9 : 5; break;          /* "ab", "wb" */
  default:       Mode = (Flags & O_APPEND) ? 11 : (Flags & O_TRUNC) ? 7 : 3; break;
  }
  int h = _HostOpen(sName, Mode);
  if (h < 0) { errno = _HostErrno(); return -1; }
  _aFd[fd].Handle = h; _aFd[fd].InUse = 1; _aFd[fd].IsTty = 0; _aFd[fd].Pos = 0;
  return fd;
}

int _close(int fd) {
  if (_Slot(fd) < 0) return -1;
  if (fd < 3) return 0;
  uint32_t a[1] = { (uint32_t)_aFd[fd].Handle };
  _aFd[fd].InUse = 0;
  if (_Call(SYS_CLOSE, a) != 0) { errno = _HostErrno(); return -1; }
  return 0;
}

int _write(int fd, const void *p, size_t n) {
  if (_Slot(fd) < 0) return -1;
  uint32_t a[3] = { (uint32_t)_aFd[fd].Handle, (uint32_t)(uintptr_t)p, (uint32_t)n };
  int Left = _Call(SYS_WRITE, a);
  if (Left < 0 || (size_t)Left > n) { errno = EIO; return -1; }
  if ((size_t)Left == n && n) { errno = _HostErrno(); return -1; }
  _aFd[fd].Pos += (uint32_t)(n - (size_t)Left);
  return (int)(n - (size_t)Left);
}

int _read(int fd, void *p, size_t n) {
  if (_Slot(fd) < 0) return -1;
  uint32_t a[3] = { (uint32_t)_aFd[fd].Handle, (uint32_t)(uintptr_t)p, (uint32_t)n };
  int Left = _Call(SYS_READ, a);
  if (Left < 0 || (size_t)Left > n) { errno = EIO; return -1; }
  _aFd[fd].Pos += (uint32_t)(n - (size_t)Left);
  return (int)(n - (size_t)Left);
}

off_t _lseek(int fd, off_t Off, int Whence) {
  if (_Slot(fd) < 0) return -1;
  if (_aFd[fd].IsTty) { errno = ESPIPE; return -1; }
  uint32_t h[1] = { (uint32_t)_aFd[fd].Handle };
  long Base = 0;
  if (Whence == SEEK_CUR) Base = (long)_aFd[fd].Pos;
  else if (Whence == SEEK_END) { Base = _Call(SYS_FLEN, h); if (Base < 0) { errno = EIO; return -1; } }
  else if (Whence != SEEK_SET) { errno = EINVAL; return -1; }
  long Pos = Base + (long)Off;
  if (Pos < 0) { errno = EINVAL; return -1; }
  uint32_t a[2] = { (uint32_t)_aFd[fd].Handle, (uint32_t)Pos };
  if (_Call(SYS_SEEK, a) != 0) { errno = _HostErrno(); return -1; }
  _aFd[fd].Pos = (uint32_t)Pos;
  return Pos;
}

int _fstat(int fd, struct stat *pStat) {
  if (_Slot(fd) < 0) return -1;
  memset(pStat, 0, sizeof(*pStat));
  if (_aFd[fd].IsTty) {
    pStat->st_mode = S_IFCHR;
  } else {
    uint32_t h[1] = { (uint32_t)_aFd[fd].Handle };
    pStat->st_mode = S_IFREG | 0644;
    pStat->st_size = _Call(SYS_FLEN, h);
    pStat->st_blksize = 4096;
  }
  return 0;
}

int _isatty(int fd) {
  if (_Slot(fd) < 0) return 0;
  return _aFd[fd].IsTty;
}

static int _HostCmdOnPath(const char *sCmd, const char *sPath, const char *sTail);

int _stat(const char *sName, struct stat *pStat) {
  if (_HostCmdOnPath("test -d '", sName, "'") == 0) {
    memset(pStat, 0, sizeof(*pStat));
    pStat->st_mode = S_IFDIR | 0755;
    return 0;
  }
  int fd = _open(sName, O_RDONLY);
  if (fd < 0) return -1;
  int r = _fstat(fd, pStat);
  _close(fd);
  return r;
}

int _unlink(const char *sName) {
  uint32_t a[2] = { (uint32_t)(uintptr_t)sName, (uint32_t)strlen(sName) };
  if (_Call(SYS_REMOVE, a) != 0) { errno = _HostErrno(); return -1; }
  return 0;
}

int _rename(const char *sOld, const char *sNew) {
  uint32_t a[4] = { (uint32_t)(uintptr_t)sOld, (uint32_t)strlen(sOld),
                    (uint32_t)(uintptr_t)sNew, (uint32_t)strlen(sNew) };
  if (_Call(SYS_RENAME, a) != 0) { errno = _HostErrno(); return -1; }
  return 0;
}

int _link(const char *sOld, const char *sNew) { (void)sOld; (void)sNew; errno = EMLINK; return -1; }

/* Host commands (the tests' outside references) run on the host through the emulator. */
int system(const char *sCmd) {
  if (!sCmd) return 1;
  uint32_t a[2] = { (uint32_t)(uintptr_t)sCmd, (uint32_t)strlen(sCmd) };
  return _Call(SYS_SYSTEM, a);
}

/* The heap lies between the end of .bss and the bottom of the stack area. */
extern char __heap_start, __heap_end;
void *_sbrk(ptrdiff_t Incr) {
  static char *pBreak;
  if (!pBreak) pBreak = &__heap_start;
  if (Incr > &__heap_end - pBreak || pBreak + Incr < &__heap_start) { errno = ENOMEM; return (void *)-1; }
  char *pOld = pBreak;
  pBreak += Incr;
  return pOld;
}

int _gettimeofday(struct timeval *pTime, void *pZone) {
  (void)pZone;
  if (pTime) {
    uint32_t Cs = (uint32_t)_Call(SYS_CLOCK, 0);   /* centiseconds since start */
    pTime->tv_sec = _Call(SYS_TIME, 0);
    pTime->tv_usec = (long)(Cs % 100) * 10000;
  }
  return 0;
}

clock_t _times(struct tms *p) {
  clock_t t = (clock_t)_Call(SYS_CLOCK, 0);
  if (p) { p->tms_utime = t; p->tms_stime = 0; p->tms_cutime = 0; p->tms_cstime = 0; }
  return t;
}

int _getpid(void) { return 1; }
int _kill(int Pid, int Sig) { (void)Pid; M4_SH_Exit(128 + Sig); }
void _exit(int Status) { M4_SH_Exit(Status); }
int getentropy(void *p, size_t n) { (void)p; (void)n; errno = ENOSYS; return -1; }

/* The working folder is the emulator's; paths of the tests are absolute. */
char *getcwd(char *pBuffer, size_t NumBytes) {
  if (!pBuffer || NumBytes < 2) { errno = ERANGE; return 0; }
  pBuffer[0] = '.'; pBuffer[1] = 0;
  return pBuffer;
}

/* A host command on one path, quoted; paths with a quote or over 500 bytes are refused. */
static int _HostCmdOnPath(const char *sCmd, const char *sPath, const char *sTail) {
  static char acCmd[600];
  if (strchr(sPath, '\'') || strlen(sPath) > 500) return -1;
  strcpy(acCmd, sCmd);
  strcat(acCmd, sPath);
  strcat(acCmd, sTail);
  return system(acCmd);
}

/* Folders are made by the host's mkdir. */
int mkdir(const char *sPath, mode_t Mode) {
  (void)Mode;
  if (_HostCmdOnPath("mkdir -- '", sPath, "' 2>/dev/null") != 0) { errno = EEXIST; return -1; }
  return 0;
}

/* A new folder from a name ending in XXXXXX; the letters come from the clock and a counter. */
char *mkdtemp(char *sTemplate) {
  static uint32_t Counter;
  size_t n = strlen(sTemplate);
  if (n < 6 || strcmp(sTemplate + n - 6, "XXXXXX") != 0) { errno = EINVAL; return 0; }
  for (int Try = 0; Try < 100; Try++) {
    uint32_t v = (uint32_t)_Call(SYS_TIME, 0) * 2654435761u + (uint32_t)_Call(SYS_CLOCK, 0) * 40503u
               + ++Counter * 97u;
    for (int i = 0; i < 6; i++) {
      sTemplate[n - 6 + i] = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
      v /= 36;
      if (!v) v = Counter * 7919u + (uint32_t)i;
    }
    if (mkdir(sTemplate, 0700) == 0) return sTemplate;
  }
  errno = EEXIST;
  return 0;
}
