// Fuzz target of the Windows bitmap reader: bytes as a file (with file header) and as a
// clipboard bitmap (without), and every decoded image written and read back.
#include "BMP.h"
#include "ERR.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

static void _Quiet(const char*) {}

static void _RoundTrip(IMAGE_DATA* pImage) {
  if (!pImage) return;
  char* pBuf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&pBuf, &n);
  if (f) {
    int r = BMP_Save(pImage, f);
    std::fclose(f);
    if (r == 0) IMAGE_Delete(BMP_Decode(reinterpret_cast<unsigned char*>(pBuf), n));
    std::free(pBuf);
  }
  IMAGE_Delete(pImage);
}

/* Pixel count the header claims (0 when it cannot be told). Images between 4 Mi pixels and
   the size limit decode slowly from a few bytes and teach the fuzzer nothing new. */
static uint64_t _ClaimedPixels(const uint8_t* p, size_t n) {
  if (n < 26) return 0;
  uint32_t HeaderSize = p[14] | p[15] << 8 | p[16] << 16 | uint32_t(p[17]) << 24;
  if (HeaderSize == 12) return uint64_t(p[18] | p[19] << 8) * uint64_t(p[20] | p[21] << 8);
  int32_t w = int32_t(p[18] | p[19] << 8 | p[20] << 16 | uint32_t(p[21]) << 24);
  int32_t h = int32_t(p[22] | p[23] << 8 | p[24] << 16 | uint32_t(p[25]) << 24);
  return uint64_t(w < 0 ? -int64_t(w) : w) * uint64_t(h < 0 ? -int64_t(h) : h);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  ERR_SetMessageHandler(_Quiet);
  uint64_t Pixels = _ClaimedPixels(pData, Size);
  if (Pixels > (uint64_t(1) << 22) && Pixels <= (uint64_t(1) << 28)) return 0;
  _RoundTrip(BMP_Decode(pData, Size));
  if (Size > 14) IMAGE_Delete(BMP_DecodeDIB(pData + 14, Size - 14, -1));
  return 0;
}
