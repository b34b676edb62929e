// The switch widget of the stand-in core: skin commands and geometry, the default skin's
// pixels, clicks in both modes, notifications, the thumb's movement on the virtual clock,
// texts, and cleanup.
#include "GUI.h"
#include "SWITCH.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both logs are shared by the callbacks below and compared whole with an expected string, so an
// extra, missing or reordered call fails a test just as a wrong value does.
std::string g_Skin, g_Notes;

// Appends one entry per call: command, item index, the rectangle for bitmap and text commands, the
// quoted text for text commands, then a space. Text 18 for item 0 at (20,0,59,19) becomes
// "18:0(20,0,59,19)'Off' ".
int RecordingSkin(const WIDGET_ITEM_DRAW_INFO *p) {
  g_Skin += std::to_string(p->Cmd) + ":" + std::to_string(p->ItemIndex);
  if (p->Cmd == WIDGET_ITEM_DRAW_BITMAP || p->Cmd == WIDGET_ITEM_DRAW_TEXT) {
    g_Skin += "(" + std::to_string(p->x0) + "," + std::to_string(p->y0) + "," + std::to_string(p->x1) + "," +
              std::to_string(p->y1) + ")";
  }
  if (p->Cmd == WIDGET_ITEM_DRAW_TEXT) {
    g_Skin += std::string("'") + (p->p ? (const char *)p->p : "") + "'";
  }
  g_Skin += " ";
  // The two sizes differ, so a mix-up of width and height would show.
  if (p->Cmd == WIDGET_ITEM_GET_XSIZE) return 77;
  if (p->Cmd == WIDGET_ITEM_GET_YSIZE) return 33;
  return 0;
}

void cbParent(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_NOTIFY_PARENT) {
    g_Notes += std::to_string(pMsg->Data.v) + " ";
  } else {
    WM_DefaultProc(pMsg);
  }
}

void Pid(int x, int y, int Pressed) {
  GUI_PID_STATE s = {x, y, (U8)Pressed, 0};
  GUI_PID_StoreState(&s);
}

class CoreSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the device exists, so TearDown can demand the same number once windows and
    // device are gone.
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pDisplay = GUI_MEMDEV_CreateDevice(200, 100, 32, &LCD_API_ColorConv_M888);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_pDisplay));
    GUI_SelectLayer(0);
    LCD_SetClipRectMax();
    GUI_X_SetTime(0);
    g_Skin.clear();
    g_Notes.clear();
    m_hParent = WM_CreateWindow(0, 0, 200, 100, WM_CF_SHOW, cbParent, 0);
    // The switch covers x 10 to 69 and y 20 to 39 on the screen. The id 123 and the 8 extra bytes
    // are what the last test checks.
    m_h = SWITCH_CreateUser(10, 20, 60, 20, m_hParent, WM_CF_SHOW, 0, 123, 8);
    ASSERT_NE(0, m_h);
  }
  void TearDown() override {
    // Two tests arm an allocation failure; disarming it comes first so that it cannot hit the
    // cleanup.
    GUI_ALLOC_FailNth(0);
    WM_MOTION_Enable(0);
    WM_Exit();
    GUI_MEMDEV_DeleteDevice(m_pDisplay);
    EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  // The top byte is masked here and in Index(), so the comparison rests on the 24 colour bits
  // alone.
  U32 Screen(int x, int y) { return m_pDisplay->pDeviceApi->pfGetPixelIndex(m_pDisplay, x, y) & 0xFFFFFF; }
  U32 Index(LCD_COLOR c) { return LCD_API_ColorConv_M888.pfColor2Index(c) & 0xFFFFFF; }
  int m_Live = 0;
  DEVICE *m_pDisplay = nullptr;
  WM_HWIN m_hParent = 0, m_h = 0;
};

TEST_F(CoreSwitch, PaintAsksTheSkinForBackgroundTextAndThumbInThatOrder) {
  SWITCH_SetSkin(m_h, RecordingSkin);
  EXPECT_EQ("0:0 ", g_Skin);
  ASSERT_EQ(0, SWITCH_SetText(m_h, 0, "Off"));
  ASSERT_EQ(0, SWITCH_SetText(m_h, 1, "On"));
  g_Skin.clear();
  GUI_Exec();
  // State 0: thumb 20 x 20 at the left, the text right of it.
  EXPECT_EQ("6:0(0,0,59,19) 18:0(20,0,59,19)'Off' 6:3(0,0,19,19) ", g_Skin);
  // Both changes come before the one paint: background and text go from item 0 to 2, the thumb
  // from 3 to 5.
  SWITCH_SetState(m_h, 1);
  WM_DisableWindow(m_h);
  g_Skin.clear();
  GUI_Exec();
  EXPECT_EQ("6:2(0,0,59,19) 18:2(0,0,39,19)'On' 6:5(40,0,59,19) ", g_Skin);
  int x = 0, y = 0;
  SWITCH_GetSkinSize(m_h, &x, &y);
  EXPECT_EQ(77, x);
  EXPECT_EQ(33, y);
  // The log has run since SetUp: the state change sent the single 5, while setting texts and
  // disabling sent nothing.
  EXPECT_EQ("5 ", g_Notes);
}

TEST_F(CoreSwitch, DefaultSkinFillsBackgroundAndThumb) {
  GUI_Exec();
  // Probes are the window origin plus an offset. Offset 5 lies under the left thumb (0 to 19) and
  // offset 50 under the right one (40 to 59), so the two swap roles with the state.
  EXPECT_EQ(Index(0xF0F0F0), Screen(10 + 5, 20 + 10));   // thumb
  EXPECT_EQ(Index(0x808080), Screen(10 + 50, 20 + 10));  // background of state 0
  SWITCH_SetState(m_h, 1);
  GUI_Exec();
  EXPECT_EQ(Index(0xC08040), Screen(10 + 5, 20 + 10));
  EXPECT_EQ(Index(0xF0F0F0), Screen(10 + 50, 20 + 10));
}

TEST_F(CoreSwitch, ClicksToggleOrSelectAndNotifyTheParent) {
  struct CASE {
    int Mode, x, Enabled;
    int State;
    const char *Notes;
  } Cases[] = {
      {0, 15, 1, 1, "1 2 5 "},  // any click toggles
      {1, 15, 1, 0, "1 2 "},    // mode 1: the left half selects 0 (no change)
      {1, 55, 1, 1, "1 2 5 "},  // the right half selects 1
      {0, 15, 0, 0, ""},        // disabled: nothing
  };
  for (const CASE &c : Cases) {
    // Resetting the state can itself notify the parent, so it comes before the log is cleared.
    SWITCH_SetState(m_h, 0);
    g_Notes.clear();
    SWITCH_SetMode(m_h, c.Mode);
    c.Enabled ? WM_EnableWindow(m_h) : WM_DisableWindow(m_h);
    Pid(c.x, 30, 1);
    Pid(c.x, 30, 0);
    EXPECT_EQ(c.State, SWITCH_GetState(m_h)) << c.Mode << " " << c.x;
    EXPECT_EQ(c.Notes, g_Notes) << c.Mode << " " << c.x;
    WM_MESSAGE Msg = {WM_GET_VALUE, m_h, 0, {nullptr}};
    WM_SendMessage(m_h, &Msg);
    EXPECT_EQ(c.State, Msg.Data.v);
  }
  // Released outside, or taken away by a drag of the parent: no toggle.
  WM_EnableWindow(m_h);
  SWITCH_SetMode(m_h, 0);
  SWITCH_SetState(m_h, 0);
  Pid(15, 30, 1);
  Pid(150, 90, 0);
  EXPECT_EQ(0, SWITCH_GetState(m_h));
  // A second parent over the whole display, so the pointer now meets h2 instead of the first
  // switch.
  WM_HWIN hDrag = WM_CreateWindow(0, 0, 200, 100, WM_CF_SHOW | WM_CF_MOTION_X, cbParent, 0);
  WM_HWIN h2 = SWITCH_CreateUser(10, 20, 60, 20, hDrag, WM_CF_SHOW, 0, 1, 0);
  WM_MOTION_Enable(1);
  Pid(15, 30, 1);
  // A move of 30 pixels while pressed drags the parent, which takes h2 from x 10 to 40.
  Pid(45, 30, 1);
  Pid(45, 30, 0);
  EXPECT_EQ(0, SWITCH_GetState(h2));
  EXPECT_EQ(40, WM_GetWindowOrgX(h2));
}

TEST_F(CoreSwitch, ThumbMovesOverThePeriodAndAnimationGoesWithTheWindow) {
  SWITCH_SetPeriod(m_h, 100);
  SWITCH_SetState(m_h, 1);
  EXPECT_EQ(0, SWITCH_GetThumbPos(m_h));
  // Starting below the range makes the first sample count as a frame too.
  I32 Prev = -1;
  int Frames = 0;
  for (int t = 0; t < 150; t += 10) {
    GUI_Delay(10);
    I32 Pos = SWITCH_GetThumbPos(m_h);
    EXPECT_GE(Pos, Prev);
    Frames += Pos != Prev;
    Prev = Pos;
  }
  EXPECT_EQ(GUI_ANIM_RANGE, Prev);
  // A thumb that jumped would give at most two different samples, so four prove movement in
  // between.
  EXPECT_GE(Frames, 4);
  EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
  SWITCH_Toggle(m_h);
  GUI_Delay(30);
  EXPECT_GT(SWITCH_GetThumbPos(m_h), 0);
  EXPECT_LT(SWITCH_GetThumbPos(m_h), GUI_ANIM_RANGE);
  EXPECT_EQ(1, GUI_ANIM_GetNumAnims());
  WM_DeleteWindow(m_h);  // mid-way: the animation and the texts go with it
  EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
  // Without memory for the animation the thumb jumps.
  WM_HWIN h = SWITCH_CreateUser(0, 0, 60, 20, m_hParent, WM_CF_SHOW, 0, 1, 0);
  SWITCH_SetPeriod(h, 100);
  // Armed after the window is created, so that the failure meets the animation's allocation and
  // not the window's.
  GUI_ALLOC_FailNth(1);
  SWITCH_SetState(h, 1);
  EXPECT_EQ(GUI_ANIM_RANGE, SWITCH_GetThumbPos(h));
}

TEST_F(CoreSwitch, TextsAndUserDataAreCopies) {
  char s[8] = "Hello";
  ASSERT_EQ(0, SWITCH_SetText(m_h, 1, s));
  s[0] = 'J';
  char Buf[4];
  // Four bytes hold three characters and the terminator, so "Hello" is cut to "Hel" and 3 is
  // returned. An H rather than a J shows that the switch kept its own copy.
  EXPECT_EQ(3, SWITCH_GetText(m_h, 1, Buf, sizeof Buf));
  EXPECT_STREQ("Hel", Buf);
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(1, SWITCH_SetText(m_h, 1, "Other"));
  EXPECT_EQ(3, SWITCH_GetText(m_h, 1, Buf, sizeof Buf));  // the old text stays
  EXPECT_EQ(1, SWITCH_SetText(m_h, 2, "x"));
  const U8 User[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Ten bytes are offered, but the window was created with room for 8, and that is the count
  // returned.
  EXPECT_EQ(8, SWITCH_SetUserData(m_h, User, sizeof User));
  EXPECT_EQ(0, memcmp(User, SWITCH__GetUserPtr(m_h), 8));
  EXPECT_EQ(123, WM_GetId(m_h));
}

}  // namespace
