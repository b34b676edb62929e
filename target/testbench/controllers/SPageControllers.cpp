/*
 * SPageControllers.cpp: the bus interpreter shared by the controller models, and one model per
 * page-organised controller, each decoding only the commands of its own command table.
 */
#include "SPageControllers.h"

#include <cstdio>

namespace tb {

SPageController::SPageController(const char * sName, int NumColumns, int NumPages, bool HasModeCommands)
  : _Name(sName), _Columns(NumColumns), _Pages(NumPages), _HasModeCommands(HasModeCommands),
    _Mode(HasModeCommands ? Mode::None : Mode::Any), _aMem(size_t(NumColumns) * size_t(NumPages), 0) {}

void SPageController::_Error(const std::string & s) {
  if (_aError.size() < 50) {
    _aError.push_back(_Name + ": " + s);
  }
}

static std::string _Hex(unsigned v) {
  char ac[16];
  snprintf(ac, sizeof(ac), "0x%02X", v);
  return ac;
}

void SPageController::OnWrite(int Width, int A0, U32 Item) {
  if (Width != 8) {
    _Error("bus write of width " + std::to_string(Width));
    return;
  }
  if (A0) {
    Data(uint8_t(Item));
  } else {
    Command(uint8_t(Item));
  }
}

U32 SPageController::OnRead(int Width, int A0) {
  if (Width != 8 || !A0) {
    _Error("bus read of width " + std::to_string(Width) + " with A0 " + std::to_string(A0));
    return 0;
  }
  return Read();
}

void SPageController::Command(uint8_t Byte) {
  _LastWasRead = false;
  if (_ParamsLeft) {
    _Error("command " + _Hex(Byte) + " while parameters of " + _Hex(_ParamCmd) + " are due");
    _ParamsLeft = 0;
  }
  /* Any command ends a data write or read run. */
  _Mode = _HasModeCommands ? Mode::None : Mode::Any;
  if (!_Decode(Byte)) {
    _Error("unknown command " + _Hex(Byte));
  }
}

void SPageController::Data(uint8_t Byte) {
  _LastWasRead = false;
  if (_ParamsLeft) {
    _ParamsLeft--;
    _Param(_ParamCmd, _ParamIndex++, Byte);
    return;
  }
  if (_Mode != Mode::Any && _Mode != Mode::Write) {
    _Error("data byte " + _Hex(Byte) + " outside a write run");
    return;
  }
  if (_Col < 0 || _Col >= _Columns || _Page < 0 || _Page >= _Pages) {
    _Error("write outside display memory at column " + std::to_string(_Col) + ", page " + std::to_string(_Page));
  } else {
    _aMem[size_t(_Page) * size_t(_Columns) + size_t(_Col)] = Byte;
  }
  _NumDataWritten++;
  _Advance();
}

uint8_t SPageController::Read() {
  if (_Mode != Mode::Any && _Mode != Mode::Read) {
    _Error("read outside a read run");
    return 0;
  }
  if (!_LastWasRead) {
    _LastWasRead = true;
    return 0xA5;  /* dummy byte */
  }
  uint8_t v = Byte(_Col, _Page);
  if (_Col < 0 || _Col >= _Columns || _Page < 0 || _Page >= _Pages) {
    _Error("read outside display memory");
  }
  _Advance();
  return v;
}

uint8_t SPageController::Byte(int Column, int Page) const {
  if (Column < 0 || Column >= _Columns || Page < 0 || Page >= _Pages) {
    return 0;
  }
  return _aMem[size_t(Page) * size_t(_Columns) + size_t(Column)];
}

void SPageController::SetByte(int Column, int Page, uint8_t Value) {
  if (Column >= 0 && Column < _Columns && Page >= 0 && Page < _Pages) {
    _aMem[size_t(Page) * size_t(_Columns) + size_t(Column)] = Value;
  }
}

void SPageController::Fill(uint8_t Value) {
  for (auto & b : _aMem) {
    b = Value;
  }
}

namespace {

/* ST75256: 0x15 column window (start, end), 0x75 page window (start, end), 0x5C write, 0x5D
 * read. The column runs from start to end, then continues at start on the next page. */
class ST75256 : public SPageController {
public:
  ST75256() : SPageController("ST75256", 256, 256, true) {}
private:
  int _ColStart = 0, _ColEnd = 255, _PageStart = 0, _PageEnd = 255;
  bool _Decode(uint8_t c) override {
    switch (c) {
    case 0x15: _Expect(c, 2); return true;
    case 0x75: _Expect(c, 2); return true;
    case 0x5C: _EnterMode(Mode::Write); return true;
    case 0x5D: _EnterMode(Mode::Read); return true;
    }
    return false;
  }
  void _Param(uint8_t Cmd, int i, uint8_t v) override {
    if (Cmd == 0x15) {
      if (i == 0) { _ColStart = v; _Col = v; } else { _ColEnd = v; }
    } else {
      if (i == 0) { _PageStart = v; _Page = v; } else { _PageEnd = v; }
    }
  }
  void _Advance() override {
    if (_Col >= _ColEnd) {
      _Col = _ColStart;
      _Page = (_Page >= _PageEnd) ? _PageStart : _Page + 1;
    } else {
      _Col++;
    }
  }
};

/* ST75320: 0x13 column (high bit, low byte), 0xB1 page (6 bits), 0x1D write, 0x1C read. */
class ST75320 : public SPageController {
public:
  ST75320() : SPageController("ST75320", 512, 64, true) {}
private:
  bool _Decode(uint8_t c) override {
    switch (c) {
    case 0x13: _Expect(c, 2); return true;
    case 0xB1: _Expect(c, 1); return true;
    case 0x1D: _EnterMode(Mode::Write); return true;
    case 0x1C: _EnterMode(Mode::Read); return true;
    }
    return false;
  }
  void _Param(uint8_t Cmd, int i, uint8_t v) override {
    if (Cmd == 0x13) {
      if (i == 0) {
        if (v & 0xFE) { _Error("column high byte with bits above bit 0"); }
        _Col = (v & 1) << 8;
      } else {
        _Col = (_Col & 0x100) | v;
      }
    } else {
      if (v & 0xC0) { _Error("page above 6 bits"); }
      _Page = v & 0x3F;
    }
  }
};

/* UC1628: 0x04 column (1 byte), 0x60 page (1 byte), 0x01 write, 0x02 read. */
class UC1628 : public SPageController {
public:
  UC1628() : SPageController("UC1628", 256, 256, true) {}
private:
  bool _Decode(uint8_t c) override {
    switch (c) {
    case 0x04: _Expect(c, 1); return true;
    case 0x60: _Expect(c, 1); return true;
    case 0x01: _EnterMode(Mode::Write); return true;
    case 0x02: _EnterMode(Mode::Read); return true;
    }
    return false;
  }
  void _Param(uint8_t Cmd, int, uint8_t v) override {
    if (Cmd == 0x04) { _Col = v; } else { _Page = v; }
  }
};

/* ST7591: 0x7C followed by the page as the next command byte; 0x10-0x1F column high nibble,
 * 0x00-0x0F column low nibble. Data and reads need no mode command. */
class ST7591 : public SPageController {
public:
  ST7591() : SPageController("ST7591", 256, 256, false) {}
private:
  bool _PageDue = false;
  bool _Decode(uint8_t c) override {
    if (_PageDue) { _PageDue = false; _Page = c; return true; }
    if (c == 0x7C) { _PageDue = true; return true; }
    if (c >= 0x10 && c <= 0x1F) { _Col = ((c & 0x0F) << 4) | (_Col & 0x0F); return true; }
    if (c <= 0x0F) { _Col = (_Col & 0xF0) | c; return true; }
    return false;
  }
};

/* UC1610: 0x00-0x0F column low nibble, 0x10-0x1F column high nibble, 0x60-0x7F page (5 bits). */
class UC1610 : public SPageController {
public:
  UC1610() : SPageController("UC1610", 256, 32, false) {}
private:
  bool _Decode(uint8_t c) override {
    if (c <= 0x0F) { _Col = (_Col & 0xF0) | c; return true; }
    if (c <= 0x1F) { _Col = ((c & 0x0F) << 4) | (_Col & 0x0F); return true; }
    if (c >= 0x60 && c <= 0x7F) { _Page = c & 0x1F; return true; }
    return false;
  }
};

/* UC1638: 0x04 column (1 byte), 0x60-0x6F page bits 0-3, 0x70-0x73 page bits 4-5, 0x01 write,
 * 0x02 read. */
class UC1638 : public SPageController {
public:
  UC1638() : SPageController("UC1638", 256, 64, true) {}
private:
  bool _Decode(uint8_t c) override {
    if (c == 0x04) { _Expect(c, 1); return true; }
    if (c == 0x01) { _EnterMode(Mode::Write); return true; }
    if (c == 0x02) { _EnterMode(Mode::Read); return true; }
    if (c >= 0x60 && c <= 0x6F) { _Page = (_Page & 0x30) | (c & 0x0F); return true; }
    if (c >= 0x70 && c <= 0x73) { _Page = (_Page & 0x0F) | ((c & 0x03) << 4); return true; }
    return false;
  }
  void _Param(uint8_t, int, uint8_t v) override { _Col = v; }
};

/* 1510 type: 0xB0-0xBF page (4 bits), 0x10-0x1F column high nibble, 0x00-0x0F column low. */
class C1510 : public SPageController {
public:
  C1510() : SPageController("1510", 256, 16, false) {}
private:
  bool _Decode(uint8_t c) override {
    if (c >= 0xB0 && c <= 0xBF) { _Page = c & 0x0F; return true; }
    if (c >= 0x10 && c <= 0x1F) { _Col = ((c & 0x0F) << 4) | (_Col & 0x0F); return true; }
    if (c <= 0x0F) { _Col = (_Col & 0xF0) | c; return true; }
    return false;
  }
};

/* 1502 type: 0xB8-0xBF page (3 bits), 0x40-0x7F column (6 bits). */
class C1502 : public SPageController {
public:
  C1502() : SPageController("1502", 64, 8, false) {}
private:
  bool _Decode(uint8_t c) override {
    if (c >= 0xB8 && c <= 0xBF) { _Page = c & 0x07; return true; }
    if (c >= 0x40 && c <= 0x7F) { _Col = c & 0x3F; return true; }
    return false;
  }
};

/* 1512 type: 0x13 column (1 byte), 0xB1 page (5 bits), 0x1D write, 0x1C read. */
class C1512 : public SPageController {
public:
  C1512() : SPageController("1512", 256, 32, true) {}
private:
  bool _Decode(uint8_t c) override {
    switch (c) {
    case 0x13: _Expect(c, 1); return true;
    case 0xB1: _Expect(c, 1); return true;
    case 0x1D: _EnterMode(Mode::Write); return true;
    case 0x1C: _EnterMode(Mode::Read); return true;
    }
    return false;
  }
  void _Param(uint8_t Cmd, int, uint8_t v) override {
    if (Cmd == 0x13) {
      _Col = v;
    } else {
      if (v & 0xE0) { _Error("page above 5 bits"); }
      _Page = v & 0x1F;
    }
  }
};

/* UC1611: 0x00-0x0F column low nibble, 0x10-0x1F column high nibble, 0x60-0x6F page low
 * nibble, 0x70-0x7F page high nibble. */
class UC1611 : public SPageController {
public:
  UC1611() : SPageController("UC1611", 256, 256, false) {}
private:
  bool _Decode(uint8_t c) override {
    if (c <= 0x0F) { _Col = (_Col & 0xF0) | c; return true; }
    if (c <= 0x1F) { _Col = ((c & 0x0F) << 4) | (_Col & 0x0F); return true; }
    if (c >= 0x60 && c <= 0x6F) { _Page = (_Page & 0xF0) | (c & 0x0F); return true; }
    if (c >= 0x70 && c <= 0x7F) { _Page = ((c & 0x0F) << 4) | (_Page & 0x0F); return true; }
    return false;
  }
};

}  // namespace

const std::vector<std::string> & SPAGE_ModelNames() {
  static const std::vector<std::string> a = {"ST75256", "ST75320", "UC1628", "ST7591", "UC1610",
                                             "UC1638", "1510", "1502", "1512", "UC1611"};
  return a;
}

std::unique_ptr<SPageController> SPAGE_CreateModel(const std::string & s) {
  if (s == "ST75256") return std::make_unique<ST75256>();
  if (s == "ST75320") return std::make_unique<ST75320>();
  if (s == "UC1628") return std::make_unique<UC1628>();
  if (s == "ST7591") return std::make_unique<ST7591>();
  if (s == "UC1610") return std::make_unique<UC1610>();
  if (s == "UC1638") return std::make_unique<UC1638>();
  if (s == "1510") return std::make_unique<C1510>();
  if (s == "1502") return std::make_unique<C1502>();
  if (s == "1512") return std::make_unique<C1512>();
  if (s == "UC1611") return std::make_unique<UC1611>();
  return nullptr;
}

}  // namespace tb
