/* PAL: nearest-colour search and mapping of images into a palette. */
#include "PAL.h"

#include "ERR.h"
#include "PROGRESS.h"
#include "SETTINGS.h"

#include <algorithm>
#include <cstring>

// Matches colours to palette entries by squared RGB distance and rewrites whole images as palette
// indices. PAL_FindNearest scans the entries one by one, while PAL_InitSearch builds a
// green-sorted table that PAL_SearchFrom walks outward from the query. That table copies the
// colours, so it must be filled before a search and again after the palette changes. PAL_MapImage
// uses the plain scan for palette images, where at most 256 lookups are needed, and the sorted
// search behind a cache for true-colour pixels.
static uint32_t _Dist(unsigned r, unsigned g, unsigned b, COLOR c) {
  int dr = int(r) - int(COLOR_R(c)), dg = int(g) - int(COLOR_G(c)), db = int(b) - int(COLOR_B(c));
  return uint32_t(dr * dr + dg * dg + db * db);
}

int PAL_FindNearest(COLOR Color, const PALETTE* pPal) {
  if (!pPal || !pPal->NumEntries) return 0;
  unsigned r = COLOR_R(Color), g = COLOR_G(Color), b = COLOR_B(Color);
  uint32_t Best = _Dist(r, g, b, pPal->aColor[0]);
  int iBest = 0;
  uint32_t n = std::min<uint32_t>(pPal->NumEntries, 256);
  // The strict comparison below keeps the lowest index on a tie, and a distance of 0 ends the scan
  // since nothing can beat it.
  for (uint32_t i = 1; i < n && Best; i++) {
    uint32_t d = _Dist(r, g, b, pPal->aColor[i]);
    if (d < Best) {
      Best = d;
      iBest = int(i);
    }
  }
  return iBest;
}

void PAL_InitSearch(PAL_SEARCH* s, const PALETTE* pPal) {
  uint32_t n = pPal ? std::min<uint32_t>(pPal->NumEntries, 256) : 0;
  uint16_t aOrder[256];
  for (uint32_t i = 0; i < n; i++) aOrder[i] = uint16_t(i);
  std::stable_sort(aOrder, aOrder + n, [&](uint16_t a, uint16_t b) {
    return COLOR_G(pPal->aColor[a]) < COLOR_G(pPal->aColor[b]);
  });
  s->NumEntries = n;
  for (uint32_t k = 0; k < n; k++) {
    COLOR c = pPal->aColor[aOrder[k]];
    s->aG[k] = uint8_t(COLOR_G(c));
    s->aR[k] = uint8_t(COLOR_R(c));
    s->aB[k] = uint8_t(COLOR_B(c));
    s->aIndex[k] = aOrder[k];
    // aPos inverts aIndex: if palette entry 5 has the lowest green, aIndex[0] is 5 and aPos[5] is
    // 0.
    s->aPos[aOrder[k]] = uint8_t(k);
  }
}

int PAL_SearchFrom(const PAL_SEARCH* s, COLOR Color, int Hint) {
  int n = int(s->NumEntries);
  if (!n) return 0;
  int r = int(COLOR_R(Color)), g = int(COLOR_G(Color)), b = int(COLOR_B(Color));
  // First entry whose green is not below the query's; equal greens therefore belong to the upward
  // loop.
  int Start = int(std::lower_bound(s->aG, s->aG + n, uint8_t(g)) - s->aG);
  uint32_t Best = 0xFFFFFFFFu;
  int iBest = 0;
  auto Try = [&](int k) {
    int dr = r - s->aR[k], dg = g - s->aG[k], db = b - s->aB[k];
    uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
    // Entries arrive in green order, not index order, so a tie must compare indices to give the
    // same answer as PAL_FindNearest.
    if (d < Best || (d == Best && s->aIndex[k] < iBest)) {
      Best = d;
      iBest = s->aIndex[k];
    }
  };
  // Trying the hint first lowers Best early, so both loops stop sooner; -1 or an index out of
  // range is ignored.
  if (Hint >= 0 && Hint < n) Try(s->aPos[Hint]);
  /* Entries farther away in green alone than the best distance can neither win nor tie. */
  for (int k = Start; k < n; k++) {
    int dg = s->aG[k] - g;
    // With Best at 100, a green difference of 10 must still be tried because it may tie; 11 gives
    // 121 and ends the loop.
    if (uint32_t(dg * dg) > Best) break;
    Try(k);
  }
  for (int k = Start - 1; k >= 0; k--) {
    int dg = g - s->aG[k];
    if (uint32_t(dg * dg) > Best) break;
    Try(k);
  }
  return iBest;
}

int PAL_Search(const PAL_SEARCH* s, COLOR Color) { return PAL_SearchFrom(s, Color, -1); }

IMAGE_DATA* PAL_MapImage(const PALETTE* pPal, IMAGE_DATA* pImage, uint32_t NumColors, int DeleteInput) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return nullptr;
  }
  if (!pPal || pPal->NumEntries < 1 || pPal->NumEntries > 256) {
    ERR_Report("Internal error : illegal palette");
    return nullptr;
  }
  uint32_t n = pPal->NumEntries;
  // For a palette of 16 entries, NumColors 0 gives 16, 64 gives 64 and 300 gives 256.
  uint32_t m = std::min<uint32_t>(std::max(NumColors, n), 256);
  IMAGE_DATA* pNew = IMAGE_Create(pImage->xSize, pImage->ySize, m);
  if (!pNew) return nullptr;
  for (uint32_t i = 0; i < n; i++) IMAGE_SetPalEntry(pNew, i, pPal->aColor[i]);
  if (pImage->NumColors) {
    // Zero-filled, so a pixel value beyond the image's own palette maps to index 0.
    uint8_t aMap[256] = {};
    for (uint32_t i = 0; i < pImage->NumColors && i < 256; i++)
      aMap[i] = uint8_t(PAL_FindNearest(IMAGE_GetPalEntry(pImage, i), pPal));
    for (int y = 0; y < pImage->ySize; y++) {
      const uint8_t* pSrc = IMAGE_GetRow(pImage, y);
      uint8_t* pDst = IMAGE_GetRow(pNew, y);
      for (int x = 0; x < pImage->xSize; x++) pDst[x] = aMap[pSrc[x]];
    }
  } else {
    PAL_SEARCH Search;
    PAL_InitSearch(&Search, pPal);
    /* Direct-mapped cache of recent answers, keyed by the 24-bit colour. */
    enum { CACHE_BITS = 16 };
    static thread_local uint32_t aKey[1 << CACHE_BITS];
    static thread_local uint8_t aVal[1 << CACHE_BITS];
    // The cache outlives the call, and its answers belong to the previous palette, so the keys
    // must be reset each time.
    std::memset(aKey, 0xFF, sizeof aKey);  /* 0xFFFFFFFF is never a 24-bit key */
    bool Preserve = SETTINGS.PreserveTrans != 0;
    int Last = 0;
    struct Scope {
      Scope(int Rows) { PROGRESS_Begin("Mapping colours", uint64_t(Rows)); }
      // The destructor ends the progress on the cancelled return as well as after the last row.
      ~Scope() { PROGRESS_End(); }
    } Progress(pImage->ySize);
    for (int y = 0; y < pImage->ySize; y++) {
      if (!PROGRESS_Step(uint64_t(y))) {
        IMAGE_Delete(pNew);
        return nullptr;
      }
      const uint8_t* pSrc = IMAGE_GetRow(pImage, y);
      uint8_t* pDst = IMAGE_GetRow(pNew, y);
      for (int x = 0; x < pImage->xSize; x++, pSrc += 4) {
        COLOR c = uint32_t(pSrc[3]) << 24 | uint32_t(pSrc[0]) << 16 | uint32_t(pSrc[1]) << 8 | pSrc[2];
        // True exactly when the top byte, the transparency, is 255.
        if (Preserve && c > 0xFEFFFFFFu) {
          pDst[x] = 0;
          pNew->HasTrans = 1;
          continue;
        }
        uint32_t Key = c & 0xFFFFFF;
        // The top 16 bits of the product pick the slot, e.g. colour 1 goes to slot 40503. Colours
        // sharing a slot overwrite each other, which costs only a new search because the full key
        // is compared.
        uint32_t h = (Key * 2654435761u) >> (32 - CACHE_BITS);
        if (aKey[h] != Key) {
          aKey[h] = Key;
          aVal[h] = uint8_t(PAL_SearchFrom(&Search, c, Last));
        }
        pDst[x] = aVal[h];
        Last = aVal[h];
      }
    }
  }
  if (DeleteInput) IMAGE_Delete(pImage);
  return pNew;
}
