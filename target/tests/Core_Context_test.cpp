// The drawing context: clip rectangle, window offset, the GUI_/LCD_ coordinate split,
// GUI_FillRectEx, colour getters, re-conversion of the colours when the draw device changes,
// and the layer's driver device.
#include "GUI.h"

#include <gtest/gtest.h>

namespace {

class CoreContext : public ::testing::Test {
 protected:
  void SetUp() override {
    m_p = GUI_MEMDEV_CreateDevice(20, 12, 8, &LCD_API_ColorConv_8);
    ASSERT_NE(nullptr, m_p);
    ASSERT_EQ(0, GUI_DEVICE_Link(m_p));
    GUI_Init();
    GUI_SetBkColorIndex(0);
    GUI_Clear();
  }
  void TearDown() override {
    GUI_MEMDEV_DeleteDevice(m_p);
    GUI_Exit();
  }
  LCD_PIXELINDEX At(int x, int y) { return m_p->pDeviceApi->pfGetPixelIndex(m_p, x, y); }
  DEVICE *m_p = nullptr;
};

TEST_F(CoreContext, FillsOnlyWhereRectangleClipAndDeviceMeet) {
  struct {
    GUI_RECT Clip;
    int xOff, yOff;
    GUI_RECT Fill;  // window coordinates
    bool Ex;        // through GUI_FillRectEx
  } const aCase[] = {
      {{-100, -100, 100, 100}, 0, 0, {2, 3, 6, 5}, false},
      {{4, 4, 9, 7}, 0, 0, {0, 0, 19, 11}, true},
      {{4, 4, 9, 7}, 3, 2, {0, 0, 3, 3}, false},       // offset moves it into the clip
      {{-100, -100, 100, 100}, -5, -5, {0, 0, 7, 7}, true},
      {{0, 0, 30, 30}, 15, 8, {0, 0, 9, 9}, false},    // right and bottom edge of the device
      {{5, 5, 4, 9}, 0, 0, {0, 0, 19, 11}, false},     // empty clip
  };
  for (const auto &c : aCase) {
    GUI_pContext->xOff = GUI_pContext->yOff = 0;
    LCD_SetClipRectMax();
    GUI_Clear();
    GUI_SetClipRect(&c.Clip);
    GUI_pContext->xOff = c.xOff;
    GUI_pContext->yOff = c.yOff;
    GUI_SetColorIndex(200);
    if (c.Ex) {
      GUI_FillRectEx(&c.Fill);
    } else {
      GUI_FillRect(c.Fill.x0, c.Fill.y0, c.Fill.x1, c.Fill.y1);
    }
    for (int y = 0; y < 12; y++) {
      for (int x = 0; x < 20; x++) {
        bool InFill = x >= c.Fill.x0 + c.xOff && x <= c.Fill.x1 + c.xOff && y >= c.Fill.y0 + c.yOff &&
                      y <= c.Fill.y1 + c.yOff;
        bool InClip = x >= c.Clip.x0 && x <= c.Clip.x1 && y >= c.Clip.y0 && y <= c.Clip.y1;
        ASSERT_EQ(InFill && InClip ? 200u : 0u, At(x, y)) << x << "," << y << " clip " << c.Clip.x0;
      }
    }
  }
}

TEST_F(CoreContext, LcdFunctionsIgnoreTheWindowOffset) {
  GUI_pContext->xOff = 4;
  GUI_pContext->yOff = 3;
  GUI_SetColorIndex(9);
  LCD_FillRect(1, 1, 1, 1);
  GUI_DrawPixel(1, 1);
  LCD_DrawHLine(0, 10, 2);
  GUI_DrawVLine(0, 0, 1);
  EXPECT_EQ(9u, At(1, 1));
  EXPECT_EQ(9u, At(5, 4));
  EXPECT_EQ(9u, At(0, 10));
  EXPECT_EQ(9u, At(2, 10));
  EXPECT_EQ(9u, At(4, 3));
  EXPECT_EQ(9u, At(4, 4));
  EXPECT_EQ(9u, LCD_GetPixelIndex(5, 4));
  EXPECT_EQ(0u, LCD_GetPixelIndex(0, 0));
  EXPECT_EQ(0u, LCD_GetPixelIndex(-1, 0));  // outside the device
}

TEST_F(CoreContext, ColourGettersAndReconversionOnDeviceChange) {
  GUI_SetColor(0x0000FF);    // red: grey level (299 * 255 + 500) / 1000 = 76
  GUI_SetBkColor(0xFF0000);  // blue: (114 * 255 + 500) / 1000 = 29
  EXPECT_EQ(0x0000FFu, GUI_GetColor());
  EXPECT_EQ(0xFF0000u, GUI_GetBkColor());
  EXPECT_EQ(76u, GUI_GetColorIndex());
  EXPECT_EQ(29u, GUI_GetBkColorIndex());
  GUI_MEMDEV_Handle h = GUI_MEMDEV_CreateFixed32(0, 0, 4, 4);
  ASSERT_NE(0, h);
  GUI_MEMDEV_Select(h);
  EXPECT_EQ(0xFF0000u, GUI_GetColorIndex());  // M888: red in bits 16-23
  EXPECT_EQ(0x0000FFu, GUI_GetBkColorIndex());
  GUI_MEMDEV_Select(0);
  EXPECT_EQ(76u, GUI_GetColorIndex());
  GUI_MEMDEV_Delete(h);
  GUI_SetDrawMode(GUI_DRAWMODE_XOR);
  EXPECT_EQ(GUI_DRAWMODE_XOR, GUI_GetDrawMode());
  GUI_SetDrawMode(0);
}

TEST_F(CoreContext, DriverDeviceIsTheTopDriverClassDevice) {
  // The layer's display here is a memory device: it is the driver while no driver-class
  // device sits on it.
  EXPECT_EQ(m_p, GUI_DEVICE__GetpDriver(0));
  DEVICE_API Api = GUI_MEMDEV_DEVICE_8;
  Api.DeviceClass = DEVICE_CLASS_DRIVER;
  DEVICE *pTop = GUI_DEVICE_CreateAndLink(&Api, &LCD_API_ColorConv_8, 0, 0);
  ASSERT_NE(nullptr, pTop);
  EXPECT_EQ(pTop, GUI_DEVICE__GetpDriver(0));
  GUI_DEVICE_Delete(pTop);
  EXPECT_EQ(m_p, GUI_DEVICE__GetpDriver(0));
  EXPECT_EQ(nullptr, GUI_DEVICE__GetpDriver(1));
  EXPECT_EQ(nullptr, GUI_DEVICE__GetpDriver(-1));
}

}  // namespace
