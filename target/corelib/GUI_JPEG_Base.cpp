/*
 * GUI_JPEG_Base: the core's own JPEG decoder, used on the emulated board (no libjpeg there) and
 * compiled everywhere so that the host tests and fuzzes it. Contract in GUI_JPEG_Decode.h.
 *
 * Reads sequential Huffman-coded JPEG (baseline and extended, 8-bit samples), grey or three
 * components (YCbCr; RGB when an Adobe marker or the component ids say so), any sampling
 * factors 1-4 that divide the largest, interleaved or one component per scan, restart
 * intervals. Progressive, arithmetic-coded, lossless, 12-bit and four-component files are
 * refused. The output follows what libjpeg's default decode gives: an exact inverse DCT in
 * floating point (libjpeg's integer one is within a level of it), libjpeg's triangle filters
 * for 2:1 horizontal and vertical subsampling (plain replication for the other factors), its
 * fixed-point YCbCr conversion.
 *
 * Hostile data: every length is checked against the data before it is read, Huffman tables
 * are checked for over-full code spaces and more than 256 values, the entropy decoder stops at
 * the data's end (a symbol that would need bits past a marker is an error, as is a restart
 * marker out of sequence), coefficient indices are bounded, and memory is bounded by the
 * picture size (GUI_JPEG__MAX_PIXELS) before anything is allocated.
 */
#include "GUI_JPEG_Decode.h"

#include <stdlib.h>
#include <string.h>

namespace {

/* Zigzag position k -> natural (row-major) index in the 8 x 8 block. */
const U8 kNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

/* kCos[x * 8 + u] = C(u) / 2 * cos((2x + 1) u pi / 16), C(0) = 1 / sqrt(2), else 1. */
const float kCos[64] = {
    0.353553391f, 0.490392640f, 0.461939766f, 0.415734806f,
    0.353553391f, 0.277785117f, 0.191341716f, 0.097545161f,
    0.353553391f, 0.415734806f, 0.191341716f, -0.097545161f,
    -0.353553391f, -0.490392640f, -0.461939766f, -0.277785117f,
    0.353553391f, 0.277785117f, -0.191341716f, -0.490392640f,
    -0.353553391f, 0.097545161f, 0.461939766f, 0.415734806f,
    0.353553391f, 0.097545161f, -0.461939766f, -0.277785117f,
    0.353553391f, 0.415734806f, -0.191341716f, -0.490392640f,
    0.353553391f, -0.097545161f, -0.461939766f, 0.277785117f,
    0.353553391f, -0.415734806f, -0.191341716f, 0.490392640f,
    0.353553391f, -0.277785117f, -0.191341716f, 0.490392640f,
    -0.353553391f, -0.097545161f, 0.461939766f, -0.415734806f,
    0.353553391f, -0.415734806f, 0.191341716f, 0.097545161f,
    -0.353553391f, 0.490392640f, -0.461939766f, 0.277785117f,
    0.353553391f, -0.490392640f, 0.461939766f, -0.415734806f,
    0.353553391f, -0.277785117f, 0.191341716f, -0.097545161f,
};

/* Canonical Huffman table (JPEG's decoding procedure: per code length the largest code). */
struct HUFF {
  bool Defined;
  int aMaxCode[17];  /* largest code of each length, -1 when none */
  int aValPtr[17];   /* index in aVal of the first code of each length */
  int aMinCode[17];
  U8 aVal[256];
};

struct COMP {
  int Id, h, v, Tq;
  int Td, Ta;            /* tables of the current scan */
  int Pred;              /* DC predictor */
  int cw, ch;            /* samples of the component in the picture */
  int bw, bh;            /* blocks in the plane (whole MCUs) */
  U8 *pPlane;            /* bw * 8 x bh * 8 samples */
  bool Scanned;
};

struct BITS {
  const U8 *p, *pEnd;
  U32 Acc;
  int n;                 /* bits held in Acc */
  int Fake;              /* zero bits supplied past the data (at a marker or the end) */
  bool AtMarker;
  bool Bad;
};

struct DEC {
  const U8 *p, *pEnd;    /* marker parser */
  int xSize, ySize, NumComp, hMax, vMax, mcuX, mcuY;
  bool HaveFrame, Adobe, AdobeRgb, Jfif;
  int RestartInterval;
  U16 aaQuant[4][64];    /* natural order */
  bool aQuantDefined[4];
  HUFF aHuff[2][4];      /* [0] DC, [1] AC */
  COMP aComp[3];
};

/*********************************************************************
 *       Markers
 */
int _Read16(DEC *d, int *pv) {
  if (d->pEnd - d->p < 2) return 1;
  *pv = (d->p[0] << 8) | d->p[1];
  d->p += 2;
  return 0;
}

/* The payload of a marker segment: [*pp, *pp + *pn). */
int _Segment(DEC *d, const U8 **pp, int *pn) {
  int Len;
  if (_Read16(d, &Len) || Len < 2 || d->pEnd - d->p < Len - 2) return 1;
  *pp = d->p;
  *pn = Len - 2;
  d->p += Len - 2;
  return 0;
}

int _ReadDQT(DEC *d) {
  const U8 *p;
  int n;
  if (_Segment(d, &p, &n)) return 1;
  while (n > 0) {
    int Pq = p[0] >> 4, Tq = p[0] & 15;
    int Need = 1 + 64 * (Pq ? 2 : 1);
    if (Pq > 1 || Tq > 3 || n < Need) return 1;
    for (int k = 0; k < 64; k++) {
      d->aaQuant[Tq][kNatural[k]] = Pq ? (U16)((p[1 + 2 * k] << 8) | p[2 + 2 * k]) : p[1 + k];
    }
    d->aQuantDefined[Tq] = true;
    p += Need;
    n -= Need;
  }
  return 0;
}

int _ReadDHT(DEC *d) {
  const U8 *p;
  int n;
  if (_Segment(d, &p, &n)) return 1;
  while (n > 0) {
    if (n < 17) return 1;
    int Tc = p[0] >> 4, Th = p[0] & 15;
    if (Tc > 1 || Th > 3) return 1;
    HUFF *t = &d->aHuff[Tc][Th];
    int Total = 0;
    for (int l = 1; l <= 16; l++) Total += p[l];
    if (Total > 256 || n < 17 + Total) return 1;
    int Code = 0, k = 0;
    for (int l = 1; l <= 16; l++) {
      int Count = p[l];
      t->aValPtr[l] = k;
      t->aMinCode[l] = Code;
      Code += Count;
      k += Count;
      /* The codes of this length must fit it, the all-ones code excluded. */
      if (Count && Code >= (1 << l)) return 1;
      t->aMaxCode[l] = Count ? Code - 1 : -1;
      Code <<= 1;
    }
    memcpy(t->aVal, p + 17, (size_t)Total);
    t->Defined = true;
    p += 17 + Total;
    n -= 17 + Total;
  }
  return 0;
}

int _ReadDRI(DEC *d) {
  const U8 *p;
  int n;
  if (_Segment(d, &p, &n) || n != 2) return 1;
  d->RestartInterval = (p[0] << 8) | p[1];
  return 0;
}

int _ReadApp(DEC *d, int Marker) {
  const U8 *p;
  int n;
  if (_Segment(d, &p, &n)) return 1;
  if (Marker == 0xE0 && n >= 5 && !memcmp(p, "JFIF", 5)) d->Jfif = true;
  if (Marker == 0xEE && n >= 12 && !memcmp(p, "Adobe", 5)) {
    d->Adobe = true;
    d->AdobeRgb = p[11] == 0;
  }
  return 0;
}

int _ReadSOF(DEC *d) {
  const U8 *p;
  int n;
  if (d->HaveFrame || _Segment(d, &p, &n) || n < 6) return 1;
  int Precision = p[0];
  d->ySize = (p[1] << 8) | p[2];
  d->xSize = (p[3] << 8) | p[4];
  d->NumComp = p[5];
  if (Precision != 8 || d->xSize == 0 || d->ySize == 0 ||
      (d->NumComp != 1 && d->NumComp != 3) || n != 6 + 3 * d->NumComp ||
      (long long)d->xSize * d->ySize > GUI_JPEG__MAX_PIXELS) {
    return 1;
  }
  d->hMax = d->vMax = 1;
  for (int i = 0; i < d->NumComp; i++) {
    COMP *c = &d->aComp[i];
    c->Id = p[6 + 3 * i];
    c->h = p[7 + 3 * i] >> 4;
    c->v = p[7 + 3 * i] & 15;
    c->Tq = p[8 + 3 * i];
    if (c->h < 1 || c->h > 4 || c->v < 1 || c->v > 4 || c->Tq > 3) return 1;
    for (int j = 0; j < i; j++) {
      if (d->aComp[j].Id == c->Id) return 1;
    }
    d->hMax = c->h > d->hMax ? c->h : d->hMax;
    d->vMax = c->v > d->vMax ? c->v : d->vMax;
  }
  d->mcuX = (d->xSize + 8 * d->hMax - 1) / (8 * d->hMax);
  d->mcuY = (d->ySize + 8 * d->vMax - 1) / (8 * d->vMax);
  for (int i = 0; i < d->NumComp; i++) {
    COMP *c = &d->aComp[i];
    if (d->hMax % c->h || d->vMax % c->v) return 1;
    c->cw = (d->xSize * c->h + d->hMax - 1) / d->hMax;
    c->ch = (d->ySize * c->v + d->vMax - 1) / d->vMax;
    c->bw = d->mcuX * c->h;
    c->bh = d->mcuY * c->v;
  }
  d->HaveFrame = true;
  return 0;
}

/*********************************************************************
 *       Entropy-coded data
 */
void _Fill(BITS *b) {
  U32 c = 0;
  bool Real = false;
  if (!b->AtMarker && b->p < b->pEnd) {
    if (*b->p != 0xFF) {
      c = *b->p++;
      Real = true;
    } else if (b->pEnd - b->p >= 2 && b->p[1] == 0) {
      c = 0xFF;
      b->p += 2;
      Real = true;
    } else {
      b->AtMarker = true;  /* left at the marker (or the data's last byte) */
    }
  }
  if (!Real) b->Fake += 8;
  b->Acc = (b->Acc << 8) | c;
  b->n += 8;
}

/* k (1-16) bits, first bit highest. Using a bit that is not in the data marks the scan bad. */
int _Bits(BITS *b, int k) {
  while (b->n < k) _Fill(b);
  int v = (int)((b->Acc >> (b->n - k)) & ((1u << k) - 1));
  b->n -= k;
  if (b->Fake > b->n) b->Bad = true;
  return v;
}

int _Extend(int v, int s) { return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v; }

int _Symbol(BITS *b, const HUFF *t) {
  int Code = 0;
  for (int l = 1; l <= 16; l++) {
    Code = (Code << 1) | _Bits(b, 1);
    if (Code <= t->aMaxCode[l] && Code >= t->aMinCode[l]) {
      return t->aVal[t->aValPtr[l] + Code - t->aMinCode[l]];
    }
  }
  b->Bad = true;
  return 0;
}

U8 _Clamp(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return (U8)(int)v;
}

/* One block: Huffman-decoded, dequantized, inverse-transformed into 8 x 8 samples at pOut. */
int _Block(DEC *d, BITS *b, COMP *c, U8 *pOut, int Stride) {
  int aCoef[64];
  memset(aCoef, 0, sizeof aCoef);
  int s = _Symbol(b, &d->aHuff[0][c->Td]);
  if (s > 11) return 1;
  c->Pred += s ? _Extend(_Bits(b, s), s) : 0;
  aCoef[0] = c->Pred;
  const HUFF *pAC = &d->aHuff[1][c->Ta];
  for (int k = 1; k < 64;) {
    int rs = _Symbol(b, pAC);
    int r = rs >> 4;
    s = rs & 15;
    if (s == 0) {
      if (r != 15) break;  /* end of block */
      k += 16;
      continue;
    }
    k += r;
    if (k > 63) return 1;
    aCoef[kNatural[k]] = _Extend(_Bits(b, s), s);
    k++;
  }
  if (b->Bad) return 1;
  const U16 *q = d->aaQuant[c->Tq];
  float aF[64], aT[64];
  for (int i = 0; i < 64; i++) {
    int v = aCoef[i] < -32768 ? -32768 : aCoef[i] > 32767 ? 32767 : aCoef[i];
    aF[i] = (float)v * (float)q[i];
  }
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 8; x++) {
      float Sum = 0.0f;
      for (int u = 0; u < 8; u++) Sum += kCos[x * 8 + u] * aF[y * 8 + u];
      aT[y * 8 + x] = Sum;
    }
  }
  for (int x = 0; x < 8; x++) {
    for (int y = 0; y < 8; y++) {
      float Sum = 0.0f;
      for (int v = 0; v < 8; v++) Sum += kCos[y * 8 + v] * aT[v * 8 + x];
      pOut[y * Stride + x] = _Clamp(Sum + 128.5f);
    }
  }
  return 0;
}

int _Restart(DEC *d, BITS *b, int Expected) {
  const U8 *p = b->p;
  while (d->pEnd - p >= 2 && p[0] == 0xFF && p[1] == 0xFF) p++;  /* fill bytes */
  if (d->pEnd - p < 2 || p[0] != 0xFF || p[1] != 0xD0 + Expected) return 1;
  b->p = p + 2;
  b->Acc = 0;
  b->n = b->Fake = 0;
  b->AtMarker = false;
  return 0;
}

int _ReadSOS(DEC *d) {
  const U8 *p;
  int n;
  COMP *apScan[3];
  if (!d->HaveFrame || _Segment(d, &p, &n) || n < 1) return 1;
  int Ns = p[0];
  if (Ns < 1 || Ns > d->NumComp || n != 4 + 2 * Ns) return 1;
  int Blocks = 0;
  for (int i = 0; i < Ns; i++) {
    COMP *c = NULL;
    for (int j = 0; j < d->NumComp; j++) {
      if (d->aComp[j].Id == p[1 + 2 * i]) c = &d->aComp[j];
    }
    for (int j = 0; j < i; j++) {
      if (apScan[j] == c) return 1;
    }
    if (!c) return 1;
    c->Td = p[2 + 2 * i] >> 4;
    c->Ta = p[2 + 2 * i] & 15;
    if (c->Td > 3 || c->Ta > 3 || !d->aHuff[0][c->Td].Defined || !d->aHuff[1][c->Ta].Defined ||
        !d->aQuantDefined[c->Tq]) {
      return 1;
    }
    c->Pred = 0;
    c->Scanned = true;
    Blocks += c->h * c->v;
    apScan[i] = c;
  }
  /* Sequential scans only: the whole spectrum, no successive approximation. */
  if (p[1 + 2 * Ns] != 0 || p[2 + 2 * Ns] != 63 || p[3 + 2 * Ns] != 0) return 1;
  if (Ns > 1 && Blocks > 10) return 1;
  BITS b;
  memset(&b, 0, sizeof b);
  b.p = d->p;
  b.pEnd = d->pEnd;
  int mx = d->mcuX, my = d->mcuY;
  if (Ns == 1) {
    mx = (apScan[0]->cw + 7) / 8;
    my = (apScan[0]->ch + 7) / 8;
  }
  long Total = (long)mx * my;
  int Next = 0;
  for (long m = 0; m < Total; m++) {
    if (d->RestartInterval && m && m % d->RestartInterval == 0) {
      if (_Restart(d, &b, Next)) return 1;
      Next = (Next + 1) & 7;
      for (int i = 0; i < Ns; i++) apScan[i]->Pred = 0;
    }
    int x = (int)(m % mx), y = (int)(m / mx);
    for (int i = 0; i < Ns; i++) {
      COMP *c = apScan[i];
      int Stride = c->bw * 8;
      int hn = Ns == 1 ? 1 : c->h, vn = Ns == 1 ? 1 : c->v;
      for (int v = 0; v < vn; v++) {
        for (int h = 0; h < hn; h++) {
          int bx = x * hn + h, by = y * vn + v;
          if (_Block(d, &b, c, c->pPlane + (size_t)by * 8 * Stride + (size_t)bx * 8, Stride)) {
            return 1;
          }
        }
      }
    }
  }
  d->p = b.p;  /* at the marker after the scan */
  return 0;
}

/*********************************************************************
 *       Output
 */
int _Min(int a, int b) { return a < b ? a : b; }
int _Max(int a, int b) { return a > b ? a : b; }

/* Sample of component c at picture position (x, y), upsampled as libjpeg does by default. */
int _Sample(const COMP *c, int hs, int vs, int x, int y) {
  const U8 *P = c->pPlane;
  int S = c->bw * 8;
  if (hs == 1 && vs == 1) return P[(size_t)y * S + x];
  bool Fancy = c->cw > 2;
  if (hs == 2 && vs == 1 && Fancy) {
    int i = x >> 1, j = x & 1 ? _Min(i + 1, c->cw - 1) : _Max(i - 1, 0);
    const U8 *r = P + (size_t)y * S;
    return (3 * r[i] + r[j] + (x & 1 ? 2 : 1)) >> 2;
  }
  if (hs == 1 && vs == 2) {
    int i = y >> 1, j = y & 1 ? _Min(i + 1, c->ch - 1) : _Max(i - 1, 0);
    return (3 * P[(size_t)i * S + x] + P[(size_t)j * S + x] + (y & 1 ? 2 : 1)) >> 2;
  }
  if (hs == 2 && vs == 2 && Fancy) {
    int i = x >> 1, j = x & 1 ? _Min(i + 1, c->cw - 1) : _Max(i - 1, 0);
    int r0 = y >> 1, r1 = y & 1 ? _Min(r0 + 1, c->ch - 1) : _Max(r0 - 1, 0);
    const U8 *p0 = P + (size_t)r0 * S, *p1 = P + (size_t)r1 * S;
    int This = 3 * p0[i] + p1[i], Near = 3 * p0[j] + p1[j];
    return (3 * This + Near + (x & 1 ? 7 : 8)) >> 4;
  }
  return P[(size_t)(y / vs) * S + x / hs];
}

U8 _Byte(int v) { return (U8)(v < 0 ? 0 : v > 255 ? 255 : v); }

void _Convert(const DEC *d, U8 *pRGB) {
  bool Rgb = false;
  if (d->NumComp == 3 && !d->Jfif) {
    if (d->Adobe) {
      Rgb = d->AdobeRgb;
    } else {
      Rgb = d->aComp[0].Id == 'R' && d->aComp[1].Id == 'G' && d->aComp[2].Id == 'B';
    }
  }
  int ahs[3], avs[3];
  for (int i = 0; i < d->NumComp; i++) {
    ahs[i] = d->hMax / d->aComp[i].h;
    avs[i] = d->vMax / d->aComp[i].v;
  }
  for (int y = 0; y < d->ySize; y++) {
    for (int x = 0; x < d->xSize; x++, pRGB += 3) {
      int Y = _Sample(&d->aComp[0], ahs[0], avs[0], x, y);
      if (d->NumComp == 1) {
        pRGB[0] = pRGB[1] = pRGB[2] = (U8)Y;
        continue;
      }
      int Cb = _Sample(&d->aComp[1], ahs[1], avs[1], x, y);
      int Cr = _Sample(&d->aComp[2], ahs[2], avs[2], x, y);
      if (Rgb) {
        pRGB[0] = (U8)Y;
        pRGB[1] = (U8)Cb;
        pRGB[2] = (U8)Cr;
        continue;
      }
      /* libjpeg's fixed point, 16 fraction bits: 1.402, 0.34414, 0.71414, 1.772. */
      Cb -= 128;
      Cr -= 128;
      pRGB[0] = _Byte(Y + ((91881 * Cr + 32768) >> 16));
      pRGB[1] = _Byte(Y + ((-22554 * Cb - 46802 * Cr + 32768) >> 16));
      pRGB[2] = _Byte(Y + ((116130 * Cb + 32768) >> 16));
    }
  }
}

void _Free(DEC *d) {
  for (int i = 0; i < 3; i++) free(d->aComp[i].pPlane);
  free(d);
}

int _AllocPlanes(DEC *d) {
  long Total = 0;
  for (int i = 0; i < d->NumComp; i++) Total += (long)d->aComp[i].bw * d->aComp[i].bh * 64;
  if (Total > 5 * GUI_JPEG__MAX_PIXELS) return 1;  /* long thin pictures pad a lot */
  for (int i = 0; i < d->NumComp; i++) {
    COMP *c = &d->aComp[i];
    c->pPlane = (U8 *)calloc((size_t)c->bw * c->bh, 64);
    if (!c->pPlane) return 1;
  }
  return 0;
}

/* Reads the markers; without ppRGB stops at the frame header. */
int _Run(const U8 *pData, int DataSize, U8 **ppRGB, int *pxSize, int *pySize) {
  if (!pData || DataSize < 4 || pData[0] != 0xFF || pData[1] != 0xD8) return 1;
  DEC *d = (DEC *)calloc(1, sizeof(DEC));
  if (!d) return 1;
  d->p = pData + 2;
  d->pEnd = pData + DataSize;
  int r = 1;
  for (;;) {
    if (d->p >= d->pEnd || *d->p != 0xFF) break;
    while (d->p < d->pEnd && *d->p == 0xFF) d->p++;  /* fill bytes */
    if (d->p >= d->pEnd) break;
    int m = *d->p++;
    int Bad = 0;
    if (m == 0xC0 || m == 0xC1) {
      Bad = _ReadSOF(d);
      if (!Bad && !ppRGB) {
        *pxSize = d->xSize;
        *pySize = d->ySize;
        r = 0;
        break;
      }
      Bad = Bad || _AllocPlanes(d);
    } else if (m == 0xC4) {
      Bad = _ReadDHT(d);
    } else if (m == 0xDB) {
      Bad = _ReadDQT(d);
    } else if (m == 0xDD) {
      Bad = _ReadDRI(d);
    } else if (m == 0xDA) {
      Bad = _ReadSOS(d);
    } else if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
      Bad = _ReadApp(d, m);
    } else if (m == 0xD9) {
      bool All = d->HaveFrame;
      for (int i = 0; i < d->NumComp; i++) All = All && d->aComp[i].Scanned;
      if (All) {
        U8 *pRGB = (U8 *)malloc((size_t)d->xSize * d->ySize * 3);
        if (pRGB) {
          _Convert(d, pRGB);
          *ppRGB = pRGB;
          *pxSize = d->xSize;
          *pySize = d->ySize;
          r = 0;
        }
      }
      break;
    } else {
      Bad = 1;  /* other frame types, markers out of place */
    }
    if (Bad) break;
  }
  _Free(d);
  return r;
}

}  // namespace

extern "C" {

int GUI_JPEG__BaseInfo(const U8 *pData, int DataSize, int *pxSize, int *pySize) {
  return _Run(pData, DataSize, NULL, pxSize, pySize);
}

int GUI_JPEG__BaseDecode(const U8 *pData, int DataSize, U8 **ppRGB, int *pxSize, int *pySize) {
  *ppRGB = NULL;
  return _Run(pData, DataSize, ppRGB, pxSize, pySize);
}

}  // extern "C"
