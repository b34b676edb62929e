/*
 * SPage_Rig.h: a page-organised display on the test bench: a device made with one of the
 * driver's tables, configured for one controller model sitting on the recording bus, and the
 * decoding of the model's memory back into pixels.
 *
 * Decoding follows the controller memory layout alone: with b bits per pixel a byte holds
 * P = 8 / b pixels of one column stacked downwards, the topmost in the least significant bits;
 * physical row r sits at page (r + ComOffset) / P, controller column c + SegOffset.
 * Orientation (logical to physical): swap first, then the mirrors on the physical axes.
 */
#ifndef SPAGE_RIG_TEST_H
#define SPAGE_RIG_TEST_H

#include "GUI_Core.h"
#include "BENCH_Image.h"
#include "BENCH_Canvas.h"
#include "BENCH_Display.h"
#include "controllers/SPageControllers.h"
#include "../GUI/DisplayDriver/SPage/GUIDRV_SPage.h"

#include <memory>
#include <string>
#include <vector>

namespace tb {

/* An exported table with what its name says about it. */
struct SPageTable {
  std::string Name;
  const DEVICE_API *pApi;
  int Bpp;
  bool Cached;
  int Orient;     /* mirror X + 2 * mirror Y + 4 * swap */
  bool OwnDrawing;
};

/* Every exported table; depth, cache and orientation are read from the name. */
const std::vector<SPageTable> & SPAGE_Tables();
const SPageTable * SPAGE_FindTable(const std::string & Name);

/* Controller setter by model name. */
void SPAGE_SetController(DEVICE * pDevice, const std::string & sController);

struct SPageRig {
  const SPageTable * pTable = nullptr;
  std::unique_ptr<SPageController> pModel;
  DEVICE * pDevice = nullptr;
  int xSize = 0, ySize = 0;
  int SegOffset = 0, ComOffset = 0;

  /* Resets bus and display log, creates the device on layer 0, configures it (Config, SetBus8,
   * controller, FUNC_SETSIZE, FUNC_SETVSIZE if vx/vy > 0) and returns FUNC_INIT's result. */
  int Open(const SPageTable & Table, const std::string & sController, int xSize, int ySize,
           int SegOffset = 0, int ComOffset = 0, int vxSize = 0, int vySize = 0);
  /* FUNC_EXIT and the device record; the model stays. */
  void Close();
  ~SPageRig() { Close(); }

  GUI_DEVFUNC Func(int Code) const;
  int ControlCache(int Cmd) const;

  /* Pixel index decoded from the model's memory. */
  unsigned Physical(int Col, int Row) const;
  unsigned Logical(int x, int y) const;
  /* Physical size of the visible area. */
  int PhysColumns() const;
  int PhysRows() const;
  /* The visible area of the display memory, physical columns by rows. */
  BENCH_IMAGE PhysicalImage() const;
};



inline SPageTable SPAGE_ParseTable(const char * sName, const DEVICE_API * pApi) {
  /* GUIDRV_SPage_[<orient>_]<bpp>C<cache>_API */
  SPageTable t;
  t.Name = sName;
  t.pApi = pApi;
  std::string s = t.Name.substr(13);  /* after "GUIDRV_SPage_" */
  s = s.substr(0, s.size() - 4);       /* before "_API" */
  std::string o;
  size_t u = s.find('_');
  if (u != std::string::npos) {
    o = s.substr(0, u);
    s = s.substr(u + 1);
  }
  t.Bpp = s[0] - '0';
  t.Cached = s[2] == '1';
  t.Orient = 0;
  if (o.size() > 1) {
    std::string f = o.substr(1);  /* after "O" */
    if (!f.empty() && f[0] == 'S') { t.Orient |= 4; f = f.substr(1); }
    if (f.find('X') != std::string::npos) { t.Orient |= 1; }
    if (f.find('Y') != std::string::npos) { t.Orient |= 2; }
  }
  /* Own drawing: the tables without orientation and the swapped 1-bit cached one. */
  t.OwnDrawing = o.empty() || t.Name == "GUIDRV_SPage_OS_1C1_API";
  return t;
}


inline const std::vector<SPageTable> & SPAGE_Tables() {
#define T(n) SPAGE_ParseTable(#n, &n)
  static const std::vector<SPageTable> a = {
    T(GUIDRV_SPage_1C1_API), T(GUIDRV_SPage_2C1_API), T(GUIDRV_SPage_4C1_API),
    T(GUIDRV_SPage_2C0_API), T(GUIDRV_SPage_4C0_API), T(GUIDRV_SPage_OS_1C1_API),
    T(GUIDRV_SPage_OX_1C0_API), T(GUIDRV_SPage_OY_1C0_API), T(GUIDRV_SPage_OXY_1C0_API),
    T(GUIDRV_SPage_OS_1C0_API), T(GUIDRV_SPage_OSX_1C0_API), T(GUIDRV_SPage_OSY_1C0_API),
    T(GUIDRV_SPage_OSXY_1C0_API),
    T(GUIDRV_SPage_OX_2C0_API), T(GUIDRV_SPage_OY_2C0_API), T(GUIDRV_SPage_OXY_2C0_API),
    T(GUIDRV_SPage_OS_2C0_API), T(GUIDRV_SPage_OSX_2C0_API), T(GUIDRV_SPage_OSY_2C0_API),
    T(GUIDRV_SPage_OSXY_2C0_API),
    T(GUIDRV_SPage_OX_4C0_API), T(GUIDRV_SPage_OY_4C0_API), T(GUIDRV_SPage_OXY_4C0_API),
    T(GUIDRV_SPage_OS_4C0_API), T(GUIDRV_SPage_OSX_4C0_API), T(GUIDRV_SPage_OSY_4C0_API),
    T(GUIDRV_SPage_OSXY_4C0_API),
    T(GUIDRV_SPage_OX_1C1_API), T(GUIDRV_SPage_OY_1C1_API), T(GUIDRV_SPage_OXY_1C1_API),
    T(GUIDRV_SPage_OSX_1C1_API), T(GUIDRV_SPage_OSY_1C1_API), T(GUIDRV_SPage_OSXY_1C1_API),
    T(GUIDRV_SPage_OX_2C1_API), T(GUIDRV_SPage_OY_2C1_API), T(GUIDRV_SPage_OXY_2C1_API),
    T(GUIDRV_SPage_OS_2C1_API), T(GUIDRV_SPage_OSX_2C1_API), T(GUIDRV_SPage_OSY_2C1_API),
    T(GUIDRV_SPage_OSXY_2C1_API),
    T(GUIDRV_SPage_OX_4C1_API), T(GUIDRV_SPage_OY_4C1_API), T(GUIDRV_SPage_OXY_4C1_API),
    T(GUIDRV_SPage_OS_4C1_API), T(GUIDRV_SPage_OSX_4C1_API), T(GUIDRV_SPage_OSY_4C1_API),
    T(GUIDRV_SPage_OSXY_4C1_API),
  };
#undef T
  return a;
}

inline const SPageTable * SPAGE_FindTable(const std::string & Name) {
  for (const SPageTable & t : SPAGE_Tables()) {
    if (t.Name == Name) {
      return &t;
    }
  }
  return nullptr;
}

inline void SPAGE_SetController(DEVICE * pDevice, const std::string & s) {
  if (s == "ST75256") GUIDRV_SPage_SetST75256(pDevice);
  else if (s == "ST75320") GUIDRV_SPage_SetST75320(pDevice);
  else if (s == "UC1628") GUIDRV_SPage_SetUC1628(pDevice);
  else if (s == "ST7591") GUIDRV_SPage_SetST7591(pDevice);
  else if (s == "UC1610") GUIDRV_SPage_SetUC1610(pDevice);
  else if (s == "UC1638") GUIDRV_SPage_SetUC1638(pDevice);
  else if (s == "1510") GUIDRV_SPage_Set1510(pDevice);
  else if (s == "1502") GUIDRV_SPage_Set1502(pDevice);
  else if (s == "1512") GUIDRV_SPage_Set1512(pDevice);
  else if (s == "UC1611") GUIDRV_SPage_SetUC1611(pDevice);
}

inline int SPageRig::Open(const SPageTable & Table, const std::string & sController, int xs, int ys,
                   int Seg, int Com, int vxSize, int vySize) {
  Close();
  pTable = &Table;
  xSize = xs;
  ySize = ys;
  SegOffset = Seg;
  ComOffset = Com;
  BENCH_Bus_Reset();
  BENCH_Display_Reset();
  pModel = SPAGE_CreateModel(sController);
  BENCH_Bus_Attach(pModel.get());
  pDevice = GUI_DEVICE_Create(Table.pApi, LCD_GetColorConvForBpp(Table.Bpp), 0, 0);
  SPAGE_CONFIG Config = {Seg, Com};
  GUIDRV_SPage_Config(pDevice, &Config);
  GUIDRV_SPage_SetBus8(pDevice, BENCH_Bus_GetPort());
  SPAGE_SetController(pDevice, sController);
  ((DEVFUNC_SETSIZE)Func(FUNC_SETSIZE))(pDevice, xs, ys);
  if (vxSize > 0 && vySize > 0) {
    ((DEVFUNC_SETSIZE)Func(FUNC_SETVSIZE))(pDevice, vxSize, vySize);
  }
  return ((DEVFUNC_INIT)Func(FUNC_INIT))(pDevice);
}

inline void SPageRig::Close() {
  if (pDevice) {
    DEVFUNC_DEVICE pfExit = (DEVFUNC_DEVICE)Func(FUNC_EXIT);
    if (pfExit) {
      pfExit(pDevice);
    }
    GUI_DEVICE_Delete(pDevice);
    pDevice = nullptr;
  }
  BENCH_Bus_Attach(nullptr);
}

inline GUI_DEVFUNC SPageRig::Func(int Code) const {
  DEVICE * p = pDevice;
  return pDevice->pDeviceApi->pfGetDevFunc(&p, Code);
}

inline int SPageRig::ControlCache(int Cmd) const {
  DEVFUNC_CONTROLCACHE pf = (DEVFUNC_CONTROLCACHE)Func(FUNC_CONTROLCACHE);
  return pf ? pf(pDevice, Cmd) : -1;
}

inline unsigned SPageRig::Physical(int Col, int Row) const {
  const int b = pTable->Bpp, P = 8 / b;
  const int r = Row + ComOffset;
  const uint8_t Byte = pModel->Byte(Col + SegOffset, r / P);
  return (Byte >> ((r % P) * b)) & ((1u << b) - 1);
}

inline unsigned SPageRig::Logical(int x, int y) const {
  int c, r;
  BENCH_MapToPhysical(pTable->Orient, xSize, ySize, x, y, &c, &r);
  return Physical(c, r);
}

inline int SPageRig::PhysColumns() const { return (pTable->Orient & 4) ? ySize : xSize; }
inline int SPageRig::PhysRows() const { return (pTable->Orient & 4) ? xSize : ySize; }

inline BENCH_IMAGE SPageRig::PhysicalImage() const {
  BENCH_IMAGE Image(PhysColumns(), PhysRows());
  for (int r = 0; r < Image.ySize; r++) {
    for (int c = 0; c < Image.xSize; c++) {
      Image.At(c, r) = Physical(c, r);
    }
  }
  return Image;
}

}  // namespace tb

#endif
