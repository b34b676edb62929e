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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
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
#ifndef REFINE_WORK_ENTRIES
#define REFINE_WORK_ENTRIES 8192
#endif
#ifndef REFINE_TRIAL_ROUNDS
#define REFINE_TRIAL_ROUNDS 4
#endif
#ifndef REFINE_POLISH_ROUNDS
#define REFINE_POLISH_ROUNDS 12
#endif
#ifndef REFINE_BINS_PER_ENTRY
#define REFINE_BINS_PER_ENTRY 16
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
struct SUMS {
  double aR[256], aG[256], aB[256], aN[256];
  double Err;
};
struct STATE : SUMS {
  std::vector<uint16_t> aAssign;
  std::vector<double> aErr;      /* weighted squared error of each histogram entry */
};

/* Threads the assignment may use: $NUVEL_THREADS when set (1: none), else the processors,
   at most REFINE_MAX_THREADS. Histograms below REFINE_MIN_PARALLEL entries use one. */
#ifndef REFINE_MAX_THREADS
#define REFINE_MAX_THREADS 8
#endif
#ifndef REFINE_MIN_PARALLEL
#define REFINE_MIN_PARALLEL 32768
#endif
#ifndef REFINE_PIECE
#define REFINE_PIECE 16384
#endif
unsigned _Threads() {
  static unsigned n = [] {
    const char* s = std::getenv("NUVEL_THREADS");
    long v = s && *s ? std::strtol(s, nullptr, 10) : long(std::thread::hardware_concurrency());
    return unsigned(std::clamp(v, 1L, long(REFINE_MAX_THREADS)));
  }();
  return n;
}

/* aNear[k]: the squared distance from entry k to the entry nearest to it. A colour whose
   squared distance to entry k is below a quarter of that has k as its only nearest entry
   (triangle inequality), so its search can be skipped. */
void _NearestEntries(const PALETTE& Pal, uint32_t* aNear) {
  for (uint32_t k = 0; k < Pal.NumEntries; k++) aNear[k] = UINT32_MAX;
  for (uint32_t k = 0; k < Pal.NumEntries; k++)
    for (uint32_t j = k + 1; j < Pal.NumEntries; j++) {
      uint32_t d = _Dist(Pal.aColor[k], Pal.aColor[j]);
      aNear[k] = std::min(aNear[k], d);
      aNear[j] = std::min(aNear[j], d);
    }
}

void _AssignRange(const std::vector<ENTRY>& aEntry, const PAL_SEARCH& Search, const PALETTE& Pal, STATE* p,
                  size_t First, size_t Last, SUMS* s, const uint32_t* aNear) {
  std::memset(s, 0, sizeof *s);
  for (size_t i = First; i < Last; i++) {
    const ENTRY& e = aEntry[i];
    int k = p->aAssign[i];
    if (uint64_t(4) * _Dist(e.c, Pal.aColor[k]) >= aNear[k]) k = PAL_SearchFrom(&Search, e.c, k);
    p->aAssign[i] = uint16_t(k);
    double dr = e.r - COLOR_R(Pal.aColor[k]), dg = e.g - COLOR_G(Pal.aColor[k]);
    double db = e.b - COLOR_B(Pal.aColor[k]);
    p->aErr[i] = (dr * dr + dg * dg + db * db) * e.n;
    s->Err += p->aErr[i];
    s->aR[k] += double(e.r) * e.n;
    s->aG[k] += double(e.g) * e.n;
    s->aB[k] += double(e.b) * e.n;
    s->aN[k] += e.n;
  }
}

void _Assign(const std::vector<ENTRY>& aEntry, const PALETTE& Pal, STATE* p) {
  PAL_SEARCH Search;
  PAL_InitSearch(&Search, &Pal);
  p->aAssign.resize(aEntry.size(), 0);
  p->aErr.resize(aEntry.size());
  uint32_t aNear[256];
  _NearestEntries(Pal, aNear);
  for (uint16_t& a : p->aAssign)
    if (a >= Pal.NumEntries) a = 0;
  /* Pieces of a fixed size, their sums added up in their order: the result is the same for
     any number of threads. */
  const size_t Piece = REFINE_PIECE;
  const size_t NumPieces = (aEntry.size() + Piece - 1) / Piece;
  if (NumPieces <= 1) {
    _AssignRange(aEntry, Search, Pal, p, 0, aEntry.size(), p, aNear);
    return;
  }
  std::vector<SUMS> aSums(NumPieces);
  auto Run = [&](size_t t, size_t T) {
    for (size_t k = t; k < NumPieces; k += T)
      _AssignRange(aEntry, Search, Pal, p, k * Piece, std::min(aEntry.size(), (k + 1) * Piece), &aSums[k], aNear);
  };
  size_t T = aEntry.size() >= REFINE_MIN_PARALLEL ? std::min<size_t>(_Threads(), NumPieces) : 1;
  std::vector<std::thread> aThread;
  for (size_t t = 1; t < T; t++) aThread.emplace_back(Run, t, T);
  Run(0, T);
  for (auto& th : aThread) th.join();
  SUMS& r = *p;
  r = aSums[0];
  for (size_t k = 1; k < NumPieces; k++) {
    for (int j = 0; j < 256; j++) {
      r.aR[j] += aSums[k].aR[j];
      r.aG[j] += aSums[k].aG[j];
      r.aB[j] += aSums[k].aB[j];
      r.aN[j] += aSums[k].aN[j];
    }
    r.Err += aSums[k].Err;
  }
}

/* A coarser histogram: bins of Bits bits per channel, each the weighted mean of its entries. */
std::vector<ENTRY> _Coarsen(const std::vector<ENTRY>& aEntry, int Bits) {
  const int Shift = 8 - Bits;
  const size_t NumBins = size_t(1) << (3 * Bits);
  std::vector<double> aSum(NumBins * 4, 0.0);
  for (const ENTRY& e : aEntry) {
    size_t k = size_t(COLOR_R(e.c) >> Shift) << (2 * Bits) | size_t(COLOR_G(e.c) >> Shift) << Bits |
               size_t(COLOR_B(e.c) >> Shift);
    aSum[4 * k] += double(e.r) * e.n;
    aSum[4 * k + 1] += double(e.g) * e.n;
    aSum[4 * k + 2] += double(e.b) * e.n;
    aSum[4 * k + 3] += e.n;
  }
  std::vector<ENTRY> aOut;
  for (size_t k = 0; k < NumBins; k++) {
    double n = aSum[4 * k + 3];
    if (n <= 0) continue;
    ENTRY d;
    d.r = float(aSum[4 * k] / n);
    d.g = float(aSum[4 * k + 1] / n);
    d.b = float(aSum[4 * k + 2] / n);
    d.n = uint32_t(n);
    d.c = uint32_t(_Round(d.b)) << 16 | uint32_t(_Round(d.g)) << 8 | _Round(d.r);
    aOut.push_back(d);
  }
  return aOut;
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
  if (aEntry.size() > REFINE_SWAP_ENTRIES) aCoarse = _Coarsen(aEntry, 4);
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


/* Adds entries up to Want: each at the histogram colour that costs most (of those not yet in
   the palette), the costliest first. */
void _Grow(const std::vector<ENTRY>& aEntry, PALETTE* pPal, size_t Want) {
  STATE St;
  St.aAssign.assign(aEntry.size(), 0);
  _Assign(aEntry, *pPal, &St);
  std::vector<size_t> aIdx(aEntry.size());
  for (size_t i = 0; i < aIdx.size(); i++) aIdx[i] = i;
  std::sort(aIdx.begin(), aIdx.end(), [&](size_t a, size_t b) { return St.aErr[a] > St.aErr[b]; });
  for (size_t i : aIdx) {
    if (pPal->NumEntries >= Want || St.aErr[i] <= 0) break;
    COLOR c = aEntry[i].c;
    if (std::find(pPal->aColor, pPal->aColor + pPal->NumEntries, c) != pPal->aColor + pPal->NumEntries) continue;
    pPal->aColor[pPal->NumEntries++] = c;
  }
}

}  // namespace

/* Squared error of the exact colours (each with its pixel count) mapped to their nearest
   entries, and the pixels per entry; the same figures as REFINE_Error over the pixels. */
static uint64_t _ExactError(const std::vector<ENTRY>& aExact, const PALETTE& Pal, uint32_t* aCount) {
  PAL_SEARCH Search;
  PAL_InitSearch(&Search, &Pal);
  unsigned T = aExact.size() >= REFINE_MIN_PARALLEL ? _Threads() : 1;
  std::vector<uint64_t> aSum(T, 0);
  std::vector<std::vector<uint32_t>> aCounts(T, std::vector<uint32_t>(256, 0));
  size_t Step = (aExact.size() + T - 1) / T;
  uint32_t aNear[256];
  _NearestEntries(Pal, aNear);
  auto Run = [&](unsigned t) {
    int Hint = 0;
    size_t First = std::min(aExact.size(), t * Step), Last = std::min(aExact.size(), First + Step);
    for (size_t i = First; i < Last; i++) {
      /* The colours are sorted: the entry of the one before is often the nearest, and surely
         so when the colour lies within half the distance to that entry's nearest neighbour. */
      if (uint64_t(4) * _Dist(aExact[i].c, Pal.aColor[Hint]) >= aNear[Hint])
        Hint = PAL_SearchFrom(&Search, aExact[i].c, Hint);
      aSum[t] += uint64_t(_Dist(aExact[i].c, Pal.aColor[Hint])) * aExact[i].n;
      aCounts[t][size_t(Hint)] += aExact[i].n;
    }
  };
  std::vector<std::thread> aThread;
  for (unsigned t = 1; t < T; t++) aThread.emplace_back(Run, t);
  Run(0);
  for (auto& th : aThread) th.join();
  uint64_t Sum = 0;
  if (aCount) std::memset(aCount, 0, 256 * sizeof(uint32_t));
  for (unsigned t = 0; t < T; t++) {
    Sum += aSum[t];
    if (aCount)
      for (int k = 0; k < 256; k++) aCount[k] += aCounts[t][size_t(k)];
  }
  return Sum;
}

/* Every entry takes part, and the palette has Want entries, where the image has the colours:
   an entry that no pixel is nearest to, and each entry missing, is put on one of the pixel
   colours that cost most (not yet in the palette). Such a colour's pixels then have an entry
   of their own and the others lose nothing, so the error only falls. Repeated while a move
   left another entry without pixels. aCount holds the pixels per entry of *pPal on entry
   and on return. */
static void _UseEveryEntry(const std::vector<ENTRY>& aExact, PALETTE* pPal, uint32_t Want, uint32_t* aCount) {
  for (int Pass = 0; Pass < 8; Pass++) {
    if (Pass) _ExactError(aExact, *pPal, aCount);
    std::vector<uint32_t> aFree;
    for (uint32_t k = 0; k < pPal->NumEntries; k++)
      if (!aCount[k]) aFree.push_back(k);
    size_t Need = aFree.size() + (Want > pPal->NumEntries ? Want - pPal->NumEntries : 0);
    if (!Need || Pass == 7) break;
    /* The Need costliest colours (each appears once in the list): a heap, cheapest on top. */
    std::vector<std::pair<uint32_t, COLOR>> aTop;
    auto Cheaper = [](const std::pair<uint32_t, COLOR>& a, const std::pair<uint32_t, COLOR>& b) { return a.first > b.first; };
    PAL_SEARCH Search;
    PAL_InitSearch(&Search, pPal);
    int Hint = 0;
    for (const ENTRY& e : aExact) {
      Hint = PAL_SearchFrom(&Search, e.c, Hint);
      uint32_t d = _Dist(e.c, pPal->aColor[Hint]);
      if (!d || (aTop.size() == Need && d <= aTop.front().first)) continue;
      aTop.emplace_back(d, e.c);
      std::push_heap(aTop.begin(), aTop.end(), Cheaper);
      if (aTop.size() > Need) {
        std::pop_heap(aTop.begin(), aTop.end(), Cheaper);
        aTop.pop_back();
      }
    }
    if (aTop.empty()) break;  /* every pixel has its exact colour: nothing to win */
    std::sort(aTop.begin(), aTop.end(), Cheaper);
    std::reverse(aTop.begin(), aTop.end());  /* the costliest first */
    size_t t = 0;
    for (uint32_t k : aFree) {
      if (t < aTop.size()) pPal->aColor[k] = aTop[t++].second;
    }
    while (t < aTop.size() && pPal->NumEntries < Want) pPal->aColor[pPal->NumEntries++] = aTop[t++].second;
  }
}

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

static int _Refine(const IMAGE_DATA* pImage, PALETTE* pPal, bool SkipTransparent, uint32_t* aCount,
                   uint32_t Wanted);

int REFINE_Palette(const IMAGE_DATA* pImage, PALETTE* pPal, bool SkipTransparent, uint32_t* aCount, uint32_t Wanted) {
  if (!pImage || pPal->NumEntries < 1 || pPal->NumEntries > 256) return 0;
  struct Scope {
    Scope() { PROGRESS_Begin("Refining palette", 1000); }
    ~Scope() { PROGRESS_End(); }
  } Progress;
  _Stage = STAGE{};
  try {
    return _Refine(pImage, pPal, SkipTransparent, aCount, Wanted);
  } catch (const CANCELLED&) {
    return REFINE_CANCELLED;
  }
}

static void _SetStage(uint64_t First, uint64_t Span) {
  _Stage.First = First;
  _Stage.Span = Span;
  _Stage.Step(0);
}

static int _Refine(const IMAGE_DATA* pImage, PALETTE* pPal, bool SkipTransparent, uint32_t* aCount,
                   uint32_t Wanted) {
  const uint32_t K = pPal->NumEntries;
  std::vector<ENTRY> aEntry, aExact;  /* the histogram; the exact colours when it has bins */
  _SetStage(0, 100);
  try {
    /* The distinct colours with their counts: runs of one colour are counted at once, the
       colours in an open-addressing table that grows as it fills, then sorted by colour. */
    std::vector<uint32_t> aSlotKey(4096, 0xFFFFFFFFu), aSlotN(4096, 0);
    size_t NumDistinct = 0;
    int Bits = 12;
    auto Insert = [&](uint32_t Key, uint32_t n) {
      size_t Mask = aSlotKey.size() - 1;
      for (size_t h = (Key * 2654435761u) >> (32 - Bits);; h = (h + 1) & Mask) {
        if (aSlotKey[h] == Key) {
          aSlotN[h] += n;
          return;
        }
        if (aSlotKey[h] == 0xFFFFFFFFu) {
          aSlotKey[h] = Key;
          aSlotN[h] = n;
          NumDistinct++;
          return;
        }
      }
    };
    auto Add = [&](uint32_t Key, uint32_t n) {
      if (2 * (NumDistinct + 1) > aSlotKey.size()) {
        std::vector<uint32_t> aOldKey, aOldN;
        aOldKey.swap(aSlotKey);
        aOldN.swap(aSlotN);
        Bits++;
        aSlotKey.assign(size_t(1) << Bits, 0xFFFFFFFFu);
        aSlotN.assign(size_t(1) << Bits, 0);
        NumDistinct = 0;
        for (size_t i = 0; i < aOldKey.size(); i++)
          if (aOldKey[i] != 0xFFFFFFFFu) Insert(aOldKey[i], aOldN[i]);
      }
      Insert(Key, n);
    };
    for (int y = 0; y < pImage->ySize; y++) {
      _Stage.Step(double(y) / pImage->ySize);
      const uint8_t* p = IMAGE_GetRow(pImage, y);
      uint32_t Run = 0, n = 0;
      for (int x = 0; x < pImage->xSize; x++) {
        COLOR c = _PixelColor(pImage, p, x);
        if (SkipTransparent && _IsTransparent(c)) continue;
        c &= 0xFFFFFF;
        if (n && c == Run) {
          n++;
          continue;
        }
        if (n) Add(Run, n);
        Run = c;
        n = 1;
      }
      if (n) Add(Run, n);
    }
    std::vector<std::pair<uint32_t, uint32_t>> aKey;  /* colour, pixels */
    aKey.reserve(NumDistinct);
    for (size_t i = 0; i < aSlotKey.size(); i++)
      if (aSlotKey[i] != 0xFFFFFFFFu) aKey.emplace_back(aSlotKey[i], aSlotN[i]);
    std::vector<uint32_t>().swap(aSlotKey);
    std::vector<uint32_t>().swap(aSlotN);
    std::sort(aKey.begin(), aKey.end());
    /* The exact colours with their counts. */
    auto Exact = [&](std::vector<ENTRY>* pOut) {
      pOut->reserve(aKey.size());
      for (const auto& k : aKey) {
        ENTRY d;
        d.c = k.first;
        d.r = float(COLOR_R(d.c));
        d.g = float(COLOR_G(d.c));
        d.b = float(COLOR_B(d.c));
        d.n = k.second;
        pOut->push_back(d);
      }
    };
    if (NumDistinct <= REFINE_MAX_EXACT) {
      /* Few colours (drawings, logos): every colour is an entry of its own. */
      Exact(&aEntry);
    } else {
      /* Many colours (photos): bins of 6 bits per channel, each standing for its pixels by
         their mean; the exact colours are kept for the errors over the pixels. */
      Exact(&aExact);
      std::unique_ptr<BIN[]> pBin(new BIN[1u << 18]());
      for (const auto& k : aKey) {
        uint32_t r = COLOR_R(k.first), g = COLOR_G(k.first), b = COLOR_B(k.first);
        BIN& e = pBin[(r >> 2) << 12 | (g >> 2) << 6 | (b >> 2)];
        e.r += uint64_t(r) * k.second;
        e.g += uint64_t(g) * k.second;
        e.b += uint64_t(b) * k.second;
        e.n += k.second;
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
  const std::vector<ENTRY>& aColors = aExact.empty() ? aEntry : aExact;
  const PALETTE Start = *pPal;  /* the octree's palette: the result is never worse */
  PALETTE Pal = *pPal;
  const uint32_t Want = std::clamp<uint32_t>(Wanted, K, 256);
  uint32_t aNew[256];
  if (aEntry.size() <= K) {
    /* Every colour has an entry of its own (the octree merged nothing). */
    _ExactError(aColors, Pal, aNew);
    _UseEveryEntry(aColors, &Pal, Want, aNew);
  } else {
    if (Want > K) _Grow(aEntry, &Pal, std::min<size_t>(Want, aEntry.size()));
    const uint32_t N = Pal.NumEntries;
    /* The rounds and swaps see a histogram of at most about REFINE_WORK_ENTRIES entries (bins of
       5 bits per channel for photographs); a few rounds on the full histogram finish. */
    std::vector<ENTRY> aCoarse;
    if (aEntry.size() > REFINE_WORK_ENTRIES) {
      aCoarse = _Coarsen(aEntry, 5);
      /* Smooth images (drawn wallpapers) fill few 5-bit bins: too few for many entries to
         settle between them. Bins of 6 bits there, while they stay within the work size. */
      if (aCoarse.size() < size_t(REFINE_BINS_PER_ENTRY) * N) {
        std::vector<ENTRY> aFiner = _Coarsen(aEntry, 6);
        if (aFiner.size() <= REFINE_WORK_ENTRIES) aCoarse.swap(aFiner);
      }
    }
    const std::vector<ENTRY>& aWork = aCoarse.empty() ? aEntry : aCoarse;
    /* Two starts, the octree's palette and a median cut, each after a few rounds; the better
       one is optimised. */
    STATE Cur, Cur2, Spare;
    Cur.aAssign.assign(aWork.size(), 0);
    _Assign(aWork, Pal, &Cur);
    _SetStage(100, 50);
    _Lloyd(aWork, &Pal, &Cur, &Spare, REFINE_TRIAL_ROUNDS);
    PALETTE Cut;
    _MedianCut(aWork, N, &Cut);
    Cur2.aAssign.assign(aWork.size(), 0);
    _Assign(aWork, Cut, &Cur2);
    _Lloyd(aWork, &Cut, &Cur2, &Spare, REFINE_TRIAL_ROUNDS);
    if (Cur2.Err < Cur.Err) {
      Pal = Cut;
      std::swap(Cur, Cur2);
    }
    _SetStage(150, 650);
    _Optimise(aWork, &Pal, &Cur);
    if (!aCoarse.empty()) {
      _SetStage(800, 100);
      STATE Fine, Next;
      Fine.aAssign.assign(aEntry.size(), 0);
      _Assign(aEntry, Pal, &Fine);
      _Lloyd(aEntry, &Pal, &Fine, &Next, REFINE_POLISH_ROUNDS);
    }
    _SetStage(900, 100);
    /* Keep the result only when it is not worse over the real pixels than the start. */
    uint32_t aNew[256];
    if (_ExactError(aColors, Pal, aNew) > _ExactError(aColors, Start, nullptr)) {
      Pal = Start;
      _ExactError(aColors, Pal, aNew);
    }
    _UseEveryEntry(aColors, &Pal, Want, aNew);
  }
  if (aCount) std::memcpy(aCount, aNew, sizeof aNew);
  bool Changed = Pal.NumEntries != Start.NumEntries ||
                 std::memcmp(Pal.aColor, Start.aColor, Pal.NumEntries * sizeof(COLOR)) != 0;
  *pPal = Pal;
  return Changed ? 1 : 0;
}
