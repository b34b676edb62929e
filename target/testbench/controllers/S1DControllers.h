/*
 * S1DControllers.h: models of the S1D13781 and S1D13748 colour controllers, for the test bench,
 * written from their bus descriptions:
 *
 * S1D13781, indirect 16-bit interface: an address phase (WriteM16_A0 of two items: access kind
 * in bits 15-14, 0 write words, 1 write bytes, 2 read words, 3 read bytes, address bits 18-16 in
 * bits 2-0; then address bits 15-0), then data with A0 high and an incrementing address (word
 * items: low half at the address, high half at the next; byte items: the low half). Reads
 * return one dummy item first. 384 KiB of display memory from 0; 16-bit registers from 0x60800.
 * Block-transfer engine: 0x6088C/0x6088E destination, 0x60890 line stride in bytes, 0x60892
 * width, 0x60894 height (pixels), 0x6089A colour, 0x60886 operation (2: solid fill), 0x60882
 * colour format (0: 8 bits, 4: 16 bits per pixel), 0x60880 = 1 starts; 0x60884 reads non-zero
 * while busy (for one read after each start here).
 *
 * S1D13748, 16-bit interface: Write16_A0 selects a register, Write16_A1 writes it; 0x20, 0x22,
 * 0x24, 0x26 window x0, y0, x1, y1; after selecting 0x28 data items are pixels stored through
 * the window (row after row) and reads return a dummy item, then pixels.
 */
#ifndef S1D_CONTROLLERS_H
#define S1D_CONTROLLERS_H

#include "BENCH_Bus.h"

#include <string>
#include <vector>

namespace tb {

class S1D13781Model : public BENCH_BUS_MODEL {
public:
  S1D13781Model();
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int Width, int A0) override;

  U8 Byte(U32 Addr) const { return Addr < _aMem.size() ? _aMem[Addr] : 0; }
  U16 Reg(U32 Addr) const;
  const std::vector<std::string> &Errors() const { return _aError; }
  long Fills() const { return _NumFills; }
  long FilledPixels() const { return _NumFilled; }

private:
  void _Error(const std::string &s) { if (_aError.size() < 20) _aError.push_back(s); }
  void _Store(U32 Addr, U8 b);
  U8 _Load(U32 Addr);
  void _Fill();
  std::vector<U8> _aMem;
  std::vector<U16> _aReg;
  int _Phase = 0;         /* address items seen */
  U32 _Item0 = 0;
  int _Kind = -1;
  U32 _Addr = 0;
  bool _Dummy = false;
  int _BusyReads = 0;
  long _NumFills = 0, _NumFilled = 0;
  std::vector<std::string> _aError;
};

class S1D13748Model : public BENCH_BUS_MODEL {
public:
  S1D13748Model(int Cols, int Rows);
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int Width, int A0) override;
  U16 Pixel(int Col, int Row) const;
  const std::vector<std::string> &Errors() const { return _aError; }

private:
  void _Error(const std::string &s) { if (_aError.size() < 20) _aError.push_back(s); }
  void _Advance();
  int _Cols, _Rows;
  std::vector<U16> _aMem;
  U32 _Reg = 0;
  int _aWin[4] = {0, 0, 0, 0};
  int _Cx = 0, _Cy = 0;
  bool _Dummy = false;
  std::vector<std::string> _aError;
};

}  // namespace tb

#endif
