/*
 * SSD1926Controller.cpp: the SSD1926 bus model.
 */
#include "SSD1926Controller.h"

namespace tb {

void SSD1926Model::_StoreByte(uint8_t b) {
  if (_Memory) {
    if (_Addr >= _aMem.size()) { _Error("memory write beyond 512 KB"); return; }
    _aMem[_Addr] = b;
  } else {
    if (_Addr > 0xFF) { _Error("register beyond 0xFF"); return; }
    _aReg[_Addr] = b;
    // The table entry is assembled only at this write, so the three colour registers must be
    // loaded first; changing them later leaves stored entries alone.
    if (_Addr == 0x0B) {
      _aLUT[b] = uint32_t(_aReg[0x0A]) | (uint32_t(_aReg[0x09]) << 8) | (uint32_t(_aReg[0x08]) << 16);
    }
  }
}

void SSD1926Model::OnWrite(int Width, int A0, U32 Item) {
  if (Width != 16) { _Error("bus width " + std::to_string(Width)); return; }
  const uint16_t v = uint16_t(Item);
  if (!A0) {
    if (!_HaveFirst) {
      _First = v;
      _HaveFirst = true;
      _Ready = false;
      if (v & 0x7800) { _Error("address phase with bits 14-11 set"); }
      return;
    }
    _HaveFirst = false;
    if (v & 0x00FE) { _Error("address phase with bits 7-1 set"); }
    _Memory = (_First & 0x8000) != 0;
    // First item 0x8123 and second 0x4401 give 0x12300 | 0x44, a word access at memory address
    // 0x12344.
    _Addr = (uint32_t(_First & 0x07FF) << 8) | (v >> 8);
    _Word = (v & 1) != 0;
    _Ready = true;
    _Dummy = true;
    NumAddressPhases++;
    if (_Word && (_Addr & 1)) { _Error("word transfer from an odd address"); }
    return;
  }
  // The first address item cleared _Ready, so this data item is refused below too, until a
  // complete new address phase arrives.
  if (_HaveFirst) { _Error("data inside an address phase"); _HaveFirst = false; }
  if (!_Ready) { _Error("data without an address"); return; }
  NumDataItems++;
  if (_Word) {
    _StoreByte(uint8_t(v >> 8));
    _Addr++;
    _StoreByte(uint8_t(v));
    _Addr++;
  } else {
    _StoreByte((_Addr & 1) ? uint8_t(v) : uint8_t(v >> 8));
    _Addr++;
  }
}

U32 SSD1926Model::OnRead(int Width, int A0) {
  if (Width != 16 || !A0 || !_Ready || !_Memory) { _Error("read outside a memory access"); return 0; }
  // The dummy leaves _Addr alone, so the next read still starts at the address set.
  if (_Dummy) { _Dummy = false; return 0xDEAD; }
  // Byte reads also return the whole even/odd pair: address 5 yields bytes 4 and 5, then _Addr
  // becomes 6.
  const uint32_t a = _Addr & ~1u;
  const U32 r = (uint32_t(Mem(a)) << 8) | Mem(a + 1);
  _Addr += _Word ? 2 : 1;
  return r;
}

}  // namespace tb
