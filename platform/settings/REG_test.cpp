// The registry stand-in: types survive, keys are created, missing values leave buffers alone,
// and everything lands under $XDG_CONFIG_HOME (never the user's own settings).
#include "settings/REG.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A private configuration folder for this process, removed again when the process ends.
struct ConfigHomeDir {
  fs::path path;
  ConfigHomeDir() {
    char tmpl[] = "/tmp/nuvel-reg-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();  // never fall back to the user's own settings
    path = tmpl;
    setenv("XDG_CONFIG_HOME", path.c_str(), 1);
  }
  ~ConfigHomeDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};
static const ConfigHomeDir kConfigHome;
static const fs::path& kHome = kConfigHome.path;

TEST(Reg, CreateKeyMakesFileUnderConfigHome) {
  REG_KEY* k = REG_CreateKey("Software\\Tarvex\\Pictor\\Settings");
  ASSERT_NE(k, nullptr);
  std::string file = REG_FileOf(k);
  REG_CloseKey(k);
  EXPECT_EQ(file, (kHome / "nuvel" / "Pictor.ini").string());
  EXPECT_TRUE(fs::exists(file));
}

// Every program's file in one folder, $XDG_CONFIG_HOME/nuvel, or ~/.config/nuvel where the
// variable is unset, empty or relative (the XDG base directory rules).
TEST(Reg, EveryProgramInOneFolderHonouringXdgConfigHome) {
  fs::path home = kHome / "home";
  fs::create_directories(home);
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  const std::string xdg = (kHome / "xdg").string();
  struct Case {
    const char* xdg;  // nullptr: unset
    fs::path folder;
  } cases[] = {
      {xdg.c_str(), kHome / "xdg" / "nuvel"},
      {nullptr, home / ".config" / "nuvel"},
      {"", home / ".config" / "nuvel"},
      {"relative/config", home / ".config" / "nuvel"},
  };
  struct Program {
    const char* key;
    const char* file;
  } programs[] = {
      {"Software\\Tarvex\\Pictor\\Settings", "Pictor.ini"},
      {"Software\\Tarvex\\Pictor\\RecentFileList", "Pictor.ini"},
      {"Software\\TarvexCo\\Nuvel Glyvex (Halcor)\\V6.10", "Nuvel Glyvex (Halcor).ini"},
      {"Software\\TarvexSys\\NuvelView\\", "NuvelView.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(std::string(REG_Folder()), c.folder.string());
    for (const Program& p : programs) {
      REG_KEY* k = REG_CreateKey(p.key);
      ASSERT_NE(k, nullptr) << p.key;
      EXPECT_TRUE(REG_SetDword(k, "Probe", 7));
      EXPECT_EQ(std::string(REG_FileOf(k)), (c.folder / p.file).string());
      REG_CloseKey(k);
    }
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(c.folder)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Nuvel Glyvex (Halcor).ini", "NuvelView.ini", "Pictor.ini"}));
    // nothing in the makers' folders of earlier versions
    EXPECT_FALSE(fs::exists(c.folder.parent_path() / "Tarvex"));
    EXPECT_FALSE(fs::exists(c.folder.parent_path() / "TarvexCo"));
    fs::remove_all(c.folder);
  }
  setenv("HOME", savedHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", kHome.c_str(), 1);
}

// A file of an earlier version (a folder per maker) is taken over once; the old file stays.
TEST(Reg, SettingsOfTheMakersFolderAreTakenOver) {
  fs::create_directories(kHome / "TarvexSys");
  std::ofstream(kHome / "TarvexSys" / "Moved.ini") << "[General]\nZoom=dword:00000003\n";
  REG_KEY* k = REG_CreateKey("Software\\TarvexSys\\Moved\\");
  ASSERT_NE(k, nullptr);
  uint32_t v = 0;
  EXPECT_TRUE(REG_QueryDword(k, "Zoom", &v));
  EXPECT_EQ(v, 3u);
  EXPECT_TRUE(REG_SetDword(k, "Zoom", 5));
  REG_CloseKey(k);
  EXPECT_EQ(std::string(REG_FileOf(nullptr)), "");
  // the new file wins from now on; the old one is as it was
  std::ofstream(kHome / "TarvexSys" / "Moved.ini") << "[General]\nZoom=dword:00000009\n";
  k = REG_CreateKey("Software\\TarvexSys\\Moved\\");
  EXPECT_TRUE(REG_QueryDword(k, "Zoom", &v));
  EXPECT_EQ(v, 5u);
  REG_CloseKey(k);
  EXPECT_TRUE(fs::exists(kHome / "nuvel" / "Moved.ini"));
}

TEST(Reg, RejectsPathsOutsideSoftware) {
  EXPECT_EQ(REG_CreateKey("System\\X\\Y"), nullptr);
  EXPECT_EQ(REG_CreateKey("Software\\OnlyMaker"), nullptr);
  EXPECT_EQ(REG_CreateKey(nullptr), nullptr);
}

TEST(Reg, DwordStringBinaryRoundTripAndTypes) {
  REG_KEY* k = REG_CreateKey("Software\\Tarvex\\RegTest\\Types");
  ASSERT_NE(k, nullptr);
  EXPECT_TRUE(REG_SetDword(k, "D", 0xFFFFFFFFu));
  EXPECT_TRUE(REG_SetString(k, "S", "C:\\dir with space\\x=1;%", 256));
  const unsigned char bin[] = {0, 1, 2, 0xFF};
  EXPECT_TRUE(REG_SetBinary(k, "B", bin, sizeof bin));
  REG_CloseKey(k);

  k = REG_CreateKey("Software\\Tarvex\\RegTest\\Types");
  uint32_t d = 0;
  EXPECT_TRUE(REG_QueryDword(k, "D", &d));
  EXPECT_EQ(d, 0xFFFFFFFFu);
  char buf[256] = "unchanged";
  EXPECT_FALSE(REG_QueryString(k, "D", buf, sizeof buf));  // a DWORD is not a string
  EXPECT_STREQ(buf, "unchanged");
  EXPECT_FALSE(REG_QueryDword(k, "S", &d));
  EXPECT_TRUE(REG_QueryString(k, "S", buf, sizeof buf));
  EXPECT_STREQ(buf, "C:\\dir with space\\x=1;%");
  char small[4] = "abc";
  EXPECT_FALSE(REG_QueryString(k, "S", small, sizeof small));  // too long for the buffer
  EXPECT_STREQ(small, "abc");
  unsigned char out[8] = {};
  size_t len = 0;
  EXPECT_TRUE(REG_QueryBinary(k, "B", out, sizeof out, &len));
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(out[3], 0xFF);
  EXPECT_FALSE(REG_QueryDword(k, "Missing", &d));
  EXPECT_TRUE(REG_DeleteValue(k, "D"));
  EXPECT_FALSE(REG_QueryDword(k, "D", &d));
  REG_CloseKey(k);
}

TEST(Reg, GroupsOfOneProgramShareAFileButNotValues) {
  REG_KEY* a = REG_CreateKey("Software\\Tarvex\\RegTest\\A");
  REG_KEY* b = REG_CreateKey("Software\\Tarvex\\RegTest\\B");
  REG_SetDword(a, "V", 1);
  REG_SetDword(b, "V", 2);
  uint32_t va = 0, vb = 0;
  REG_QueryDword(a, "V", &va);
  REG_QueryDword(b, "V", &vb);
  EXPECT_EQ(va, 1u);
  EXPECT_EQ(vb, 2u);
  EXPECT_STREQ(REG_FileOf(a), REG_FileOf(b));
  REG_CloseKey(a);
  REG_CloseKey(b);
}

TEST(Reg, UnwritableConfigHomeFailsQuietly) {
  // A settings file that is a directory cannot be written: the key cannot be created.
  fs::create_directories(kHome / "nuvel" / "BlockedProg.ini");
  EXPECT_EQ(REG_CreateKey("Software\\Blocked\\BlockedProg\\K"), nullptr);
}

// Settings that cannot be written (here: the file-size limit, as on a full disk) are still
// read; the first failed write is reported once on stderr with the file, and nothing else
// changes.
TEST(Reg, UnwritableSettingsAreStillRead) {
  REG_KEY* k = REG_CreateKey("Software\\Tarvex\\Full\\Settings");
  ASSERT_NE(k, nullptr);
  ASSERT_TRUE(REG_SetDword(k, "UseARGB", 1));
  std::string file = REG_FileOf(k);
  REG_CloseKey(k);

  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit none = old;
  none.rlim_cur = 1;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // stderr into a pipe: a file would be cut by the limit too
  int saved = dup(2);
  dup2(fds[1], 2);
  k = REG_CreateKey("Software\\Tarvex\\Full\\Settings");
  uint32_t v = 0;
  bool got = k && REG_QueryDword(k, "UseARGB", &v);
  bool set1 = k && REG_SetDword(k, "Other", 2);
  bool set2 = k && REG_SetString(k, "Name", "x", 2);
  REG_CloseKey(k);
  dup2(saved, 2);
  close(saved);
  close(fds[1]);
  setrlimit(RLIMIT_FSIZE, &old);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(fds[0]);
  EXPECT_TRUE(got);
  EXPECT_EQ(v, 1u);
  EXPECT_FALSE(set1);
  EXPECT_FALSE(set2);
  EXPECT_EQ(err.rfind("Could not save the settings in \"" + file + "\": File too large\n", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // A new key in a read-only folder: opened, its values read as missing (not for root).
  if (geteuid() != 0) {
    fs::create_directories(kHome / "ro" / "nuvel");
    chmod((kHome / "ro" / "nuvel").c_str(), 0555);
    setenv("XDG_CONFIG_HOME", (kHome / "ro").c_str(), 1);
    REG_KEY* r = REG_CreateKey("Software\\ReadOnly\\Prog\\K");
    EXPECT_NE(r, nullptr);
    REG_CloseKey(r);
    setenv("XDG_CONFIG_HOME", kHome.c_str(), 1);
    chmod((kHome / "ro" / "nuvel").c_str(), 0755);
  }
}
