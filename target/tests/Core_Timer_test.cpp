// Virtual clock, timers and the execution loop of the stand-in core.
#include "GUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct FIRED {
  PTR_ADDR Context;
  GUI_TIMER_TIME Now, Due;
};
std::vector<FIRED> g_Fired;
std::function<void(GUI_TIMER_MESSAGE *)> g_Then;

void OnTimer(GUI_TIMER_MESSAGE *pTM) {
  g_Fired.push_back(FIRED{pTM->Context, GUI_GetTime(), pTM->Time});
  if (g_Then) {
    g_Then(pTM);
  }
}

class CoreTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Fired.clear();
    g_Then = nullptr;
    GUI_X_SetTime(0);
    GUI_X_SetFrameCost(0);
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(0, GUI_TIMER_GetNumTimers());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  int m_Live = 0;
};

TEST_F(CoreTimer, ClockMovesOnlyWhenTimeIsSpent) {
  EXPECT_EQ(0, GUI_GetTime());
  GUI_X_Delay(25);
  GUI_X_Delay(-5);
  EXPECT_EQ(25, GUI_GetTime());
  GUI_X_SetFrameCost(7);
  GUI_X_ResetFrames();
  GUI_X__FrameWritten();
  GUI_X__FrameWritten();
  EXPECT_EQ(39, GUI_GetTime());
  EXPECT_EQ(2, GUI_X_GetNumFrames());
  GUI_Delay(100);  // nothing due: ends exactly at now + 100
  EXPECT_EQ(139, GUI_GetTime());
}

TEST_F(CoreTimer, DueTimersFireEarliestFirstAtTheirTime) {
  GUI_TIMER_HANDLE a = GUI_TIMER_Create(OnTimer, 30, 1, 0);
  GUI_TIMER_HANDLE b = GUI_TIMER_Create(OnTimer, 10, 2, 0);
  GUI_TIMER_HANDLE c = GUI_TIMER_Create(OnTimer, 10, 3, 0);  // same time as b: after it
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(0, GUI_Exec());  // none due yet
  GUI_Delay(50);
  ASSERT_EQ(3u, g_Fired.size());
  EXPECT_EQ(2, g_Fired[0].Context);
  EXPECT_EQ(10, g_Fired[0].Now);
  EXPECT_EQ(3, g_Fired[1].Context);
  EXPECT_EQ(1, g_Fired[2].Context);
  EXPECT_EQ(30, g_Fired[2].Now);
  EXPECT_EQ(50, GUI_GetTime());
  GUI_Delay(100);  // a timer fires once until it is restarted
  EXPECT_EQ(3u, g_Fired.size());
  GUI_TIMER_SetPeriod(a, 15);
  GUI_TIMER_Restart(a);  // due at now + period
  GUI_TIMER_SetDelay(b, 5);
  GUI_TIMER_SetTime(c, 140);  // in the past: at once
  GUI_Delay(20);
  ASSERT_EQ(6u, g_Fired.size());
  EXPECT_EQ(3, g_Fired[3].Context);
  EXPECT_EQ(150, g_Fired[3].Now);
  EXPECT_EQ(2, g_Fired[4].Context);
  EXPECT_EQ(155, g_Fired[4].Now);
  EXPECT_EQ(1, g_Fired[5].Context);
  EXPECT_EQ(165, g_Fired[5].Now);
  GUI_TIMER_Delete(a);
  GUI_TIMER_Delete(b);
  GUI_TIMER_Delete(c);
  GUI_TIMER_Delete(c);  // twice: ignored
}

TEST_F(CoreTimer, CallbacksRestartAndDeleteTimers) {
  // A periodic timer re-arms itself from its callback; a second one deletes itself and the first
  // at its third firing.
  GUI_TIMER_HANDLE hPeriodic = GUI_TIMER_Create(OnTimer, 0, 1, 0);
  GUI_TIMER_SetPeriod(hPeriodic, 20);
  int n = 0;
  g_Then = [&](GUI_TIMER_MESSAGE *pTM) {
    if (pTM->Context == 1) {
      GUI_TIMER_Restart(pTM->hTimer);
    } else if (++n == 3) {
      GUI_TIMER_Delete(hPeriodic);
      GUI_TIMER_Delete(pTM->hTimer);
    } else {
      GUI_TIMER_SetDelay(pTM->hTimer, 25);
    }
  };
  GUI_TIMER_Create(OnTimer, 25, 2, 0);
  GUI_Delay(200);
  std::string Log;
  for (const FIRED &f : g_Fired) {
    Log += std::to_string(f.Context) + "@" + std::to_string(f.Now) + " ";
  }
  EXPECT_EQ("1@0 1@20 2@25 1@40 2@50 1@60 2@75 ", Log);
}

TEST_F(CoreTimer, ZeroDelayWorkStillMovesTheClock) {
  GUI_TIMER_HANDLE h = GUI_TIMER_Create(OnTimer, 0, 1, 0);
  g_Then = [](GUI_TIMER_MESSAGE *pTM) { GUI_TIMER_SetDelay(pTM->hTimer, 0); };
  GUI_Delay(10);  // ends: each pass that costs nothing moves the clock 1 ms
  EXPECT_GE(GUI_GetTime(), 10);
  EXPECT_LE(g_Fired.size(), 11u);
  GUI_TIMER_Delete(h);
}

TEST_F(CoreTimer, CreationFailsCleanly) {
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(0, GUI_TIMER_Create(OnTimer, 0, 0, 0));
  GUI_ALLOC_FailNth(0);
  EXPECT_EQ(0, GUI_TIMER_Create(nullptr, 0, 0, 0));
  GUI_Delay(10);
  EXPECT_TRUE(g_Fired.empty());
}

}  // namespace
