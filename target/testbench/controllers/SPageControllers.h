/*
 * SPageControllers.h: models of the page-organised display controllers, for the test bench.
 *
 * Each model is written from its controller's command table alone: it interprets the bytes a
 * driver sends on the 8-bit bus (A0 low = command, A0 high = data), keeps the display memory
 * the traffic builds, and answers reads the way the controller does (the first byte read after
 * any other bus operation is a dummy byte, then memory bytes with column auto-increment).
 * Anything a model does not understand is recorded in Errors(); a correct driver leaves it empty.
 *
 * Attach a model with BENCH_Bus_Attach. Display memory is addressed by controller column (segment) and page; one byte per column and
 * page, as the controller stores it.
 */
#ifndef SPAGE_CONTROLLERS_H
#define SPAGE_CONTROLLERS_H

#include "BENCH_Bus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tb {

class SPageController : public BENCH_BUS_MODEL {
public:
  ~SPageController() override = default;

  /* Seat on the recording bus: 8-bit items only. */
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int Width, int A0) override;

  /* Bus operations as the controller sees them. */
  void Command(uint8_t Byte);   /* A0 low write */
  void Data(uint8_t Byte);      /* A0 high write */
  uint8_t Read();               /* A0 high read */

  const std::string & Name() const { return _Name; }
  int Columns() const { return _Columns; }
  int Pages() const { return _Pages; }
  uint8_t Byte(int Column, int Page) const;  /* 0 outside the memory */
  void SetByte(int Column, int Page, uint8_t Value);
  void Fill(uint8_t Value);
  const std::vector<std::string> & Errors() const { return _aError; }
  void ClearErrors() { _aError.clear(); }
  long DataBytesWritten() const { return _NumDataWritten; }

protected:
  enum class Mode { Any, None, Write, Read };
  SPageController(const char * sName, int NumColumns, int NumPages, bool HasModeCommands);

  /* Decodes one command byte; false when the controller does not know it. */
  virtual bool _Decode(uint8_t Cmd) = 0;
  /* Receives parameter Index of command Cmd (data bytes announced with _Expect). */
  virtual void _Param(uint8_t Cmd, int Index, uint8_t Value) { (void)Cmd; (void)Index; (void)Value; }
  /* Column after an auto-increment; default: next column. */
  virtual void _Advance() { _Col++; }

  void _Expect(uint8_t Cmd, int NumParams) { _ParamCmd = Cmd; _ParamsLeft = NumParams; _ParamIndex = 0; }
  void _EnterMode(Mode m) { _Mode = m; }
  void _Error(const std::string & s);

  int _Col = 0;
  int _Page = 0;

private:
  std::string _Name;
  int _Columns;
  int _Pages;
  bool _HasModeCommands;
  Mode _Mode;
  std::vector<uint8_t> _aMem;
  uint8_t _ParamCmd = 0;
  int _ParamsLeft = 0;
  int _ParamIndex = 0;
  bool _LastWasRead = false;
  long _NumDataWritten = 0;
  std::vector<std::string> _aError;
};

/* Names: "ST75256", "ST75320", "UC1628", "ST7591", "UC1610", "UC1638", "1510", "1502",
 * "1512", "UC1611". Null for any other name. */
std::unique_ptr<SPageController> SPAGE_CreateModel(const std::string & sName);
const std::vector<std::string> & SPAGE_ModelNames();

}  // namespace tb

#endif
