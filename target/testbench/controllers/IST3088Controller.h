/*
 * IST3088Controller.h: model of the IST3088 grey-scale controller on its 16-bit bus, for the
 * test bench, written from its register set: an item with A0 low selects a register, items with
 * A0 high are its values. 0x0D window columns (start in bits 15-8, end in bits 7-0), 0x0E window
 * rows (the same), 0x08 address (row in bits 15-8, item column in bits 7-0), 0x09 memory write:
 * every further item is stored at the address, which runs down the window's columns from start
 * to end, then on to the next row down. Memory: 80 items (four 4-bit pixels each) by 240 rows;
 * the display shows the controller's column 0x4F and row 0xEF at its top left.
 */
#ifndef IST3088_CONTROLLER_H
#define IST3088_CONTROLLER_H

#include "BENCH_Bus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tb {

class IST3088Model : public BENCH_BUS_MODEL {
public:
  IST3088Model() : _aMem(80 * 240, 0) {}
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int, int) override { _Error("the driver never reads"); return 0; }
  /* Item of display column Item (0 = leftmost four pixels) and display row Row. */
  uint16_t DisplayItem(int Item, int Row) const;
  unsigned Pixel(int x, int y) const { return (DisplayItem(x / 4, y) >> (4 * (x & 3))) & 0xF; }
  const std::vector<std::string> & Errors() const { return _aError; }
  long NumItems = 0;
private:
  void _Error(const std::string & s) { if (_aError.size() < 50) _aError.push_back("IST3088: " + s); }
  std::vector<uint16_t> _aMem;
  std::vector<std::string> _aError;
  int _Reg = -1;
  int _C0 = 0x4F, _C1 = 0, _R0 = 0xEF, _R1 = 0, _Col = 0, _Row = 0;
};

}  // namespace tb

#endif
