/* FlexColorControllers: models of the command-driven colour controllers (see the header). */
#include "FlexColorControllers.h"

#include <cstdio>

namespace tb {

// Models display controllers at the level of single bus items. The base class keeps the memory,
// window and counter, while the derived models decode commands and parameters. OnWrite sorts items
// by the level of A0; pixel data passes through _PixelItem, which gathers whole pixels, to _Put,
// which stores them and advances the counter. OnRead goes the other way, through _Get and a queue
// of bus items. Wrong use of the bus is collected as error text and does not stop the model, so a
// test has to look at the errors as well as the picture.
FlexController::FlexController(const char *sName, int Cols, int Rows, FlexPixel Format, bool CommandA0High)
    : _Format(Format), _aMem(size_t(Cols) * Rows, 0), _Name(sName), _Cols(Cols), _Rows(Rows),
      _CmdA0High(CommandA0High) {
  _C1 = Cols - 1;
  _R1 = Rows - 1;
}

void FlexController::_Error(const std::string &s) {
  // The list stops at 20 entries and keeps the earliest, so one early mistake cannot flood it.
  if (_aError.size() < 20) {
    _aError.push_back(_Name + ": " + s);
  }
}

U32 FlexController::Pixel(int Col, int Row) const {
  if (Col < 0 || Row < 0 || Col >= _Cols || Row >= _Rows) {
    return 0;
  }
  return _aMem[size_t(Row) * _Cols + Col];
}

void FlexController::OnWrite(int Width, int A0, U32 Item) {
  if ((A0 != 0) == _CmdA0High) {
    _Reading = false;
    _Command(Width, Item);
  } else {
    _Reading = false;
    _Param(Width, Item);
  }
}

U32 FlexController::OnRead(int Width, int A0) {
  if ((A0 != 0) == _CmdA0High) {
    _Error("read with the command level of A0");
    return 0;
  }
  U32 v;
  // The model is asked first, before any check for a read command, so it can answer a status read
  // or place the counter for the read that follows.
  if (_ReadSpecial(Width, &v)) {
    return v;
  }
  if (!_Reading) {
    if (!_ReadArmed) {
      _Error("read without a memory read command");
      return 0;
    }
    // Models whose command handler does not call _StartRead begin reading here, at the first read
    // after the command.
    _StartRead();
  }
  // Dummy items are answered before a pixel is fetched, so they do not move the counter.
  if (_DummyLeft > 0) {
    _DummyLeft--;
    return 0xA5;
  }
  // One _Get serves all items of a pixel. With three bytes per pixel the counter moves once in
  // three reads.
  if (_ReadQueue.empty()) {
    _ReadPixelItems(Width, _Get(), _ReadQueue);
  }
  if (_ReadQueue.empty()) {
    return 0;
  }
  v = _ReadQueue.front();
  _ReadQueue.pop_front();
  return v;
}

void FlexController::_ReadPixelItems(int Width, U32 Pixel, std::deque<U32> &aOut) {
  if (Width == 8) {
    if (_Format == FlexPixel::P24_B8) {
      aOut.push_back((Pixel >> 16) & 0xFF);
    }
    aOut.push_back((Pixel >> 8) & 0xFF);
    aOut.push_back(Pixel & 0xFF);
  } else {
    aOut.push_back(Pixel);
  }
}

void FlexController::_PixelItem(int Width, U32 Item) {
  switch (_Format) {
  case FlexPixel::P16_B8:
  case FlexPixel::P24_B8: {
    if (Width != 8) {
      _Error("pixel data of the wrong width");
      return;
    }
    const int Parts = _Format == FlexPixel::P16_B8 ? 2 : 3;
    // Bytes arrive high part first: for P16_B8, 0xF8 and then 0x00 give 0xF800. Nothing reaches
    // memory until the last part is in.
    _Acc = (_Acc << 8) | (Item & 0xFF);
    if (++_Part == Parts) {
      _Put(_Acc);
      _Part = 0;
      _Acc = 0;
    }
    break;
  }
  case FlexPixel::P16_B16:
    if (Width != 16) {
      _Error("pixel data of the wrong width");
      return;
    }
    _Put(Item & 0xFFFF);
    break;
  case FlexPixel::P18_B18:
    if (Width != 32) {
      _Error("pixel data of the wrong width");
      return;
    }
    _Put(Item & 0x3FFFF);
    break;
  }
}

// Maps a counter position to a memory cell. The swap decides which counter drives the column, then
// the mirrors work on the memory size, not on the window: with 240 columns and _MirC, counter 0
// lands in column 239. The result is false outside memory.
bool FlexController::_ToMemory(int c, int r, int *pCol, int *pRow) const {
  int Col = _SwapF ? r : c, Row = _SwapF ? c : r;
  if (_MirC) Col = _Cols - 1 - Col;
  if (_MirR) Row = _Rows - 1 - Row;
  *pCol = Col;
  *pRow = Row;
  return Col >= 0 && Row >= 0 && Col < _Cols && Row < _Rows;
}

void FlexController::_Restart() {
  // A reversed axis begins at the far end of the window.
  _Cc = _RevC ? _C1 : _C0;
  _Cr = _RevR ? _R1 : _R0;
}

// Steps through the window and wraps at its edges. With columns 2 to 3, rows 0 to 1 and columns
// first, the order is (2,0), (3,0), (2,1), (3,1) and then (2,0) again. _RowFirst makes the row the
// fast axis; the reverse flags run an axis downwards.
void FlexController::_Advance() {
  const int dc = _RevC ? -1 : 1, dr = _RevR ? -1 : 1;
  if (!_RowFirst) {
    _Cc += dc;
    if (_Cc > _C1 || _Cc < _C0) {
      _Cc = _RevC ? _C1 : _C0;
      _Cr += dr;
      if (_Cr > _R1 || _Cr < _R0) _Cr = _RevR ? _R1 : _R0;
    }
  } else {
    _Cr += dr;
    if (_Cr > _R1 || _Cr < _R0) {
      _Cr = _RevR ? _R1 : _R0;
      _Cc += dc;
      if (_Cc > _C1 || _Cc < _C0) _Cc = _RevC ? _C1 : _C0;
    }
  }
}

void FlexController::_Put(U32 Pixel) {
  int Col, Row;
  if (!_ToMemory(_Cc, _Cr, &Col, &Row)) {
    char s[64];
    std::snprintf(s, sizeof(s), "pixel written outside memory at %d, %d", _Cc, _Cr);
    _Error(s);
  } else {
    U32 &m = _aMem[size_t(Row) * _Cols + Col];
    // Counts only writes that alter the cell, whereas _NumPixels also counts equal values and
    // pixels outside memory.
    _NumChanged += m != Pixel ? 1 : 0;
    m = Pixel;
  }
  _NumPixels++;
  // The counter moves on even after an error, so the pixels that follow keep their places.
  _Advance();
}

U32 FlexController::_Get() {
  int Col, Row;
  U32 v = 0;
  if (!_ToMemory(_Cc, _Cr, &Col, &Row)) {
    _Error("pixel read outside memory");
  } else {
    v = _aMem[size_t(Row) * _Cols + Col];
  }
  _Advance();
  return v;
}

namespace {

/* 66712: 16-bit register numbers (two command bytes on the 8-bit bus), one parameter each;
 * window bytes 0x02 to 0x09 (high, low: x0, x1, y0, y1), memory access 0x22 (writing and
 * reading start at the window's start), orientation 0x16. */
class Model66712 : public FlexController {
public:
  Model66712(int Cols, int Rows, FlexPixel f, int Shift) : FlexController("66712", Cols, Rows, f, false), _Shift(Shift) {}

private:
  void _Command(int Width, U32 Item) override {
    _StopAccess();
    U32 Reg;
    if (Width == 8) {
      // On the 8-bit bus the first byte is only remembered: 0x00 and then 0x22 select register
      // 0x22 at the second byte.
      if (!_HaveHigh) {
        _High = Item & 0xFF;
        _HaveHigh = true;
        return;
      }
      _HaveHigh = false;
      Reg = (_High << 8) | (Item & 0xFF);
    } else {
      // On wider buses the number sits _Shift bits up in the item: with a shift of 1, item 0x44
      // selects register 0x22.
      Reg = Item >> _Shift;
    }
    _Reg = Reg;
    _Pending = false;
    if (Reg == 0x22) {
      _SetCounter(_C0, _R0);
      _StartWrite();
    } else if ((Reg >= 0x02 && Reg <= 0x09) || Reg == 0x16) {
      // Allows exactly one parameter; _Param clears the flag, and a second one without a new
      // register is an error.
      _Pending = true;
    } else {
      _Error("unknown register " + std::to_string(Reg));
    }
  }
  void _Param(int Width, U32 Item) override {
    if (_Writing) {
      _PixelItem(Width, Item);
      return;
    }
    if (!_Pending) {
      _Error("parameter without a register");
      return;
    }
    _Pending = false;
    const U32 v = (Width == 8 ? Item : Item >> _Shift) & 0xFF;
    // Each helper replaces one half and keeps the other, so the halves may come in either order:
    // 0x01 for the high and 0x23 for the low register give 0x0123.
    auto Hi = [&](int &r) { r = (r & 0xFF) | int(v << 8); };
    auto Lo = [&](int &r) { r = (r & 0xFF00) | int(v); };
    switch (_Reg) {
    case 0x02: Hi(_C0); break;
    case 0x03: Lo(_C0); break;
    case 0x04: Hi(_C1); break;
    case 0x05: Lo(_C1); break;
    case 0x06: Hi(_R0); break;
    case 0x07: Lo(_R0); break;
    case 0x08: Hi(_R1); break;
    case 0x09: Lo(_R1); break;
    case 0x16:
      // Only the mapping of later pixels changes; what is already in memory stays where it is.
      _SwapF = (v & 0x20) != 0;
      _MirC = (v & 0x40) != 0;
      _MirR = (v & 0x80) != 0;
      break;
    }
  }
  int _Shift;
  bool _HaveHigh = false, _Pending = false;
  U32 _High = 0, _Reg = 0;
};

/* 66720: command bytes (0x00 is no operation), parameters bytes; 0x2A column start and end,
 * 0x2B row start and end (high byte first), 0x2C memory write, 0x2E memory read (red, green,
 * blue bytes per pixel on the 8-bit bus, one item on the 16-bit bus), 0x36 scan direction. */
class Model66720 : public FlexController {
public:
  Model66720(int Cols, int Rows, FlexPixel f) : FlexController("66720", Cols, Rows, f, false) {}

private:
  void _Command(int Width, U32 Item) override {
    (void)Width;
    _StopAccess();
    const U32 c = Item & 0xFFFF;
    if (c == 0x00) {
      return;
    }
    _Cmd = c;
    _NumParams = 0;
    switch (c) {
    case 0x2A: case 0x2B: case 0x36: break;
    // The counter is placed by the memory commands alone, so a new window or scan direction takes
    // effect at the next 0x2C or 0x2E.
    case 0x2C: _Restart(); _StartWrite(); break;
    case 0x2E: _Restart(); _StartRead(); break;
    default: _Error("unknown command " + std::to_string(c)); _Cmd = 0; break;
    }
  }
  void _Param(int Width, U32 Item) override {
    if (_Writing) {
      _PixelItem(Width, Item);
      return;
    }
    const int Max = _Cmd == 0x36 ? 1 : 4;
    if (!_Cmd || _Cmd == 0x2C || _Cmd == 0x2E || _NumParams >= Max) {
      _Error("unexpected parameter");
      return;
    }
    _aP[_NumParams++] = Item & 0xFF;
    // A window is taken over only when all four bytes are in, so a broken-off sequence leaves the
    // old one. After 0x2A, the bytes 0x00, 0x10, 0x00, 0xEF give columns 16 to 239.
    if (_NumParams < Max) {
      return;
    }
    if (_Cmd == 0x36) {
      _RowFirst = (_aP[0] & 0x20) != 0;
      _RevC = (_aP[0] & 0x40) != 0;
      _RevR = (_aP[0] & 0x80) != 0;
    } else if (_Cmd == 0x2A) {
      _C0 = int((_aP[0] << 8) | _aP[1]);
      _C1 = int((_aP[2] << 8) | _aP[3]);
    } else {
      _R0 = int((_aP[0] << 8) | _aP[1]);
      _R1 = int((_aP[2] << 8) | _aP[3]);
    }
  }
  void _ReadPixelItems(int Width, U32 Pixel, std::deque<U32> &aOut) override {
    if (Width != 8) {
      aOut.push_back(Pixel);
      return;
    }
    if (_Format == FlexPixel::P24_B8) {
      aOut.push_back((Pixel >> 16) & 0xFF);
      aOut.push_back((Pixel >> 8) & 0xFF);
      aOut.push_back(Pixel & 0xFF);
    } else {
      // Each channel is moved to the top of its byte with zeros below, so 0xF800 is read as 0xF8,
      // 0x00, 0x00.
      aOut.push_back(((Pixel >> 11) & 0x1F) << 3);
      aOut.push_back(((Pixel >> 5) & 0x3F) << 2);
      aOut.push_back((Pixel & 0x1F) << 3);
    }
  }
  U32 _Cmd = 0;
  int _NumParams = 0;
  U32 _aP[4] = {0, 0, 0, 0};
};

/* 66721: commands with A0 high, data with A0 low; 8-bit registers, one byte parameter each.
 * 0x30/0x31 x0, 0x32/0x33 y0, 0x34/0x35 x1, 0x36/0x37 y1 (low, high), write cursor 0x46 to
 * 0x49, read cursor 0x4A to 0x4D, memory access 0x02; fill engine: 0x58 to 0x5F x, y, width,
 * height, 0x63 to 0x65 red (5 bits), green (6), blue (5), 0x51 mode (0x0C solid), 0x50 0x80
 * starts it; reading 0x50 gives the status (bit 7 busy, for one read after a start). */
class Model66721 : public FlexController {
public:
  Model66721(int Cols, int Rows, FlexPixel f) : FlexController("66721", Cols, Rows, f, true) {}
  long NumFills = 0;

private:
  static bool Known(U32 r) {
    return (r >= 0x30 && r <= 0x37) || (r >= 0x46 && r <= 0x4D) || (r >= 0x58 && r <= 0x5F) ||
           (r >= 0x63 && r <= 0x65) || r == 0x50 || r == 0x51 || r == 0x02;
  }
  // Joins a register pair, low byte at the lower number: 0x3F in 0x34 and 0x01 in 0x35 give 319.
  U32 W(U32 r) const { return U32(_aReg[r] | (_aReg[r + 1] << 8)); }
  void _Command(int Width, U32 Item) override {
    (void)Width;
    _StopAccess();
    _Reg = Item & 0xFF;
    // The whole item is tested as well, because _Reg has already been cut to 8 bits. Setting _Reg
    // to 0 makes parameters that follow count as errors.
    if (!Known(_Reg) || Item > 0xFF) {
      _Error("unknown register " + std::to_string(Item));
      _Reg = 0;
      return;
    }
    if (_Reg == 0x02) {
      // Writing starts at the write cursor, not at the start of the window.
      _SetCounter(int(W(0x46)), int(W(0x48)));
      _StartWrite();
    }
  }
  bool _ReadSpecial(int Width, U32 *pValue) override {
    (void)Width;
    if (_Reg == 0x50) {
      *pValue = _Busy ? 0x80 : 0x00;
      // Busy is reported once, so a loop polling after a fill sees 0x80 and then 0x00.
      _Busy = false;
      return true;
    }
    // Only the first read loads the read cursor; doing so at each one would pull the counter back
    // to the same pixel. Returning false lets OnRead carry on with the normal path.
    if (_Reg == 0x02 && !_Reading) {
      _SetCounter(int(W(0x4A)), int(W(0x4C)));
    }
    return false;
  }
  void _Param(int Width, U32 Item) override {
    if (_Writing) {
      _PixelItem(Width, Item);
      return;
    }
    if (!_Reg || _Reg == 0x02) {
      _Error("parameter without a register");
      return;
    }
    _aReg[_Reg] = U8(Item);
    // A change to one byte rebuilds all four limits from the registers. Those not yet written
    // count as 0, in place of the full-size window set by the base constructor.
    if (_Reg >= 0x30 && _Reg <= 0x37) {
      _C0 = int(W(0x30));
      _R0 = int(W(0x32));
      _C1 = int(W(0x34));
      _R1 = int(W(0x36));
    }
    if (_Reg == 0x50 && (Item & 0x80)) {
      Fill();
    }
  }
  void Fill() {
    if (_aReg[0x51] != 0x0C) {
      _Error("fill with an unknown mode");
      return;
    }
    const int x = int(W(0x58)), y = int(W(0x5A)), w = int(W(0x5C)), h = int(W(0x5E));
    const U32 c = ((_aReg[0x63] & 0x1Fu) << 11) | ((_aReg[0x64] & 0x3Fu) << 5) | (_aReg[0x65] & 0x1Fu);
    // A fill that does not fit is refused as a whole, not clipped.
    if (w <= 0 || h <= 0 || x + w > Columns() || y + h > Rows()) {
      _Error("fill outside memory");
      return;
    }
    for (int r = y; r < y + h; r++) {
      // Writes memory directly: window, counter and pixel counts are not involved.
      for (int k = x; k < x + w; k++) _aMem[size_t(r) * Columns() + k] = c;
    }
    NumFills++;
    _Busy = true;
  }
  U32 _Reg = 0;
  U8 _aReg[256] = {};
  bool _Busy = false;
};

/* 66725: command bytes only on the 8-bit bus. 0x00-0x0F / 0x10-0x1F column low / high nibble,
 * 0x60-0x6F / 0x70-0x7F row low / high nibble (each sets the counter and opens memory access),
 * 0xF4 x0, 0xF5 y0, 0xF6 x1, 0xF7 y1 each followed by the value as a command byte, 0x88 | 2
 * rows first, 0xC0 | 2 mirror column, 0xC0 | 4 mirror row; pixels as two data bytes. */
class Model66725 : public FlexController {
public:
  Model66725(int Cols, int Rows, FlexPixel f) : FlexController("66725", Cols, Rows, f, false) {}

private:
  void _Command(int Width, U32 c) override {
    _StopAccess();
    if (Width != 8) {
      _Error("not an 8-bit command");
      return;
    }
    // Must come before decoding, since a window value may equal a command code. The codes 0xF4 to
    // 0xF7 index the array in the order x0, y0, x1, y1.
    if (_PendingWin) {
      int *ap[4] = {&_C0, &_R0, &_C1, &_R1};
      *ap[_PendingWin - 0xF4] = int(c & 0xFF);
      _PendingWin = 0;
      return;
    }
    if (c <= 0x1F || (c >= 0x60 && c <= 0x7F)) {
      switch (c & 0xF0) {
      // Each command replaces one nibble and keeps the other: 0x05 and then 0x13 give column 0x35.
      // The counter is set after each, so the last one decides where writing starts.
      case 0x00: _Col = (_Col & 0xF0) | (c & 0x0F); break;
      case 0x10: _Col = (_Col & 0x0F) | ((c & 0x0F) << 4); break;
      case 0x60: _Row = (_Row & 0xF0) | (c & 0x0F); break;
      case 0x70: _Row = (_Row & 0x0F) | ((c & 0x0F) << 4); break;
      }
      _SetCounter(int(_Col), int(_Row));
      _StartWrite();
    } else if (c >= 0xF4 && c <= 0xF7) {
      _PendingWin = c;
    } else if (c >= 0x88 && c <= 0x8B) {
      _RowFirst = (c & 2) != 0;
    } else if (c >= 0xC0 && c <= 0xC7) {
      _MirC = (c & 2) != 0;
      _MirR = (c & 4) != 0;
    } else {
      _Error("unknown command " + std::to_string(c));
    }
  }
  void _Param(int Width, U32 Item) override {
    if (_Writing) {
      _PixelItem(Width, Item);
    } else {
      _Error("data outside memory access");
    }
  }
  U32 _PendingWin = 0, _Col = 0, _Row = 0;
};

}  // namespace

// Returns null for an unknown name, and the caller owns the model. BusShift matters only to the
// 66712.
std::unique_ptr<FlexController> FLEX_CreateModel(const std::string &s, int Cols, int Rows,
                                                 FlexPixel f, int BusShift) {
  if (s == "66712") return std::unique_ptr<FlexController>(new Model66712(Cols, Rows, f, BusShift));
  if (s == "66720") return std::unique_ptr<FlexController>(new Model66720(Cols, Rows, f));
  if (s == "66721") return std::unique_ptr<FlexController>(new Model66721(Cols, Rows, f));
  if (s == "66725") return std::unique_ptr<FlexController>(new Model66725(Cols, Rows, f));
  return nullptr;
}

}  // namespace tb
