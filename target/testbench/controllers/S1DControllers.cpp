/* S1DControllers: models of the S1D13781 and S1D13748 (see the header). */
#include "S1DControllers.h"

namespace tb {

namespace {
// Keeps display memory and registers for two controllers and lets bus items change them. In the
// S1D13781 model two A0-low items fix access kind and address, then data items go byte by byte
// through _Store or _Load, and a write to the start register runs _Fill on the registers set
// before it. In the S1D13748 model an A0-low item picks a register, and pixel writes and reads
// share one window counter moved by _Advance. Both give a dummy item before real read data.
const U32 kMemSize = 0x60000, kRegBase = 0x60800, kNumRegs = 0x80;
}

S1D13781Model::S1D13781Model() : _aMem(kMemSize, 0xA5), _aReg(kNumRegs, 0) {}

U16 S1D13781Model::Reg(U32 Addr) const {
  // An address below kRegBase wraps to a huge index, so the one test below covers both ends;
  // 0x6089A gives index 77.
  const U32 i = (Addr - kRegBase) / 2;
  return i < kNumRegs ? _aReg[i] : 0;
}

void S1D13781Model::_Store(U32 Addr, U8 b) {
  if (Addr < kMemSize) {
    _aMem[Addr] = b;
    return;
  }
  const U32 i = (Addr - kRegBase) / 2;
  if (Addr < kRegBase || i >= kNumRegs) {
    _Error("write outside memory and registers at " + std::to_string(Addr));
    return;
  }
  U16 &r = _aReg[i];
  r = (Addr & 1) ? U16((r & 0x00FF) | (b << 8)) : U16((r & 0xFF00) | b);
  // A word write stores its low half first, so the start waits for the high byte at 0x60881, when
  // the whole register is in place.
  if ((Addr & 1) && Addr - 1 == 0x60880 && (r & 1)) {
    _Fill();
  }
}

U8 S1D13781Model::_Load(U32 Addr) {
  if (Addr < kMemSize) {
    return _aMem[Addr];
  }
  if (Addr == 0x60884 || Addr == 0x60885) {
    if (_BusyReads > 0) {
      // Only the high half uses up the busy count, so one word read sees 0x0001 and the next sees
      // 0.
      if (Addr == 0x60885) _BusyReads--;
      return Addr == 0x60884 ? 0x01 : 0x00;
    }
    return 0;
  }
  const U32 i = (Addr - kRegBase) / 2;
  if (Addr < kRegBase || i >= kNumRegs) {
    _Error("read outside memory and registers");
    return 0;
  }
  return (Addr & 1) ? U8(_aReg[i] >> 8) : U8(_aReg[i]);
}

void S1D13781Model::_Fill() {
  _aReg[0] = 0; /* the start bit does not stay */
  if (Reg(0x60886) != 2) {
    _Error("unknown block-transfer operation");
    return;
  }
  const U32 Fmt = Reg(0x60882);
  if (Fmt != 0 && Fmt != 4) {
    _Error("unknown colour format");
    return;
  }
  const int Bytes = Fmt == 4 ? 2 : 1;
  const U32 Dest = Reg(0x6088C) | (U32(Reg(0x6088E)) << 16);
  const U32 Stride = Reg(0x60890), w = Reg(0x60892), h = Reg(0x60894);
  const U16 c = Reg(0x6089A);
  if (!w || !h) {
    _Error("empty block transfer");
    return;
  }
  for (U32 r = 0; r < h; r++) {
    for (U32 k = 0; k < w; k++) {
      const U32 a = Dest + r * Stride + k * Bytes;
      // Pixels filled before this point stay changed, but the fill is not counted and the engine
      // does not turn busy.
      if (a + Bytes > kMemSize) {
        _Error("block transfer outside memory");
        return;
      }
      _aMem[a] = U8(c);
      if (Bytes == 2) _aMem[a + 1] = U8(c >> 8);
    }
  }
  _NumFills++;
  _NumFilled += long(w * h);
  _BusyReads = 1;
}

void S1D13781Model::OnWrite(int Width, int A0, U32 Item) {
  if (Width != 16) {
    _Error("not a 16-bit item");
    return;
  }
  if (A0 == 0) {
    if (_Phase == 0) {
      _Item0 = Item;
      _Phase = 1;
    } else {
      _Kind = int((_Item0 >> 14) & 3);
      // Items 0x8006 and 0x0884 give kind 2 and address 0x60884.
      _Addr = ((_Item0 & 7) << 16) | (Item & 0xFFFF);
      _Phase = 0;
      _Dummy = true;
      if (_Item0 & 0x3FF8) _Error("reserved address bits set");
    }
    return;
  }
  if (_Phase != 0 || _Kind < 0) {
    _Error("data without an address phase");
    return;
  }
  if (_Kind == 0) {
    _Store(_Addr, U8(Item));
    _Store(_Addr + 1, U8(Item >> 8));
    _Addr += 2;
  } else if (_Kind == 1) {
    _Store(_Addr++, U8(Item));
  } else {
    _Error("data written during a read");
  }
}

U32 S1D13781Model::OnRead(int Width, int A0) {
  if (Width != 16 || A0 != 1 || _Kind < 2 || _Phase != 0) {
    _Error("read without a read address phase");
    return 0;
  }
  if (_Dummy) {
    _Dummy = false;
    return 0xDEAD;
  }
  if (_Kind == 2) {
    const U8 lo = _Load(_Addr), hi = _Load(_Addr + 1);
    _Addr += 2;
    return U32(lo | (hi << 8));
  }
  return _Load(_Addr++);
}

S1D13748Model::S1D13748Model(int Cols, int Rows) : _Cols(Cols), _Rows(Rows), _aMem(size_t(Cols) * Rows, 0x1234) {}

U16 S1D13748Model::Pixel(int c, int r) const {
  return (c < 0 || r < 0 || c >= _Cols || r >= _Rows) ? 0 : _aMem[size_t(r) * _Cols + c];
}

void S1D13748Model::_Advance() {
  if (++_Cx > _aWin[2]) {
    _Cx = _aWin[0];
    if (++_Cy > _aWin[3]) _Cy = _aWin[1];
  }
}

void S1D13748Model::OnWrite(int Width, int A0, U32 Item) {
  if (Width != 16) {
    _Error("not a 16-bit item");
    return;
  }
  if (A0 == 0) {
    _Reg = Item;
    if (_Reg == 0x28) {
      // Selecting the port loads the counter from the window, so the window registers must be
      // written first; a later window write leaves the counter where it is.
      _Cx = _aWin[0];
      _Cy = _aWin[1];
      _Dummy = true;
    } else if (_Reg != 0x20 && _Reg != 0x22 && _Reg != 0x24 && _Reg != 0x26) {
      _Error("unknown register");
    }
    return;
  }
  if (_Reg == 0x28) {
    if (_Cx >= _Cols || _Cy >= _Rows) {
      _Error("pixel outside memory");
    } else {
      _aMem[size_t(_Cy) * _Cols + _Cx] = U16(Item);
    }
    // The counter moves even after a pixel outside memory, so later pixels keep their places.
    _Advance();
  } else if (_Reg >= 0x20 && _Reg <= 0x26) {
    _aWin[(_Reg - 0x20) / 2] = int(Item);
  }
}

U32 S1D13748Model::OnRead(int Width, int A0) {
  if (Width != 16 || A0 != 1 || _Reg != 0x28) {
    _Error("read outside the memory port");
    return 0;
  }
  if (_Dummy) {
    _Dummy = false;
    return 0xBEEF;
  }
  const U16 v = Pixel(_Cx, _Cy);
  _Advance();
  return v;
}

}  // namespace tb
