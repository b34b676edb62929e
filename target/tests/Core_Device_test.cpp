// Device records, layer chains and the core's layer sequence (create, size, init, exit), the
// per-layer queries, the drawing entry points and the memory devices.
#include "BENCH_Alloc.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "GUI.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A minimal driver: its context (sizes) is created by FUNC_SETSIZE / FUNC_SETVSIZE, FUNC_INIT
// passes on the display callback's result, FUNC_EXIT frees the context. It logs what it sees.
struct TEST_CONTEXT {
  I32 xSize, ySize, vxSize, vySize;
};
std::vector<std::string> g_Log;

// Creates the context on first use, so the size functions work in either order. The block comes
// from the core's allocator, which lets the fixture's block count reveal a context that was not
// freed.
TEST_CONTEXT *Ctx(DEVICE *p) {
  if (!p->pDriverContext) {
    void *c = GUI_ALLOC_GetFixedBlock(sizeof(TEST_CONTEXT));
    if (c) {
      GUI__pfMemset(c, 0, sizeof(TEST_CONTEXT));
    }
    p->pDriverContext = c;
  }
  return (TEST_CONTEXT *)p->pDriverContext;
}
void SetSize(DEVICE *p, int x, int y) {
  g_Log.push_back("size " + std::to_string(x) + "x" + std::to_string(y));
  TEST_CONTEXT *c = Ctx(p);
  c->xSize = x;
  c->ySize = y;
  // The virtual size takes over the first size only while it is 0: after 20x10 it reads 20x10, and
  // a virtual size set earlier is kept.
  if (!c->vxSize) c->vxSize = x;
  if (!c->vySize) c->vySize = y;
}
void SetVSize(DEVICE *p, int x, int y) {
  g_Log.push_back("vsize " + std::to_string(x) + "x" + std::to_string(y));
  Ctx(p)->vxSize = x;
  Ctx(p)->vySize = y;
}
int Init(DEVICE *p) {
  g_Log.push_back("init");
  return LCD_X_DisplayDriver(p->LayerIndex, CMD_INIT, nullptr);
}
void Exit(DEVICE *p) {
  g_Log.push_back("exit");
  GUI_ALLOC_FreeFixedBlock(p->pDriverContext);
  p->pDriverContext = nullptr;
}
// Adding 10 makes the driver's answer distinct from the 0 expected for a layer without a device.
int ControlCache(DEVICE *, int Cmd) {
  g_Log.push_back("cache " + std::to_string(Cmd));
  return 10 + Cmd;
}
void SetOrg(DEVICE *, int x, int y) { g_Log.push_back("org " + std::to_string(x) + "," + std::to_string(y)); }
GUI_DEVFUNC GetDevFunc(DEVICE **, int Index) {
  switch (Index) {
    case FUNC_CONTROLCACHE: return (GUI_DEVFUNC)ControlCache;
    case FUNC_SETSIZE: return (GUI_DEVFUNC)SetSize;
    case FUNC_SETVSIZE: return (GUI_DEVFUNC)SetVSize;
    case FUNC_INIT: return (GUI_DEVFUNC)Init;
    case FUNC_EXIT: return (GUI_DEVFUNC)Exit;
    default: return nullptr;
  }
}
// Reads the context directly, not through Ctx, so a query never allocates. Sizes asked for before
// a context exists give -1, the same answer as an unknown property.
I32 GetDevProp(DEVICE *p, int Index) {
  TEST_CONTEXT *c = (TEST_CONTEXT *)p->pDriverContext;
  switch (Index) {
    case PROP_XSIZE: return c ? c->xSize : -1;
    case PROP_YSIZE: return c ? c->ySize : -1;
    case PROP_VXSIZE: return c ? c->vxSize : -1;
    case PROP_VYSIZE: return c ? c->vySize : -1;
    case PROP_BITSPERPIXEL: return 4;
    case PROP_MIRROR_Y: return 1;
    case PROP_SWAP_XY: return 1;
    default: return -1;
  }
}
// Entries are matched by position. SetOrg sits in the table itself, whereas the other functions
// are handed out by index through GetDevFunc; the null entries must not be called, so tests cannot
// draw on this device.
const DEVICE_API kDriverApi = {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               SetOrg, GetDevFunc, GetDevProp, nullptr, nullptr};

// A device at the head of the chain that owns nothing: it hands every function and property
// of the device behind it out, replacing the device pointer.
GUI_DEVFUNC ForwardFunc(DEVICE **pp, int Index) {
  *pp = (*pp)->pNext;
  // The pointer is moved first because the caller passes it to the function it gets back. Left at
  // the head, SetSize would put the context into the wrong record.
  return (*pp)->pDeviceApi->pfGetDevFunc(pp, Index);
}
I32 ForwardProp(DEVICE *p, int Index) { return p->pNext->pDeviceApi->pfGetDevProp(p->pNext, Index); }
const DEVICE_API kForwardApi = {7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, ForwardFunc, ForwardProp, nullptr, nullptr};

class CoreDevice : public ::testing::Test {
 protected:
  // The block count is taken before a test creates anything. The display is reset too, so a result
  // set by one test, such as the 7 for CMD_INIT, does not reach the next.
  void SetUp() override {
    BENCH_Display_Reset();
    g_Log.clear();
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  // A test that stops at a failed ASSERT can leave devices linked, so GUI_Exit runs before the
  // blocks are counted.
  void TearDown() override {
    GUI_Exit();
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  int m_Live = 0;
};

TEST_F(CoreDevice, LayerSequenceSizesInitialisesAndExits) {
  DEVICE *p = GUI_DEVICE_CreateAndLink(&kDriverApi, &LCD_API_ColorConv_4, 0, 1);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(1, p->LayerIndex);
  EXPECT_EQ(nullptr, p->pDriverContext);
  EXPECT_EQ(0, LCD_SetSizeEx(1, 20, 10));
  EXPECT_EQ(20, LCD_GetXSizeEx(1));
  EXPECT_EQ(10, LCD_GetVYSizeEx(1));  // the virtual size follows the size
  EXPECT_EQ(0, LCD_SetVSizeEx(1, 40, 30));
  EXPECT_EQ(40, LCD_GetVXSizeEx(1));
  EXPECT_EQ(4, LCD_GetBitsPerPixelEx(1));
  // The driver answers -1 for this property, and the query is expected to turn that into 0.
  EXPECT_EQ(0, LCD_GetMirrorXEx(1));
  EXPECT_EQ(1, LCD_GetMirrorYEx(1));
  EXPECT_EQ(1, LCD_GetSwapXYEx(1));
  BENCH_Display_SetResult(CMD_INIT, 7);
  EXPECT_EQ(7, LCD_InitEx(1));  // the callback's result unchanged
  ASSERT_EQ(1u, BENCH_Display_GetCalls().size());
  EXPECT_EQ(1u, BENCH_Display_GetCalls()[0].LayerIndex);
  EXPECT_EQ((unsigned)CMD_INIT, BENCH_Display_GetCalls()[0].Cmd);
  // The one extra block is the driver context; the device record does not count as a block.
  EXPECT_EQ(m_Live + 1, GUI_ALLOC_GetNumLiveBlocks());
  EXPECT_EQ(11, LCD_ControlCacheEx(1, CACHE_LOCK));
  EXPECT_EQ(0, LCD_SetOrgEx(1, 3, -4));
  LCD_ExitEx(1);
  EXPECT_EQ(nullptr, GUI_DEVICE_GetFirst(1));
  EXPECT_EQ(std::vector<std::string>(
                {"size 20x10", "vsize 40x30", "init", "cache 1", "org 3,-4", "exit"}),
            g_Log);
}

TEST_F(CoreDevice, ForwardingHeadPassesFunctionsToTheDriverBehindIt) {
  DEVICE *pDriver = GUI_DEVICE_CreateAndLink(&kDriverApi, &LCD_API_ColorConv_4, 0, 0);
  DEVICE *pHead = GUI_DEVICE_CreateAndLink(&kForwardApi, &LCD_API_ColorConv_4, 0, 0);
  ASSERT_TRUE(pDriver && pHead);
  EXPECT_EQ(pHead, GUI_DEVICE_GetFirst(0));
  EXPECT_EQ(pDriver, pHead->pNext);
  EXPECT_EQ(pHead, pDriver->pPrev);
  EXPECT_EQ(pDriver, GUI_DEVICE__GetpDevice(0, 0));
  EXPECT_EQ(0, LCD_SetSizeEx(0, 8, 6));
  // The size call went in at the head, yet the context must land in the driver's record, which
  // shows that the swapped pointer was used.
  EXPECT_NE(nullptr, pDriver->pDriverContext);
  EXPECT_EQ(nullptr, pHead->pDriverContext);
  EXPECT_EQ(8, LCD_GetXSizeEx(0));
  EXPECT_EQ(0, GUI_Init());
  g_Log.clear();
  GUI_Exit();  // the head forwards FUNC_EXIT: only the driver exits, once, on its own record
  EXPECT_EQ(std::vector<std::string>({"exit"}), g_Log);
  EXPECT_EQ(nullptr, GUI_DEVICE_GetFirst(0));
}

TEST_F(CoreDevice, LayersWithoutDriverAndBadArguments) {
  EXPECT_EQ(1, LCD_SetSizeEx(2, 4, 4));
  EXPECT_EQ(1, LCD_InitEx(2));
  EXPECT_EQ(0, LCD_ControlCacheEx(2, CACHE_FLUSH));
  EXPECT_EQ(1, LCD_SetOrgEx(2, 0, 0));
  EXPECT_EQ(0, LCD_GetXSizeEx(2));
  EXPECT_EQ(0, LCD_GetXSizeEx(-1));
  EXPECT_EQ(nullptr, GUI_DEVICE_CreateAndLink(&kDriverApi, nullptr, 0, GUI_NUM_LAYERS));
  EXPECT_EQ(nullptr, GUI_DEVICE_CreateAndLink(nullptr, nullptr, 0, 0));
  // Linking twice and unlinking what is not linked change nothing.
  DEVICE *p = GUI_DEVICE_CreateAndLink(&kDriverApi, nullptr, 0, 3);
  // CreateAndLink has linked it already, so the second attempt must be refused with 1.
  EXPECT_EQ(1, GUI_DEVICE_Link(p));
  GUI_DEVICE_Unlink(p);
  GUI_DEVICE_Unlink(p);
  EXPECT_EQ(nullptr, GUI_DEVICE_GetFirst(3));
  GUI_DEVICE_Delete(p);
}

TEST_F(CoreDevice, DrawingEntryPointsClipAndConvertColours) {
  DEVICE *p = GUI_MEMDEV_CreateDevice(6, 4, 8, &LCD_API_ColorConv_8);
  ASSERT_NE(nullptr, p);
  ASSERT_EQ(0, GUI_DEVICE_Link(p));
  GUI_SelectLayer(0);
  GUI_SetBkColor(0x404040);
  GUI_Clear();
  GUI_SetColor(0x808080);
  EXPECT_EQ(128u, *GUI_pContext->LCD_pColorIndex);
  // Corners are inclusive and clipped to the 6x4 device: this leaves x 0-1, y 0-1. The horizontal
  // line keeps x 4-5 of row 3, the vertical one only y 0 of column 5.
  GUI_FillRect(-3, -3, 1, 1);
  GUI_DrawHLine(3, 4, 99);
  GUI_DrawVLine(5, -9, 0);
  GUI_DrawPixel(3, 2);
  GUI_DrawPixel(6, 2);  // outside: nothing
  GUI_SetDrawMode(GUI_DRAWMODE_XOR);
  // XOR mode inverts the pixel and ignores the drawing colour: 64 becomes 255 - 64 = 191, not 64 ^
  // 128 = 192.
  GUI_DrawPixel(0, 3);
  GUI_SetDrawMode(GUI_DRAWMODE_NORMAL);
  const LCD_PIXELINDEX B = 64, C = 128;
  const LCD_PIXELINDEX Want[4][6] = {
      {C, C, B, B, B, C}, {C, C, B, B, B, B}, {B, B, B, C, B, B}, {255 - B, B, B, B, C, C}};
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 6; x++) {
      EXPECT_EQ(Want[y][x], p->pDeviceApi->pfGetPixelIndex(p, x, y)) << x << "," << y;
    }
  }
  GUI_MEMDEV_DeleteDevice(p);
}

TEST_F(CoreDevice, MemoryDevicesMatchTheCanvasInEachDepth) {
  std::mt19937 Rng(7);
  for (int Bpp : {1, 8, 16, 32}) {
    // A width of 13 is no multiple of 8, so at 1 bit per pixel the rows end inside a byte.
    DEVICE *p = GUI_MEMDEV_CreateDevice(13, 5, Bpp, nullptr);
    ASSERT_NE(nullptr, p);
    const DEVICE_API *a = p->pDeviceApi;
    EXPECT_EQ(Bpp, a->pfGetDevProp(p, PROP_BITSPERPIXEL));
    EXPECT_EQ(-1, a->pfGetDevProp(p, 5));
    EXPECT_EQ(nullptr, a->pfGetDevFunc(&p, FUNC_INIT));
    RECT16 r;
    a->pfGetRect(p, &r);
    EXPECT_EQ(12, r.x1);
    EXPECT_EQ(4, r.y1);
    BENCH_CANVAS Canvas(13, 5, Bpp);
    for (int i = 0; i < 200; i++) {
      int x = (int)(Rng() % 13), y = (int)(Rng() % 5);
      // The value is a full 32-bit one even for shallow depths; device and canvas must cut it down
      // to the same bits.
      LCD_PIXELINDEX v = Rng();
      // Every third round, starting with 0, inverts a pixel instead of setting it. The fixed seed
      // makes a failure repeat exactly.
      if (i % 3) {
        a->pfSetPixelIndex(p, x, y, v);
        Canvas.Set(x, y, v);
      } else {
        a->pfXorPixel(p, x, y);
        Canvas.Xor(x, y);
      }
    }
    // These go to the device and not to the canvas, so the comparison below exposes a write that
    // spilled into the picture.
    a->pfSetPixelIndex(p, 13, 0, 1);  // outside: ignored
    a->pfSetPixelIndex(p, -1, 4, 1);
    for (int y = 0; y < 5; y++) {
      for (int x = 0; x < 13; x++) {
        ASSERT_EQ(Canvas.Get(x, y), a->pfGetPixelIndex(p, x, y)) << Bpp << ": " << x << "," << y;
      }
    }
    GUI_MEMDEV_DeleteDevice(p);
  }
  EXPECT_EQ(nullptr, GUI_MEMDEV_CreateDevice(4, 4, 4, nullptr));
}

TEST_F(CoreDevice, MemoryDeviceCreationFailsCleanlyAtEachAllocation) {
  int n = BENCH_Alloc_ForEachFailure([&](int k) {
    int Live = GUI_ALLOC_GetNumLiveBlocks();
    DEVICE *p = GUI_MEMDEV_CreateDevice(4, 4, 8, nullptr);
    // k == 0 is the run that must succeed; in the others the device is null, and the delete call
    // below must cope with that without upsetting the block count.
    EXPECT_EQ(k == 0, p != nullptr) << "failing request " << k;
    GUI_MEMDEV_DeleteDevice(p);
    EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << "failing request " << k;
  });
  EXPECT_EQ(2, n);  // context and pixel buffer
}

TEST(CoreColorConv, ConversionsAndMasks) {
  struct CASE {
    const LCD_API_COLOR_CONV *pConv;
    LCD_COLOR Color;
    LCD_PIXELINDEX Index;
    LCD_PIXELINDEX Mask;
  } const aCase[] = {
      {&LCD_API_ColorConv_1, 0xFFFFFF, 1, 1},        {&LCD_API_ColorConv_1, 0x202020, 0, 1},
      {&LCD_API_ColorConv_2, 0xAAAAAA, 2, 3},        {&LCD_API_ColorConv_4, 0x777777, 7, 15},
      {&LCD_API_ColorConv_4, 0x0000FF, 4, 15},       // red: luminance 76, 76 * 15 / 255 = 4.47
      {&LCD_API_ColorConv_8, 0x111111, 0x11, 255},   {&LCD_API_ColorConv_M888, 0x123456, 0x563412, 0xFFFFFF},
      {&LCD_API_ColorConv_M8888I, 0x10123456, 0xEF563412, 0xFFFFFFFF},
  };
  for (const CASE &c : aCase) {
    // Grey conversions scale the 8-bit luminance to the index range, e.g. 0xAA at 2 bits: 170 * 3
    // / 255 = 2. M8888I stores opacity in its top byte, so transparency 0x10 becomes 255 - 16 =
    // 0xEF.
    EXPECT_EQ(c.Index, c.pConv->pfColor2Index(c.Color)) << std::hex << c.Color;
    EXPECT_EQ(c.Mask, c.pConv->pfGetIndexMask());
  }
  // Grey levels and the channel tables round-trip.
  for (LCD_PIXELINDEX i = 0; i < 16; i++) {
    EXPECT_EQ(i, LCD_API_ColorConv_4.pfColor2Index(LCD_API_ColorConv_4.pfIndex2Color(i)));
  }
  EXPECT_EQ(0x10123456u, LCD_API_ColorConv_M8888I.pfIndex2Color(0xEF563412));
  EXPECT_EQ(&LCD_API_ColorConv_4, LCD_GetColorConvForBpp(4));
  EXPECT_EQ(nullptr, LCD_GetColorConvForBpp(3));
}

}  // namespace
