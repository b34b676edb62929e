/*
 * A small GIF assembler for tests, independent of the program's GIF codec: it writes the
 * blocks byte by byte and codes every pixel as a literal LZW code, emitting a clear code
 * before the code width would grow, so any decoder must reproduce the given indices.
 */
#ifndef GIF_BUILD_H
#define GIF_BUILD_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gifbuild {

struct Frame {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint32_t> local;   /* local table as 0xRRGGBB, empty = use the global table */
  std::vector<uint8_t> px;       /* w * h indices, top row first */
  int delay = -1;                /* graphic control delay field; < 0: no control extension */
  int trans = -1;                /* transparent index in the control extension, -1 none */
  bool interlaced = false;
  int minCodeSize = 0;           /* 0: from the table size (at least 2) */
};

/* Global table as 0xRRGGBB (empty: none); tables are padded to a power of two with black. */
std::vector<uint8_t> Build(int screenW, int screenH, const std::vector<uint32_t>& global,
                           const std::vector<Frame>& frames);

}  // namespace gifbuild

#endif
