// User settings, recent files and the last directory over the registry stand-in, in a private
// configuration folder. The stored values are read back through the registry layer itself.
#include "REG.h"
#include "SETTINGS.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace testutil;

namespace {

// The program and this test read settings only from a private folder (removed at exit).
const fs::path& kHomeDir = testutil::PrivateConfigHome();
const fs::path kConfig = kHomeDir;
const fs::path kIni = kConfig / "nuvel" / "Pictor.ini";

const char kSettings[] = "Software\\Tarvex\\Pictor\\Settings";
const char kRecent[] = "Software\\Tarvex\\Pictor\\RecentFileList";

std::string Stored(const char* key, const char* name) {
  REG_KEY* k = REG_CreateKey(key);
  char buf[300] = "<none>";
  REG_QueryString(k, name, buf, sizeof buf);
  REG_CloseKey(k);
  return buf;
}

class Settings : public ::testing::Test {
 protected:
  TempDir files;
  void SetUp() override {
    // Every test starts as a first start: no stored values, nothing in memory.
    fs::remove(kIni);
    SETTINGS = USER_SETTINGS{};
    RECENT_Clear();
  }
  std::string MakeFile(const std::string& name) {
    WriteText(files / name, "x");
    return (files / name).string();
  }
};

}  // namespace

TEST_F(Settings, FirstStartGivesDefaultsAndCreatesTheKeys) {
  ASSERT_FALSE(fs::exists(kIni));
  SETTINGS_Read();
  RECENT_Read();
  char dir[256] = "garbage";
  LASTDIR_Read(dir);
  EXPECT_EQ(SETTINGS.BkColor, 0u);
  EXPECT_EQ(SETTINGS.ViewOption, 0u);
  EXPECT_EQ(SETTINGS.PreserveTrans, 0u);
  EXPECT_EQ(SETTINGS.BigEndianMode, 0u);
  EXPECT_EQ(SETTINGS.UseARGB, 0u);
  for (auto& slot : RECENT_aacSlot) EXPECT_STREQ(slot, "");
  EXPECT_STREQ(dir, "");
  std::string ini = ReadText(kIni);
  for (auto group : {"[Settings]", "[RecentFileList]", "[LastUsedDir]"}) EXPECT_NE(ini.find(group), std::string::npos) << group;
}

TEST_F(Settings, ValuesRoundTripUncheckedAndMissingOnesLeaveMemory) {
  SETTINGS = {0x00123456, 7, 1, 1, 1};  // ViewOption 7 is out of range: stored and read as it is
  SETTINGS_Write();
  SETTINGS = USER_SETTINGS{};
  SETTINGS_Read();
  EXPECT_EQ(SETTINGS.BkColor, 0x00123456u);
  EXPECT_EQ(SETTINGS.ViewOption, 7u);
  EXPECT_EQ(SETTINGS.PreserveTrans, 1u);
  EXPECT_EQ(SETTINGS.BigEndianMode, 1u);
  EXPECT_EQ(SETTINGS.UseARGB, 1u);
  // Each value is a DWORD of its own name.
  REG_KEY* k = REG_CreateKey(kSettings);
  uint32_t v = 0;
  EXPECT_TRUE(REG_QueryDword(k, "BkColor", &v));
  EXPECT_EQ(v, 0x00123456u);
  REG_DeleteValue(k, "BkColor");
  REG_SetString(k, "UseARGB", "not a dword", 20);
  REG_CloseKey(k);
  SETTINGS.BkColor = 0xABCDEF;
  SETTINGS.UseARGB = 5;
  SETTINGS_Read();
  EXPECT_EQ(SETTINGS.BkColor, 0xABCDEFu);
  EXPECT_EQ(SETTINGS.UseARGB, 5u);
}

TEST_F(Settings, RecentListMovesAndDrops) {
  std::string f[12];
  for (int i = 0; i < 12; i++) f[i] = MakeFile("f" + std::to_string(i));
  for (int i = 9; i >= 0; i--) RECENT_Add(f[i].c_str());  // slots 0..9 = f0..f9
  for (int i = 0; i < 10; i++) ASSERT_EQ(RECENT_aacSlot[i], f[i]);
  RECENT_Add(f[3].c_str());  // slot 3 to the top, 0-2 move down, 4-9 stay
  const int order1[] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 10; i++) EXPECT_EQ(RECENT_aacSlot[i], f[order1[i]]) << i;
  RECENT_Add(f[3].c_str());  // already on top: nothing moves
  EXPECT_EQ(RECENT_aacSlot[1], f[0]);
  RECENT_Add(f[10].c_str());  // an eleventh file drops slot 9
  EXPECT_EQ(RECENT_aacSlot[0], f[10]);
  EXPECT_EQ(RECENT_aacSlot[9], f[8]);
  // Another letter case is another path.
  std::string upper = f[10];
  upper[upper.size() - 3] = 'F';
  RECENT_Add(upper.c_str());
  EXPECT_EQ(RECENT_aacSlot[0], upper);
  EXPECT_EQ(RECENT_aacSlot[1], f[10]);
  // The list was written on every add: File1 is the top slot.
  EXPECT_EQ(Stored(kRecent, "File1"), upper);
  EXPECT_EQ(Stored(kRecent, "File10"), f[7]);
}

TEST_F(Settings, DeletedRecentFilesCloseTheGapWithoutDeletingValues) {
  std::string f[5];
  for (int i = 0; i < 5; i++) f[i] = MakeFile("g" + std::to_string(i));
  for (int i = 4; i >= 0; i--) RECENT_Add(f[i].c_str());
  fs::remove(f[1]);
  RECENT_Clear();
  RECENT_Read();
  const int order[] = {0, 2, 3, 4};
  for (int i = 0; i < 4; i++) EXPECT_EQ(RECENT_aacSlot[i], f[order[i]]) << i;
  for (int i = 4; i < 10; i++) EXPECT_STREQ(RECENT_aacSlot[i], "");
  RECENT_Write();
  EXPECT_EQ(Stored(kRecent, "File1"), f[0]);
  EXPECT_EQ(Stored(kRecent, "File2"), f[2]);
  EXPECT_EQ(Stored(kRecent, "File4"), f[4]);
  EXPECT_EQ(Stored(kRecent, "File5"), f[4]);  // the old fifth value stays
  EXPECT_EQ(Stored(kRecent, "File6"), "<none>");
}

TEST_F(Settings, LastDirectoryKeepsUpTo255Characters) {
  std::string dir = "/" + std::string(254, 'd');
  LASTDIR_Write(dir.c_str());
  char buf[256] = "";
  LASTDIR_Read(buf);
  EXPECT_EQ(std::string(buf), dir);
  LASTDIR_Write("/home/user/pictures");
  LASTDIR_Read(buf);
  EXPECT_STREQ(buf, "/home/user/pictures");
}

TEST_F(Settings, OverlongRecentValueReadsAsEmpty) {
  std::string a = MakeFile("a");
  REG_KEY* k = REG_CreateKey(kRecent);
  std::string longPath(300, 'p');
  REG_SetString(k, "File1", longPath.c_str(), longPath.size());
  REG_SetString(k, "File2", a.c_str(), 256);
  REG_CloseKey(k);
  RECENT_Read();
  EXPECT_EQ(RECENT_aacSlot[0], a);
  EXPECT_STREQ(RECENT_aacSlot[1], "");
}
