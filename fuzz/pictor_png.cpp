// Fuzz target of the PNG reader (libpng underneath): decoding, and a decoded image written
// and read back.
#include "ERR.h"
#include "IMAGEIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

static void _Quiet(const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  ERR_SetMessageHandler(_Quiet);
  /* Headers that claim more than 4 Mi pixels decode slowly from a few bytes. */
  if (Size >= 24) {
    uint64_t w = uint32_t(pData[16]) << 24 | pData[17] << 16 | pData[18] << 8 | pData[19];
    uint64_t h = uint32_t(pData[20]) << 24 | pData[21] << 16 | pData[22] << 8 | pData[23];
    if (w * h > (uint64_t(1) << 22)) return 0;
  }
  IMAGE_DATA* pImage = PNG_Decode(pData, Size);
  if (!pImage) return 0;
  char* pBuf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&pBuf, &n);
  if (f) {
    IMAGE_DATA* pSaved = PNG_Save(pImage, f);
    std::fclose(f);
    if (pSaved) {
      pImage = pSaved;
      IMAGE_DATA* pBack = PNG_Decode(reinterpret_cast<uint8_t*>(pBuf), n);
      if (!pBack) __builtin_trap();
      IMAGE_Delete(pBack);
    }
    std::free(pBuf);
  }
  IMAGE_Delete(pImage);
  return 0;
}
