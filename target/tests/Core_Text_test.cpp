// Text: character decoding (UTF-8 and Shift-JIS), the text loop through the draw-character
// hook, and the proportional font types drawing small hand-made fonts (standard, extended,
// antialiased) in every text mode. Expected pixels are worked from the fonts' bit patterns.
#include "GUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Standard 1-bit font, 2 rows: 'A' 3 wide advancing 4 (X.X / .X.), 'i' 1 wide advancing 2.
const unsigned char acA[] = {0xA0, 0x40};
const unsigned char aci[] = {0x80, 0x80};
const GUI_CHARINFO aStdInfo[] = {{3, 4, 1, acA}};
const GUI_CHARINFO aStdInfo2[] = {{1, 2, 1, aci}};
const GUI_FONT_PROP StdProp2 = {'i', 'i', aStdInfo2, nullptr};
const GUI_FONT_PROP StdProp = {'A', 'A', aStdInfo, &StdProp2};
GUI_FONT StdFont;

// Extended 1-bit: 'B' a 2 x 1 bar at (1, 1) advancing 3, in a 3-row font.
const unsigned char acB[] = {0xC0};
const GUI_CHARINFO_EXT aExtInfo[] = {{2, 1, 1, 1, 3, acB}};
const GUI_FONT_PROP_EXT ExtProp = {'B', 'B', aExtInfo, nullptr};
GUI_FONT ExtFont;

// Antialiased 2 bits: 'C' one row of levels 0 1 2 3.
const unsigned char acC[] = {0x1B};
const GUI_CHARINFO aAA2Info[] = {{4, 4, 1, acC}};
const GUI_FONT_PROP AA2Prop = {'C', 'C', aAA2Info, nullptr};
GUI_FONT AA2Font;

// Extended framed: 'F' 3 x 1 at (0, 0) advancing 3: pixel plane X.. then frame plane .X.
const unsigned char acF[] = {0x80, 0x40};
const GUI_CHARINFO_EXT aFrmInfo[] = {{3, 1, 0, 0, 3, acF}};
const GUI_FONT_PROP_EXT FrmProp = {'F', 'F', aFrmInfo, nullptr};
GUI_FONT FrmFont;

void MakeFonts() {
  StdFont = GUI_FONT{GUI_FONTTYPE_PROP, 2, 2, 1, 1, {&StdProp}, 1, 1, 2};
  ExtFont = GUI_FONT{GUI_FONTTYPE_PROP_EXT, 3, 3, 1, 1, {nullptr}, 2, 1, 2};
  ExtFont.p.pPropExt = &ExtProp;
  AA2Font = GUI_FONT{GUI_FONTTYPE_PROP_AA2, 1, 1, 1, 1, {&AA2Prop}, 1, 1, 1};
  FrmFont = GUI_FONT{GUI_FONTTYPE_PROP_FRM, 1, 1, 1, 1, {nullptr}, 1, 1, 1};
  FrmFont.p.pPropExt = &FrmProp;
}

TEST(CoreText, DecodesUtf8AndNeverPassesTheEnd) {
  struct {
    const char *s;
    U16 Code;
    int Len;
  } const aCase[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE0\xB8\x81", 0x0E01, 3},
      {"\xEF\xBF\xBD", 0xFFFD, 3},
      {"\xC3", 0xFFFD, 1},               // truncated by the end of the string
      {"\xE0\xB8", 0xFFFD, 1},
      {"\xC0\xAF", 0xFFFD, 1},           // overlong
      {"\xE0\x80\x80", 0xFFFD, 1},
      {"\xED\xA0\x80", 0xFFFD, 1},       // surrogate
      {"\xF0\x9F\x98\x80", 0xFFFD, 4},   // beyond 16 bits: one replacement for the sequence
      {"\x80", 0xFFFD, 1},
      {"\xFF", 0xFFFD, 1},
      {"", 0, 0},
  };
  GUI_SetFont(nullptr);
  for (const auto &c : aCase) {
    const char *p = c.s;
    EXPECT_EQ(c.Code, GUI_UC__GetCharCodeInc(&p)) << std::string(c.s).size() << " bytes";
    EXPECT_EQ(c.Len, p - c.s);
  }
  EXPECT_EQ(3, GUI_UC__NumChars("a\xC3\xA9z", 4));
  EXPECT_EQ(2, GUI_UC__NumChars("a\xC3\xA9z", 2));  // stops after the character the count ends in
  EXPECT_EQ(1, GUI_UC__NumChars("a\0b", 3));
}

TEST(CoreText, DecodesShiftJisForSjisFonts) {
  GUI_FONT f = {GUI_FONTTYPE_PROP_SJIS, 2, 2, 1, 1, {nullptr}, 0, 0, 0};
  GUI_SetFont(&f);
  const char *s = "\x82\xA0" "A\x82\n";
  EXPECT_EQ(0x82A0, GUI_UC__GetCharCodeInc(&s));
  EXPECT_EQ('A', GUI_UC__GetCharCodeInc(&s));
  EXPECT_EQ(0x82, GUI_UC__GetCharCodeInc(&s));  // no trail byte: a single byte
  EXPECT_EQ('\n', GUI_UC__GetCharCodeInc(&s));
  GUI_SetFont(nullptr);
}

std::vector<std::pair<int, U16>> g_aCall;
int g_ReadAhead;

U16 RecordingHook(int HasNext, const char **ps) {
  U16 c = GUI_UC__GetCharCodeInc(ps);
  g_aCall.push_back({HasNext, c});
  for (int i = 0; i < g_ReadAhead && HasNext; i++) {
    GUI_UC__GetCharCodeInc(ps);  // a hook that reads ahead too far
  }
  return c;
}

TEST(CoreText, TextLoopCallsTheHookOncePerCharacterOfEachLine) {
  MakeFonts();
  GUI_SetFont(&StdFont);
  GUI__pfDrawCharEXT = RecordingHook;
  for (int ReadAhead : {0, 5}) {
    g_aCall.clear();
    g_ReadAhead = ReadAhead;
    GUI_DispStringAt("ab\nc\xC3\xA9" "d\n\nz", 1, 2);
    std::vector<std::pair<int, U16>> Want = {{1, 'a'}, {0, 'b'}, {1, 'c'}, {1, 0xE9}, {0, 'd'}, {0, 'z'}};
    if (ReadAhead) {
      // It runs past its line; each line still starts where it begins.
      Want = {{1, 'a'}, {0, '\n'}, {1, 'c'}, {1, 0}, {0, 0}, {0, 'z'}};
    }
    EXPECT_EQ(Want, g_aCall) << "read ahead " << ReadAhead;
    EXPECT_EQ(2 + 3 * 2, GUI_GetDispPosY());  // three line feeds of the font's distance
    EXPECT_EQ(1, GUI_GetDispPosX());
  }
  GUI__pfDrawCharEXT = GUI__DrawCharEXT;
  GUI_SetFont(nullptr);
}

class CoreTextDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFonts();
    m_p = GUI_MEMDEV_CreateDevice(12, 5, 8, &LCD_API_ColorConv_8);
    ASSERT_NE(nullptr, m_p);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_p));
    GUI_Init();
  }
  void TearDown() override {
    GUI_MEMDEV_DeleteDevice(m_p);
    GUI_Exit();
  }
  void Clear(LCD_PIXELINDEX v) {
    GUI_SetBkColorIndex(v);
    GUI_Clear();
  }
  std::string Rows() {
    std::string s;
    for (int y = 0; y < 5; y++) {
      for (int x = 0; x < 12; x++) {
        LCD_PIXELINDEX v = m_p->pDeviceApi->pfGetPixelIndex(m_p, x, y);
        s += v == 0 ? '.' : v == 255 ? '#' : v == 50 ? 'b' : v == 9 ? 'o' : '?';
      }
      s += '\n';
    }
    return s;
  }
  DEVICE *m_p = nullptr;
};

TEST_F(CoreTextDraw, StandardFontInEveryTextMode) {
  GUI_SetFont(&StdFont);
  GUI_SetColor(0xFFFFFF);
  // Normal: the cell (advance x height) takes the background 50 first.
  for (int Mode : {GUI_TM_TRANS, GUI_TM_NORMAL, GUI_TM_XOR}) {
    Clear(9);
    GUI_SetBkColorIndex(50);
    GUI_SetTextMode(Mode);
    GUI_pContext->xOff = 1;
    GUI_DispStringAt("AiA?", 0, 1);  // '?' is not in the font: nothing, no advance
    GUI_pContext->xOff = 0;
    EXPECT_EQ(1 + 4 + 2 + 4, GUI_pContext->DispPosX);
    std::string Want;
    if (Mode == GUI_TM_TRANS) {
      Want = "oooooooooooo\n"
             "o#o#o#o#o#oo\n"
             "oo#oo#oo#ooo\n"
             "oooooooooooo\n"
             "oooooooooooo\n";
    } else if (Mode == GUI_TM_NORMAL) {
      Want = "oooooooooooo\n"
             "o#b#b#b#b#bo\n"
             "ob#bb#bb#bbo\n"
             "oooooooooooo\n"
             "oooooooooooo\n";
    } else {
      // XOR inverts the set pixels: 9 ^ 255 = 246.
      Want = "oooooooooooo\n"
             "o?o?o?o?o?oo\n"
             "oo?oo?oo?ooo\n"
             "oooooooooooo\n"
             "oooooooooooo\n";
      EXPECT_EQ(246u, m_p->pDeviceApi->pfGetPixelIndex(m_p, 1, 1));
    }
    EXPECT_EQ(Want, Rows()) << "mode " << Mode;
  }
  GUI_SetTextMode(GUI_TM_NORMAL);
  EXPECT_EQ(4 + 2 + 4, GUI_GetStringDistX("AiA\nAAAA"));
}

TEST_F(CoreTextDraw, ExtendedFontPlacesTheBitmapInItsCell) {
  GUI_SetFont(&ExtFont);
  GUI_SetColor(0xFFFFFF);
  Clear(9);
  GUI_SetBkColorIndex(50);
  GUI_SetTextMode(GUI_TM_NORMAL);
  GUI_DispStringAt("BB", 2, 1);
  EXPECT_EQ("oooooooooooo\n"
            "oobbbbbboooo\n"
            "oob##b##oooo\n"
            "oobbbbbboooo\n"
            "oooooooooooo\n",
            Rows());
  // Character information, the fifth method: extended records as stored, standard characters
  // as high as the font.
  GUI_CHARINFO_EXT Info = {};
  EXPECT_EQ(0, ExtFont.pMethods->pfGetCharInfo('B', &Info));
  EXPECT_EQ(2, Info.XSize);
  EXPECT_EQ(1, Info.YSize);
  EXPECT_EQ(1, Info.XPos);
  EXPECT_EQ(1, Info.YPos);
  EXPECT_EQ(3, Info.XDist);
  EXPECT_EQ(1, ExtFont.pMethods->pfGetCharInfo('A', &Info));
  GUI_SetFont(&StdFont);
  EXPECT_EQ(0, StdFont.pMethods->pfGetCharInfo('A', &Info));
  EXPECT_EQ(3, Info.XSize);
  EXPECT_EQ(2, Info.YSize);
  EXPECT_EQ(4, Info.XDist);
  EXPECT_EQ(acA, Info.pData);
  EXPECT_EQ(1, StdFont.pMethods->pfIsInFont(nullptr, 'i'));
  EXPECT_EQ(0, StdFont.pMethods->pfIsInFont(&ExtFont, 'i'));
  int SizeX = 0;
  EXPECT_EQ(2, StdFont.pMethods->pfGetCharDistX('i', &SizeX));
  EXPECT_EQ(1, SizeX);
  GUI_FONTINFO fi;
  StdFont.pMethods->pfGetFontInfo(&StdFont, &fi);
  EXPECT_EQ(1, fi.Baseline);
  EXPECT_EQ(GUI_FONTINFO_FLAG_PROP, fi.Flags);
}

TEST_F(CoreTextDraw, FramedFontDrawsItsFrameInTheBackgroundColour) {
  GUI_SetFont(&FrmFont);
  GUI_SetColor(0xFFFFFF);
  Clear(9);
  GUI_SetBkColorIndex(50);
  GUI_SetTextMode(GUI_TM_TRANS);
  GUI_DispStringAt("FF", 1, 0);
  EXPECT_EQ("o#bo#boooooo\n", Rows().substr(0, 13));
}

TEST_F(CoreTextDraw, AntialiasedLevelsMixWithThePixelUnderneath) {
  GUI_SetFont(&AA2Font);
  GUI_SetColor(0xFFFFFF);
  Clear(0);
  GUI_SetTextMode(GUI_TM_TRANS);
  GUI_DispStringAt("C", 0, 0);
  // Levels 0..3 of white over black: 0, 85, 170, 255.
  const LCD_PIXELINDEX aWant[] = {0, 85, 170, 255};
  for (int x = 0; x < 4; x++) EXPECT_EQ(aWant[x], m_p->pDeviceApi->pfGetPixelIndex(m_p, x, 0)) << x;
  // Over grey 100: 100 + (255 - 100) * level / 3, rounded.
  Clear(100);
  GUI_DispStringAt("C", 0, 0);
  const LCD_PIXELINDEX aWant2[] = {100, 152, 203, 255};
  for (int x = 0; x < 4; x++) EXPECT_EQ(aWant2[x], m_p->pDeviceApi->pfGetPixelIndex(m_p, x, 0)) << x;
  // Clipped on the left: only the last two levels land.
  Clear(0);
  GUI_RECT Clip = {2, 0, 11, 4};
  GUI_SetClipRect(&Clip);
  GUI_DispStringAt("C", 0, 0);
  EXPECT_EQ(0u, m_p->pDeviceApi->pfGetPixelIndex(m_p, 1, 0));
  EXPECT_EQ(170u, m_p->pDeviceApi->pfGetPixelIndex(m_p, 2, 0));
  LCD_SetClipRectMax();
}

}  // namespace
