/*
 * Checks a streamed bitmap strictly while decoding it to one 32-bit value per pixel. Decode looks
 * the format up in kExpect, reads header and palette through a Cursor, then takes one of three
 * paths: packed rows, run-length data or plain words. The first mismatch ends it with a message,
 * and Out keeps what was read so far. Split16 is a separate step that takes a decoded word apart
 * into channels.
 */
#include "support/STREAM_Reader.h"

namespace streamreader {

namespace {

// The U functions do not test the length, so Has must come before each group of reads. Has
// subtracts pos from the size instead of adding n to pos, which cannot overflow while pos stays
// within the buffer.
struct Cursor {
  const std::vector<uint8_t>& b;
  size_t pos = 0;
  bool Has(size_t n) const { return b.size() - pos >= n; }
  unsigned U8() { return b[pos++]; }
  unsigned U16() {
    unsigned v = b[pos] | b[pos + 1] << 8;
    pos += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t v = uint32_t(b[pos]) | uint32_t(b[pos + 1]) << 8 | uint32_t(b[pos + 2]) << 16 | uint32_t(b[pos + 3]) << 24;
    pos += 4;
    return v;
  }
};

struct Expect {
  int Format;
  unsigned Bpp;
  int BplKind;  /* 0: packed (W * Bpp + 7) / 8, 1: W * Bpp / 8, 2: always 0 */
};

const Expect kExpect[] = {
    {1, 1, 0},  {2, 2, 0},  {4, 4, 0},  {5, 8, 0},  {6, 4, 0},  {7, 8, 1},  {8, 16, 1}, {9, 16, 1},
    {10, 16, 1}, {11, 16, 1}, {12, 16, 2}, {13, 16, 2}, {15, 32, 1}, {16, 32, 1}, {17, 24, 1}, {18, 8, 1},
    {19, 16, 1}, {20, 16, 1}, {21, 16, 1}, {22, 16, 1}, {23, 16, 1}, {24, 16, 1}, {25, 24, 1}, {26, 24, 1},
    {27, 24, 1}, {28, 24, 1}, {29, 32, 1},
};

/* Bits of the 16-bit word that carry a channel. */
unsigned Used16(int Format) {
  // 0x7BDE leaves out bits 0, 5, 10 and 15, which lie around the 4-bit channels of FORMAT 23 and
  // 24.
  switch (Format) {
    case 10: case 11: case 25: case 26: return 0x7FFF;
    case 19: case 20: return 0x0FFF;
    case 21: case 22: return 0xFFF0;
    case 23: case 24: return 0x7BDE;
  }
  return 0xFFFF;
}

}  // namespace

std::string Decode(const std::vector<uint8_t>& File, int Format, Stream* Out, bool BigEndian) {
  const Expect* e = nullptr;
  for (auto& x : kExpect)
    if (x.Format == Format) e = &x;
  // An unknown FORMAT returns before Out is reset, so its old content stays.
  if (!e) return "no streamed form for this FORMAT";
  *Out = Stream();
  Cursor c{File};
  if (!c.Has(16)) return "header shorter than 16 bytes";
  Header& h = Out->H;
  h.Signature = c.U16();
  h.FormatCode = c.U16();
  h.xSize = c.U16();
  h.ySize = c.U16();
  h.BytesPerLine = c.U16();
  h.BitsPerPixel = c.U16();
  h.NumColors = c.U16();
  h.HasTrans = c.U16();
  if (h.Signature != 0x4D42) return "bad signature";
  unsigned code = (Format == 1 || Format == 2 || Format == 4 || Format == 5) ? 100 : unsigned(Format);
  if (h.FormatCode != code) return "format code " + std::to_string(h.FormatCode);
  if (h.BitsPerPixel != e->Bpp) return "bits per pixel " + std::to_string(h.BitsPerPixel);
  // Kind 0 rounds up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2.
  unsigned W = h.xSize, bpl = e->BplKind == 0 ? (W * e->Bpp + 7) / 8 : e->BplKind == 1 ? W * e->Bpp / 8 : 0;
  if (h.BytesPerLine != bpl) return "bytes per line " + std::to_string(h.BytesPerLine);
  if (!c.Has(4 * size_t(h.NumColors))) return "palette truncated";
  for (unsigned i = 0; i < h.NumColors; i++) Out->Palette.push_back(c.U32());
  size_t N = size_t(h.xSize) * h.ySize;
  auto& v = Out->Values;
  v.clear();
  if (Format <= 5) {  /* packed rows */
    unsigned b = e->Bpp;
    for (unsigned y = 0; y < h.ySize; y++) {
      if (!c.Has(bpl)) return "row " + std::to_string(y) + " truncated";
      size_t row = c.pos;
      for (unsigned x = 0; x < W; x++) {
        unsigned bit = x * b;
        unsigned byte = File[row + bit / 8];
        // The leftmost pixel sits in the highest bits: for x = 5 at 2 bits, bit is 10, so the
        // second byte is shifted right by 8 - 2 - 2 = 4.
        v.push_back((byte >> (8 - b - bit % 8)) & ((1u << b) - 1));
      }
      unsigned used = W * b;
      // Three 2-bit pixels use 6 bits, so the mask is 3 and covers the two low bits of the last
      // byte.
      if (used % 8 && (File[row + bpl - 1] & ((1u << (8 - used % 8)) - 1))) return "padding bits not 0";
      c.pos += bpl;
    }
  } else if (Format == 6 || Format == 7 || Format == 18 || Format == 12 || Format == 13 || Format == 15) {
    unsigned vb = (Format == 12 || Format == 13) ? 2 : Format == 15 ? 4 : 1;
    auto Value = [&]() -> uint32_t {
      if (vb == 1) return c.U8();
      if (vb == 2) return c.U16();
      // Separate initialisers fix the order of the four reads; calls inside one expression could
      // run in any order.
      unsigned r = c.U8(), g = c.U8(), bl = c.U8(), t = c.U8();
      return r | g << 8 | bl << 16 | uint32_t(t) << 24;
    };
    // Blocks are counted against the whole image, so a run may go on into the next row. A non-zero
    // byte is a run length; a zero introduces a literal count.
    while (v.size() < N) {
      if (!c.Has(2)) return "run-length data ends after " + std::to_string(v.size()) + " pixels";
      unsigned n = c.U8();
      if (n) {
        if (!c.Has(vb)) return "run value truncated";
        if (n > 254) return "run chunk longer than 254";
        uint32_t x = Value();
        for (unsigned i = 0; i < n; i++) v.push_back(x);
        continue;
      }
      n = c.U8();
      if (n < 2) return "literal block of fewer than 2 pixels";
      if (Format == 6) {
        // Five literal nibbles take 3 bytes: the fifth is the high half of the last byte, whose
        // low half must be 0.
        if (!c.Has((n + 1) / 2)) return "literal block truncated";
        for (unsigned i = 0; i < n; i++) {
          unsigned byte = File[c.pos + i / 2];
          v.push_back(i % 2 ? byte & 0xF : byte >> 4);
        }
        if (n % 2 && (File[c.pos + n / 2] & 0xF)) return "low nibble of an odd literal not 0";
        c.pos += (n + 1) / 2;
      } else {
        if (!c.Has(size_t(n) * vb)) return "literal block truncated";
        for (unsigned i = 0; i < n; i++) v.push_back(Value());
      }
    }
    // The loop adds whole blocks and can step past N, which is caught here.
    if (v.size() != N) return "run-length data covers more pixels than the image";
    if (Format == 6)
      for (auto x : v)
        if (x > 15) return "4-bit run value above 15";
  } else {
    // BigEndian acts on the 2- and 4-byte values of this path only; run-length values and 3-byte
    // pixels have a fixed order.
    unsigned pb = e->Bpp / 8;
    if (!c.Has(N * pb)) return "pixel data truncated";
    for (size_t i = 0; i < N; i++) {
      const uint8_t* p = &File[c.pos];
      uint32_t x;
      if (pb == 2) x = BigEndian ? (p[0] << 8 | p[1]) : (p[0] | p[1] << 8);
      else if (pb == 4) {
        x = BigEndian ? (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                      : (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
      } else if (Format == 17) x = p[0] | p[1] << 8 | p[2] << 16;
      else x = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];  /* transparency, high byte, low byte */
      if (pb == 2 && (x & ~Used16(Format))) return "reserved bits set in a 16-bit word";
      v.push_back(x);
      c.pos += pb;
    }
  }
  if (c.pos != File.size()) return std::to_string(File.size() - c.pos) + " bytes after the pixel data";
  return "";
}

Channels Split16(int Format, unsigned w) {
  // The word must come without the transparency bits of FORMAT 27 and 28, as w >> 11 would carry
  // them into a channel. 0x1234 in FORMAT 19 gives R 4, G 3, B 2.
  switch (Format) {
    case 8: case 12: case 27: return {w & 31, (w >> 5) & 63, w >> 11};
    case 9: case 13: case 28: return {w >> 11, (w >> 5) & 63, w & 31};
    case 10: case 25: return {w & 31, (w >> 5) & 31, (w >> 10) & 31};
    case 11: case 26: return {(w >> 10) & 31, (w >> 5) & 31, w & 31};
    case 19: return {w & 15, (w >> 4) & 15, (w >> 8) & 15};
    case 20: return {(w >> 8) & 15, (w >> 4) & 15, w & 15};
    case 21: return {(w >> 4) & 15, (w >> 8) & 15, (w >> 12) & 15};
    case 22: return {(w >> 12) & 15, (w >> 8) & 15, (w >> 4) & 15};
    case 23: return {(w >> 1) & 15, (w >> 6) & 15, (w >> 11) & 15};
    case 24: return {(w >> 11) & 15, (w >> 6) & 15, (w >> 1) & 15};
  }
  return {0, 0, 0};
}

}  // namespace streamreader
