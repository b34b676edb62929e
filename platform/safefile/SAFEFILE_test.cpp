// The safe writer: what a failed write leaves (the old file, nothing else), links written
// through, permissions kept, and the file-size limit reported instead of killing the process.
#include "SAFEFILE.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/nuvel-safefile-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

int Put(const fs::path& p, const std::string& s, std::string* pError, int Flags = 0) {
  return SAFEFILE_WriteWith(p.c_str(), [&](FILE* f) { return std::fwrite(s.data(), 1, s.size(), f) == s.size() ? 0 : 1; },
                            pError, Flags);
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> v;
  for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(SafeFile, NewFileInMissingFoldersGetsUmaskMode) {
  TempDir d;
  mode_t Old = umask(027);
  std::string Err;
  EXPECT_EQ(Put(d.path / "a" / "b" / "out.c", "hello", &Err), 1);  // folders only when asked for
  EXPECT_NE(Err.find("No such file or directory"), std::string::npos) << Err;
  EXPECT_FALSE(fs::exists(d.path / "a"));
  EXPECT_EQ(Put(d.path / "a" / "b" / "out.c", "hello", &Err, SAFEFILE_MAKE_FOLDERS), 0) << Err;
  umask(Old);
  EXPECT_EQ(ReadAll(d.path / "a" / "b" / "out.c"), "hello");
  EXPECT_EQ(ModeOf(d.path / "a" / "b" / "out.c"), mode_t(0640));
  EXPECT_EQ(Entries(d.path / "a" / "b"), std::vector<std::string>{"out.c"});
}

TEST(SafeFile, ReplacingKeepsPermissions) {
  TempDir d;
  for (mode_t m : {0600, 0640, 0755}) {
    fs::path p = d.path / "keep";
    fs::remove(p);
    WriteText(p, "old");
    chmod(p.c_str(), m);
    std::string Err;
    ASSERT_EQ(Put(p, "new contents", &Err), 0) << Err;
    EXPECT_EQ(ReadAll(p), "new contents");
    EXPECT_EQ(ModeOf(p), m);
  }
}

TEST(SafeFile, FailedWriterKeepsOldFileAndLeavesNothing) {
  TempDir d;
  fs::path p = d.path / "out.bmp";
  WriteText(p, "old");
  std::string Err = "x";
  EXPECT_EQ(SAFEFILE_WriteWith(p.c_str(), [](FILE* f) { std::fputs("partial", f); return 1; }, &Err), 1);
  EXPECT_EQ(Err, "");  // the writer explains its own failure
  EXPECT_EQ(ReadAll(p), "old");
  EXPECT_EQ(Entries(d.path), std::vector<std::string>{"out.bmp"});

  SAFEFILE* s = SAFEFILE_Open(p.c_str(), &Err);
  ASSERT_NE(s, nullptr);
  SAFEFILE_Write(s, "abc", 3);
  SAFEFILE_Discard(s);
  EXPECT_EQ(ReadAll(p), "old");
  EXPECT_EQ(Entries(d.path), std::vector<std::string>{"out.bmp"});
}

TEST(SafeFile, SymbolicLinksAreWrittenThrough) {
  TempDir d;
  fs::create_directories(d.path / "real");
  fs::create_directories(d.path / "links");
  WriteText(d.path / "real" / "font.c", "old");
  chmod((d.path / "real" / "font.c").c_str(), 0604);
  // links/b -> a (relative, same folder), links/a -> ../real/font.c (relative, other folder)
  fs::create_symlink("../real/font.c", d.path / "links" / "a");
  fs::create_symlink("a", d.path / "links" / "b");
  fs::create_symlink(d.path / "real" / "missing.c", d.path / "links" / "dangling");
  std::string Err;
  ASSERT_EQ(Put(d.path / "links" / "b", "new", &Err), 0) << Err;
  EXPECT_TRUE(fs::is_symlink(d.path / "links" / "a"));
  EXPECT_TRUE(fs::is_symlink(d.path / "links" / "b"));
  EXPECT_EQ(ReadAll(d.path / "real" / "font.c"), "new");
  EXPECT_EQ(ModeOf(d.path / "real" / "font.c"), mode_t(0604));
  EXPECT_EQ(Entries(d.path / "real"), std::vector<std::string>{"font.c"});

  ASSERT_EQ(Put(d.path / "links" / "dangling", "made", &Err), 0) << Err;
  EXPECT_TRUE(fs::is_symlink(d.path / "links" / "dangling"));
  EXPECT_EQ(ReadAll(d.path / "real" / "missing.c"), "made");

  fs::create_symlink("loop2", d.path / "links" / "loop1");
  fs::create_symlink("loop1", d.path / "links" / "loop2");
  EXPECT_EQ(Put(d.path / "links" / "loop1", "x", &Err), 1);
  EXPECT_NE(Err.find("loop1"), std::string::npos) << Err;
}

TEST(SafeFile, ErrorsNameTheFileAndTheReason) {
  TempDir d;
  WriteText(d.path / "plain", "x");
  fs::create_directories(d.path / "folder");
  struct Case {
    fs::path Name;
    const char* Reason;
  } aCase[] = {
      {d.path / "folder", "Is a directory"},
      {d.path / "plain" / "out.c", "Not a directory"},
  };
  for (const Case& c : aCase) {
    std::string Err;
    EXPECT_EQ(Put(c.Name, "data", &Err, SAFEFILE_MAKE_FOLDERS), 1) << c.Name;
    EXPECT_NE(Err.find(c.Reason), std::string::npos) << Err;
    EXPECT_NE(Err.find(c.Name.filename().string()), std::string::npos) << Err;
  }
  EXPECT_EQ(ReadAll(d.path / "plain"), "x");
  EXPECT_TRUE(fs::is_empty(d.path / "folder"));
}

TEST(SafeFile, FileSizeLimitIsAnErrorNotASignal) {
  TempDir d;
  fs::path p = d.path / "big.dta";
  WriteText(p, "old");
  struct rlimit Old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  struct rlimit Small = Old;
  Small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  std::string Err;
  int rc = Put(p, std::string(100000, 'x'), &Err);
  setrlimit(RLIMIT_FSIZE, &Old);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(Err, "Could not write \"" + p.string() + "\": File too large");
  EXPECT_EQ(ReadAll(p), "old");
  EXPECT_EQ(Entries(d.path), std::vector<std::string>{"big.dta"});
}

TEST(SafeFile, ReadOnlyFolderIsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir d;
  fs::create_directories(d.path / "ro");
  chmod((d.path / "ro").c_str(), 0555);
  std::string Err;
  EXPECT_EQ(Put(d.path / "ro" / "x.c", "data", &Err), 1);
  chmod((d.path / "ro").c_str(), 0755);
  EXPECT_NE(Err.find("Permission denied"), std::string::npos) << Err;
  EXPECT_TRUE(fs::is_empty(d.path / "ro"));
}

namespace {

// A writer in a child process that stops itself between naming its temporary file and the
// rename; returns its pid once it is stopped there.
pid_t StoppedWriter(const fs::path& p, const std::string& s) {
  pid_t Pid = fork();
  if (Pid == 0) {
    SAFEFILE__pfBeforeRename = [] { raise(SIGSTOP); };
    std::string Err;
    _exit(Put(p, s, &Err) == 0 ? 0 : 1);
  }
  int St = 0;
  if (Pid < 0 || waitpid(Pid, &St, WUNTRACED) != Pid || !WIFSTOPPED(St)) return -1;
  return Pid;
}

// The names the writer gives its temporary files for out.c.
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> v;
  const std::string Prefix = ".out.c.safefile-";
  for (const std::string& s : Entries(dir)) {
    size_t n = s.size() - Prefix.size();
    if (s.rfind(Prefix, 0) == 0 && (n == 6 || n == 8) &&
        std::all_of(s.begin() + long(Prefix.size()), s.end(), [](char c) { return std::isalnum((unsigned char)c); })) {
      v.push_back(s);
    }
  }
  return v;
}

// Kills the child writers a failed check leaves stopped.
struct Children {
  std::vector<pid_t> v;
  ~Children() {
    for (pid_t p : v) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
  }
};

}  // namespace

// A writer killed at its last step leaves the old file and one temporary file; the next write
// of the same target removes that, but never the temporary file of a writer still alive, nor
// files that only look alike.
TEST(SafeFile, KilledWriterLeftoverGoesAtTheNextWriteLiveWritersKeepTheirs) {
  TempDir d;
  const fs::path Out = d.path / "out.c";
  WriteText(Out, "old");
  Children Kids;
  pid_t Killed = StoppedWriter(Out, "killed");
  ASSERT_GT(Killed, 0);
  kill(Killed, SIGKILL);
  int St = 0;
  ASSERT_EQ(waitpid(Killed, &St, 0), Killed);
  ASSERT_TRUE(WIFSIGNALED(St));
  EXPECT_EQ(ReadAll(Out), "old");
  ASSERT_EQ(Temporaries(d.path).size(), 1u);
  const std::string Leftover = Temporaries(d.path)[0];

  // Alike but not this writer's: other lengths, the old pattern, a second link, another target.
  const std::vector<std::string> Alike = {".out.c.safefile-1234567", ".out.c.1a2b3c4d",
                                          ".out.c.safefile-12345678x", ".other.c.safefile-1a2b3c4d"};
  for (const std::string& s : Alike) WriteText(d.path / s, "user");
  WriteText(d.path / ".out.c.safefile-abcdef", "linked");
  fs::create_hard_link(d.path / ".out.c.safefile-abcdef", d.path / "link");

  // The next writer removes the leftover as it opens; it then stops with its own file named.
  pid_t Live = StoppedWriter(Out, "live");
  ASSERT_GT(Live, 0);
  Kids.v.push_back(Live);
  std::vector<std::string> Now = Temporaries(d.path);
  EXPECT_EQ(std::count(Now.begin(), Now.end(), Leftover), 0) << "the killed writer's file stays";
  ASSERT_EQ(Now.size(), 2u);  // the linked one and the live writer's
  // A write while that writer lives leaves its file alone (and the look-alikes).
  std::string Err;
  ASSERT_EQ(Put(Out, "next", &Err), 0) << Err;
  EXPECT_EQ(ReadAll(Out), "next");
  EXPECT_EQ(Temporaries(d.path), Now);
  for (const std::string& s : Alike) EXPECT_TRUE(fs::exists(d.path / s)) << s;

  kill(Live, SIGCONT);
  ASSERT_EQ(waitpid(Live, &St, 0), Live);
  Kids.v.clear();
  ASSERT_TRUE(WIFEXITED(St));
  EXPECT_EQ(WEXITSTATUS(St), 0) << "the live writer lost its temporary file";
  EXPECT_EQ(ReadAll(Out), "live");
  EXPECT_EQ(Temporaries(d.path), std::vector<std::string>{".out.c.safefile-abcdef"});
}
