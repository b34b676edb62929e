// Benchmark of the movie player (see target_movie.sh): plays an AVI or GUIM file through the
// application's read function on a 32-bit display and reports the cost of reading and drawing.
//
//   target_movie_bench FILE     prints: frames drawn, read calls, bytes read, the calls and bytes
//                               of the creation (header, index window, frame 0), seconds
#include "GUI.h"
#include "bench_marks.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct SOURCE {
  std::vector<U8> Data;
  long NumCalls = 0;
  long long NumBytes = 0;
};

int GetData(void *p, const U8 **ppData, unsigned NumBytes, U32 Off) {
  SOURCE *s = (SOURCE *)p;
  s->NumCalls++;
  if (Off >= s->Data.size()) {
    return 0;
  }
  size_t n = s->Data.size() - Off < NumBytes ? s->Data.size() - Off : NumBytes;
  *ppData = s->Data.data() + Off;  // hands out its own bytes: no copy on the application side
  s->NumBytes += (long long)n;
  return (int)n;
}

long g_NumDrawn;

void OnNotify(GUI_MOVIE_HANDLE, int Code, U32) {
  if (Code == GUI_MOVIE_NOTIFICATION_POSTDRAW) {
    g_NumDrawn++;
  }
}

}  // namespace

// The measured part (callgrind --toggle-collect=BenchPlay; the board counts between the marks):
// creating the movie and playing all its frames.
extern "C" __attribute__((noinline)) GUI_MOVIE_HANDLE BenchPlay(SOURCE *pSrc, const GUI_MOVIE_INFO *pInfo,
                                                                 long *pCreateCalls, long long *pCreateBytes) {
  GUI_MOVIE_HANDLE h = GUI_MOVIE_CreateEx(GetData, pSrc, OnNotify);
  if (!h) return 0;
  *pCreateCalls = pSrc->NumCalls;
  *pCreateBytes = pSrc->NumBytes;
  GUI_MOVIE_Show(h, 0, 0, 0);
  GUI_Delay(pInfo->msPerFrame * (int)pInfo->NumFrames + 1000);
  return h;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  SOURCE Src;
  std::ifstream f(argv[1], std::ios::binary);
  Src.Data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  GUI_MOVIE_INFO Info;
  if (GUI_MOVIE_GetInfoEx(GetData, &Src, &Info)) {
    fprintf(stderr, "%s: not a movie\n", argv[1]);
    return 1;
  }
  DEVICE *pDisplay = GUI_MEMDEV_CreateDevice(Info.xSize, Info.ySize, 32, &LCD_API_ColorConv_M888);
  GUI_DEVICE_Link(pDisplay);
  GUI_Init();
  Src.NumCalls = 0;
  Src.NumBytes = 0;
  long CreateCalls = 0;
  long long CreateBytes = 0;
  auto t0 = std::chrono::steady_clock::now();
  BenchMarkStart();
  GUI_MOVIE_HANDLE h = BenchPlay(&Src, &Info, &CreateCalls, &CreateBytes);
  BenchMarkStop();
  auto t1 = std::chrono::steady_clock::now();
  if (!h) {
    fprintf(stderr, "%s: cannot be played\n", argv[1]);
    return 1;
  }
  GUI_MOVIE_Delete(h);
  printf("%ld %ld %lld %ld %lld %.6f\n", g_NumDrawn, Src.NumCalls, Src.NumBytes, CreateCalls,
         CreateBytes, std::chrono::duration<double>(t1 - t0).count());
  GUI_MEMDEV_DeleteDevice(pDisplay);
  return 0;
}
