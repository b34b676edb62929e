// Window transitions on the virtual clock: every frame written is logged and compared with a
// composition made here from the two painted patterns; end positions, easing, frame counts,
// the desktop size and the cleanup on every failure path.
#include "BENCH_Alloc.h"
#include "GUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kX = 160, kY = 96;             // display
const int kWx = 40, kWy = 30, kWw = 50, kWh = 30;  // window
const int kCx = 5, kCy = 5, kCw = 10, kCh = 8;     // its child, relative to it

// Patterns as display indices (0xRRGGBB).
U32 Bg(int x, int y) { return ((U32)(x * 7 & 0xFF) << 16) | ((U32)(y * 5 & 0xFF) << 8) | 0x40; }
U32 Win(int u, int v) {  // window-relative
  if (u >= kCx && u < kCx + kCw && v >= kCy && v < kCy + kCh) {
    return 0x10F0E0;  // the child
  }
  return 0xC00000 | ((U32)(u * 9 & 0xFF) << 8) | (U32)(v * 11 & 0xFF);
}

LCD_COLOR ToColor(U32 Index) {  // display index to colour 0xBBGGRR
  return ((Index & 0xFF) << 16) | (Index & 0xFF00) | ((Index >> 16) & 0xFF);
}

void PaintPattern(int xSize, int ySize, const std::function<U32(int, int)> &f) {
  for (int v = 0; v < ySize; v++) {
    for (int u = 0; u < xSize; u++) {
      GUI_SetColor(ToColor(f(u, v)));
      GUI_DrawPixel(u, v);
    }
  }
}

void cbDesktop(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_PAINT) {
    PaintPattern(WM_GetWindowSizeX(pMsg->hWin), WM_GetWindowSizeY(pMsg->hWin), Bg);
  } else {
    WM_DefaultProc(pMsg);
  }
}
void cbWindow(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_PAINT) {
    PaintPattern(kWw, kWh, [](int u, int v) { return Win(u, v); });
  } else {
    WM_DefaultProc(pMsg);
  }
}
void cbChild(WM_MESSAGE *pMsg) {
  if (pMsg->MsgId == WM_PAINT) {
    PaintPattern(kCw, kCh, [](int u, int v) { return Win(u + kCx, v + kCy); });
  } else {
    WM_DefaultProc(pMsg);
  }
}

struct FRAME {
  int Time;
  int x0, y0, xSize, ySize;
  int xDesk, yDesk;          // desktop size while the frame is written
  std::vector<U32> Pix;      // 0xRRGGBB
  U32 At(int x, int y) const { return Pix[(size_t)(y - y0) * xSize + (x - x0)]; }
};
std::vector<FRAME> g_Frames;

void LogFrame(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = GUI_MEMDEV__GetRecord(hMem);
  FRAME f{GUI_GetTime(), r->x0, r->y0, r->XSize, r->YSize,
          WM_GetWindowSizeX(WM_GetDesktopWindow()), WM_GetWindowSizeY(WM_GetDesktopWindow()), {}};
  const LCD_API_COLOR_CONV *pConv = r->pDevice->pColorConvApi;
  for (int y = 0; y < r->YSize; y++) {
    const U32 *p = (const U32 *)(r->pData + (size_t)y * r->BytesPerLine);
    for (int x = 0; x < r->XSize; x++) {
      f.Pix.push_back(pConv->pfColor2Index(pConv->pfIndex2Color(p[x]) & 0xFFFFFF) & 0xFFFFFF);
    }
  }
  g_Frames.push_back(f);
  GUI_MEMDEV__WriteToDisplay(hMem);
}

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pDisplay = GUI_MEMDEV_CreateDevice(kX, kY, 32, &LCD_API_ColorConv_M888);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_pDisplay));
    GUI_SelectLayer(0);
    LCD_SetClipRectMax();
    GUI_X_SetTime(1000);
    GUI_X_SetFrameCost(5);
    GUI_MEMDEV__TimePerFrame = 20;
    GUI_MEMDEV__pfMEMDEV_Write = LogFrame;
    g_Frames.clear();
    m_hDesk = WM_GetDesktopWindow();
    WM_SetCallback(m_hDesk, cbDesktop);
    m_hWin = WM_CreateWindow(kWx, kWy, kWw, kWh, 0, cbWindow, 0);
    WM_CreateWindowAsChild(kCx, kCy, kCw, kCh, m_hWin, WM_CF_SHOW, cbChild, 0);
    GUI_Exec();  // the desktop on the display
  }
  void TearDown() override {
    GUI_MEMDEV__pfMEMDEV_Write = GUI_MEMDEV__WriteToDisplay;
    GUI_MEMDEV__pCbAnimation = nullptr;
    GUI_X_SetFrameCost(0);
    WM_Exit();
    GUI_MEMDEV_DeleteDevice(m_pDisplay);
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  // Display pixels now.
  U32 Screen(int x, int y) { return m_pDisplay->pDeviceApi->pfGetPixelIndex(m_pDisplay, x, y) & 0xFFFFFF; }
  int m_Live = 0;
  DEVICE *m_pDisplay = nullptr;
  WM_HWIN m_hDesk = 0, m_hWin = 0;
};

// The frame's first difference from a reference composition, "" when equal.
std::string Diff(const FRAME &f, const std::function<U32(int, int)> &Want) {
  for (int y = f.y0; y < f.y0 + f.ySize; y++) {
    for (int x = f.x0; x < f.x0 + f.xSize; x++) {
      if (f.At(x, y) != Want(x, y)) {
        char s[96];
        snprintf(s, sizeof(s), "at %d,%d: %06X, want %06X", x, y, (unsigned)f.At(x, y), (unsigned)Want(x, y));
        return s;
      }
    }
  }
  return "";
}

// Background with the window's content at (x, y), cut to [cx0, cx1) x [cy0, cy1) when given.
std::function<U32(int, int)> WindowAt(int xw, int yw) {
  return [=](int x, int y) {
    int u = x - xw, v = y - yw;
    return u >= 0 && v >= 0 && u < kWw && v < kWh ? Win(u, v) : Bg(x, y);
  };
}

// Easing written from the rule: h = Period / 2; cube of t / h before h, mirrored after.
float EaseRef(int Period, int t) {
  if (Period < 2) return 1.0f;
  int h = Period / 2;
  if (t < h) return 0.5f * std::pow((float)t / h, 3.0f);
  return 1.0f - 0.5f * std::pow((float)(Period - t) / h, 3.0f);
}

TEST_F(Effects, ShiftFramesFollowTheEasingToTheExactEnd) {
  struct {
    int Direction, In;
    int xStart, yStart, dx, dy;  // from the table, for this window and display
  } const aCase[] = {
      {1, 1, kX, kWy, kWx - kX, 0},          // from the right: start at 160, move by -120
      {0, 1, -kWw, kWy, kWx + kWw, 0},
      {2, 1, kWx, -kWh, 0, kWh + kWy},
      {3, 1, kWx, kY, 0, kWy - kY},
      {3, 0, kWx, kWy, 0, kY - kWy},
      {0, 0, kWx, kWy, -kWx - kWw, 0},
  };
  for (const auto &c : aCase) {
    g_Frames.clear();
    WM_ShowWindow(m_hWin);
    int t0 = GUI_GetTime();
    int r = c.In ? GUI_MEMDEV_ShiftInWindow(m_hWin, 200, c.Direction)
                 : GUI_MEMDEV_ShiftOutWindow(m_hWin, 200, c.Direction);
    ASSERT_EQ(0, r);
    // t = 0, 20, ... 200: 11 frames of 20 ms (each frame costs 5 and is paced to 20).
    ASSERT_EQ(11u, g_Frames.size()) << c.Direction;
    int Last = c.In ? c.xStart : 0;
    for (size_t i = 0; i < g_Frames.size(); i++) {
      const FRAME &f = g_Frames[i];
      int t = f.Time - t0;
      EXPECT_EQ((int)(20 * i), t);
      float e = EaseRef(200, t);
      int x = c.xStart + (int)(c.dx * e), y = c.yStart + (int)(c.dy * e);
      EXPECT_EQ("", Diff(f, WindowAt(x, y))) << "dir " << c.Direction << " frame " << i;
      int Pos = c.dx ? x : y;
      if (i > 0) {  // monotonic
        EXPECT_TRUE(c.dx + c.dy > 0 ? Pos >= Last : Pos <= Last) << i;
      }
      Last = Pos;
    }
    const FRAME &End = g_Frames.back();
    EXPECT_EQ("", Diff(End, WindowAt(c.xStart + c.dx, c.yStart + c.dy)));
    EXPECT_EQ(c.In ? 1 : 0, WM_IsVisible(m_hWin));
    EXPECT_EQ(0, WM_IsInvalid(m_hDesk));
  }
}

TEST_F(Effects, FadeMixesWindowAndBackground) {
  auto Mix = [](U32 a, U32 b, int I) {
    U32 r = 0;
    for (int k = 0; k < 24; k += 8) {
      U32 ca = (a >> k) & 0xFF, cb = (b >> k) & 0xFF;
      r |= ((ca * I + cb * (255 - I) + 127) / 255) << k;
    }
    return r;
  };
  for (int In : {1, 0}) {
    g_Frames.clear();
    WM_ShowWindow(m_hWin);
    int t0 = GUI_GetTime();
    ASSERT_EQ(0, In ? GUI_MEMDEV_FadeInWindow(m_hWin, 100) : GUI_MEMDEV_FadeOutWindow(m_hWin, 100));
    ASSERT_EQ(5u, g_Frames.size());  // one frame time first: t = 20, 40, 60, 80, 100
    for (size_t i = 0; i < g_Frames.size(); i++) {
      const FRAME &f = g_Frames[i];
      int t = f.Time - t0;
      EXPECT_EQ((int)(20 * (i + 1)), t);
      ASSERT_EQ(kWx, f.x0);
      ASSERT_EQ(kWw, f.xSize);
      int I = In ? 255 * t / 100 : 255 - 255 * t / 100;
      EXPECT_EQ("", Diff(f, [&](int x, int y) { return Mix(Win(x - kWx, y - kWy), Bg(x, y), I); }))
          << "frame " << i;
    }
    EXPECT_EQ(In, WM_IsVisible(m_hWin));
  }
  // Period 0: one frame at full intensity.
  g_Frames.clear();
  ASSERT_EQ(0, GUI_MEMDEV_FadeInWindow(m_hWin, 0));
  ASSERT_EQ(1u, g_Frames.size());
  EXPECT_EQ("", Diff(g_Frames[0], WindowAt(kWx, kWy)));
}

TEST_F(Effects, MoveGrowsIntoPlaceAndShrinksAway) {
  for (int a180 : {0, 1}) {
    g_Frames.clear();
    ASSERT_EQ(0, GUI_MEMDEV_MoveInWindow(m_hWin, 10, 80, a180, 200));
    ASSERT_EQ(10u, g_Frames.size());
    // The window grows: more of it is seen in every frame; the last frame is exact.
    size_t Last = 0;
    for (const FRAME &f : g_Frames) {
      size_t n = 0;
      for (int y = 0; y < kY; y++) {
        for (int x = 0; x < kX; x++) {
          n += f.At(x, y) != Bg(x, y);
        }
      }
      EXPECT_GE(n, Last);
      Last = n;
    }
    EXPECT_EQ("", Diff(g_Frames.back(), WindowAt(kWx, kWy)));
    EXPECT_TRUE(WM_IsVisible(m_hWin));
    EXPECT_EQ(0, WM_IsInvalid(m_hWin));
    EXPECT_EQ(0, WM_IsInvalid(m_hDesk));
    // Out: the last frame (magnification 0) shows the background only.
    g_Frames.clear();
    ASSERT_EQ(0, GUI_MEMDEV_MoveOutWindow(m_hWin, 10, 80, a180, 200));
    ASSERT_EQ(10u, g_Frames.size());
    EXPECT_EQ("", Diff(g_Frames.back(), Bg));
    EXPECT_FALSE(WM_IsVisible(m_hWin));
  }
  // Period 0 draws one frame with the end values.
  g_Frames.clear();
  ASSERT_EQ(0, GUI_MEMDEV_MoveInWindow(m_hWin, 0, 0, 3, 0));
  ASSERT_EQ(1u, g_Frames.size());
  EXPECT_EQ("", Diff(g_Frames[0], WindowAt(kWx, kWy)));
  g_Frames.clear();
  ASSERT_EQ(0, GUI_MEMDEV_MoveOutWindow(m_hWin, 0, 0, 3, 0));
  ASSERT_EQ(1u, g_Frames.size());
  EXPECT_EQ("", Diff(g_Frames[0], Bg));
}

TEST_F(Effects, SwapPushesTheOldContentOut) {
  // The window, partly beyond the right edge, brings its new content from the left.
  WM_MoveTo(m_hWin, 130, 20);
  const int x = 130, y = 20, ax = 130, aw = kX - 130;
  for (int Edge : {0, 1, 3}) {
    g_Frames.clear();
    int t0 = GUI_GetTime();
    ASSERT_EQ(0, GUI_MEMDEV_SwapWindow(m_hWin, 100, Edge));
    ASSERT_EQ(6u, g_Frames.size());
    int xs = x, ys = y, ox = 0, oy = 0;
    if (Edge == 0) { xs = x - kWw; ox = kWw; }
    if (Edge == 1) { xs = kX; ox = x - kX; }  // x + w > X
    if (Edge == 3) { ys = y + kWh; oy = -kWh; }
    for (const FRAME &f : g_Frames) {
      ASSERT_EQ(ax, f.x0);
      ASSERT_EQ(aw, f.xSize);
      float e = EaseRef(100, f.Time - t0);
      int mx = (int)(ox * e), my = (int)(oy * e);
      // New content at (xs, ys) + m; the old screen moved by m; the old screen where neither is.
      EXPECT_EQ("", Diff(f, [&](int px, int py) {
        int u = px - (xs + mx), v = py - (ys + my);
        if (u >= 0 && v >= 0 && u < kWw && v < kWh) return Win(u, v);
        int ou = px - mx, ov = py - my;
        if (ou >= ax && ou < ax + aw && ov >= y && ov < y + kWh) return Bg(ou, ov);
        return Bg(px, py);
      })) << "edge " << Edge << " t " << f.Time - t0;
    }
    EXPECT_EQ("", Diff(g_Frames.back(), WindowAt(x, y)));
    EXPECT_TRUE(WM_IsVisible(m_hWin));
  }
  // Completely outside the display: 1, nothing written, the window shown.
  WM_HideWindow(m_hWin);
  WM_MoveTo(m_hWin, kX + 5, 0);
  g_Frames.clear();
  EXPECT_EQ(1, GUI_MEMDEV_SwapWindow(m_hWin, 100, 0));
  EXPECT_TRUE(g_Frames.empty());
  EXPECT_TRUE(WM_IsVisible(m_hWin));
}

TEST_F(Effects, SlowFramesGiveFewerFramesAndStillEndExactly) {
  // A frame costs 45 ms, more than the frame time: frames at t = 0, 45, 90, 135, 180, then the
  // last one at t = Period (225 capped to 200).
  GUI_X_SetFrameCost(45);
  int t0 = GUI_GetTime();
  ASSERT_EQ(0, GUI_MEMDEV_ShiftInWindow(m_hWin, 200, 2));
  ASSERT_EQ(6u, g_Frames.size());
  for (size_t i = 0; i < 5; i++) {
    EXPECT_EQ((int)(45 * i), g_Frames[i].Time - t0);
  }
  EXPECT_EQ("", Diff(g_Frames.back(), WindowAt(kWx, kWy)));
}

TEST_F(Effects, ShortPeriodsEndAtOnce) {
  for (int Period : {0, 1}) {
    g_Frames.clear();
    ASSERT_EQ(0, GUI_MEMDEV_ShiftInWindow(m_hWin, Period, 1));
    EXPECT_EQ("", Diff(g_Frames.back(), WindowAt(kWx, kWy))) << Period;
    EXPECT_LE(g_Frames.size(), 2u);
    g_Frames.clear();
    ASSERT_EQ(0, GUI_MEMDEV_SwapWindow(m_hWin, Period, 2));
    EXPECT_EQ("", Diff(g_Frames.back(), WindowAt(kWx, kWy))) << Period;
  }
}

TEST_F(Effects, DesktopLargerThanTheDisplayIsCutDuringTheEffect) {
  WM_SetSize(m_hDesk, 200, 120);
  ASSERT_EQ(0, GUI_MEMDEV_FadeInWindow(m_hWin, 60));
  ASSERT_FALSE(g_Frames.empty());
  for (const FRAME &f : g_Frames) {
    EXPECT_EQ(kX, f.xDesk);
    EXPECT_EQ(kY, f.yDesk);
  }
  EXPECT_EQ(200, WM_GetWindowSizeX(m_hDesk));
  EXPECT_EQ(120, WM_GetWindowSizeY(m_hDesk));
}

int g_NumCalls;
int StopAfterThree(int TimeRem, void *pVoid) {
  EXPECT_EQ(&g_NumCalls, pVoid);
  EXPECT_GE(TimeRem, 0);
  return ++g_NumCalls == 3;
}

TEST_F(Effects, AnimationCallbackStopsFadeShiftAndSwap) {
  GUI_MEMDEV__pCbAnimation = StopAfterThree;
  GUI_MEMDEV__pVoid = &g_NumCalls;
  for (int Kind = 0; Kind < 3; Kind++) {
    g_Frames.clear();
    g_NumCalls = 0;
    int r = Kind == 0 ? GUI_MEMDEV_FadeOutWindow(m_hWin, 500)
          : Kind == 1 ? GUI_MEMDEV_ShiftOutWindow(m_hWin, 500, 2)
                      : GUI_MEMDEV_SwapWindow(m_hWin, 500, 3);
    EXPECT_EQ(0, r);
    EXPECT_EQ(3u, g_Frames.size()) << Kind;
  }
  g_Frames.clear();
  g_NumCalls = 0;
  EXPECT_EQ(0, GUI_MEMDEV_MoveInWindow(m_hWin, 0, 0, 0, 100));  // move does not ask
  EXPECT_EQ(5u, g_Frames.size());
  EXPECT_EQ(0, g_NumCalls);
}

TEST_F(Effects, EveryAllocationFailureRestoresTheDesktop) {
  WM_SetSize(m_hDesk, 200, 120);
  typedef std::function<int()> RUN;
  struct {
    const char *pName;
    RUN Run;
    int Shown;
  } const aCase[] = {
      {"move in", [&] { return GUI_MEMDEV_MoveInWindow(m_hWin, 0, 0, 1, 40); }, 1},
      {"move out", [&] { return GUI_MEMDEV_MoveOutWindow(m_hWin, 0, 0, 1, 40); }, 0},
      {"fade in", [&] { return GUI_MEMDEV_FadeInWindow(m_hWin, 40); }, 1},
      {"fade out", [&] { return GUI_MEMDEV_FadeOutWindow(m_hWin, 40); }, 0},
      {"shift in", [&] { return GUI_MEMDEV_ShiftInWindow(m_hWin, 40, 0); }, 1},
      {"shift out", [&] { return GUI_MEMDEV_ShiftOutWindow(m_hWin, 40, 3); }, 0},
      {"swap", [&] { return GUI_MEMDEV_SwapWindow(m_hWin, 40, 1); }, 1},
  };
  int Live = GUI_ALLOC_GetNumLiveBlocks();
  for (const auto &c : aCase) {
    int n = BENCH_Alloc_ForEachFailure([&](int k) {
      int r = c.Run();
      EXPECT_EQ(k ? 1 : 0, r) << c.pName << " failing request " << k;
      EXPECT_EQ(200, WM_GetWindowSizeX(m_hDesk)) << c.pName << " " << k;
      EXPECT_EQ(120, WM_GetWindowSizeY(m_hDesk)) << c.pName << " " << k;
      EXPECT_EQ(c.Shown, WM_IsVisible(m_hWin)) << c.pName << " " << k;
      EXPECT_EQ(0, GUI_MEMDEV_GetWindowDevice(m_hWin)) << c.pName;
      EXPECT_EQ(0, GUI_MEMDEV_GetWindowDevice(m_hDesk)) << c.pName;
      EXPECT_EQ(0, GUI_MEMDEV_GetSelected());
      EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << c.pName << " failing request " << k;
    });
    EXPECT_GE(n, 3) << c.pName;  // window, background and destination devices at least
  }
}

}  // namespace
