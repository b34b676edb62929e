// Fuzz target of the JPEG reader (libjpeg underneath, behind the frame-kind check).
#include "ERR.h"
#include "IMAGEIO.h"

#include <cstddef>
#include <cstdint>

static void _Quiet(const char*) {}

/* Pixel count of the first frame header, 0 when none is found. */
static uint64_t _ClaimedPixels(const uint8_t* p, size_t n) {
  for (size_t i = 2; i + 9 <= n; i++) {
    if (p[i] == 0xFF && p[i + 1] >= 0xC0 && p[i + 1] <= 0xCF && p[i + 1] != 0xC4 && p[i + 1] != 0xC8 && p[i + 1] != 0xCC)
      return uint64_t(p[i + 5] << 8 | p[i + 6]) * uint64_t(p[i + 7] << 8 | p[i + 8]);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  ERR_SetMessageHandler(_Quiet);
  if (_ClaimedPixels(pData, Size) > (uint64_t(1) << 22)) return 0;
  IMAGE_Delete(JPEG_Decode(pData, Size));
  return 0;
}
