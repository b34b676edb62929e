#include "SHM.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

struct Prefix {
  Prefix() {
    std::string p = "shmtest" + std::to_string(getpid()) + "_";
    setenv("NUVEL_SIM_PREFIX", p.c_str(), 1);
  }
};

TEST(SHM, OwnerAndReaderShareOneMemory) {
  Prefix prefix;
  SHM_SECTION* owner = SHM_Create("NuvelLCDMap;", 8192);
  ASSERT_NE(owner, nullptr);
  auto* ow = static_cast<unsigned char*>(SHM_Map(owner));
  ASSERT_NE(ow, nullptr);
  EXPECT_EQ(SHM_ViewSize(owner), 8192u);
  EXPECT_EQ(ow[100], 0);  // created zeroed

  SHM_SECTION* reader = SHM_Open("NuvelLCDMap;");
  ASSERT_NE(reader, nullptr);
  auto* rv = static_cast<unsigned char*>(SHM_Map(reader));
  ASSERT_NE(rv, nullptr);
  EXPECT_EQ(SHM_ViewSize(reader), 8192u);
  ow[4095] = 0x65;
  EXPECT_EQ(rv[4095], 0x65);
  rv[80] = 7;  // the reader writes back, too
  EXPECT_EQ(ow[80], 7);

  // A restarted owner gets a fresh object; the old reader's memory stays valid.
  SHM_SECTION* owner2 = SHM_Create("NuvelLCDMap;", 4096);
  ASSERT_NE(owner2, nullptr);
  EXPECT_EQ(rv[4095], 0x65);
  SHM_SECTION* reader2 = SHM_Open("NuvelLCDMap;");
  ASSERT_NE(SHM_Map(reader2), nullptr);
  EXPECT_EQ(SHM_ViewSize(reader2), 4096u);
  EXPECT_EQ(static_cast<unsigned char*>(SHM_Map(reader2))[80], 0);

  SHM_Close(reader2);
  SHM_Close(reader);
  SHM_Close(owner);
  SHM_Close(owner2);
  SHM_Unlink("NuvelLCDMap;");
  EXPECT_EQ(SHM_Open("NuvelLCDMap;"), nullptr);
}

TEST(SHM, TruncatedAndRemovedSections) {
  Prefix prefix;
  SHM_SECTION* owner = SHM_Create("Shrinks", 3 * 4096);
  ASSERT_NE(owner, nullptr);
  static_cast<unsigned char*>(SHM_Map(owner))[2 * 4096 + 5] = 9;
  static_cast<unsigned char*>(SHM_Map(owner))[3] = 0x65;
  SHM_SECTION* reader = SHM_Open("Shrinks");
  auto* v = static_cast<volatile unsigned char*>(SHM_Map(reader));
  ASSERT_NE(v, nullptr);
  unsigned char b = 0;
  EXPECT_TRUE(SHM_ReadAt(reader, 3, &b, 1));
  EXPECT_EQ(b, 0x65);
  EXPECT_FALSE(SHM_ReadAt(reader, 3 * 4096, &b, 1));
  EXPECT_EQ(SHM_Check(reader), SHM_OK);
  EXPECT_EQ(v[2 * 4096 + 5], 9);

  char obj[256];
  ASSERT_EQ(truncate((std::string("/dev/shm") + SHM_ObjectName("Shrinks", obj, sizeof obj)).c_str(), 4096), 0);
  EXPECT_EQ(SHM_Check(reader), SHM_SHRUNK);
  EXPECT_EQ(v[2 * 4096 + 5], 0);  // beyond the end: zeros instead of SIGBUS
  EXPECT_EQ(v[3], 0x65);          // the part that is left is still shared
  v[4096 + 1] = 1;                // writes beyond the end go nowhere
  EXPECT_EQ(SHM_Check(reader), SHM_SHRUNK);

  SHM_Unlink("Shrinks");
  EXPECT_EQ(SHM_Check(reader), SHM_REMOVED);
  SHM_Close(reader);
  SHM_Close(owner);
}

// Faults outside any view still end the process as before.
TEST(SHMDeathTest, OtherBusErrorsAreNotSwallowed) {
  Prefix prefix;
  SHM_SECTION* s = SHM_Create("Guarded", 4096);
  ASSERT_NE(SHM_Map(s), nullptr);  // installs the handler
  EXPECT_DEATH(raise(SIGBUS), "");
  SHM_Close(s);
  SHM_Unlink("Guarded");
}

TEST(SHM, MissingEmptyAndPrefixedNames) {
  Prefix prefix;
  EXPECT_EQ(SHM_Open("NoSuchSection"), nullptr);
  EXPECT_EQ(SHM_Map(nullptr), nullptr);
  SHM_Close(nullptr);

  // An object of size 0 opens but cannot be mapped (the handle stays usable).
  SHM_SECTION* s = SHM_Create("Empty", 4096);
  ASSERT_NE(s, nullptr);
  char obj[256];
  ASSERT_NE(SHM_ObjectName("Empty", obj, sizeof obj), nullptr);
  EXPECT_EQ(std::string(obj), "/" + std::string(getenv("NUVEL_SIM_PREFIX")) + "Empty");
  ASSERT_EQ(truncate((std::string("/dev/shm") + obj).c_str(), 0), 0);
  SHM_SECTION* r = SHM_Open("Empty");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SHM_Map(r), nullptr);
  EXPECT_EQ(SHM_ViewSize(r), 0u);
  SHM_Close(r);
  SHM_Close(s);
  SHM_Unlink("Empty");
}

// Waits (up to 10 s, other processes may be creating sections too) until the mark reports no
// change of names.
bool WaitUnchanged(SHM_NAMES_MARK* m) {
  for (int i = 0; i < 500; ++i) {
    if (SHM_NamesUnchanged(m)) return true;
    timespec ts{0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  return false;
}

std::string PathOf(const char* name) {
  char obj[256];
  return std::string("/dev/shm") + SHM_ObjectName(name, obj, sizeof obj);
}

// Every change of names right after "unchanged" is reported at the next call, and so is a
// second change in the same instant (the folder's time may not move within one clock tick).
TEST(SHM, NamesMarkReportsEveryCreationAndRemoval) {
  Prefix prefix;
  SHM_NAMES_MARK m{};
  EXPECT_FALSE(SHM_NamesUnchanged(&m));  // never seen the folder
  SHM_SECTION* keep = SHM_Create("Kept", 4096);
  ASSERT_NE(keep, nullptr);
  struct Case {
    const char* what;
    void (*act)();
  } cases[] = {
      {"create", [] { SHM_Close(SHM_Create("Probe", 4096)); }},
      {"remove", [] { SHM_Unlink("Probe"); }},
      {"rename", [] { std::rename(PathOf("Kept").c_str(), PathOf("Moved").c_str()); }},
      {"rename back", [] { std::rename(PathOf("Moved").c_str(), PathOf("Kept").c_str()); }},
  };
  for (int round = 0; round < 3; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_TRUE(WaitUnchanged(&m));
      c.act();
      EXPECT_FALSE(SHM_NamesUnchanged(&m));
      EXPECT_FALSE(SHM_NamesUnchanged(&m));  // too recent to be trusted yet
    }
  SHM_Close(keep);
  SHM_Unlink("Kept");
  SHM_Unlink("Probe");
}

}  // namespace
