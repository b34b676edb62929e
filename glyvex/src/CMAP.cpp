/*
 * CMAP: "cmap" table parsing.
 */
#include "CMAP.h"

#include <cstdlib>

static unsigned _U16(const uint8_t* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
static uint32_t _U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

int CMAP_Parse(const uint8_t* pData, size_t Size, int* pNumSegments, uint16_t** ppStart, uint16_t** ppEnd) {
  *pNumSegments = 0;
  *ppStart = *ppEnd = nullptr;
  if (!pData || Size < 4) return 1;
  unsigned num = _U16(pData + 2);
  if (num > 32 || 4 + 8 * static_cast<size_t>(num) > Size) return 1;
  uint32_t off = 0;
  for (int want = 1; want >= 0 && !off; want--) {
    for (unsigned i = 0; i < num; i++) {
      const uint8_t* r = pData + 4 + 8 * i;
      if (_U16(r) == 3 && _U16(r + 2) == static_cast<unsigned>(want)) {
        off = _U32(r + 4);
        break;
      }
    }
  }
  if (!off || off > Size || Size - off < 14) return 1;
  const uint8_t* sub = pData + off;
  if (_U16(sub) != 4) return 1;
  unsigned n = _U16(sub + 6) / 2;
  size_t need = 14 + 2 * static_cast<size_t>(n) + 2 + 2 * static_cast<size_t>(n);
  if (n == 0 || Size - off < need) return 1;
  uint16_t* s = static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t)));
  uint16_t* e = static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t)));
  if (!s || !e) {
    std::free(s);
    std::free(e);
    return 1;
  }
  for (unsigned i = 0; i < n; i++) {
    e[i] = static_cast<uint16_t>(_U16(sub + 14 + 2 * i));
    s[i] = static_cast<uint16_t>(_U16(sub + 16 + 2 * n + 2 * i));
  }
  *pNumSegments = static_cast<int>(n);
  *ppStart = s;
  *ppEnd = e;
  return 0;
}
