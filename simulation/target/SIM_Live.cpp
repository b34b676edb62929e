/*
 * SIM_Live: see SIM_Live.h. Real time decides when to look (a save shows within the poll
 * period plus one compilation); the inputs come from the make rule scenor writes beside the
 * binary form, in a private temporary folder.
 */
#include "SIM_Live.h"
#include "SIM_Screens.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Keeps the installed screens in step with a description file by compiling it in a child process
// and loading the result. SIM_LiveStart makes a temporary folder and runs the first Build;
// SIM_LivePoll compares the files' stamps with s_aInput and runs Build again on a difference.
// Build renews s_aInput from the make rule, so newly used files are followed too. A non-empty
// s_Dir means following is on, and as all state is shared, one description is followed at a time.
extern char** environ;

namespace {

struct INPUT {
  std::string Path;
  // A missing file is kept as an input, so its appearance or removal counts as a change.
  bool Exists;
  struct timespec Time;
  off_t Size;
};

std::string s_Scenor, s_Description, s_Dir;
FILE* s_pErr = stderr;
std::vector<INPUT> s_aInput;
int s_PeriodMs = 100, s_NumBuilds, s_NumRefused;
double s_tLast;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

INPUT Look(const std::string& Path) {
  INPUT i{Path, false, {}, 0};
  struct stat st;
  if (stat(Path.c_str(), &st) == 0) {
    i.Exists = true;
    i.Time = st.st_mtim;
    i.Size = st.st_size;
  }
  return i;
}

bool Same(const INPUT& a, const INPUT& b) {
  // Any difference counts, not just a newer time, so putting back an older file is noticed too.
  return a.Exists == b.Exists && a.Size == b.Size && a.Time.tv_sec == b.Time.tv_sec && a.Time.tv_nsec == b.Time.tv_nsec;
}

bool ReadAll(const std::string& Path, std::string* pOut) {
  FILE* f = std::fopen(Path.c_str(), "rb");
  if (!f) return false;
  char ac[65536];
  size_t n;
  // Cleared only after the file has opened; on failure the caller's string is left as it was.
  pOut->clear();
  while ((n = std::fread(ac, 1, sizeof ac, f)) > 0) pOut->append(ac, n);
  std::fclose(f);
  return true;
}

/* The inputs of a make rule "target: a \
   b" (spaces in names escaped with '\'). */
std::vector<std::string> RuleInputs(const std::string& Rule) {
  std::vector<std::string> a;
  size_t i = Rule.find(": ");
  if (i == std::string::npos) i = Rule.find(":\n");
  if (i == std::string::npos) return a;
  std::string Cur;
  // Starts right after the colon, so the blank or line end there acts as a separator.
  for (i += 1; i < Rule.size(); i++) {
    char ch = Rule[i];
    if (ch == '\\' && i + 1 < Rule.size() && Rule[i + 1] != '\n') {
      Cur += Rule[++i];
    } else if (ch == ' ' || ch == '\n' || ch == '\\') {
      if (!Cur.empty()) a.push_back(Cur);
      Cur.clear();
    } else if (ch == '$' && i + 1 < Rule.size() && Rule[i + 1] == '$') {
      // Make writes a dollar sign in a name as two; one is kept.
      Cur += Rule[++i];
    } else {
      Cur += ch;
    }
  }
  if (!Cur.empty()) a.push_back(Cur);
  return a;
}

/* Runs scenor; its error messages go to s_pErr. true with a new set installed. */
bool Build() {
  const std::string Bin = s_Dir + "/screens.scnb", Dep = s_Dir + "/screens.d", Err = s_Dir + "/errors.txt";
  // Removes the former result, so a run that writes none cannot pass off the old one as new.
  unlink(Bin.c_str());
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> aArg = {s_Scenor, s_Description, "--binary", Bin, "--depfile", Dep};
  std::vector<char*> apArg;
  // The pointers refer to the strings in aArg, which must therefore be complete by now and stay
  // unchanged until the spawn.
  for (auto& a : aArg) apArg.push_back(a.data());
  apArg.push_back(nullptr);
  pid_t Pid;
  // The error number is the return value, not errno; the name is looked up in PATH.
  int rc = posix_spawnp(&Pid, s_Scenor.c_str(), &fa, nullptr, apArg.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int Status = 0;
  if (rc != 0) {
    std::fprintf(s_pErr, "live preview: %s cannot be run: %s\n", s_Scenor.c_str(), std::strerror(rc));
    return false;
  }
  // A signal can interrupt the wait; it is repeated so the child is collected and Status is set.
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  std::string Text;
  ReadAll(Err, &Text);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    std::fprintf(s_pErr, "%s", Text.c_str());
    std::fprintf(s_pErr, "live preview: %s not taken, the screens stay as they were\n", s_Description.c_str());
    return false;
  }
  std::string Rule, Data;
  if (ReadAll(Dep, &Rule)) {
    // Renewed before the binary is loaded, so the followed files are current even if the set is
    // then refused.
    s_aInput.clear();
    for (auto& p : RuleInputs(Rule)) s_aInput.push_back(Look(p));
  }
  if (!ReadAll(Bin, &Data)) return false;
  std::string Error;
  SIM_SCREENS* p = SIM_ScreensLoad(Data.data(), Data.size(), &Error);
  if (!p) {
    std::fprintf(s_pErr, "live preview: %s\n", Error.c_str());
    return false;
  }
  // A copy of the name, taken before the install because that deletes the set holding it.
  const std::string Current = SIM_ScreensCurrent();
  if (SIM_ScreensInstall(p, Current.empty() ? nullptr : Current.c_str())) {
    std::fprintf(s_pErr, "live preview: the screen cannot be created\n");
    return false;
  }
  return true;
}

}  // namespace

int SIM_LiveStart(const char* sScenor, const char* sDescription, FILE* pErr) {
  s_Scenor = sScenor;
  s_Description = sDescription;
  s_pErr = pErr ? pErr : stderr;
  s_NumBuilds = s_NumRefused = 0;
  // mkdtemp replaces the X characters in place, so this has to be a writable array.
  char aDir[] = "/tmp/nuvel_live_XXXXXX";
  if (!mkdtemp(aDir)) {
    std::fprintf(s_pErr, "live preview: no temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  s_Dir = aDir;
  s_aInput = {Look(s_Description)};
  s_tLast = Now();
  // After a failed first build the folder and the following stay: a later poll takes up a
  // corrected description, and SIM_LiveEnd is still needed.
  if (!Build()) return 1;
  s_NumBuilds++;
  return 0;
}

int SIM_LivePoll(void) {
  if (s_Dir.empty() || Now() - s_tLast < s_PeriodMs / 1000.0) return 0;
  s_tLast = Now();
  bool Changed = false;
  // Goes through the whole list rather than stopping at the first difference, so files saved
  // together cause one build. The new stamps are kept even if that build fails, so a bad edit is
  // reported once and not at every poll.
  for (auto& i : s_aInput) {
    INPUT n = Look(i.Path);
    if (!Same(n, i)) {
      Changed = true;
      i = n;
    }
  }
  if (!Changed) return 0;
  if (Build()) {
    s_NumBuilds++;
    return 1;
  }
  s_NumRefused++;
  return -1;
}

void SIM_LiveSetPeriod(int ms) { s_PeriodMs = ms > 0 ? ms : 100; }
int SIM_LiveGetNumBuilds(void) { return s_NumBuilds; }
int SIM_LiveGetNumRefused(void) { return s_NumRefused; }

void SIM_LiveEnd(void) {
  if (s_Dir.empty()) return;
  // The folder can only be removed when empty, so the files Build works with go first.
  for (const char* n : {"/screens.scnb", "/screens.d", "/errors.txt"}) unlink((s_Dir + n).c_str());
  rmdir(s_Dir.c_str());
  s_Dir.clear();
  s_aInput.clear();
}
