// Actions of generated screens on hand-written screen data: parameter preparation, slots and
// vetoes, the runtime, variable and object job tables, value, range and coordinate
// animations on the virtual clock, screen show, swap and shift with every direction compared
// with a reference drawing, the keep query, the shift lock, language switching, and
// allocation failure at every allocation of an action.
#include "BENCH_Alloc.h"
#include "BENCH_FrameBuffer.h"
#include "../GUI/Kivo/Kivo.h"
#include "SWITCH.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const int kX = 320, kY = 240;

// ---- Layout records as the screen builder writes them ----
KIVO_DISPOSE Full() {  // a screen over the whole display
  KIVO_DISPOSE d = {};
  for (int i = 0; i < 4; i++) d.Coord[i] = KIVO_COORD{KIVO_MODE_DISPLAY_EDGE, 0, 0, 0};
  return d;
}
KIVO_DISPOSE At(int x, int y, int w, int h) {  // parent edge + fixed size
  KIVO_DISPOSE d = {};
  d.Coord[0] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, x, 0, 0};
  d.Coord[1] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, y, 0, 0};
  d.xSize = w;
  d.ySize = h;
  return d;
}
KIVO_DISPOSE Beside(int IdObj, int Gap, int y, int w, int h) {  // right of an object
  KIVO_DISPOSE d = At(0, y, w, h);
  d.Coord[0] = KIVO_COORD{KIVO_MODE_BESIDE_OBJECT, Gap, IdObj, 0};
  return d;
}

enum { ID_A = 0x100, ID_BOX = 0x101, ID_SW = 0x102, ID_BOX2 = 0x103, ID_SW2 = 0x104 };
enum { ID_B = 0x200, ID_BBOX = 0x201 };
enum { ID_C = 0x300 };
enum { ID_VAR = 0x500, ID_VAR2 = 0x501 };

std::string g_Log;          // notifications that reached screens: "code@screen<-sender "
int g_Keep[3];              // keep answers per screen index
std::vector<KIVO_ACTION_ITEM> g_aActA;  // actions of screen A, filled per test
int g_VetoJob = -1;         // slots veto actions of this job
int g_Slots;

void Slot(const KIVO_ACTION_ITEM *pAction, WM_HWIN, WM_MESSAGE *, int *pVeto) {
  g_Slots++;
  if (pAction->Job == g_VetoJob) *pVeto = 1;
}

void cbScreen(WM_MESSAGE *pMsg) {
  int Index = -1;
  KIVO_GetRootInfo(pMsg->hWin, &Index);
  switch (pMsg->MsgId) {
    case WM_NOTIFY_PARENT:
      g_Log += std::to_string(pMsg->Data.v) + "@" + std::to_string(Index) + "<-" +
               std::to_string(WM_GetId(pMsg->hWinSrc) & 0xFFFF) + " ";
      KIVO_ProcessActions(pMsg, Index);
      break;
    case KIVO_MSG_QUERY_KEEP:
      pMsg->Data.v = Index >= 0 ? g_Keep[Index] : 0;
      break;
    default:
      WM_DefaultProc(pMsg);
  }
}

const KIVO_CREATE_ITEM g_aCreateA[] = {
    {nullptr, ID_A, 0, Full()},
    {WM_OBJECT_BOX_Create, ID_BOX, 0, At(10, 10, 50, 40)},
    {WM_OBJECT_SWITCH_Create, ID_SW, 0, Beside(ID_BOX, 5, 10, 60, 20)},
    {WM_OBJECT_BOX_Create, ID_BOX2, 0, At(10, 100, 30, 30)},
    {WM_OBJECT_SWITCH_Create, ID_SW2, 0, At(100, 100, 60, 20)},
};
KIVO_SETUP_ITEM Setup(int Id, U32 Cmd, KIVO_WORD v0, KIVO_WORD a0 = 0) {
  KIVO_SETUP_ITEM s = {};
  s.Id = Id;
  s.Command = Cmd;
  s.aPara[0].Value = v0;
  s.aPara[0].Aux = a0;
  return s;
}
const KIVO_SETUP_ITEM g_aSetupA[] = {
    Setup(ID_BOX, 0, (KIVO_WORD)0xFF0000FF), Setup(ID_BOX2, 0, (KIVO_WORD)0xFF00FF00),
    Setup(ID_SW, 11, 0), Setup(ID_SW, 35, 1), Setup(ID_SW2, 11, 1),
};
const KIVO_CREATE_ITEM g_aCreateB[] = {
    {nullptr, ID_B, 0, Full()},
    {WM_OBJECT_BOX_Create, ID_BBOX, 0, At(40, 30, 200, 100)},
};
const KIVO_SETUP_ITEM g_aSetupB[] = {Setup(ID_B, 0, 0), Setup(ID_BBOX, 0, (KIVO_WORD)0xFFFF8000)};
const KIVO_CREATE_ITEM g_aCreateC[] = {{nullptr, ID_C, 0, Full()}};

KIVO_ROOT_INFO g_A, g_B, g_C;
KIVO_ROOT_INFO *g_apRoot[3] = {&g_A, &g_B, &g_C};
KIVO_VAR g_aVar[2];

const char kEnglish[] = "Off\nOn\n";
const char kGerman[] = "Aus\r\nEin\r\n";
const KIVO_RES_TEXT g_aText[] = {{nullptr, kEnglish, sizeof kEnglish - 1}, {nullptr, kGerman, sizeof kGerman - 1}};
const KIVO_TEXT_INIT g_TextInit = {g_aText, 2};

KIVO_ACTION_ITEM Action(int IdSrc, int Code, int IdTarget, int Job, std::vector<KIVO_WORD> Values = {},
                        U32 Flags = 0) {
  KIVO_ACTION_ITEM a = {};
  a.IdSrc = IdSrc;
  a.Code = Code;
  a.IdTarget = IdTarget;
  a.Job = Job;
  a.pfSlot = Slot;
  for (size_t k = 0; k < Values.size() && k < 6; k++) a.aPara[k].Value = Values[k];
  a.Flags = Flags;
  return a;
}

class KivoAction : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pLayer = new BENCH_FB_LAYER(kX, kY, 32, &LCD_API_ColorConv_M888);
    KIVO_Init();
    WM_SetDesktopColor(0x202020);
    GUI_X_SetTime(0);
    g_Log.clear();
    g_Keep[0] = g_Keep[1] = g_Keep[2] = 0;
    g_aActA.clear();
    g_VetoJob = -1;
    g_Slots = 0;
    g_A = KIVO_ROOT_INFO{ID_A, g_aCreateA, 5, g_aSetupA, 5, nullptr, 0, (const void *)cbScreen, 0};
    g_B = KIVO_ROOT_INFO{ID_B, g_aCreateB, 2, g_aSetupB, 2, nullptr, 0, (const void *)cbScreen, 0};
    g_C = KIVO_ROOT_INFO{ID_C, g_aCreateC, 1, nullptr, 0, nullptr, 0, (const void *)cbScreen, 0};
    g_aVar[0] = KIVO_VAR{ID_VAR, 0, 0, 7};
    g_aVar[1] = KIVO_VAR{ID_VAR2, 0, 0, -3};
    KIVO_SetData(g_apRoot, 3, g_aVar, 2);
    KIVO_TextInitMem(&g_TextInit);
    GUI_LANG_SetLang(0);
    KIVO_ClearShiftScreenActive();
  }
  void TearDown() override {
    GUI_ALLOC_FailNth(0);
    WM_Exit();
    delete m_pLayer;  // GUI_Exit: the runtime's exit hooks
    KIVO_SetData(nullptr, 0, nullptr, 0);
    EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
    EXPECT_EQ(0, GUI_TIMER_GetNumTimers());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  WM_HWIN CreateA() {
    g_A.aAction = g_aActA.data();
    g_A.NumActions = (int)g_aActA.size();
    return KIVO_CreateRoot(&g_A, 0);
  }
  WM_HWIN Obj(WM_HWIN hScreen, int Id) { return WM_GetDialogItem(hScreen, Id); }
  // A notification from object Id of screen A, as its callback would pass it on.
  int Fire(int Id, int Code) {
    WM_HWIN hSrc = Id == ID_VAR ? KIVO_GetVarWin() : Obj(g_A.hWin, Id);
    WM_MESSAGE Msg = {WM_NOTIFY_PARENT, g_A.hWin, hSrc, {nullptr}};
    Msg.Data.v = Code;
    return KIVO_ProcessActions(&Msg, 0);
  }
  BENCH_IMAGE Screen() {
    GUI_Exec();
    return m_pLayer->Logical();
  }
  int m_Live = 0;
  BENCH_FB_LAYER *m_pLayer = nullptr;
};

// ---- Actions x events x objects ----

TEST_F(KivoAction, ActionsPrepareParametersAndRunTheirJobs) {
  struct CASE {
    const char *Name;
    KIVO_ACTION_ITEM Act;
    int SwState;      // state of switch ID_SW before the notification
    int Ret;          // of KIVO_ProcessActions
    int FireCode;     // the code notified (0: the action's)
    std::function<void(WM_HWIN)> Check;
  };
  auto Visible = [&](int Id, int v) {
    return [=](WM_HWIN s) { EXPECT_EQ(v, (int)((WM_GetStatus(WM_GetDialogItem(s, Id)) & WM_CF_SHOW) != 0)); };
  };
  CASE Cases[] = {
      // Value changed: the first parameter becomes the sender's value (switch state 1: show,
      // 0: hide), unless bit 16 keeps it or bit 0 names a variable.
      {"value->show", Action(ID_SW, 5, ID_BOX, 2, {0}), 1, 0, 0, Visible(ID_BOX, 1)},
      {"value->hide", Action(ID_SW, 5, ID_BOX, 2, {1}), 0, 0, 0, Visible(ID_BOX, 0)},
      {"kept", Action(ID_SW, 5, ID_BOX, 2, {0}, KIVO_ACTION_FLAG_KEEP_PARA0), 1, 0, 0, Visible(ID_BOX, 0)},
      {"variable", Action(ID_SW, 5, ID_BOX, 2, {ID_VAR2}, 1), 1, 1, 0, Visible(ID_BOX, 1)},  // -3: invalid
      {"toggle", Action(ID_SW, 1, ID_BOX, 2, {2}), 0, 0, 0, Visible(ID_BOX, 0)},
      {"bad visibility", Action(ID_SW, 1, ID_BOX, 2, {7}), 0, 1, 0, Visible(ID_BOX, 1)},
      {"vetoed", Action(ID_SW, 1, ID_BOX, 19, {ID_B}), 0, 1, 0,
       [](WM_HWIN) { EXPECT_EQ(0, g_B.hWin); }},
      {"other code", Action(ID_SW, 2, ID_BOX, 2, {0}), 0, 0, 3, Visible(ID_BOX, 1)},
      // Coordinates and sizes re-lay out the object and what refers to it.
      {"set x0", Action(ID_SW, 1, ID_BOX, 6, {100, 0}), 0, 0, 0,
       [](WM_HWIN s) {
         EXPECT_EQ(100, WM_GetWindowOrgX(WM_GetDialogItem(s, ID_BOX)));
         EXPECT_EQ(100 + 49 + 5, WM_GetWindowOrgX(WM_GetDialogItem(s, ID_SW)));
       }},
      {"negative index", Action(ID_SW, 1, ID_BOX, 6, {100, -1}), 0, 0, 0,
       [](WM_HWIN s) { EXPECT_EQ(10, WM_GetWindowOrgX(WM_GetDialogItem(s, ID_BOX))); }},
      {"set width", Action(ID_SW, 1, ID_BOX, 12, {80, 0}), 0, 0, 0,
       [](WM_HWIN s) {
         EXPECT_EQ(80, WM_GetWindowSizeX(WM_GetDialogItem(s, ID_BOX)));
         EXPECT_EQ(10 + 79 + 5, WM_GetWindowOrgX(WM_GetDialogItem(s, ID_SW)));
       }},
      {"set height", Action(ID_SW, 1, ID_BOX, 12, {15, 1}), 0, 0, 0,
       [](WM_HWIN s) { EXPECT_EQ(15, WM_GetWindowSizeY(WM_GetDialogItem(s, ID_BOX))); }},
      // Jobs of the object's own table.
      {"switch set", Action(ID_BOX, 1, ID_SW, 15), 0, 0, 0,
       [](WM_HWIN s) { EXPECT_EQ(1, SWITCH_GetState(WM_GetDialogItem(s, ID_SW))); }},
      {"switch toggle", Action(ID_BOX, 1, ID_SW, 17), 1, 0, 0,
       [](WM_HWIN s) { EXPECT_EQ(0, SWITCH_GetState(WM_GetDialogItem(s, ID_SW))); }},
      {"switch disable", Action(ID_BOX, 1, ID_SW, 1, {0}), 0, 0, 0,
       [](WM_HWIN s) { EXPECT_EQ(0, WM_IsEnabled(WM_GetDialogItem(s, ID_SW))); }},
      // The box (blue from its setup) turns green: opaque, so it paints over what lies below.
      {"box colour", Action(ID_SW, 1, ID_BOX, 8, {(KIVO_WORD)0xFF00FF00}), 0, 0, 0,
       [this](WM_HWIN s) {
         EXPECT_EQ(0, WM_GetHasTrans(WM_GetDialogItem(s, ID_BOX)));
         EXPECT_EQ(0x00FF00u, Screen().At(30, 30) & 0xFFFFFF);
       }},
      // Variables as targets.
      {"set variable", Action(ID_SW, 1, ID_VAR, 11, {42}), 0, 0, 0,
       [](WM_HWIN) { EXPECT_EQ(42, KIVO_GetVarData(ID_VAR)); EXPECT_EQ(1, g_aVar[0].Changed); }},
      {"add variable", Action(ID_SW, 1, ID_VAR, 10, {5}), 0, 0, 0,
       [](WM_HWIN) { EXPECT_EQ(12, KIVO_GetVarData(ID_VAR)); }},
      // A variable's change delivered to the screen: the first parameter is its value.
      {"from variable", Action(ID_VAR, 5, ID_SW, 11, {0}), 0, 0, 0,
       [](WM_HWIN s) { EXPECT_EQ(1, SWITCH_GetState(WM_GetDialogItem(s, ID_SW))); }},
  };
  for (CASE &c : Cases) {
    SCOPED_TRACE(c.Name);
    g_aActA = {c.Act};
    g_VetoJob = 19;
    g_aVar[0] = KIVO_VAR{ID_VAR, 0, 0, 7};
    WM_HWIN hA = CreateA();
    ASSERT_NE(0, hA);
    SWITCH_SetState(Obj(hA, ID_SW), c.SwState);
    g_Slots = 0;
    if (c.Act.IdSrc == ID_VAR) {
      KIVO_SetVarData(ID_VAR, 1);
      KIVO_Exec();
    } else {
      EXPECT_EQ(c.Ret, Fire(c.Act.IdSrc, c.FireCode ? c.FireCode : c.Act.Code));
    }
    EXPECT_EQ(c.FireCode ? 0 : 1, g_Slots);
    c.Check(hA);
    WM_DeleteWindow(hA);
    g_A.hWin = 0;
    if (g_B.hWin) WM_DeleteWindow(g_B.hWin), g_B.hWin = 0;
  }
}

TEST_F(KivoAction, VariableJobsGoToTheObjectTableWithoutVariables) {
  int n = 0;
  ASSERT_NE(nullptr, KIVO_GetJobs(&n));
  EXPECT_EQ(10, n);
  KIVO_GetJobsAnim(&n);
  EXPECT_EQ(1, n);
  KIVO_GetJobsVar(&n);
  EXPECT_EQ(2, n);
  EXPECT_NE(nullptr, KIVO_GetJob(11));
  EXPECT_EQ(nullptr, KIVO_GetJob(8));
  KIVO_SetData(g_apRoot, 3, g_aVar, 0);
  EXPECT_EQ(nullptr, KIVO_GetJob(11));
  g_aActA = {Action(ID_BOX, 1, ID_SW, 11, {1})};
  WM_HWIN hA = CreateA();
  EXPECT_EQ(0, Fire(ID_BOX, 1));
  EXPECT_EQ(1, SWITCH_GetState(Obj(hA, ID_SW)));  // the switch's own job 11
}

// ---- Value animations ----

std::vector<I32> g_Values;
WM_CALLBACK *g_cbLogged;
void cbValueLog(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == KIVO_MSG_SET_VALUE) g_Values.push_back(pMsg->Data.v);
  g_cbLogged(pMsg);
}

TEST_F(KivoAction, ValueAnimationReachesItsEndIn64BitsAndNotifiesStartAndEnd) {
  // 0 to 100000 over 100 ms, linear: every frame Start + (End - Start) * pos / 32767.
  g_aActA = {Action(ID_SW, 1, ID_VAR, 4, {100000, 0, 100})};
  g_aVar[0].Value = 0;
  WM_HWIN hA = CreateA();
  ASSERT_NE(0, hA);
  EXPECT_EQ(0, Fire(ID_SW, 1));
  EXPECT_EQ(0, Fire(ID_SW, 1));  // running: ignored
  EXPECT_EQ("26@0<-1280 ", g_Log);  // started, the variable (0x500) as sender
  g_Log.clear();
  std::vector<I32> Seen;
  for (int i = 0; i < 20; i++) {
    GUI_Delay(5);
    if (Seen.empty() || Seen.back() != KIVO_GetVarData(ID_VAR)) Seen.push_back(KIVO_GetVarData(ID_VAR));
  }
  ASSERT_GE(Seen.size(), 4u);
  EXPECT_EQ(100000, Seen.back());
  for (size_t i = 1; i < Seen.size(); i++) EXPECT_GT(Seen[i], Seen[i - 1]);
  // At 25 ms: 100000 * (25 * 32767 / 99) / 32767 = 25252 (in 32 bits the product overflows).
  EXPECT_EQ(100000LL * (25 * 32767 / 99) / 32767, Seen[1]);
  EXPECT_EQ("25@0<-1280 ", g_Log);
  // Start equal to the end: nothing at all.
  g_Log.clear();
  EXPECT_EQ(0, Fire(ID_SW, 1));
  GUI_Delay(200);
  EXPECT_EQ("", g_Log);
  WM_DeleteWindow(hA);
}

TEST_F(KivoAction, RangeAnimationOnAnObjectWithTheShortestDuration) {
  // From -2^31 + 1 to 2^31 - 1 in 10 ms, raised to 25: frames at 0 and 24 only.
  g_aActA = {Action(ID_BOX, 1, ID_SW2, 5, {-0x7FFFFFFF, 0x7FFFFFFF, 0, 10})};
  WM_HWIN hA = CreateA();
  WM_HWIN hSw = Obj(hA, ID_SW2);
  g_cbLogged = WM_SetCallback(hSw, cbValueLog);
  g_Values.clear();
  Fire(ID_BOX, 1);
  GUI_Delay(100);
  WM_SetCallback(hSw, g_cbLogged);
  ASSERT_EQ(2u, g_Values.size());
  EXPECT_EQ(-0x7FFFFFFF, g_Values[0]);
  EXPECT_EQ(0x7FFFFFFF, g_Values[1]);
  EXPECT_EQ("26@0<-260 5@0<-260 25@0<-260 ", g_Log);  // the switch changed state once
}

// ---- Coordinate animation with a follower ----

TEST_F(KivoAction, CoordinateAnimationMovesTheTargetAndItsFollowers) {
  g_aActA = {
      Action(ID_SW2, 1, ID_BOX, 3, {110, 0, 0, 100}),     // box x0 10 -> 110
      Action(ID_BOX, 0, ID_BOX2, 13, {160, 1, ID_SW2}),   // follower: box2 y0 100 -> 160
      Action(ID_BOX, 0, ID_SW, 13, {0, 1, ID_BOX2}),      // another sender's follower: not taken
      Action(ID_SW2, 2, ID_BOX, 3, {50, -2, 0, 100}),     // no such coordinate (unsigned, above 3)
      Action(ID_SW2, 3, ID_BOX, 3, {0, 4, 0, 100}),       // from 0 to 0: nothing at all
  };
  WM_HWIN hA = CreateA();
  Fire(ID_SW2, 1);
  GUI_Delay(50);
  int x = WM_GetWindowOrgX(Obj(hA, ID_BOX));
  EXPECT_GT(x, 10);
  EXPECT_LT(x, 110);
  EXPECT_EQ(x + 49 + 5, WM_GetWindowOrgX(Obj(hA, ID_SW)));  // re-laid beside it
  GUI_Delay(200);
  EXPECT_EQ(110, WM_GetWindowOrgX(Obj(hA, ID_BOX)));
  GUI_RECT r;
  WM_GetWindowRectEx(Obj(hA, ID_BOX), &r);
  EXPECT_EQ(159, r.x1);
  EXPECT_EQ(160, WM_GetWindowOrgY(Obj(hA, ID_BOX2)));
  EXPECT_EQ(10, WM_GetWindowOrgY(Obj(hA, ID_SW)));
  EXPECT_EQ("26@0<-257 25@0<-257 ", g_Log);
  // A coordinate index above 3 animates from 0 and moves nothing, but the animation runs:
  // started and ended are told as for any other.
  g_Log.clear();
  Fire(ID_SW2, 2);
  GUI_Delay(200);
  EXPECT_EQ("26@0<-257 25@0<-257 ", g_Log);
  EXPECT_EQ(110, WM_GetWindowOrgX(Obj(hA, ID_BOX)));
  WM_GetWindowRectEx(Obj(hA, ID_BOX), &r);
  EXPECT_EQ(159, r.x1);
  g_Log.clear();
  Fire(ID_SW2, 3);
  GUI_Delay(200);
  EXPECT_EQ("", g_Log);
}

// ---- Screen changes ----

class KivoScreens : public KivoAction {
 protected:
  // Screen B alone, as reference drawing.
  BENCH_IMAGE Reference() {
    WM_HWIN h = KIVO_CreateRoot(&g_B, 0);
    BENCH_IMAGE r = Screen();
    WM_DeleteWindow(h);
    g_B.hWin = 0;
    GUI_Exec();
    return r;
  }
};

int g_DeletesA;
void cbCountingScreen(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_DELETE && WM_GetId(pMsg->hWin) == ID_A) g_DeletesA++;
  cbScreen(pMsg);
}

TEST_F(KivoScreens, ShiftInEveryDirectionEndsOnTheNewScreenAndDeletesTheOldOnce) {
  const BENCH_IMAGE Want = Reference();
  g_A.pVoid = (const void *)cbCountingScreen;
  struct CASE {
    int Dir, Cover;
    int dxOld, dyOld;  // sign of the old screen's movement
  } Cases[] = {{0, 0, -1, 0}, {1, 0, 1, 0}, {2, 0, 0, -1}, {3, 0, 0, 1}, {0, 1, -1, 0}, {3, 1, 0, 1}};
  for (const CASE &c : Cases) {
    SCOPED_TRACE(c.Dir * 10 + c.Cover);
    g_aActA = {Action(ID_SW, 1, 0, 14, {ID_B, c.Dir, 0, 200, c.Cover})};
    g_DeletesA = 0;
    WM_HWIN hA = CreateA();
    Screen();
    Fire(ID_SW, 1);
    ASSERT_NE(0, g_B.hWin);
    GUI_Delay(100);
    int x = WM_GetWindowOrgX(hA), y = WM_GetWindowOrgY(hA);
    EXPECT_EQ(c.dxOld, (x > 0) - (x < 0));
    EXPECT_EQ(c.dyOld, (y > 0) - (y < 0));
    if (!c.Cover) {  // the new screen beside it
      EXPECT_EQ(x - c.dxOld * kX, WM_GetWindowOrgX(g_B.hWin));
      EXPECT_EQ(y - c.dyOld * kY, WM_GetWindowOrgY(g_B.hWin));
    } else {
      EXPECT_EQ(0, WM_GetWindowOrgX(g_B.hWin));
    }
    Fire(ID_SW, 1);  // while it runs: ignored
    GUI_Delay(300);
    EXPECT_EQ(0, g_A.hWin);
    EXPECT_EQ(1, g_DeletesA);
    EXPECT_EQ("", BENCH_Image_Diff(Screen(), Want));
    WM_DeleteWindow(g_B.hWin);
    g_B.hWin = 0;
  }
}

TEST_F(KivoScreens, KeptScreenStaysAndTheLockCanBeCleared) {
  g_Keep[0] = 1;
  g_aActA = {Action(ID_SW, 1, 0, 14, {ID_B, 0, 0, 100})};
  WM_HWIN hA = CreateA();
  Fire(ID_SW, 1);
  GUI_Delay(200);
  EXPECT_EQ(hA, g_A.hWin);
  EXPECT_TRUE(WM_IsWindow(hA));
  EXPECT_EQ(-kX, WM_GetWindowOrgX(hA));
  // Back with a shift from B; the lock was cleared at the end. A lock left set by hand holds
  // until it is cleared.
  KIVO_ACTION_ITEM Back[] = {Action(ID_BBOX, 1, 0, 14, {ID_A, 1, 0, 100})};
  g_B.aAction = Back;
  g_B.NumActions = 1;
  g_Keep[0] = 0;
  WM_MESSAGE Msg = {WM_NOTIFY_PARENT, g_B.hWin, WM_GetDialogItem(g_B.hWin, ID_BBOX), {nullptr}};
  Msg.Data.v = 1;
  KIVO_ProcessActions(&Msg, 1);
  GUI_Delay(200);
  EXPECT_EQ(0, WM_GetWindowOrgX(hA));  // A stands at 0 again: moved back from -320
  EXPECT_EQ(0, g_B.hWin);
  g_aActA.clear();
}

TEST_F(KivoScreens, SwapAndShowReplaceOrAddScreens) {
  const BENCH_IMAGE Want = Reference();
  g_aActA = {Action(ID_SW, 1, 0, 7, {ID_B}), Action(ID_SW, 2, 0, 19, {ID_C}), Action(ID_SW, 3, 0, 7, {0x777})};
  WM_HWIN hA = CreateA();
  EXPECT_EQ(0, Fire(ID_SW, 3));  // no such screen: nothing
  EXPECT_EQ(hA, g_A.hWin);
  EXPECT_EQ(0, Fire(ID_SW, 2));  // shown on top, A stays
  EXPECT_NE(0, g_C.hWin);
  EXPECT_EQ(hA, g_A.hWin);
  WM_DeleteWindow(g_C.hWin);
  g_C.hWin = 0;
  EXPECT_EQ(0, Fire(ID_SW, 1));
  EXPECT_EQ(0, g_A.hWin);
  EXPECT_FALSE(WM_IsWindow(hA));
  EXPECT_EQ("", BENCH_Image_Diff(Screen(), Want));
}

// ---- Languages ----

TEST_F(KivoAction, LanguageJobReReadsEveryText) {
  g_aActA = {Action(ID_BOX, 1, 0, 20, {1})};
  WM_HWIN hA = CreateA();
  GUI_Exec();
  char s[16];
  SWITCH_GetText(Obj(hA, ID_SW), 0, s, sizeof s);
  EXPECT_STREQ("Off", s);
  SWITCH_GetText(Obj(hA, ID_SW), 1, s, sizeof s);
  EXPECT_STREQ("On", s);
  SWITCH_GetText(Obj(hA, ID_SW2), 0, s, sizeof s);
  EXPECT_STREQ("On", s);
  Fire(ID_BOX, 1);
  GUI_Exec();
  SWITCH_GetText(Obj(hA, ID_SW), 0, s, sizeof s);
  EXPECT_STREQ("Aus", s);
  SWITCH_GetText(Obj(hA, ID_SW), 1, s, sizeof s);
  EXPECT_STREQ("Ein", s);
  SWITCH_GetText(Obj(hA, ID_SW2), 0, s, sizeof s);
  EXPECT_STREQ("Ein", s);
}

// ---- Allocation failure at every allocation of an action ----

TEST_F(KivoScreens, AllocationFailureAnywhereLeavesTheScreenUsable) {
  struct CASE {
    const char *Name;
    KIVO_ACTION_ITEM Act;
  } Cases[] = {
      {"shift", Action(ID_SW, 1, 0, 14, {ID_B, 0, 0, 100})},
      {"swap", Action(ID_SW, 1, 0, 7, {ID_B})},
      {"value", Action(ID_SW, 1, ID_VAR, 4, {1000, 0, 100})},
      {"coordinate", Action(ID_SW, 1, ID_BOX, 3, {200, 0, 0, 100})},
  };
  for (const CASE &c : Cases) {
    SCOPED_TRACE(c.Name);
    g_aActA = {c.Act, Action(ID_BOX, 0, ID_BOX2, 13, {160, 1, ID_SW})};
    KIVO_GetVarWin();
    int Live = GUI_ALLOC_GetNumLiveBlocks();
    WM_HWIN hA = CreateA();
    ASSERT_NE(0, hA);
    int n = BENCH_Alloc_ForEachFailure([&](int k) {
      KIVO_ClearShiftScreenActive();
      Fire(ID_SW, 1);
      GUI_ALLOC_FailNth(0);
      GUI_Delay(300);
      // A screen is shown and complete, and nothing of the action is left behind.
      KIVO_ROOT_INFO *pCur = KIVO_GetCurrentRootInfo(WM_GetDesktopWindow());
      ASSERT_NE(nullptr, pCur) << k;
      EXPECT_EQ(1, KIVO_IsValid(pCur->hWin)) << k;
      EXPECT_EQ(0, GUI_ANIM_GetNumAnims()) << k;
      // Back to screen A alone for the next run.
      if (g_B.hWin) WM_DeleteWindow(g_B.hWin), g_B.hWin = 0;
      if (!g_A.hWin) CreateA();
      g_aVar[0].Value = 7;
      if (KIVO_DISPOSE *pD = KIVO__GetDispose(Obj(g_A.hWin, ID_BOX))) {
        pD->Coord[0].Value = 10;
        KIVO_Dispose(g_A.hWin);
      }
    });
    EXPECT_GT(n, 0);
    WM_DeleteWindow(g_A.hWin);
    g_A.hWin = 0;
    GUI_Exec();
    KIVO_GetVarWin();  // a value animation made screen A its parent: it went with A
    EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  }
}

}  // namespace
