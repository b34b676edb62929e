// Fuzz target of the GIF reader: the first pass, the first frames as stored and as loaded,
// and every decoded frame written with the GIF writer and read back, which must give the
// same indices (traps otherwise).
#include "ERR.h"
#include "IMAGEIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

static void _Quiet(const char*) {}

static void _RoundTrip(const IMAGE_DATA* pImage) {
  char* pBuf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&pBuf, &n);
  if (!f) return;
  int r = GIF_Write(pImage, f);
  std::fclose(f);
  if (r == 0) {
    IMAGE_DATA* pBack = GIF_DecodeFrame(reinterpret_cast<uint8_t*>(pBuf), n, 0, nullptr);
    if (!pBack) __builtin_trap();
    for (int y = 0; y < pImage->ySize; y++)
      for (int x = 0; x < pImage->xSize; x++)
        if (IMAGE_GetPixel(pBack, x, y) != IMAGE_GetPixel(pImage, x, y)) __builtin_trap();
    IMAGE_Delete(pBack);
  }
  std::free(pBuf);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  ERR_SetMessageHandler(_Quiet);
  GIF_INFO Info;
  if (GIF_GetInfo(pData, Size, &Info)) return 0;
  int Frames = Info.NumImages < 4 ? Info.NumImages : 4;
  if (int64_t(Info.xSize) * Info.ySize > (int64_t(1) << 20)) Frames = Frames ? 1 : 0;
  for (int i = 0; i < Frames; i++) {
    IMAGE_DATA* pImage = GIF_DecodeFrame(pData, Size, i, nullptr);
    if (!pImage) continue;
    _RoundTrip(pImage);
    IMAGE_Delete(pImage);
  }
  if (Frames) IMAGE_Delete(GIF_LoadFrame(pData, Size, 0, Info.NumImages, nullptr));
  return 0;
}
