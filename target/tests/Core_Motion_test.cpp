// Pointer input and the window-motion service of the stand-in core: touch messages to the
// window under the pointer, the movement threshold, dragging along allowed axes, steps to a
// window that moves itself, and snapping to its span on the virtual clock.
#include "GUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string g_Touch;
struct MOVER {
  int Pos = 0;          // position along x, kept by the window itself
  int Span = 0, Period = 0;
  std::vector<WM_MOTION_INFO> Moves;
  int Inits = 0;
} g_Mover;

void TouchLog(WM_MESSAGE *pMsg) {
  const GUI_PID_STATE *p = (const GUI_PID_STATE *)pMsg->Data.p;
  g_Touch += p ? std::to_string(p->x) + "," + std::to_string(p->y) + (p->Pressed ? "d " : "u ") : "gone ";
}

void PlainCallback(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_TOUCH) {
    TouchLog(pMsg);
  } else {
    WM_DefaultProc(pMsg);
  }
}

// A window that moves its content itself along x and snaps to multiples of its span.
void MoverCallback(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId != WM_MOTION) {
    PlainCallback(pMsg);
    return;
  }
  WM_MOTION_INFO *p = (WM_MOTION_INFO *)pMsg->Data.p;
  switch (p->Cmd) {
    case WM_MOTION_INIT:
      g_Mover.Inits++;
      p->Flags = WM_CF_MOTION_X | WM_MOTION_MANAGE_BY_WINDOW;
      p->SnapX = g_Mover.Span;
      p->Period = g_Mover.Period;
      break;
    case WM_MOTION_MOVE:
      g_Mover.Pos += p->dx;
      g_Mover.Moves.push_back(*p);
      p->xPos = g_Mover.Pos;
      break;
    case WM_MOTION_GETPOS:
      p->xPos = g_Mover.Pos;
      break;
  }
}

void Pid(int x, int y, int Pressed) {
  GUI_PID_STATE s = {x, y, (U8)Pressed, 0};
  GUI_PID_StoreState(&s);
}

class CoreMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Touch.clear();
    g_Mover = MOVER();
    GUI_X_SetTime(0);
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    WM_MOTION_Enable(1);
    WM_MOTION_SetThreshold(5);
  }
  void TearDown() override {
    WM_MOTION_Enable(0);
    WM_Exit();
    EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  int m_Live = 0;
};

TEST_F(CoreMotion, ClickGoesToTheTopWindowUnderThePointerInItsCoordinates) {
  WM_HWIN hBack = WM_CreateWindow(0, 0, 200, 200, WM_CF_SHOW, PlainCallback, 0);
  WM_HWIN hTop = WM_CreateWindowAsChild(50, 40, 60, 60, hBack, WM_CF_SHOW, PlainCallback, 0);
  ASSERT_NE(0, hTop);
  Pid(60, 50, 1);
  EXPECT_EQ(hTop, GUI_PID_GetCapture());
  Pid(63, 52, 1);   // within the threshold: no motion, still a touch of hTop
  Pid(200, 52, 0);  // released outside: still reported to the window pressed
  EXPECT_EQ("10,10d 13,12d 150,12u ", g_Touch);
  EXPECT_EQ(50, WM_GetWindowOrgX(hTop));
  EXPECT_EQ(0, GUI_PID_GetCapture());
}

TEST_F(CoreMotion, DragMovesAWindowAlongItsAllowedAxisOnlyAndTakesThePointerAway) {
  WM_HWIN hTop = WM_CreateWindow(50, 40, 60, 60, WM_CF_SHOW | WM_CF_MOTION_X, PlainCallback, 0);
  Pid(60, 50, 1);
  Pid(66, 58, 1);   // 6 > 5 pixels along x: the motion begins with the whole movement
  EXPECT_EQ(56, WM_GetWindowOrgX(hTop));
  EXPECT_EQ(40, WM_GetWindowOrgY(hTop));
  Pid(40, 90, 1);
  EXPECT_EQ(30, WM_GetWindowOrgX(hTop));
  EXPECT_EQ(40, WM_GetWindowOrgY(hTop));
  Pid(40, 90, 0);
  EXPECT_EQ("10,10d gone ", g_Touch);
  // Off: presses and moves are plain touches.
  WM_MOTION_Enable(0);
  g_Touch.clear();
  Pid(40, 50, 1);
  Pid(90, 50, 1);
  Pid(90, 50, 0);
  EXPECT_EQ(30, WM_GetWindowOrgX(hTop));
  EXPECT_EQ("10,10d 60,10d 60,10u ", g_Touch);
}

// Released at a position of 70 with a span of 100: the snap moves on by 30, decelerating, in
// 25 ms frames over the answered period; at 40 it moves back by 40.
TEST_F(CoreMotion, ReleaseSnapsASelfMovingWindowToTheNearestMultipleOfItsSpan) {
  struct CASE {
    int To, Snap;
  } Cases[] = {{120, 30}, {90, -40}, {200, 50}, {-30, -20}};  // halves away from 0
  for (const CASE &c : Cases) {
    g_Mover = MOVER();
    g_Mover.Span = 100;
    g_Mover.Period = 100;
    WM_HWIN hWin = WM_CreateWindow(0, 0, 320, 240, WM_CF_SHOW, MoverCallback, 0);
    Pid(50, 100, 1);
    Pid(c.To, 120, 1);
    ASSERT_EQ(1u, g_Mover.Moves.size());
    EXPECT_EQ(c.To - 50, g_Mover.Moves[0].dx);
    EXPECT_EQ(0, g_Mover.Moves[0].dy);
    Pid(c.To, 120, 0);
    EXPECT_EQ(hWin, WM_MOTION_GetWindow());
    GUI_Delay(300);
    int Final = 0, Steps = 0;
    for (const WM_MOTION_INFO &m : g_Mover.Moves) {
      if (m.FinalMove) Final += m.dx, Steps++;
    }
    EXPECT_EQ(c.Snap, Final) << c.To;
    EXPECT_EQ(c.To - 50 + c.Snap, g_Mover.Pos) << c.To;
    EXPECT_GE(Steps, 3) << c.To;       // frames at 0, 25, 50, 75 and the end
    EXPECT_EQ(0, WM_MOTION_GetWindow());
    WM_DeleteWindow(hWin);
  }
}

TEST_F(CoreMotion, PressDuringASnapStopsItWhereItIs) {
  g_Mover.Span = 100;
  g_Mover.Period = 200;
  WM_CreateWindow(0, 0, 320, 240, WM_CF_SHOW, MoverCallback, 0);
  Pid(10, 10, 1);
  Pid(80, 10, 1);
  Pid(80, 10, 0);
  GUI_Delay(30);
  int Pos = g_Mover.Pos;
  EXPECT_GT(Pos, 70);
  EXPECT_LT(Pos, 100);
  Pid(80, 10, 1);
  EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
  GUI_Delay(300);
  EXPECT_EQ(Pos, g_Mover.Pos);
  EXPECT_EQ(2, g_Mover.Inits);
  Pid(80, 10, 0);
}

}  // namespace
