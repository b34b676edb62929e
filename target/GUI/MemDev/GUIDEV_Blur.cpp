/*
 * GUIDEV_Blur: blurred copies of 32-bit memory devices (a box blur, LQ, and a weighted blur of
 * limited depth, HQ) and blending a 32-bit device towards one colour.
 *
 * LQ runs a horizontal pass into a temporary device and a vertical pass into the result, each
 * with running sums, so its cost per pixel does not depend on the radius; only the ends of a
 * row clamp their indices. Up to radius 128 the four byte sums travel in two words of two
 * 16-bit lanes (bytes 0 and 2, bytes 1 and 3), the mean comes from a table of sum / n, and the
 * horizontal pass keeps its result split in lanes in a temporary buffer (8 bytes per pixel) for
 * the vertical pass; beyond, four sums, a multiplication by a scaled reciprocal that is exact
 * for every sum that can occur, and a temporary device.
 *
 * HQ gathers, for every pixel, the weighted sum of the square around it. The weight depends on
 * the ring (Chebyshev distance) only, so the sum is a weighted sum of nested boxes,
 * sum over k of (w(k) - w(k + 1)) times the box of radius k, each box read from summed-area
 * tables of the three colour bytes; weights and sums are 32-bit.
 */
#include "GUIDEV_Blur.h"

namespace {

/* ---- Memory ---- */

void *Get(U32 NumBytes) { return NumBytes ? GUI_ALLOC_GetFixedBlock(NumBytes) : nullptr; }

struct SOURCE {
  const U32 *pData;
  int xSize, ySize, xPos, yPos;
};

bool Open(GUI_MEMDEV_Handle hMem, SOURCE *s) {
  if (!hMem || GUI_MEMDEV_GetBitsPerPixel(hMem) != 32) {
    return false;
  }
  s->pData = (const U32 *)GUI_MEMDEV_GetDataPtr(hMem);
  s->xSize = GUI_MEMDEV_GetXSize(hMem);
  s->ySize = GUI_MEMDEV_GetYSize(hMem);
  s->xPos = GUI_MEMDEV_GetXPos(hMem);
  s->yPos = GUI_MEMDEV_GetYPos(hMem);
  return s->pData != nullptr;
}

/* ---- LQ: sums of the four bytes ---- */

/* Two 16-bit lanes per word: bytes 0 and 2 in Even, 1 and 3 in Odd. Each lane holds at most
 * 255 * (2 * 128 + 1) = 65535. */
struct LANES {
  struct SUM {
    U32 Even, Odd;
  };
  const U8 *pTable;  /* sum / n for every sum 0 ... 255 n */
  static inline void Add(SUM *s, U32 p) {
    s->Even += p & 0x00FF00FFu;
    s->Odd += (p >> 8) & 0x00FF00FFu;
  }
  static inline void Step(SUM *s, U32 In, U32 Out) {
    s->Even += (In & 0x00FF00FFu) - (Out & 0x00FF00FFu);
    s->Odd += ((In >> 8) & 0x00FF00FFu) - ((Out >> 8) & 0x00FF00FFu);
  }
  static inline void Scale(SUM *s, U32 p, U32 k) {
    s->Even = (p & 0x00FF00FFu) * k;
    s->Odd = ((p >> 8) & 0x00FF00FFu) * k;
  }
  inline U32 Mean(const SUM &s) const {
    const U8 *t = pTable;
    return (U32)t[s.Even & 0xFFFF] | ((U32)t[s.Odd & 0xFFFF] << 8) | ((U32)t[s.Even >> 16] << 16) |
           ((U32)t[s.Odd >> 16] << 24);
  }
  /* The mean kept split in lanes (Even word, then Odd word), for the vertical pass. */
  inline void MeanSplit(const SUM &s, U32 *p) const {
    const U8 *t = pTable;
    p[0] = (U32)t[s.Even & 0xFFFF] | ((U32)t[s.Even >> 16] << 16);
    p[1] = (U32)t[s.Odd & 0xFFFF] | ((U32)t[s.Odd >> 16] << 16);
  }
};

/* Four 32-bit sums; the mean is (sum * Mul) >> (32 + Shift), exact for sums up to 255 n. */
struct WIDE {
  struct SUM {
    U32 c[4];
  };
  U32 Mul;
  int Shift;
  static inline void Add(SUM *s, U32 p) {
    for (int i = 0; i < 4; i++) s->c[i] += (p >> (8 * i)) & 0xFF;
  }
  static inline void Step(SUM *s, U32 In, U32 Out) {
    for (int i = 0; i < 4; i++) s->c[i] += ((In >> (8 * i)) & 0xFF) - ((Out >> (8 * i)) & 0xFF);
  }
  static inline void Scale(SUM *s, U32 p, U32 k) {
    for (int i = 0; i < 4; i++) s->c[i] = ((p >> (8 * i)) & 0xFF) * k;
  }
  inline U32 Mean(const SUM &s) const {
    U32 r = 0;
    for (int i = 0; i < 4; i++) {
      r |= ((U32)(((unsigned long long)s.c[i] * Mul) >> 32) >> Shift) << (8 * i);
    }
    return r;
  }
};

/* One row of w pixels: the window of pixel x is x - r ... x + r, indices clamped. The pixels
 * entering and leaving the window are read directly; only the first and last r + 1 positions
 * clamp. */
template <class T>
inline void BlurRow(const T &Div, const U32 *p, int w, int r, U32 *pDst) {
  typename T::SUM s;
  T::Scale(&s, p[0], (U32)r);
  for (int i = 0; i <= r; i++) T::Add(&s, p[i < w ? i : w - 1]);
  /* x < xA: the leaving pixel clamps to 0; x >= xB: the entering one clamps to w - 1. */
  int xA = r + 1 < w ? r + 1 : w, xB = w - r - 2 > xA ? w - r - 2 : xA;
  int x = 0;
  for (; x < xA; x++) {
    pDst[x] = Div.Mean(s);
    T::Step(&s, p[x + r + 1 < w ? x + r + 1 : w - 1], p[0]);
  }
  const U32 *pIn = p + r + 1, *pOut = p - r;
  for (; x < xB; x++) {
    pDst[x] = Div.Mean(s);
    T::Step(&s, pIn[x], pOut[x]);
  }
  for (; x < w; x++) {
    pDst[x] = Div.Mean(s);
    T::Step(&s, p[w - 1], p[x - r > 0 ? x - r : 0]);
  }
}

/* The vertical pass over whole rows with one sum per column. */
template <class T>
void BlurColumns(const T &Div, const U32 *pSrc, int w, int h, int r, typename T::SUM *pCol,
                 U32 *pDst) {
  for (int x = 0; x < w; x++) {
    T::Scale(&pCol[x], pSrc[x], (U32)r);  /* r copies of row 0 */
  }
  for (int y = 0; y <= r; y++) {
    const U32 *pRow = pSrc + (size_t)(y < h ? y : h - 1) * w;
    for (int x = 0; x < w; x++) T::Add(&pCol[x], pRow[x]);
  }
  for (int y = 0; y < h; y++) {
    U32 *pOutRow = pDst + (size_t)y * w;
    int yIn = y + r + 1, yOut = y - r;
    const U32 *pIn = pSrc + (size_t)(yIn < h ? yIn : h - 1) * w;
    const U32 *pOut = pSrc + (size_t)(yOut > 0 ? yOut : 0) * w;
    for (int x = 0; x < w; x++) {
      pOutRow[x] = Div.Mean(pCol[x]);
      T::Step(&pCol[x], pIn[x], pOut[x]);
    }
  }
}

/* With lanes the horizontal pass leaves its means split (two words per pixel), so that the
 * vertical pass adds and subtracts them without splitting. */
void BlurRowSplit(const LANES &Div, const U32 *p, int w, int r, U32 *pDst) {
  LANES::SUM s;
  LANES::Scale(&s, p[0], (U32)r);
  for (int i = 0; i <= r; i++) LANES::Add(&s, p[i < w ? i : w - 1]);
  int xA = r + 1 < w ? r + 1 : w, xB = w - r - 2 > xA ? w - r - 2 : xA;
  int x = 0;
  for (; x < xA; x++) {
    Div.MeanSplit(s, pDst + 2 * x);
    LANES::Step(&s, p[x + r + 1 < w ? x + r + 1 : w - 1], p[0]);
  }
  const U32 *pIn = p + r + 1, *pOut = p - r;
  for (; x < xB; x++) {
    Div.MeanSplit(s, pDst + 2 * x);
    LANES::Step(&s, pIn[x], pOut[x]);
  }
  for (; x < w; x++) {
    Div.MeanSplit(s, pDst + 2 * x);
    LANES::Step(&s, p[w - 1], p[x - r > 0 ? x - r : 0]);
  }
}

void BlurColumnsSplit(const LANES &Div, const U32 *pSrc, int w, int h, int r, LANES::SUM *pCol,
                      U32 *pDst) {
  const size_t Line = 2 * (size_t)w;
  for (int x = 0; x < w; x++) {
    pCol[x].Even = pSrc[2 * x] * (U32)r;
    pCol[x].Odd = pSrc[2 * x + 1] * (U32)r;
  }
  for (int y = 0; y <= r; y++) {
    const U32 *pRow = pSrc + (size_t)(y < h ? y : h - 1) * Line;
    for (int x = 0; x < w; x++) {
      pCol[x].Even += pRow[2 * x];
      pCol[x].Odd += pRow[2 * x + 1];
    }
  }
  for (int y = 0; y < h; y++) {
    U32 *pOutRow = pDst + (size_t)y * w;
    int yIn = y + r + 1, yOut = y - r;
    const U32 *pIn = pSrc + (size_t)(yIn < h ? yIn : h - 1) * Line;
    const U32 *pOut = pSrc + (size_t)(yOut > 0 ? yOut : 0) * Line;
    LANES::SUM *pC = pCol;
    for (int x = 0; x < w; x++, pC++, pIn += 2, pOut += 2) {
      pOutRow[x] = Div.Mean(*pC);
      pC->Even += pIn[0] - pOut[0];
      pC->Odd += pIn[1] - pOut[1];
    }
  }
}

bool BlurLQSplit(const LANES &Div, const SOURCE &s, int r, U32 *pDst) {
  int w = s.xSize, h = s.ySize;
  LANES::SUM *pCol = (LANES::SUM *)Get((U32)w * (U32)sizeof(LANES::SUM));
  U32 *pTmp = (U32 *)Get((U32)w * (U32)h * 8);
  bool Ok = pCol && pTmp;
  if (Ok) {
    for (int y = 0; y < h; y++) {
      BlurRowSplit(Div, s.pData + (size_t)y * w, w, r, pTmp + (size_t)y * 2 * w);
    }
    BlurColumnsSplit(Div, pTmp, w, h, r, pCol, pDst);
  }
  GUI_ALLOC_FreeFixedBlock(pTmp);
  GUI_ALLOC_FreeFixedBlock(pCol);
  return Ok;
}

template <class T>
bool BlurLQ(const T &Div, const SOURCE &s, int r, U32 *pTmp, U32 *pDst) {
  int w = s.xSize, h = s.ySize;
  typename T::SUM *pCol = (typename T::SUM *)Get((U32)w * (U32)sizeof(typename T::SUM));
  if (!pCol) {
    return false;
  }
  for (int y = 0; y < h; y++) {
    BlurRow(Div, s.pData + (size_t)y * w, w, r, pTmp + (size_t)y * w);
  }
  BlurColumns(Div, pTmp, w, h, r, pCol, pDst);
  GUI_ALLOC_FreeFixedBlock(pCol);
  return true;
}

const int kMaxDepthLQ = 0xFFFF;
const int kMaxLaneDepth = 128;

GUI_MEMDEV_Handle CreateLQ(GUI_MEMDEV_Handle hMem, int Depth) {
  SOURCE s;
  if (Depth < 0 || Depth > kMaxDepthLQ || !Open(hMem, &s)) {
    return 0;
  }
  GUI_MEMDEV_Handle hDst = GUI_MEMDEV__GetEmptyCopy32(hMem, nullptr, nullptr, nullptr, nullptr);
  if (!hDst) {
    return 0;
  }
  U32 *pDst = (U32 *)GUI_MEMDEV_GetDataPtr(hDst);
  size_t NumBytes = (size_t)s.xSize * s.ySize * 4;
  if (Depth == 0) {
    GUI__pfMemcpy(pDst, s.pData, NumBytes);
    return hDst;
  }
  bool Ok;
  U32 n = 2 * (U32)Depth + 1;
  if (Depth <= kMaxLaneDepth) {
    U8 *pTable = (U8 *)Get(255 * n + 1);
    Ok = pTable != nullptr;
    if (Ok) {
      /* pTable[v] = v / n, built by counting. */
      U32 q = 0, k = 0;
      for (U32 v = 0; v <= 255 * n; v++) {
        pTable[v] = (U8)q;
        if (++k == n) {
          k = 0;
          q++;
        }
      }
      LANES Div;
      Div.pTable = pTable;
      Ok = BlurLQSplit(Div, s, Depth, pDst);
    }
    GUI_ALLOC_FreeFixedBlock(pTable);
  } else {
    GUI_MEMDEV_Handle hTmp = GUI_MEMDEV__GetEmptyCopy32(hMem, nullptr, nullptr, nullptr, nullptr);
    Ok = hTmp != 0;
    if (Ok) {
      /* Mul = ceil(2^(32 + Shift) / n) with 255 n^2 <= 2^(32 + Shift): then
       * (v * Mul) >> (32 + Shift) = v / n for every v <= 255 n. */
      WIDE Div;
      Div.Shift = 0;
      while (255ull * n * n > (1ull << (32 + Div.Shift))) Div.Shift++;
      Div.Mul = (U32)(((1ull << (32 + Div.Shift)) + n - 1) / n);
      Ok = BlurLQ(Div, s, Depth, (U32 *)GUI_MEMDEV_GetDataPtr(hTmp), pDst);
    }
    GUI_MEMDEV_Delete(hTmp);
  }
  if (!Ok) {
    GUI_MEMDEV_Delete(hDst);
    return 0;
  }
  return hDst;
}

/* ---- HQ ---- */

const int kMaxDepthHQ = 10;
const int kMinSizeHQ = 20;

GUI_MEMDEV_Handle CreateHQ(GUI_MEMDEV_Handle hMem, int Depth) {
  SOURCE s;
  if (Depth < 1 || Depth > kMaxDepthHQ || !Open(hMem, &s) || s.xSize < kMinSizeHQ || s.ySize < kMinSizeHQ) {
    return 0;
  }
  const int n = Depth + 1, w = s.xSize, h = s.ySize;
  /* Ring weights, 32-bit: the centre 8192 n (65536 from n = 8 on) and the first ring
   * 65536 (n - 1) / 8 exceed 16 bits. aCoef[k] = aWeight[k] - aWeight[k + 1] >= 0. */
  U32 aWeight[kMaxDepthHQ + 2], aCoef[kMaxDepthHQ + 1];
  aWeight[0] = 8192u * (U32)n;
  for (int k = 1; k < n; k++) aWeight[k] = (U32)(65536u * (U32)(n - k) / (8u * (U32)k));
  aWeight[n] = 0;
  for (int k = 0; k < n; k++) aCoef[k] = aWeight[k] - aWeight[k + 1];
  GUI_MEMDEV_Handle hDst = GUI_MEMDEV__GetEmptyCopy32(hMem, nullptr, nullptr, nullptr, nullptr);
  if (!hDst) {
    return 0;
  }
  /* Summed-area tables of red, green, blue: (w + 1) x (h + 1), entry (x, y) the sum of the
   * pixels left of x and above y, modulo 2^32: a box sum taken as a difference of four entries
   * is exact as long as the box itself sums below 2^32, which it does. */
  const int W1 = w + 1;
  U32 NumEntries = (U32)W1 * (U32)(h + 1);
  U32 *pSat = (U32 *)Get(NumEntries * 3 * 4);
  if (!pSat) {
    GUI_MEMDEV_Delete(hDst);
    return 0;
  }
  U32 *apSat[3] = {pSat, pSat + NumEntries, pSat + 2 * NumEntries};
  for (int c = 0; c < 3; c++) {
    U32 *t = apSat[c];
    for (int x = 0; x <= w; x++) t[x] = 0;
    for (int y = 0; y < h; y++) {
      const U32 *pRow = s.pData + (size_t)y * w;
      U32 *pT = t + (size_t)(y + 1) * W1, *pAbove = t + (size_t)y * W1;
      U32 Run = 0;
      pT[0] = 0;
      for (int x = 0; x < w; x++) {
        Run += (pRow[x] >> (16 - 8 * c)) & 0xFF;
        pT[x + 1] = pAbove[x + 1] + Run;
      }
    }
  }
  U32 *pDst = (U32 *)GUI_MEMDEV_GetDataPtr(hDst);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      U32 Sum[3] = {0, 0, 0}, Weight = 0;
      for (int k = 0; k < n; k++) {
        int x0 = x - k < 0 ? 0 : x - k, x1 = x + k + 1 > w ? w : x + k + 1;
        int y0 = y - k < 0 ? 0 : y - k, y1 = y + k + 1 > h ? h : y + k + 1;
        size_t i00 = (size_t)y0 * W1 + x0, i01 = (size_t)y0 * W1 + x1;
        size_t i10 = (size_t)y1 * W1 + x0, i11 = (size_t)y1 * W1 + x1;
        for (int c = 0; c < 3; c++) {
          const U32 *t = apSat[c];
          Sum[c] += aCoef[k] * (t[i11] - t[i01] - t[i10] + t[i00]);
        }
        Weight += aCoef[k] * (U32)((x1 - x0) * (y1 - y0));
      }
      U32 r = Weight ? Sum[0] / Weight : 0, g = Weight ? Sum[1] / Weight : 0, b = Weight ? Sum[2] / Weight : 0;
      pDst[(size_t)y * w + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  GUI_ALLOC_FreeFixedBlock(pSat);
  return hDst;
}

GUI_MEMDEV_Handle (*s_pfBlur)(GUI_MEMDEV_Handle, int) = CreateLQ;

}  // namespace

extern "C" {

GUI_MEMDEV_Handle GUI_MEMDEV__GetEmptyCopy32(GUI_MEMDEV_Handle hMem, int *pxSize, int *pySize,
                                             int *pxPos, int *pyPos) {
  if (!hMem) {
    return 0;
  }
  int xSize = GUI_MEMDEV_GetXSize(hMem), ySize = GUI_MEMDEV_GetYSize(hMem);
  int xPos = GUI_MEMDEV_GetXPos(hMem), yPos = GUI_MEMDEV_GetYPos(hMem);
  if (pxSize) *pxSize = xSize;
  if (pySize) *pySize = ySize;
  if (pxPos) *pxPos = xPos;
  if (pyPos) *pyPos = yPos;
  return GUI_MEMDEV_CreateFixed(xPos, yPos, xSize, ySize, GUI_MEMDEV_NOTRANS, &GUI_MEMDEV_DEVICE_32,
                                &LCD_API_ColorConv_M888);
}

GUI_MEMDEV_Handle GUI_MEMDEV_CreateBlurredDevice32LQ(GUI_MEMDEV_Handle hMem, int Depth) {
  return CreateLQ(hMem, Depth);
}

GUI_MEMDEV_Handle GUI_MEMDEV_CreateBlurredDevice32HQ(GUI_MEMDEV_Handle hMem, int Depth) {
  return CreateHQ(hMem, Depth);
}

GUI_MEMDEV_Handle GUI_MEMDEV_CreateBlurredDevice32(GUI_MEMDEV_Handle hMem, int Depth) {
  return s_pfBlur(hMem, Depth);
}

void GUI_MEMDEV_SetBlurLQ(void) { s_pfBlur = CreateLQ; }
void GUI_MEMDEV_SetBlurHQ(void) { s_pfBlur = CreateHQ; }

int GUI_MEMDEV_BlendColor32(GUI_MEMDEV_Handle hMem, LCD_COLOR Color, U8 Intens) {
  SOURCE s;
  if (!Open(hMem, &s)) {
    return 1;
  }
  /* The colour in the pixel layout: 0xAARRGGBB, alpha = 255 - transparency. */
  LCD_COLOR c = LCD_API_ColorConv_M8888I.pfColor2Index(Color);
  U32 *p = (U32 *)s.pData;
  for (size_t i = 0, n = (size_t)s.xSize * s.ySize; i < n; i++) {
    p[i] = GUI__pfMixColors(c, p[i], Intens);
  }
  return 0;
}

}  // extern "C"
