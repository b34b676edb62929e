// Motion and swipe of generated screens: motion messages handed straight to the runtime
// (first steps, clamping and changing sides, partners moved off the display and the keep
// query), scripted pointer input through the core's motion service with snapping and the
// object under the pointer, and window motion of an object with its partner object.
#include "BENCH_FrameBuffer.h"
#include "../GUI/Kivo/Kivo.h"
#include "SWITCH.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int kX = 320, kY = 240;

KIVO_DISPOSE Full() {
  KIVO_DISPOSE d = {};
  for (int i = 0; i < 4; i++) d.Coord[i] = KIVO_COORD{KIVO_MODE_DISPLAY_EDGE, 0, 0, 0};
  return d;
}
KIVO_DISPOSE At(int x, int y, int w, int h) {
  KIVO_DISPOSE d = {};
  d.Coord[0] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, x, 0, 0};
  d.Coord[1] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, y, 0, 0};
  d.xSize = w;
  d.ySize = h;
  return d;
}
KIVO_SETUP_ITEM Color(int Id, U32 Argb) {
  KIVO_SETUP_ITEM s = {};
  s.Id = Id;
  s.aPara[0].Value = (KIVO_WORD)Argb;
  return s;
}

enum { ID_A = 0x100, ID_BOX = 0x101, ID_SW = 0x102, ID_BOX2 = 0x103, ID_B = 0x200, ID_BBOX = 0x201, ID_C = 0x300 };

KIVO_ROOT_INFO g_A, g_B, g_C;
KIVO_ROOT_INFO *g_apRoot[3] = {&g_A, &g_B, &g_C};
int g_Keep[3];
int g_Deleted[3];
KIVO_SWIPE g_SwipeA, g_SwipeBox;
WM_CALLBACK *g_cbBox;
int g_Slot23;

void Slot(const KIVO_ACTION_ITEM *pAction, WM_HWIN, WM_MESSAGE *, int *) { g_Slot23 += pAction->Code == 23; }
const KIVO_ACTION_ITEM g_aActA[] = {{ID_A, 23, 0, 0, Slot, {}, 0}};

void cbScreen(WM_MESSAGE *pMsg) {
  int Index = -1;
  KIVO_GetRootInfo(pMsg->hWin, &Index);
  switch (pMsg->MsgId) {
    case WM_MOTION:
      if (Index == 0) KIVO_ProcessMotion(pMsg, &g_SwipeA);
      break;
    case KIVO_MSG_QUERY_KEEP:
      pMsg->Data.v = Index >= 0 ? g_Keep[Index] : 0;
      break;
    case WM_DELETE: {  // by id: the root info forgets the window before it goes
      int Id = WM_GetId(pMsg->hWin);
      g_Deleted[Id == ID_A ? 0 : Id == ID_B ? 1 : 2]++;
      break;
    }
    default:
      WM_DefaultProc(pMsg);
  }
}

void cbMovingBox(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_MOTION) {
    KIVO_ProcessMotion(pMsg, &g_SwipeBox);
  } else {
    g_cbBox(pMsg);
  }
}

const KIVO_CREATE_ITEM g_aCreateA[] = {
    {nullptr, ID_A, 0, Full()},
    {WM_OBJECT_BOX_Create, ID_BOX, 0, At(10, 10, 50, 40)},
    {WM_OBJECT_SWITCH_Create, ID_SW, 0, At(100, 100, 60, 20)},
    {WM_OBJECT_BOX_Create, ID_BOX2, 0, At(10, 150, 50, 40)},
};
const KIVO_SETUP_ITEM g_aSetupA[] = {Color(ID_A, 0xFF101010), Color(ID_BOX, 0xFF0000FF), Color(ID_BOX2, 0xFF00FF00)};
const KIVO_CREATE_ITEM g_aCreateB[] = {{nullptr, ID_B, 0, Full()}, {WM_OBJECT_BOX_Create, ID_BBOX, 0, At(40, 30, 200, 100)}};
const KIVO_SETUP_ITEM g_aSetupB[] = {Color(ID_BBOX, 0xFFFF8000)};
const KIVO_CREATE_ITEM g_aCreateC[] = {{nullptr, ID_C, 0, Full()}};

WM_MOTION_INFO Motion(WM_HWIN hWin, int Cmd, int dx = 0) {
  WM_MOTION_INFO Info = {};
  Info.Cmd = Cmd;
  Info.dx = dx;
  WM_MESSAGE Msg = {WM_MOTION, hWin, hWin, {&Info}};
  WM_SendMessage(hWin, &Msg);
  return Info;
}

void Pid(int x, int y, int Pressed) {
  GUI_PID_STATE s = {x, y, (U8)Pressed, 0};
  GUI_PID_StoreState(&s);
}

class KivoMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pLayer = new BENCH_FB_LAYER(kX, kY, 32, &LCD_API_ColorConv_M888);
    KIVO_Init();
    GUI_X_SetTime(0);
    g_A = KIVO_ROOT_INFO{ID_A, g_aCreateA, 4, g_aSetupA, 3, g_aActA, 1, (const void *)cbScreen, 0};
    g_B = KIVO_ROOT_INFO{ID_B, g_aCreateB, 2, g_aSetupB, 1, nullptr, 0, (const void *)cbScreen, 0};
    g_C = KIVO_ROOT_INFO{ID_C, g_aCreateC, 1, nullptr, 0, nullptr, 0, (const void *)cbScreen, 0};
    KIVO_SetData(g_apRoot, 3, nullptr, 0);
    g_SwipeA = KIVO_SWIPE{0, KIVO_SWIPE_AXIS_X, 0, (KIVO_WORD)&g_B, 0, 1, (KIVO_WORD)&g_C, 0, 200};
    g_SwipeBox = KIVO_SWIPE{0, KIVO_SWIPE_AXIS_X, 0, ID_BOX2, 0, 1, ID_BOX2, 0, 0};
    for (int i = 0; i < 3; i++) g_Keep[i] = g_Deleted[i] = 0;
    g_Slot23 = 0;
    m_hA = KIVO_CreateRoot(&g_A, 0);
    ASSERT_NE(0, m_hA);
  }
  void TearDown() override {
    WM_Exit();
    delete m_pLayer;
    KIVO_SetData(nullptr, 0, nullptr, 0);
    EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  BENCH_IMAGE Screen() {
    GUI_Exec();
    return m_pLayer->Logical();
  }
  int m_Live = 0;
  BENCH_FB_LAYER *m_pLayer = nullptr;
  WM_HWIN m_hA = 0;
};

TEST_F(KivoMotion, FirstStepChoosesTheSideAndPlacesAMovingPartnerBeside) {
  WM_MOTION_INFO i = Motion(m_hA, WM_MOTION_INIT);
  EXPECT_EQ(0x60001u, i.Flags & 0x60001u);
  EXPECT_EQ(1, g_Slot23);  // the motion action's slot sees every message
  i = Motion(m_hA, WM_MOTION_MOVE, 5);
  EXPECT_EQ(5, i.xPos);
  EXPECT_EQ(kX, i.SnapX);
  EXPECT_EQ(200, i.Period);
  EXPECT_EQ(5, WM_GetWindowOrgX(m_hA));
  EXPECT_EQ(5 + 10, WM_GetWindowOrgX(WM_GetDialogItem(m_hA, ID_BOX)));  // children move along
  ASSERT_NE(0, g_B.hWin);
  EXPECT_EQ(5 - kX, WM_GetWindowOrgX(g_B.hWin));
  EXPECT_EQ(5 - kX + 40, WM_GetWindowOrgX(WM_GetDialogItem(g_B.hWin, ID_BBOX)));
  EXPECT_EQ(5, Motion(m_hA, WM_MOTION_GETPOS).xPos);
  EXPECT_EQ(1, KIVO_ProcessMotion(nullptr, &g_SwipeA));
  WM_MESSAGE NoInfo = {WM_MOTION, m_hA, m_hA, {nullptr}};
  EXPECT_EQ(1, KIVO_ProcessMotion(&NoInfo, &g_SwipeA));
  WM_MOTION_INFO Info = {};
  Info.Cmd = WM_MOTION_MOVE;
  Info.dx = 7;
  WM_MESSAGE NoSwipe = {WM_MOTION, m_hA, m_hA, {&Info}};
  EXPECT_EQ(1, KIVO_ProcessMotion(&NoSwipe, nullptr));
  EXPECT_EQ(5, WM_GetWindowOrgX(m_hA));
}

TEST_F(KivoMotion, PastThePartnersWidthTheSideChangesAndThePartnerOffTheDisplayGoes) {
  for (int Keep = 0; Keep < 2; Keep++) {
    SCOPED_TRACE(Keep);
    g_Keep[1] = Keep;
    g_Deleted[1] = 0;
    Motion(m_hA, WM_MOTION_INIT);
    Motion(m_hA, WM_MOTION_MOVE, 300);
    EXPECT_EQ(300 - kX, WM_GetWindowOrgX(g_B.hWin));
    WM_HWIN hB = g_B.hWin;
    // -310: clamped at 0, B stands a full width left (off the display), the rest of the
    // step chooses side 1: C stays in place beneath A.
    WM_MOTION_INFO i = Motion(m_hA, WM_MOTION_MOVE, -310);
    EXPECT_EQ(0, i.xPos);
    EXPECT_EQ(Keep ? hB : 0, g_B.hWin);
    EXPECT_EQ(1 - Keep, g_Deleted[1]);
    ASSERT_NE(0, g_C.hWin);
    EXPECT_EQ(0, WM_GetWindowOrgX(g_C.hWin));
    Motion(m_hA, WM_MOTION_MOVE, -50);
    EXPECT_EQ(-50, WM_GetWindowOrgX(m_hA));
    EXPECT_EQ(0, WM_GetWindowOrgX(g_C.hWin));
    EXPECT_EQ(m_hA, WM_Screen2hWin(100, 5));  // the mover stays on top of its partner
    // Back to where A started: the side stays, C stays beneath.
    Motion(m_hA, WM_MOTION_MOVE, 50);
    EXPECT_EQ(0, WM_GetWindowOrgX(m_hA));
    if (Keep) {
      WM_DeleteWindow(hB);
      g_B.hWin = 0;
    }
    WM_DeleteWindow(g_C.hWin);
    g_C.hWin = 0;
  }
  EXPECT_EQ(0, g_Deleted[0]);
}

TEST_F(KivoMotion, PointerSwipeSnapsToTheNewScreenOrBack) {
  // Reference: B alone.
  WM_HideWindow(m_hA);
  WM_HWIN hRef = KIVO_CreateRoot(&g_B, 0);
  const BENCH_IMAGE Want = Screen();
  WM_DeleteWindow(hRef);
  g_B.hWin = 0;
  g_Deleted[1] = 0;
  WM_ShowWindow(m_hA);
  const BENCH_IMAGE Before = Screen();
  WM_HWIN hSw = WM_GetDialogItem(m_hA, ID_SW);
  // A press on the switch that becomes a swipe does not toggle it; released at +100 the
  // swipe snaps back: A at 0 again, B gone.
  Pid(110, 105, 1);
  EXPECT_EQ(hSw, GUI_PID_GetCapture());  // the object under the pointer
  Pid(150, 105, 1);
  Pid(210, 110, 1);
  EXPECT_EQ(100, WM_GetWindowOrgX(m_hA));
  EXPECT_EQ(0, WM_GetWindowOrgY(m_hA));
  Pid(210, 110, 0);
  EXPECT_EQ(0, SWITCH_GetState(hSw));
  GUI_Delay(400);
  EXPECT_EQ(0, WM_GetWindowOrgX(m_hA));
  EXPECT_EQ(0, g_B.hWin);
  EXPECT_EQ(1, g_Deleted[1]);
  EXPECT_EQ("", BENCH_Image_Diff(Screen(), Before));
  // Released at +200: it snaps on to B; A leaves the display and goes.
  Pid(20, 200, 1);
  Pid(220, 200, 1);
  Pid(220, 200, 0);
  GUI_Delay(400);
  EXPECT_EQ(0, g_A.hWin);
  EXPECT_EQ(1, g_Deleted[0]);
  ASSERT_NE(0, g_B.hWin);
  EXPECT_EQ(0, WM_GetWindowOrgX(g_B.hWin));
  EXPECT_EQ("", BENCH_Image_Diff(Screen(), Want));
}

TEST_F(KivoMotion, WindowMotionStartsThePartnerWhereTheMoverStarted) {
  WM_HWIN hBox = WM_GetDialogItem(m_hA, ID_BOX), hBox2 = WM_GetDialogItem(m_hA, ID_BOX2);
  g_cbBox = WM_SetCallback(hBox, cbMovingBox);
  WM_MOTION_INFO i = Motion(hBox, WM_MOTION_INIT);
  EXPECT_EQ(0x60001u, i.Flags & 0x60001u);
  i = Motion(hBox, WM_MOTION_MOVE, 5);
  EXPECT_EQ(5, i.xPos);
  EXPECT_EQ(50, i.SnapX);
  EXPECT_EQ(15, WM_GetWindowOrgX(hBox));
  EXPECT_EQ(10 + 5 - 50, WM_GetWindowOrgX(hBox2));  // from the mover's start, beside it
  EXPECT_EQ(10, WM_GetWindowOrgY(hBox2));
  // Past the width: clamped to 50, the side is chosen again at once and the step dropped.
  i = Motion(hBox, WM_MOTION_MOVE, 60);
  EXPECT_EQ(50, i.xPos);
  EXPECT_EQ(60, WM_GetWindowOrgX(hBox));
  Motion(hBox, WM_MOTION_MOVE, -70);  // into side 1: the partner stays at its place
  i = Motion(hBox, WM_MOTION_GETPOS);
  EXPECT_EQ(0, i.xPos);
  EXPECT_EQ(10, WM_GetWindowOrgX(hBox));
  Motion(hBox, WM_MOTION_MOVE, -20);
  EXPECT_EQ(-10, WM_GetWindowOrgX(hBox));
  EXPECT_EQ(10, WM_GetWindowOrgX(hBox2));
  EXPECT_EQ(m_hA, g_A.hWin);  // windows are never deleted by a window motion
  WM_SetCallback(hBox, g_cbBox);
}

}  // namespace
