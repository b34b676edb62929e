// Stand-in core, stage for the screen runtime: streamed bitmaps written byte by byte from the
// format's tables (drawn from memory and piece by piece through get-data functions of both
// kinds), their size check, gradients and alpha fills, exit hooks and the window services the
// runtime builds on (status bits, lookup by id and by point, bringing to top).
#include "GUI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const int kX = 40, kY = 12;

class CoreStream : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
    m_p = GUI_MEMDEV_CreateDevice(kX, kY, 32, &LCD_API_ColorConv_M888);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_p));
    GUI_SelectLayer(0);
    LCD_SetClipRectMax();
    GUI_SetBkColor(0x000000);
    GUI_Clear();
  }
  void TearDown() override {
    WM_Exit();
    GUI_MEMDEV_DeleteDevice(m_p);
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  U32 Px(int x, int y) { return m_p->pDeviceApi->pfGetPixelIndex(m_p, x, y) & 0xFFFFFF; }
  DEVICE *m_p = nullptr;
  int m_Live = 0;
};

void Put16(std::vector<U8> *v, unsigned x) { v->push_back((U8)x), v->push_back((U8)(x >> 8)); }

std::vector<U8> Header(unsigned Format, unsigned W, unsigned H, unsigned Bpl, unsigned Bpp, unsigned NumColors,
                       unsigned HasTrans) {
  std::vector<U8> v;
  for (unsigned x : {0x4D42u, Format, W, H, Bpl, Bpp, NumColors, HasTrans}) Put16(&v, x);
  return v;
}

// Streams and the display indices (0xRRGGBB, ~0u: untouched) they must leave at 1, 1.
struct Stream {
  const char *pName;
  std::vector<U8> Data;
  int W, H;
  std::vector<U32> Want;
};

std::vector<Stream> Streams() {
  std::vector<Stream> a;
  const U32 kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;  // palette 0xTTBBGGRR
  auto Pal = [&](std::vector<U8> *v, std::initializer_list<U32> c) {
    for (U32 x : c) Put16(v, x & 0xFFFF), Put16(v, x >> 16);
  };
  {  // 4 bits, 3 x 2, index 0 transparent: rows 0 1 2 / 2 1 0
    Stream s{"palette 4 bpp with transparency", Header(100, 3, 2, 2, 4, 3, 1), 3, 2, {}};
    Pal(&s.Data, {kRed, kGreen, kBlue});
    for (U8 b : {0x01, 0x20, 0x21, 0x00}) s.Data.push_back(b);
    s.Want = {~0u, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, ~0u};
    a.push_back(s);
  }
  {  // RLE8, 4 x 2: a run of 5 across the row end, then a literal block of 3
    Stream s{"palette RLE8", Header(7, 4, 2, 4, 8, 2, 0), 4, 2, {}};
    Pal(&s.Data, {kRed, kBlue});
    for (U8 b : {5, 1, 0, 3, 0, 1, 0}) s.Data.push_back(b);
    s.Want = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000};
    a.push_back(s);
  }
  {  // RLE4, 3 x 1: literal of 3 nibbles (odd last in the high nibble)
    Stream s{"palette RLE4", Header(6, 3, 1, 2, 4, 2, 0), 3, 1, {}};
    Pal(&s.Data, {kRed, kGreen});
    for (U8 b : {0, 3, 0x10, 0x10}) s.Data.push_back(b);
    s.Want = {0x00FF00, 0xFF0000, 0x00FF00};
    a.push_back(s);
  }
  {  // RLE16 of 565, 3 x 1: run of 2 white, literal of 1 pure blue
    Stream s{"RLE16", Header(12, 3, 1, 0, 16, 0, 0), 3, 1, {}};
    for (U8 b : {2, 0xFF, 0xFF, 0, 1, 0x1F, 0x00}) s.Data.push_back(b);  // 565: red in bits 0-4
    s.Want = {0xFFFFFF, 0xFFFFFF, 0xFF0000};
    a.push_back(s);
  }
  {  // 565 words, 2 x 2, 5 bytes per line: the second row's words lie at odd addresses
    Stream s{"565 words, odd bytes per line", Header(8, 2, 2, 5, 16, 0, 0), 2, 2, {}};  // red in bits 0-4
    for (U8 b : {0x1F, 0x00, 0xFF, 0xFF, 0xEE, 0x00, 0xF8, 0xE0, 0x07, 0xEE}) s.Data.push_back(b);
    s.Want = {0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00};  // red, white / blue, green (0xRRGGBB)
    a.push_back(s);
  }
  {  // 24 bits: red, green, blue bytes
    Stream s{"RGB bytes", Header(17, 2, 1, 6, 24, 0, 0), 2, 1, {}};
    for (U8 b : {0x12, 0x34, 0x56, 0xFE, 0xDC, 0xBA}) s.Data.push_back(b);
    s.Want = {0x123456, 0xFEDCBA};
    a.push_back(s);
  }
  {  // 0xAARRGGBB: opaque, invisible
    Stream s{"ARGB words", Header(29, 2, 1, 8, 32, 0, 0), 2, 1, {}};
    for (U8 b : {0x30, 0x20, 0x10, 0xFF, 0x99, 0x99, 0x99, 0x00}) s.Data.push_back(b);
    s.Want = {0x102030, ~0u};
    a.push_back(s);
  }
  return a;
}

// Get-data functions over a vector: one fills the caller's buffer with at most kChunk bytes,
// the other hands out its own bytes.
const unsigned kChunk = 5;
int g_Calls;
int GetFill(void *p, const U8 **ppData, unsigned n, U32 Off) {
  const std::vector<U8> *v = (const std::vector<U8> *)p;
  g_Calls++;
  if (Off >= v->size()) return 0;
  unsigned k = std::min<unsigned>({n, kChunk, (unsigned)(v->size() - Off)});
  memcpy((void *)*ppData, v->data() + Off, k);
  return (int)k;
}
int GetOwn(void *p, const U8 **ppData, unsigned n, U32 Off) {
  const std::vector<U8> *v = (const std::vector<U8> *)p;
  g_Calls++;
  if (Off >= v->size()) return 0;
  *ppData = v->data() + Off;
  return (int)std::min<size_t>(n, v->size() - Off);
}

TEST_F(CoreStream, StreamsWrittenFromTheFormatDrawFromMemoryAndByPieces) {
  for (const Stream &s : Streams()) {
    SCOPED_TRACE(s.pName);
    std::vector<U32> Aligned((s.Data.size() + 3) / 4);
    memcpy(Aligned.data(), s.Data.data(), s.Data.size());
    EXPECT_EQ(s.Data.size(), GUI__GetStreamedBitmapSize(Aligned.data(), (U32)s.Data.size()));
    EXPECT_EQ(0u, GUI__GetStreamedBitmapSize(Aligned.data(), (U32)s.Data.size() - 1));
    GUI_BITMAPSTREAM_INFO Info;
    ASSERT_EQ(0, GUI_GetStreamedBitmapInfo(Aligned.data(), &Info));
    EXPECT_EQ(s.W, Info.XSize);
    EXPECT_EQ(s.H, Info.YSize);
    for (int Road = 0; Road < 3; Road++) {
      SCOPED_TRACE(Road);
      GUI_SetBkColor(0x777777);
      GUI_Clear();
      if (Road == 0) {
        GUI_BITMAP b;
        GUI_LOGPALETTE p;
        ASSERT_EQ(0, GUI_CreateBitmapFromStream(&b, &p, Aligned.data()));
        GUI_DrawBitmap(&b, 1, 1);
      } else {
        g_Calls = 0;
        int Live = GUI_ALLOC_GetNumAllocs();
        GUI_DrawStreamedBitmapExAuto(Road == 1 ? GetFill : GetOwn, (void *)&s.Data, 1, 1);
        EXPECT_EQ(Live, GUI_ALLOC_GetNumAllocs());  // no allocation
        EXPECT_GT(g_Calls, 1);
      }
      for (int i = 0; i < s.W * s.H; i++) {
        U32 Want = s.Want[i] == ~0u ? 0x777777 : s.Want[i];
        EXPECT_EQ(Want, Px(1 + i % s.W, 1 + i / s.W)) << "pixel " << i;
      }
      EXPECT_EQ(0x777777u, Px(1 + s.W, 1));
    }
  }
}

TEST_F(CoreStream, BadHeadersAndShortDataAreRefused) {
  struct Case {
    const char *pName;
    std::vector<U8> Data;
  } const aCase[] = {
      {"signature", [] { auto v = Header(17, 1, 1, 3, 24, 0, 0); v[0] = 'X'; v.resize(19); return v; }()},
      {"format without stream", [] { auto v = Header(14, 1, 1, 3, 24, 0, 0); v.resize(19); return v; }()},
      {"bits per pixel not the format's", [] { auto v = Header(8, 1, 1, 2, 8, 0, 0); v.resize(18); return v; }()},
      {"line shorter than the width", [] { auto v = Header(17, 4, 1, 3, 24, 0, 0); v.resize(28); return v; }()},
      {"palette RLE without palette", [] { auto v = Header(7, 1, 1, 1, 8, 0, 0); v.resize(18); return v; }()},
      {"zero width", [] { auto v = Header(17, 0, 1, 0, 24, 0, 0); return v; }()},
      {"RLE past the end", [] { auto v = Header(18, 9, 1, 9, 8, 0, 0); v.push_back(0); v.push_back(9); return v; }()},
      {"empty literal block", [] { auto v = Header(18, 9, 1, 9, 8, 0, 0); for (U8 b : {0, 0, 0, 0}) v.push_back(b); return v; }()},
  };
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.pName);
    std::vector<U32> Aligned((c.Data.size() + 3) / 4 + 1);
    memcpy(Aligned.data(), c.Data.data(), c.Data.size());
    EXPECT_EQ(0u, GUI__GetStreamedBitmapSize(Aligned.data(), (U32)c.Data.size()));
    GUI_SetBkColor(0x777777);
    GUI_Clear();
    GUI_DrawStreamedBitmapExAuto(GetFill, (void *)&c.Data, 0, 0);  // nothing outside the data
    EXPECT_EQ(0x777777u, Px(8, 0));
  }
  GUI_BITMAPSTREAM_INFO Info;
  EXPECT_EQ(1, GUI_GetStreamedBitmapInfo(nullptr, &Info));
  EXPECT_EQ(1, GUI_GetStreamedBitmapInfoEx(GetFill, (void *)&aCase[0].Data, &Info));
  const std::vector<U8> Good = Streams()[1].Data;
  ASSERT_EQ(0, GUI_GetStreamedBitmapInfoEx(GetFill, (void *)&Good, &Info));  // header in 5-byte pieces
  EXPECT_EQ(4, Info.XSize);
  EXPECT_EQ(2, Info.NumColors);
}

TEST_F(CoreStream, GradientsAndAlphaFills) {
  GUI_DrawGradientH(0, 0, 4, 1, 0x000000, 0x0000FF);  // red 0 ... 255 over 5 columns
  const unsigned aRed[] = {0, 64, 128, 191, 255};
  for (int x = 0; x < 5; x++) EXPECT_EQ(aRed[x] << 16, Px(x, 1)) << x;
  GUI_DrawGradientV(10, 0, 10, 2, 0x00FF00, 0xFF0000);  // green to blue over 3 rows
  EXPECT_EQ(0x00FF00u, Px(10, 0));
  EXPECT_EQ(0x007F80u, Px(10, 1));  // halfway: 127.5 each, halves rounded away from the start
  EXPECT_EQ(0x0000FFu, Px(10, 2));
  // alpha: transparency 0x40 over white; off, the same colour replaces the pixels
  GUI_SetBkColor(0xFFFFFF);
  GUI_Clear();
  GUI_SetColor(0x400000FF);
  EXPECT_EQ(0, GUI_EnableAlpha(1));
  GUI_FillRect(0, 0, 1, 1);
  unsigned Mix = (255 * 0x40 + 127) / 255;  // the white that shows through in green and blue
  EXPECT_EQ(0xFF0000u | Mix << 8 | Mix, Px(1, 1));
  GUI_SetColor(0xFF0000FF);  // invisible
  GUI_FillRect(3, 0, 4, 1);
  EXPECT_EQ(0xFFFFFFu, Px(3, 0));
  EXPECT_EQ(1, GUI_EnableAlpha(0));
  GUI_SetColor(0x400000FF);
  GUI_FillRect(5, 0, 6, 1);
  EXPECT_EQ(0xFF0000u, Px(5, 0));
  EXPECT_EQ(0x80336699u, GUI_Color2ARGB(GUI_ARGB2Color(0x80336699u)));
  EXPECT_EQ(0x7F996633u, GUI_ARGB2Color(0x80336699u));
}

std::string g_Exit;
void Exit1(void) { g_Exit += "1"; }
void Exit2(void) { g_Exit += "2"; }

TEST(CoreExit, HooksRunOnceLastRegisteredFirst) {
  static GUI_REGISTER_EXIT a = {Exit1, nullptr}, b = {Exit2, nullptr};
  g_Exit.clear();
  GUI__RegisterExit(&a);
  GUI__RegisterExit(&b);
  GUI__RegisterExit(&a);  // already there
  GUI_Exit();
  EXPECT_EQ("21", g_Exit);
  GUI_Exit();
  EXPECT_EQ("21", g_Exit);
}

TEST_F(CoreStream, WindowsByIdByPointAndOnTop) {
  WM_HWIN d = WM_GetDesktopWindow();
  WM_HWIN a = WM_CreateWindowAsChild(0, 0, 20, 10, d, WM_CF_SHOW | WM_CF_OBJECT, nullptr, 0);
  WM_HWIN a1 = WM_CreateWindowAsChild(2, 2, 5, 5, a, WM_CF_SHOW, nullptr, 0);
  WM_HWIN b = WM_CreateWindowAsChild(10, 0, 20, 10, d, WM_CF_SHOW, nullptr, 0);
  WM_HWIN hidden = WM_CreateWindowAsChild(12, 2, 5, 5, b, 0, nullptr, 0);
  WM_SetId(a1, 7), WM_SetId(b, 7), WM_SetId(hidden, 9);
  EXPECT_EQ((U32)(WM_CF_SHOW | WM_CF_OBJECT), WM_GetStatus(a));
  EXPECT_EQ(a1, WM_GetDialogItem(d, 7));  // depth first
  EXPECT_EQ(0, WM_GetDialogItem(a, 9));
  EXPECT_EQ(hidden, WM_GetDialogItem(b, 9));
  EXPECT_EQ(b, WM_Screen2hWin(15, 3));    // b lies over a; its hidden child does not count
  EXPECT_EQ(a1, WM_Screen2hWin(3, 3));
  WM_BringToTop(a);
  EXPECT_EQ(a, WM_Screen2hWin(15, 3));
  EXPECT_EQ(b, WM_GetFirstChild(d));
  EXPECT_EQ(d, WM_Screen2hWin(35, 11));
  EXPECT_EQ(0, WM_Screen2hWin(-1, 0));
  WM_SetHasTrans(b);
  EXPECT_EQ(1, WM_GetHasTrans(b));
  WM_ClrHasTrans(b);
  EXPECT_EQ(0, WM_GetHasTrans(b));
  WM_HWIN o = WM_OBJECT_WINDOW_Create(nullptr, a, 33);
  EXPECT_EQ(33, WM_GetId(o));
  EXPECT_NE(0u, WM_GetStatus(o) & WM_CF_OBJECT);
  int x = 5;
  WM_OBJECT_WINDOW_SetPara(o, &x);
  EXPECT_EQ(&x, WM_OBJECT_WINDOW_GetPara(o));
  EXPECT_EQ(nullptr, WM_OBJECT_WINDOW_GetPara(a));
  WM_MESSAGE Msg = {WM_OBJECT_GET_DISPOSE, o, 0, {nullptr}};
  WM_SendMessage(o, &Msg);
  ASSERT_NE(nullptr, Msg.Data.p);
  for (int i = 0; i < WM_OBJECT_DISPOSE_SIZE; i++) EXPECT_EQ(0, ((const U8 *)Msg.Data.p)[i]);
}

}  // namespace
