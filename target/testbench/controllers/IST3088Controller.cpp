/*
 * IST3088Controller.cpp: the IST3088 bus model.
 */
#include "IST3088Controller.h"

namespace tb {

// Stores 16-bit items through a window counter that runs downwards, after an A0-low item has
// picked the register that A0-high items fill. DisplayItem turns both axes back, so display item
// 0, row 0 comes from column 79, row 239.
uint16_t IST3088Model::DisplayItem(int Item, int Row) const {
  const int c = 0x4F - Item, r = 0xEF - Row;
  return (c >= 0 && c < 80 && r >= 0 && r < 240) ? _aMem[size_t(r) * 80 + size_t(c)] : 0;
}

void IST3088Model::OnWrite(int Width, int A0, U32 Item) {
  if (Width != 16) { _Error("bus width " + std::to_string(Width)); return; }
  const uint16_t v = uint16_t(Item);
  if (!A0) {
    if (v != 0x08 && v != 0x09 && v != 0x0D && v != 0x0E) { _Error("unknown register " + std::to_string(v)); }
    _Reg = v;
    return;
  }
  switch (_Reg) {
  case 0x0D: _C0 = v >> 8; _C1 = v & 0xFF; break;
  case 0x0E: _R0 = v >> 8; _R1 = v & 0xFF; break;
  case 0x08: _Row = v >> 8; _Col = v & 0xFF; break;
  case 0x09:
    if (_Col < 0 || _Col >= 80 || _Row < 0 || _Row >= 240) {
      _Error("write outside memory");
    } else {
      _aMem[size_t(_Row) * 80 + size_t(_Col)] = v;
    }
    NumItems++;
    // With 0x4F4E as columns, _Col goes 79, 78, then back to 79 with the row one less; past _R1
    // the row restarts at _R0.
    if (--_Col < _C1) {
      _Col = _C0;
      if (--_Row < _R1) { _Row = _R0; }
    }
    return;
  default: _Error("value without a register"); return;
  }
  if (_C0 < _C1 || _R0 < _R1) { _Error("window start below its end"); }
}

}  // namespace tb
