// Animations of the stand-in core on the virtual clock: frame times, positions and states of
// items, easing curves, loops, deletion (also from inside a frame) and allocation failures.
#include "GUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct CALL {
  GUI_TIMER_TIME Now;
  I32 Pos;
  int State;
  int Item;
};
std::vector<CALL> g_Calls;
GUI_ANIM_HANDLE g_hDeleteIn;   // deleted by the second call of its item 0
int g_NumDeleted;
void *g_pDeleted;

void OnAnim(GUI_ANIM_INFO *pInfo, void *pVoid) {
  int Item = (int)(intptr_t)pVoid;
  g_Calls.push_back(CALL{GUI_GetTime(), pInfo->Pos, pInfo->State, Item});
  if (g_hDeleteIn == pInfo->hAnim && Item == 0 && pInfo->State == GUI_ANIM_RUNNING) {
    GUI_ANIM_Delete(pInfo->hAnim);
  }
}

void OnDelete(void *pVoid) {
  g_NumDeleted++;
  g_pDeleted = pVoid;
}

class CoreAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Calls.clear();
    g_hDeleteIn = 0;
    g_NumDeleted = 0;
    g_pDeleted = nullptr;
    GUI_X_SetTime(1000);
    GUI_X_SetFrameCost(0);
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void TearDown() override {
    GUI_ALLOC_FailNth(0);
    EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
    EXPECT_EQ(0, GUI_TIMER_GetNumTimers());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  int m_Live = 0;
};

TEST_F(CoreAnim, LinearItemGetsOneFramePerMinimumTimeAndEndsOnTheLastMillisecond) {
  GUI_ANIM_HANDLE h = GUI_ANIM_Create(100, 25, nullptr);
  ASSERT_NE(0, h);
  ASSERT_EQ(0, GUI_ANIM_AddItem(h, 0, 99, GUI_ANIM__Linear, (void *)0, OnAnim));
  ASSERT_EQ(0, GUI_ANIM_Start(h));
  EXPECT_TRUE(g_Calls.empty());  // the first frame comes with the execution loop
  GUI_Delay(300);
  // Hand-worked: position = t * 32767 / 99 at t = 0, 25, 50, 75; the end at t = 99.
  const CALL Want[] = {{1000, 0, GUI_ANIM_START, 0},      {1025, 8274, GUI_ANIM_RUNNING, 0},
                       {1050, 16548, GUI_ANIM_RUNNING, 0}, {1075, 24823, GUI_ANIM_RUNNING, 0},
                       {1099, 32767, GUI_ANIM_END, 0}};
  ASSERT_EQ(std::size(Want), g_Calls.size());
  for (size_t i = 0; i < g_Calls.size(); i++) {
    EXPECT_EQ(Want[i].Now, g_Calls[i].Now) << i;
    EXPECT_EQ(Want[i].Pos, g_Calls[i].Pos) << i;
    EXPECT_EQ(Want[i].State, g_Calls[i].State) << i;
  }
  EXPECT_FALSE(GUI_ANIM_IsRunning(h));
  // A plain start keeps the animation: it runs again.
  g_Calls.clear();
  ASSERT_EQ(0, GUI_ANIM_Start(h));
  GUI_Delay(300);
  EXPECT_EQ(5u, g_Calls.size());
  GUI_ANIM_Delete(h);
}

TEST_F(CoreAnim, ItemsStartAtTheirOwnTimeAndLateFramesShowTheirOwnTime) {
  GUI_ANIM_HANDLE h = GUI_ANIM_Create(200, 20, nullptr);
  ASSERT_EQ(0, GUI_ANIM_AddItem(h, 0, 199, GUI_ANIM__Linear, (void *)0, OnAnim));
  ASSERT_EQ(0, GUI_ANIM_AddItem(h, 100, 149, GUI_ANIM__Linear, (void *)1, OnAnim));
  ASSERT_EQ(0, GUI_ANIM_Start(h));
  GUI_Exec();                 // t = 0
  GUI_X_SetTime(1130);        // a slow frame elsewhere: frames at 20 ... 120 never happen
  GUI_Exec();
  GUI_Delay(400);
  std::vector<CALL> Item1;
  for (const CALL &c : g_Calls) {
    if (c.Item == 1) Item1.push_back(c);
  }
  ASSERT_GE(g_Calls.size(), 3u);
  EXPECT_EQ(1000, g_Calls[0].Now);
  EXPECT_EQ(1130, g_Calls[1].Now);
  EXPECT_EQ(130 * 32767 / 199, g_Calls[1].Pos);
  ASSERT_EQ(2u, Item1.size());  // t = 130 (start), 150 past its end 149 (end)
  EXPECT_EQ(1130, Item1[0].Now);
  EXPECT_EQ(30 * 32767 / 49, Item1[0].Pos);
  EXPECT_EQ(GUI_ANIM_START, Item1[0].State);
  EXPECT_EQ(1150, Item1[1].Now);
  EXPECT_EQ(32767, Item1[1].Pos);
  EXPECT_EQ(GUI_ANIM_END, Item1[1].State);
  GUI_ANIM_Delete(h);
}

// The easing functions against the curves they stand for, evaluated in floating point.
TEST_F(CoreAnim, EasingFollowsItsCurve) {
  struct CASE {
    const char *Name;
    GUI_ANIM_GETPOS_FUNC *pf;
    double (*Curve)(double);
  } Cases[] = {
      {"linear", GUI_ANIM__Linear, [](double u) { return u; }},
      {"accel", GUI_ANIM__Accel, [](double u) { return u * u; }},
      {"decel", GUI_ANIM__Decel, [](double u) { return 1 - (1 - u) * (1 - u); }},
      {"acceldecel", GUI_ANIM__AccelDecel,
       [](double u) { return u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u); }},
  };
  for (const CASE &c : Cases) {
    EXPECT_EQ(0, c.pf(40, 1040, 40)) << c.Name;
    EXPECT_EQ(32767, c.pf(40, 1040, 1040)) << c.Name;
    EXPECT_EQ(32767, c.pf(7, 7, 7)) << c.Name;  // an item of no length is at its end
    I32 Prev = 0;
    for (int t = 40; t <= 1040; t += 10) {
      I32 Pos = c.pf(40, 1040, t);
      EXPECT_NEAR(c.Curve((t - 40) / 1000.0) * 32767, Pos, 1.0) << c.Name << " t=" << t;
      EXPECT_GE(Pos, Prev) << c.Name;
      Prev = Pos;
    }
  }
  // Spans where 32 bits would overflow: a day-long item.
  EXPECT_EQ(16383, GUI_ANIM__Linear(0, 86400000, 43200000));
}

TEST_F(CoreAnim, StartExLoopsThenDeletesItselfAndCallsTheDeleteFunctionOnce) {
  int Context = 0;
  GUI_ANIM_HANDLE h = GUI_ANIM_Create(50, 25, &Context);
  ASSERT_EQ(0, GUI_ANIM_AddItem(h, 0, 49, GUI_ANIM__Linear, (void *)0, OnAnim));
  ASSERT_EQ(0, GUI_ANIM_StartEx(h, 2, OnDelete));
  GUI_Delay(500);
  int Ends = 0;
  for (const CALL &c : g_Calls) Ends += c.State == GUI_ANIM_END;
  EXPECT_EQ(2, Ends);
  EXPECT_EQ(1, g_NumDeleted);
  EXPECT_EQ(&Context, g_pDeleted);
  EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
  EXPECT_EQ(0, GUI_ANIM_IsRunning(h));
  GUI_ANIM_Delete(h);  // gone already: ignored
  EXPECT_EQ(1, g_NumDeleted);
}

TEST_F(CoreAnim, DeletedFromItsOwnFrameStopsThere) {
  GUI_ANIM_HANDLE h = GUI_ANIM_Create(100, 10, nullptr);
  ASSERT_EQ(0, GUI_ANIM_AddItem(h, 0, 99, GUI_ANIM__Linear, (void *)0, OnAnim));
  ASSERT_EQ(0, GUI_ANIM_AddItem(h, 0, 99, GUI_ANIM__Linear, (void *)1, OnAnim));
  g_hDeleteIn = h;
  ASSERT_EQ(0, GUI_ANIM_StartEx(h, -1, OnDelete));
  GUI_Delay(500);
  // Frame 0: items 0 and 1; frame 10: item 0 deletes, item 1 is not called.
  ASSERT_EQ(3u, g_Calls.size());
  EXPECT_EQ(0, g_Calls[2].Item);
  EXPECT_EQ(1, g_NumDeleted);
}

TEST_F(CoreAnim, RefusalsAndAllocationFailuresLeaveNothingBehind) {
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(0, GUI_ANIM_Create(100, 25, nullptr));
  GUI_ANIM_HANDLE h = GUI_ANIM_Create(100, 25, nullptr);
  EXPECT_EQ(1, GUI_ANIM_Start(h));                 // no items
  EXPECT_EQ(1, GUI_ANIM_AddItem(h, 50, 10, GUI_ANIM__Linear, nullptr, OnAnim));
  EXPECT_EQ(1, GUI_ANIM_AddItem(h, 0, 10, nullptr, nullptr, OnAnim));
  EXPECT_EQ(1, GUI_ANIM_AddItem(0, 0, 10, GUI_ANIM__Linear, nullptr, OnAnim));
  ASSERT_EQ(0, GUI_ANIM_AddItem(h, 0, 99, GUI_ANIM__Linear, (void *)0, OnAnim));
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(1, GUI_ANIM_AddItem(h, 0, 99, GUI_ANIM__Linear, (void *)1, OnAnim));
  GUI_ALLOC_FailNth(1);                             // the timer
  EXPECT_EQ(1, GUI_ANIM_StartEx(h, 1, OnDelete));
  EXPECT_EQ(1, GUI_ANIM_StartEx(h, 0, OnDelete));   // 0 loops is refused
  EXPECT_EQ(0, GUI_ANIM_IsRunning(h));
  ASSERT_EQ(0, GUI_ANIM_StartEx(h, 1, OnDelete));
  GUI_Delay(300);
  for (const CALL &c : g_Calls) EXPECT_EQ(0, c.Item);  // the failed item was not added
  EXPECT_EQ(GUI_ANIM_END, g_Calls.back().State);
  EXPECT_EQ(1, g_NumDeleted);
}

}  // namespace
