// Copying a window's picture to the clipboard, on a real X server (run under xvfb-run): the
// block is a Windows device-independent bitmap; ImageMagick reads it (with a BMP file header
// put in front) and gets the window's pixels.
#include "VIEWER.h"

#include "FRAME.h"
#include "SIM.h"
#include "VIEWS.h"

#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

#include <fstream>
#include <sstream>

using namespace vt;

namespace {

// The bytes are copied rather than cast because a header field need not be aligned inside the
// array. Nothing checks bounds: b must hold at least off + 4 bytes.
uint32_t U32(const QByteArray& b, int off) {
  uint32_t v;
  std::memcpy(&v, b.constData() + off, 4);
  return v;
}

// ImageMagick's reading of a DIB: 8-bit R,G,B rows, top row first.
std::string ReadWithImageMagick(const QByteArray& dib, int* w, int* h) {
  // mkdtemp writes the generated name over the X's, so the template has to be a writable array.
  char dir[] = "/tmp/nuvelview_clip_XXXXXX";
  std::string d = mkdtemp(dir);
  uint32_t colors = U32(dib, 32);
  // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry. With 2 colours that is 62.
  uint32_t offset = 14 + 40 + 4 * colors, total = 14 + uint32_t(dib.size());
  std::string file = "BM";
  file.append(reinterpret_cast<const char*>(&total), 4);
  file.append(4, '\0');
  file.append(reinterpret_cast<const char*>(&offset), 4);
  file.append(dib.constData(), size_t(dib.size()));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before convert opens it.
  std::ofstream(d + "/clip.bmp", std::ios::binary) << file;
  std::string cmd = "/usr/bin/convert '" + d + "/clip.bmp' -depth 8 'rgb:" + d + "/clip.raw'";
  if (std::system(cmd.c_str()) != 0) return "";
  std::ifstream in(d + "/clip.raw", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  *w = int(U32(dib, 4));
  *h = int(U32(dib, 8));
  std::system(("rm -rf '" + d + "'").c_str());
  return s.str();
}

QByteArray Copy(Frame& f, ViewWindow* v) {
  f.Client()->setActiveSubWindow(v->Sub());
  // Emptying the clipboard first keeps a copy that delivers nothing from passing with the previous
  // window's picture.
  QApplication::clipboard()->clear();
  f.OnCommand(CMD_COPY);
  const QMimeData* m = QApplication::clipboard()->mimeData();
  return m ? m->data("image/x-win-dib") : QByteArray();
}

// Rounds 8 bits to the nearest of 32 levels: 128 gives (3968 + 127) / 255 = 16.
int C5(uint32_t c8) { return int((c8 * 31 + 127) / 255); }
int Back5(uint8_t c8) { return (int(c8) * 31 + 127) / 255; }  // ImageMagick's 8 bits back to 5

TEST(ViewerClipboard, WindowPicturesAsDeviceIndependentBitmaps) {
  App();
  FreshPrefix();
  Frame f(FRAME_SETTINGS{});
  f.show();
  Sim s({"--layers", "3", "--size", "3x4", "--lsize", "5x3", "--bpp", "16,1,32", "--fps", "0"});
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(Pump([&] {
    return SIM_IsValid() && SIM_GetLayerCount() == 3 && f.CountViews(VIEW_LAYER) == 3 && f.CountViews(VIEW_COMPOSITE);
  }));
  PumpFor(100);
  ViewWindow* views[3];
  for (int i = 0; i < 3; ++i)
    for (ViewWindow* v : f.Views())
      if (v->Kind() == VIEW_LAYER && v->Data().layer == i) views[i] = v;

  // The stride is the row's bytes rounded up to a multiple of 4: 3 pixels of 2 bytes take 8, 5 of
  // 1 byte take 8, 5 of 3 bytes take 16. The 1-bit layer is expected as 8-bit indices with two
  // palette entries, the 32-bit one as 24 bits.
  struct Want {
    int layer, bits, colors, stride;
  } wants[] = {{0, 16, 0, 8}, {1, 8, 2, 8}, {2, 24, 0, 16}};
  for (const Want& w : wants) {
    QByteArray dib = Copy(f, views[w.layer]);
    ASSERT_FALSE(dib.isEmpty()) << "layer " << w.layer;
    int width = w.layer == 0 ? 3 : 5, height = w.layer == 0 ? 4 : 3;
    EXPECT_EQ(U32(dib, 0), 40u);
    EXPECT_EQ(int(U32(dib, 4)), width);
    EXPECT_EQ(int(U32(dib, 8)), height);  // positive: bottom row first
    EXPECT_EQ(uint8_t(dib[14]), w.bits);
    EXPECT_EQ(int(U32(dib, 32)), w.colors);
    EXPECT_EQ(dib.size(), 40 + 4 * w.colors + w.stride * height) << "layer " << w.layer;

    int iw = 0, ih = 0;
    std::string rgb = ReadWithImageMagick(dib, &iw, &ih);
    // A failed conversion returns an empty string, so this stops the test before the loop indexes
    // into it.
    ASSERT_EQ(rgb.size(), size_t(3 * width * height)) << "layer " << w.layer;
    QImage shown = views[w.layer]->viewport()->grab().toImage();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        QRgb p = shown.pixel(x, y);
        const uint8_t* m = reinterpret_cast<const uint8_t*>(rgb.data()) + 3 * (y * width + x);
        // The 16-bit copy keeps 5 bits per channel, so both sides are reduced to 5 bits before
        // comparing.
        if (w.bits == 16) {
          EXPECT_EQ(Back5(m[0]), C5(qRed(p))) << x << "," << y;
          EXPECT_EQ(Back5(m[1]), C5(qGreen(p))) << x << "," << y;
          EXPECT_EQ(Back5(m[2]), C5(qBlue(p))) << x << "," << y;
        } else {
          // The mask drops the alpha byte of the grabbed pixel, leaving red in the high byte as
          // built from m.
          EXPECT_EQ(uint32_t(m[0]) << 16 | uint32_t(m[1]) << 8 | m[2], p & 0xFFFFFF)
              << "layer " << w.layer << " at " << x << "," << y;
        }
      }
  }

  // The composite window's copy has layer 0's depth and the composite's pixels.
  ViewWindow* c = nullptr;
  for (ViewWindow* v : f.Views())
    if (v->Kind() == VIEW_COMPOSITE) c = v;
  ASSERT_NE(c, nullptr);
  QByteArray dib = Copy(f, c);
  ASSERT_FALSE(dib.isEmpty());
  EXPECT_EQ(uint8_t(dib[14]), 16);
  int iw, ih;
  std::string rgb = ReadWithImageMagick(dib, &iw, &ih);
  // Three bytes for each of layer 0's 3 x 4 pixels, 36 in all.
  ASSERT_EQ(rgb.size(), size_t(3 * 3 * 4));
  QImage shown = c->viewport()->grab().toImage();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint8_t* m = reinterpret_cast<const uint8_t*>(rgb.data()) + 3 * (y * 3 + x);
      EXPECT_EQ(Back5(m[0]), C5(qRed(shown.pixel(x, y))));
      EXPECT_EQ(Back5(m[2]), C5(qBlue(shown.pixel(x, y))));
    }
}

}  // namespace
