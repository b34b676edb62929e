/*
 * SLinControllers.h: models of the linear-memory display controllers (T6963, SSD1848, UC1617,
 * S1D13700, SSD1325), for the test bench.
 *
 * Each model is written from its controller's command table: it interprets the bus traffic
 * (which A0 level carries commands differs per controller), keeps the display memory the
 * traffic builds and answers reads the way the controller does. Anything it does not
 * understand lands in Errors(); a correct driver leaves it empty.
 */
#ifndef SLIN_CONTROLLERS_H
#define SLIN_CONTROLLERS_H

#include "BENCH_Bus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tb {

class SLinController : public BENCH_BUS_MODEL {
public:
  const std::string & Name() const { return _Name; }
  /* Byte column Col of memory line Row; BytesPerLine is the line length the panel is wired for
   * (used by controllers with a plain linear address). 0 outside the memory. */
  virtual uint8_t Byte(int Col, int Row, int BytesPerLine) const = 0;
  const std::vector<std::string> & Errors() const { return _aError; }
  void ClearErrors() { _aError.clear(); }
  long DataBytesWritten() const { return _NumData; }

protected:
  explicit SLinController(const char * sName) : _Name(sName) {}
  void _Error(const std::string & s) { if (_aError.size() < 50) _aError.push_back(_Name + ": " + s); }
  long _NumData = 0;

private:
  std::string _Name;
  std::vector<std::string> _aError;
};

/* T6963: 64 KB linear memory; commands with A0 high, parameters (sent before their command) and
 * data with A0 low; status read with A0 high (bit 0 command ready, bit 1 data ready, bit 3
 * automatic write ready). */
class T6963Model : public SLinController {
public:
  T6963Model();
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int Width, int A0) override;
  uint8_t Byte(int Col, int Row, int BytesPerLine) const override;
  uint8_t At(uint32_t Addr) const { return _aMem[Addr & 0xFFFF]; }
  bool Dead = false;             /* status never ready */
  long NumStatusReads = 0;
  long NumAddressSets = 0;       /* 0x24 commands */
  uint32_t GraphicHome = 0;      /* last 0x42 */
private:
  std::vector<uint8_t> _aMem;
  std::vector<uint8_t> _aParam;
  uint32_t _Adp = 0;
  bool _Auto = false;
  uint8_t _Latch = 0;
};

/* SSD1848: commands with A0 low, parameters and data with A0 high; 0x15 column window, 0x75
 * row window (start, end), 0x5C write, 0x5D read; the pointer runs through the window. */
/* SSD1325: the same windows (0x15, 0x75) but parameters with A0 low; data with A0 high; a read
 * gives a dummy byte first. */
/* UC1617: everything but data with A0 low: 0x00-0x0F / 0x10-0x17 column, 0x60-0x6F / 0x70-0x77
 * row, 0xF4-0xF7 window start column, start row, end column, end row (each followed by its
 * value), 0xF9 window program on (pointer at the window start), 0xF8 off. */
/* S1D13700: commands with A0 high, parameters and data with A0 low; 0x46 cursor (low, high),
 * 0x42 memory write, 0x43 memory read (read with A0 high); 32 KB. */

/* Names: "T6963", "SSD1848", "UC1617", "S1D13700", "SSD1325". UC1617 needs the depth of its
 * mode (1 or 2 bits). */
std::unique_ptr<SLinController> SLIN_CreateModel(const std::string & sName, int BitsPerPixel);
const std::vector<std::string> & SLIN_ModelNames();

}  // namespace tb

#endif
