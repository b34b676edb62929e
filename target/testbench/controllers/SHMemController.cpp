/* SHMemController: model of a memory-in-pixel display (see the header). */
#include "SHMemController.h"

#include <algorithm>

namespace tb {

// Follows a serial frame with a state machine: OnWrite takes the mode byte, line addresses, data
// and trailers in turn, and OnFlush expects the frame to be complete. A line gathers in _aLine and
// reaches _aMem only with its trailer byte, so Pixel never shows half a line. At 3 bits per pixel
// lines round up to whole 3-byte groups: 10 positions take 6 bytes.
SHMemController::SHMemController(int Positions, int Lines, int Bpp)
    : _Positions(Positions), _Lines(Lines), _Bpp(Bpp),
      _BytesPerLine(Bpp == 1 ? (Positions + 7) / 8 : 3 * ((Positions + 7) / 8)),
      _aMem(size_t(Lines) * _BytesPerLine, 0x5A), _aLine(size_t(_BytesPerLine)) {}

unsigned SHMemController::Pixel(int Pos, int Line) const {
  if (Pos < 0 || Line < 0 || Pos >= _Positions || Line >= _Lines) {
    return 0;
  }
  const U8 *pl = _aMem.data() + size_t(Line) * _BytesPerLine;
  if (_Bpp == 1) {
    return (pl[Pos / 8] >> (Pos % 8)) & 1;
  }
  const U8 *pg = pl + 3 * (Pos / 8);
  // Position 10 lies in the second group at bits 6 to 8, across two bytes, so the three bytes are
  // joined before shifting.
  const unsigned g = pg[0] | (pg[1] << 8) | (pg[2] << 16);
  return (g >> (3 * (Pos % 8))) & 7;
}

void SHMemController::OnWrite(int Width, int A0, U32 Item) {
  if (Width != 8) {
    _Error("not a byte");
    return;
  }
  const U8 b = U8(Item);
  if (A0 == 0) {
    if (_St != St::Idle) {
      _Error("mode byte inside a frame");
    }
    _NumFrames++;
    if (b & 0x80) {
      _St = St::Address;
    } else if (b & 0x20) {
      _St = St::ClearTrailer;
      _NumClears++;
      std::fill(_aMem.begin(), _aMem.end(), 0);
    } else {
      _St = St::ClearTrailer; /* display mode: VCOM only */
    }
    if (b & 0x1F) {
      _Error("reserved mode bits set");
    }
    return;
  }
  switch (_St) {
  case St::Address:
    // _Count becomes -1 when a line is finished, so 0x00 ends a frame after a line; as the first
    // byte after a flush and a mode byte it is a bad address.
    if (b == 0x00 && _Count == -1) {
      _St = St::Closed;
    } else if (b < 1 || b > _Lines) {
      _Error("bad line address " + std::to_string(b));
      _St = St::Closed;
    } else {
      _Line = b - 1;
      _Count = 0;
      _St = St::Data;
    }
    break;
  case St::Data:
    _aLine[size_t(_Count++)] = b;
    if (_Count == _BytesPerLine) _St = St::Trailer;
    break;
  case St::Trailer:
    if (b != 0x00) _Error("line trailer is not 0");
    std::copy(_aLine.begin(), _aLine.end(), _aMem.begin() + long(_Line) * _BytesPerLine);
    _NumLines++;
    _Count = -1; /* next: an address or the frame's trailer */
    _St = St::Address;
    break;
  case St::ClearTrailer:
    if (b != 0x00) _Error("trailer is not 0");
    _St = St::Closed;
    break;
  default:
    _Error("data outside a frame");
    break;
  }
}

U32 SHMemController::OnRead(int, int) {
  _Error("these displays cannot be read");
  return 0;
}

void SHMemController::OnFlush() {
  if (_St != St::Closed) {
    _Error("frame closed before its trailer");
  }
  _St = St::Idle;
  _Count = 0;
}

}  // namespace tb
