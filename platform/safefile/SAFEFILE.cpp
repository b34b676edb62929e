/*
 * SAFEFILE: temporary file beside the final target, renamed over it when complete.
 *
 * Why not QSaveFile: it already does most of this (unnamed O_TMPFILE in the target's folder,
 * links followed, permissions kept, data synced before the rename), but it lacks what the
 * host programs need besides: a write beyond the file-size limit still kills the process
 * with SIGXFSZ, missing folders are not created, its errors do not name the file, and it is
 * a QIODevice while the writers are stdio code (libpng, the C and bitmap writers) and Textor's
 * conversion does not use Qt at all. So the same steps are done here over POSIX:
 *
 * 1. The name is resolved through every symbolic link (at most 40) to the file to replace.
 * 2. The temporary file is opened with O_TMPFILE in that file's folder (no name until the
 *    commit); where the file system or a missing /proc does not allow that, a named
 *    ".<name>.safefile-XXXXXX" file is made with mkstemp and removed on failure. Either way
 *    the writer holds an exclusive flock on it until the rename is done.
 * 3. Writes go through a stdio stream whose cookie keeps the first errno of a failed write.
 * 4. The commit flushes, fsyncs, gives the temporary file a name
 *    (".<name>.safefile-XXXXXXXX", linkat of /proc/self/fd), renames it over the target and
 *    syncs the folder.
 * 5. A process killed while its temporary file has a name leaves that file behind. Every open
 *    first removes such leftovers of the same target: files of exactly that pattern, regular,
 *    ours, with one link, whose flock can be taken at once. A live writer holds its lock, so
 *    its file is never touched; a killed one held it only while it lived. A mkstemp writer
 *    takes its lock just after the name appears, so it checks afterwards that the name is
 *    still its file and starts again if a cleaner took it away in between.
 */
#include "SAFEFILE.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

struct SAFEFILE {
  std::string Name;    // as the caller gave it, for messages
  std::string Target;  // the file the commit replaces
  std::string Dir;     // its folder ("." for none)
  std::string Temp;    // the temporary file's name; empty while it has none (O_TMPFILE)
  int Fd = -1;
  int LockFd = -1;     // a second descriptor of the temporary file: holds the flock to the end
  int Error = 0;       // first errno of a failed write
  FILE* pStream = nullptr;
};

static std::string _Reason(int Error) { return std::strerror(Error ? Error : EIO); }

static std::string _Folder(const std::string& s) {
  size_t Slash = s.rfind('/');
  if (Slash == std::string::npos) return ".";
  if (Slash == 0) return "/";
  return s.substr(0, Slash);
}

/* The file a chain of symbolic links ends at; sets *pError to ELOOP for a cycle. */
static std::string _Resolve(const std::string& Name, int* pError) {
  std::string Cur = Name;
  for (int i = 0; i < 40; ++i) {
    struct stat st;
    if (lstat(Cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Cur;
    std::string Link(size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    ssize_t n = readlink(Cur.c_str(), Link.data(), Link.size());
    if (n < 0 || size_t(n) >= Link.size()) return Cur;
    Link.resize(size_t(n));
    Cur = (Link[0] == '/' || Cur.find('/') == std::string::npos) ? Link : _Folder(Cur) + "/" + Link;
  }
  *pError = ELOOP;
  return Cur;
}

/* Creates every missing folder of Dir; 0 or an errno. */
static int _MakeFolders(const std::string& Dir) {
  struct stat st;
  if (stat(Dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  size_t Slash = Dir.rfind('/');
  if (Slash != std::string::npos && Slash > 0) {
    int e = _MakeFolders(Dir.substr(0, Slash));
    if (e) return e;
  }
  if (mkdir(Dir.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  return 0;
}

static ssize_t _CookieWrite(void* pCookie, const char* pData, size_t Size) {
  SAFEFILE* p = static_cast<SAFEFILE*>(pCookie);
  size_t Done = 0;
  while (Done < Size) {
    ssize_t n = write(p->Fd, pData + Done, Size - Done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!p->Error) p->Error = n < 0 ? errno : ENOSPC;
      return Done ? ssize_t(Done) : 0;
    }
    Done += size_t(n);
  }
  return ssize_t(Done);
}

static void _IgnoreFileSizeSignal() {
  struct sigaction Old;
  if (sigaction(SIGXFSZ, nullptr, &Old) == 0 && !(Old.sa_flags & SA_SIGINFO) && Old.sa_handler == SIG_DFL) {
    signal(SIGXFSZ, SIG_IGN);
  }
}

void (*SAFEFILE__pfBeforeRename)() = nullptr;

static std::string _Base(const std::string& Target) {
  size_t Slash = Target.rfind('/');
  return (Slash == std::string::npos ? Target : Target.substr(Slash + 1)).substr(0, 200);
}

/* ".<name>.safefile-" beside the target: the start of every temporary file's name. */
static std::string _TempPrefix(const SAFEFILE* p) {
  bool Bare = p->Target.find('/') == std::string::npos;
  return (Bare ? std::string() : p->Dir + "/") + "." + _Base(p->Target) + ".safefile-";
}

static bool _SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/* Removes the temporary files that killed writers left beside the target (see 5 above). */
static void _RemoveLeftovers(const SAFEFILE* p) {
  const std::string Prefix = "." + _Base(p->Target) + ".safefile-";
  DIR* pDir = opendir(p->Dir.c_str());
  if (!pDir) return;
  int DirFd = dirfd(pDir);
  while (struct dirent* e = readdir(pDir)) {
    const char* sName = e->d_name;
    if (std::strncmp(sName, Prefix.c_str(), Prefix.size()) != 0) continue;
    const char* sTail = sName + Prefix.size();
    size_t n = std::strlen(sTail);
    if (n != 6 && n != 8) continue;
    bool Alnum = true;
    for (size_t i = 0; i < n; ++i) Alnum = Alnum && std::isalnum(static_cast<unsigned char>(sTail[i]));
    if (!Alnum) continue;
    struct stat Named, Opened;
    if (fstatat(DirFd, sName, &Named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(Named.st_mode) ||
        Named.st_uid != geteuid() || Named.st_nlink != 1) {
      continue;
    }
    int Fd = openat(DirFd, sName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) Fd = openat(DirFd, sName, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) continue;
    if (flock(Fd, LOCK_EX | LOCK_NB) == 0 && fstat(Fd, &Opened) == 0 && _SameFile(Named, Opened) &&
        fstatat(DirFd, sName, &Named, AT_SYMLINK_NOFOLLOW) == 0 && _SameFile(Named, Opened)) {
      unlinkat(DirFd, sName, 0);
    }
    close(Fd);
  }
  closedir(pDir);
}

/* The named temporary file (no O_TMPFILE): made, locked, and still ours once locked. */
static int _MakeNamedTemp(SAFEFILE* p) {
  for (int i = 0; i < 100; ++i) {
    p->Temp = _TempPrefix(p) + "XXXXXX";
    int Fd = mkostemp(p->Temp.data(), O_CLOEXEC);
    if (Fd < 0) {
      p->Temp.clear();
      return -1;
    }
    struct stat Named, Opened;
    if (flock(Fd, LOCK_EX) == 0 && fstat(Fd, &Opened) == 0 && lstat(p->Temp.c_str(), &Named) == 0 &&
        _SameFile(Named, Opened)) {
      return Fd;
    }
    close(Fd);  // a cleaner took the name before the lock: another one
  }
  p->Temp.clear();
  errno = EEXIST;
  return -1;
}

static mode_t _NewFileMode() {
  mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

SAFEFILE* SAFEFILE_Open(const char* sFileName, std::string* pError, int Flags) {
  if (!sFileName || !*sFileName) {
    *pError = "No file name given";
    return nullptr;
  }
  _IgnoreFileSizeSignal();
  auto p = new SAFEFILE;
  p->Name = sFileName;
  int e = 0;
  p->Target = _Resolve(p->Name, &e);
  p->Dir = _Folder(p->Target);
  struct stat Existing;
  bool Exists = !e && stat(p->Target.c_str(), &Existing) == 0;
  if (!e && Exists && S_ISDIR(Existing.st_mode)) e = EISDIR;
  if (!e && (Flags & SAFEFILE_MAKE_FOLDERS) && (e = _MakeFolders(p->Dir)) != 0) {
    *pError = "Could not create the folder \"" + p->Dir + "\" for \"" + p->Name + "\": " + _Reason(e);
    delete p;
    return nullptr;
  }
  if (!e) {
    _RemoveLeftovers(p);
#ifdef O_TMPFILE
    if (access("/proc/self/fd", X_OK) == 0) {
      p->Fd = open(p->Dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (p->Fd >= 0 && flock(p->Fd, LOCK_EX) != 0) {
        close(p->Fd);
        p->Fd = -1;
      }
    }
#endif
    if (p->Fd < 0) p->Fd = _MakeNamedTemp(p);
    if (p->Fd < 0) e = errno;
    if (!e && (p->LockFd = fcntl(p->Fd, F_DUPFD_CLOEXEC, 0)) < 0) e = errno;
  }
  if (e) {
    *pError = "Could not create \"" + p->Name + "\": " + _Reason(e);
    SAFEFILE_Discard(p);
    return nullptr;
  }
  if (Exists) {
    if (Existing.st_uid != geteuid() || Existing.st_gid != getegid()) {
      if (fchown(p->Fd, Existing.st_uid, Existing.st_gid) != 0) {
        // not ours to give away: the new file keeps our owner, as any editor's save would
      }
    }
    fchmod(p->Fd, Existing.st_mode & 07777);
  } else {
    fchmod(p->Fd, _NewFileMode());
  }
  cookie_io_functions_t Io = {};
  Io.write = _CookieWrite;
  p->pStream = fopencookie(p, "w", Io);
  if (!p->pStream) {
    *pError = "Could not create \"" + p->Name + "\": " + _Reason(errno);
    SAFEFILE_Discard(p);
    return nullptr;
  }
  setvbuf(p->pStream, nullptr, _IOFBF, 64 * 1024);
  return p;
}

FILE* SAFEFILE_Stream(SAFEFILE* p) { return p->pStream; }

int SAFEFILE_Write(SAFEFILE* p, const void* pData, size_t Size) {
  if (Size && std::fwrite(pData, 1, Size, p->pStream) != Size && !p->Error) p->Error = EIO;
  return p->Error ? 1 : 0;
}

bool SAFEFILE_Failed(const SAFEFILE* p) { return p->Error != 0; }

const std::string& SAFEFILE_Target(const SAFEFILE* p) { return p->Target; }

static void _Close(SAFEFILE* p) {
  if (p->pStream) {
    if (std::fclose(p->pStream) != 0 && !p->Error) p->Error = errno ? errno : EIO;
    p->pStream = nullptr;
  }
}

void SAFEFILE_Discard(SAFEFILE* p) {
  if (!p) return;
  _Close(p);
  if (p->Fd >= 0) close(p->Fd);
  if (!p->Temp.empty()) unlink(p->Temp.c_str());
  if (p->LockFd >= 0) close(p->LockFd);  // the lock goes last, after the name
  delete p;
}

/* Gives the unnamed temporary file a unique name beside the target; 0 or an errno. */
static int _Link(SAFEFILE* p) {
  std::string Proc = "/proc/self/fd/" + std::to_string(p->Fd);
  std::string Prefix = _TempPrefix(p);
  std::random_device Rd;
  for (int i = 0; i < 100; ++i) {
    char ac[16];
    std::snprintf(ac, sizeof ac, "%08x", unsigned(Rd()));
    std::string Name = Prefix + ac;
    if (linkat(AT_FDCWD, Proc.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      p->Temp = Name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int SAFEFILE_Commit(SAFEFILE* p, std::string* pError) {
  _Close(p);
  int e = p->Error;
  if (!e && fsync(p->Fd) != 0) e = errno;
  if (!e && p->Temp.empty()) e = _Link(p);
  if (close(p->Fd) != 0 && !e) e = errno;
  p->Fd = -1;
  if (!e && SAFEFILE__pfBeforeRename) SAFEFILE__pfBeforeRename();
  if (!e && std::rename(p->Temp.c_str(), p->Target.c_str()) != 0) e = errno;
  if (e) {
    *pError = "Could not write \"" + p->Name + "\": " + _Reason(e);
    SAFEFILE_Discard(p);
    return 1;
  }
  int Dir = open(p->Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    fsync(Dir);  // the rename itself on the disk; a failure here loses nothing already there
    close(Dir);
  }
  p->Temp.clear();
  SAFEFILE_Discard(p);
  return 0;
}

int SAFEFILE_WriteWith(const char* sFileName, const std::function<int(FILE* pFile)>& Write, std::string* pError,
                       int Flags) {
  pError->clear();
  SAFEFILE* p = SAFEFILE_Open(sFileName, pError, Flags);
  if (!p) return 1;
  int rc = Write(p->pStream);
  if (rc == 0) return SAFEFILE_Commit(p, pError);
  if (!p->Error) std::fflush(p->pStream);  // a failed write still in the buffer decides the message
  if (p->Error) *pError = "Could not write \"" + p->Name + "\": " + _Reason(p->Error);
  SAFEFILE_Discard(p);
  return 1;
}
