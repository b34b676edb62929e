/*
 * CMAP: "cmap" table parsing.
 */
#include "CMAP.h"

#include <cstdlib>
#include <cstring>

static unsigned _U16(const uint8_t* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
static uint32_t _U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

/* The format-4 subtable to use: its offset and number of segments; 1 when there is none. */
static int _FindSubtable(const uint8_t* pData, size_t Size, uint32_t* pOff, unsigned* pNum) {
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
  *pOff = off;
  *pNum = n;
  return 0;
}

int CMAP_Parse(const uint8_t* pData, size_t Size, int* pNumSegments, uint16_t** ppStart, uint16_t** ppEnd) {
  *pNumSegments = 0;
  *ppStart = *ppEnd = nullptr;
  uint32_t off;
  unsigned n;
  if (_FindSubtable(pData, Size, &off, &n)) return 1;
  const uint8_t* sub = pData + off;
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

int CMAP_MappedCodes(const uint8_t* pData, size_t Size, uint8_t* pHas) {
  std::memset(pHas, 0, 0x10000);
  uint32_t off;
  unsigned n;
  if (_FindSubtable(pData, Size, &off, &n)) return 1;
  const uint8_t* sub = pData + off;
  const size_t Avail = Size - off;
  /* idDelta and idRangeOffset follow the start codes; without them every glyph reads as 0. */
  const size_t DeltaAt = 16 + 4 * static_cast<size_t>(n), RangeAt = DeltaAt + 2 * static_cast<size_t>(n);
  if (Avail < RangeAt + 2 * static_cast<size_t>(n)) return 0;
  /* As a lookup does: the segment of a code is the first one whose end code is not below it
     (the end codes are sorted); the code maps only when that segment starts at or before it.
     One sweep over codes and segments together, whatever the table holds. */
  unsigned i = 0;
  for (unsigned c = 0; c < 0x10000; c++) {
    while (i < n && _U16(sub + 14 + 2 * i) < c) i++;
    if (i == n) break;
    unsigned Start = _U16(sub + 16 + 2 * n + 2 * i);
    if (Start > c) continue;
    unsigned Delta = _U16(sub + DeltaAt + 2 * i), Range = _U16(sub + RangeAt + 2 * i);
    unsigned Glyph;
    if (Range == 0) {
      Glyph = (c + Delta) & 0xFFFF;
    } else {
      /* the offset counts from the idRangeOffset entry itself */
      size_t At = RangeAt + 2 * static_cast<size_t>(i) + Range + 2 * static_cast<size_t>(c - Start);
      Glyph = At + 2 <= Avail ? _U16(sub + At) : 0;
      if (Glyph) Glyph = (Glyph + Delta) & 0xFFFF;
    }
    pHas[c] = Glyph != 0;
  }
  return 0;
}
