/*
 * Generated C fonts drawn by the target core: a font made from a system face is saved as C,
 * compiled with gcc, linked with the host build of the stand-in core and drawn as text
 * through its text loop and the font type's methods. The picture must equal FreeType's own
 * rendering of the same text: every glyph at its bearing on the pen position, advancing by
 * FreeType's advance, one cell height per line.
 */
#include "FONT.h"
#include "GEN.h"
#include "SAVE.h"
#include "SETTINGS.h"

#include "support/GlyvexTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

using namespace gxtest;

namespace {

struct FontDeleter {
  void operator()(FONT_DATA* p) const { FONT_Delete(p); }
};
using FontPtr = std::unique_ptr<FONT_DATA, FontDeleter>;

struct Picture {
  int w = 0, h = 0;
  std::vector<int> px;
  int& At(int x, int y) { return px[y * w + x]; }
};

/* FreeType's picture of the text in text mode "transparent": glyphs of the standard types are
 * cut to their cell (advance x height), as the standard font types store them. */
Picture Truth(RefFont& ref, const std::string& text, int w, int h, int x0, int y0, int height, bool mono, bool cell,
              int* pPenX) {
  Picture p;
  p.w = w;
  p.h = h;
  p.px.assign(w * h, 0);
  int pen = x0, top = y0;
  for (char ch : text) {
    if (ch == '\n') {
      pen = x0;
      top += height;
      continue;
    }
    RefGlyph g;
    EXPECT_TRUE(ref.Render(static_cast<unsigned char>(ch), mono, &g));
    for (int y = 0; y < g.rows; y++) {
      for (int x = 0; x < g.width; x++) {
        int cx = x + g.left, cy = y + ref.ascent - g.top;
        if (cell && (cx < 0 || cx >= g.advance || cy < 0 || cy >= height)) continue;
        int X = pen + cx, Y = top + cy, v = g.px[y * g.width + x];
        if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
        v = mono ? (v ? 255 : 0) : v;
        if (v > p.At(X, Y)) p.At(X, Y) = v;
      }
    }
    pen += g.advance;
  }
  *pPenX = pen;
  return p;
}

TEST(TargetText, GeneratedFontsDrawAsFreeTypeRendersThem) {
  struct Case {
    int type;
    const char* name;
    bool mono, cell;
    int tolerance;  /* AA4 holds 16 levels: one level of FreeType's 256 */
  } const cases[] = {
      {FONT_TYPE_STD, "STD", true, true, 0},
      {FONT_TYPE_EXT, "EXT", true, false, 0},
      {FONT_TYPE_AA4, "AA4", false, true, 17},
      {FONT_TYPE_EXT_AA4, "EXTAA4", false, false, 17},
  };
  const std::string text = "Nuvel Glyph,\nWaxy 0.5 {fj}";
  const int height = 17, w = 150, h = 2 * height + 6, x0 = 3, y0 = 2;
  TempDir t;
  SETTINGS s = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteSettings(&s);
  std::string lib = NUVEL_HOST_CORELIB;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SYSFONT_LOGFONT lf = {};
    lf.Height = height;
    lf.CharSet = 1;
    std::strcpy(lf.FaceName, "DejaVu Sans");
    FontPtr f(GEN_CreateFont(&lf, c.type, FONT_ENC_UC16, FONT_AA_OS));
    ASSERT_TRUE(f);
    FONT_EnableRange(f.get(), 0, 0xFFFF, 0);
    FONT_EnableRange(f.get(), 0x20, 0x7E, 1);
    std::string id = std::string("T") + c.name;
    fs::path src = t / (id + ".c");
    FONT_SetFileName(f.get(), src.c_str());
    ASSERT_EQ(SaveFont(f.get(), SAVE_FORMAT_C, 0), 0);
    fs::path exe = t / id;
    RunResult cc = Exec({"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", NUVEL_GUI_H_DIR, "-DFONT=GUI_Font" + id,
                         "-c", src.string(), Source("glyvex/tests/data/text_harness.c").string()},
                        t.path());
    ASSERT_EQ(cc.exitCode, 0) << cc.out << cc.err;
    RunResult ld = Exec({"g++", (t / (id + ".o")).string(), (t / "text_harness.o").string(), lib, "-o", exe.string()});
    ASSERT_EQ(ld.exitCode, 0) << ld.out << ld.err;
    RunResult r = Exec({exe.string(), text, std::to_string(w), std::to_string(h), std::to_string(x0),
                        std::to_string(y0), "2" /* GUI_TM_TRANS */});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    RefFont ref(FcMatchFile("DejaVu Sans"), height);
    ASSERT_TRUE(ref.ok());
    int penX = 0;
    Picture want = Truth(ref, text, w, h, x0, y0, height, c.mono, c.cell, &penX);

    std::istringstream in(r.out);
    int posX, posY, distX;
    in >> posX >> posY >> distX;
    EXPECT_EQ(posX, penX);           /* the pen after the last character of the second line */
    EXPECT_EQ(posY, y0 + height);    /* one line down */
    int firstLine = 0;
    for (char ch : text.substr(0, text.find('\n'))) {
      RefGlyph g;
      ref.Render(static_cast<unsigned char>(ch), c.mono, &g);
      firstLine += g.advance;
    }
    EXPECT_EQ(distX, firstLine);
    int bad = 0;
    for (int y = 0; y < h; y++) {
      std::string row;
      in >> row;
      ASSERT_EQ(static_cast<int>(row.size()), 2 * w);
      for (int x = 0; x < w && bad < 5; x++) {
        int got = std::stoi(row.substr(2 * x, 2), nullptr, 16);
        if (std::abs(got - want.At(x, y)) > c.tolerance) {
          ADD_FAILURE() << "pixel " << x << "," << y << ": drawn " << got << ", FreeType " << want.At(x, y);
          bad++;
        }
      }
    }
  }
}

/* The same fonts of the extended types saved as XBF files and drawn through the screen
 * runtime's font resources, read character by character from the file. */
TEST(TargetText, XbfFontsDrawnThroughTheScreenRuntimeAsFreeTypeRendersThem) {
  struct Case {
    int type;
    const char* name;
    bool mono;
    int tolerance;
  } const cases[] = {
      {FONT_TYPE_EXT, "EXT", true, 0},
      {FONT_TYPE_EXT_AA2, "EXTAA2", false, 85},  /* 4 levels: one step of FreeType's 256 */
      {FONT_TYPE_EXT_AA4, "EXTAA4", false, 17},
  };
  const std::string text = "Nuvel Glyph,\nWaxy 0.5 {fj}";
  const int height = 17, w = 150, h = 2 * height + 6, x0 = 3, y0 = 2;
  TempDir t;
  SETTINGS s = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteSettings(&s);
  const std::string kivo = Source("target/GUI/Kivo").string(), memdev = Source("target/GUI/MemDev").string();
  fs::path exe = t / "xbf_harness";
  RunResult cc = Exec({"g++", "-std=c++17", "-Wall", "-I", NUVEL_GUI_H_DIR, "-I", kivo, "-I", memdev,
                       Source("glyvex/tests/data/xbf_harness.cpp").string(), kivo + "/Kivo.cpp", kivo + "/Kivo_FileAccess.cpp",
                       memdev + "/GUIDEV_DrawBitmap.cpp", NUVEL_HOST_CORELIB, "-o", exe.string()},
                      t.path());
  ASSERT_EQ(cc.exitCode, 0) << cc.out << cc.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SYSFONT_LOGFONT lf = {};
    lf.Height = height;
    lf.CharSet = 1;
    std::strcpy(lf.FaceName, "DejaVu Sans");
    FontPtr f(GEN_CreateFont(&lf, c.type, FONT_ENC_UC16, FONT_AA_OS));
    ASSERT_TRUE(f);
    FONT_EnableRange(f.get(), 0, 0xFFFF, 0);
    FONT_EnableRange(f.get(), 0x20, 0x7E, 1);
    std::string name = std::string("T") + c.name + ".xbf";
    FONT_SetFileName(f.get(), (t / name).c_str());
    ASSERT_EQ(SaveFont(f.get(), SAVE_FORMAT_XBF, 0), 0);
    RunResult r = Exec({exe.string(), t.path().string(), name, text, std::to_string(w), std::to_string(h),
                        std::to_string(x0), std::to_string(y0), "2" /* GUI_TM_TRANS */});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    RefFont ref(FcMatchFile("DejaVu Sans"), height);
    ASSERT_TRUE(ref.ok());
    int penX = 0;
    Picture want = Truth(ref, text, w, h, x0, y0, height, c.mono, false, &penX);
    std::istringstream in(r.out);
    int posX, posY, distX;
    in >> posX >> posY >> distX;
    EXPECT_EQ(posX, penX);
    EXPECT_EQ(posY, y0 + height);
    int bad = 0;
    for (int y = 0; y < h; y++) {
      std::string row;
      in >> row;
      ASSERT_EQ(static_cast<int>(row.size()), 2 * w);
      for (int x = 0; x < w && bad < 5; x++) {
        int got = std::stoi(row.substr(2 * x, 2), nullptr, 16);
        if (std::abs(got - want.At(x, y)) > c.tolerance) {
          ADD_FAILURE() << "pixel " << x << "," << y << ": drawn " << got << ", FreeType " << want.At(x, y);
          bad++;
        }
      }
    }
  }
}

}  // namespace
