/*
 * Assembles a GIF by appending to one growing byte vector: signature, screen descriptor, global
 * table, then for each frame an optional control extension, the image descriptor, an optional
 * local table and the LZW data. Put16 and PutTable append little-endian numbers and colour tables
 * to it. The order of the appends is the file layout.
 */
#include "support/GIF_Build.h"

namespace gifbuild {

static void Put16(std::vector<uint8_t>& o, int v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}

/* Bits - 1 of the table size field, and the table padded. */
static int PutTable(std::vector<uint8_t>& o, const std::vector<uint32_t>& t, bool write) {
  // A table of 5 colours needs 3 bits, so 8 entries are written and 2 is returned. The count
  // starts at 1 because a GIF table has at least 2 entries.
  int bits = 1;
  while ((1u << bits) < t.size()) bits++;
  if (write) {
    for (size_t i = 0; i < (size_t(1) << bits); i++) {
      uint32_t c = i < t.size() ? t[i] : 0;
      o.push_back(uint8_t(c >> 16));
      o.push_back(uint8_t(c >> 8));
      o.push_back(uint8_t(c));
    }
  }
  return bits - 1;
}

std::vector<uint8_t> Build(int screenW, int screenH, const std::vector<uint32_t>& global,
                           const std::vector<Frame>& frames) {
  std::vector<uint8_t> o = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(o, screenW);
  Put16(o, screenH);
  int gbits = global.empty() ? 0 : PutTable(o, global, false);
  o.push_back(uint8_t(global.empty() ? 0 : (0x80 | (gbits << 4) | gbits)));
  o.push_back(0);
  o.push_back(0);
  if (!global.empty()) PutTable(o, global, true);
  for (const Frame& f : frames) {
    if (f.delay >= 0 || f.trans >= 0) {
      o.insert(o.end(), {0x21, 0xF9, 4, uint8_t(f.trans >= 0 ? 1 : 0)});
      Put16(o, f.delay < 0 ? 0 : f.delay);
      o.push_back(uint8_t(f.trans < 0 ? 0 : f.trans));
      o.push_back(0);
    }
    o.push_back(0x2C);
    Put16(o, f.x);
    Put16(o, f.y);
    Put16(o, f.w);
    Put16(o, f.h);
    const std::vector<uint32_t>& table = f.local.empty() ? global : f.local;
    int tbits = PutTable(o, table, false);
    uint8_t packed = uint8_t((f.interlaced ? 0x40 : 0) | (f.local.empty() ? 0 : (0x80 | tbits)));
    o.push_back(packed);
    if (!f.local.empty()) PutTable(o, f.local, true);
    int m = f.minCodeSize ? f.minCodeSize : (tbits + 1 < 2 ? 2 : tbits + 1);
    o.push_back(uint8_t(m));
    /* Literal codes at width m + 1; a clear code every 2^m - 2 literals keeps the width. */
    std::vector<uint8_t> data;
    // Codes fill each byte from its low bit: at width 3 the codes 4, 1, 2 add up to 4 | 1 << 3 | 2
    // << 6 = 140, one byte out and one bit left over.
    uint32_t acc = 0;
    int nbits = 0;
    int width = m + 1;
    auto code = [&](unsigned c) {
      acc |= c << nbits;
      nbits += width;
      while (nbits >= 8) {
        data.push_back(uint8_t(acc));
        acc >>= 8;
        nbits -= 8;
      }
    };
    unsigned clear = 1u << m;
    // For m = 2 the chunk is 2: free codes start at 6, the second literal adds entry 6, and a
    // third would add 7 and widen the codes.
    size_t chunk = (size_t(1) << m) - 2;
    /* The pixels arrive in file order: for interlaced frames the caller's rows are reordered. */
    std::vector<int> rows;
    // A height of 5 gives the row order 0, 4, 2, 1, 3.
    if (f.interlaced) {
      for (int pass = 0, start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2}; pass < 4; pass++)
        for (int y = start[pass]; y < f.h; y += step[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < f.h; y++) rows.push_back(y);
    }
    size_t n = 0;
    for (int y : rows) {
      for (int x = 0; x < f.w; x++, n++) {
        if (n % chunk == 0) code(clear);
        code(f.px[size_t(y) * size_t(f.w) + size_t(x)]);
      }
    }
    code(clear + 1);
    if (nbits) data.push_back(uint8_t(acc));
    // A length byte holds at most 255, so 300 bytes go out as blocks of 255 and 45.
    for (size_t i = 0; i < data.size(); i += 255) {
      size_t k = data.size() - i < 255 ? data.size() - i : 255;
      o.push_back(uint8_t(k));
      o.insert(o.end(), data.begin() + long(i), data.begin() + long(i + k));
    }
    o.push_back(0);
  }
  o.push_back(0x3B);
  return o;
}

}  // namespace gifbuild
