// The switch object of generated screens: setup commands, bitmap slots drawn from streamed
// bitmaps (pixels on the display), the skin's size answers and slot checks, texts by id in
// the current language and after a language change, its jobs.
#include "BENCH_FrameBuffer.h"
#include "../GUI/Kivo/Kivo.h"
#include "SWITCH.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A streamed bitmap (8 bits per pixel, one palette colour) written here from the format:
// signature, format code 100, xSize, ySize, BytesPerLine, BitsPerPixel, NumColors, HasTrans,
// the palette (0xTTBBGGRR), the rows.
struct STREAM {
  std::vector<U8> Bytes;  // heap storage: aligned for the palette words
  STREAM(int w, int h, U32 Color) {
    U16 aHead[8] = {0x4D42, 100, (U16)w, (U16)h, (U16)w, 8, 1, 0};
    for (U16 v : aHead) Bytes.push_back((U8)v), Bytes.push_back((U8)(v >> 8));
    for (int i = 0; i < 4; i++) Bytes.push_back((U8)(Color >> (8 * i)));
    Bytes.resize(Bytes.size() + (size_t)w * h, 0);
  }
};

const char kEnglish[] = "Off\nOn\n";
const char kGerman[] = "Aus\nEin\n";
const KIVO_RES_TEXT g_aText[] = {{nullptr, kEnglish, sizeof kEnglish - 1}, {nullptr, kGerman, sizeof kGerman - 1}};
const KIVO_TEXT_INIT g_TextInit = {g_aText, 2};

KIVO_SETUP_ITEM Item(U32 Cmd, std::vector<std::pair<KIVO_WORD, KIVO_WORD>> Groups = {}) {
  KIVO_SETUP_ITEM s = {};
  s.Id = 7;
  s.Command = Cmd;
  for (size_t k = 0; k < Groups.size(); k++) {
    s.aPara[k].Value = Groups[k].first;
    s.aPara[k].Aux = Groups[k].second;
  }
  return s;
}

class KivoSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_pLayer = new BENCH_FB_LAYER(120, 60, 32, &LCD_API_ColorConv_M888);
    KIVO_Init();
    WM_SetDesktopColor(0x00FF00);
    KIVO_TextInitMem(&g_TextInit);
    GUI_LANG_SetLang(0);
    KIVO_DISPOSE d = {};
    d.Coord[0] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, 10, 0, 0};
    d.Coord[1] = KIVO_COORD{KIVO_MODE_PARENT_EDGE, 20, 0, 0};
    d.xSize = 60;
    d.ySize = 20;
    m_h = WM_OBJECT_SWITCH_Create(&d, 0, 7);
    ASSERT_NE(0, m_h);
    KIVO__DisposeObject(m_h, -1);
  }
  void TearDown() override {
    WM_Exit();
    delete m_pLayer;
    EXPECT_EQ(0, GUI_ANIM_GetNumAnims());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  U32 Pixel(int x, int y) {
    GUI_Exec();
    return m_pLayer->Logical().At(x, y) & 0xFFFFFF;
  }
  std::string Text(int i) {
    char s[32];
    SWITCH_GetText(m_h, i, s, sizeof s);
    return s;
  }
  int m_Live = 0;
  BENCH_FB_LAYER *m_pLayer = nullptr;
  WM_HWIN m_h = 0;
};

TEST_F(KivoSwitch, BitmapSlotsDrawTheStateAndAnEmptySlotDrawsNothing) {
  STREAM Red(60, 20, 0x0000FF), Blue(20, 20, 0xFF0000), Grey(20, 20, 0x808080), Dark(60, 20, 0x202020);
  int x = -1, y = -1;
  SWITCH_GetSkinSize(m_h, &x, &y);
  EXPECT_EQ(0, x);  // no slot 0 yet
  KIVO_SETUP_ITEM s = Item(8, {{0, (KIVO_WORD)Red.Bytes.data()},
                                {0, (KIVO_WORD)Dark.Bytes.data()},
                                {0, 0},  // slot 2 stays empty
                                {0, (KIVO_WORD)Blue.Bytes.data()},
                                {0, (KIVO_WORD)Grey.Bytes.data()},
                                {0, 0}});
  ASSERT_EQ(0, WM_OBJECT_SWITCH_Setup(m_h, &s));
  SWITCH_GetSkinSize(m_h, &x, &y);
  EXPECT_EQ(60, x);
  EXPECT_EQ(20, y);
  // Display indices of the 8-8-8 conversion: 0xRRGGBB.
  EXPECT_EQ(0x0000FFu, Pixel(10 + 5, 20 + 10));   // thumb at the left
  EXPECT_EQ(0xFF0000u, Pixel(10 + 50, 20 + 10));  // background of state 0
  SWITCH_SetState(m_h, 1);
  EXPECT_EQ(0x202020u, Pixel(10 + 5, 20 + 10));
  EXPECT_EQ(0x0000FFu, Pixel(10 + 50, 20 + 10));
  WM_DisableWindow(m_h);  // slots 2 and 5 are empty: the desktop shows through
  EXPECT_EQ(0x00FF00u, Pixel(10 + 5, 20 + 10));
  EXPECT_EQ(0x00FF00u, Pixel(10 + 50, 20 + 10));
  // Slots outside 0 ... 5 (a negative one too) draw nothing.
  WIDGET_DRAW_ITEM_FUNC *pfSkin = SWITCH_GetSkin(m_h);
  ASSERT_NE(nullptr, pfSkin);
  WM_SelectWindow(m_h);
  for (int n : {-1, 6, (int)0x80000000}) {
    WIDGET_ITEM_DRAW_INFO Info = {m_h, WIDGET_ITEM_DRAW_BITMAP, n, 0, 0, 59, 19, nullptr};
    pfSkin(&Info);
  }
  WM_SelectWindow(0);
  EXPECT_EQ(0x00FF00u, m_pLayer->Logical().At(15, 30) & 0xFFFFFF);
}

TEST_F(KivoSwitch, TextsByIdFollowTheLanguage) {
  // Without text ids nothing is fetched: a text set by hand stays through a language change.
  SWITCH_SetText(m_h, 0, "Hand");
  WM_SendMessageNoPara(m_h, KIVO_MSG_LANG_CHANGED);
  Pixel(0, 0);
  EXPECT_EQ("Hand", Text(0));
  KIVO_SETUP_ITEM s = Item(11, {{1, 0}});  // text 1 as text of state 0
  ASSERT_EQ(0, WM_OBJECT_SWITCH_Setup(m_h, &s));
  EXPECT_EQ("Hand", Text(0));  // fetched at the next draw
  Pixel(0, 0);
  EXPECT_EQ("On", Text(0));
  s = Item(35, {{0, 0}});
  ASSERT_EQ(0, WM_OBJECT_SWITCH_Setup(m_h, &s));
  Pixel(0, 0);
  EXPECT_EQ("Off", Text(1));
  GUI_LANG_SetLang(1);
  Pixel(0, 0);
  EXPECT_EQ("On", Text(0));  // no change message yet
  WM_SendMessageNoPara(m_h, KIVO_MSG_LANG_CHANGED);
  Pixel(0, 0);
  EXPECT_EQ("Ein", Text(0));
  EXPECT_EQ("Aus", Text(1));
}

TEST_F(KivoSwitch, SetupCommandsAndJobs) {
  struct CASE {
    U32 Cmd;
    int Ret;
  } Cases[] = {{1, 0}, {26, 0}, {32, 0}, {14, 1}, {99, 1}, {0, 1}};
  for (const CASE &c : Cases) {
    KIVO_SETUP_ITEM s = Item(c.Cmd, {{0xFF000000, 0}, {0xFFFFFFFF, 0}, {0xFF808080, 0}});
    if (c.Cmd == 26) s.aPara[0].Value = 100;
    EXPECT_EQ(c.Ret, WM_OBJECT_SWITCH_Setup(m_h, &s)) << c.Cmd;  // 14: a font without data
  }
  EXPECT_EQ(1, WM_OBJECT_SWITCH_Setup(WM_GetDesktopWindow(), nullptr));  // not a switch
  // Mode 1: a click on the right half selects state 1; the period of 100 ms moves the thumb.
  GUI_PID_STATE p = {10 + 50, 30, 1, 0};
  GUI_PID_StoreState(&p);
  p.Pressed = 0;
  GUI_PID_StoreState(&p);
  EXPECT_EQ(1, SWITCH_GetState(m_h));
  EXPECT_LT(SWITCH_GetThumbPos(m_h), GUI_ANIM_RANGE);
  GUI_Delay(150);
  EXPECT_EQ(GUI_ANIM_RANGE, SWITCH_GetThumbPos(m_h));
  // The job table: 5 rows, counted in the answer's message id.
  WM_MESSAGE Msg = {KIVO_MSG_GET_JOBS, m_h, 0, {nullptr}};
  WM_SendMessage(m_h, &Msg);
  ASSERT_EQ(5, Msg.MsgId);
  const KIVO_JOB *aJob = (const KIVO_JOB *)Msg.Data.p;
  struct JOBCASE {
    int Job;
    KIVO_WORD Value;
    int State, Enabled;
  } Jobs[] = {{16, 0, 0, 1}, {15, 0, 1, 1}, {17, 0, 0, 1}, {11, 5, 1, 1}, {11, 0, 0, 1}, {1, 0, 0, 0}, {1, 2, 0, 1}};
  for (const JOBCASE &j : Jobs) {
    const KIVO_JOB *pRow = nullptr;
    for (int i = 0; i < 5; i++) {
      if (aJob[i].Job == j.Job) pRow = &aJob[i];
    }
    ASSERT_NE(nullptr, pRow);
    EXPECT_EQ(1, pRow->TargetFlag);
    KIVO_PARA Para[6] = {};
    Para[0].Value = j.Value;
    EXPECT_EQ(0, pRow->pfJob(m_h, 0, Para, 0));
    EXPECT_EQ(j.State, SWITCH_GetState(m_h)) << j.Job;
    EXPECT_EQ(j.Enabled, WM_IsEnabled(m_h)) << j.Job;
  }
  KIVO_PARA Bad[6] = {};
  Bad[0].Value = 3;
  EXPECT_EQ(1, KIVO_ACTION_SetEnable(m_h, 0, Bad, 0));
  GUI_Delay(200);
}

}  // namespace
