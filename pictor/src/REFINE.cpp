/*
 * REFINE: k-means refinement of a palette on a histogram of the image: its distinct colours
 * when there are at most REFINE_MAX_EXACT, else bins of 6 bits per channel. Each bin holds
 * the exact sums of its pixels, so a bin stands for its pixels by their mean; the assignment
 * of a bin to its nearest entry is the one step that sees only the mean. Rounds stop when
 * the histogram error no longer falls by REFINE_MIN_GAIN; an entry that loses every bin moves
 * to the bin that contributes most to the error. Between runs of rounds, swaps leave local
 * minima: the entry that is cheapest to lose moves to the costliest colour. The final palette
 * is compared with the starting one over the real pixels.
 */
#include "REFINE.h"

#include "PROGRESS.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifndef REFINE_MAX_ROUNDS
#define REFINE_MAX_ROUNDS 40
#endif
#ifndef REFINE_MAX_SWAPS
#define REFINE_MAX_SWAPS 64
#endif
#ifndef REFINE_MAX_FAILS
#define REFINE_MAX_FAILS 12
#endif
#ifndef REFINE_SWAP_ROUNDS
#define REFINE_SWAP_ROUNDS 6
#endif
#ifndef REFINE_SWAP_ENTRIES
#define REFINE_SWAP_ENTRIES 2048
#endif
#ifndef REFINE_MAX_EXACT
#define REFINE_MAX_EXACT 131072
#endif
#ifndef REFINE_MIN_GAIN
#define REFINE_MIN_GAIN 0.0001
#endif

namespace {

/* Thrown from the rounds when the progress is cancelled; caught by REFINE_Palette. */
struct CANCELLED {};

/* The part of the whole work (in per mille) that a stage covers; the count never goes back
   when a stage runs its rounds more than once. */
struct STAGE {
  uint64_t First = 0, Span = 0, Reached = 0;
  void Step(double Done) {
    Reached = std::max(Reached, First + uint64_t(std::clamp(Done, 0.0, 1.0) * double(Span)));
    if (!PROGRESS_Step(Reached)) throw CANCELLED{};
  }
};
STAGE _Stage;

struct BIN {
  uint64_t r, g, b;
  uint32_t n;
};

struct ENTRY {  /* one occupied bin: its mean colour and weight */
  float r, g, b;
  uint32_t n;
  COLOR c;      /* the mean rounded, for the palette search */
};

inline bool _IsTransparent(COLOR c) { return c > 0xFEFFFFFFu; }

inline COLOR _PixelColor(const IMAGE_DATA* pImage, const uint8_t* pRow, int x) {
  if (pImage->NumColors) return IMAGE_GetPalEntry(pImage, pRow[x]);
  const uint8_t* q = pRow + 4 * size_t(x);
  return uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
}

inline uint32_t _Dist(COLOR a, COLOR b) {
  int dr = int(COLOR_R(a)) - int(COLOR_R(b)), dg = int(COLOR_G(a)) - int(COLOR_G(b));
  int db = int(COLOR_B(a)) - int(COLOR_B(b));
  return uint32_t(dr * dr + dg * dg + db * db);
}

inline uint8_t _Round(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

/* The assignment of every histogram entry to its nearest palette entry, and what follows. */
struct STATE {
  std::vector<uint16_t> aAssign;
  std::vector<double> aErr;      /* weighted squared error of each histogram entry */
  double aR[256], aG[256], aB[256], aN[256];
  double Err;
};

void _Assign(const std::vector<ENTRY>& aEntry, const PALETTE& Pal, STATE* p) {
  PAL_SEARCH Search;
  PAL_InitSearch(&Search, &Pal);
  p->aAssign.resize(aEntry.size(), 0);
  p->aErr.resize(aEntry.size());
  std::fill(p->aR, p->aR + 256, 0.0);
  std::fill(p->aG, p->aG + 256, 0.0);
  std::fill(p->aB, p->aB + 256, 0.0);
  std::fill(p->aN, p->aN + 256, 0.0);
  p->Err = 0;
  for (size_t i = 0; i < aEntry.size(); i++) {
    const ENTRY& e = aEntry[i];
    int k = PAL_SearchFrom(&Search, e.c, p->aAssign[i]);
    p->aAssign[i] = uint16_t(k);
    double dr = e.r - COLOR_R(Pal.aColor[k]), dg = e.g - COLOR_G(Pal.aColor[k]);
    double db = e.b - COLOR_B(Pal.aColor[k]);
    p->aErr[i] = (dr * dr + dg * dg + db * db) * e.n;
    p->Err += p->aErr[i];
    p->aR[k] += double(e.r) * e.n;
    p->aG[k] += double(e.g) * e.n;
    p->aB[k] += double(e.b) * e.n;
    p->aN[k] += e.n;
  }
}

/* Rounds of centroid update and reassignment while the error falls by REFINE_MIN_GAIN; *pPal
   and *pCur end as the best palette seen and its assignment. Entries without colours move to
   the colours that cost most, one each. */
void _Lloyd(const std::vector<ENTRY>& aEntry, PALETTE* pPal, STATE* pCur, STATE* pNext, int MaxRounds) {
  const uint32_t K = pPal->NumEntries;
  for (int Round = 0; Round < MaxRounds; Round++) {
    _Stage.Step(double(Round) / MaxRounds);
    PALETTE New = *pPal;
    std::vector<size_t> aWorst;
    for (uint32_t k = 0; k < K; k++) {
      if (pCur->aN[k] > 0) {
        New.aColor[k] = uint32_t(_Round(pCur->aB[k] / pCur->aN[k])) << 16 |
                        uint32_t(_Round(pCur->aG[k] / pCur->aN[k])) << 8 | _Round(pCur->aR[k] / pCur->aN[k]);
        continue;
      }
      if (aWorst.empty()) {
        aWorst.resize(aEntry.size());
        for (size_t i = 0; i < aWorst.size(); i++) aWorst[i] = i;
        size_t m = std::min<size_t>(aWorst.size(), K);
        std::partial_sort(aWorst.begin(), aWorst.begin() + long(m), aWorst.end(),
                          [&](size_t a, size_t b) { return pCur->aErr[a] > pCur->aErr[b]; });
        aWorst.resize(m);
        std::reverse(aWorst.begin(), aWorst.end());  /* taken from the back */
      }
      if (!aWorst.empty()) {
        New.aColor[k] = aEntry[aWorst.back()].c;
        aWorst.pop_back();
      }
    }
    pNext->aAssign = pCur->aAssign;
    _Assign(aEntry, New, pNext);
    bool Better = pNext->Err < pCur->Err;
    bool Enough = pNext->Err < pCur->Err * (1 - REFINE_MIN_GAIN);
    if (Better) {
      *pPal = New;
      std::swap(*pCur, *pNext);
    }
    if (!Enough) break;
  }
}

/* Rounds, then swaps, then rounds again, from the palette in *pPal (its assignment in *pCur).
   Returns the histogram error of the final palette. */
double _Optimise(const std::vector<ENTRY>& aEntry, PALETTE* pPal, STATE* pCur) {
  const uint32_t K = pPal->NumEntries;
  PALETTE& Pal = *pPal;
  STATE& Cur = *pCur;
  STATE Next;
  _Lloyd(aEntry, &Pal, &Cur, &Next, REFINE_MAX_ROUNDS);
  /* The swaps look at a coarser histogram when the image has many colours (bins of 4 bits per
     channel, each the weighted mean of its entries); the last rounds see the full one. */
  std::vector<ENTRY> aCoarse;
  if (aEntry.size() > REFINE_SWAP_ENTRIES) {
    std::vector<double> aSum(4096 * 4, 0.0);
    for (const ENTRY& e : aEntry) {
      size_t k = size_t(COLOR_R(e.c) >> 4) << 8 | size_t(COLOR_G(e.c) >> 4) << 4 | size_t(COLOR_B(e.c) >> 4);
      aSum[4 * k] += double(e.r) * e.n;
      aSum[4 * k + 1] += double(e.g) * e.n;
      aSum[4 * k + 2] += double(e.b) * e.n;
      aSum[4 * k + 3] += e.n;
    }
    for (size_t k = 0; k < 4096; k++) {
      double n = aSum[4 * k + 3];
      if (n <= 0) continue;
      ENTRY d;
      d.r = float(aSum[4 * k] / n);
      d.g = float(aSum[4 * k + 1] / n);
      d.b = float(aSum[4 * k + 2] / n);
      d.n = uint32_t(n);
      d.c = uint32_t(_Round(d.b)) << 16 | uint32_t(_Round(d.g)) << 8 | _Round(d.r);
      aCoarse.push_back(d);
    }
  }
  const std::vector<ENTRY>& aSwap = aCoarse.empty() ? aEntry : aCoarse;
  const PALETTE BeforeSwaps = Pal;
  const double ErrBeforeSwaps = Cur.Err;
  STATE SwapCur;
  if (aCoarse.empty()) {
    SwapCur = Cur;
  } else {
    SwapCur.aAssign.assign(aSwap.size(), 0);
    _Assign(aSwap, Pal, &SwapCur);
  }
  /* Swaps out of local minima: the entry whose loss would cost least moves to the colour that
     costs most, then a few rounds; kept when the error falls, else that entry is not tried
     again. */
  std::vector<bool> abTried(K, false), abTarget(aSwap.size(), false);
  for (int Try = 0, Fails = 0; Try < REFINE_MAX_SWAPS && Fails < REFINE_MAX_FAILS && K > 1; Try++) {
    _Stage.Step(double(Try) / REFINE_MAX_SWAPS);
    /* What losing each entry would cost: every colour it holds moves to its second nearest
       entry (found by plain search; small palettes) or, roughly, to the entry nearest to it. */
    double aLoss[256] = {};
    if (K <= 64) {
      for (size_t i = 0; i < aSwap.size(); i++) {
        const ENTRY& e = aSwap[i];
        uint32_t k1 = SwapCur.aAssign[i];
        double Second = -1;
        for (uint32_t j = 0; j < K; j++) {
          if (j == k1) continue;
          double dr = e.r - COLOR_R(Pal.aColor[j]), dg = e.g - COLOR_G(Pal.aColor[j]);
          double db = e.b - COLOR_B(Pal.aColor[j]);
          double d = (dr * dr + dg * dg + db * db) * e.n;
          if (Second < 0 || d < Second) Second = d;
        }
        aLoss[k1] += Second - SwapCur.aErr[i];
      }
    } else {
      for (uint32_t k = 0; k < K; k++) {
        uint32_t Nearest = UINT32_MAX;
        for (uint32_t j = 0; j < K; j++)
          if (j != k) Nearest = std::min(Nearest, _Dist(Pal.aColor[k], Pal.aColor[j]));
        aLoss[k] = SwapCur.aN[k] * double(Nearest);
      }
    }
    int kMin = -1;
    double Cheapest = 0;
    for (uint32_t k = 0; k < K; k++) {
      if (abTried[k]) continue;
      if (kMin < 0 || aLoss[k] < Cheapest) { kMin = int(k); Cheapest = aLoss[k]; }
    }
    if (kMin < 0) break;
    /* The target: the costliest colour of the entry that holds the most error. */
    double aSSE[256] = {};
    for (size_t i = 0; i < aSwap.size(); i++) aSSE[SwapCur.aAssign[i]] += SwapCur.aErr[i];
    int kSplit = int(std::max_element(aSSE, aSSE + K) - aSSE);
    size_t iMax = 0;
    double Worst = -1;
    for (size_t i = 0; i < aSwap.size(); i++) {
      if (SwapCur.aAssign[i] == kSplit && !abTarget[i] && SwapCur.aErr[i] > Worst) { Worst = SwapCur.aErr[i]; iMax = i; }
    }
    if (Worst <= 0) break;  /* nothing to win */
    PALETTE Trial = Pal;
    Trial.aColor[kMin] = aSwap[iMax].c;
    STATE TrialState, Spare;
    TrialState.aAssign = SwapCur.aAssign;
    _Assign(aSwap, Trial, &TrialState);
    _Lloyd(aSwap, &Trial, &TrialState, &Spare, REFINE_SWAP_ROUNDS);
    if (TrialState.Err < SwapCur.Err * (1 - REFINE_MIN_GAIN)) {
      Pal = Trial;
      SwapCur = std::move(TrialState);
      std::fill(abTried.begin(), abTried.end(), false);
      std::fill(abTarget.begin(), abTarget.end(), false);
      Fails = 0;
    } else {
      abTried[size_t(kMin)] = true;
      abTarget[iMax] = true;
      Fails++;
    }
  }
  if (!aCoarse.empty()) _Assign(aEntry, Pal, &Cur);
  _Lloyd(aEntry, &Pal, &Cur, &Next, REFINE_MAX_ROUNDS);
  if (Cur.Err > ErrBeforeSwaps) Pal = BeforeSwaps;  /* the coarse view misled the swaps */
  if (Cur.Err > ErrBeforeSwaps) return ErrBeforeSwaps;
  return Cur.Err;
}

/* A second start for the rounds: median cut of the histogram into K boxes, always splitting
   the box of the largest squared error along its widest channel at the weighted median. */
void _MedianCut(const std::vector<ENTRY>& aEntry, uint32_t K, PALETTE* pPal) {
  struct BOX { size_t First, Last; double Err; double Mean[3]; };
  std::vector<size_t> aIdx(aEntry.size());
  for (size_t i = 0; i < aIdx.size(); i++) aIdx[i] = i;
  auto Chan = [&](size_t i, int c) { return c == 0 ? aEntry[i].r : c == 1 ? aEntry[i].g : aEntry[i].b; };
  auto Measure = [&](BOX* p) {
    double n = 0, s[3] = {}, q[3] = {};
    for (size_t j = p->First; j < p->Last; j++) {
      size_t i = aIdx[j];
      for (int c = 0; c < 3; c++) {
        s[c] += double(Chan(i, c)) * aEntry[i].n;
        q[c] += double(Chan(i, c)) * Chan(i, c) * aEntry[i].n;
      }
      n += aEntry[i].n;
    }
    p->Err = 0;
    for (int c = 0; c < 3; c++) {
      p->Mean[c] = n > 0 ? s[c] / n : 0;
      p->Err += q[c] - s[c] * p->Mean[c];
    }
    if (p->Last - p->First < 2) p->Err = -1;  /* cannot be split */
  };
  std::vector<BOX> aBox(1, BOX{0, aIdx.size(), 0, {0, 0, 0}});
  Measure(&aBox[0]);
  while (aBox.size() < K) {
    size_t b = 0;
    for (size_t i = 1; i < aBox.size(); i++)
      if (aBox[i].Err > aBox[b].Err) b = i;
    if (aBox[b].Err <= 0) break;
    BOX Box = aBox[b];
    int Widest = 0;
    double Range[3];
    for (int c = 0; c < 3; c++) {
      double Lo = 256, Hi = -1;
      for (size_t j = Box.First; j < Box.Last; j++) {
        Lo = std::min(Lo, double(Chan(aIdx[j], c)));
        Hi = std::max(Hi, double(Chan(aIdx[j], c)));
      }
      Range[c] = Hi - Lo;
      if (Range[c] > Range[Widest]) Widest = c;
    }
    std::sort(aIdx.begin() + long(Box.First), aIdx.begin() + long(Box.Last),
              [&](size_t x, size_t y) { return Chan(x, Widest) < Chan(y, Widest); });
    double Total = 0, Half = 0;
    for (size_t j = Box.First; j < Box.Last; j++) Total += aEntry[aIdx[j]].n;
    size_t Cut = Box.First;
    while (Cut < Box.Last - 1 && Half + aEntry[aIdx[Cut]].n <= Total / 2) Half += aEntry[aIdx[Cut++]].n;
    if (Cut == Box.First) Cut++;
    BOX A{Box.First, Cut, 0, {0, 0, 0}}, B{Cut, Box.Last, 0, {0, 0, 0}};
    Measure(&A);
    Measure(&B);
    aBox[b] = A;
    aBox.push_back(B);
  }
  pPal->NumEntries = K;
  for (uint32_t k = 0; k < K; k++) {
    const BOX& Box = aBox[k < aBox.size() ? k : 0];
    pPal->aColor[k] = uint32_t(_Round(Box.Mean[2])) << 16 | uint32_t(_Round(Box.Mean[1])) << 8 | _Round(Box.Mean[0]);
  }
}

}  // namespace

uint64_t REFINE_Error(const IMAGE_DATA* pImage, const PALETTE* pPal, bool SkipTransparent, uint32_t* aCount) {
  if (aCount) std::memset(aCount, 0, 256 * sizeof(uint32_t));
  PAL_SEARCH Search;
  PAL_InitSearch(&Search, pPal);
  uint64_t Sum = 0;
  COLOR Last = 0xFFFFFFFFu;
  int LastIndex = 0;
  uint32_t LastDist = 0;
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* p = IMAGE_GetRow(pImage, y);
    for (int x = 0; x < pImage->xSize; x++) {
      COLOR c = _PixelColor(pImage, p, x);
      if (SkipTransparent && _IsTransparent(c)) continue;
      c &= 0xFFFFFF;
      if (c != Last) {
        LastIndex = PAL_SearchFrom(&Search, c, LastIndex);
        LastDist = _Dist(c, pPal->aColor[LastIndex]);
        Last = c;
      }
      Sum += LastDist;
      if (aCount) aCount[LastIndex]++;
    }
  }
  return Sum;
}

static int _Refine(const IMAGE_DATA* pImage, PALETTE* pPal, bool SkipTransparent, uint32_t* aCount);

int REFINE_Palette(const IMAGE_DATA* pImage, PALETTE* pPal, bool SkipTransparent, uint32_t* aCount) {
  if (!pImage || pPal->NumEntries < 1 || pPal->NumEntries > 256) return 0;
  struct Scope {
    Scope() { PROGRESS_Begin("Refining palette", 1000); }
    ~Scope() { PROGRESS_End(); }
  } Progress;
  _Stage = STAGE{};
  try {
    return _Refine(pImage, pPal, SkipTransparent, aCount);
  } catch (const CANCELLED&) {
    return REFINE_CANCELLED;
  }
}

static void _SetStage(uint64_t First, uint64_t Span) {
  _Stage.First = First;
  _Stage.Span = Span;
  _Stage.Step(0);
}

static int _Refine(const IMAGE_DATA* pImage, PALETTE* pPal, bool SkipTransparent, uint32_t* aCount) {
  const uint32_t K = pPal->NumEntries;
  std::vector<ENTRY> aEntry;
  _SetStage(0, 100);
  try {
    /* The distinct colours with their counts: the colours sorted by two 12-bit radix passes. */
    std::vector<uint32_t> aKey, aTmp;
    aKey.reserve(size_t(pImage->xSize) * size_t(pImage->ySize));
    for (int y = 0; y < pImage->ySize; y++) {
      _Stage.Step(double(y) / pImage->ySize);
      const uint8_t* p = IMAGE_GetRow(pImage, y);
      for (int x = 0; x < pImage->xSize; x++) {
        COLOR c = _PixelColor(pImage, p, x);
        if (SkipTransparent && _IsTransparent(c)) continue;
        aKey.push_back(c & 0xFFFFFF);
      }
    }
    aTmp.resize(aKey.size());
    for (int Shift = 0; Shift < 24; Shift += 12) {
      std::vector<uint32_t> aPos(4097, 0);
      for (uint32_t k : aKey) aPos[((k >> Shift) & 0xFFF) + 1]++;
      for (size_t i = 1; i < aPos.size(); i++) aPos[i] += aPos[i - 1];
      for (uint32_t k : aKey) aTmp[aPos[(k >> Shift) & 0xFFF]++] = k;
      aKey.swap(aTmp);
    }
    std::vector<uint32_t>().swap(aTmp);
    size_t NumDistinct = 0;
    for (size_t i = 0; i < aKey.size(); i++) NumDistinct += (i == 0 || aKey[i] != aKey[i - 1]);
    if (NumDistinct <= REFINE_MAX_EXACT) {
      /* Few colours (drawings, logos): every colour is an entry of its own. */
      for (size_t i = 0; i < aKey.size();) {
        size_t j = i;
        while (j < aKey.size() && aKey[j] == aKey[i]) j++;
        ENTRY d;
        d.c = aKey[i];
        d.r = float(COLOR_R(d.c));
        d.g = float(COLOR_G(d.c));
        d.b = float(COLOR_B(d.c));
        d.n = uint32_t(j - i);
        aEntry.push_back(d);
        i = j;
      }
    } else {
      /* Many colours (photos): bins of 6 bits per channel, each standing for its pixels by
         their mean. */
      std::unique_ptr<BIN[]> pBin(new BIN[1u << 18]());
      for (uint32_t k : aKey) {
        uint32_t r = COLOR_R(k), g = COLOR_G(k), b = COLOR_B(k);
        BIN& e = pBin[(r >> 2) << 12 | (g >> 2) << 6 | (b >> 2)];
        e.r += r;
        e.g += g;
        e.b += b;
        e.n++;
      }
      for (uint32_t i = 0; i < (1u << 18); i++) {
        const BIN& e = pBin[i];
        if (!e.n) continue;
        ENTRY d;
        d.r = float(double(e.r) / e.n);
        d.g = float(double(e.g) / e.n);
        d.b = float(double(e.b) / e.n);
        d.n = e.n;
        d.c = uint32_t(_Round(d.b)) << 16 | uint32_t(_Round(d.g)) << 8 | _Round(d.r);
        aEntry.push_back(d);
      }
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (aEntry.empty()) return 0;

  PALETTE Pal = *pPal;
  STATE Cur;
  Cur.aAssign.assign(aEntry.size(), 0);
  _Assign(aEntry, Pal, &Cur);
  if (Cur.Err == 0) {  /* every colour has its own entry already */
    if (aCount) REFINE_Error(pImage, pPal, SkipTransparent, aCount);
    return 0;
  }
  {
    STATE Cur2;
    _SetStage(100, 400);
    double Err1 = _Optimise(aEntry, &Pal, &Cur);
    _SetStage(500, 400);
    PALETTE Cut;
    _MedianCut(aEntry, K, &Cut);
    Cur2.aAssign.assign(aEntry.size(), 0);
    _Assign(aEntry, Cut, &Cur2);
    double Err2 = _Optimise(aEntry, &Cut, &Cur2);
    if (Err2 < Err1) Pal = Cut;
  }
  _SetStage(900, 100);
  /* Keep the result only when it is not worse over the real pixels. */
  uint32_t aOld[256], aNew[256];
  uint64_t Before = REFINE_Error(pImage, pPal, SkipTransparent, aOld);
  uint64_t After = REFINE_Error(pImage, &Pal, SkipTransparent, aNew);
  if (After > Before) {
    if (aCount) std::memcpy(aCount, aOld, sizeof aOld);
    return 0;
  }
  bool Changed = std::memcmp(Pal.aColor, pPal->aColor, K * sizeof(COLOR)) != 0;
  *pPal = Pal;
  if (aCount) std::memcpy(aCount, aNew, sizeof aNew);
  return Changed ? 1 : 0;
}
