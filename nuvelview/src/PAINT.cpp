/*
 * PAINT: window pictures from the live sections. See PAINT.h.
 */
#include "PAINT.h"

#include "SIM.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void Put32(uint8_t* p, size_t off, uint32_t v) { std::memcpy(p + off, &v, 4); }
void Put16(uint8_t* p, size_t off, uint16_t v) { std::memcpy(p + off, &v, 2); }

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The client pictures go to memory that the window system reads next (a shared backing
// store): they are written with streaming stores, which do not first fetch the old lines.
// PAINT_LayerPicture ends with a fence so that the pixels are in memory when it returns.

// out[i] = source pixel i with alpha 0xFF, for n pixels (a plain row copy at zoom 1).
void OpaqueCopy(uint32_t* out, const uint8_t* src, long n) {
  long i = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 15); ++i) out[i] = Load32(src + 4 * size_t(i)) | 0xFF000000u;
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i)), opaque));
#endif
  for (; i < n; ++i) out[i] = Load32(src + 4 * size_t(i)) | 0xFF000000u;
}

// n client pixels from source pixels, each repeated zoom times, with alpha 0xFF.
void OpaqueZoom(uint32_t* out, const uint8_t* src, long n, int zoom) {
  if (zoom == 1) return OpaqueCopy(out, src, n);
  long i = 0;
#if defined(__SSE2__)
  if (zoom == 2 && !(reinterpret_cast<uintptr_t>(out) & 7)) {
    for (; i + 2 <= n && (reinterpret_cast<uintptr_t>(out + i) & 15); i += 2)
      out[i] = out[i + 1] = Load32(src + 2 * size_t(i)) | 0xFF000000u;
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
      __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)), opaque);
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi32(v, v));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi32(v, v));
    }
  }
#endif
  for (; i < n; i += zoom) {
    uint32_t c = Load32(src + 4 * size_t(i / zoom)) | 0xFF000000u;
    for (long k = i; k < i + zoom && k < n; ++k) out[k] = c;
  }
}

// Fletcher-style hash over 64-bit words, four independent streams so that it runs at the
// speed of the loads: s += word, t += s. A changed word changes t by its difference times its
// distance from the end, so no single or double change goes unseen.
struct Hasher {
  uint64_t s[4] = {0, 0, 0, 0}, t[4] = {0, 0, 0, 0};
  void Add(const uint8_t* p, size_t n) {
    size_t i = 0;
    // Local sums, so that they stay in registers.
    uint64_t s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3], t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
    for (; i + 32 <= n; i += 32) {
      uint64_t w[4];
      std::memcpy(w, p + i, 32);
      s0 += w[0], s1 += w[1], s2 += w[2], s3 += w[3];
      t0 += s0, t1 += s1, t2 += s2, t3 += s3;
    }
    s[0] = s0, s[1] = s1, s[2] = s2, s[3] = s3, t[0] = t0, t[1] = t1, t[2] = t2, t[3] = t3;
    for (int k = 0; i < n; k = (k + 1) & 3) {  // the last 0 to 31 bytes, a word at a time
      uint64_t w = 0;
      for (int sh = 0; sh < 64 && i < n; ++i, sh += 8) w |= uint64_t(p[i]) << sh;
      s[k] += w;
      t[k] += s[k];
    }
    s[0] += uint64_t(n) << 48;  // the row length too: rows of other sizes never match
    t[0] += s[0];
  }
  uint64_t Value() const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int k = 0; k < 4; ++k) h = (h ^ s[k]) * 0x100000001B3ull ^ (t[k] + (h >> 29));
    return h;
  }
};

// Per-paint copy of the fields of one layer that the composite uses.
struct Blend {
  const SIM_LAYER* t;
  int visible, posX, posY, orgX, orgY, trans, alpha;
  uint32_t chromaMin, chromaMax;
};

bool InRange(uint32_t w, uint32_t lo, uint32_t hi) {
  for (int s = 0; s <= 16; s += 8) {
    uint32_t c = (w >> s) & 255;
    if (c < ((lo >> s) & 255) || c > ((hi >> s) & 255)) return false;
  }
  return true;
}

uint32_t Background() {
  uint32_t bk = uint32_t(SIM_Read(0, SIM_BKCOLOR));
  return (bk >> 16 & 255) | (bk & 0xFF00) | (bk & 255) << 16;  // red low -> B,G,R bytes
}

uint32_t ColorAt(const Blend* b, int x, int y, int L, int alphaMode, uint32_t bk) {
  for (;;) {
    if (L < 0) return bk;
    const Blend& l = b[L];
    // A layer without header (one the current simulation lacks) lets the layers below show.
    // Positions are any 32-bit values: offsets in 64 bits cannot overflow.
    const int64_t rx = int64_t(x) - l.posX, ry = int64_t(y) - l.posY;
    if (!l.t->header || !l.visible || rx < 0 || ry < 0 || rx >= l.t->xSize || ry >= l.t->ySize) {
      --L;
      continue;
    }
    const int64_t vx = l.orgX + rx, vy = l.orgY + ry;
    if (vx < 0 || vy < 0 || vx >= l.t->vxSize || vy >= l.t->vySize) {  // outside the buffer
      --L;
      continue;
    }
    const uint8_t* row = l.t->pixels + size_t(vy) * l.t->stride;
    uint32_t w;
    bool transparent;
    if (l.t->bitsPerPixel <= 8) {
      uint8_t a = row[vx];
      const uint8_t* e = l.t->header + SIM_PALETTE + 4 * size_t(a);
      w = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
      transparent = (l.trans == 1 && InRange(w, l.chromaMin, l.chromaMax)) || (l.trans == 2 && a == 0 && L > 0);
    } else {
      w = Load32(row + 4 * size_t(vx));
      transparent = l.trans == 1 && InRange(w, l.chromaMin, l.chromaMax);
    }
    if (transparent) {  // layer 0 keyed out shows the background
      --L;
      continue;
    }
    uint32_t d;
    if (l.t->bitsPerPixel == 32)
      d = w >> 24;
    else
      d = alphaMode == 0 ? uint32_t(std::clamp(l.alpha, 0, 255)) : 255;
    if (alphaMode != 0) d = 255 - d;
    if (d == 0) return w & 0xFFFFFF;
    uint32_t below = ColorAt(b, x, y, L - 1, alphaMode, bk);
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
      uint32_t c = ((w >> s & 255) * (256 - d) + (below >> s & 255) * d) >> 8;
      out |= c << s;
    }
    return out;
  }
}

void LoadBlend(Blend* b, int count) {
  for (int i = 0; i < count; ++i) {
    Blend& l = b[i];
    l.t = SIM_GetLayer(i);
    l.visible = SIM_Read(i, SIM_VISIBLE);
    l.posX = SIM_Read(i, SIM_POSX), l.posY = SIM_Read(i, SIM_POSY);
    l.orgX = SIM_Read(i, SIM_ORGX), l.orgY = SIM_Read(i, SIM_ORGY);
    l.trans = SIM_Read(i, SIM_TRANSMODE), l.alpha = SIM_Read(i, SIM_ALPHA);
    l.chromaMin = uint32_t(SIM_Read(i, SIM_CHROMAMIN)), l.chromaMax = uint32_t(SIM_Read(i, SIM_CHROMAMAX));
  }
}

// Maps client coordinate p to a shown-area coordinate; -1 outside.
inline long AreaCoord(int p, int s, int zoom, int size) {
  long a = long(s) + p / zoom;
  return a < size ? a : -1;
}

// One client row: each shown-area pixel from sx on becomes zoom client pixels; pixels outside
// the shown area or the buffer are black.
template <class Pixel>
void ZoomRow(uint32_t* out, int dstW, int zoom, int sx, const PAINT_AREA& a, int vxSize, Pixel pixel) {
  int px = 0;
  for (long ax = sx; px < dstW; ++ax) {
    if (ax >= a.w) break;
    long vx = a.x + ax;
    uint32_t c = ax < 0 || vx < 0 || vx >= vxSize ? 0xFF000000u : pixel(vx);
    int n = std::min(zoom, dstW - px);
    for (int k = 0; k < n; ++k) out[px + k] = c;
    px += n;
  }
  std::fill(out + px, out + dstW, 0xFF000000u);
}

}  // namespace

PAINT_AREA PAINT_ShownArea(int layer, bool virt) {
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->header) return PAINT_AREA{0, 0, 0, 0};
  if (virt) return PAINT_AREA{0, 0, t->vxSize, t->vySize};
  return PAINT_AREA{SIM_Read(layer, SIM_ORGX), SIM_Read(layer, SIM_ORGY), t->xSize, t->ySize};
}

void PAINT_FillBitmapHeader(int layer) {
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->bitmapHeader) return;
  uint8_t h[40] = {};
  Put32(h, 0, 40);
  Put32(h, 4, uint32_t(t->vxSize));
  Put32(h, 8, uint32_t(-t->vySize));
  Put16(h, 12, 1);
  Put16(h, 14, t->bitsPerPixel <= 8 ? 8 : 32);
  std::memcpy(t->bitmapHeader, h, sizeof h);
}

PAINT_AREA PAINT_ShownRect(int layer, bool virt, int sx, int sy, int zoom, int dstW, int dstH) {
  if (zoom < 1) zoom = 1;
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->header || dstW <= 0 || dstH <= 0) return PAINT_AREA{0, 0, 0, 0};
  PAINT_AREA a = PAINT_ShownArea(layer, virt);
  auto range = [zoom](long org, long s, long size, long client, long limit, int* pStart, int* pLen) {
    long from = std::max({0L, org + std::max(0L, s)}), to = std::min(org + std::min(size, s + (client + zoom - 1) / zoom), limit);
    *pStart = int(std::min(from, limit));
    *pLen = int(std::max(0L, to - from));
  };
  PAINT_AREA r;
  range(a.x, sx, a.w, dstW, t->vxSize, &r.x, &r.w);
  range(a.y, sy, a.h, dstH, t->vySize, &r.y, &r.h);
  if (!r.w || !r.h) r.w = r.h = 0;
  return r;
}

static void HashPalette(const SIM_LAYER* t, Hasher* h) {
  if (t->bitsPerPixel <= 8) h->Add(t->header + SIM_PALETTE, 4 * 256);
}

uint64_t PAINT_ShownHash(int layer, const PAINT_AREA& r) {
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->header) return 0;
  Hasher h;
  HashPalette(t, &h);
  const size_t bpp = t->bitsPerPixel <= 8 ? 1 : 4;
  for (int y = r.y; y < r.y + r.h; ++y) h.Add(t->pixels + size_t(y) * t->stride + bpp * size_t(r.x), bpp * size_t(r.w));
  return h.Value();
}

bool PAINT_LayerPicture(int layer, bool virt, int sx, int sy, int zoom, uint32_t* dst, int dstW, int dstH,
                        size_t dstStride, uint64_t* pHash) {
  if (zoom < 1) zoom = 1;
  const SIM_LAYER* t = SIM_GetLayer(layer);
  bool ok = t && t->header;
  PAINT_AREA a = PAINT_ShownArea(layer, virt);
  // The rows of the hash are those drawn here, in the same order, each once.
  Hasher hash;
  const PAINT_AREA hr = pHash ? PAINT_ShownRect(layer, virt, sx, sy, zoom, dstW, dstH) : PAINT_AREA{0, 0, 0, 0};
  const size_t hashBpp = ok && t->bitsPerPixel <= 8 ? 1 : 4;
  if (pHash && ok) HashPalette(t, &hash);
  uint32_t pal[256];
  if (ok && t->bitsPerPixel <= 8)
    for (int i = 0; i < 256; ++i) {
      const uint8_t* e = t->header + SIM_PALETTE + 4 * i;
      pal[i] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
  long lastVy = -2;
  for (int py = 0; py < dstH; ++py) {
    uint32_t* out = dst + size_t(py) * dstStride;
    long ay = ok ? AreaCoord(py, sy, zoom, a.h) : -1;
    long vy = ay < 0 ? -1 : a.y + ay;
    if (vy < 0 || vy >= t->vySize) {
      std::fill(out, out + dstW, 0xFF000000u);
      lastVy = -2;
      continue;
    }
    const bool fast = t->bitsPerPixel > 8 && sx >= 0 && long(a.x) + sx >= 0;  // 32-bit rows: no per-pixel checks
    if (vy == lastVy && !fast) {  // the next row of the same zoom block
      std::memcpy(out, out - dstStride, size_t(dstW) * 4);
      continue;
    }
    const uint8_t* row = t->pixels + size_t(vy) * t->stride;
    if (pHash && vy != lastVy && hr.h && vy >= hr.y && vy < hr.y + hr.h)
      hash.Add(row + hashBpp * size_t(hr.x), hashBpp * size_t(hr.w));  // the row is about to be read anyway
    lastVy = vy;
    if (fast) {  // rendered again from the source row, still in the cache: the output row was streamed out
      long vx0 = a.x + long(sx);
      long cols = std::max(0L, std::min({long(dstW + zoom - 1) / zoom, long(a.w) - sx, long(t->vxSize) - vx0}));
      long n = std::min(long(dstW), cols * zoom);
      OpaqueZoom(out, row + 4 * size_t(vx0), n, zoom);
      std::fill(out + n, out + dstW, 0xFF000000u);
      continue;
    }
    if (t->bitsPerPixel <= 8)
      ZoomRow(out, dstW, zoom, sx, a, t->vxSize, [&](long vx) { return pal[row[vx]]; });
    else
      ZoomRow(out, dstW, zoom, sx, a, t->vxSize, [&](long vx) { return Load32(row + 4 * size_t(vx)) | 0xFF000000u; });
  }
#if defined(__SSE2__)
  _mm_sfence();
#endif
  if (pHash) *pHash = ok ? hash.Value() : 0;
  return ok;
}

void PAINT_CompositePicture(const uint32_t* comp, int w, int h, int sx, int sy, int zoom, uint32_t* dst,
                            int dstW, int dstH, size_t dstStride) {
  if (zoom < 1) zoom = 1;
  for (int py = 0; py < dstH; ++py) {
    uint32_t* out = dst + size_t(py) * dstStride;
    long ay = comp ? AreaCoord(py, sy, zoom, h) : -1;
    for (int px = 0; px < dstW; ++px) {
      long ax = ay < 0 ? -1 : AreaCoord(px, sx, zoom, w);
      out[px] = ax < 0 || sx < 0 || sy < 0 ? 0xFF000000u : (comp[size_t(ay) * size_t(w) + size_t(ax)] | 0xFF000000u);
    }
  }
}

void PAINT_Grid(uint32_t* dst, int dstW, int dstH, size_t dstStride, int zoom, int limitW, int limitH,
                uint32_t color) {
  if (zoom < 1) return;
  limitW = std::min(limitW, dstW);
  limitH = std::min(limitH, dstH);
  for (int y = 0; y < limitH; ++y) {
    uint32_t* row = dst + size_t(y) * dstStride;
    if (y > 0 && y % zoom == 0) {
      std::fill(row, row + limitW, color);
      continue;
    }
    for (int x = zoom; x < limitW; x += zoom) row[x] = color;
  }
}

bool PAINT_Composite(uint32_t* comp, int w, int h) {
  if (!SIM_GetLayer(0)->header) return false;
  int count = SIM_GetLayerCount();
  if (count < 1) return false;
  Blend b[SIM_MAX_LAYERS];
  LoadBlend(b, count);
  int alphaMode = SIM_AlphaMode();
  uint32_t bk = Background();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) comp[size_t(y) * size_t(w) + size_t(x)] = ColorAt(b, x, y, count - 1, alphaMode, bk);
  return true;
}

uint32_t PAINT_CompositeColor(int x, int y, int layer) {
  if (layer >= SIM_MAX_LAYERS) layer = SIM_MAX_LAYERS - 1;
  Blend b[SIM_MAX_LAYERS];
  LoadBlend(b, layer + 1);
  return ColorAt(b, x, y, layer, SIM_AlphaMode(), Background());
}

bool PAINT_CopyDib(int layer, bool virt, const uint32_t* comp, int compW, int compH, std::vector<uint8_t>* out) {
  bool composite = layer < 0;
  int src = composite ? 0 : layer;
  const SIM_LAYER* t = SIM_GetLayer(src);
  if (!SIM_IsValid() || !t || !t->header) return false;
  PAINT_AREA a = PAINT_ShownArea(src, virt && !composite);
  int bits = t->bitsPerPixel <= 8 ? 8 : t->bitsPerPixel <= 16 ? 16 : 24;
  int entries = t->bitsPerPixel <= 8 ? 1 << t->bitsPerPixel : 0;
  size_t stride = (size_t(a.w) * size_t(bits / 8) + 3) & ~size_t(3);
  out->assign(40 + 4 * size_t(entries) + stride * size_t(a.h), 0);
  uint8_t* p = out->data();
  Put32(p, 0, 40);
  Put32(p, 4, uint32_t(a.w));
  Put32(p, 8, uint32_t(a.h));
  Put16(p, 12, 1);
  Put16(p, 14, uint16_t(bits));
  Put32(p, 32, uint32_t(entries));
  for (int i = 0; i < entries; ++i) {
    std::memcpy(p + 40 + 4 * i, t->header + SIM_PALETTE + 4 * i, 3);
    p[40 + 4 * i + 3] = 0;
  }
  uint8_t* rows = p + 40 + 4 * size_t(entries);
  for (int y = 0; y < a.h; ++y) {
    uint8_t* r = rows + size_t(a.h - 1 - y) * stride;
    for (int x = 0; x < a.w; ++x) {
      long vx = long(a.x) + x, vy = long(a.y) + y;
      bool inLayer = vx >= 0 && vy >= 0 && vx < t->vxSize && vy < t->vySize;
      const uint8_t* pix = inLayer ? t->pixels + size_t(vy) * t->stride : nullptr;
      if (bits == 8) {
        r[x] = pix ? pix[vx] : 0;
        continue;
      }
      uint32_t w = 0;
      if (composite) {
        if (comp && x < compW && y < compH) w = comp[size_t(y) * size_t(compW) + size_t(x)];
      } else if (pix) {
        w = Load32(pix + 4 * size_t(vx));
      }
      uint32_t b8 = w & 255, g8 = w >> 8 & 255, r8 = w >> 16 & 255;
      if (bits == 16) {
        auto c5 = [](uint32_t c) { return (c * 31 + 127) / 255; };
        Put16(r, 2 * size_t(x), uint16_t(c5(r8) << 10 | c5(g8) << 5 | c5(b8)));
      } else {
        r[3 * x] = uint8_t(b8), r[3 * x + 1] = uint8_t(g8), r[3 * x + 2] = uint8_t(r8);
      }
    }
  }
  return true;
}

void PAINT_ColorRamp(uint16_t out[16 * 32]) {
  for (int b = 0; b < 8; ++b) {
    bool on[3] = {(b & 1) != 0, (b & 2) != 0, (b & 4) != 0};  // red, green, blue
    for (int k = 0; k < 32; ++k) {
      uint16_t fade = 0, white = 0;
      const int shift[3] = {10, 5, 0};
      for (int c = 0; c < 3; ++c) {
        fade |= uint16_t((on[c] ? 31 - k : 0) << shift[c]);
        white |= uint16_t((on[c] ? 31 : k) << shift[c]);
      }
      out[(2 * b) * 32 + k] = fade;
      out[(2 * b + 1) * 32 + k] = white;
    }
  }
}
