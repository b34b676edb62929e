/*
 * FlexColorControllers.h: models of the command-driven colour controllers (66712, 66720, 66721,
 * 66725 groups), for the test bench. Each is written from its controller group's command table:
 * it decodes the register and parameter traffic of its bus, keeps a memory of physical pixels
 * (one value per pixel, in the pixel format the application selected at initialisation) and an
 * address counter that runs through the current window, and answers reads with the group's
 * dummy items first. Anything it does not understand lands in Errors().
 *
 * Scan orientation, as each group's orientation command defines it:
 *   66712 (register 0x16): 0x20 exchanges the axes of the window and cursor registers, 0x40
 *     mirrors the physical column, 0x80 the physical row (address mirroring).
 *   66720 (command 0x36): window registers are physical addresses; 0x20 makes the counter run
 *     down the rows first, 0x40 runs the columns from the window's end, 0x80 the rows.
 *   66725 (commands 0x88, 0xC0): 0x88 | 2 makes the counter run down the rows first; 0xC0 | 2
 *     mirrors the physical column, 0xC0 | 4 the physical row.
 *   66721: one orientation.
 */
#ifndef FLEXCOLOR_CONTROLLERS_H
#define FLEXCOLOR_CONTROLLERS_H

#include "BENCH_Bus.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tb {

/* Pixel format on the data bus, as the application sets it up at initialisation. */
enum class FlexPixel {
  P16_B8,   /* two bytes per pixel, high byte first */
  P16_B16,  /* one 16-bit item */
  P18_B18,  /* one 32-bit item, 18 bits */
  P24_B8    /* three bytes, most significant first */
};

class FlexController : public BENCH_BUS_MODEL {
public:
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int Width, int A0) override;

  const std::string &Name() const { return _Name; }
  int Columns() const { return _Cols; }
  int Rows() const { return _Rows; }
  U32 Pixel(int Col, int Row) const;  /* 0 outside */
  const std::vector<std::string> &Errors() const { return _aError; }
  long PixelsWritten() const { return _NumPixels; }
  long PixelsChanged() const { return _NumChanged; }  /* writes that changed the stored value */
  int NumDummy = 1;  /* dummy items before read data */

protected:
  FlexController(const char *sName, int Cols, int Rows, FlexPixel Format, bool CommandA0High);

  /* One command item (A0 at the group's command sense) and one parameter or pixel item. */
  virtual void _Command(int Width, U32 Item) = 0;
  virtual void _Param(int Width, U32 Item) = 0;
  /* Items the controller returns for one pixel, in bus order. */
  virtual void _ReadPixelItems(int Width, U32 Pixel, std::deque<U32> &aOut);

  void _Error(const std::string &s);
  /* Memory access: pixel data through the counter. */
  /* A later read (without a command in between) starts a read at the counter. */
  void _StartWrite() { _Writing = true; _Reading = false; _ReadArmed = true; _Part = 0; _Acc = 0; }
  void _StartRead() { _Writing = false; _Reading = true; _ReadArmed = false; _ReadQueue.clear(); _DummyLeft = NumDummy; }
  void _StopAccess() { _Writing = false; _Reading = false; _ReadArmed = false; }
  /* Reads the group answers itself (status registers), or a read about to start; true when
   * *pValue is the answer. */
  virtual bool _ReadSpecial(int Width, U32 *pValue) { (void)Width; (void)pValue; return false; }
  void _PixelItem(int Width, U32 Item);      /* assembles a pixel from data items */
  void _Put(U32 Pixel);
  U32 _Get();
  void _Restart();                           /* counter to the window's start corner */
  void _SetCounter(int c, int r) { _Cc = c; _Cr = r; }
  bool _Writing = false, _Reading = false, _ReadArmed = false;

  /* Window and counter in register coordinates. */
  int _C0 = 0, _C1 = 0, _R0 = 0, _R1 = 0;
  int _Cc = 0, _Cr = 0;
  bool _RowFirst = false, _RevC = false, _RevR = false; /* counter direction */
  bool _SwapF = false, _MirC = false, _MirR = false;    /* register frame to memory */
  FlexPixel _Format;
  std::vector<U32> _aMem;

private:
  void _Advance();
  bool _ToMemory(int c, int r, int *pCol, int *pRow) const;

  std::string _Name;
  int _Cols, _Rows;
  bool _CmdA0High;
  int _Part = 0;
  U32 _Acc = 0;
  std::deque<U32> _ReadQueue;
  int _DummyLeft = 0;
  long _NumPixels = 0, _NumChanged = 0;
  std::vector<std::string> _aError;
};

/* Group by name ("66712", "66720", "66721", "66725"); BusShift 1 for the shifted 9/18-bit
 * variants of the 66712. */
std::unique_ptr<FlexController> FLEX_CreateModel(const std::string &sGroup, int Cols, int Rows,
                                                 FlexPixel Format, int BusShift = 0);

}  // namespace tb

#endif
