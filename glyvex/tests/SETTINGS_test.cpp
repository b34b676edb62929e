/*
 * Settings in the registry stand-in and the edit log's box lines.
 */
#include "REG.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gxtest;

namespace {

TEST(Settings, DefaultsCreateTheKeyAndValuesAreDecimalText) {
  // Dropping the kept copy and deleting the file makes the next read start from nothing, so the
  // values below are true defaults.
  SETTINGS_Forget();
  std::string file = std::string(getenv("XDG_CONFIG_HOME")) + "/nuvel/Nuvel Glyvex (Halcor).ini";
  std::filesystem::remove(file);
  SETTINGS s = ReadSettings();
  EXPECT_EQ(s.MagX, 1);
  EXPECT_EQ(s.MagY, 1);
  EXPECT_EQ(s.V350_Compatibility + s.SuppressLogging + s.SuppressOptAA + s.EnableGamma + s.PointMode + s.GetTypeXBF +
                s.SuppressDetectXBF + s.SuppressMessage + s.LogInWorkingDir,
            0);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_STREQ(SETTINGS_GetKey(), "Software\\TarvexCo\\Nuvel Glyvex (Halcor)\\V6.10");

  s.MagX = 3;
  s.EnableGamma = 1;
  ASSERT_EQ(WriteSettings(&s), 0);
  REG_KEY* k = REG_CreateKey(SETTINGS_GetKey());
  char ac[16] = "";
  ASSERT_TRUE(REG_QueryString(k, "MagX", ac, sizeof ac));
  EXPECT_STREQ(ac, "3");
  ASSERT_TRUE(REG_QueryString(k, "LogInWorkingDir", ac, sizeof ac));
  EXPECT_STREQ(ac, "0");
  /* A value written by someone else is read once the kept copy is forgotten. */
  REG_SetString(k, "MagY", "4", 2);
  REG_CloseKey(k);
  // The kept copy still answers 1 although the store now holds 4.
  EXPECT_EQ(ReadSettings().MagY, 1);
  SETTINGS_Forget();
  SETTINGS r = ReadSettings();
  EXPECT_EQ(r.MagY, 4);
  EXPECT_EQ(r.MagX, 3);
  EXPECT_EQ(r.EnableGamma, 1);
  // Puts the defaults back, both magnifications 1 and all else 0, so that the stored 3, 4 and
  // gamma flag do not outlast this test.
  SETTINGS d = {};
  d.MagX = d.MagY = 1;
  WriteSettings(&d);
}

TEST(Settings, LogLinesArePaddedBoxLines) {
  LogClear();
  EXPECT_STREQ(LogGet(), "");
  LogAddf("* Initial font height:  %d", 16);
  LogAddf("* Character disabled:  0x%X (%d)", 0x41, 0x41);
  std::string log = LogGet();
  // Each line is text padded to 69 columns plus "*\r\n", 72 in all: the first has 26 characters
  // and 43 spaces.
  ASSERT_EQ(log.size(), 2u * 72);
  EXPECT_EQ(log.substr(0, 72), "* Initial font height:  16" + std::string(43, ' ') + "*\r\n");
  EXPECT_EQ(log.substr(72, 30), "* Character disabled:  0x41 (6");
  std::string longText(80, 'x');
  LogAdd(longText.c_str());
  // The third line starts at 2 * 72 = 144. Its 80 characters exceed 69, so it is neither padded
  // nor cut.
  EXPECT_EQ(std::string(LogGet()).substr(144), longText + "*\r\n");
  LogClear();
  EXPECT_STREQ(LogGet(), "");
}

}  // namespace
