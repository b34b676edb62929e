/*
 * Every driver family sizes its buffers in 64 bits and refuses what does not fit: sizes whose
 * byte counts wrap in 32 bits make FUNC_INIT report 1 without a large allocation, and drawing
 * afterwards does nothing harmful. A size that fits still works in each family.
 */
#include "BENCH_Bus.h"
#include "BENCH_Display.h"
#include "GUI_Core.h"
#include "../GUI/DisplayDriver/DCache/GUIDRV_DCache.h"
#include "../GUI/DisplayDriver/FlexColor/GUIDRV_FlexColor.h"
#include "../GUI/DisplayDriver/IST3088/GUIDRV_IST3088.h"
#include "../GUI/DisplayDriver/S1D137xx/GUIDRV_S1D13781.h"
#include "../GUI/DisplayDriver/SH_MEM/GUIDRV_SH_MEM.h"
#include "../GUI/DisplayDriver/SLin/GUIDRV_SLin.h"
#include "../GUI/DisplayDriver/SPage/GUIDRV_SPage.h"
#include "../GUI/DisplayDriver/SSD1926/GUIDRV_SSD1926.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

GUI_DEVFUNC Func(DEVICE *d, int Code) {
  DEVICE *p = d;
  return d->pDeviceApi->pfGetDevFunc(&p, Code);
}

void SetSizes(DEVICE *d, int xs, int ys, int vxs, int vys) {
  ((DEVFUNC_SETSIZE)Func(d, FUNC_SETSIZE))(d, xs, ys);
  if (vxs) {
    ((DEVFUNC_SETSIZE)Func(d, FUNC_SETVSIZE))(d, vxs, vys);
  }
}

/* A family: makes the device (layer 0), sizes it, configures it; FUNC_INIT follows. The second
 * device, when set, is the one FUNC_EXIT and GUI_DEVICE_Delete must also see (a lower device). */
struct Family {
  const char *sName;
  std::function<DEVICE *(int xs, int ys, int vxs, int vys, DEVICE **ppLower)> Make;
};

const std::vector<Family> &Families() {
  static const std::vector<Family> a = {
    {"SPage 1C1 UC1611", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_SPage_1C1_API, &LCD_API_ColorConv_1, 0, 0);
       GUIDRV_SPage_SetBus8(d, BENCH_Bus_GetPort());
       GUIDRV_SPage_SetUC1611(d);
       SetSizes(d, xs, ys, vxs, vys);
       return d;
     }},
    {"SLin 1 T6963 cached", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_SLin_OX_1_API, &LCD_API_ColorConv_1, 0, 0);
       SetSizes(d, xs, ys, vxs, vys);
       SLIN_CONFIG c = {0, 0, 1, 0, 0, 0};
       GUIDRV_SLin_Config(d, &c);
       GUIDRV_SLin_SetBus8(d, BENCH_Bus_GetPort());
       GUIDRV_SLin_SetT6963(d);
       return d;
     }},
    {"FlexColor 16bppC1B16 66712", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 0);
       GUIDRV_FlexColor_SetBus(d, BENCH_Bus_GetPort());
       GUIDRV_FlexColor_SetFunc66712(d);
       GUIDRV_FlexColor_SetMode16bppC1B16(d);
       SetSizes(d, xs, ys, vxs, vys);
       return d;
     }},
    {"FlexColor 18bppC1B18 66712", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M666, 0, 0);
       GUIDRV_FlexColor_SetBus(d, BENCH_Bus_GetPort());
       GUIDRV_FlexColor_SetFunc66712(d);
       GUIDRV_FlexColor_SetMode18bppC1B18(d);
       SetSizes(d, xs, ys, vxs, vys);
       return d;
     }},
    {"SSD1926 8", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_SSD1926_8_API, &LCD_API_ColorConv_8, 0, 0);
       SetSizes(d, xs, ys, vxs, vys);
       GUIDRV_SSD1926_SetBus16(d, BENCH_Bus_GetPort());
       SSD1926_CONFIG c = {};
       GUIDRV_SSD1926_Config(d, &c);
       return d;
     }},
    {"S1D13781 16C0", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_S1D13781_16C0_API, &LCD_API_ColorConv_M565, 0, 0);
       GUIDRV_S1D13781_SetBus16(d, BENCH_Bus_GetPort());
       SetSizes(d, xs, ys, vxs, vys);
       return d;
     }},
    {"IST3088 4", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_IST3088_4_API, &LCD_API_ColorConv_4, 0, 0);
       SetSizes(d, xs, ys, vxs, vys);
       GUIDRV_IST3088_SetBus16(d, BENCH_Bus_GetPort());
       return d;
     }},
    {"SH_MEM 3 OXY", [](int xs, int ys, int vxs, int vys, DEVICE **) {
       DEVICE *d = GUI_DEVICE_Create(&GUIDRV_SH_MEM_3_API_OXY, nullptr, 0, 0);
       GUIDRV_SH_MEM_SetBus8(d, BENCH_Bus_GetPort());
       SetSizes(d, xs, ys, vxs, vys);
       return d;
     }},
    {"DCache 1bpp over FlexColor 16bppC1B16", [](int xs, int ys, int vxs, int vys, DEVICE **ppLower) {
       DEVICE *pLower = GUI_DEVICE_CreateAndLink(&GUIDRV_FlexColor_API, &LCD_API_ColorConv_M565, 0, 3);
       GUIDRV_FlexColor_SetBus(pLower, BENCH_Bus_GetPort());
       GUIDRV_FlexColor_SetFunc66712(pLower);
       GUIDRV_FlexColor_SetMode16bppC1B16(pLower);
       SetSizes(pLower, xs, ys, vxs, vys);
       DEVICE *d = GUI_DEVICE_CreateAndLink(&GUIDRV_DCache_API, &LCD_API_ColorConv_1, 0, 3);
       GUIDRV_DCache_SetMode1bpp(d);
       *ppLower = pLower;
       return d;
     }},
  };
  return a;
}

struct Size {
  int xs, ys, vxs, vys;
};

void Close(DEVICE *d, DEVICE *pLower) {
  ((DEVFUNC_DEVICE)Func(d, FUNC_EXIT))(d);
  GUI_DEVICE_Delete(d);
  if (pLower) {
    DEVFUNC_DEVICE pfExit = (DEVFUNC_DEVICE)Func(pLower, FUNC_EXIT);
    if (pfExit) pfExit(pLower);
    GUI_DEVICE_Delete(pLower);
  }
}

}  // namespace

TEST(DriverSizes, HugeSizesAreRefusedInEveryFamily) {
  /* 46341 squared passes 2^31: two bytes a pixel wrap 32 bits; 70000 squared wraps alone; the
   * others overflow the line and page arithmetic. All lie beyond the signed 16-bit coordinates
   * of the core's rectangles, which every family refuses. */
  const Size aHuge[] = {{46341, 46341, 0, 0}, {64, 64, 70000, 70000}, {0x7FFFFFF0, 8, 0, 0},
                        {8, 0x7FFFFFF0, 0, 0}, {65536, 65537, 0, 0}};
  BENCH_Bus_Reset();
  BENCH_Display_Reset();
  for (const Family &f : Families()) {
    for (const Size &s : aHuge) {
      const int Live = GUI_ALLOC_GetNumLiveBlocks();
      GUI_ALLOC_GetPeakBytes(1);
      DEVICE *pLower = nullptr;
      DEVICE *d = f.Make(s.xs, s.ys, s.vxs, s.vys, &pLower);
      /* Refused, unless the family has no virtual area and ignores the virtual size. */
      const int r = ((DEVFUNC_INIT)Func(d, FUNC_INIT))(d);
      const bool Ignored = s.vxs && d->pDeviceApi->pfGetDevProp(d, PROP_VXSIZE) == s.xs &&
                           d->pDeviceApi->pfGetDevProp(d, PROP_VYSIZE) == s.ys;
      EXPECT_TRUE(r == 1 || (r == 0 && Ignored))
          << f.sName << " " << s.xs << " x " << s.ys << " virtual " << s.vxs << " x " << s.vys;
      EXPECT_LT(GUI_ALLOC_GetPeakBytes(0), 4u << 20) << f.sName << " " << s.xs << " x " << s.ys;
      GUI_pContext->DrawMode = 0;
      *GUI_pContext->LCD_pColorIndex = 1;
      d->pDeviceApi->pfSetPixelIndex(d, 0, 0, 1);
      d->pDeviceApi->pfGetPixelIndex(d, 1, 1);
      d->pDeviceApi->pfFillRect(d, 0, 0, 3, 3);
      Close(d, pLower);
      EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << f.sName;
    }
  }
}

/* Within the coordinate range, a cache of 4 bytes a pixel at 32767 x 32767 passes 2^31 bytes
 * (its byte count still fits 32 bits unsigned, but offsets into it would not fit a signed one). */
TEST(DriverSizes, ColourCacheBeyondTwoGigabytesIsRefused) {
  BENCH_Bus_Reset();
  const int Live = GUI_ALLOC_GetNumLiveBlocks();
  GUI_ALLOC_GetPeakBytes(1);
  DEVICE *pLower = nullptr;
  DEVICE *d = Families()[3].Make(32767, 32767, 0, 0, &pLower);
  ASSERT_STREQ("FlexColor 18bppC1B18 66712", Families()[3].sName);
  EXPECT_EQ(1, ((DEVFUNC_INIT)Func(d, FUNC_INIT))(d));
  EXPECT_LT(GUI_ALLOC_GetPeakBytes(0), 4u << 20);
  d->pDeviceApi->pfSetPixelIndex(d, 0, 0, 1);
  Close(d, pLower);
  EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks());
}

TEST(DriverSizes, OrdinarySizesStillWork) {
  BENCH_Bus_Reset();
  BENCH_Display_Reset();
  for (const Family &f : Families()) {
    DEVICE *pLower = nullptr;
    DEVICE *d = f.Make(64, 32, 0, 0, &pLower);
    EXPECT_EQ(0, ((DEVFUNC_INIT)Func(d, FUNC_INIT))(d)) << f.sName;
    d->pDeviceApi->pfSetPixelIndex(d, 5, 6, 1);
    EXPECT_GT(BENCH_Bus_GetEvents().size(), 0u) << f.sName;
    Close(d, pLower);
  }
}
