#!/usr/bin/env bash
# The road of an image, on the target side: the 4-bit grey logo.c that Pictor wrote is compiled
# into a small 32-bit program and drawn through the page-organised driver (ST75256, 4 bits per
# pixel, write cache) onto a model of the controller that rebuilds its display memory from the
# bus bytes; that memory is decoded and written as a PNG next to the C file.
set -euo pipefail
OUT="$NUVEL_DEMO_OUT/pictor"
C_FILE="$OUT/logo.c"
I386="${NUVEL_TARGET_I386:-$NUVEL_ROOT/build/target-i386}/target"
if [ ! -f "$C_FILE" ]; then
  echo "Display: $C_FILE is missing (the Pictor step writes it)" >&2
  exit 1
fi
for lib in nuvel_target nuvel_testbench nuvel_corelib; do
  if [ ! -f "$I386/lib$lib.a" ]; then
    echo "Display: $I386/lib$lib.a is missing; build the target-i386 preset first (./nuvel build target-i386)" >&2
    exit 1
  fi
done
WORK="$(mktemp -d "$OUT/.display.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/display_demo.cpp" <<'CPP'
// Draws bmlogo on a simulated 256 x 128 ST75256 display at 4 bits per pixel.
#include "GUI.h"
#include "GUIDRV_SPage.h"
#include "BENCH_Bus.h"
#include "BENCH_Image.h"
#include "controllers/SPageControllers.h"

#include <cstdio>

extern "C" GUI_CONST_STORAGE GUI_BITMAP bmlogo;

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: display_demo OUT.png\n");
    return 2;
  }
  const int xSize = 256, ySize = 128;
  auto pModel = tb::SPAGE_CreateModel("ST75256");
  BENCH_Bus_Reset();
  BENCH_Bus_SetRecording(false);
  BENCH_Bus_Attach(pModel.get());
  DEVICE *pDevice = GUI_DEVICE_CreateAndLink(&GUIDRV_SPage_4C1_API, &LCD_API_ColorConv_4, 0, 0);
  SPAGE_CONFIG Config = {0, 0};
  GUIDRV_SPage_Config(pDevice, &Config);
  GUIDRV_SPage_SetBus8(pDevice, BENCH_Bus_GetPort());
  GUIDRV_SPage_SetST75256(pDevice);
  LCD_SetSizeEx(0, xSize, ySize);
  if (GUI_Init()) {
    std::fprintf(stderr, "display_demo: the display did not initialise\n");
    return 1;
  }
  // A light background and a frame, then the logo three times: whole pages, an odd row (half
  // bytes at 4 bits per pixel) and inside a locked cache session.
  LCD_ControlCacheEx(0, CACHE_LOCK);
  GUI_SetColorIndex(13);
  GUI_FillRect(0, 0, xSize - 1, ySize - 1);
  GUI_SetColorIndex(0);
  GUI_FillRect(0, 0, xSize - 1, 1);
  GUI_FillRect(0, ySize - 2, xSize - 1, ySize - 1);
  GUI_FillRect(0, 0, 1, ySize - 1);
  GUI_FillRect(xSize - 2, 0, xSize - 1, ySize - 1);
  LCD_ControlCacheEx(0, CACHE_UNLOCK);
  size_t Frame = BENCH_Bus_GetNumItemsWritten();
  GUI_DrawBitmap(&bmlogo, 16, 16);
  GUI_DrawBitmap(&bmlogo, 96, 49);
  LCD_ControlCacheEx(0, CACHE_LOCK);
  GUI_DrawBitmap(&bmlogo, 176, 80);
  LCD_ControlCacheEx(0, CACHE_UNLOCK);
  size_t Total = BENCH_Bus_GetNumItemsWritten();
  if (!pModel->Errors().empty()) {
    std::fprintf(stderr, "display_demo: controller model: %s\n", pModel->Errors().front().c_str());
    return 1;
  }
  BENCH_IMAGE Image(xSize, ySize);
  for (int y = 0; y < ySize; y++) {
    for (int x = 0; x < xSize; x++) {
      Image.At(x, y) = (pModel->Byte(x, y / 2) >> ((y % 2) * 4)) & 0xF;
    }
  }
  // The three copies sit at different page alignments; they must hold the same pixels.
  int NumDiff = 0;
  for (int y = 0; y < bmlogo.YSize; y++) {
    for (int x = 0; x < bmlogo.XSize; x++) {
      LCD_PIXELINDEX a = Image.At(16 + x, 16 + y);
      NumDiff += a != Image.At(96 + x, 49 + y) || a != Image.At(176 + x, 80 + y);
    }
  }
  GUI_Exit();
  if (NumDiff) {
    std::fprintf(stderr, "display_demo: the three copies differ in %d pixels\n", NumDiff);
    return 1;
  }
  if (BENCH_Image_WritePNG(Image, 4, argv[1])) {
    std::fprintf(stderr, "display_demo: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("Display: %dx%d logo drawn 3 times on a %dx%d ST75256 (4 bpp): %zu bus bytes for "
              "background and frame, %zu for the logos (copies identical); live blocks after exit: %d\n",
              bmlogo.XSize, bmlogo.YSize, xSize, ySize, Frame, Total - Frame,
              GUI_ALLOC_GetNumLiveBlocks());
  return 0;
}
CPP
gcc -m32 -std=c99 -O1 -c -o "$WORK/logo.o" "$C_FILE" -I"$NUVEL_ROOT/target/corelib"
g++ -m32 -std=c++17 -O1 -o "$WORK/display_demo" "$WORK/display_demo.cpp" "$WORK/logo.o" \
  -I"$NUVEL_ROOT/target/corelib" -I"$NUVEL_ROOT/target/GUI/DisplayDriver/SPage" -I"$NUVEL_ROOT/target/testbench" \
  "$I386/libnuvel_target.a" "$I386/libnuvel_testbench.a" "$I386/libnuvel_corelib.a"
"$WORK/display_demo" "$OUT/logo_display.tmp.png"
mv "$OUT/logo_display.tmp.png" "$OUT/logo_display.png"
echo "Display: the decoded display memory went to $OUT/logo_display.png"
