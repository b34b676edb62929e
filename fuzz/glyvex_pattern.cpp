/* Fuzzes RANGES_DecodePattern; the first byte picks the font encoding (UC16, ISO8859, JIS).
   Every code is at least 0x20 and at most 0x10FFFF. */
#include "FONT.h"
#include "RANGES.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint32_t> codes;
  RANGES_DecodePattern(data + 1, size - 1, data[0] % 3, &codes);
  for (uint32_t c : codes)
    if (c < 0x20 || c > 0x10FFFF) std::abort();
  return 0;
}
