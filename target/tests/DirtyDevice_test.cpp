// The dirty device on a frame-buffer layer: fetched rectangles against the pixels that really
// changed in the reference canvas's display-memory picture, in all eight orientations; the
// layer chain around it; failures.
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "BENCH_FrameBuffer.h"
#include "GUI.h"
#include "../GUI/Core/GUI_DirtyDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

typedef void (*SETVRAMADDR)(DEVICE *pDevice, void *pVRAM);

// Sets the VRAM address through the layer's chain, as the core does for the application.
void SetVRAMAddr(int LayerIndex, void *pVRAM) {
  DEVICE *p = GUI_DEVICE_GetFirst(LayerIndex);
  ASSERT_NE(nullptr, p);
  SETVRAMADDR pf = (SETVRAMADDR)p->pDeviceApi->pfGetDevFunc(&p, FUNC_SETVRAMADDR);
  ASSERT_NE(nullptr, pf);
  pf(p, pVRAM);
}

int NumDevices(int LayerIndex) {
  int n = 0;
  for (DEVICE *p = GUI_DEVICE_GetFirst(LayerIndex); p; p = p->pNext) n++;
  return n;
}

// Bounding box of the pixels that differ; false when none.
bool ChangedBox(const BENCH_IMAGE &a, const BENCH_IMAGE &b, int *px0, int *py0, int *px1, int *py1) {
  *px0 = *py0 = 1 << 30;
  *px1 = *py1 = -1;
  for (int y = 0; y < a.ySize; y++) {
    for (int x = 0; x < a.xSize; x++) {
      if (a.At(x, y) != b.At(x, y)) {
        *px0 = std::min(*px0, x);
        *py0 = std::min(*py0, y);
        *px1 = std::max(*px1, x);
        *py1 = std::max(*py1, y);
      }
    }
  }
  return *px1 >= 0;
}

TEST(DirtyDevice, FetchedRectanglesCoverExactlyTheChangedPixelsInEveryOrientation) {
  // Visible 37 x 23 in a virtual 41 x 29, 16 bits per pixel. Each operation draws a colour
  // index never used before, so every pixel it reaches changes; at most one XOR per round, so
  // none is changed back. Coordinates stray outside to exercise clipping.
  const int vx = 41, vy = 29;
  for (int o = 0; o < 8; o++) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    BENCH_FB_LAYER Layer(37, 23, 16, nullptr, o, vx, vy);
    ASSERT_EQ(0, GUI_DIRTYDEVICE_CreateEx(0));  // on a running layer
    SetVRAMAddr(0, Layer.VRAM());
    BENCH_CANVAS Canvas(vx, vy, 16);
    std::mt19937 Rng(100 + o);
    auto Coord = [&](int Max) { return (int)(Rng() % (Max + 12)) - 6; };
    LCD_PIXELINDEX Index = 1;
    int NumFetched = 0;
    for (int Round = 0; Round < 60; Round++) {
      BENCH_IMAGE Before = Canvas.Physical(o);
      int NumOps = (int)(Rng() % 4);
      bool Xored = false;
      for (int k = 0; k < NumOps; k++) {
        GUI_SetColorIndex(Index);
        int Op = (int)(Rng() % 6);
        int x0 = Coord(vx), y0 = Coord(vy), x1 = x0 + (int)(Rng() % 15), y1 = y0 + (int)(Rng() % 9);
        switch (Op) {
          case 0:
            GUI_FillRect(x0, y0, x1, y1);
            Canvas.FillRect(x0, y0, x1, y1, Index, 0);
            break;
          case 1:
            GUI_DrawHLine(y0, x0, x1);
            Canvas.DrawHLine(x0, y0, x1, Index, 0);
            break;
          case 2:
            GUI_DrawVLine(x0, y0, y1);
            Canvas.DrawVLine(x0, y0, y1, Index, 0);
            break;
          case 3:
            GUI_DrawPixel(x0, y0);
            Canvas.Set(x0, y0, Index);
            break;
          case 4:
            if (Xored) break;
            Xored = true;
            GUI_SetDrawMode(GUI_DRAWMODE_XOR);
            GUI_DrawPixel(x0, y0);
            GUI_SetDrawMode(GUI_DRAWMODE_NORMAL);
            if (x0 >= 0 && y0 >= 0 && x0 < vx && y0 < vy) Canvas.Xor(x0, y0);
            break;
          default: {
            // 1 bit per pixel straight to the top device, inside the area, Diff 0-7.
            U8 aData[2 * 4];
            for (U8 &b : aData) b = (U8)Rng();
            const LCD_PIXELINDEX aTrans[2] = {Index, Index + 1};
            Index++;
            int Diff = (int)(Rng() % 8), xSize = 1 + (int)(Rng() % (16 - Diff)), ySize = 1 + (int)(Rng() % 4);
            int bx = (int)(Rng() % (vx - 24)), by = (int)(Rng() % (vy - 4));
            DEVICE *pTop = GUI_DEVICE_GetFirst(0);
            pTop->pDeviceApi->pfDrawBitmap(pTop, bx, by, xSize, ySize, 1, 2, aData, Diff, aTrans);
            Canvas.DrawBitmap(bx, by, xSize, ySize, 1, 2, aData, Diff, aTrans, 0);
          }
        }
        Index++;
      }
      BENCH_IMAGE After = Canvas.Physical(o);
      ASSERT_EQ("", BENCH_Image_Diff(Layer.Physical(), After)) << "round " << Round;
      GUI_DIRTYDEVICE_INFO Info;
      std::memset(&Info, 0x5A, sizeof Info);
      int bx0, by0, bx1, by1;
      if (!ChangedBox(Before, After, &bx0, &by0, &bx1, &by1)) {
        EXPECT_EQ(0, GUI_DIRTYDEVICE_FetchEx(&Info, 0)) << "round " << Round;
        GUI_DIRTYDEVICE_INFO Untouched;
        std::memset(&Untouched, 0x5A, sizeof Untouched);
        EXPECT_EQ(0, std::memcmp(&Info, &Untouched, sizeof Info));
        continue;
      }
      ASSERT_EQ(1, GUI_DIRTYDEVICE_FetchEx(&Info, 0)) << "round " << Round;
      NumFetched++;
      EXPECT_EQ(bx0, Info.x0) << "round " << Round;
      EXPECT_EQ(by0, Info.y0) << "round " << Round;
      EXPECT_EQ(bx1 - bx0 + 1, Info.xSize) << "round " << Round;
      EXPECT_EQ(by1 - by0 + 1, Info.ySize) << "round " << Round;
      EXPECT_EQ(Layer.LineOff(), Info.LineOff);
      EXPECT_EQ(2, Info.BytesPerPixel);
      EXPECT_EQ(1, Info.IsDirty);
      EXPECT_EQ((void *)(Layer.VRAM() + ((size_t)Info.y0 * Layer.LineOff() + Info.x0) * 2), Info.pData);
    }
    EXPECT_GT(NumFetched, 30);
    EXPECT_EQ(0, GUI_DIRTYDEVICE_DeleteEx(0));
  }
}

TEST(DirtyDevice, TwoFillsAndTheLiveRecord) {
  BENCH_FB_LAYER Layer(64, 48, 8, &LCD_API_ColorConv_8);
  GUI_DIRTYDEVICE_INFO Live;
  std::memset(&Live, 0, sizeof Live);
  Live.LineOff = 77;
  ASSERT_EQ(0, GUI_DIRTYDEVICE_CreateExInfo(&Live, 0));
  GUI_FillRect(10, 10, 20, 20);
  EXPECT_EQ(10, Live.x0);
  EXPECT_EQ(11, Live.ySize);
  GUI_FillRect(30, 5, 40, 12);
  // Logical rectangle, other fields left alone.
  EXPECT_EQ(10, Live.x0);
  EXPECT_EQ(5, Live.y0);
  EXPECT_EQ(31, Live.xSize);
  EXPECT_EQ(16, Live.ySize);
  EXPECT_EQ(1, Live.IsDirty);
  EXPECT_EQ(77, Live.LineOff);
  EXPECT_EQ(nullptr, Live.pData);
  GUI_DIRTYDEVICE_INFO Info;
  ASSERT_EQ(1, GUI_DIRTYDEVICE_Fetch(&Info));
  EXPECT_EQ(10, Info.x0);
  EXPECT_EQ(5, Info.y0);
  EXPECT_EQ(31, Info.xSize);
  EXPECT_EQ(16, Info.ySize);
  EXPECT_EQ(64, Info.LineOff);
  EXPECT_EQ(1, Info.BytesPerPixel);
  // No VRAM address went through the dirty device yet.
  EXPECT_EQ(nullptr, Info.pData);
  EXPECT_EQ(0, GUI_DIRTYDEVICE_Fetch(&Info));
  SetVRAMAddr(0, Layer.VRAM());
  GUI_FillRect(3, 4, 3, 4);
  ASSERT_EQ(1, GUI_DIRTYDEVICE_Fetch(&Info));
  EXPECT_EQ((void *)(Layer.VRAM() + 4 * 64 + 3), Info.pData);
  EXPECT_EQ(0, GUI_DIRTYDEVICE_Delete());
}

TEST(DirtyDevice, BytesPerPixelFollowTheLayerDepth) {
  const int aCase[][2] = {{1, 1}, {4, 1}, {8, 1}, {12, 2}, {16, 2}, {18, 3}, {24, 3}, {32, 4}};
  for (const auto &c : aCase) {
    BENCH_FB_LAYER Layer(8, 8, c[0], nullptr);
    ASSERT_EQ(0, GUI_DIRTYDEVICE_Create());
    GUI_DrawPixel(1, 2);
    GUI_DIRTYDEVICE_INFO Info;
    ASSERT_EQ(1, GUI_DIRTYDEVICE_Fetch(&Info));
    EXPECT_EQ(c[1], Info.BytesPerPixel) << c[0] << " bits";
    EXPECT_EQ(0, GUI_DIRTYDEVICE_Delete());
  }
}

TEST(DirtyDevice, CreatedTwiceLeavesOneDeletedLeavesNothing) {
  BENCH_FB_LAYER Layer(16, 16, 8, nullptr);
  int Live = GUI_ALLOC_GetNumLiveBlocks();
  EXPECT_EQ(1, GUI_DIRTYDEVICE_DeleteEx(0));  // none yet
  ASSERT_EQ(0, GUI_DIRTYDEVICE_CreateEx(0));
  ASSERT_EQ(0, GUI_DIRTYDEVICE_CreateEx(0));
  EXPECT_EQ(2, NumDevices(0));
  EXPECT_NE(Layer.Driver(), GUI_DEVICE_GetFirst(0));
  EXPECT_EQ(0, GUI_DIRTYDEVICE_DeleteEx(0));
  EXPECT_EQ(1, GUI_DIRTYDEVICE_DeleteEx(0));
  EXPECT_EQ(Layer.Driver(), GUI_DEVICE_GetFirst(0));
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  // A layer without a driver gets none; fetching there gives 0.
  EXPECT_EQ(1, GUI_DIRTYDEVICE_CreateEx(1));
  EXPECT_EQ(nullptr, GUI_DEVICE_GetFirst(1));
  GUI_DIRTYDEVICE_INFO Info;
  EXPECT_EQ(0, GUI_DIRTYDEVICE_FetchEx(&Info, 1));
}

TEST(DirtyDevice, NoMemoryForTheContextLeavesTheChainAsItWas) {
  BENCH_FB_LAYER Layer(16, 16, 8, nullptr);
  int Live = GUI_ALLOC_GetNumLiveBlocks();
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(1, GUI_DIRTYDEVICE_CreateEx(0));
  GUI_ALLOC_FailNth(0);
  EXPECT_EQ(Layer.Driver(), GUI_DEVICE_GetFirst(0));
  EXPECT_EQ(1, NumDevices(0));
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
  GUI_FillRect(0, 0, 3, 3);
  GUI_DIRTYDEVICE_INFO Info;
  EXPECT_EQ(0, GUI_DIRTYDEVICE_FetchEx(&Info, 0));
}

// A device between the dirty device and the driver that forwards everything and, like every
// well-behaved forwarder, names the owner of a forwarded function.
GUI_DEVFUNC FwdGetDevFunc(DEVICE **ppDevice, int Index) {
  DEVICE *p = (*ppDevice)->pNext;
  GUI_DEVFUNC pf = p ? p->pDeviceApi->pfGetDevFunc(&p, Index) : nullptr;
  if (pf) *ppDevice = p;
  return pf;
}
#define FWD(p) ((p)->pNext)
const DEVICE_API Forwarder_API = {
  0,
  [](DEVICE *d, int x0, int y0, int xs, int ys, int b, int l, const U8 *pd, int df, const LCD_PIXELINDEX *t) {
    FWD(d)->pDeviceApi->pfDrawBitmap(FWD(d), x0, y0, xs, ys, b, l, pd, df, t);
  },
  [](DEVICE *d, int x0, int y, int x1) { FWD(d)->pDeviceApi->pfDrawHLine(FWD(d), x0, y, x1); },
  [](DEVICE *d, int x, int y0, int y1) { FWD(d)->pDeviceApi->pfDrawVLine(FWD(d), x, y0, y1); },
  [](DEVICE *d, int x0, int y0, int x1, int y1) { FWD(d)->pDeviceApi->pfFillRect(FWD(d), x0, y0, x1, y1); },
  [](DEVICE *d, int x, int y) { return FWD(d)->pDeviceApi->pfGetPixelIndex(FWD(d), x, y); },
  [](DEVICE *d, int x, int y, LCD_PIXELINDEX i) { FWD(d)->pDeviceApi->pfSetPixelIndex(FWD(d), x, y, i); },
  [](DEVICE *d, int x, int y) { FWD(d)->pDeviceApi->pfXorPixel(FWD(d), x, y); },
  [](DEVICE *d, int x, int y) { FWD(d)->pDeviceApi->pfSetOrg(FWD(d), x, y); },
  FwdGetDevFunc,
  [](DEVICE *d, int i) { return FWD(d)->pDeviceApi->pfGetDevProp(FWD(d), i); },
  [](DEVICE *d, int i) { return FWD(d)->pDeviceApi->pfGetDevData(FWD(d), i); },
  [](DEVICE *d, RECT16 *r) { FWD(d)->pDeviceApi->pfGetRect(FWD(d), r); },
};

TEST(DirtyDevice, FunctionsReachTheirOwnerThroughAForwardingDevice) {
  BENCH_Display_Reset();
  DEVICE *pDriver = GUI_DEVICE_CreateAndLink(&BENCH_FrameBuffer_API, nullptr, 0, 0);
  ASSERT_EQ(0, BENCH_FrameBuffer_Config(pDriver, ORIENT_SWAP_XY, 8));
  DEVICE *pFwd = GUI_DEVICE_CreateAndLink(&Forwarder_API, nullptr, 0, 0);
  ASSERT_NE(nullptr, pFwd);
  ASSERT_EQ(0, GUI_DIRTYDEVICE_CreateEx(0));  // before the sizes and FUNC_INIT
  ASSERT_EQ(3, NumDevices(0));
  DEVICE *pTop = GUI_DEVICE_GetFirst(0);
  // A function the dirty device does not answer: the caller is pointed at the driver.
  DEVICE *p = pTop;
  EXPECT_NE(nullptr, pTop->pDeviceApi->pfGetDevFunc(&p, FUNC_EXIT));
  EXPECT_EQ(pDriver, p);
  // Its own functions pass on to the driver itself.
  EXPECT_EQ(0, LCD_SetSizeEx(0, 20, 12));
  EXPECT_EQ(20, pDriver->pDeviceApi->pfGetDevProp(pDriver, PROP_XSIZE));
  EXPECT_EQ(0, LCD_SetVSizeEx(0, 24, 16));
  EXPECT_EQ(16, pDriver->pDeviceApi->pfGetDevProp(pDriver, PROP_VYSIZE));
  std::vector<U8> aVRAM(24 * 16, 0);
  SetVRAMAddr(0, aVRAM.data());
  BENCH_Display_SetResult(CMD_INIT, 7);
  EXPECT_EQ(7, LCD_InitEx(0));  // the driver's result, passed through
  BENCH_Display_SetResult(CMD_INIT, 0);
  EXPECT_EQ(0, LCD_InitEx(0));
  // Recording with the orientation read at FUNC_INIT: logical (2, 3) - (5, 3) is physical
  // column 3, rows 2 - 5, in lines of 16 pixels.
  GUI_SetColorIndex(9);
  GUI_DrawHLine(3, 2, 5);
  EXPECT_EQ(9, aVRAM[2 * 16 + 3]);
  GUI_DIRTYDEVICE_INFO Info;
  ASSERT_EQ(1, GUI_DIRTYDEVICE_Fetch(&Info));
  EXPECT_EQ(3, Info.x0);
  EXPECT_EQ(2, Info.y0);
  EXPECT_EQ(1, Info.xSize);
  EXPECT_EQ(4, Info.ySize);
  EXPECT_EQ(16, Info.LineOff);
  EXPECT_EQ((void *)&aVRAM[2 * 16 + 3], Info.pData);
  EXPECT_EQ(0, GUI_DIRTYDEVICE_Delete());
  EXPECT_EQ(pFwd, GUI_DEVICE_GetFirst(0));
  GUI_Exit();
}

}  // namespace
