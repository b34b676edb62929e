/*
 * Independent reader of streamed bitmaps (.dta), written from the file layout: 16-byte
 * little-endian header, palette, pixel data per format code. Used by the tests to decode what
 * the writer produced back into pixel values.
 */
#ifndef STREAM_READER_H
#define STREAM_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace streamreader {

struct Header {
  unsigned Signature, FormatCode, xSize, ySize, BytesPerLine, BitsPerPixel, NumColors, HasTrans;
};

/* The decoded file. Values per pixel, row-major from the top left, in this form:
   palette formats: the index; 16-bit formats: the word; FORMAT 25-28: T << 16 | word;
   FORMAT 15, 16: 0xTTBBGGRR; FORMAT 29: 0xAARRGGBB; FORMAT 17: 0x00BBGGRR; FORMAT 18: the
   transparency byte. */
struct Stream {
  Header H{};
  std::vector<uint32_t> Palette;  /* as stored: 32-bit little-endian values */
  std::vector<uint32_t> Values;
};

/* Decodes a file for the given FORMAT (the header's format code is 100 for 1, 2, 4, 5);
   BigEndian selects the byte order of the uncompressed 16/32-bit values. Returns "" or a
   description of what is wrong. */
std::string Decode(const std::vector<uint8_t>& File, int Format, Stream* Out, bool BigEndian = false);

/* Channels of a 16-bit word in the layout of FORMAT 8-13, 19-28 at their stored precision. */
struct Channels {
  unsigned R, G, B;
};
Channels Split16(int Format, unsigned Word);

}  // namespace streamreader

#endif
