/*
 * SSD1926Controller.h: model of the SSD1926 colour controller on its 16-bit bus, for the test
 * bench, written from the controller's bus description: every access starts with an address
 * phase of two items with A0 low (bit 15 memory or register, address bits 18-8 in bits 10-0;
 * then address bits 7-0 in bits 15-8 and bit 0 for a word transfer); data items follow with A0
 * high. A byte at an even address travels in bits 15-8, at an odd one in bits 7-0; word
 * transfers carry two bytes per item from an even address. Reads return a dummy item first.
 * Colour table: registers 0x0A, 0x09, 0x08 hold bits 7-0, 15-8, 23-16 of a colour; writing
 * register 0x0B stores it at the index written.
 */
#ifndef SSD1926_CONTROLLER_H
#define SSD1926_CONTROLLER_H

#include "BENCH_Bus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tb {

class SSD1926Model : public BENCH_BUS_MODEL {
public:
  SSD1926Model() : _aMem(1u << 19, 0), _aReg(256, 0), _aLUT(256, 0) {}
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int Width, int A0) override;

  uint8_t Mem(uint32_t Addr) const { return Addr < _aMem.size() ? _aMem[Addr] : 0; }
  uint32_t LUT(int i) const { return _aLUT[size_t(i & 0xFF)]; }
  uint8_t Reg(int r) const { return _aReg[size_t(r & 0xFF)]; }
  const std::vector<std::string> & Errors() const { return _aError; }
  long NumAddressPhases = 0;
  long NumDataItems = 0;

private:
  void _Error(const std::string & s) { if (_aError.size() < 50) _aError.push_back("SSD1926: " + s); }
  void _StoreByte(uint8_t b);
  std::vector<uint8_t> _aMem, _aReg;
  std::vector<uint32_t> _aLUT;
  std::vector<std::string> _aError;
  bool _HaveFirst = false, _Ready = false, _Memory = false, _Word = false, _Dummy = false;
  uint16_t _First = 0;
  uint32_t _Addr = 0;
};

}  // namespace tb

#endif
