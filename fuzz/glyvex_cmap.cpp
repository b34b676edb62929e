/* Fuzzes CMAP_Parse: any bytes give a map whose arrays hold the counted segments, or none;
   and CMAP_MappedCodes: a code maps to a glyph only inside a segment of that map. */
#include "CMAP.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int n = 0;
  uint16_t *s = nullptr, *e = nullptr;
  if (CMAP_Parse(data, size, &n, &s, &e) == 0) {
    unsigned sum = 0;
    for (int i = 0; i < n; i++) sum += s[i] ^ e[i];
    (void)sum;
  }
  static uint8_t has[0x10000];
  static int depth[0x10001];
  int mapped = CMAP_MappedCodes(data, size, has);
  std::memset(depth, 0, sizeof depth);  // how many segments cover each code
  for (int i = 0; i < n; i++)
    if (s[i] <= e[i]) depth[s[i]]++, depth[e[i] + 1]--;
  for (unsigned c = 0, d = 0; c < 0x10000; c++) {
    d += unsigned(depth[c]);
    if (has[c] && (mapped != 0 || d == 0)) std::abort();
  }
  std::free(s);
  std::free(e);
  return 0;
}
