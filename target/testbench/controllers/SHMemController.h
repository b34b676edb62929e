/*
 * SHMemController.h: model of a memory-in-pixel display, written from its serial line
 * protocol: a frame opens with the mode byte (A0 low; 0x80 data update, 0x20 clear all, 0x40
 * VCOM level), data update frames carry per line the line address (1 to the number of lines),
 * the line's bytes and one 0x00 trailer byte, and end with one more 0x00 byte; FlushBus closes
 * the frame (chip select released). Line bytes: 1 bit per pixel, position p in bit p mod 8 of
 * byte p / 8; 3 bits per pixel, eight positions per three bytes, a little-endian 24-bit group,
 * 3 bits each from the low end. Protocol faults land in Errors().
 */
#ifndef SHMEM_CONTROLLER_H
#define SHMEM_CONTROLLER_H

#include "BENCH_Bus.h"

#include <string>
#include <vector>

namespace tb {

class SHMemController : public BENCH_BUS_MODEL {
public:
  SHMemController(int Positions, int Lines, int BitsPerPixel);
  void OnWrite(int Width, int A0, U32 Item) override;
  U32 OnRead(int Width, int A0) override;
  void OnFlush() override;

  int Positions() const { return _Positions; }
  int Lines() const { return _Lines; }
  unsigned Pixel(int Pos, int Line) const;  /* 0 outside */
  const std::vector<std::string> &Errors() const { return _aError; }
  long LinesWritten() const { return _NumLines; }
  long Frames() const { return _NumFrames; }
  long Clears() const { return _NumClears; }

private:
  enum class St { Idle, Mode, Address, Data, Trailer, End, Closed, ClearTrailer };
  void _Error(const std::string &s) { if (_aError.size() < 20) _aError.push_back(s); }
  int _Positions, _Lines, _Bpp, _BytesPerLine;
  std::vector<U8> _aMem, _aLine;
  St _St = St::Idle;
  int _Line = 0, _Count = 0;
  long _NumLines = 0, _NumFrames = 0, _NumClears = 0;
  std::vector<std::string> _aError;
};

}  // namespace tb

#endif
