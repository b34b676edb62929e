// Fuzz target of the ".sbmp" reader.
#include "ERR.h"
#include "IMAGEIO.h"

#include <cstddef>
#include <cstdint>

static void _Quiet(const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  ERR_SetMessageHandler(_Quiet);
  /* Headers that claim more than 4 Mi pixels only fill memory. */
  if (Size >= 6 && uint64_t(pData[2] | pData[3] << 8) * uint64_t(pData[4] | pData[5] << 8) > (uint64_t(1) << 22)) return 0;
  IMAGE_Delete(SBMP_Decode(pData, Size));
  return 0;
}
