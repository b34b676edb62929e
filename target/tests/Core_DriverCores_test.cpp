/*
 * The family cores of the stand-in core library on their own, with slots of the test's making:
 * the command-driven colour core's orientation mapping (against the bench's mapping), row spans
 * and the rectangles a flush makes of them, configuration checks and the port exchange that survives a
 * later bus call; the S1D13781 core's addresses under each orientation.
 */
#include "BENCH_Bus.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "GUIDRV_FlexColor_Private.h"
#include "GUIDRV_S1D13781_Private.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Sent {
  int x0, y0, x1, y1;
  bool operator==(const Sent &o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
std::vector<Sent> g_aWindow, g_aSent;

void Window(FLEXCOLOR_CONTEXT *, int x0, int y0, int x1, int y1) { g_aWindow.push_back({x0, y0, x1, y1}); }
void Send(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (p->CacheLocked) {
    GUIDRV_FlexColor__AddCacheRect(p, x0, y0, x1, y1);
  } else {
    g_aSent.push_back({x0, y0, x1, y1});
  }
}
void Reg(FLEXCOLOR_CONTEXT *, U32) {}
void Data(FLEXCOLOR_CONTEXT *, LCD_PIXELINDEX) {}
void DataM(FLEXCOLOR_CONTEXT *, const void *, int) {}

/* A context with a test mode: 16-bit cache, slots recording windows and sends. */
DEVICE *Open(int xs, int ys, int Orient) {
  DEVICE *d = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 0);
  GUIDRV_FlexColor_SetBus(d, BENCH_Bus_GetPort());
  CONFIG_FLEXCOLOR c = {Orient, 0, 0, 1, 0};
  GUIDRV_FlexColor_Config(d, &c);
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(d);
  p->pfSetWindow = Window;
  p->pfSetReg = Reg;
  p->pfWritePara = Reg;
  p->pfWriteData = Data;
  p->pfWriteDataM = DataM;
  p->pfSendCacheRect = Send;
  p->pfControlCache = GUIDRV_FlexColor__ControlCache;
  p->BitsPerPixel = 16;
  p->IndexSize = 16;
  p->UseCache = 1;
  p->InterfaceWidth = 16;
  DEVICE *pd = d;
  ((DEVFUNC_SETSIZE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_SETSIZE))(d, xs, ys);
  EXPECT_EQ(0, ((DEVFUNC_INIT)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_INIT))(d));
  return d;
}

void Close(DEVICE *d) {
  DEVICE *pd = d;
  ((DEVFUNC_DEVICE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_EXIT))(d);
  GUI_DEVICE_Delete(d);
}

TEST(CoreFlexColor, PhysicalMappingMatchesTheBench) {
  BENCH_Bus_Reset();
  BENCH_Display_Reset();
  for (int o = 0; o < 8; o++) {
    DEVICE *d = Open(7, 5, o);
    FLEXCOLOR_CONTEXT *p = (FLEXCOLOR_CONTEXT *)d->pDriverContext;
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 7; x++) {
        int c, r;
        BENCH_MapToPhysical(o, 7, 5, x, y, &c, &r);
        ASSERT_EQ(c, GUIDRV_FlexColor__GetPhysCol(p, x, y)) << o;
        ASSERT_EQ(r, GUIDRV_FlexColor__GetPhysRow(p, x, y)) << o;
      }
    EXPECT_EQ((o & 4) ? 1 : 0, d->pDeviceApi->pfGetDevProp(d, PROP_SWAP_XY));
    EXPECT_EQ(o & 1, d->pDeviceApi->pfGetDevProp(d, PROP_MIRROR_X));
    Close(d);
  }
}

/* While locked, rectangles collect as row spans; the flush sends them top down as rectangles,
 * joining a span with the rectangle above it that it overlaps when that is cheaper (a window
 * costs as much as 8 pixels) and spans of a row that are at most 2 items apart. */
TEST(CoreFlexColor, CacheRectanglesCollectUntilTheFlush) {
  struct {
    std::vector<Sent> aAdd, Want;
  } a[] = {
    {{{5, 6, 7, 8}, {20, 2, 21, 3}}, {{20, 2, 21, 3}, {5, 6, 7, 8}}},  /* apart: two windows */
    {{{5, 2, 10, 4}, {6, 5, 11, 6}}, {{5, 2, 11, 6}}},                  /* overlapping rows: one */
    {{{5, 1, 7, 1}, {10, 1, 12, 1}}, {{5, 1, 12, 1}}},                  /* two items apart: joined */
    {{{5, 1, 7, 1}, {11, 1, 12, 1}}, {{5, 1, 7, 1}, {11, 1, 12, 1}}},   /* three apart: not */
    {{{0, 0, 2, 9}, {0, 3, 40, 3}}, {{0, 0, 2, 2}, {0, 3, 40, 3}, {0, 4, 2, 9}}}, /* narrow column, wide bar */
  };
  BENCH_Bus_Reset();
  for (const auto &c : a) {
    g_aWindow.clear();
    g_aSent.clear();
    DEVICE *d = Open(50, 40, 0);
    FLEXCOLOR_CONTEXT *p = (FLEXCOLOR_CONTEXT *)d->pDriverContext;
    ASSERT_EQ(0, GUIDRV_FlexColor__ControlCache(d, CACHE_LOCK));
    for (const Sent &r : c.aAdd) p->pfSendCacheRect(p, r.x0, r.y0, r.x1, r.y1);
    EXPECT_TRUE(g_aSent.empty());
    ASSERT_EQ(0, GUIDRV_FlexColor__ControlCache(d, CACHE_UNLOCK));
    EXPECT_EQ(c.Want, g_aWindow);
    EXPECT_EQ(c.Want, g_aSent);
    /* Cleared: a second flush sends nothing. */
    ASSERT_EQ(0, GUIDRV_FlexColor__ControlCache(d, CACHE_FLUSH));
    EXPECT_EQ(c.Want.size(), g_aSent.size());
    Close(d);
  }
  DEVICE *d = Open(50, 40, 0);
  FLEXCOLOR_CONTEXT *p = (FLEXCOLOR_CONTEXT *)d->pDriverContext;
  GUIDRV_FlexColor__SetCacheRect(p, 3, 4, 9, 9);
  EXPECT_EQ(4 * 50 + 3, p->CachePos);
  GUIDRV_FlexColor__Refresh(d);
  EXPECT_EQ((Sent{0, 0, 49, 39}), g_aSent.back());
  EXPECT_EQ(1, GUIDRV_FlexColor__ControlCache(d, 7));
  Close(d);
}

TEST(CoreFlexColor, ConfigurationChecks) {
  BENCH_Bus_Reset();
  DEVICE *d = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 0);
  CONFIG_FLEXCOLOR Bad = {0, -1, 0, 1, 0};
  GUIDRV_FlexColor_Config(d, &Bad);
  EXPECT_EQ(nullptr, d->pDriverContext);
  CONFIG_FLEXCOLOR Good = {4, 2, 3, 99, 0};
  GUIDRV_FlexColor_Config(d, &Good);
  FLEXCOLOR_CONTEXT *p = (FLEXCOLOR_CONTEXT *)d->pDriverContext;
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(8, p->NumDummyReads); /* bounded */
  /* No mode: FUNC_INIT refuses. */
  DEVICE *pd = d;
  ((DEVFUNC_SETSIZE)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_SETSIZE))(d, 10, 10);
  EXPECT_EQ(1, ((DEVFUNC_INIT)d->pDeviceApi->pfGetDevFunc(&pd, FUNC_INIT))(d));
  /* A port exchange stays when the bus is given again. */
  p->PortSwapped = 1;
  GUIDRV_FlexColor_SetBus(d, BENCH_Bus_GetPort());
  EXPECT_EQ(BENCH_Bus_GetPort()->pfWrite8_A1, p->Port.pfWrite8_A0);
  EXPECT_EQ(BENCH_Bus_GetPort()->pfReadM16_A0, p->Port.pfReadM16_A1);
  EXPECT_EQ(BENCH_Bus_GetPort()->pfWrite32_A0, p->Port.pfWrite32_A0);
  Close(d);
}

TEST(CoreS1D13781, AddressesUnderOrientation) {
  /* 10 x 6 logical, 2 bytes per pixel, frame at 0x100. */
  struct { int o, x, y; U32 Want; } a[] = {
    {0, 0, 0, 0x100}, {0, 3, 2, 0x100 + (2 * 10 + 3) * 2},
    {3, 0, 0, 0x100 + (5 * 10 + 9) * 2},   /* both mirrored: last pixel */
    {5, 0, 0, 0x100 + (0 * 6 + 5) * 2},    /* swap, columns mirrored: width 6 */
    {6, 2, 1, 0x100 + ((10 - 1 - 2) * 6 + 1) * 2},
  };
  for (const auto &c : a) {
    S1D13781_CONTEXT s = {};
    s.xSize = s.vxSize = 10;
    s.ySize = s.vySize = 6;
    s.Orientation = c.o;
    s.BytesPerPixel = 2;
    s.VRAMAddr = 0x100;
    s.PhysWidth = (c.o & 4) ? 6 : 10;
    s.PhysHeight = (c.o & 4) ? 10 : 6;
    s.LineStride = s.PhysWidth * 2;
    EXPECT_EQ(c.Want, GUIDRV__S1D13781_GetAddr(&s, c.x, c.y)) << "orientation " << c.o;
  }
}

}  // namespace
