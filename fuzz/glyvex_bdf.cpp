/* Fuzzes BDF_Parse: any bytes give a font whose enabled glyphs have planes of their size, or
   none with a message. */
#include "BDF.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char msg[400];
  FONT_DATA* f = BDF_Parse(data, size, msg, sizeof msg);
  if (!f) {
    if (!msg[0]) std::abort();
    return 0;
  }
  unsigned sum = 0;
  for (unsigned code = 0; code < FONT_NUM_CODES; code++) {
    const CHAR_DATA& c = f->aChar[code];
    if (!c.Enabled) continue;
    if (!c.pPixels || c.XSize < 1 || c.YSize < 1 ||
        c.PlaneSize != static_cast<uint32_t>((c.XSize + 7) / 8 * c.YSize))
      std::abort();
    for (uint32_t i = 0; i < c.PlaneSize; i++) sum += c.pPixels[i];
  }
  (void)sum;
  FONT_Delete(f);
  return 0;
}
