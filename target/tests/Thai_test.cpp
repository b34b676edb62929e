// Thai text: the character classes found by drawing, against libthai's own classification;
// clipping and tone shifts on a small font of blocks; and marks placed with a C font that
// Glyvex generated from the Loma face, against hb-shape's placements with the same face.
//
// data/Thai_test/ThaiLoma24.c was written by
//   glyvex -createLoma,REGULAR,24,EXT,UC16 -enable0000-FFFF,0 -enable0E01-0E5B,1
//          -enable0041-0041,1 -saveasThaiLoma24.c,C -exit
// with Loma.ttf of Debian's fonts-tlwg-loma-ttf (see testdata/thai/PROVENANCE.md).
#include "BENCH_FrameBuffer.h"
#include "GUI.h"
#include "../GUI/Core/GUI__Thai.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

extern "C" const GUI_FONT GUI_FontThaiLoma24;

namespace {

// Output of a host command, through a file: on the emulated board host commands run with
// system() only.
struct CaptureDir {
  std::string Path;
  ~CaptureDir() {
    if (!Path.empty()) std::system(("rm -rf " + Path).c_str());
  }
};

std::string Capture(const std::string &Cmd) {
  static CaptureDir Dir;
  if (Dir.Path.empty()) {
    char a[] = "/tmp/nuvel-capture-XXXXXX";
    if (!mkdtemp(a)) return "";
    Dir.Path = a;
  }
  std::string File = Dir.Path + "/out";
  std::remove(File.c_str());
  std::system(("(" + Cmd + ") > " + File).c_str());
  std::ifstream f(File, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string Utf8(unsigned u) {
  std::string s;
  if (u < 0x80) {
    s += (char)u;
  } else if (u < 0x800) {
    s += (char)(0xC0 | (u >> 6));
    s += (char)(0x80 | (u & 0x3F));
  } else {
    s += (char)(0xE0 | (u >> 12));
    s += (char)(0x80 | ((u >> 6) & 0x3F));
    s += (char)(0x80 | (u & 0x3F));
  }
  return s;
}

// ---- Watching every character the font draws ---------------------------------------------
// The font's methods are wrapped: each draw call gets a colour index of its own (1, 2, ...),
// and the call is recorded with the text position and clip bottom it saw and the pixels it
// set (text mode transparent, so a later character only adds pixels).

struct DRAWN {
  U16 c;
  int PenX, PenY, ClipBottom;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // pixels set by this call
  long SumY = 0, NumPixels = 0;
  bool Any() const { return NumPixels > 0; }
  double CentreY() const { return NumPixels ? (double)SumY / NumPixels : 0; }
};

const GUI_FONT_METHODS *g_pReal;
BENCH_FB_LAYER *g_pLayer;
std::vector<DRAWN> g_aDrawn;

void WatchDispChar(U16 c) {
  DRAWN d;
  d.c = c;
  d.PenX = GUI_pContext->DispPosX;
  d.PenY = GUI_pContext->DispPosY;
  d.ClipBottom = GUI_pContext->ClipRect.y1;
  LCD_PIXELINDEX k = (LCD_PIXELINDEX)g_aDrawn.size() + 1;
  GUI_SetColorIndex(k);
  g_pReal->pfDispChar(c);
  BENCH_IMAGE Im = g_pLayer->Physical();
  for (int y = 0; y < Im.ySize; y++) {
    for (int x = 0; x < Im.xSize; x++) {
      if (Im.At(x, y) == k) {
        d.x0 = std::min(d.x0, x);
        d.y0 = std::min(d.y0, y);
        d.x1 = std::max(d.x1, x);
        d.y1 = std::max(d.y1, y);
        d.SumY += y;
        d.NumPixels++;
      }
    }
  }
  g_aDrawn.push_back(d);
}
int WatchGetCharDistX(U16 c, int *pSizeX) { return g_pReal->pfGetCharDistX(c, pSizeX); }
void WatchGetFontInfo(const GUI_FONT *pFont, GUI_FONTINFO *pInfo) { g_pReal->pfGetFontInfo(pFont, pInfo); }
char WatchIsInFont(const GUI_FONT *pFont, U16 c) { return g_pReal->pfIsInFont(pFont, c); }
int WatchGetCharInfo(U16 c, GUI_CHARINFO_EXT *pInfo) { return g_pReal->pfGetCharInfo(c, pInfo); }

const GUI_FONT_METHODS Watch = {WatchDispChar, WatchGetCharDistX, WatchGetFontInfo, WatchIsInFont,
                                WatchGetCharInfo, 0x11};

// A copy of a font that draws through the watching methods.
GUI_FONT Watched(const GUI_FONT &f) {
  GUI_FONT w = f;
  g_pReal = f.pMethods;
  w.pMethods = &Watch;
  return w;
}

// ---- A font of blocks ----------------------------------------------------------------------
// Every character is a 4 x 12 block at the top of a 14-row cell, advancing 5; the baseline is
// 10, so rows 10 and 11 lie below it. U+0E00 ... U+0E5C and 'A'.
const int kBaseline = 10, kAdvance = 5;
const U8 acBlock[12] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
GUI_CHARINFO_EXT aBlockInfo[0x5D];
const GUI_CHARINFO_EXT BlockA = {4, 12, 0, 0, kAdvance, acBlock};
GUI_FONT_PROP_EXT BlockPropA = {0x41, 0x41, &BlockA, nullptr};
GUI_FONT_PROP_EXT BlockPropThai = {0x0E00, 0x0E5C, aBlockInfo, &BlockPropA};

GUI_FONT BlockFont() {
  for (GUI_CHARINFO_EXT &ci : aBlockInfo) ci = BlockA;
  GUI_FONT f = {};
  f.pMethods = GUI_FONTTYPE_PROP_EXT;
  f.YSize = f.YDist = 14;
  f.XMag = f.YMag = 1;
  f.p.pPropExt = &BlockPropThai;
  f.Baseline = kBaseline;
  return f;
}

// A layer to draw on, the watched font selected, transparent text, Thai support on.
struct Page {
  BENCH_FB_LAYER Layer;
  GUI_FONT Font;
  int NumBytes;
  explicit Page(const GUI_FONT &f, int xSize = 200, int ySize = 60)
      : Layer(xSize, ySize, 16, nullptr), Font(Watched(f)), NumBytes(xSize * ySize * 2) {
    g_pLayer = &Layer;
    g_aDrawn.clear();
    GUI_SetFont(&Font);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_UC_EnableThai(1);
  }
  ~Page() {
    GUI_UC_EnableThai(0);
    g_pLayer = nullptr;
  }
  // Draws s at (x, y) on a cleared page and returns what each character did.
  std::vector<DRAWN> Draw(const std::string &s, int x, int y) {
    std::memset(Layer.VRAM(), 0, NumBytes);
    g_aDrawn.clear();
    GUI_DispStringAt(s.c_str(), x, y);
    return g_aDrawn;
  }
};

// ---- Classes -------------------------------------------------------------------------------

// libthai's classification of every code of U+0E00 ... U+0E5C, compiled against libthai here:
// tone marks; characters of the level below the base line; characters above it (levels 1 to
// 3, tone marks excepted); the rest of the block as base characters.
std::map<unsigned, int> LibthaiClasses() {
  static const char *const pSource =
      "#include <stdio.h>\n#include <thai/thctype.h>\n#include <thai/thwchar.h>\n"
      "int main(void) {\n"
      "  for (unsigned u = 0x0E01; u <= 0x0E5B; u++) {\n"
      "    thchar_t c = th_uni2tis(u);\n"
      "    int k = th_isthtone(c) ? 4 : th_chlevel(c) < 0 ? 3 : th_chlevel(c) > 0 ? 2 : 1;\n"
      "    printf(\"%04X %d\\n\", u, k);\n"
      "  }\n  return 0;\n}\n";
  char Dir[] = "/tmp/nuvel-thai-XXXXXX";
  std::map<unsigned, int> m;
  if (!mkdtemp(Dir)) return m;
  std::string d = Dir;
  std::ofstream(d + "/classes.c") << pSource;
  std::string Out = Capture("cc -o " + d + "/classes " + d + "/classes.c -lthai 2>&1 && " + d + "/classes");
  std::istringstream ss(Out);
  unsigned u;
  int k;
  std::string Hex;
  while (ss >> Hex >> k) {
    u = (unsigned)std::strtoul(Hex.c_str(), nullptr, 16);
    m[u] = k;
  }
  std::system(("rm -rf " + d).c_str());
  return m;
}

TEST(Thai, ClassesFoundByDrawingEqualLibthais) {
  std::map<unsigned, int> Want = LibthaiClasses();
  ASSERT_EQ(0x5Bu, Want.size()) << "libthai classification could not be built";
  for (unsigned Outside : {0x0041u, 0x0E00u, 0x0E5Cu}) Want[Outside] = 0;
  Page P(BlockFont());
  const int x = 20, y = 10;
  const std::string KoKai = Utf8(0x0E01), SaraI = Utf8(0x0E34), MaiEk = Utf8(0x0E48), SaraU = Utf8(0x0E38);
  for (const auto &w : Want) {
    std::string c = Utf8(w.first);
    // Base: cut above its baseline before a lower vowel.
    std::vector<DRAWN> d = P.Draw(c + SaraU, x, y);
    ASSERT_EQ(2u, d.size());
    bool IsBase = d[0].y1 < y + kBaseline;
    // Lower vowel: cuts the consonant before it.
    d = P.Draw(KoKai + c, x, y);
    ASSERT_EQ(2u, d.size());
    bool IsLower = d[0].y1 < y + kBaseline;
    // Upper vowel or sign: moves a tone mark after it back by its advance.
    d = P.Draw(KoKai + c + MaiEk, x, y);
    ASSERT_EQ(3u, d.size());
    bool IsUpper = d[2].PenX == x + kAdvance;
    EXPECT_TRUE(IsUpper || d[2].PenX == x + 2 * kAdvance);
    // Tone mark: moved back after an upper vowel.
    d = P.Draw(KoKai + SaraI + c, x, y);
    ASSERT_EQ(3u, d.size());
    bool IsTone = d[2].PenX == x + kAdvance;
    int NumFound = IsBase + IsLower + IsUpper + IsTone;
    ASSERT_LE(NumFound, 1) << std::hex << w.first;
    int Got = IsTone ? 4 : IsLower ? 3 : IsUpper ? 2 : IsBase ? 1 : 0;
    EXPECT_EQ(w.second, Got) << "U+" << std::hex << w.first;
  }
}

// ---- Placement on the block font -------------------------------------------------------------

TEST(Thai, BaseCutAboveItsBaselineBeforeALowerVowelOnly) {
  Page P(BlockFont());
  const int y = 30;  // well below the clip rectangle's top
  std::vector<DRAWN> d = P.Draw(Utf8(0x0E01) + Utf8(0x0E38), 10, y);
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(y, d[0].y0);                 // the base keeps everything above its baseline
  EXPECT_EQ(y + kBaseline - 1, d[0].y1);
  EXPECT_EQ(y + kBaseline - 1, d[0].ClipBottom);
  EXPECT_EQ(y + 11, d[1].y1);            // the vowel is drawn whole
  EXPECT_EQ(59, d[1].ClipBottom);
  EXPECT_EQ(59, GUI_pContext->ClipRect.y1);  // clip restored
  // Not for a Latin base, not across a line end, not after Thai support is off.
  d = P.Draw("A" + Utf8(0x0E38), 10, y);
  EXPECT_EQ(y + 11, d[0].y1);
  d = P.Draw(Utf8(0x0E01) + "\n" + Utf8(0x0E38), 10, 0);
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(11, d[0].y1);
  GUI_UC_EnableThai(0);
  d = P.Draw(Utf8(0x0E01) + Utf8(0x0E38), 10, y);
  EXPECT_EQ(y + 11, d[0].y1);
}

TEST(Thai, FontWithoutBaselineKeepsItsBaseWhole) {
  // A standard font written without metrics has baseline 0: cutting there would erase the
  // base.
  GUI_FONT f = BlockFont();
  f.Baseline = 0;
  Page P(f);
  std::vector<DRAWN> d = P.Draw(Utf8(0x0E01) + Utf8(0x0E38), 10, 30);
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(41, d[0].y1);
}

TEST(Thai, ClipAlreadyAboveTheBaselineStaysAsItIs) {
  Page P(BlockFont());
  GUI_RECT r = {0, 0, 199, 14};
  GUI_SetClipRect(&r);
  std::vector<DRAWN> d = P.Draw(Utf8(0x0E01) + Utf8(0x0E39), 10, 8);  // baseline row 18
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(14, d[0].ClipBottom);
  EXPECT_EQ(14, d[0].y1);
  EXPECT_EQ(14, GUI_pContext->ClipRect.y1);
  GUI_SetClipRect(nullptr);
}

TEST(Thai, ToneMarkAfterAnUpperVowelGoesBackByTheVowelsAdvance) {
  Page P(BlockFont());
  const std::string Ko = Utf8(0x0E01);
  struct {
    std::string s;
    int WantPen;  // of the last character, from x = 10
  } const aCase[] = {
      {Ko + Utf8(0x0E34) + Utf8(0x0E48), 10 + kAdvance},      // after SARA I: back
      {Ko + Utf8(0x0E31) + Utf8(0x0E4B), 10 + kAdvance},      // after MAI HAN-AKAT
      {Ko + Utf8(0x0E48), 10 + kAdvance},                     // after a consonant: in place
      {Ko + Utf8(0x0E38) + Utf8(0x0E48), 10 + 2 * kAdvance},  // after a lower vowel: in place
      {Ko + Utf8(0x0E34) + "A", 10 + 2 * kAdvance},
  };
  for (const auto &c : aCase) {
    std::vector<DRAWN> d = P.Draw(c.s, 10, 5);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(c.WantPen, d.back().PenX) << c.s;
    EXPECT_EQ(c.WantPen, d.back().x0) << c.s;
    // The position moves on as if nothing had been shifted.
    EXPECT_EQ(10 + (int)d.size() * kAdvance, GUI_GetDispPosX()) << c.s;
  }
  // A new text starts afresh: a tone mark at its start is not moved for the vowel that ended
  // the previous text.
  P.Draw(Ko + Utf8(0x0E34), 10, 5);
  std::vector<DRAWN> d = P.Draw(Utf8(0x0E48), 40, 5);
  ASSERT_EQ(1u, d.size());
  EXPECT_EQ(40, d[0].PenX);
}

TEST(Thai, EnablingReportsTheFormerStateAndDisablingRestoresTheDefault) {
  GUI_UC_EnableThai(0);
  EXPECT_EQ(GUI__DrawCharEXT, GUI__pfDrawCharEXT);
  EXPECT_EQ(1, GUI_UC_EnableThai(1));
  EXPECT_NE(GUI__DrawCharEXT, GUI__pfDrawCharEXT);
  EXPECT_EQ(0, GUI_UC_EnableThai(1));
  EXPECT_EQ(0, GUI_UC_EnableThai(0));
  EXPECT_EQ(GUI__DrawCharEXT, GUI__pfDrawCharEXT);
  EXPECT_EQ(1, GUI_UC_EnableThai(0));
}

// ---- Marks with the Loma font against hb-shape ------------------------------------------------

struct HB_GLYPH {
  unsigned Code = 0;        // from the glyph name uniXXXX[.variant]
  std::string Variant;
  double Bottom = 0, Top = 0;  // font units above the baseline, offsets applied
};

// "[uni0E01=0+1240<118,1149,964,-1149>|uni0E48=0@-10,0+0<-333,2106,142,-280>]"
std::vector<HB_GLYPH> ParseHb(const std::string &Out) {
  std::vector<HB_GLYPH> v;
  std::string s = Out.substr(Out.find('[') + 1);
  s = s.substr(0, s.find(']'));
  std::istringstream ss(s);
  std::string g;
  while (std::getline(ss, g, '|')) {
    HB_GLYPH h;
    std::string Name = g.substr(0, g.find('='));
    size_t Dot = Name.find('.');
    if (Name.compare(0, 3, "uni") == 0) h.Code = (unsigned)std::strtoul(Name.substr(3, 4).c_str(), nullptr, 16);
    h.Variant = Dot == std::string::npos ? "" : Name.substr(Dot + 1);
    double dy = 0, xb, yb, w, ht;
    size_t At = g.find('@');
    if (At != std::string::npos) dy = std::atof(g.c_str() + g.find(',', At) + 1);
    if (std::sscanf(g.c_str() + g.find('<'), "<%lf,%lf,%lf,%lf>", &xb, &yb, &w, &ht) == 4) {
      h.Top = dy + yb;
      h.Bottom = dy + yb + ht;
    }
    v.push_back(h);
  }
  return v;
}

int ClassOf(unsigned c) {
  if (c >= 0x0E48 && c <= 0x0E4B) return 4;
  if (c >= 0x0E38 && c <= 0x0E3A) return 3;
  for (unsigned u : {0x0E31u, 0x0E34u, 0x0E35u, 0x0E36u, 0x0E37u, 0x0E47u, 0x0E4Cu, 0x0E4Du, 0x0E4Eu}) {
    if (c == u) return 2;
  }
  return 0;
}

TEST(Thai, MarksOfTheLomaFontStackAndSitLikeHarfBuzzPlacesThem) {
  const char *pFace = "/usr/share/fonts/truetype/tlwg/Loma.ttf";
  ASSERT_TRUE(std::ifstream(pFace).good()) << "needs Debian's fonts-tlwg-loma-ttf";
  std::ifstream f(NUVEL_CORPUS_DIR "/thai/hb-shape-loma.tsv");
  ASSERT_TRUE(f.good());
  Page P(GUI_FontThaiLoma24, 300, 60);
  const int y = 20, Baseline = GUI_FontThaiLoma24.Baseline;
  std::string Line;
  int NumMarks = 0, NumPairs = 0, NumDescless = 0;
  while (std::getline(f, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::string Text = Line.substr(0, Line.find('\t'));
    std::vector<HB_GLYPH> Hb = ParseHb(Capture(std::string("hb-shape --show-extents ") + pFace + " '" + Text + "'"));
    ASSERT_FALSE(Hb.empty()) << Text;
    std::vector<DRAWN> d = P.Draw(Text, 10, y);
    // Each mark we drew, with the glyph HarfBuzz chose for the same character.
    struct MARK {
      int Class;
      double OurCentre;   // rows above our baseline
      double HbCentre;    // font units above the baseline
    };
    std::vector<MARK> Marks;
    std::vector<bool> Used(Hb.size(), false);
    for (size_t i = 0; i < d.size(); i++) {
      const HB_GLYPH *pHb = nullptr;
      for (size_t j = 0; j < Hb.size() && !pHb; j++) {
        if (!Used[j] && Hb[j].Code == d[i].c) {
          Used[j] = true;
          pHb = &Hb[j];
        }
      }
      if (!pHb) continue;  // decomposed by HarfBuzz (SARA AM)
      if (pHb->Variant == "descless") {
        // HarfBuzz takes the form without descender: ours is cut at the baseline.
        NumDescless++;
        EXPECT_TRUE(d[i].Any()) << Text;
        EXPECT_LT(d[i].y1, y + Baseline) << Text;
      }
      int Class = ClassOf(d[i].c);
      if (!Class) continue;
      ASSERT_TRUE(d[i].Any()) << Text << " U+" << std::hex << d[i].c;
      Marks.push_back({Class, (y + Baseline - 0.5) - d[i].CentreY(), (pHb->Top + pHb->Bottom) / 2});
      NumMarks++;
      // Vertical side: above or below the baseline, as HarfBuzz has it.
      EXPECT_EQ(Marks.back().HbCentre > 0, Marks.back().OurCentre > 0) << Text << " U+" << std::hex << d[i].c;
    }
    // Stacking: two marks on the same side are in HarfBuzz's order.
    for (size_t a = 0; a < Marks.size(); a++) {
      for (size_t b = a + 1; b < Marks.size(); b++) {
        if ((Marks[a].HbCentre > 0) != (Marks[b].HbCentre > 0)) continue;
        NumPairs++;
        EXPECT_EQ(Marks[a].HbCentre < Marks[b].HbCentre, Marks[a].OurCentre < Marks[b].OurCentre) << Text;
      }
    }
  }
  EXPECT_GE(NumMarks, 15);
  EXPECT_GE(NumPairs, 4);
  EXPECT_EQ(2, NumDescless);
}

}  // namespace
