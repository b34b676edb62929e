// Benchmark of the blur (see target_blur.sh).
//
//   target_blur_bench lq DEPTH | hq DEPTH | plain DEPTH
// blurs an 800 x 480 32-bit memory device once inside BenchRun (for callgrind; between the
// bench markers for the Cortex-M4 count): lq and hq are
// the module's two qualities, plain is the peer: a straightforward box blur written from the
// description (single-precision factor 1 / (2r + 1), four running sums per line, indices
// clamped per pixel, a temporary buffer between the passes).
#include "GUI.h"
#include "GUIDEV_Blur.h"
#include "bench_marks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kXSize = 800, kYSize = 480;

void Plain(const U32 *pSrc, U32 *pTmp, U32 *pDst, int w, int h, int r) {
  float f = 1.0f / (float)(2 * r + 1);
  for (int y = 0; y < h; y++) {
    const U32 *p = pSrc + (size_t)y * w;
    U32 s[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; c++) {
      s[c] = (U32)r * ((p[0] >> (8 * c)) & 0xFF);
      for (int i = 0; i <= r; i++) s[c] += (p[i < w ? i : w - 1] >> (8 * c)) & 0xFF;
    }
    for (int x = 0; x < w; x++) {
      U32 v = 0;
      for (int c = 0; c < 4; c++) v |= (U32)((float)s[c] * f) << (8 * c);
      pTmp[(size_t)y * w + x] = v;
      int a = x + r + 1 < w - 1 ? x + r + 1 : w - 1, b = x - r > 0 ? x - r : 0;
      for (int c = 0; c < 4; c++) s[c] += ((p[a] >> (8 * c)) & 0xFF) - ((p[b] >> (8 * c)) & 0xFF);
    }
  }
  std::vector<U32> aSum((size_t)4 * w);
  for (int x = 0; x < w; x++) {
    for (int c = 0; c < 4; c++) {
      U32 s = (U32)r * ((pTmp[x] >> (8 * c)) & 0xFF);
      for (int i = 0; i <= r; i++) s += (pTmp[(size_t)(i < h ? i : h - 1) * w + x] >> (8 * c)) & 0xFF;
      aSum[(size_t)c * w + x] = s;
    }
  }
  for (int y = 0; y < h; y++) {
    int a = y + r + 1 < h - 1 ? y + r + 1 : h - 1, b = y - r > 0 ? y - r : 0;
    for (int x = 0; x < w; x++) {
      U32 v = 0;
      for (int c = 0; c < 4; c++) {
        U32 &s = aSum[(size_t)c * w + x];
        v |= (U32)((float)s * f) << (8 * c);
        s += ((pTmp[(size_t)a * w + x] >> (8 * c)) & 0xFF) - ((pTmp[(size_t)b * w + x] >> (8 * c)) & 0xFF);
      }
      pDst[(size_t)y * w + x] = v;
    }
  }
}

}  // namespace

extern "C" __attribute__((noinline)) GUI_MEMDEV_Handle BenchRun(int Mode, GUI_MEMDEV_Handle hSrc, int Depth,
                                                                U32 *pTmp, U32 *pDst) {
  switch (Mode) {
    case 0: return GUI_MEMDEV_CreateBlurredDevice32LQ(hSrc, Depth);
    case 1: return GUI_MEMDEV_CreateBlurredDevice32HQ(hSrc, Depth);
    default:
      Plain((const U32 *)GUI_MEMDEV_GetDataPtr(hSrc), pTmp, pDst, kXSize, kYSize, Depth);
      return 0;
  }
}

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s lq|hq|plain DEPTH\n", argv[0]);
    return 2;
  }
  int Mode = !std::strcmp(argv[1], "lq") ? 0 : !std::strcmp(argv[1], "hq") ? 1 : 2;
  int Depth = std::atoi(argv[2]);
  GUI_Init();
  GUI_MEMDEV_Handle hSrc = GUI_MEMDEV_CreateFixed32(0, 0, kXSize, kYSize);
  if (!hSrc) return 1;
  U32 *p = (U32 *)GUI_MEMDEV_GetDataPtr(hSrc);
  U32 s = 12345;
  for (int i = 0; i < kXSize * kYSize; i++) {
    s = s * 1664525u + 1013904223u;
    p[i] = s;
  }
  std::vector<U32> aTmp((size_t)kXSize * kYSize), aDst((size_t)kXSize * kYSize);
  BenchMarkStart();
  GUI_MEMDEV_Handle h = BenchRun(Mode, hSrc, Depth, aTmp.data(), aDst.data());
  BenchMarkStop();
  if (Mode < 2 && !h) {
    std::fprintf(stderr, "blur failed\n");
    return 1;
  }
  GUI_MEMDEV_Delete(h);
  GUI_MEMDEV_Delete(hSrc);
  return 0;
}
