/*
 * FlexColor_Rig.h: a command-driven colour display on the test bench: a device on the core's
 * table, configured with one function set and one pixel mode, a controller model of that group
 * on the recording bus, and the model's memory as an image of physical pixels.
 */
#ifndef FLEXCOLOR_RIG_TEST_H
#define FLEXCOLOR_RIG_TEST_H

#include "GUI_Core.h"
#include "BENCH_Bus.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "BENCH_Image.h"
#include "controllers/FlexColorControllers.h"
#include "../GUI/DisplayDriver/FlexColor/GUIDRV_FlexColor.h"

#include <memory>
#include <string>
#include <vector>

namespace tb {

// Ties the driver's mode setter to the pixel format the model decodes and to the matching colour
// conversion. The three must agree, or the model would misread correct bus traffic.
struct FlexMode {
  std::string Name;
  void (*pfSet)(DEVICE *);
  FlexPixel Format;
  int Bits;      /* index bits */
  bool Cached;
  const LCD_API_COLOR_CONV *pConv;
};

// The static vector lives until the program ends, so references and pointers to its entries, such
// as FlexRig::pMode, stay valid.
inline const std::vector<FlexMode> &FLEX_Modes() {
  static const std::vector<FlexMode> a = {
    {"16bppC1B8", GUIDRV_FlexColor_SetMode16bppC1B8, FlexPixel::P16_B8, 16, true, &LCD_API_ColorConv_M565},
    {"16bppC1B16", GUIDRV_FlexColor_SetMode16bppC1B16, FlexPixel::P16_B16, 16, true, &LCD_API_ColorConv_M565},
    {"18bppC1B18", GUIDRV_FlexColor_SetMode18bppC1B18, FlexPixel::P18_B18, 18, true, &LCD_API_ColorConv_M666},
    {"24bppC0B8", GUIDRV_FlexColor_SetMode24bppC0B8, FlexPixel::P24_B8, 24, false, &LCD_API_ColorConv_M888},
    {"18bppC0B18", GUIDRV_FlexColor_SetMode18bppC0B18, FlexPixel::P18_B18, 18, false, &LCD_API_ColorConv_M666},
  };
  return a;
}

// An unknown name yields the first entry, 16bppC1B8, without any report, so names in tests must
// match the table exactly.
inline const FlexMode &FLEX_Mode(const std::string &s) {
  for (const FlexMode &m : FLEX_Modes()) {
    if (m.Name == s) return m;
  }
  return FLEX_Modes()[0];
}

// An unknown group selects nothing and leaves the device without a function set from here.
inline void FLEX_SetFunc(DEVICE *d, const std::string &g) {
  if (g == "66712") GUIDRV_FlexColor_SetFunc66712(d);
  else if (g == "66720") GUIDRV_FlexColor_SetFunc66720(d);
  else if (g == "66721") GUIDRV_FlexColor_SetFunc66721(d);
  else if (g == "66725") GUIDRV_FlexColor_SetFunc66725(d);
}

/* Modes and orientations each function set serves. */
inline bool FLEX_Supports(const std::string &g, const std::string &Mode, int Orient) {
  if (g == "66712") return true;
  // At orientation 0 the 66721 falls through to the last line and shares the 66720's three modes.
  if (g == "66721" && Orient != 0) return false;
  if (g == "66725") return Mode == "16bppC1B8";
  return Mode == "16bppC1B8" || Mode == "16bppC1B16" || Mode == "24bppC0B8";
}

// Owns both the model and the device. The bus only borrows the model, which is why Close detaches
// it before the model is replaced or destroyed.
struct FlexRig {
  const FlexMode *pMode = nullptr;
  std::string Group;
  std::unique_ptr<FlexController> pModel;
  DEVICE *pDevice = nullptr;
  int xSize = 0, ySize = 0, Orient = 0;

  /* Resets bus and display log, creates the device on layer 0 (not linked), configures it and
   * returns FUNC_INIT's result. SetModeFirst: the mode before the function set. */
  int Open(const std::string &sGroup, const FlexMode &Mode, int Orientation, int xs, int ys,
           bool SetModeFirst = false, int BusVariant = 0) {
    // Lets one rig be opened repeatedly: the previous device and model attachment are gone before
    // the bus is reset.
    Close();
    pMode = &Mode;
    Group = sGroup;
    xSize = xs;
    ySize = ys;
    Orient = Orientation;
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    const bool Swap = (Orientation & ORIENT_SWAP_XY) != 0;
    // The model is sized in physical columns and rows. A logical 37 x 23 display with swapped axes
    // needs 23 columns and 37 rows.
    pModel = FLEX_CreateModel(sGroup, Swap ? ys : xs, Swap ? xs : ys, Mode.Format, BusVariant);
    const bool Bus8 = Mode.Format == FlexPixel::P16_B8 || Mode.Format == FlexPixel::P24_B8;
    // Must equal the number of dummy reads the driver discards, otherwise pixels read back would
    // be shifted. The 66721 needs two on the byte-wide bus.
    pModel->NumDummy = (sGroup == "66721" && Bus8) ? 2 : 1;
    BENCH_Bus_Attach(pModel.get());
    pDevice = GUI_DEVICE_Create(&GUIDRV_FlexColor_API, Mode.pConv, 0, 0);
    GUIDRV_FlexColor_SetBus(pDevice, BENCH_Bus_GetPort());
    CONFIG_FLEXCOLOR Config = {Orientation, 0, 0, 1, 0};
    GUIDRV_FlexColor_Config(pDevice, &Config);
    if (SetModeFirst) Mode.pfSet(pDevice);
    FLEX_SetFunc(pDevice, sGroup);
    // Follows the function set it modifies. With BusVariant 0 the 66712 keeps its normal
    // registers.
    if (BusVariant) GUIDRV_FlexColor_SetInterface66712_B18(pDevice, BusVariant);
    if (!SetModeFirst) Mode.pfSet(pDevice);
    ((DEVFUNC_SETSIZE)Func(FUNC_SETSIZE))(pDevice, xs, ys);
    // Comes last because FUNC_INIT allocates the cache from the mode and size set before it.
    return ((DEVFUNC_INIT)Func(FUNC_INIT))(pDevice);
  }
  void Close() {
    if (pDevice) {
      // FUNC_EXIT has to run while the device still exists, since it is looked up through the
      // device and releases what the driver allocated.
      DEVFUNC_DEVICE pfExit = (DEVFUNC_DEVICE)Func(FUNC_EXIT);
      if (pfExit) pfExit(pDevice);
      GUI_DEVICE_Delete(pDevice);
      pDevice = nullptr;
    }
    BENCH_Bus_Attach(nullptr);
  }
  ~FlexRig() { Close(); }

  // The lookup takes a pointer to the device pointer, so it gets a local copy and the member stays
  // as it is. A device must be open.
  GUI_DEVFUNC Func(int Code) const {
    DEVICE *p = pDevice;
    return pDevice->pDeviceApi->pfGetDevFunc(&p, Code);
  }
  // Returns -1 for uncached modes, where the driver offers no cache control function.
  int ControlCache(int Cmd) const {
    DEVFUNC_CONTROLCACHE pf = (DEVFUNC_CONTROLCACHE)Func(FUNC_CONTROLCACHE);
    return pf ? pf(pDevice, Cmd) : -1;
  }
  // Indexed by physical column and row, so it has to be compared with a canvas already mapped for
  // the orientation.
  BENCH_IMAGE Memory() const {
    BENCH_IMAGE Image(pModel->Columns(), pModel->Rows());
    for (int r = 0; r < Image.ySize; r++) {
      for (int c = 0; c < Image.xSize; c++) Image.At(c, r) = pModel->Pixel(c, r);
    }
    return Image;
  }
};

}  // namespace tb

#endif
