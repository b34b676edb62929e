// The real viewer (offscreen) against the sample application running in the simulation (the
// 32-bit program of the target-i386 tree): the layer window shows the section's pixels, follows
// a screen change, and a click in the window reaches the application at the object under it.
// The texts in the section, drawn with the XBF font Glyvex made from DejaVu Sans at a cell
// height of 16, are compared with FreeType's own monochrome rendering of the face.
#include "VIEWER.h"

#include "FRAME.h"
#include "SIM.h"
#include "VIEWS.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>

using namespace vt;

namespace {

// The simulation program: $NUVEL_SAMPLE_SIM, else the target-i386 tree's.
std::string SamplePath() {
  const char* env = std::getenv("NUVEL_SAMPLE_SIM");
  return env && *env ? env : NUVEL_SOURCE_DIR "/build/target-i386/bin/nuvel_sample_sim";
}

class SampleSim {
 public:
  SampleSim() {
    p_.setProgram(QString::fromStdString(SamplePath()));
    p_.start();
    QElapsedTimer t;
    t.start();
    while (!out_.contains("ready") && t.elapsed() < 5000 && p_.state() != QProcess::NotRunning) {
      p_.waitForReadyRead(100);
      out_ += p_.readAllStandardOutput();
    }
  }
  ~SampleSim() {
    p_.terminate();
    p_.waitForFinished(5000);
  }
  QByteArray Output() {
    out_ += p_.readAllStandardOutput();
    return out_;
  }
  bool Ended() {
    p_.terminate();
    p_.waitForFinished(5000);
    return Output().contains("ended") && p_.exitCode() == 0;
  }

 private:
  QProcess p_;
  QByteArray out_;
};

// Code points of a UTF-8 string (well-formed input only: the test's own texts).
std::vector<unsigned> Utf8(const std::string& s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned v = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n; k++) v = v << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(v);
    i += size_t(n);
  }
  return out;
}

// The text as FreeType draws it in monochrome, hinted, with the face at the em size whose cell
// (the OS/2 table's ascent + descent) is cellHeight pixels: the set of ink pixels, top of the
// cell at (x0, y0), pens advancing by the rounded advances.
std::vector<QPoint> FreeTypeInk(const std::string& file, int cellHeight, const std::string& text, int x0, int y0) {
  std::vector<QPoint> ink;
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib)) return ink;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    return ink;
  }
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double cell = os2 ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
  int ppem = int(std::floor(cellHeight * face->units_per_EM / cell + 0.5));
  int ascent = int(std::floor((os2 ? os2->usWinAscent : face->ascender) * double(ppem) / face->units_per_EM + 0.5));
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
  int pen = x0;
  for (unsigned code : Utf8(text)) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
    FT_GlyphSlot g = face->glyph;
    for (int y = 0; y < int(g->bitmap.rows); y++)
      for (int x = 0; x < int(g->bitmap.width); x++)
        if ((g->bitmap.buffer[y * g->bitmap.pitch + x / 8] >> (7 - x % 8)) & 1)
          ink.push_back(QPoint(pen + g->bitmap_left + x, y0 + ascent - g->bitmap_top + y));
    pen += int((g->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ink;
}

std::string FontFile(const char* pattern) {
  std::string cmd = std::string("fc-match -f '%{file}' '") + pattern + "'";
  FILE* f = popen(cmd.c_str(), "r");
  char buf[512] = {};
  if (f) {
    if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
    pclose(f);
  }
  return buf;
}

// Where the section's rectangle holds the text colour, against FreeType's ink moved to the
// text's place: empty when they are the same pixels, else the first difference.
std::string CompareText(const Mapped& m, QRect r, uint32_t rgb, const std::vector<QPoint>& ink) {
  std::vector<bool> want(size_t(r.width() * r.height()), false);
  for (const QPoint& p : ink)
    if (r.contains(p)) want[size_t((p.y() - r.top()) * r.width() + p.x() - r.left())] = true;
  int bad = 0, n = 0;
  std::string first;
  for (int y = r.top(); y <= r.bottom(); y++)
    for (int x = r.left(); x <= r.right(); x++) {
      bool got = m.Rgb(x, y) == rgb, w = want[size_t((y - r.top()) * r.width() + x - r.left())];
      n += w;
      if (got != w && !bad++) first = "(" + std::to_string(x) + "," + std::to_string(y) + (w ? ") missing" : ") extra");
    }
  if (!n) return "FreeType drew no ink";
  return bad ? std::to_string(bad) + " of " + std::to_string(n) + " pixels differ, first " + first : "";
}

ViewWindow* LayerWindow(Frame& f) {
  for (ViewWindow* v : f.Views())
    if (v->Kind() == VIEW_LAYER && v->Data().layer == 0 && v->Data().virt == 0) return v;
  return nullptr;
}

QImage Grab(ViewWindow* v) { return v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void Send(ViewWindow* v, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
  QMouseEvent e(type, QPointF(p), QPointF(v->viewport()->mapToGlobal(p)), b, bs, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &e);
}

// A click as a hand makes it: move, press, a pause longer than the simulation's poll, release.
void Click(ViewWindow* v, QPoint p) {
  Send(v, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
  PumpFor(40);
  Send(v, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  PumpFor(60);
  Send(v, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  PumpFor(40);
}

TEST(ViewerRoad, ShowsTheApplicationFollowsScreenChangesAndDeliversClicks) {
  App();
  FreshPrefix();
  if (!std::filesystem::exists(SamplePath()))
    GTEST_SKIP() << SamplePath() << " is missing: build the target-i386 preset";
  Frame f(FRAME_SETTINGS{});
  f.show();
  f.resize(900, 700);
  SampleSim s;
  ASSERT_TRUE(s.Output().contains("ready")) << s.Output().toStdString();
  ASSERT_TRUE(Pump([&] { return SIM_IsValid() && LayerWindow(f); }));
  Mapped m(0);
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(LayerWindow(f)->Sub()->windowTitle(), "Vis.Layer #0, 320*240, 24bpp @ 0,0");
  ViewWindow* v = LayerWindow(f);
  auto Same = [&] {
    QSize vp = v->viewport()->size();
    return Diff(Grab(v), RefLayer(m, false, 1, false, 0, vp.width(), vp.height()));
  };
  ASSERT_TRUE(Pump([&] { return Same().empty(); }, 5000)) << Same();
  const uint32_t HomeHeader = m.Rgb(0, 0);
  // The title, white, in its object: 12 pixels into the 40-pixel header, centred vertically.
  const std::string Face = FontFile("DejaVu Sans");
  ASSERT_FALSE(Face.empty());
  EXPECT_EQ(CompareText(m, QRect(0, 0, 320, 40), 0xFFFFFF, FreeTypeInk(Face, 16, "Nuvel sample: home", 12, 12)), "");

  // A click on the header (object 2, its title is its child) is seen there and changes nothing.
  Click(v, QPoint(100, 20));
  ASSERT_TRUE(Pump([&] { return s.Output().contains("click 2"); }, 3000)) << s.Output().toStdString();
  // "Weiter" (object 7) at 200,180 100x40 changes to screen 1; the window follows.
  Click(v, QPoint(250, 200));
  ASSERT_TRUE(Pump([&] { return s.Output().contains("click 7\nscreen 1"); }, 5000)) << s.Output().toStdString();
  EXPECT_NE(m.Rgb(0, 0), HomeHeader);
  EXPECT_TRUE(Pump([&] { return Same().empty(); }, 5000)) << Same();
  // Textor's string with its non-ASCII letters, black, at 16,60 in a 24-pixel object.
  EXPECT_EQ(CompareText(m, QRect(16, 60, 296, 24), 0x000000,
                        FreeTypeInk(Face, 16, "Gr\xC3\xBC\xC3\x9F" "e aus \xC3\x86r\xC3\xB8sk\xC3\xB8" "bing \xE2\x80\x93 5 \xC2\xB0" "C", 16, 64)),
            "");
  // Leaving the window: the application's pointer is away.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(v->viewport(), &leave);
  EXPECT_EQ(m.F(80), -1);
  EXPECT_EQ(s.Output().count("screen"), 2);  // no other change than the one clicked
  EXPECT_TRUE(s.Ended()) << s.Output().toStdString();
}

}  // namespace
