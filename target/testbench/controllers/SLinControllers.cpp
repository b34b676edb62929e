/*
 * SLinControllers.cpp: models of the linear-memory controllers, each decoding only the
 * commands of its own command table.
 */
#include "SLinControllers.h"

#include <cstdio>

namespace tb {

// Checks a driver's bus traffic against byte memories, with one class per controller behind
// SLinController. OnWrite decodes commands, parameters and data, OnRead hands back status or
// memory, and Byte lets a test look at the result. The SSD1848, SSD1325 and UC1617 models share
// WindowModel, whose counter wraps inside a column and row window, while the T6963 and S1D13700
// models use a plain linear address. SLIN_CreateModel picks the class by name.
static std::string _Hex(unsigned v) {
  char ac[16];
  snprintf(ac, sizeof(ac), "0x%02X", v);
  return ac;
}

/* ---- T6963 ---- */

T6963Model::T6963Model() : SLinController("T6963"), _aMem(65536, 0) {}

// Parameters come before their command here: A0-low bytes collect in _aParam until an A0-high byte
// uses them. Bytes 0x34, 0x12 and command 0x24 set the address to 0x1234.
void T6963Model::OnWrite(int Width, int A0, U32 Item) {
  const uint8_t b = uint8_t(Item);
  if (Width != 8) { _Error("bus width " + std::to_string(Width)); return; }
  if (!A0) {
    // In automatic mode an A0-low byte is data, not a parameter; the mask wraps a pointer that has
    // run past 64 KB.
    if (_Auto) { _aMem[_Adp++ & 0xFFFF] = b; _NumData++; return; }
    if (_aParam.size() >= 2) { _Error("third parameter byte"); }
    _aParam.push_back(b);
    return;
  }
  const size_t NeedTwo = 2, NeedOne = 1, NeedNone = 0;
  size_t Need = NeedNone;
  if (b == 0x24 || b == 0x42) Need = NeedTwo;
  else if (b == 0xC0 || b == 0xC2 || b == 0xC4) Need = NeedOne;
  if (_Auto && b != 0xB2) { _Error("command " + _Hex(b) + " in automatic write mode"); }
  // On a wrong count the command is not carried out, and the parameters are dropped so they cannot
  // reach the next one.
  if (_aParam.size() != Need) {
    _Error("command " + _Hex(b) + " with " + std::to_string(_aParam.size()) + " parameters");
    _aParam.clear();
    return;
  }
  switch (b) {
  case 0x24: _Adp = _aParam[0] | (_aParam[1] << 8); NumAddressSets++; break;
  case 0x42: GraphicHome = _aParam[0] | (_aParam[1] << 8); break;
  case 0xC0: _aMem[_Adp & 0xFFFF] = _aParam[0]; _Adp++; _NumData++; break;
  case 0xC2: _aMem[_Adp & 0xFFFF] = _aParam[0]; _Adp--; _NumData++; break;
  case 0xC4: _aMem[_Adp & 0xFFFF] = _aParam[0]; _NumData++; break;
  // The memory byte is latched and the pointer moved at command time, so repeated data reads
  // return the same byte.
  case 0xC1: _Latch = _aMem[_Adp & 0xFFFF]; _Adp++; break;
  case 0xC3: _Latch = _aMem[_Adp & 0xFFFF]; _Adp--; break;
  case 0xC5: _Latch = _aMem[_Adp & 0xFFFF]; break;
  case 0xB0: _Auto = true; break;
  case 0xB2: _Auto = false; break;
  default: _Error("unknown command " + _Hex(b)); break;
  }
  _aParam.clear();
}

U32 T6963Model::OnRead(int Width, int A0) {
  if (Width != 8) { _Error("bus width " + std::to_string(Width)); return 0; }
  if (A0) {
    NumStatusReads++;
    return Dead ? 0x00 : 0x0B;
  }
  return _Latch;
}

uint8_t T6963Model::Byte(int Col, int Row, int BytesPerLine) const {
  const long a = long(Row) * BytesPerLine + Col;
  return (a >= 0 && a < 65536) ? _aMem[size_t(a)] : 0;
}

namespace {

/* Controllers with a column window and a row window over a memory of Columns x Rows bytes. */
class WindowModel : public SLinController {
public:
  WindowModel(const char * sName, int Columns, int Rows)
    : SLinController(sName), _Columns(Columns), _Rows(Rows), _aMem(size_t(Columns) * Rows, 0) {}
  uint8_t Byte(int Col, int Row, int) const override {
    return (Col >= 0 && Col < _Columns && Row >= 0 && Row < _Rows) ? _aMem[size_t(Row) * _Columns + Col] : 0;
  }
protected:
  // A byte outside memory is reported but still counted and still moves the counter, so the bytes
  // after it land where they would have.
  void _Store(uint8_t b) {
    if (_Col < 0 || _Col >= _Columns || _Row < 0 || _Row >= _Rows) {
      _Error("write outside memory at column " + std::to_string(_Col) + ", row " + std::to_string(_Row));
    } else {
      _aMem[size_t(_Row) * _Columns + _Col] = b;
    }
    _NumData++;
    _Advance();
  }
  uint8_t _Load() {
    const uint8_t v = Byte(_Col, _Row, 0);
    _Advance();
    return v;
  }
  // Columns 2 to 3 and rows 0 to 1 give (2,0), (3,0), (2,1), (3,1), then (2,0) again.
  virtual void _Advance() {
    if (++_Col > _C1) {
      _Col = _C0;
      if (++_Row > _R1) { _Row = _R0; }
    }
  }
  int _Columns, _Rows;
  int _Col = 0, _Row = 0, _C0 = 0, _C1 = 0, _R0 = 0, _R1 = 0;
  std::vector<uint8_t> _aMem;
};

// Parameters follow their command with A0 high, like memory data, so _Left decides which of the
// two a byte is.
class SSD1848Model : public WindowModel {
public:
  SSD1848Model() : WindowModel("SSD1848", 64, 256) { _C1 = 63; _R1 = 255; }
  void OnWrite(int Width, int A0, U32 Item) override {
    const uint8_t b = uint8_t(Item);
    if (Width != 8) { _Error("bus width"); return; }
    if (!A0) {
      if (_Left) { _Error("command " + _Hex(b) + " while parameters are due"); }
      // Each command ends the access mode, so after a window change 0x5C or 0x5D must be sent
      // again before data moves.
      _Mode = 0;
      switch (b) {
      case 0x15: case 0x75: _Cmd = b; _Left = 2; break;
      case 0x5C: _Mode = 1; break;
      case 0x5D: _Mode = 2; break;
      default: _Error("unknown command " + _Hex(b)); break;
      }
      return;
    }
    if (_Left) {
      const bool First = _Left == 2;
      _Left--;
      // The start value also moves the counter on its axis; the end value does not.
      if (_Cmd == 0x15) { if (First) { _C0 = _Col = b; } else { _C1 = b; } }
      else { if (First) { _R0 = _Row = b; } else { _R1 = b; } }
      return;
    }
    if (_Mode != 1) { _Error("data byte outside a write"); return; }
    _Store(b);
  }
  U32 OnRead(int Width, int A0) override {
    if (Width != 8 || !A0 || _Mode != 2) { _Error("read outside a read"); return 0; }
    return _Load();
  }
private:
  uint8_t _Cmd = 0;
  int _Left = 0, _Mode = 0;
};

// Parameters come with A0 low here, so while _Left is set even 0x75 is taken as a value. Data with
// A0 high needs no write command.
class SSD1325Model : public WindowModel {
public:
  SSD1325Model() : WindowModel("SSD1325", 64, 256) { _C1 = 63; _R1 = 255; }
  void OnWrite(int Width, int A0, U32 Item) override {
    const uint8_t b = uint8_t(Item);
    if (Width != 8) { _Error("bus width"); return; }
    // Each 8-bit write arms the dummy again, so the first read after it returns 0x5A and leaves
    // the counter alone.
    _Dummy = true;
    if (!A0) {
      if (_Left) {
        const bool First = _Left == 2;
        _Left--;
        if (_Cmd == 0x15) { if (First) { _C0 = _Col = b; } else { _C1 = b; } }
        else { if (First) { _R0 = _Row = b; } else { _R1 = b; } }
        return;
      }
      if (b == 0x15 || b == 0x75) { _Cmd = b; _Left = 2; return; }
      _Error("unknown command " + _Hex(b));
      return;
    }
    if (_Left) { _Error("data while parameters are due"); _Left = 0; }
    _Store(b);
  }
  U32 OnRead(int Width, int A0) override {
    if (Width != 8 || !A0) { _Error("read with A0 low"); return 0; }
    if (_Dummy) { _Dummy = false; return 0x5A; }
    return _Load();
  }
private:
  uint8_t _Cmd = 0;
  int _Left = 0;
  bool _Dummy = true;
};

class UC1617Model : public WindowModel {
public:
  explicit UC1617Model(int Bpp) : WindowModel("UC1617", 32, 128), _Line(16 * Bpp) { _C1 = _Line - 1; _R1 = 127; }
  void OnWrite(int Width, int A0, U32 Item) override {
    const uint8_t b = uint8_t(Item);
    if (Width != 8) { _Error("bus width"); return; }
    if (A0) { _Store(b); return; }
    if (_Param) {
      // The A0-low byte after 0xF4 to 0xF7 is a value whatever its code, and goes to a held copy
      // that takes effect only with 0xF9.
      switch (_Param) {
      case 0xF4: _WC0 = b; break;
      case 0xF5: _WR0 = b; break;
      case 0xF6: _WC1 = b; break;
      case 0xF7: _WR1 = b; break;
      }
      _Param = 0;
      return;
    }
    // Each address command replaces one part and keeps the other: 0x05 and 0x11 give column 0x15,
    // in either order. 0xF9 also moves the counter to the window start; 0xF8 resets the window and
    // leaves the counter.
    if (b <= 0x0F) { _Col = (_Col & 0x70) | b; }
    else if (b <= 0x17) { _Col = (_Col & 0x0F) | ((b & 0x07) << 4); }
    else if (b >= 0x60 && b <= 0x6F) { _Row = (_Row & 0x70) | (b & 0x0F); }
    else if (b >= 0x70 && b <= 0x77) { _Row = (_Row & 0x0F) | ((b & 0x07) << 4); }
    else if (b >= 0xF4 && b <= 0xF7) { _Param = b; }
    else if (b == 0xF9) { _C0 = _WC0; _C1 = _WC1; _R0 = _WR0; _R1 = _WR1; _Col = _C0; _Row = _R0; }
    else if (b == 0xF8) { _C0 = 0; _C1 = _Line - 1; _R0 = 0; _R1 = 127; }
    else { _Error("unknown command " + _Hex(b)); }
  }
  U32 OnRead(int Width, int A0) override {
    if (Width != 8 || !A0) { _Error("read with A0 low"); return 0; }
    return _Load();
  }
private:
  int _Line;
  uint8_t _Param = 0;
  int _WC0 = 0, _WC1 = 0, _WR0 = 0, _WR1 = 0;
};

// A0 is high for commands and low for parameters and data, and parameters follow their command,
// unlike in the T6963 model.
class S1D13700Model : public SLinController {
public:
  S1D13700Model() : SLinController("S1D13700"), _aMem(32768, 0) {}
  void OnWrite(int Width, int A0, U32 Item) override {
    const uint8_t b = uint8_t(Item);
    if (Width != 8) { _Error("bus width"); return; }
    if (A0) {
      if (_Left) { _Error("command while parameters are due"); }
      _Left = 0;
      _Mode = 0;
      switch (b) {
      case 0x46: _Left = 2; _First = true; break;
      case 0x42: _Mode = 1; break;
      case 0x43: _Mode = 2; break;
      default: _Error("unknown command " + _Hex(b)); break;
      }
      return;
    }
    if (_Left) {
      // The low byte comes first and clears the high one: 0x34 then 0x12 gives 0x1234.
      if (_First) { _Csr = b; _First = false; } else { _Csr = (_Csr & 0xFF) | (uint32_t(b) << 8); }
      _Left--;
      return;
    }
    if (_Mode != 1) { _Error("data outside a memory write"); return; }
    if (_Csr >= _aMem.size()) { _Error("write beyond 32 KB"); } else { _aMem[_Csr] = b; }
    _Csr++;
    _NumData++;
  }
  U32 OnRead(int Width, int A0) override {
    if (Width != 8 || !A0 || _Mode != 2) { _Error("read outside a memory read"); return 0; }
    const uint8_t v = _Csr < _aMem.size() ? _aMem[_Csr] : 0;
    _Csr++;
    return v;
  }
  uint8_t Byte(int Col, int Row, int BytesPerLine) const override {
    const long a = long(Row) * BytesPerLine + Col;
    return (a >= 0 && a < long(_aMem.size())) ? _aMem[size_t(a)] : 0;
  }
private:
  std::vector<uint8_t> _aMem;
  uint32_t _Csr = 0;
  int _Left = 0, _Mode = 0;
  bool _First = false;
};

}  // namespace

// SLIN_CreateModel compares against the same names, so a new model must be added in both places.
const std::vector<std::string> & SLIN_ModelNames() {
  static const std::vector<std::string> a = {"T6963", "SSD1848", "UC1617", "S1D13700", "SSD1325"};
  return a;
}

// Only the UC1617 model uses Bpp; an unknown name gives a null pointer, which the caller must
// check.
std::unique_ptr<SLinController> SLIN_CreateModel(const std::string & s, int Bpp) {
  if (s == "T6963") return std::make_unique<T6963Model>();
  if (s == "SSD1848") return std::make_unique<SSD1848Model>();
  if (s == "UC1617") return std::make_unique<UC1617Model>(Bpp);
  if (s == "S1D13700") return std::make_unique<S1D13700Model>();
  if (s == "SSD1325") return std::make_unique<SSD1325Model>();
  return nullptr;
}

}  // namespace tb
