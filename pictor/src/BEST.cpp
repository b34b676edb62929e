/*
 * BEST: best palette, best palette with a transparent entry and reduction to N colours, on the
 * octree of OCTREE.h, mapped with the nearest-colour search of PAL.h.
 */
#include "BEST.h"

#include "ERR.h"
#include "OCTREE.h"
#include "PROGRESS.h"
#include "REFINE.h"
#include "SETTINGS.h"

#include <algorithm>

PALETTE BEST_Pal;
uint32_t BEST_aCount[256];

static inline bool _IsTransparent(COLOR c) { return c > 0xFEFFFFFFu; }

/* Feeds every pixel colour (through the palette) into the tree in row order from the top,
   coalescing runs of one colour. With SkipTransparent, fully transparent pixels are left out.
   0 on success, 1 on failure, 2 when cancelled. */
static int _FillTree(OCTREE* pTree, const IMAGE_DATA* pImage, bool SkipTransparent) {
  COLOR Run = 0;
  uint32_t n = 0;
  struct Scope {
    Scope(int Rows) { PROGRESS_Begin("Best palette", uint64_t(Rows)); }
    ~Scope() { PROGRESS_End(); }
  } Progress(pImage->ySize);
  for (int y = 0; y < pImage->ySize; y++) {
    if (!PROGRESS_Step(uint64_t(y))) return 2;
    const uint8_t* p = IMAGE_GetRow(pImage, y);
    for (int x = 0; x < pImage->xSize; x++) {
      COLOR c;
      if (pImage->NumColors) {
        c = IMAGE_GetPalEntry(pImage, p[x]);
      } else {
        const uint8_t* q = p + 4 * size_t(x);
        c = uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
      }
      if (SkipTransparent && _IsTransparent(c)) continue;
      c &= 0xFFFFFF;
      if (n && c == Run && n < 0xFFFFFFFFu) {
        n++;
        continue;
      }
      if (n && OCTREE_AddColors(pTree, COLOR_R(Run), COLOR_G(Run), COLOR_B(Run), n)) return 1;
      Run = c;
      n = 1;
    }
  }
  if (n && OCTREE_AddColors(pTree, COLOR_R(Run), COLOR_G(Run), COLOR_B(Run), n)) return 1;
  return 0;
}

/* Palette of at most Limit colours into BEST_Pal / BEST_aCount, sorted by count when Sort is
   set. With the setting RefinePalette the octree's colours are refined for the pixels that
   will be mapped to them (transparent ones left out when SkipTransparent or TransToEntry0:
   those end on entry 0); the counts are then the pixels nearest to each colour.
   Returns the number of colours (0 when every pixel was skipped), -1 on failure (also when
   cancelled through PROGRESS: then without a message). */
static int _Palette(IMAGE_DATA* pImage, uint32_t Limit, bool SkipTransparent, bool Sort,
                    bool TransToEntry0 = false) {
  OCTREE* pTree = OCTREE_Create(Limit, 8);
  if (!pTree) return -1;
  if (_FillTree(pTree, pImage, SkipTransparent) != 0 || OCTREE_GetNumLeaves(pTree) > 256) {
    OCTREE_Delete(pTree);
    return -1;
  }
  uint32_t L = OCTREE_GetColors(pTree, BEST_Pal.aColor, BEST_aCount);
  OCTREE_Delete(pTree);
  BEST_Pal.NumEntries = L;
  if (SETTINGS.RefinePalette && L >= 1) {
    /* The refinement fills the palette up to the limit where the octree gave fewer colours. */
    int r = REFINE_Palette(pImage, &BEST_Pal, SkipTransparent || TransToEntry0, BEST_aCount, Limit);
    if (r == REFINE_CANCELLED) return -1;
    if (r < 0) {
      ERR_Report("Not enough memory to refine the palette.");
      return -1;
    }
    L = BEST_Pal.NumEntries;
  }
  if (Sort) {
    /* Stable: entries of equal count keep their tree order. */
    uint32_t aOrder[256];
    for (uint32_t i = 0; i < L; i++) aOrder[i] = i;
    std::stable_sort(aOrder, aOrder + L, [](uint32_t a, uint32_t b) { return BEST_aCount[a] > BEST_aCount[b]; });
    PALETTE Pal = BEST_Pal;
    uint32_t aCount[256];
    std::copy(BEST_aCount, BEST_aCount + L, aCount);
    for (uint32_t i = 0; i < L; i++) {
      BEST_Pal.aColor[i] = Pal.aColor[aOrder[i]];
      BEST_aCount[i] = aCount[aOrder[i]];
    }
  }
  return int(L);
}

int BEST_Palette(IMAGE_DATA* pImage, int MaxColors) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return 0;
  }
  /* A leaf limit of min(MaxColors, number of colours) builds the same tree as MaxColors: with
     no more colours than the limit nothing is ever merged. So the count is not needed. */
  int L = _Palette(pImage, uint32_t(std::clamp(MaxColors, 1, 256)), false, true);
  return L < 0 ? 0 : L;
}

static bool _HasTransparentPixel(const IMAGE_DATA* pImage) {
  if (pImage->NumColors) return false;
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* p = IMAGE_GetRow(pImage, y);
    for (int x = 0; x < pImage->xSize; x++)
      if (p[4 * x + 3] == 0xFF) return true;
  }
  return false;
}

/* New image with L + 1 entries: entry 0 = Color0 (transparent, HasTrans), entries 1..L the
   first L colours of BEST_Pal; fully transparent pixels get 0, the others their nearest
   colour + 1. The input is deleted on success. */
static IMAGE_DATA* _MapBehindTransparent(IMAGE_DATA* pImage, uint32_t L, COLOR Color0) {
  IMAGE_DATA* pNew = IMAGE_Create(pImage->xSize, pImage->ySize, L + 1);
  if (!pNew) return nullptr;
  IMAGE_SetPalEntry(pNew, 0, Color0);
  for (uint32_t i = 0; i < L; i++) IMAGE_SetPalEntry(pNew, i + 1, BEST_Pal.aColor[i]);
  pNew->HasTrans = 1;
  PAL_SEARCH Search;
  PALETTE Pal = BEST_Pal;
  Pal.NumEntries = L;
  PAL_InitSearch(&Search, &Pal);
  auto Map = [&](COLOR c) -> uint8_t { return (_IsTransparent(c) || !L) ? 0 : uint8_t(PAL_Search(&Search, c) + 1); };
  struct Scope {
    Scope(int Rows) { PROGRESS_Begin("Mapping colours", uint64_t(Rows)); }
    ~Scope() { PROGRESS_End(); }
  } Progress(pImage->ySize);
  uint8_t aMap[256];
  for (uint32_t i = 0; i < pImage->NumColors && i < 256; i++) aMap[i] = Map(IMAGE_GetPalEntry(pImage, i));
  COLOR Last = 0;
  uint8_t LastIndex = Map(0);
  for (int y = 0; y < pImage->ySize; y++) {
    if (!PROGRESS_Step(uint64_t(y))) {
      IMAGE_Delete(pNew);
      return nullptr;
    }
    const uint8_t* p = IMAGE_GetRow(pImage, y);
    uint8_t* q = IMAGE_GetRow(pNew, y);
    for (int x = 0; x < pImage->xSize; x++) {
      if (pImage->NumColors) {
        q[x] = aMap[p[x]];
        continue;
      }
      const uint8_t* s = p + 4 * size_t(x);
      COLOR c = uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
      if (c != Last) {
        Last = c;
        LastIndex = Map(c);
      }
      q[x] = LastIndex;
    }
  }
  IMAGE_Delete(pImage);
  return pNew;
}

/* With PreserveTrans, transparent pixels of a true-colour image must land on a transparent
   entry: entry 0 is reserved for them and Limit colours of the other pixels follow. */
static IMAGE_DATA* _ReserveTransparent(IMAGE_DATA* pImage, uint32_t Limit, bool Sort) {
  int L = _Palette(pImage, Limit, true, Sort);
  if (L < 0) return nullptr;
  return _MapBehindTransparent(pImage, uint32_t(L), 0xFFFFFF);
}

static bool _MustReserve(const IMAGE_DATA* pImage) {
  return SETTINGS.PreserveTrans && _HasTransparentPixel(pImage);
}

IMAGE_DATA* BEST_Convert(IMAGE_DATA* pImage) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return nullptr;
  }
  if (_MustReserve(pImage)) return _ReserveTransparent(pImage, 255, true);
  int L = BEST_Palette(pImage, 256);
  if (!L) return nullptr;
  return PAL_MapImage(&BEST_Pal, pImage, uint32_t(L), 1);
}

IMAGE_DATA* BEST_ConvertTrans(IMAGE_DATA* pImage, COLOR Color0) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return nullptr;
  }
  if (!pImage->HasAlpha) return BEST_Convert(pImage);
  int L = _Palette(pImage, 255, false, true, true);
  if (L <= 0) return nullptr;
  return _MapBehindTransparent(pImage, uint32_t(L), Color0);
}

IMAGE_DATA* BEST_Reduce(IMAGE_DATA* pImage, int NumColors) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return nullptr;
  }
  if (NumColors < 1 || NumColors > 256) {
    ERR_Report("Illegal number of colors.");
    return nullptr;
  }
  if (_MustReserve(pImage)) {
    /* Entry 0 is kept for the transparent pixels; one entry leaves no room for the others. */
    if (NumColors < 2) {
      ERR_Report("One color cannot hold both the image's colors and its transparent pixels.");
      return nullptr;
    }
    return _ReserveTransparent(pImage, uint32_t(NumColors - 1), false);
  }
  int L = _Palette(pImage, uint32_t(NumColors), false, false);
  if (L <= 0) return nullptr;
  return PAL_MapImage(&BEST_Pal, pImage, uint32_t(L), 1);
}
