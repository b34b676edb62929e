// Barcodes drawn into a frame-buffer layer: module rows against zint's own (--dump, and the
// reference rows in the barcode corpus), decoding by zbarimg, widths against what is drawn.
#include "BENCH_FrameBuffer.h"
#include "BENCH_Image.h"
#include "GUI.h"
#include "../GUI/Core/GUI_BARCODE.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Grey indices of an 8-bit layer (LCD_API_ColorConv_8): black bars, white spaces, and a
// value no barcode draws, to see where drawing reached.
const LCD_PIXELINDEX BAR = 0, SPACE = 255, UNTOUCHED = 128;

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

std::string TempDir() {
  char a[] = "/tmp/nuvel-barcode-XXXXXX";
  const char *p = mkdtemp(a);
  return p ? p : "";
}

// Single-quoted for the shell.
std::string Quote(const std::string &s) {
  std::string r = "'";
  for (char c : s) {
    r += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  }
  return r + "'";
}

// A layer of xSize x ySize grey pixels, all UNTOUCHED, black on white.
struct Sheet {
  BENCH_FB_LAYER Layer;
  int xSize, ySize;
  Sheet(int x, int y) : Layer(x, y, 8, &LCD_API_ColorConv_8), xSize(x), ySize(y) {
    std::memset(Layer.VRAM(), (int)UNTOUCHED, (size_t)x * y);
    GUI_SetColor(0x000000);
    GUI_SetBkColor(0xFFFFFF);
  }
  LCD_PIXELINDEX At(int x, int y) { return Layer.VRAM()[(size_t)y * xSize + x]; }
  // Bounding box of what was drawn; false when nothing.
  bool Drawn(int *px0, int *py0, int *px1, int *py1) {
    *px0 = *py0 = 1 << 30;
    *px1 = *py1 = -1;
    for (int y = 0; y < ySize; y++) {
      for (int x = 0; x < xSize; x++) {
        if (At(x, y) != UNTOUCHED) {
          *px0 = std::min(*px0, x);
          *py0 = std::min(*py0, y);
          *px1 = std::max(*px1, x);
          *py1 = std::max(*py1, y);
        }
      }
    }
    return *px1 >= 0;
  }
  // Row y from x as modules of m pixels ('1' bar, '0' space, '?' mixed or not a barcode
  // colour), NumModules of them.
  std::string Modules(int x, int y, int m, int NumModules) {
    std::string s;
    for (int i = 0; i < NumModules; i++) {
      LCD_PIXELINDEX v = At(x + i * m, y);
      bool Uniform = true;
      for (int k = 1; k < m; k++) {
        Uniform &= At(x + i * m + k, y) == v;
      }
      s += !Uniform ? '?' : v == BAR ? '1' : v == SPACE ? '0' : '?';
    }
    return s;
  }
};

// zint's hex dump as a bit string ("D3 96 ..." -> "11010011...").
std::string HexBits(const std::string &Hex) {
  std::string s;
  for (char c : Hex) {
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    for (int b = 3; v >= 0 && b >= 0; b--) {
      s += ((v >> b) & 1) ? '1' : '0';
    }
  }
  return s;
}

// Our module row (without quiet zones) equals zint's dump: the dump is that row padded with
// 0 bits to whole hex digits.
void ExpectRowEqualsDump(const std::string &Row, const std::string &DumpBits, const std::string &What) {
  ASSERT_LE(Row.size(), DumpBits.size()) << What;
  EXPECT_EQ(DumpBits.substr(0, Row.size()), Row) << What;
  EXPECT_LT(DumpBits.size(), Row.size() + 4) << What;
  EXPECT_EQ(std::string(DumpBits.size() - Row.size(), '0'), DumpBits.substr(Row.size())) << What;
}

// Draws s at (x0, y0) with module width m on a fresh sheet and returns the modules between
// the quiet zones, after checking that the quiet zones are spaces and the drawn width is
// what GUI_BARCODE_GetXSize reports.
std::string DrawRow(int Type, const std::string &s, int m) {
  const int x0 = 3, y0 = 2, Height = 6;
  int Width = GUI_BARCODE_GetXSize(Type, m, s.c_str());
  EXPECT_GT(Width, 30 * m) << s;
  if (Width <= 30 * m) {
    return "";
  }
  const int Rows = std::max(Height, 3 * m) + 1;  // y to y + height inclusive
  Sheet Sh(Width + 2 * x0, Rows + 2 * y0);
  EXPECT_EQ(0, GUI_BARCODE_Draw(x0, y0, m, Height, Type, s.c_str())) << s;
  int x1, y1, x2, y2;
  EXPECT_TRUE(Sh.Drawn(&x1, &y1, &x2, &y2));
  EXPECT_EQ(x0, x1) << s;
  EXPECT_EQ(x0 + Width - 1, x2) << s;
  EXPECT_EQ(y0, y1) << s;
  EXPECT_EQ(y0 + Rows - 1, y2) << s;
  EXPECT_EQ(std::string(15, '0'), Sh.Modules(x0, y0 + 3, m, 15)) << s;
  EXPECT_EQ(std::string(15, '0'), Sh.Modules(x0 + Width - 15 * m, y0 + 3, m, 15)) << s;
  return Sh.Modules(x0 + 15 * m, y0 + 3, m, Width / m - 30);
}

struct DumpLine {
  std::string Symbology, Text, Hex;
};

std::vector<DumpLine> ReadCorpusDumps() {
  std::vector<DumpLine> v;
  std::ifstream f(NUVEL_CORPUS_DIR "/barcode/zint-dump.tsv");
  std::string Line;
  while (std::getline(f, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream ss(Line);
    DumpLine d;
    std::getline(ss, d.Symbology, '\t');
    std::getline(ss, d.Text, '\t');
    std::getline(ss, d.Hex);
    v.push_back(d);
  }
  return v;
}

std::string ZintDump(int ZintType, const std::string &s) {
  std::string Out = Capture("zint -b " + std::to_string(ZintType) + " --esc --dump -d " + Quote(s) + " 2>/dev/null");
  while (!Out.empty() && (Out.back() == '\n' || Out.back() == '\r')) Out.pop_back();
  return Out;
}

// For zint's --esc: control characters as \xNN, backslashes doubled.
std::string ZintEscape(const std::string &s) {
  std::string r;
  for (unsigned char c : s) {
    char a[8];
    if (c < 32) {
      std::snprintf(a, sizeof a, "\\x%02X", c);
      r += a;
    } else if (c == '\\') {
      r += "\\\\";
    } else {
      r += (char)c;
    }
  }
  return r;
}

TEST(Barcode, ItfRowsEqualZintsBitForBit) {
  std::vector<DumpLine> Dumps = ReadCorpusDumps();
  int NumCorpus = 0;
  for (const DumpLine &d : Dumps) {
    if (d.Symbology != "itf") continue;
    NumCorpus++;
    for (int m : {1, 3}) {
      ExpectRowEqualsDump(DrawRow(GUI_BARCODE_ITF, d.Text, m), HexBits(d.Hex), d.Text);
    }
  }
  EXPECT_GE(NumCorpus, 5);
  // Odd lengths are padded with a leading 0, as zint does; random lengths against zint live.
  ExpectRowEqualsDump(DrawRow(GUI_BARCODE_ITF, "123", 1), HexBits("A8 BB A2 38 AE E8"), "123");
  std::mt19937 Rng(128);
  for (int i = 0; i < 40; i++) {
    std::string s;
    int Len = 2 + (int)(Rng() % 24);
    for (int k = 0; k < Len; k++) s += (char)('0' + Rng() % 10);
    std::string Dump = ZintDump(3, s);
    ASSERT_NE(std::string::npos, Dump.find_first_of("0123456789ABCDEF")) << "zint: " << Dump;
    ExpectRowEqualsDump(DrawRow(GUI_BARCODE_ITF, s, 1), HexBits(Dump), s);
  }
}

TEST(Barcode, Code128RowsEqualZintsWhereTheCodeSetsAgree) {
  // zint starts "123" in set B, we in set A (three digits alone); all other corpus rows use the
  // same sets. Two more where zint makes our choices: a Shift for a lowercase letter after a
  // control character, and a digit block inside text.
  std::vector<DumpLine> Dumps = ReadCorpusDumps();
  int NumCorpus = 0;
  for (const DumpLine &d : Dumps) {
    if (d.Symbology != "code128" || d.Text == "123") continue;
    NumCorpus++;
    for (int m : {1, 2}) {
      ExpectRowEqualsDump(DrawRow(GUI_BARCODE_128, d.Text, m), HexBits(d.Hex), d.Text);
    }
  }
  EXPECT_GE(NumCorpus, 7);
  for (const std::string &s : {std::string("\x01" "a"), std::string("AB123456CD")}) {
    std::string Dump = ZintDump(20, ZintEscape(s));
    ExpectRowEqualsDump(DrawRow(GUI_BARCODE_128, s, 1), HexBits(Dump), ZintEscape(s));
  }
}

TEST(Barcode, Code128ThreeDigitsStartInSetA) {
  // Start A is 211412 (11010000100). The digits have the same values in sets A and B, so after
  // the start symbol our row equals zint's (which starts in B) up to the check symbol.
  std::string Row = DrawRow(GUI_BARCODE_128, "123", 1);
  ASSERT_EQ(11u * 6 + 2, Row.size());
  EXPECT_EQ("11010000100", Row.substr(0, 11));
  std::string Zint = HexBits("D2 13 9B 39 65 C8 C9 8E B");
  EXPECT_EQ("11010010000", Zint.substr(0, 11));  // Start B
  EXPECT_EQ(Zint.substr(11, 33), Row.substr(11, 33));
  EXPECT_EQ(Zint.substr(55, 13), Row.substr(55, 13));  // stop
}

TEST(Barcode, WidthsByHand) {
  // Code 128: m x (15 + 11 k + 13 + 15) for k symbols with start and check; ITF: m x (9 n + 39)
  // for n digits after padding.
  struct {
    int Type, m;
    const char *s;
    int Want;
  } const aCase[] = {
      {GUI_BARCODE_128, 1, "12", 15 + 11 * 3 + 13 + 15},      // Start C, 12, check
      {GUI_BARCODE_128, 2, "12", 2 * (15 + 11 * 3 + 13 + 15)},
      {GUI_BARCODE_128, 1, "123", 15 + 11 * 5 + 13 + 15},     // Start A, 1, 2, 3, check
      {GUI_BARCODE_128, 1, "1234", 15 + 11 * 4 + 13 + 15},    // Start C, 12, 34, check
      {GUI_BARCODE_128, 1, "12345", 15 + 11 * 6 + 13 + 15},   // ... Code B, 5, check
      {GUI_BARCODE_128, 1, "0512", 15 + 11 * 4 + 13 + 15},    // Start C, 05, 12, check
      {GUI_BARCODE_128, 1, "\x01" "a", 15 + 11 * 5 + 13 + 15}, // Start A, SOH, Shift, a, check
      {GUI_BARCODE_ITF, 1, "123", 75},
      {GUI_BARCODE_ITF, 2, "1234", 2 * 75},
      {GUI_BARCODE_ITF, 1, "12", 57},
  };
  for (const auto &c : aCase) {
    EXPECT_EQ(c.Want, GUI_BARCODE_GetXSize(c.Type, c.m, c.s)) << c.s;
  }
}

TEST(Barcode, RefusedInputDrawsNothing) {
  struct {
    int Type;
    const char *s;
    int WantDraw, WantSize;
  } const aCase[] = {
      {GUI_BARCODE_ITF, nullptr, -1, -1},
      {GUI_BARCODE_128, nullptr, -1, -1},
      {2, "12", -1, -1},
      {-1, "12", -1, -1},
      {GUI_BARCODE_ITF, "", 1, 39},   // too short to draw; measured as the empty symbol
      {GUI_BARCODE_ITF, "7", 1, 57},
      {GUI_BARCODE_ITF, "12a4", 1, -1},
      {GUI_BARCODE_ITF, " 12", 1, -1},
      {GUI_BARCODE_128, "", -1, -1},
      {GUI_BARCODE_128, "\x84", -1, -1},          // Code A pseudo-character is no input
      {GUI_BARCODE_128, "ab\x8c" "cd", -1, -1},   // the stop
      {GUI_BARCODE_128, "abc\xff", -1, -1},
  };
  for (const auto &c : aCase) {
    Sheet Sh(400, 20);
    EXPECT_EQ(c.WantDraw, GUI_BARCODE_Draw(1, 1, 1, 10, c.Type, c.s)) << (c.s ? c.s : "null");
    int x0, y0, x1, y1;
    EXPECT_FALSE(Sh.Drawn(&x0, &y0, &x1, &y1)) << (c.s ? c.s : "null");
    EXPECT_EQ(c.WantSize, GUI_BARCODE_GetXSize(c.Type, 1, c.s)) << (c.s ? c.s : "null");
  }
}

TEST(Barcode, FunctionCharactersAreAccepted) {
  // Bytes 128-131 stand for FNC1-FNC4; each takes one symbol (FNC4 in set B is value 100).
  Sheet Sh(400, 20);
  const char *s = "\x80" "01\x83" "x";
  EXPECT_EQ(0, GUI_BARCODE_Draw(0, 0, 1, 10, GUI_BARCODE_128, s));
  EXPECT_EQ(15 + 11 * 7 + 13 + 15, GUI_BARCODE_GetXSize(GUI_BARCODE_128, 1, s));  // start, FNC1, 0, 1, FNC4, x, check
}

TEST(Barcode, OutOfMemoryDrawsNothingAndLeaksNothing) {
  Sheet Sh(400, 20);
  int Live = GUI_ALLOC_GetNumLiveBlocks();
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(1, GUI_BARCODE_Draw(0, 0, 1, 10, GUI_BARCODE_ITF, "1234"));
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(-1, GUI_BARCODE_Draw(0, 0, 1, 10, GUI_BARCODE_128, "1234"));
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(-1, GUI_BARCODE_GetXSize(GUI_BARCODE_128, 1, "1234"));
  GUI_ALLOC_FailNth(0);
  int x0, y0, x1, y1;
  EXPECT_FALSE(Sh.Drawn(&x0, &y0, &x1, &y1));
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  EXPECT_EQ(0, GUI_BARCODE_Draw(0, 0, 1, 10, GUI_BARCODE_128, "1234"));
  EXPECT_EQ(0, GUI_BARCODE_Draw(0, 0, 1, 10, GUI_BARCODE_ITF, "1234"));
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  EXPECT_EQ(0, GUI_ALLOC_GetNumLocks());
}

TEST(Barcode, ColoursComeFromTheContextAndTheHeightFromTheModule) {
  for (int Type : {GUI_BARCODE_ITF, GUI_BARCODE_128}) {
    Sheet Sh(200, 20);
    GUI_SetColor(0x404040);
    GUI_SetBkColor(0xC0C0C0);
    // Height 1 is raised to 3 module widths: rows 2 to 2 + 6.
    ASSERT_EQ(0, GUI_BARCODE_Draw(5, 2, 2, 1, Type, "4711"));
    EXPECT_EQ(0x404040u, GUI_GetColor());
    EXPECT_EQ(0xC0C0C0u, GUI_GetBkColor());
    int x0, y0, x1, y1;
    ASSERT_TRUE(Sh.Drawn(&x0, &y0, &x1, &y1));
    EXPECT_EQ(2, y0);
    EXPECT_EQ(8, y1);
    EXPECT_EQ(5 + GUI_BARCODE_GetXSize(Type, 2, "4711") - 1, x1);
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        ASSERT_TRUE(Sh.At(x, y) == 0x40 || Sh.At(x, y) == 0xC0) << x << "," << y;
      }
    }
    EXPECT_EQ(0xC0u, Sh.At(5, 5));            // quiet zone
    EXPECT_EQ(0x40u, Sh.At(5 + 30, 5));       // first bar of the start symbol
  }
}

// Random Code 128 input: runs of digits of every length (sets C, blocks, tails), letters of
// both cases, punctuation and control characters, so that every set change is taken.
std::string Random128(std::mt19937 &Rng) {
  static const char aPunct[] = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  std::string s;
  int NumRuns = 1 + (int)(Rng() % 5);
  for (int r = 0; r < NumRuns; r++) {
    int Len = 1 + (int)(Rng() % 8);
    int Kind = (int)(Rng() % 6);
    for (int i = 0; i < Len; i++) {
      switch (Kind) {
        case 0: case 1: s += (char)('0' + Rng() % 10); break;
        case 2: s += (char)('A' + Rng() % 26); break;
        case 3: s += (char)('a' + Rng() % 26); break;
        case 4: s += aPunct[Rng() % (sizeof aPunct - 1)]; break;
        default: {
          // Control characters (zbarimg's text output keeps them; not line ends).
          char c = (char)(1 + Rng() % 31);
          s += (c == '\n' || c == '\r') ? '\t' : c;
        }
      }
    }
  }
  return s;
}

std::string Base64Decode(const std::string &s) {
  std::string Out;
  U32 Acc = 0;
  int NumBits = 0;
  for (char c : s) {
    int v = (c >= 'A' && c <= 'Z') ? c - 'A' : (c >= 'a' && c <= 'z') ? c - 'a' + 26
          : (c >= '0' && c <= '9') ? c - '0' + 52 : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;  // padding, line ends
    Acc = (Acc << 6) | (U32)v;
    NumBits += 6;
    if (NumBits >= 8) {
      NumBits -= 8;
      Out += (char)((Acc >> NumBits) & 0xFF);
    }
  }
  return Out;
}

// zbarimg's XML output: the decoded data per source file, in order (binary data comes in
// base64).
std::vector<std::string> DecodeAll(const std::vector<std::string> &Files) {
  std::string Cmd = "zbarimg --xml --quiet -Si25.min-length=2";
  for (const std::string &f : Files) Cmd += " " + f;
  std::string Xml = Capture(Cmd + " 2>/dev/null");
  std::vector<std::string> Out;
  size_t Pos = 0;
  while ((Pos = Xml.find("<source href='", Pos)) != std::string::npos) {
    size_t End = Xml.find("</source>", Pos);
    std::string Source = Xml.substr(Pos, End == std::string::npos ? std::string::npos : End - Pos);
    std::string Data = "<not decoded>";
    size_t d = Source.find("<data");
    if (d != std::string::npos) {
      size_t c0 = Source.find("<![CDATA[", d), c1 = Source.find("]]></data>", d);
      if (c0 != std::string::npos && c1 != std::string::npos) {
        Data = Source.substr(c0 + 9, c1 - c0 - 9);
      }
      if (Source.find("format='base64'", d) != std::string::npos) {
        Data = Base64Decode(Data);
      }
      if (Source.find("<symbol", Source.find("<symbol") + 1) != std::string::npos) {
        Data = "<several symbols>";
      }
    }
    Out.push_back(Data);
    Pos = End == std::string::npos ? Xml.size() : End;
  }
  return Out;
}

TEST(Barcode, ZbarimgDecodesRandomStringsToTheirText) {
  std::string Dir = TempDir();
  ASSERT_FALSE(Dir.empty());
  std::mt19937 Rng(6);
  std::vector<std::string> aText, aFile;
  std::vector<int> aType;
  for (int i = 0; i < 200; i++) {
    int Type = (i & 1) ? GUI_BARCODE_ITF : GUI_BARCODE_128;
    std::string s;
    if (Type == GUI_BARCODE_128) {
      s = Random128(Rng);
    } else {
      int Len = 2 + (int)(Rng() % 20);
      for (int k = 0; k < Len; k++) s += (char)('0' + Rng() % 10);
    }
    const int m = 2, Margin = 4, Height = 30;
    int Width = GUI_BARCODE_GetXSize(Type, m, s.c_str());
    ASSERT_GT(Width, 0) << s;
    Sheet Sh(Width + 2 * Margin, Height + 2 * Margin + 1);
    ASSERT_EQ(0, GUI_BARCODE_Draw(Margin, Margin, m, Height, Type, s.c_str())) << s;
    int x0, y0, x1, y1;
    ASSERT_TRUE(Sh.Drawn(&x0, &y0, &x1, &y1));
    EXPECT_EQ(Width, x1 - x0 + 1) << s;
    BENCH_IMAGE Im = Sh.Layer.Physical();
    for (LCD_PIXELINDEX &v : Im.aPix) {
      if (v == UNTOUCHED) v = SPACE;
    }
    std::string File = Dir + "/b" + std::to_string(i) + ".png";
    ASSERT_EQ(0, BENCH_Image_WritePNG(Im, 8, File.c_str()));
    aText.push_back(Type == GUI_BARCODE_ITF && (s.size() & 1) ? "0" + s : s);
    aFile.push_back(File);
    aType.push_back(Type);
  }
  std::vector<std::string> aDecoded = DecodeAll(aFile);
  ASSERT_EQ(aFile.size(), aDecoded.size());
  int NumWrong = 0;
  for (size_t i = 0; i < aFile.size(); i++) {
    if (aDecoded[i] != aText[i]) {
      ADD_FAILURE() << (aType[i] == GUI_BARCODE_ITF ? "ITF " : "Code 128 ") << "\"" << aText[i]
                    << "\" decoded as \"" << aDecoded[i] << "\"";
      if (++NumWrong > 10) break;
    }
  }
  std::system(("rm -rf " + Dir).c_str());
}

}  // namespace
