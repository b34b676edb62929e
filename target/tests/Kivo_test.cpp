// Screen runtime: screens created from generated-style data, the layout rules on worked
// examples, variables and their delivery, the box object painted on the display, resource
// and file access, fonts from XBF data written from the format's byte tables, and allocation
// failure during screen creation.
#include "../GUI/Kivo/Kivo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <map>
#include <string>
#include <vector>

#if UINTPTR_MAX == 0xFFFFFFFFu
// The generated data of a 32-bit target relies on these sizes and offsets.
static_assert(sizeof(KIVO_CREATE_ITEM) == 100, "create item");
// The 100 bytes are pfCreate, Id and ParentId at 4 bytes each, followed by the 88 bytes of the
// layout record.
static_assert(sizeof(KIVO_SETUP_ITEM) == 80, "setup item");
// Four coordinate rules of four 4-byte fields take 64 bytes and the two sizes and two minimums
// another 16, which puts Flags at 80 and IsRoot at 84.
static_assert(sizeof(KIVO_DISPOSE) == 88, "layout record");
static_assert(sizeof(KIVO_VAR) == 8, "variable");
static_assert(sizeof(KIVO_ACTION_ITEM) == 96, "action item");
static_assert(offsetof(KIVO_DISPOSE, Flags) == 80 && offsetof(KIVO_DISPOSE, IsRoot) == 84, "layout fields");
// Eight 4-byte members stand before hWin, the field in which KIVO_CreateRoot leaves the handle of
// the created screen.
static_assert(offsetof(KIVO_ROOT_INFO, hWin) == 32, "root info");
static_assert(offsetof(KIVO_VAR, Value) == 4, "variable value");
#endif

namespace {

// Many expected values below are worked out from these two numbers, for example 239 = 480 * 50 /
// 100 - 1, so another display size breaks them.
const int kX = 480, kY = 272;

// The rules go in the order x0, y0, x1, y1. Edges left out keep mode 0, which is no rule; more
// than four would run past Coord.
KIVO_DISPOSE Rules(std::initializer_list<KIVO_COORD> c, int xSize = 0, int ySize = 0, int xMin = 0, int yMin = 0) {
  KIVO_DISPOSE d = KIVO_DISPOSE();
  int i = 0;
  for (const KIVO_COORD &r : c) d.Coord[i++] = r;
  d.xSize = xSize, d.ySize = ySize, d.xMin = xMin, d.yMin = yMin;
  return d;
}
// Modes as the tests use them: 0 no rule, 1 display edge, 2 parent edge, 3 beside an object, 4
// aligned with an object, 5 display centre, 6 parent centre, 7 percent of the display, 8 percent
// of the parent. ObjId matters for 3 and 4. The last field starts at 0, so the edge counts as not
// yet resolved.
KIVO_COORD R(int Mode, int Value, int ObjId = 0) { return KIVO_COORD{Mode, Value, ObjId, 0}; }

// The item is not cleared first, so each of its four members must be assigned here. ParentId 0
// puts the object directly under the screen.
KIVO_CREATE_ITEM Item(KIVO_CREATE_FUNC *pf, int Id, int ParentId, const KIVO_DISPOSE &d) {
  KIVO_CREATE_ITEM c;
  c.pfCreate = pf, c.Id = Id, c.ParentId = ParentId, c.Dispose = d;
  return c;
}

// For a gradient, Value carries the number of points and Aux the address of the point array, which
// must live until the last paint.
KIVO_SETUP_ITEM SetupItem(int Id, U32 Cmd, KIVO_WORD Value, KIVO_WORD Aux = 0) {
  KIVO_SETUP_ITEM s = KIVO_SETUP_ITEM();
  s.Id = Id, s.Command = Cmd, s.aPara[0].Value = Value, s.aPara[0].Aux = Aux;
  return s;
}

// Gives a container the three-argument signature that the create table calls.
WM_HWIN CreateContainer(const KIVO_DISPOSE *pD, WM_HWIN hParent, int Id) { return WM_OBJECT_WINDOW_Create(pD, hParent, Id); }

// A screen whose callback logs what it receives.
std::string g_Log;
void cbScreen(WM_MESSAGE *pMsg) {
  switch (pMsg->MsgId) {
    case WM_CREATE: g_Log += "create "; break;
    case WM_INIT_DIALOG: g_Log += "init "; break;
    case KIVO_MSG_ROOT_CREATED: g_Log += "rootcreated:" + std::to_string(WM_GetId(pMsg->hWin)) + " "; break;
    case WM_NOTIFY_PARENT:
      // The value is read from the variable at the moment of logging, not taken from the message.
      // A variable changed between two deliveries therefore shows different values in the log.
      g_Log += "notify:" + std::to_string(pMsg->Data.v) + ":" + std::to_string(WM_GetId(pMsg->hWinSrc)) + "=" +
               std::to_string(KIVO_GetVarData(WM_GetId(pMsg->hWinSrc))) + " ";
      break;
    default: break;
  }
}
// An object kind of the test: logs the runtime's messages and its setup items.
int LogSetup(const KIVO_SETUP_ITEM *pSetup, WM_HWIN hWin) {
  // Returning 0 reports success. A setup function that reports failure leaves the screen without a
  // layout, as FailedSetupLeavesTheLayoutToALaterDispose shows.
  g_Log += "setup:" + std::to_string(WM_GetId(hWin)) + ":" + std::to_string(pSetup->Command) + " ";
  return 0;
}
// The runtime reaches an object kind through its messages: the answer to KIVO_MSG_GET_DISPOSE is
// the address of the layout record, the answer to KIVO_MSG_GET_SETUP the setup function. Both go
// back in Data.p.
void cbLogObj(WM_MESSAGE *pMsg) {
  switch (pMsg->MsgId) {
    case KIVO_MSG_GET_DISPOSE: pMsg->Data.p = WM__GetExtraPtr(pMsg->hWin); break;
    case KIVO_MSG_GET_SETUP: pMsg->Data.p = (const void *)LogSetup; break;
    case KIVO_MSG_ROOT_CREATED: g_Log += "rootcreated:" + std::to_string(WM_GetId(pMsg->hWin)) + " "; break;
    case WM_CREATE: g_Log += "create "; break;
    default: WM_DefaultProc(pMsg); break;
  }
}
// The id is set after the window exists, so WM_CREATE arrives before the object has its id or its
// layout; that is why the "create" entry in the log carries no id.
WM_HWIN CreateLogObj(const KIVO_DISPOSE *pD, WM_HWIN hParent, int Id) {
  // The window starts with no size, since the layout pass places it later. The extra bytes must
  // hold a whole KIVO_DISPOSE because cbLogObj hands out their address.
  WM_HWIN h = WM_CreateWindowAsChild(0, 0, 0, 0, hParent, WM_CF_OBJECT | WM_CF_SHOW, cbLogObj, sizeof(KIVO_DISPOSE));
  if (h) {
    *(KIVO_DISPOSE *)WM__GetExtraPtr(h) = *pD;
    WM_SetId(h, Id);
  }
  return h;
}

// Each test gets a fresh runtime on a memory device standing in for the display, and ends with a
// check that every block allocated since SetUp began has been freed.
class Kivo : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the display device is created, so TearDown has to delete that device before
    // it compares.
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pDisplay = GUI_MEMDEV_CreateDevice(kX, kY, 32, &LCD_API_ColorConv_M888);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_pDisplay));
    KIVO_Init();
    WM_SetDesktopColor(0x000000);
    g_Log.clear();
  }
  void TearDown() override {
    // Tests point these globals at arrays on their own stack. Left set, they would dangle in the
    // next test.
    KIVO_ppRootList = nullptr, KIVO_NumScreens = 0, KIVO_paVarList = nullptr, KIVO_NumVars = 0;
    KIVO_SetFileAccess(nullptr);
    // The device leaves the device chain before it is deleted, so nothing can draw into freed
    // memory while the runtime and the window manager shut down.
    GUI_DEVICE_Unlink(m_pDisplay);
    GUI_Exit();  // exit hooks: the variable window, texts
    WM_Exit();
    GUI_MEMDEV_DeleteDevice(m_pDisplay);
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  // Returns the display index 0xRRGGBB, whereas GUI colours in this file are written 0xBBGGRR. The
  // top byte is masked off.
  U32 Px(int x, int y) { return m_pDisplay->pDeviceApi->pfGetPixelIndex(m_pDisplay, x, y) & 0xFFFFFF; }
  // Edges are inclusive, so a width is x1 - x0 + 1. The start value is an empty rectangle.
  static GUI_RECT Rect(WM_HWIN h) {
    GUI_RECT r = {0, 0, -1, -1};
    WM_GetWindowRectEx(h, &r);
    return r;
  }
  int m_Live = 0;
  DEVICE *m_pDisplay = nullptr;
};

// Takes the rectangle once and compares the four inclusive edges one by one, so a failure names
// the edge that is wrong. The do/while lets the macro stand as a single statement.
#define EXPECT_RECT(h, X0, Y0, X1, Y1)                                                   \
  do {                                                                                   \
    GUI_RECT r_ = Rect(h);                                                               \
    EXPECT_EQ((X0), r_.x0); EXPECT_EQ((Y0), r_.y0); EXPECT_EQ((X1), r_.x1); EXPECT_EQ((Y1), r_.y1); \
  } while (0)

// ---- Layout --------------------------------------------------------------------------------

TEST_F(Kivo, WorkedLayoutExamples) {
  // The first item is the screen itself, with no create function. Object 2 refers to object 3,
  // which stands after it, so the layout cannot simply run through the table once in order.
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      // parent edge + fixed width: x1 follows and counts as resolved
      Item(WM_OBJECT_BOX_Create, 1, 0, Rules({R(2, 10), R(1, 5), R(0, 0), R(1, 5)}, 100)),
      // x1 beside an object created later: resolved on demand from its x0
      Item(WM_OBJECT_BOX_Create, 2, 0, Rules({R(2, 0), R(5, 0), R(3, 4, 3), R(5, 0)})),
      // percent of the display in x; percent of the parent in y: no minimum near, minimum far
      Item(WM_OBJECT_BOX_Create, 3, 0, Rules({R(7, 50), R(8, 25), R(7, 50), R(8, 25)}, 0, 0, 0, 100)),
      // aligned with object 1 in x, beside object 2 in y
      Item(WM_OBJECT_BOX_Create, 4, 0, Rules({R(4, 3, 1), R(3, 2, 2), R(4, 1, 1), R(6, 0)})),
  };
  KIVO_ROOT_INFO Root = {100, aCreate, 5, nullptr, 0, nullptr, 0, nullptr, 0};
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  ASSERT_NE(0, h);
  EXPECT_EQ(h, Root.hWin);
  EXPECT_RECT(h, 0, 0, kX - 1, kY - 1);
  WM_HWIN h1 = WM_GetDialogItem(h, 1), h2 = WM_GetDialogItem(h, 2), h3 = WM_GetDialogItem(h, 3), h4 = WM_GetDialogItem(h, 4);
  // x1 = 10 + 100 - 1 = 109 comes from the fixed width, y1 = 272 - 5 - 1 = 266 from the display
  // edge.
  EXPECT_RECT(h1, 10, 5, 109, kY - 5 - 1);
  EXPECT_EQ(1, KIVO__GetDispose(h1)->Coord[2].Resolved);
  // One bit for each resolved edge, 1 << index: 1 + 2 + 4 + 8 = 15 means that all four are known.
  EXPECT_EQ(15, KIVO__GetDispose(h1)->Flags);
  // y0 = 68 - 1 = 67. At the far side the minimum of 100 beats the 68 pixels of 25 percent, giving
  // 271 - 100 - 1 = 170.
  EXPECT_RECT(h3, 239, 272 * 25 / 100 - 1, 239, 271 - 100 - 1);
  // Both y edges sit on the display centre, 272 / 2 = 136, which leaves a single row. x1 stands 4
  // pixels before the left edge of object 3.
  EXPECT_RECT(h2, 0, 136, 239 - 4, 136);
  // y0 beside 2: 2's far edge + 2; y1 parent centre: 0 + 0 + 272 / 2
  EXPECT_RECT(h4, 10 + 3, 136 + 2, 109 - 1, 136);
  // Valid means that the rules were resolved, not that the rectangle has an area: object 4 ends at
  // y 136 but starts at y 138 and still counts as valid.
  for (WM_HWIN w : {h, h1, h2, h3, h4}) EXPECT_EQ(1, KIVO_IsValid(w));
  EXPECT_EQ(1, KIVO_IsRoot(h));
  EXPECT_EQ(0, KIVO_IsRoot(h1));
  EXPECT_EQ(h, KIVO_GetRoot(h4));
  // SetPos moves the x0 rule of 1 and its fixed width follows; 4 follows 1 after a new layout
  EXPECT_EQ(0, KIVO_SetPos(h1, 50, 7));
  // x1 follows through the fixed width, 50 + 100 - 1 = 149, while y1 keeps its own rule at the
  // display edge.
  EXPECT_RECT(h1, 50, 7, 149, kY - 5 - 1);
  EXPECT_EQ(0, KIVO_Dispose(h));
  // Object 4 takes its x edges from object 1: 50 + 3 = 53 and 149 - 1 = 148. Its y edges depend on
  // object 2 and the parent and stay put.
  EXPECT_RECT(h4, 53, 138, 148, 136);
  EXPECT_EQ(1, KIVO_Dispose(0));
  WM_DeleteWindow(h);
}

// Object 1 needs the right edge of object 2, which in turn needs the left edge of object 1.
// Resolving on demand has to stop on such a circle instead of recursing without end. An unknown id
// and a reference to the object itself must end unresolved as well.
TEST_F(Kivo, RuleCycleStaysUnresolvedAndMissingObjectsFail) {
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      Item(WM_OBJECT_BOX_Create, 1, 0, Rules({R(3, 1, 2), R(1, 0), R(1, 0), R(1, 0)})),
      Item(WM_OBJECT_BOX_Create, 2, 0, Rules({R(1, 0), R(1, 0), R(3, 1, 1), R(1, 0)})),
      Item(WM_OBJECT_BOX_Create, 3, 0, Rules({R(4, 0, 77), R(1, 0), R(1, 0), R(1, 0)})),
      Item(WM_OBJECT_BOX_Create, 4, 0, Rules({R(4, 0, 4), R(1, 0), R(1, 0), R(1, 0)})),  // itself
  };
  KIVO_ROOT_INFO Root = {100, aCreate, 5, nullptr, 0, nullptr, 0, nullptr, 0};
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  ASSERT_NE(0, h);
  for (int Id : {1, 2, 3, 4}) {
    WM_HWIN w = WM_GetDialogItem(h, Id);
    EXPECT_EQ(0, KIVO_IsValid(w)) << Id;
    KIVO_DISPOSE *d = KIVO__GetDispose(w);
    // The rule that cannot be resolved stands at x1 in object 2 and at x0 in the others.
    int i = Id == 2 ? 2 : 0;
    EXPECT_EQ(0, d->Coord[i].Resolved) << Id;
    EXPECT_EQ(0, d->Flags & (1 << i)) << Id;
  }
  // Unresolved children do not make the call fail.
  EXPECT_EQ(0, KIVO_Dispose(h));  // the screen itself is complete
  WM_DeleteWindow(h);
}

TEST_F(Kivo, PercentOfParentInANestedContainerFollowsItsParent) {
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      Item(CreateContainer, 10, 0, Rules({R(2, 100), R(1, 10), R(1, 180), R(1, 61)})),
      Item(WM_OBJECT_BOX_Create, 11, 10, Rules({R(8, 10), R(8, 50), R(8, 10), R(2, 0)}, 0, 0, 30, 0)),
  };
  KIVO_ROOT_INFO Root = {100, aCreate, 3, nullptr, 0, nullptr, 0, nullptr, 0};
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  WM_HWIN hC = WM_GetDialogItem(h, 10), hB = WM_GetDialogItem(h, 11);
  ASSERT_EQ(hC, WM_GetParent(hB));
  // The far edges are measured from the display: 480 - 180 - 1 = 299 and 272 - 61 - 1 = 210.
  EXPECT_RECT(hC, 100, 10, 299, 210);
  // container 200 x 201: x0 = 100 + max(20, 30) - 1, y0 = 10 + 100 - 1, x1 = 299 - max(20, 30) - 1
  EXPECT_RECT(hB, 129, 109, 268, 210);
  // the container moves: the near edges move with it
  KIVO_SetPos(hC, 50, 20);
  EXPECT_EQ(0, KIVO_Dispose(h));
  EXPECT_RECT(hC, 50, 20, 299, 210);
  // The container's far edges have rules of their own, so the move makes it 250 x 191. Ten percent
  // of 250 is 25, still below the minimum of 30, giving x 79 to 268; y0 = 20 + 95 - 1 = 114.
  EXPECT_RECT(hB, 50 + 30 - 1, 20 + 191 * 50 / 100 - 1, 299 - 30 - 1, 210);
  WM_DeleteWindow(h);
}

// Values near the ends of the 32-bit range: each rule is worked as the table gives it, in 64
// bits, and the coordinate is clamped to the 16-bit range of window rectangles.
TEST_F(Kivo, ExtremeRuleValuesClampToTheCoordinateRange) {
  // Written as -Max - 1 because 2147483648 does not fit in an int, so the minimum cannot be
  // spelled as a negated literal.
  const int Max = 0x7FFFFFFF, Min = -Max - 1;
  // Index selects the edge under test, 0 to 3 for x0, y0, x1, y1. The first case shows the need
  // for 64 bits: 480 + 2147483648 - 1 is beyond an int and would wrap to a negative edge instead
  // of clamping at 32767.
  struct {
    const char *pName;
    int Index, Mode, Value, Size, Want;
  } const aCase[] = {
      {"display edge, far", 2, 1, Min, 0, 32767},          // 480 - Value - 1
      {"parent edge, near", 0, 2, Max, 0, 32767},
      {"display centre", 0, 5, Max, 0, 32767},             // 240 + Value
      {"display centre, below", 1, 5, Min, 0, -32768},
      {"parent centre", 0, 6, Max, 0, 32767},              // 0 + Value + 240
      {"percent of display", 0, 7, Max, 0, 32767},         // 480 x Value / 100 - 1
      {"percent of display, far", 2, 7, Max, 0, -32768},   // 480 - that - 1
      {"negative percent: the minimum 0", 2, 7, Min, 0, 479},
      {"percent of parent, y", 1, 8, Max, 0, 32767},       // 272 x Value / 100 - 1
      {"percent of parent, far", 2, 8, Max, 0, -32768},    // 479 - 480 x Value / 100 - 1
      {"fixed size follows", 0, 2, 10, Max, 10},
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.pName);
    KIVO_DISPOSE d = Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)});
    d.Coord[c.Index] = R(c.Mode, c.Value);
    // A fixed size takes effect when the opposite edge has no rule, so that rule is removed. Odd
    // indices are the y edges and use ySize.
    if (c.Size) d.Coord[KIVO_GetOpponent(c.Index)] = R(0, 0), ((c.Index & 1) ? d.ySize : d.xSize) = c.Size;
    const KIVO_CREATE_ITEM aCreate[] = {
        Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
        Item(WM_OBJECT_BOX_Create, 1, 0, d),
    };
    KIVO_ROOT_INFO Root = {100, aCreate, 2, nullptr, 0, nullptr, 0, nullptr, 0};
    WM_HWIN h = KIVO_CreateRoot(&Root, 0);
    ASSERT_NE(0, h);
    GUI_RECT r = Rect(WM_GetDialogItem(h, 1));
    const I16 aGot[4] = {r.x0, r.y0, r.x1, r.y1};
    // The window rectangle holds 16-bit values, so a coordinate that was cut instead of clamped
    // would show up here as an unrelated number.
    EXPECT_EQ(c.Want, aGot[c.Index]);
    if (c.Size) {
      EXPECT_EQ(32767, aGot[KIVO_GetOpponent(c.Index)]);  // 10 + Size - 1
    }
    WM_DeleteWindow(h);
  }
}

// Pure arithmetic on layout records, so it runs without the fixture, display or windows.
TEST(KivoDrag, RulesMoveFromTheirStartAndSizesChangeWithoutRules) {
  KIVO_DISPOSE Start = Rules({R(1, 10), R(2, 20), R(0, 0), R(3, 5, 1)}, 100, 50);
  KIVO_DISPOSE d = Start;
  // Each drag is worked out from Start and written to d, so repeated calls with a growing distance
  // do not add up.
  KIVO_DragCoord(&Start, &d, 0, 7);
  EXPECT_EQ(17, d.Coord[0].Value);
  KIVO_DragCoord(&Start, &d, 3, 7);
  // A far edge measures inwards from its reference, so moving it right or down lowers the value.
  EXPECT_EQ(5 - 7, d.Coord[3].Value);
  KIVO_DragCoord(&Start, &d, 2, 7);  // no rule at x1, x0 has one: the width grows
  EXPECT_EQ(107, d.xSize);
  KIVO_DISPOSE Free = Rules({R(0, 0), R(0, 0), R(0, 0), R(0, 0)}, 100, 50), f = Free;
  KIVO_DragCoord(&Free, &f, 0, 7);  // no rule on either side: s = +1
  EXPECT_EQ(107, f.xSize);
  KIVO_DragCoord(&Free, &f, 3, 7);  // s = -1
  // With no rule on either side, a drag of the far edge works the other way round: 50 - 7 = 43.
  EXPECT_EQ(43, f.ySize);
  d = Start;
  // The whole object moves by 4 and -3. Near rules add the distance (10 + 4, 20 - 3), the far rule
  // at y1 subtracts it (5 + 3 = 8). x1 has no rule, so the width stays at 100.
  KIVO_MoveDispose(&Start, &d, 4, -3);
  EXPECT_EQ(14, d.Coord[0].Value);
  EXPECT_EQ(17, d.Coord[1].Value);
  EXPECT_EQ(8, d.Coord[3].Value);
  EXPECT_EQ(100, d.xSize);
  // There is no edge -1. The call must return without touching memory in front of the rule array.
  KIVO_DragCoord(&Start, &d, -1, 5);  // refused index
  // Opposite edges are two apart: 0 with 2 for x, 1 with 3 for y.
  EXPECT_EQ(2, KIVO_GetOpponent(0));
  EXPECT_EQ(1, KIVO_GetOpponent(3));
}

// ---- Screens, setup, paint ---------------------------------------------------------------

TEST_F(Kivo, ScreenFromGeneratedDataPaintsItsBoxes) {
  // Positions run from 0 to 0xFFFF over the length of the box; colours are 0xAARRGGBB.
  static const KIVO_GRADIENT_POINT aH[] = {{0, 0xFF000000}, {0xFFFF, 0xFF0000FF}};
  static const KIVO_GRADIENT_POINT aV[] = {{0, 0xFFFF0000}, {0x8000, 0xFF00FF00}, {0xFFFF, 0xFF0000FF}};
  static const KIVO_GRADIENT_POINT aOne[] = {{0, 0xFFFFFFFF}};
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      Item(WM_OBJECT_BOX_Create, 1, 0, Rules({R(1, 0), R(1, 0), R(0, 0), R(0, 0)}, 20, 10)),    // opaque colour
      Item(WM_OBJECT_BOX_Create, 2, 0, Rules({R(1, 30), R(1, 0), R(0, 0), R(0, 0)}, 20, 10)),   // half alpha
      Item(WM_OBJECT_BOX_Create, 3, 0, Rules({R(1, 60), R(1, 0), R(0, 0), R(0, 0)}, 20, 10)),   // no colour
      Item(WM_OBJECT_BOX_Create, 4, 0, Rules({R(1, 0), R(1, 20), R(0, 0), R(0, 0)}, 256, 4)),   // gradient H
      Item(WM_OBJECT_BOX_Create, 5, 0, Rules({R(1, 0), R(1, 30), R(0, 0), R(0, 0)}, 4, 101)),   // gradient V
      Item(WM_OBJECT_BOX_Create, 6, 0, Rules({R(1, 90), R(1, 0), R(0, 0), R(0, 0)}, 20, 10)),   // one point
      Item(WM_OBJECT_BOX_Create, 7, 3, Rules({R(2, 2), R(2, 2), R(2, 2), R(2, 2)})),           // inside 3
  };
  // Command 0 sets a plain colour, 15 a horizontal gradient and 16 a vertical one.
  const KIVO_SETUP_ITEM aSetup[] = {
      SetupItem(1, 0, (KIVO_WORD)0xFF336699), SetupItem(2, 0, (KIVO_WORD)0x80FFFFFF), SetupItem(4, 15, 2, (KIVO_WORD)aH),
      SetupItem(5, 16, 3, (KIVO_WORD)aV), SetupItem(6, 15, 1, (KIVO_WORD)aOne), SetupItem(99, 0, 0),  // no such object: skipped
      SetupItem(7, 0, (KIVO_WORD)0xFFFF0000),
  };
  KIVO_ROOT_INFO Root = {100, aCreate, 8, aSetup, 7, nullptr, 0, nullptr, 0};
  // The empty first entry makes the screen searches step over a null pointer and puts Root at
  // index 1.
  KIVO_ROOT_INFO *apList[] = {nullptr, &Root};
  KIVO_ppRootList = apList, KIVO_NumScreens = 2;
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  ASSERT_NE(0, h);
  // A start value that is no possible answer shows that the index is written both on success, as
  // 1, and on failure, as -1.
  int Index = -5;
  EXPECT_EQ(&Root, KIVO_GetRootInfo(h, &Index));
  EXPECT_EQ(1, Index);
  EXPECT_EQ(nullptr, KIVO_GetRootInfo(WM_GetDialogItem(h, 1), &Index));
  EXPECT_EQ(-1, Index);
  // 0x10064 & 0xFFFF is 0x64, the screen id 100.
  EXPECT_EQ(&Root, KIVO_GetRootInfoByRootId(0x10064));  // low 16 bits
  EXPECT_EQ(&Root, KIVO_GetRootInfoByIndex(1));
  EXPECT_EQ(nullptr, KIVO_GetRootInfoByIndex(2));
  EXPECT_EQ(nullptr, KIVO_GetRootInfoByIndex(-1));
  // Works from an object as well: the search goes from the child to the screen that holds it,
  // unlike KIVO_GetRootInfo, which refuses a child.
  EXPECT_EQ(&Root, KIVO_GetCurrentRootInfo(WM_GetDialogItem(h, 1)));
  EXPECT_EQ(&Root, WM_OBJECT_WINDOW_GetPara(h));
  // An opaque box covers its whole area, so the window manager need not draw what lies beneath.
  // Leaving the flag set would cost drawing; clearing it for the half-transparent box would leave
  // old pixels under the blend.
  EXPECT_EQ(0, WM_GetHasTrans(WM_GetDialogItem(h, 1)));  // opaque colour clears transparency
  EXPECT_EQ(1, WM_GetHasTrans(WM_GetDialogItem(h, 2)));
  WM_SetDesktopColor(0x204060);  // 0xBBGGRR: red 0x60, green 0x40, blue 0x20
  GUI_Exec();
  EXPECT_EQ(0x336699u, Px(0, 0));
  EXPECT_EQ(0x336699u, Px(19, 9));
  EXPECT_EQ(0x604020u, Px(20, 0));   // between the boxes: desktop
  // 0x80 over the desktop: every channel (255 * 128 + c * 127 + 127) / 255
  auto Mix = [](unsigned c) { return (255 * 128 + c * 127 + 127) / 255; };
  // Red, for example: (255 * 128 + 96 * 127 + 127) / 255 = 176, or 0xB0.
  EXPECT_EQ(Mix(0x60) << 16 | Mix(0x40) << 8 | Mix(0x20), Px(35, 5));
  // Box 3 starts at x 60 and the red box inside it at 62, 2, so this pixel belongs to box 3 alone.
  EXPECT_EQ(0x604020u, Px(61, 1));   // no colour: nothing painted
  EXPECT_EQ(0xFF0000u, Px(62, 2));   // the red box inside it
  EXPECT_EQ(0x604020u, Px(95, 5));   // one gradient point: nothing
  // horizontal gradient black to blue over 0 ... 256 (W * 0xFFFF / 0xFFFF): x at 256 steps
  EXPECT_EQ(0x000000u, Px(0, 21));
  // Half way along: (32640 + 128) / 256 = 128. The added 128 is half the divisor, for rounding.
  EXPECT_EQ((unsigned)((255 * 128 + 128) / 256), Px(128, 21));
  // The end colour belongs to x 256, one column past the box, so the last column reaches 254 and
  // not 255.
  EXPECT_EQ(254u, Px(255, 22) & 0xFF);
  // vertical: red at y 30, green at 30 + 101 * 0x8000 / 0xFFFF = 80, blue at the bottom
  EXPECT_EQ(0xFF0000u, Px(1, 30));
  EXPECT_EQ(0x00FF00u, Px(1, 80));
  // the last stretch runs from y 80 to 30 + 101 = 131, one row past the box: at 130 blue is
  // 255 * 50 / 51 = 250 and green 5
  EXPECT_EQ(0x0005FAu, Px(1, 130));
  WM_DeleteWindow(h);
}

TEST_F(Kivo, ObjectsAreCreatedInOrderUnderTheirParentsAndToldOnceTheScreenExists) {
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      Item(CreateLogObj, 1, 0, Rules({R(1, 1), R(1, 1), R(1, 1), R(1, 1)})),
      Item(CreateLogObj, 2, 100, Rules({R(1, 1), R(1, 1), R(1, 1), R(1, 1)})),  // the screen's own id
      Item(CreateLogObj, 3, 1, Rules({R(1, 1), R(1, 1), R(1, 1), R(1, 1)})),
      Item(CreateLogObj, 4, 55, Rules({R(1, 1), R(1, 1), R(1, 1), R(1, 1)})),   // no such parent
      Item(CreateLogObj, 5, 3, Rules({R(1, 1), R(1, 1), R(1, 1), R(1, 1)})),
  };
  const KIVO_SETUP_ITEM aSetup[] = {SetupItem(5, 9, 0), SetupItem(4, 9, 0), SetupItem(1, 7, 0)};
  KIVO_ROOT_INFO Root = {100, aCreate, 6, aSetup, 3, nullptr, 0, nullptr, 0};
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  ASSERT_NE(0, h);
  // Four creations for six items: the screen does not log, and item 4 is skipped for want of its
  // parent, as is its setup item. Setup follows the order of the setup table, 5 before 1. The
  // final message goes down the tree depth first: 1, its child 3, that one's child 5, then 2.
  EXPECT_EQ("create create create create setup:5:9 setup:1:7 rootcreated:1 rootcreated:3 rootcreated:5 rootcreated:2 ", g_Log);
  EXPECT_EQ(h, WM_GetParent(WM_GetDialogItem(h, 2)));
  EXPECT_EQ(WM_GetDialogItem(h, 3), WM_GetParent(WM_GetDialogItem(h, 5)));
  EXPECT_EQ(0, WM_GetDialogItem(h, 4));
  EXPECT_EQ(1, KIVO_IsValid(WM_GetDialogItem(h, 5)));
  WM_DeleteWindow(h);
  // hWin starts at 99 to show that a failed creation resets it to 0 and does not leave an old
  // handle behind.
  KIVO_ROOT_INFO Empty = {7, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 99};
  EXPECT_EQ(0, KIVO_CreateRoot(&Empty, 0));
  EXPECT_EQ(0, Empty.hWin);
  EXPECT_EQ(0, KIVO_CreateRoot(nullptr, 0));
}

// Objects are found through the screen's index; every answer must be the tree search's, also
// for ids given twice, deleted objects whose handles are given out again, windows the
// application adds, and searches below a container. The index goes with its screen.
TEST_F(Kivo, ObjectLookupsAnswerAsTheTreeSearch) {
  const KIVO_DISPOSE d = Rules({R(2, 1), R(2, 1), R(0, 0), R(0, 0)}, 4, 4);
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      Item(CreateContainer, 10, 0, Rules({R(1, 10), R(1, 10), R(1, 100), R(1, 100)})),
      Item(WM_OBJECT_BOX_Create, 1, 0, d),
      Item(WM_OBJECT_BOX_Create, 2, 10, d),
      Item(WM_OBJECT_BOX_Create, 1, 10, d),  // id 1 again, first in painting order
      Item(WM_OBJECT_BOX_Create, 3, 0, Rules({R(3, 5, 1), R(2, 1), R(0, 0), R(0, 0)}, 4, 4)),  // beside "1"
  };
  KIVO_ROOT_INFO Root = {100, aCreate, 6, nullptr, 0, nullptr, 0, nullptr, 0};
  const int Live = GUI_ALLOC_GetNumLiveBlocks();
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  ASSERT_NE(0, h);
  WM_HWIN hC = WM_GetDialogItem(h, 10);
  // Compares the indexed lookup with the window manager's own search, below the screen and below
  // the container. The ids include a double one (1), one that exists only later (4), an unknown
  // one (77) and the screen's own (100).
  auto Same = [&](const char *pWhat) {
    SCOPED_TRACE(pWhat);
    for (WM_HWIN hTop : {h, hC}) {
      for (int Id : {1, 2, 3, 4, 10, 77, 100}) EXPECT_EQ(WM_GetDialogItem(hTop, Id), KIVO__GetObject(hTop, Id)) << Id;
    }
  };
  Same("created");
  // Of the two objects with id 1 the one in the container is found, since the container comes
  // first in the tree.
  EXPECT_EQ(WM_GetParent(KIVO__GetObject(h, 1)), hC);
  // The container starts at 10 and the box inside it at 11, so that box ends at 11 + 4 - 1 = 14.
  // Five further is 19.
  EXPECT_EQ(10 + 1 + 4 - 1 + 5, WM_GetWindowOrgX(KIVO__GetObject(h, 3)));  // beside the first "1" found
  WM_HWIN h2 = KIVO__GetObject(h, 2);
  // The index may still hold this handle; from now on the lookup of id 2 has to answer 0.
  WM_DeleteWindow(h2);
  Same("deleted");
  WM_HWIN hNew = WM_OBJECT_BOX_Create(&d, h, 4);  // likely the handle of 2 again
  ASSERT_NE(0, hNew);
  Same("added");
  EXPECT_EQ(hNew, KIVO__GetObject(h, 4));
  // The window keeps its handle but changes its id: 4 must no longer be found and 2 must lead to
  // this window.
  WM_SetId(hNew, 2);
  Same("id changed");
  WM_DeleteWindow(h);
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  // A screen whose callback the application replaced keeps its index until the next screen.
  h = KIVO_CreateRoot(&Root, 0);
  // With the default procedure in place, the runtime's own callback does not see the deletion, so
  // the index is not freed with the screen. That is why the block count stays above Live two lines
  // on.
  WM_SetCallback(h, WM_DefaultProc);
  WM_DeleteWindow(h);
  EXPECT_GT(GUI_ALLOC_GetNumLiveBlocks(), Live);
  // Creating a screen drops the stale index first. Its handles may have been given out again and
  // would otherwise lead to wrong windows.
  h = KIVO_CreateRoot(&Root, 0);
  Same("again");
  WM_DeleteWindow(h);
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
}

TEST_F(Kivo, FailedSetupLeavesTheLayoutToALaterDispose) {
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      Item(WM_OBJECT_BOX_Create, 1, 0, Rules({R(1, 5), R(1, 5), R(1, 5), R(1, 5)})),
  };
  const KIVO_SETUP_ITEM aSetup[] = {SetupItem(1, 42, 0)};  // a command the box does not know
  KIVO_ROOT_INFO Root = {100, aCreate, 2, aSetup, 1, nullptr, 0, nullptr, 0};
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  ASSERT_NE(0, h);
  WM_HWIN b = WM_GetDialogItem(h, 1);
  // The setup failure ended the creation before the layout pass, but the screen and its box exist.
  EXPECT_EQ(0, KIVO_IsValid(b));
  EXPECT_EQ(0, KIVO_Dispose(h));
  // A later KIVO_Dispose makes up for the missing layout: 5 pixels from each edge, up to 480 - 5 -
  // 1 = 474.
  EXPECT_RECT(b, 5, 5, kX - 6, kY - 6);
  // job 8 with a translucent colour keeps the transparency flag
  WM_MESSAGE Msg = {KIVO_MSG_GET_JOBS, b, 0, {nullptr}};
  // The answer overwrites the message: MsgId becomes the number of job rows and Data.p the address
  // of the table.
  WM_SendMessage(b, &Msg);
  ASSERT_EQ(1, Msg.MsgId);  // the answer's row count
  const KIVO_JOB *pJob = (const KIVO_JOB *)Msg.Data.p;
  ASSERT_EQ(8, pJob->Job);
  KIVO_PARA aPara[6] = {};
  aPara[0].Value = (KIVO_WORD)0x40000000;  // black at a quarter
  EXPECT_EQ(0, pJob->pfJob(b, 0, aPara, 0));
  EXPECT_EQ(1, WM_GetHasTrans(b));
  WM_SetDesktopColor(0xFFFFFF);
  GUI_Exec();
  // Alpha 0x40 is 64, so the white desktop keeps a weight of 255 - 64 = 191, and over black each
  // channel comes out as 191.
  unsigned v = (255 * 191 + 127) / 255;
  EXPECT_EQ(v << 16 | v << 8 | v, Px(10, 10));
  aPara[0].Value = (KIVO_WORD)0xFF00FF00;
  pJob->pfJob(b, 0, aPara, 0);
  // The job maintains the transparency flag both ways: the opaque colour clears what the
  // translucent one needed.
  EXPECT_EQ(0, WM_GetHasTrans(b));
  GUI_Exec();
  EXPECT_EQ(0x00FF00u, Px(10, 10));
  WM_DeleteWindow(h);
}

TEST_F(Kivo, AllocationFailureAtEachStepOfScreenCreationLeavesNothingBehind) {
  static const KIVO_GRADIENT_POINT aH[] = {{0, 0xFF000000}, {0xFFFF, 0xFF0000FF}};
  const KIVO_CREATE_ITEM aCreate[] = {
      Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)})),
      Item(CreateContainer, 10, 0, Rules({R(1, 10), R(1, 10), R(1, 10), R(1, 10)})),
      Item(WM_OBJECT_BOX_Create, 1, 10, Rules({R(2, 1), R(2, 1), R(0, 0), R(0, 0)}, 5, 5)),
      Item(WM_OBJECT_BOX_Create, 2, 0, Rules({R(4, 0, 1), R(3, 0, 1), R(0, 0), R(0, 0)}, 5, 5)),
  };
  const KIVO_SETUP_ITEM aSetup[] = {SetupItem(1, 0, (KIVO_WORD)0xFF112233), SetupItem(2, 15, 2, (KIVO_WORD)aH)};
  KIVO_ROOT_INFO Root = {100, aCreate, 4, aSetup, 2, nullptr, 0, nullptr, 0};
  // A first run without failures counts the allocations a creation makes, so the loop can fail
  // each of them in turn without a fixed number that would go out of date.
  int Base = GUI_ALLOC_GetNumLiveBlocks();
  int n0 = GUI_ALLOC_GetNumAllocs();
  WM_HWIN h = KIVO_CreateRoot(&Root, 0);
  const int NumAllocs = GUI_ALLOC_GetNumAllocs() - n0;
  // The screen and its three objects are four windows, so fewer allocations would mean that the
  // count does not see them.
  ASSERT_GE(NumAllocs, 4);
  WM_DeleteWindow(h);
  ASSERT_EQ(Base, GUI_ALLOC_GetNumLiveBlocks());
  for (int k = 1; k <= NumAllocs; k++) {
    GUI_ALLOC_FailNth(k);
    h = KIVO_CreateRoot(&Root, 0);
    // Disarmed before anything else runs, so that a creation needing fewer allocations than k does
    // not leave the failure waiting for the painting below.
    GUI_ALLOC_FailNth(0);
    // The very first allocation is the one whose failure must leave no screen. Later failures may
    // give an incomplete screen, which is why h is not checked for them.
    if (k == 1) {
      EXPECT_EQ(0, h);
      EXPECT_EQ(0, Root.hWin);
    }
    // An incomplete screen must still paint and delete without harm. For k = 1 the delete call
    // gets handle 0.
    GUI_Exec();
    WM_DeleteWindow(h);
    EXPECT_EQ(Base, GUI_ALLOC_GetNumLiveBlocks()) << "failing allocation " << k;
  }
}

std::string g_Drawn;
// Stands in for a real draw function: it notes where it was called, reading pData as a C string.
void RecordDraw(const KIVO_DRAW *pDraw, int x, int y) {
  g_Drawn += std::string((const char *)pDraw->pData) + "@" + std::to_string(x) + "," + std::to_string(y) + " ";
}

TEST(KivoDrawObject, AlignmentUsesTheTextAlignmentValues) {
  const KIVO_DRAW Draw = {RecordDraw, "d", 10, 4};
  // Edges are inclusive: 149 - 100 + 1 = 50 wide and 219 - 200 + 1 = 20 high.
  const GUI_RECT Rect = {100, 200, 149, 219};  // 50 x 20
  struct {
    int Align, dx, dy;
  } const aCase[] = {{0, 0, 0}, {1, 40, 0}, {2, 20, 0}, {4, 0, 16}, {12, 0, 8}, {2 | 12, 20, 8}, {1 | 4, 40, 16}};
  // The free space is 50 - 10 = 40 by 20 - 4 = 16. Right and bottom alignment use all of it,
  // centring half, 20 and 8.
  for (const auto &c : aCase) {
    g_Drawn.clear();
    // The result is the position 3, 5 plus the alignment offset. The rectangle's origin of 100,
    // 200 does not enter, just its size.
    KIVO_DrawObject(&Draw, &Rect, c.Align, 3, 5);
    EXPECT_EQ("d@" + std::to_string(3 + c.dx) + "," + std::to_string(5 + c.dy) + " ", g_Drawn) << c.Align;
  }
  g_Drawn.clear();
  KIVO_DrawObjectAt(&Draw, -2, 7);
  const KIVO_DRAW None = {nullptr, "n", 1, 1};
  KIVO_DrawObject(&None, &Rect, 0, 0, 0);
  KIVO_DrawObjectAt(&None, 0, 0);
  // One entry after three calls: a record without a draw function draws nothing in either call.
  EXPECT_EQ("d@-2,7 ", g_Drawn);
}

// ---- Variables ----------------------------------------------------------------------------

TEST_F(Kivo, VariablesAreFoundFromTheEndAndDeliveredOnce) {
  // Id 7 stands twice. A search from the end finds the third entry, so the first one is hidden
  // from access by id.
  static KIVO_VAR aVar[] = {{7, 0, 0, 1}, {8, 0, 0, 2}, {7, 0, 0, 3}};
  KIVO_paVarList = aVar, KIVO_NumVars = 3;
  EXPECT_EQ(&aVar[2], KIVO_GetVar(7));
  EXPECT_EQ(3, KIVO_GetVarData(7));
  EXPECT_EQ(0, KIVO_GetVarData(9));
  EXPECT_EQ(1, KIVO_SetVarData(9, 5));
  // Setting an unknown id is refused with 1 and marks no variable as changed.
  for (const KIVO_VAR &v : aVar) EXPECT_EQ(0, v.Changed);
  const KIVO_CREATE_ITEM aCreate[] = {Item(nullptr, 100, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)}))};
  const KIVO_CREATE_ITEM aCreate2[] = {Item(nullptr, 200, 0, Rules({R(1, 0), R(1, 0), R(1, 0), R(1, 0)}))};
  KIVO_ROOT_INFO Root = {100, aCreate, 1, nullptr, 0, nullptr, 0, nullptr, 0};
  KIVO_ROOT_INFO Root2 = {200, aCreate2, 1, nullptr, 0, nullptr, 0, nullptr, 0};
  // The empty last entry has to be skipped when the changes are delivered to the screens.
  KIVO_ROOT_INFO *apList[] = {&Root, &Root2, nullptr};
  KIVO_ppRootList = apList, KIVO_NumScreens = 3;
  WM_HWIN h = KIVO_CreateRoot(&Root, 0), h2 = KIVO_CreateRoot(&Root2, 0);
  // screen windows log the notifications they get
  struct Hook {
    static void cb(WM_MESSAGE *pMsg) {
      if (pMsg->MsgId == WM_NOTIFY_PARENT) {
        g_Log += std::to_string(WM_GetId(pMsg->hWin)) + ":";
        // Logs before the variable is changed. The first screen to hear of variable 8 therefore
        // notes 50, and the next one already reads 99.
        cbScreen(pMsg);
        // a change made while its delivery runs is not delivered again
        if (WM_GetId(pMsg->hWinSrc) == 8) KIVO_SetVarData(8, 99);
      } else {
        WM_DefaultProc(pMsg);
      }
    }
  };
  WM_CALLBACK *pfOld = WM_SetCallback(h, Hook::cb);
  WM_SetCallback(h2, Hook::cb);
  EXPECT_EQ(0, KIVO_SetVarData(7, 40));
  EXPECT_EQ(0, KIVO_SetVarData(8, 50));
  EXPECT_EQ(1, aVar[2].Changed);
  KIVO_Exec();
  // Variable 7 comes before 8 because the list is worked through from its end, and each change
  // goes to both screens. There is no third round for the 99 set during delivery.
  EXPECT_EQ("200:notify:5:7=40 100:notify:5:7=40 200:notify:5:8=50 100:notify:5:8=99 ", g_Log);
  // The change made during delivery leaves no mark, or the next KIVO_Exec would deliver it again
  // and a screen that writes back would keep the loop going.
  for (const KIVO_VAR &v : aVar) EXPECT_EQ(0, v.Changed);
  EXPECT_EQ(99, aVar[1].Value);
  // the variable window answers the value query and sets values
  WM_HWIN hVar = KIVO_GetVarWin();
  // KIVO_MSG_SET_VAR binds the window to one entry. The following set and get act on that entry
  // directly and so reach aVar[0], which no lookup by id can.
  WM_MESSAGE Msg = {KIVO_MSG_SET_VAR, hVar, 0, {&aVar[0]}};
  WM_SendMessage(hVar, &Msg);
  Msg.MsgId = KIVO_MSG_SET_VALUE, Msg.Data.v = -12;
  WM_SendMessage(hVar, &Msg);
  EXPECT_EQ(-12, aVar[0].Value);
  EXPECT_EQ(1, aVar[0].Changed);
  Msg.MsgId = WM_GET_VALUE, Msg.Data.v = 0;
  WM_SendMessage(hVar, &Msg);
  EXPECT_EQ(-12, Msg.Data.v);
  // The screen gets its own callback back before it is deleted, so that the runtime notices the
  // deletion.
  WM_SetCallback(h, pfOld);
  WM_DeleteWindow(h);
  WM_DeleteWindow(h2);
}

// ---- Resource paths and file access ------------------------------------------------------

struct MemFile {
  std::string Data;
  size_t Pos = 0;
  bool Open = false;
};
// Keyed by the full path the runtime builds, with backslashes. The file handle is the address of
// the entry, which a map keeps stable until the entry is erased; clear it after the handles are
// closed.
std::map<std::string, MemFile> g_Files;
// Records every path asked for, found or not, so tests can check names without providing the
// files.
std::vector<std::string> g_Opened;
int g_OpenFiles;

void *FsOpen(const char *p) {
  g_Opened.push_back(p);
  auto it = g_Files.find(p);
  if (it == g_Files.end()) return nullptr;
  it->second.Pos = 0;
  // Counts successful opens; FsClose takes one off again. Zero at the end means that the runtime
  // closed what it opened.
  g_OpenFiles++;
  return &it->second;
}
int FsSeek(void *h, U32 Pos) {
  MemFile *f = (MemFile *)h;
  // A seek to exactly the end is allowed, beyond it is an error. Pos thus stays within the data,
  // and the subtraction in FsRead cannot wrap.
  if (Pos > f->Data.size()) return 1;
  f->Pos = Pos;
  return 0;
}
U32 FsRead(void *h, void *p, U32 n) {
  MemFile *f = (MemFile *)h;
  // At the end of the data the read is cut to what is left, and the smaller count goes back to the
  // caller.
  size_t k = std::min<size_t>(n, f->Data.size() - f->Pos);
  memcpy(p, f->Data.data() + f->Pos, k);
  f->Pos += k;
  return (U32)k;
}
void FsClose(void *) { g_OpenFiles--; }
U32 FsSize(void *h) { return (U32)((MemFile *)h)->Data.size(); }
const KIVO_FILE_API kFs = {FsOpen, FsSeek, FsRead, FsClose, FsSize};

TEST_F(Kivo, ResourcePathsThatDoNotFitAreRefused) {
  EXPECT_STREQ("\\Resource\\", KIVO_GetResourcePath());
  // The longest root that fits a buffer of 256; one more character must be refused and must leave
  // the old path in force.
  std::string Root(245, 'r');  // 245 + 10 + terminator = 256
  EXPECT_EQ(0, KIVO_InitResourcePath(Root.c_str()));
  EXPECT_EQ(Root + "\\Resource\\", KIVO_GetResourcePath());
  EXPECT_EQ(1, KIVO_InitResourcePath((Root + "r").c_str()));
  EXPECT_EQ(Root + "\\Resource\\", KIVO_GetResourcePath());  // unchanged
  EXPECT_EQ(0, KIVO_InitResourcePath("A:"));
  // The 16 bytes beyond the allowed size are a guard area. Filled with 0x55, they show a write
  // past the limit.
  char acPath[KIVO_RESOURCE_PATH_SIZE + 16];
  memset(acPath, 0x55, sizeof acPath);
  // 236 characters: with 12 + 6 in front and the terminator behind, the path takes 255 bytes.
  std::string Name(256 - 13 - 6 - 1, 'n');  // "A:\Resource\" 12 + "Image\" 6
  EXPECT_EQ(0, KIVO__MakePath(acPath, "Image\\", Name.c_str()));
  EXPECT_EQ("A:\\Resource\\Image\\" + Name, std::string(acPath));
  // Now 12 + 6 + 238 = 256 characters, which leaves no room for the terminator.
  Name += "nn";
  memset(acPath, 0x55, sizeof acPath);
  EXPECT_EQ(1, KIVO__MakePath(acPath, "Image\\", Name.c_str()));
  // A refused path writes nothing at all, not even a cut-off beginning.
  for (size_t i = 0; i < sizeof acPath; i++) ASSERT_EQ(0x55, (U8)acPath[i]) << i;
  EXPECT_EQ(1, KIVO__MakePath(acPath, "Image\\", ""));
  // the open functions refuse such names too
  KIVO_SetFileAccess(&kFs);
  g_Opened.clear();
  EXPECT_EQ(nullptr, KIVO_GetFileAccess()->pfOpenImage((Name + std::string(300, 'x')).c_str()));
  // The name was refused before the file interface was called.
  EXPECT_TRUE(g_Opened.empty());
  // Neither file exists, so both opens fail, but g_Opened still shows the folder each function
  // puts in front of the name.
  KIVO_GetFileAccess()->pfOpenFont("f.xbf");
  KIVO_GetFileAccess()->pfOpenText("t.txt");
  EXPECT_EQ((std::vector<std::string>{"A:\\Resource\\Font\\f.xbf", "A:\\Resource\\Text\\t.txt"}), g_Opened);
  // TearDown does not reset the path, and the other tests expect their files under \Resource\.
  KIVO_InitResourcePath("");
}

TEST_F(Kivo, FileAccessTableReadsAsItsSlotsSay) {
  EXPECT_EQ(nullptr, KIVO_GetFileAccess());
  KIVO_DRAW Draw = {KIVO_DrawStreamedBitmapEXT, "x.dta", 0, 0};
  KIVO_DrawStreamedBitmapEXT(&Draw, 0, 0);  // no file interface: nothing, no crash
  KIVO_SetFileAccess(&kFs);
  const KIVO_FILE_ACCESS *a = KIVO_GetFileAccess();
  ASSERT_NE(nullptr, a);
  std::string Data(6000, 0);
  // The pattern repeats after 256 bytes, so data read from an offset that is wrong by less than
  // that does not compare equal.
  for (size_t i = 0; i < Data.size(); i++) Data[i] = (char)(i * 7);
  g_Files["\\Resource\\Image\\big"] = MemFile{Data};
  void *h = a->pfOpenImage("big");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(6000u, a->pfSize(h));
  const U8 *p = nullptr;
  // This slot sets the pointer to a buffer of its own and delivers at most 2048 bytes per call,
  // even when 5000 are asked for. The caller has to go on with the returned count.
  EXPECT_EQ(2048, a->pfGetDataFixed(h, &p, 5000, 100));
  EXPECT_EQ(0, memcmp(p, Data.data() + 100, 2048));
  U8 aBuf[64];
  p = aBuf;
  // Here the pointer names the caller's buffer. From 5990 there are 10 bytes left of the 64
  // wanted.
  EXPECT_EQ(10, a->pfGetDataImage(h, &p, 64, 5990));  // short read: the shorter count
  EXPECT_EQ(0, memcmp(aBuf, Data.data() + 5990, 10));
  // The font slot differs from the others: offset and count come first, and the answer is 0 for
  // success or 1 for failure, not a number of bytes. A short read counts as failure.
  EXPECT_EQ(0, a->pfGetDataFont(10, 64, h, aBuf));
  EXPECT_EQ(0, memcmp(aBuf, Data.data() + 10, 64));
  EXPECT_EQ(1, a->pfGetDataFont(5990, 64, h, aBuf));  // short
  EXPECT_EQ(1, a->pfGetDataFont(7000, 1, h, aBuf));   // seek fails
  EXPECT_EQ(20, a->pfGetDataFile(h, aBuf, 20, 30));
  a->pfClose(h);
  EXPECT_EQ(0, g_OpenFiles);
  // The same slots for data in memory, where the address of the data takes the place of the file
  // handle.
  const KIVO_MEM_ACCESS *m = KIVO_GetMemAccess();
  p = aBuf;
  EXPECT_EQ(8, m->pfGetDataImage((void *)Data.data(), &p, 8, 3));
  EXPECT_EQ(0, memcmp(aBuf, Data.data() + 3, 8));
  EXPECT_EQ(0, m->pfGetDataFont(5, 4, (void *)Data.data(), aBuf));
  EXPECT_EQ(4, m->pfGetDataFile((void *)Data.data(), aBuf, 4, 9));
  EXPECT_EQ(0, memcmp(aBuf, Data.data() + 9, 4));
  g_Files.clear();
}

// ---- XBF fonts written from the format's byte tables ---------------------------------------

void Put16(std::string *s, unsigned v) { s->push_back((char)(v & 0xFF)), s->push_back((char)(v >> 8)); }
// Low half first, so all numbers are little-endian whatever the host uses.
void Put32(std::string *s, U32 v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// Pixels needs Rows strings of XSize characters each. Lists of glyphs must be sorted by Code,
// since MakeXbf takes the range from the first and last entry.
struct Glyph {
  U16 Code;
  int XDist, XSize, Rows, XPos, YPos;
  std::vector<std::string> Pixels;  // one string per row, '0' ... '9', 'A' ... 'F'; '#' frame
};

// XBF of the given bits per pixel (1 for the framed type) with an optional name trailer.
std::string MakeXbf(int Bpp, bool Framed, const std::vector<Glyph> &aGlyph, int Type, const std::string &Name) {
  // The signature and seven 16-bit values make a header of 18 bytes, the number the offset
  // calculation below starts with.
  std::string s = "GUIX";
  Put16(&s, 12), Put16(&s, 12), Put16(&s, 9), Put16(&s, 5), Put16(&s, 8);
  unsigned First = aGlyph.front().Code, Last = aGlyph.back().Code;
  Put16(&s, First), Put16(&s, Last);
  // One slot for each code in the range. Codes without a glyph, such as 'B' between 'A' and 'C',
  // keep an empty string.
  std::vector<std::string> aData(Last - First + 1);
  for (const Glyph &g : aGlyph) {
    // Rows are padded to whole bytes: three pixels of 4 bits are 12 bits and take 2 bytes.
    int Bpl = (g.XSize * Bpp + 7) / 8;
    std::string d;
    Put16(&d, g.XDist), Put16(&d, g.XSize), Put16(&d, g.Rows), Put16(&d, g.XPos), Put16(&d, g.YPos), Put16(&d, Bpl);
    std::string Pix(Bpl * g.Rows, 0), Frm(Bpl * g.Rows, 0);
    for (int y = 0; y < g.Rows; y++) {
      for (int x = 0; x < g.XSize; x++) {
        char c = g.Pixels[y][x];
        int v = c == '#' ? 0 : c <= '9' ? c - '0' : c - 'A' + 10;
        int Bit = x * Bpp;
        // The leftmost pixel sits in the highest bits. With 4 bits per pixel, x = 0 is shifted up
        // by 4 and x = 1 by 0.
        Pix[y * Bpl + Bit / 8] |= (char)(v << (8 - Bpp - Bit % 8));
        if (c == '#') Frm[y * Bpl + x / 8] |= (char)(0x80 >> (x % 8));
      }
    }
    d += Pix;
    // The frame mask is a second plane of the same size right behind the glyph plane, one bit per
    // pixel.
    if (Framed) d += Frm;
    aData[g.Code - First] = d;
  }
  // Offsets count from the start of the file, past the header and one 6-byte entry per code. For
  // 'A' to 'C' the first glyph is at 18 + 18 = 36.
  U32 Off = 18 + 6 * (Last - First + 1);
  for (const std::string &d : aData) {
    // A code without a glyph gets offset 0 and size 0, by which the reader knows it is missing.
    Put32(&s, d.empty() ? 0 : Off), Put16(&s, (unsigned)d.size());
    Off += (U32)d.size();
  }
  for (const std::string &d : aData) s += d;
  if (!Name.empty()) {
    // The name trailer is the name, a marker and the length of the name, so a reader coming from
    // the end can step back over it. The type trailer behind it forms the last four bytes.
    s += Name + "KIVO";
    Put16(&s, (unsigned)Name.size());
  }
  s += "XBF";
  s.push_back((char)Type);
  return s;
}

// The advances of 6 and 3 differ from the glyph widths of 4 and 2, so a mix-up of the two shows in
// the pen position.
const std::vector<Glyph> kGlyphs1 = {
    {'A', 6, 4, 3, 1, 2, {"1001", "0110", "1111"}},
    {'C', 3, 2, 2, 0, 0, {"11", "01"}},  // 'B' is not in the font
};
const std::vector<Glyph> kGlyphs4 = {{'A', 4, 3, 2, 0, 1, {"F80", "04F"}}};
const std::vector<Glyph> kGlyphsFrm = {{'A', 5, 3, 3, 1, 1, {"###", "#1#", "###"}}};

TEST_F(Kivo, FontsFromXbfDataDrawThroughTheTextLoop) {
  struct Case {
    const char *pName;
    int Bpp;
    bool Framed;
    int Type;
    const std::vector<Glyph> *pGlyphs;
    const char *pTrailerName;
  } const aCase[] = {
      {"EXT", 1, false, 3, &kGlyphs1, ""},
      {"EXT with a name trailer", 1, false, 3, &kGlyphs1, "MyFont12"},
      {"FRM", 1, true, 4, &kGlyphsFrm, ""},
      {"AA4", 4, false, 6, &kGlyphs4, ""},
  };
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.pName);
    // In the memory case the font reads its glyphs from this string while drawing, so it must
    // outlive the font.
    const std::string Xbf = MakeXbf(c.Bpp, c.Framed, *c.pGlyphs, c.Type, c.pTrailerName);
    const U32 Fg = 0x00FF00, Bg = 0x0000FF;  // 0xBBGGRR: green on red
    for (bool FromFile : {false, true}) {
      SCOPED_TRACE(FromFile ? "file" : "memory");
      GUI_SetBkColor(0x000000);
      GUI_Clear();
      GUI_FONT Font;
      GUI_XBF_DATA Xd;
      KIVO_FONT_FILE File = {"f.xbf", nullptr};
      // in memory with its size: the name trailer is found only inside it
      KIVO_RES_FONT Res = {{0, 14}, FromFile, FromFile ? (const void *)&File : (const void *)Xbf.data(),
                           FromFile ? 0 : (KIVO_WORD)Xbf.size()};
      if (FromFile) {
        KIVO_SetFileAccess(&kFs);
        g_Files["\\Resource\\Font\\f.xbf"] = MemFile{Xbf};
      }
      ASSERT_EQ(0, KIVO_MakeFont(&Res, &Font, &Xd));
      EXPECT_EQ(KIVO_GetFileType(c.Type)->pFontType, Font.pMethods);
      EXPECT_EQ(12, Font.YSize);
      GUI_SetColor(Fg);
      GUI_SetBkColor(Bg);
      GUI_SetTextMode(GUI_TM_TRANS);
      GUI_DispStringAt("ABC", 10, 20);
      // The truth: every glyph pixel at pen + XPos, top + YPos; 'B' draws nothing and does not advance.
      int Pen = 10;
      // Expected colours by display position, built from the glyph strings alone and not from the
      // font code under test.
      std::map<std::pair<int, int>, U32> Want;
      for (const Glyph &g : *c.pGlyphs) {
        for (int y = 0; y < g.Rows; y++) {
          for (int x = 0; x < g.XSize; x++) {
            char ch = g.Pixels[y][x];
            int v = ch == '#' ? -1 : ch <= '9' ? ch - '0' : ch - 'A' + 10;
            int Max = (1 << c.Bpp) - 1;
            U32 Col = 0;
            if (v < 0) {
              Col = 0xFF0000;  // frame: background colour (red in the display's 0xRRGGBB)
            } else if (v == 0) {
              continue;
            } else {
              // Scales the glyph value to 8 bits and blends green over black: 8 of 15 gives 136,
              // full value 255.
              unsigned g8 = (0xFF * (unsigned)(v * 255 / Max) + 127) / 255;
              Col = g8 << 8;
            }
            Want[{Pen + g.XPos + x, 20 + g.YPos + y}] = Col;
          }
        }
        Pen += g.XDist;
      }
      // For the first font the pen ends at 10 + 6 + 3 = 19; the fonts holding just 'A' advance
      // once.
      EXPECT_EQ(Pen, GUI_GetDispPosX());
      // The area is larger than the text, so stray pixels around the glyphs fail as well as
      // missing ones.
      for (int y = 15; y < 40; y++) {
        for (int x = 5; x < 30; x++) {
          auto it = Want.find({x, y});
          EXPECT_EQ(it == Want.end() ? 0u : it->second, Px(x, y)) << x << "," << y;
        }
      }
      GUI_SetTextMode(GUI_TM_NORMAL);
      GUI_XBF_DeleteFont(&Font);
      if (FromFile) {
        // KIVO_MakeFont leaves the handle in the file record and deleting the font does not close
        // it; that is up to the owner of the record.
        EXPECT_NE(nullptr, File.hFile);  // kept open for drawing
        FsClose(File.hFile);
        KIVO_SetFileAccess(nullptr);
        g_Files.clear();
      }
    }
  }
}

TEST_F(Kivo, FontTypeIsReadFromTheTrailerOrRefused) {
  GUI_FONT Font;
  GUI_XBF_DATA Xd;
  std::string Xbf = MakeXbf(1, false, kGlyphs1, 4, "");
  // Without a size the end of the font is worked out from the last character's data, and the type
  // trailer is expected right there.
  KIVO_RES_FONT Res = {{0, 14}, 0, Xbf.data(), 0};
  ASSERT_EQ(0, KIVO_MakeFont(&Res, &Font, &Xd));
  EXPECT_EQ(&GUI_FontMethodsPropFrm == Font.pMethods, false);
  EXPECT_EQ(GUI_XBF_APIList_Prop_Frm.pFontType, Font.pMethods);  // type 4: framed
  // The trailer is replaced by 16 zero bytes, so the place where it is looked for stays readable
  // but holds no marker.
  std::string NoTrailer = Xbf.substr(0, Xbf.size() - 4) + std::string(16, 0);
  Res.pData = NoTrailer.data();
  EXPECT_EQ(1, KIVO_MakeFont(&Res, &Font, &Xd));
  std::string Std = MakeXbf(1, false, kGlyphs1, 0, "");  // standard type: no interface
  Res.pData = Std.data();
  EXPECT_EQ(1, KIVO_MakeFont(&Res, &Font, &Xd));
  Res.pData = nullptr;
  EXPECT_EQ(1, KIVO_MakeFont(&Res, &Font, &Xd));
  // files: no interface, missing file, empty file, type from the last byte
  KIVO_FONT_FILE File = {"f.xbf", nullptr};
  KIVO_RES_FONT FRes = {{0, 14}, 1, &File, 0};
  EXPECT_EQ(1, KIVO_MakeFont(&FRes, &Font, &Xd));
  KIVO_SetFileAccess(&kFs);
  // Now the interface is there, but the file is not.
  EXPECT_EQ(1, KIVO_MakeFont(&FRes, &Font, &Xd));
  g_Files["\\Resource\\Font\\f.xbf"] = MemFile{""};
  EXPECT_EQ(1, KIVO_MakeFont(&FRes, &Font, &Xd));
  // The empty file was opened before it was refused, so its handle has to be closed here. Clearing
  // it makes the next call open the file anew.
  FsClose(File.hFile), File.hFile = nullptr;
  // The pixel data does not match type 5, which does no harm because nothing is drawn: the type
  // byte alone selects the methods.
  g_Files["\\Resource\\Font\\f.xbf"] = MemFile{MakeXbf(1, false, kGlyphs1, 5, "")};
  EXPECT_EQ(0, KIVO_MakeFont(&FRes, &Font, &Xd));
  EXPECT_EQ(GUI_XBF_APIList_Prop_AA2_Ext.pFontType, Font.pMethods);
  FsClose(File.hFile);
  GUI_XBF_DeleteFont(&Font);
  g_Files.clear();
  EXPECT_EQ(nullptr, KIVO_GetFileType(2));
  EXPECT_EQ(nullptr, KIVO_GetFileType(-1));
}

// A font in memory whose size is given is read only inside that size: the trailers must lie in
// it. Bytes past the size (here a valid trailer, which must not be found) are not the font's.
TEST_F(Kivo, FontInMemoryIsReadOnlyInsideItsSize) {
  const std::string Plain = MakeXbf(1, false, kGlyphs1, 3, "");
  const std::string Named = MakeXbf(1, false, kGlyphs1, 3, "Name");
  const std::string Bare = Plain.substr(0, Plain.size() - 4);          // no trailer at all
  // Cutting the last four bytes leaves a font that ends with the name's length.
  const std::string NameOnly = Named.substr(0, Named.size() - 4);      // the name, no type
  // The sizes aim at the parts of the font: 17 is one byte short of the header, 20 lies in the
  // table that runs from 18 to 36, and 38 is just two bytes into the glyph data.
  struct {
    const char *pName;
    std::string Data;  // the buffer: the font's bytes, then what follows them
    size_t NumBytes;   // handed over with it (0: not known)
    int Type;          // -1: refused
  } const aCase[] = {
      {"type trailer", Plain, Plain.size(), 3},
      {"name and type trailers", Named, Named.size(), 3},
      {"no size: the type trailer after the data", Plain, 0, 3},
      {"no size: a name trailer is not searched for", Named, 0, -1},
      {"no trailer, one follows past the size", Plain, Bare.size(), -1},
      {"name trailer, the type past the size", Named, NameOnly.size(), -1},
      {"type trailer cut by the size", Plain, Plain.size() - 1, -1},
      {"size within the header", Plain, 17, -1},
      {"size within the character table", Plain, 20, -1},
      {"last character's data past the size", Plain, 18 + 6 * 3 + 2, -1},
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.pName);
    // A heap copy of exactly the data, so a memory checker notices a read beyond it.
    std::vector<U8> Buf(c.Data.begin(), c.Data.end());
    KIVO_RES_FONT Res = {{0, 14}, 0, Buf.data(), (KIVO_WORD)c.NumBytes};
    GUI_FONT Font;
    GUI_XBF_DATA Xd;
    if (c.Type < 0) {
      EXPECT_EQ(1, KIVO_MakeFont(&Res, &Font, &Xd));
      continue;
    }
    ASSERT_EQ(0, KIVO_MakeFont(&Res, &Font, &Xd));
    EXPECT_EQ(KIVO_GetFileType(c.Type)->pFontType, Font.pMethods);
    EXPECT_EQ(6 + 3, GUI_GetStringDistX("ABC"));  // 'B' is not in the font
    GUI_XBF_DeleteFont(&Font);
  }
  // A character whose data lies past the size is not drawn and not read: 'A' points past the
  // end, 'C' is whole.
  std::string Moved = Plain;
  // Byte 18 is the start of the first table entry. The low half of its offset becomes 0x0FF0, far
  // past the end; the upper half is already 0.
  Moved[18] = (char)0xF0, Moved[19] = (char)0x0F;  // offset of 'A': 0xFF0
  KIVO_RES_FONT Res = {{0, 14}, 0, Moved.data(), (KIVO_WORD)Moved.size()};
  GUI_FONT Font;
  GUI_XBF_DATA Xd;
  ASSERT_EQ(0, KIVO_MakeFont(&Res, &Font, &Xd));
  // Just 'C' with its advance of 3 counts. 'A' is treated like a character the font does not have.
  EXPECT_EQ(3, GUI_GetStringDistX("AC"));
  GUI_XBF_DeleteFont(&Font);
#if defined(__linux__)
  // The data ends where readable memory ends: a page that cannot be read follows it.
  const long Page = sysconf(_SC_PAGESIZE);
  U8 *p = (U8 *)mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, (void *)p);
  ASSERT_EQ(0, mprotect(p + Page, Page, PROT_NONE));
  for (const std::string *pData : {&Bare, &NameOnly}) {
    // The last byte of the font is the last byte of the readable page, so reading one byte too
    // many ends the test with a fault.
    U8 *pFont = p + Page - pData->size();
    memcpy(pFont, pData->data(), pData->size());
    KIVO_RES_FONT Edge = {{0, 14}, 0, pFont, (KIVO_WORD)pData->size()};
    EXPECT_EQ(1, KIVO_MakeFont(&Edge, &Font, &Xd));
  }
  munmap(p, 2 * Page);
#endif
}

// ---- Texts --------------------------------------------------------------------------------

TEST_F(Kivo, TextsOfEveryLanguageLoadFromMemoryAndFiles) {
  // Covers three line endings: a plain newline, a carriage return with newline, which must not end
  // up in the text, and a last line without any.
  static const char s0[] = "Hello\nWorld\r\nlast", s1[] = "Hallo\nWelt\n";
  // The sizes leave out the terminating zero, so the texts have to be split by length.
  const KIVO_RES_TEXT aRes[] = {{"en.txt", s0, sizeof s0 - 1}, {"de.txt", s1, sizeof s1 - 1}};
  const KIVO_TEXT_INIT Init = {aRes, 2};
  // The answer is the number of languages loaded.
  EXPECT_EQ(2, KIVO_TextInitMem(&Init));
  char ac[100];
  EXPECT_EQ(3, GUI_LANG_GetNumItems(0));
  GUI_LANG_SetLang(0);
  GUI_LANG_GetTextBuffered(1, ac, sizeof ac);
  EXPECT_STREQ("World", ac);
  GUI_LANG_GetTextBuffered(2, ac, sizeof ac);
  EXPECT_STREQ("last", ac);
  GUI_LANG_SetLang(1);
  EXPECT_EQ(2, GUI_LANG_GetNumItems(1));
  GUI_LANG_GetTextBuffered(1, ac, sizeof ac);
  EXPECT_STREQ("Welt", ac);
  KIVO_SetFileAccess(&kFs);
  g_Files["\\Resource\\Text\\en.txt"] = MemFile{"one\ntwo\nthree\n"};
  g_Files["\\Resource\\Text\\de.txt"] = MemFile{"eins\n"};
  // The texts from files replace those from memory: text 2 of language 0 changes from "last" to
  // "three".
  EXPECT_EQ(2, KIVO_TextInitExt(&Init));
  // Text files are read completely and closed again, unlike font files, which stay open.
  EXPECT_EQ(0, g_OpenFiles);
  GUI_LANG_SetLang(0);
  GUI_LANG_GetTextBuffered(2, ac, sizeof ac);
  EXPECT_STREQ("three", ac);
  g_Files.clear();
}

}  // namespace

// ---- Images converted by pictor, drawn from memory, from files and by pieces -------------------

namespace {

std::string g_Dir;  // files of the resource tree: "\Resource\Image\NAME" is g_Dir/NAME

void *DiskOpen(const char *p) {
  std::string s = p;
  const std::string Prefix = "\\Resource\\Image\\";
  // A nonzero result means another folder; such paths are answered as not found.
  if (s.compare(0, Prefix.size(), Prefix)) return nullptr;
  return fopen((g_Dir + "/" + s.substr(Prefix.size())).c_str(), "rb");
}
int DiskSeek(void *h, U32 Pos) { return fseek((FILE *)h, (long)Pos, SEEK_SET) ? 1 : 0; }
U32 DiskRead(void *h, void *p, U32 n) { return (U32)fread(p, 1, n, (FILE *)h); }
void DiskClose(void *h) { fclose((FILE *)h); }
U32 DiskSize(void *h) {
  // The position is saved and put back, so that asking for the size does not disturb a read in
  // progress.
  long Old = ftell((FILE *)h);
  fseek((FILE *)h, 0, SEEK_END);
  long n = ftell((FILE *)h);
  fseek((FILE *)h, Old, SEEK_SET);
  return (U32)n;
}
const KIVO_FILE_API kDisk = {DiskOpen, DiskSeek, DiskRead, DiskClose, DiskSize};

bool ReadFile(const std::string &Path, std::vector<U32> *p, size_t *pSize) {
  FILE *f = fopen(Path.c_str(), "rb");
  if (!f) return false;
  std::vector<U8> a;
  U8 b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, f)) > 0) a.insert(a.end(), b, b + n);
  fclose(f);
  // The word count is rounded up, so the vector can end in up to three zero bytes; *pSize gives
  // the true length.
  p->assign((a.size() + 3) / 4, 0);  // 4-byte aligned, as generated data is
  memcpy(p->data(), a.data(), a.size());
  *pSize = a.size();
  return true;
}

// For 200 the 5-bit road gives 24 of 31 and back 197, the 4-bit road 12 of 15 and back 204. 0 and
// 255 come back unchanged. Other bit counts, also the 0 of the alpha mask format, return the value
// as it is.
unsigned Q(unsigned v, int Bits) {  // the format's channel quantisation and the expansion back
  switch (Bits) {
    case 5: return ((v * 31 + 128) / 255 * 255 + 15) / 31;
    case 6: return ((v * 63 + 127) / 255 * 255 + 31) / 63;
    case 4: return (v + 8) / 17 * 17;
    default: return v;
  }
}

}  // namespace

TEST_F(Kivo, ImagesConvertedByPictorDrawAsImageMagickDecodesThem) {
  const std::string Pictor = std::string(NUVEL_HOST_BIN) + "/pictor";
  // The test depends on two outside programs and is skipped, not failed, where either is missing.
  if (access(Pictor.c_str(), X_OK) != 0 || access("/usr/bin/convert", X_OK) != 0) {
    GTEST_SKIP() << "needs " << Pictor << " (build the host preset) and ImageMagick";
  }
  char aDir[] = "/tmp/nuvel_kivo_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(aDir));
  g_Dir = aDir;
  // 261 columns: rows are drawn in pieces of 248 pixels on the piecewise road
  const int W = 261, H = 4;
  {
    // The three files are the source with alpha, the same colours without it, and a black and
    // white one for the formats with few colours.
    FILE *fa = fopen((g_Dir + "/al.pam").c_str(), "wb"), *fo = fopen((g_Dir + "/op.pam").c_str(), "wb"),
         *fb = fopen((g_Dir + "/bw.pam").c_str(), "wb");
    ASSERT_TRUE(fa && fo && fb);
    fprintf(fa, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", W, H);
    fprintf(fo, "P6\n%d %d\n255\n", W, H);
    fprintf(fb, "P6\n%d %d\n255\n", W, H);
    for (int y = 0; y < H; y++) {
      for (int x = 0; x < W; x++) {
        // runs (for the run-length formats) and literal stretches alike; opaque and invisible
        int k = x < 40 ? 0 : x;
        U8 a[4] = {(U8)(k * 7 + y * 50), (U8)(y * 60 + k / 3), (U8)((k * 13) ^ (y * 29)),
                   (U8)(x < 20 ? 255 : x < 30 ? 0 : k * 9 + y * 40)};
        fwrite(a, 1, 4, fa);
        fwrite(a, 1, 3, fo);
        // Black and white change in blocks of three pixels, moved on by one block per row.
        U8 v = ((x / 3 + y) % 3 == 0) ? 0 : 255;
        U8 c[3] = {v, v, v};
        fwrite(c, 1, 3, fb);
      }
    }
    fclose(fa), fclose(fo), fclose(fb);
  }
  for (const char *n : {"al", "op", "bw"}) {
    // Goes through PNG, the input for the converter, and decodes that same file to raw bytes, so
    // both sides start from identical pixels.
    std::string Cmd = "cd " + g_Dir + " && /usr/bin/convert " + n + ".pam " + n + ".png && /usr/bin/convert " + n +
                      ".png -depth 8 rgba:" + n + ".rgba";
    ASSERT_EQ(0, std::system(Cmd.c_str())) << Cmd;
  }
  auto Decode = [&](const char *n) {
    std::vector<U32> a;
    size_t Size = 0;
    EXPECT_TRUE(ReadFile(g_Dir + "/" + n + ".rgba", &a, &Size));
    EXPECT_EQ((size_t)W * H * 4, Size);
    return a;  // bytes R, G, B, A per pixel
  };
  const std::vector<U32> aAl = Decode("al"), aOp = Decode("op"), aBw = Decode("bw");
  // The bit counts say how far each channel is reduced by the format, which Q repeats on the
  // source pixels to get the expected colour.
  struct Fmt {
    int Format;
    const char *pSrc;
    int rBits, gBits, bBits;
    bool Alpha;  // drawn over the background by its alpha
  } const aFmt[] = {
      {1, "bw", 8, 8, 8, false},   {2, "bw", 8, 8, 8, false},   {4, "bw", 8, 8, 8, false},
      {5, "bw", 8, 8, 8, false},   {6, "bw", 8, 8, 8, false},   {7, "bw", 8, 8, 8, false},
      {8, "op", 5, 6, 5, false},   {9, "op", 5, 6, 5, false},   {10, "op", 5, 5, 5, false},
      {11, "op", 5, 5, 5, false},  {12, "op", 5, 6, 5, false},  {13, "op", 5, 6, 5, false},
      {15, "al", 8, 8, 8, true},   {16, "al", 8, 8, 8, true},   {17, "op", 8, 8, 8, false},
      {18, "al", 0, 0, 0, true},   {19, "op", 4, 4, 4, false},  {20, "op", 4, 4, 4, false},
      {21, "op", 4, 4, 4, false},  {22, "op", 4, 4, 4, false},  {23, "op", 4, 4, 4, false},
      {24, "op", 4, 4, 4, false},  {25, "al", 5, 5, 5, true},   {26, "al", 5, 5, 5, true},
      {27, "al", 5, 6, 5, true},   {28, "al", 5, 6, 5, true},   {29, "al", 8, 8, 8, true},
  };
  const U32 Bk = 0x4080C0;  // display index 0xRRGGBB of the background colour 0xC08040
  const U32 Fg = 0x10E020;  // the colour the alpha mask draws in
  KIVO_SetFileAccess(&kDisk);
  for (const Fmt &f : aFmt) {
    SCOPED_TRACE(::testing::Message() << "FORMAT " << f.Format);
    const std::string Name = "f" + std::to_string(f.Format) + ".dta";
    const std::string Cmd = "cd " + g_Dir + " && " + Pictor + " " + f.pSrc + ".png -saveas" + Name + ",3," +
                            std::to_string(f.Format) + " -exit";
    ASSERT_EQ(0, std::system(Cmd.c_str())) << Cmd;
    std::vector<U32> aData;
    size_t Size = 0;
    ASSERT_TRUE(ReadFile(g_Dir + "/" + Name, &aData, &Size));
    // More than the 16-byte head of a streamed bitmap, so there is data behind it.
    ASSERT_GT(Size, 16u);
    const std::vector<U32> &Src = !strcmp(f.pSrc, "al") ? aAl : !strcmp(f.pSrc, "op") ? aOp : aBw;
    for (int Road = 0; Road < 3; Road++) {
      SCOPED_TRACE(Road == 0 ? "memory" : Road == 1 ? "file" : "file by pieces");
      GUI_SetBkColor(0xC08040);
      GUI_Clear();
      GUI_SetColor(0x20E010);
      KIVO_DRAW Draw;
      GUI_BITMAPSTREAM_INFO Info;
      // With a name the image comes from the file, without one from the data in memory.
      KIVO_RES_IMAGE Res = {Road ? Name.c_str() : nullptr, aData.data()};
      KIVO_SetStreamedBitmap(&Draw, &Res, &Info);
      ASSERT_EQ(W, Draw.xSize);
      ASSERT_EQ(H, Draw.ySize);
      if (Road == 2) GUI_ALLOC_FailNth(1);  // no buffer for the file: it is read piece by piece
      KIVO_DrawObjectAt(&Draw, 5, 7);
      // Switched off again at once, because a failure not used up by the drawing would hit the
      // next allocation.
      GUI_ALLOC_FailNth(0);
      int Bad = 0;
      // The area reaches 5 columns left, 1 right and 2 rows below the image, so drawing outside
      // its bounds is found too.
      for (int y = 0; y < H + 2; y++) {
        for (int x = 0; x < W + 6; x++) {
          U32 Want = Bk;
          int sx = x - 5, sy = y;
          if (sx >= 0 && sx < W && sy < H) {
            const U8 *p = (const U8 *)Src.data() + 4 * ((size_t)sy * W + sx);
            unsigned r = Q(p[0], f.rBits), g = Q(p[1], f.gBits), b = Q(p[2], f.bBits), a = f.Alpha ? p[3] : 255;
            // The alpha mask format has no colours of its own and is drawn in the current colour.
            if (f.Format == 18) r = Fg >> 16, g = Fg >> 8 & 0xFF, b = Fg & 0xFF;
            auto Mix = [&](unsigned c, unsigned k) { return (c * a + k * (255 - a) + 127) / 255; };
            // Alpha 0 leaves the background, alpha 255 gives the image colour unchanged, values
            // between are rounded to the nearest.
            if (a) Want = Mix(r, Bk >> 16) << 16 | Mix(g, Bk >> 8 & 0xFF) << 8 | Mix(b, Bk & 0xFF);
          }
          U32 Got = Px(x, y + 7);
          // Counts every wrong pixel but reports the first three, so one broken format does not
          // flood the output.
          if (Got != Want && Bad++ < 3) {
            ADD_FAILURE() << "pixel " << sx << "," << sy << ": " << std::hex << Got << " want " << Want;
          }
        }
      }
      EXPECT_EQ(0, Bad);
    }
  }
  KIVO_SetFileAccess(nullptr);
  std::system(("rm -rf " + g_Dir).c_str());
}
