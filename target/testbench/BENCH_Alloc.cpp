/* BENCH_Alloc: fault injection over a scenario (see BENCH_Alloc.h). */
#include "BENCH_Alloc.h"

#include "GUI.h"

int BENCH_Alloc_ForEachFailure(const std::function<void(int k)> &Scenario) {
  GUI_ALLOC_FailNth(0);
  int Before = GUI_ALLOC_GetNumAllocs();
  Scenario(0);
  int n = GUI_ALLOC_GetNumAllocs() - Before;
  for (int k = 1; k <= n; k++) {
    GUI_ALLOC_FailNth(k);
    Scenario(k);
    GUI_ALLOC_FailNth(0);
  }
  return n;
}
