/*
 * The orientation of every variant checked by an outside tool: the logical picture (reference
 * canvas) is dumped, ImageMagick flips, flops, transposes or transverses it, and the result must
 * equal the display memory the controller model rebuilt from the bus.
 */
#include "SPage_Rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace tb;

namespace {

struct OrientCase {
  const char * sTable;
  const char * sMagick;  /* ImageMagick operators turning the logical picture into the physical */
};

const OrientCase kCases[] = {
  {"GUIDRV_SPage_2C1_API", ""},
  {"GUIDRV_SPage_OX_2C1_API", "-flop"},
  {"GUIDRV_SPage_OY_2C1_API", "-flip"},
  {"GUIDRV_SPage_OXY_2C1_API", "-flip -flop"},
  {"GUIDRV_SPage_OS_2C1_API", "-transpose"},
  {"GUIDRV_SPage_OSX_2C1_API", "-transpose -flop"},
  {"GUIDRV_SPage_OSY_2C1_API", "-transpose -flip"},
  {"GUIDRV_SPage_OSXY_2C1_API", "-transverse"},
  {"GUIDRV_SPage_OS_1C1_API", "-transpose"},
  {"GUIDRV_SPage_OSXY_1C0_API", "-transverse"},
};

TEST(SPageOrientation, DisplayMemoryEqualsImageMagickTransform) {
  if (access("/usr/bin/convert", X_OK) != 0) {
    GTEST_SKIP() << "ImageMagick not installed";
  }
  char aDir[] = "/tmp/spage_orient_XXXXXX";
  ASSERT_NE(mkdtemp(aDir), nullptr);
  const std::string sDir = aDir;
  GUI_Init();
  for (const OrientCase & c : kCases) {
    SCOPED_TRACE(c.sTable);
    const SPageTable & t = *SPAGE_FindTable(c.sTable);
    const int xs = 13, ys = 9;  /* not square, so a missing swap shows */
    SPageRig Rig;
    ASSERT_EQ(Rig.Open(t, "UC1638", xs, ys, 2, 1), 0);
    BENCH_CANVAS Ref(xs, ys, t.Bpp);
    std::mt19937 Rnd(7);
    GUI_pContext->DrawMode = 0;
    for (int i = 0; i < 12; i++) {
      int x0 = int(Rnd() % xs), y0 = int(Rnd() % ys);
      int x1 = x0 + int(Rnd() % 5), y1 = y0 + int(Rnd() % 4);
      unsigned Color = 1 + Rnd() % ((1u << t.Bpp) - 1);
      *GUI_pContext->LCD_pColorIndex = Color;
      Rig.pDevice->pDeviceApi->pfFillRect(Rig.pDevice, x0, y0, x1, y1);
      Ref.FillRect(x0, y0, x1, y1, Color, 0);
    }
    Rig.pDevice->pDeviceApi->pfSetPixelIndex(Rig.pDevice, 0, 0, 1);  /* marks the origin */
    Ref.Set(0, 0, 1);
    const std::string sIn = sDir + "/logical.pgm", sOut = sDir + "/magick.pgm", sDev = sDir + "/display.pgm";
    ASSERT_EQ(BENCH_Image_WritePGM(Ref.Logical(), t.Bpp, sIn.c_str()), 0);
    ASSERT_EQ(BENCH_Image_WritePGM(Rig.PhysicalImage(), t.Bpp, sDev.c_str()), 0);
    const std::string sCmd = "/usr/bin/convert " + sIn + " " + c.sMagick + " " + sOut;
    ASSERT_EQ(std::system(sCmd.c_str()), 0) << sCmd;
    BENCH_IMAGE Want, Got;
    ASSERT_EQ(BENCH_Image_ReadPGM(sOut.c_str(), &Want), 0);
    ASSERT_EQ(BENCH_Image_ReadPGM(sDev.c_str(), &Got), 0);
    EXPECT_EQ(BENCH_Image_Diff(Got, Want), "");
  }
  std::system(("rm -rf " + sDir).c_str());
}

}  // namespace
