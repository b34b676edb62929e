/* Fuzzes CMAP_Parse: any bytes give a map whose arrays hold the counted segments, or none. */
#include "CMAP.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int n = 0;
  uint16_t *s = nullptr, *e = nullptr;
  if (CMAP_Parse(data, size, &n, &s, &e) == 0) {
    unsigned sum = 0;
    for (int i = 0; i < n; i++) sum += s[i] ^ e[i];
    (void)sum;
  }
  std::free(s);
  std::free(e);
  return 0;
}
