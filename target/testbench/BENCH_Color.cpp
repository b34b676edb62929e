/* BENCH_Color: the colour reference (see BENCH_Color.h). */
#include "BENCH_Color.h"

#include <cstdlib>

namespace {

// Converts colours to packed direct-colour indices and back, one channel at a time. Towards an
// index, each 8-bit channel is reduced by Nearest and shifted into its field; on the way back the
// fields are masked out and widened by Expand. Green stays in the middle, and RedHigh only
// exchanges the outer two fields, so both directions must be given the same flag and widths.
unsigned Nearest(unsigned v, int Bits) {
  const long Max = (1L << Bits) - 1;
  unsigned Best = 0;
  long BestDist = 1L << 30;
  for (long l = 0; l <= Max; l++) {
    long d = std::labs(long(v) * Max - l * 255); /* distance scaled by Max */
    if (d < BestDist) {
      BestDist = d;
      Best = unsigned(l);
    }
  }
  return Best;
}

unsigned Expand(unsigned l, int Bits) {
  unsigned v = 0;
  for (int i = 0; i < 8; i++) {
    int Bit = Bits - 1 - (i % Bits);
    v = (v << 1) | ((l >> Bit) & 1);
  }
  return v;
}

}  // namespace

U32 BENCH_Color2Index(LCD_COLOR c, int rb, int gb, int bb, bool RedHigh) {
  // With 5, 6 and 5 bits, pure red 0x0000FF gives level 31, hence 0xF800 with RedHigh and 0x001F
  // without.
  unsigned r = Nearest(c & 0xFF, rb), g = Nearest((c >> 8) & 0xFF, gb), b = Nearest((c >> 16) & 0xFF, bb);
  return RedHigh ? (r << (gb + bb)) | (g << bb) | b : (b << (gb + rb)) | (g << rb) | r;
}

LCD_COLOR BENCH_Index2Color(U32 i, int rb, int gb, int bb, bool RedHigh) {
  unsigned r, g, b;
  if (RedHigh) {
    b = i & ((1u << bb) - 1);
    g = (i >> bb) & ((1u << gb) - 1);
    r = (i >> (bb + gb)) & ((1u << rb) - 1);
  } else {
    r = i & ((1u << rb) - 1);
    g = (i >> rb) & ((1u << gb) - 1);
    b = (i >> (rb + gb)) & ((1u << bb) - 1);
  }
  return Expand(r, rb) | (Expand(g, gb) << 8) | (Expand(b, bb) << 16);
}
