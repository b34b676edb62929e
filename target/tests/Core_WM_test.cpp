// Window manager of the stand-in core: tree, messages, ids, visibility, invalidation and the
// painting order of the execution loop.
#include "GUI.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string g_Log;
std::map<WM_HWIN, std::string> g_Name;

std::string Name(WM_HWIN h) { return g_Name.count(h) ? g_Name[h] : "?"; }

void Callback(WM_MESSAGE *pMsg) {
  switch (pMsg->MsgId) {
    case WM_CREATE: g_Log += "create:" + Name(pMsg->hWin) + " "; break;
    case WM_DELETE: g_Log += "delete:" + Name(pMsg->hWin) + " "; break;
    case WM_PAINT: {
      const GUI_RECT *r = (const GUI_RECT *)pMsg->Data.p;
      g_Log += "paint:" + Name(pMsg->hWin) + "(" + std::to_string(r->x0) + "," +
               std::to_string(r->y0) + "," + std::to_string(r->x1) + "," + std::to_string(r->y1) +
               ") ";
      break;
    }
    case WM_USER + 7: pMsg->Data.v = 77; break;
    default: WM_DefaultProc(pMsg);
  }
}

// Answers the id query itself, like a widget that keeps its id elsewhere.
void IdCallback(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_GET_ID) {
    pMsg->Data.v = 4242;
  } else {
    WM_DefaultProc(pMsg);
  }
}

class CoreWM : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_p = GUI_MEMDEV_CreateDevice(100, 80, 8, &LCD_API_ColorConv_8);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_p));
    g_Log.clear();
    g_Name.clear();
    m_hDesk = WM_GetDesktopWindow();
    g_Name[m_hDesk] = "desk";
    WM_SetCallback(m_hDesk, Callback);
  }
  void TearDown() override {
    WM_Exit();
    EXPECT_EQ(0, WM_GetNumWindows());
    GUI_MEMDEV_DeleteDevice(m_p);
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  WM_HWIN Create(const char *pName, int x, int y, int w, int h, WM_HWIN hParent, U32 Style = WM_CF_SHOW) {
    // The name is known before WM_CREATE arrives: the next handle is not, so log after.
    WM_HWIN hWin = WM_CreateWindowAsChild(x, y, w, h, hParent, Style, nullptr, 8);
    g_Name[hWin] = pName;
    WM_SetCallback(hWin, Callback);
    return hWin;
  }
  int m_Live = 0;
  DEVICE *m_p = nullptr;
  WM_HWIN m_hDesk = 0;
};

TEST_F(CoreWM, TreeMessagesAndIds) {
  EXPECT_EQ(100, WM_GetWindowSizeX(m_hDesk));
  EXPECT_EQ(80, WM_GetWindowSizeY(m_hDesk));
  WM_HWIN a = WM_CreateWindowAsChild(10, 10, 30, 20, 0, WM_CF_SHOW,
                                     [](WM_MESSAGE *pMsg) {
                                       if (pMsg->MsgId == WM_CREATE) g_Log += "create ";
                                       WM_DefaultProc(pMsg);
                                     },
                                     0);
  EXPECT_EQ("create ", g_Log);
  g_Name[a] = "a";
  WM_SetCallback(a, Callback);
  WM_HWIN a1 = Create("a1", 5, 5, 10, 10, a);
  WM_HWIN a2 = Create("a2", 0, 0, 4, 4, a);
  WM_HWIN b = Create("b", 20, 15, 30, 20, 0);
  EXPECT_EQ(15, WM_GetWindowOrgX(a1));  // screen coordinates: parent + offset
  EXPECT_EQ(15, WM_GetWindowOrgY(a1));
  EXPECT_EQ(a, WM_GetParent(a1));
  EXPECT_EQ(a1, WM_GetFirstChild(a));
  EXPECT_EQ(a2, WM_GetNextSibling(a1));
  EXPECT_EQ(b, WM_GetNextSibling(a));
  EXPECT_EQ(m_hDesk, WM_GetParent(b));
  EXPECT_EQ(5, WM_GetNumWindows());
  // Ids: stored by the default procedure, or answered by the window's own callback.
  WM_SetId(a1, 1234);
  EXPECT_EQ(1234, WM_GetId(a1));
  EXPECT_EQ(0, WM_GetId(a2));
  WM_SetCallback(a2, IdCallback);
  EXPECT_EQ(4242, WM_GetId(a2));
  WM_MESSAGE Msg = {WM_USER + 7, 0, 0, {nullptr}};
  WM_SendMessage(b, &Msg);
  EXPECT_EQ(77, Msg.Data.v);
  // Extra bytes.
  const U8 aData[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  U8 aBack[10] = {0};
  EXPECT_EQ(8, WM_SetUserData(b, aData, 10));
  EXPECT_EQ(8, WM_GetUserData(b, aBack, 10));
  EXPECT_EQ(0, memcmp(aData, aBack, 8));
  // Moving a parent moves its children.
  WM_MoveTo(a, 0, 0);
  EXPECT_EQ(5, WM_GetWindowOrgX(a1));
  // Deleting: children first, each told before it goes.
  g_Log.clear();
  WM_DeleteWindow(a);
  EXPECT_EQ("delete:a1 delete:a ", g_Log);  // a2's own callback logs nothing
  EXPECT_FALSE(WM_IsWindow(a));
  EXPECT_FALSE(WM_IsWindow(a1));
  EXPECT_FALSE(WM_IsWindow(a2));
  EXPECT_EQ(2, WM_GetNumWindows());
  WM_DeleteWindow(m_hDesk);  // the desktop stays
  EXPECT_TRUE(WM_IsWindow(m_hDesk));
}

TEST_F(CoreWM, PaintingOrderAndClip) {
  WM_HWIN a = Create("a", 10, 10, 30, 20, 0);
  WM_HWIN a1 = Create("a1", 5, 5, 10, 10, a);
  WM_HWIN b = Create("b", 20, 15, 30, 20, 0);
  WM_HWIN h = Create("hidden", 0, 0, 100, 80, 0, 0);
  g_Log.clear();
  EXPECT_EQ(1, WM_Exec());  // everything invalid after creation
  EXPECT_EQ("paint:desk(0,0,99,79) paint:a(10,10,39,29) paint:a1(15,15,24,24) "
            "paint:b(20,15,49,34) ", g_Log);
  EXPECT_EQ(0, WM_Exec());
  // One child invalid: every window over its area is painted again, in order, clipped to it.
  g_Log.clear();
  WM_InvalidateWindow(a1);
  WM_Exec();
  EXPECT_EQ("paint:desk(15,15,24,24) paint:a(15,15,24,24) paint:a1(15,15,24,24) "
            "paint:b(20,15,24,24) ", g_Log);
  // Hiding invalidates what lay beneath; a hidden window is not painted.
  g_Log.clear();
  WM_HideWindow(b);
  EXPECT_FALSE(WM_IsVisible(b));
  WM_Exec();
  EXPECT_EQ("paint:desk(20,15,49,34) paint:a(20,15,39,29) paint:a1(20,15,24,24) ", g_Log);
  // Hiding a parent hides its children; a validated window is not painted.
  WM_HideWindow(a);
  EXPECT_FALSE(WM_IsVisible(a1));
  g_Log.clear();
  WM_ShowWindow(a);
  WM_ShowWindow(b);
  WM_ValidateWindow(a);
  WM_ValidateWindow(b);
  WM_ValidateWindow(m_hDesk);
  EXPECT_TRUE(WM_IsInvalid(a) == 0);
  WM_Exec();
  EXPECT_EQ("", g_Log);
  // Deactivated: nothing is painted until activated again.
  WM_InvalidateWindow(b);
  WM_Deactivate();
  EXPECT_EQ(0, WM_Exec());
  WM_Activate();
  g_Log.clear();
  EXPECT_EQ(1, GUI_Exec());
  EXPECT_EQ("paint:desk(20,15,49,34) paint:a(20,15,39,29) paint:a1(20,15,24,24) "
            "paint:b(20,15,49,34) ", g_Log);
  (void)h;
}

TEST_F(CoreWM, CreationFailsCleanly) {
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(0, WM_CreateWindow(0, 0, 10, 10, WM_CF_SHOW, Callback, 0));
  GUI_ALLOC_FailNth(0);
  EXPECT_EQ(0, WM_CreateWindow(0, 0, -1, 10, WM_CF_SHOW, Callback, 0));
  EXPECT_EQ(0, WM_CreateWindow(0x7F00, 0, 0x1000, 10, WM_CF_SHOW, Callback, 0));
  EXPECT_EQ(1, WM_GetNumWindows());
}

}  // namespace
