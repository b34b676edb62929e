/*
 * SLin_Rig.h: a linear-memory display on the test bench: a device made with one of the
 * driver's tables, configured for one controller model sitting on the recording bus, and the
 * decoding of the model's memory back into pixels.
 *
 * Decoding follows the controllers' memory layout: physical pixel (c, r) with the offsets added
 * is in memory line r, byte column c / P; lines are 16 bytes per bit of depth on UC1617, else
 * as many bytes as the offset and the columns need. Pixel order in a byte: UC1617 keeps the
 * leftmost pixel in the least significant bits; the others in the most significant bits at 1
 * and 2 bits, in the low nibble at 4 bits; SSD1848 with UseMirror has the two bits of every
 * pair exchanged. Orientation: swap first, then the mirrors, over the virtual size.
 */
#ifndef SLIN_RIG_TEST_H
#define SLIN_RIG_TEST_H

#include "GUI_Core.h"
#include "BENCH_Bus.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "controllers/SLinControllers.h"
#include "../GUI/DisplayDriver/SLin/GUIDRV_SLin_Private.h"

#include <memory>
#include <string>
#include <vector>

namespace tb {

struct SLinTable {
  std::string Name;
  const DEVICE_API *pApi;
  int Bpp;
  int Orient;
};

inline const std::vector<SLinTable> & SLIN_Tables() {
#define T(o, b, n) {#n, &n, b, o}
#define ROW(b) T(1, b, GUIDRV_SLin_OX_##b##_API), T(2, b, GUIDRV_SLin_OY_##b##_API), \
  T(3, b, GUIDRV_SLin_OXY_##b##_API), T(4, b, GUIDRV_SLin_OS_##b##_API), T(5, b, GUIDRV_SLin_OSX_##b##_API), \
  T(6, b, GUIDRV_SLin_OSY_##b##_API), T(7, b, GUIDRV_SLin_OSXY_##b##_API)
  static const std::vector<SLinTable> a = {ROW(1), ROW(2), ROW(4)};
#undef ROW
#undef T
  return a;
}

inline void SLIN_SetController(DEVICE * pDevice, const std::string & s) {
  if (s == "T6963") GUIDRV_SLin_SetT6963(pDevice);
  else if (s == "SSD1848") GUIDRV_SLin_SetSSD1848(pDevice);
  else if (s == "UC1617") GUIDRV_SLin_SetUC1617(pDevice);
  else if (s == "S1D13700") GUIDRV_SLin_SetS1D13700(pDevice);
  else if (s == "SSD1325") GUIDRV_SLin_SetSSD1325(pDevice);
}

/* Depths each controller serves. */
inline bool SLIN_Supports(const std::string & s, int Bpp) {
  if (s == "SSD1848" || s == "UC1617") return Bpp == 1 || Bpp == 2;
  if (s == "SSD1325") return Bpp == 4;
  return true;
}

struct SLinRig {
  const SLinTable * pTable = nullptr;
  std::string sController;
  std::unique_ptr<SLinController> pModel;
  DEVICE * pDevice = nullptr;
  SLIN_CONFIG Config = {};
  int xSize = 0, ySize = 0, vxSize = 0, vySize = 0;

  /* Resets bus and display log, creates the device on layer 0, sizes it, configures it and
   * returns FUNC_INIT's result. */
  int Open(const SLinTable & Table, const std::string & sCtl, int xs, int ys, const SLIN_CONFIG & Cfg,
           int vxs = 0, int vys = 0) {
    Close();
    pTable = &Table;
    sController = sCtl;
    Config = Cfg;
    xSize = xs; ySize = ys;
    vxSize = vxs > xs ? vxs : xs;
    vySize = vys > ys ? vys : ys;
    BENCH_Bus_Reset();
    BENCH_Display_Reset();
    pModel = SLIN_CreateModel(sCtl, Table.Bpp);
    BENCH_Bus_Attach(pModel.get());
    pDevice = GUI_DEVICE_Create(Table.pApi, LCD_GetColorConvForBpp(Table.Bpp), 0, 0);
    ((DEVFUNC_SETSIZE)Func(FUNC_SETSIZE))(pDevice, xs, ys);
    if (vxs > 0 && vys > 0) {
      ((DEVFUNC_SETSIZE)Func(FUNC_SETVSIZE))(pDevice, vxs, vys);
    }
    GUIDRV_SLin_Config(pDevice, &Config);
    GUIDRV_SLin_SetBus8(pDevice, BENCH_Bus_GetPort());
    SLIN_SetController(pDevice, sCtl);
    return ((DEVFUNC_INIT)Func(FUNC_INIT))(pDevice);
  }
  void Close() {
    if (pDevice) {
      ((DEVFUNC_DEVICE)Func(FUNC_EXIT))(pDevice);
      GUI_DEVICE_Delete(pDevice);
      pDevice = nullptr;
    }
    BENCH_Bus_Attach(nullptr);
  }
  ~SLinRig() { Close(); }

  GUI_DEVFUNC Func(int Code) const {
    DEVICE * p = pDevice;
    return pDevice->pDeviceApi->pfGetDevFunc(&p, Code);
  }
  int ControlCache(int Cmd) const {
    DEVFUNC_CONTROLCACHE pf = (DEVFUNC_CONTROLCACHE)Func(FUNC_CONTROLCACHE);
    return pf ? pf(pDevice, Cmd) : -1;
  }
  SLIN_CONTEXT * Context() const { return (SLIN_CONTEXT *)pDevice->pDriverContext; }

  int Columns() const { return (pTable->Orient & 4) ? vySize : vxSize; }
  int BytesPerLine() const {
    if (sController == "UC1617") return 16 * pTable->Bpp;
    return ((Columns() + Config.XOffset) * pTable->Bpp + 7) / 8;
  }
  /* Pixel of physical column c and row r (offsets not yet added). */
  unsigned Physical(int c, int r) const {
    const int b = pTable->Bpp, P = 8 / b;
    c += Config.XOffset;
    r += Config.YOffset;
    unsigned Byte = pModel->Byte(c / P, r, BytesPerLine());
    const int k = c % P;
    if (sController == "SSD1848" && Config.UseMirror) {
      Byte = ((Byte & 0x55) << 1) | ((Byte >> 1) & 0x55);
    }
    int Shift;
    if (sController == "UC1617") Shift = b * k;
    else if (b == 4) Shift = 4 * k;
    else Shift = 8 - b * (k + 1);
    return (Byte >> Shift) & ((1u << b) - 1);
  }
  unsigned Logical(int x, int y) const {
    int c, r;
    BENCH_MapToPhysical(pTable->Orient, vxSize, vySize, x, y, &c, &r);
    return Physical(c, r);
  }
};

}  // namespace tb

#endif
