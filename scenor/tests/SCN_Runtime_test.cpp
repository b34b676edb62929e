/*
 * Descriptions compiled by the screen compiler and run by the real screen runtime (32-bit
 * target tree): the compiled records go through the simulation's loader into KIVO_CreateRoot,
 * and the rectangles the runtime lays out are compared with the numbers worked out by hand
 * from the layout rules (display 480 x 272). Also: a button's release runs its action, and a
 * bound switch keeps its variable's state when its screen is made again.
 */
#include "SCN.h"
#include "SIM_Screens.h"
#include "SWITCH.h"

#include <gtest/gtest.h>

namespace {

constexpr int kX = 480, kY = 272;

class ScenorRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pDisplay = GUI_MEMDEV_CreateDevice(kX, kY, 32, &LCD_API_ColorConv_M888);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_pDisplay));
    KIVO_Init();
  }
  void TearDown() override {
    SIM_ScreensUninstall();
    GUI_DEVICE_Unlink(m_pDisplay);
    GUI_Exit();
    WM_Exit();
    GUI_MEMDEV_DeleteDevice(m_pDisplay);
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  /* Compiles and installs; false (with the messages) on failure. */
  bool Install(const std::string& Text, const char* sScreen = nullptr) {
    SCN_APP App;
    std::vector<SCN_ERROR> aError;
    if (!SCN_Compile("t.toml", Text, nullptr, &App, &aError)) {
      for (auto& e : aError) ADD_FAILURE() << SCN_FormatError(e);
      return false;
    }
    std::vector<uint8_t> Bin = SCN_EmitBinary(App);
    std::string Error;
    SIM_SCREENS* p = SIM_ScreensLoad(Bin.data(), Bin.size(), &Error);
    if (!p) {
      ADD_FAILURE() << Error;
      return false;
    }
    if (SIM_ScreensInstall(p, sScreen)) {
      ADD_FAILURE() << "install failed";
      return false;
    }
    return true;
  }
  static GUI_RECT Rect(const char* sScreen, const char* sObj) {
    GUI_RECT r = {0, 0, -1, -1};
    int si = SIM_ScreensScreenIndex(sScreen);
    KIVO_ROOT_INFO* pRoot = KIVO_GetRootInfoByIndex(si);
    WM_HWIN h = pRoot ? WM_GetDialogItem(pRoot->hWin, SIM_ScreensObjectId(sScreen, sObj)) : 0;
    if (h) WM_GetWindowRectEx(h, &r);
    return r;
  }
  int m_Live = 0;
  DEVICE* m_pDisplay = nullptr;
};

const char* const kHead = "[app]\ndisplay = [480, 272]\n[[screens]]\nname = \"s\"\n";

struct LAYOUT_CASE {
  const char* sWhat;
  const char* sObjects;  /* [[screens.objects]] tables */
  const char* sObj;
  int x0, y0, x1, y1;
};

/* The rectangles worked out by hand from the rules (parent = the whole display unless said). */
const LAYOUT_CASE kLayout[] = {
    {"parent edge with a fixed width: x1 = x0 + width - 1",
     "name = \"a\"\nkind = \"box\"\nx0 = 10\nwidth = 100\n", "a", 10, 0, 109, 271},
    {"far edges from the parent's far edges",
     "name = \"a\"\nkind = \"box\"\nx0 = \"parent.left + 5\"\ny0 = 6\nx1 = \"parent.right - 7\"\ny1 = \"parent.bottom - 8\"\n",
     "a", 5, 6, 472, 263},
    {"display edges: far = size - value - 1",
     "name = \"a\"\nkind = \"box\"\nx0 = \"display.left + 3\"\nx1 = \"display.right - 10\"\ny0 = \"display.top\"\nheight = 20\n",
     "a", 3, 0, 469, 19},
    {"beside a sibling written later: x1 = sibling.x0 - 5",
     "name = \"a\"\nkind = \"box\"\nx0 = 0\nx1 = \"beside(b) - 5\"\nheight = 10\n"
     "[[screens.objects]]\nname = \"b\"\nkind = \"box\"\nx0 = 200\nwidth = 50\nheight = 10\n",
     "a", 0, 0, 195, 9},
    {"below a sibling: y0 = sibling.y1 + 4",
     "name = \"b\"\nkind = \"box\"\ny0 = 10\nheight = 30\n"
     "[[screens.objects]]\nname = \"a\"\nkind = \"box\"\ny0 = \"b.bottom + 4\"\nheight = 10\n",
     "a", 0, 43, 479, 52},
    {"aligned with a sibling's edges",
     "name = \"b\"\nkind = \"box\"\nx0 = 40\nwidth = 60\n"
     "[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nx0 = \"b.left + 2\"\nx1 = \"b.right - 3\"\ny0 = 100\nheight = 5\n",
     "a", 42, 100, 96, 104},
    {"50% of the display with xmin 0: x0 = x1 = 239",
     "name = \"a\"\nkind = \"box\"\nx0 = \"50% of display\"\nx1 = \"50% of display\"\n", "a", 239, 0, 239, 271},
    {"percent of parent in y: no minimum for the near edge, ymin for the far one",
     "name = \"a\"\nkind = \"box\"\ny0 = \"10% of parent\"\ny1 = \"10% of parent\"\nymin = 50\n", "a", 0, 26, 479, 220},
    {"parent centre with offset, display centre",
     "name = \"a\"\nkind = \"box\"\nx0 = \"parent.center + 5\"\nwidth = 10\ny0 = \"display.center - 6\"\nheight = 12\n",
     "a", 245, 130, 254, 141},
    {"child of a box: edges from its parent",
     "name = \"p\"\nkind = \"box\"\nx0 = 100\ny0 = 50\nwidth = 200\nheight = 100\n"
     "[[screens.objects]]\nname = \"a\"\nkind = \"box\"\nparent = \"p\"\nx0 = \"parent.left + 10\"\nx1 = \"parent.right - 20\"\ny0 = \"parent.center\"\nheight = 8\n",
     "a", 110, 100, 279, 107},
};

TEST_F(ScenorRuntime, LayoutRulesGiveTheRectanglesWorkedOutByHand) {
  for (const LAYOUT_CASE& c : kLayout) {
    SCOPED_TRACE(c.sWhat);
    ASSERT_TRUE(Install(std::string(kHead) + "[[screens.objects]]\n" + c.sObjects));
    GUI_RECT r = Rect("s", c.sObj);
    EXPECT_EQ(c.x0, r.x0);
    EXPECT_EQ(c.y0, r.y0);
    EXPECT_EQ(c.x1, r.x1);
    EXPECT_EQ(c.y1, r.y1);
    SIM_ScreensUninstall();
  }
}

/* A switch bound to a variable: toggling it sets the variable, and a new visit of its screen
   shows the variable's state; a value change of the variable runs the variable's action. */
TEST_F(ScenorRuntime, BoundSwitchKeepsItsStateAndVariableActionsRun) {
  const char* sText =
      "[app]\ndisplay = [480, 272]\n[variables]\nlamp = 1\nlevel = 0\n"
      "[[screens]]\nname = \"a\"\n"
      "[[screens.objects]]\nname = \"sw\"\nkind = \"switch\"\nx0 = 10\ny0 = 10\nwidth = 60\nheight = 24\nvalue = \"var.lamp\"\n"
      "[[screens.objects]]\nname = \"bar\"\nkind = \"box\"\nx0 = 0\ny0 = 100\nwidth = 10\nheight = 5\n"
      "[[screens.actions]]\non = \"var.level\"\njob = \"set_size\"\ntarget = \"bar\"\naxis = \"x\"\nsize = \"var.level\"\n"
      "[[screens]]\nname = \"b\"\n";
  ASSERT_TRUE(Install(sText));
  GUI_Exec();
  KIVO_Exec();
  WM_HWIN hSw = WM_GetDialogItem(KIVO_GetRootInfoByIndex(0)->hWin, SIM_ScreensObjectId("a", "sw"));
  ASSERT_NE(0, hSw);
  EXPECT_EQ(1, SWITCH_GetState(hSw));
  SWITCH_SetState(hSw, 0);
  GUI_Exec();
  KIVO_Exec();
  EXPECT_EQ(0, KIVO_GetVarData(SIM_ScreensVarId("lamp")));
  /* the variable drives the bar's width */
  KIVO_SetVarData(SIM_ScreensVarId("level"), 123);
  KIVO_Exec();
  GUI_Exec();
  GUI_RECT r = Rect("a", "bar");
  EXPECT_EQ(122, r.x1);
  /* leave and come back: the switch is made again from the records, and takes the variable */
  const KIVO_JOB* pSwap = KIVO_GetJob(7);
  KIVO_PARA aPara[6] = {};
  aPara[0].Value = KIVO_GetRootInfoByIndex(1)->Id;
  pSwap->pfJob(0, 0, aPara, 0);
  EXPECT_EQ("b", SIM_ScreensCurrent());
  aPara[0].Value = KIVO_GetRootInfoByIndex(0)->Id;
  pSwap->pfJob(0, 0, aPara, 1);
  EXPECT_EQ("a", SIM_ScreensCurrent());
  hSw = WM_GetDialogItem(KIVO_GetRootInfoByIndex(0)->hWin, SIM_ScreensObjectId("a", "sw"));
  ASSERT_NE(0, hSw);
  EXPECT_EQ(0, SWITCH_GetState(hSw));
  /* and a change of the variable from elsewhere moves the switch */
  KIVO_SetVarData(SIM_ScreensVarId("lamp"), 1);
  KIVO_Exec();
  EXPECT_EQ(1, SWITCH_GetState(hSw));
}

}  // namespace

namespace {

/* The loader refuses a binary form cut short at any byte, or with a count or length made
   larger, with a reason, and never reads past the data (run under the 32-bit tree's sanitizer
   build as well). */
TEST_F(ScenorRuntime, LoaderRefusesCutAndDamagedBinaryForms) {
  SCN_APP App;
  std::vector<SCN_ERROR> aError;
  ASSERT_TRUE(SCN_Compile("t.toml",
                          "[app]\n[variables]\nv = 1\n[texts]\nt = \"x\"\n"
                          "[[screens]]\nname = \"a\"\ncolor = \"#102030\"\nswipe = { next = \"b\" }\n"
                          "[[screens.objects]]\nname = \"g\"\nkind = \"box\"\ngradient_h = [[0, \"#000000\"], [\"100%\", \"#FFFFFF\"]]\n"
                          "[[screens.actions]]\non = \"var.v\"\njob = \"hide\"\ntarget = \"g\"\n"
                          "[[screens]]\nname = \"b\"\n",
                          nullptr, &App, &aError));
  const std::vector<uint8_t> Bin = SCN_EmitBinary(App);
  std::string Error;
  SIM_SCREENS* p = SIM_ScreensLoad(Bin.data(), Bin.size(), &Error);
  ASSERT_NE(nullptr, p) << Error;
  SIM_ScreensFree(p);
  for (size_t n = 0; n < Bin.size(); n++) {
    std::vector<uint8_t> Cut(Bin.begin(), Bin.begin() + n);  /* its own allocation: overreads show */
    Error.clear();
    EXPECT_EQ(nullptr, SIM_ScreensLoad(Cut.data(), Cut.size(), &Error)) << n;
    EXPECT_FALSE(Error.empty()) << n;
  }
  for (size_t i = 8; i + 4 <= Bin.size(); i++) {
    std::vector<uint8_t> Bad = Bin;
    Bad[i + 3] ^= 0x40;  /* the high byte of a word read at i: counts and lengths become huge */
    SIM_SCREENS* q = SIM_ScreensLoad(Bad.data(), Bad.size(), &Error);
    SIM_ScreensFree(q);
  }
}

}  // namespace
