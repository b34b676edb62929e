/*
 * OP: image operations: flips, rotations, inversions, area-average scaling, the transparent
 * palette entry, and alpha from two bitmaps or from a mask bitmap.
 */
#include "OP.h"

#include "BMP.h"
#include "ERR.h"
#include "PROGRESS.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// Gate for the public operations that take an image: a null image is reported here once and the
// caller then returns nullptr without touching anything.
static bool _Check(const IMAGE_DATA* pImage) {
  if (pImage) return true;
  ERR_Report("Internal error : No source bitmap. (hBitmap == 0)");
  return false;
}

// Gives 1 for palette images and 4 for true colour, so the flips and rotations can move whole
// pixels without knowing the kind.
static size_t _PixelBytes(const IMAGE_DATA* pImage) { return pImage->BitsPerPixel / 8; }

IMAGE_DATA* OP_FlipH(IMAGE_DATA* pImage) {
  if (!_Check(pImage)) return nullptr;
  size_t n = _PixelBytes(pImage);
  for (int y = 0; y < pImage->ySize; y++) {
    uint8_t* pRow = IMAGE_GetRow(pImage, y);
    // Stops at half the width, since going further would swap the pairs back. With a width of 5,
    // columns 0-4 and 1-3 change places and column 2 stays.
    for (int x = 0; x < pImage->xSize / 2; x++) {
      uint8_t* a = pRow + n * size_t(x);
      uint8_t* b = pRow + n * size_t(pImage->xSize - 1 - x);
      std::swap_ranges(a, a + n, b);
    }
  }
  return pImage;
}

IMAGE_DATA* OP_FlipV(IMAGE_DATA* pImage) {
  if (!_Check(pImage)) return nullptr;
  for (int y = 0; y < pImage->ySize / 2; y++) {
    uint8_t* a = IMAGE_GetRow(pImage, y);
    uint8_t* b = IMAGE_GetRow(pImage, pImage->ySize - 1 - y);
    // Swaps complete buffer rows, padding included, so the pixel size does not matter here. The
    // middle row of an odd height stays where it is.
    std::swap_ranges(a, a + pImage->BytesPerLine, b);
  }
  return pImage;
}

IMAGE_DATA* OP_Rotate180(IMAGE_DATA* pImage) {
  // Checked here as well, because a null image would otherwise be reported twice, once by each
  // flip.
  if (!_Check(pImage)) return nullptr;
  return OP_FlipH(OP_FlipV(pImage));
}

/* New image of size ySize x xSize whose pixel (x, y) is the source pixel Src(x, y). */
template <typename SRC>
static IMAGE_DATA* _Rotate(IMAGE_DATA* pImage, SRC Src) {
  // Width and height change places. A NumColors of 0 makes the new image true colour like the
  // source, so one pixel size n serves both buffers.
  IMAGE_DATA* pNew = IMAGE_Create(pImage->ySize, pImage->xSize, pImage->NumColors);
  if (!pNew) return nullptr;
  // Copies only the palette behind the 40-byte header; the old header describes the unrotated size
  // and must not overwrite the new one.
  std::memcpy(pNew->pInfo + 40, pImage->pInfo + 40, 4 * size_t(pImage->NumColors));
  pNew->HasTrans = pImage->HasTrans;
  pNew->HasAlpha = pImage->HasAlpha;
  size_t n = _PixelBytes(pImage);
  for (int y = 0; y < pNew->ySize; y++) {
    uint8_t* pDst = IMAGE_GetRow(pNew, y);
    for (int x = 0; x < pNew->xSize; x++) {
      auto [sx, sy] = Src(x, y);
      std::memcpy(pDst + n * size_t(x), IMAGE_GetRow(pImage, sy) + n * size_t(sx), n);
    }
  }
  // The source is released only once every pixel is copied. If the new image could not be created,
  // the caller still owns the source.
  IMAGE_Delete(pImage);
  return pNew;
}

IMAGE_DATA* OP_RotateCCW(IMAGE_DATA* pImage) {
  if (!_Check(pImage)) return nullptr;
  int W = pImage->xSize;
  // Target row 0 is read from the last source column. For a 3x2 source the target is 2x3, and its
  // pixel (0, 0) comes from source (2, 0), the top right corner.
  return _Rotate(pImage, [W](int x, int y) { return std::pair<int, int>(W - 1 - y, x); });
}

IMAGE_DATA* OP_RotateCW(IMAGE_DATA* pImage) {
  if (!_Check(pImage)) return nullptr;
  /* Rotation by 180 degrees followed by 90 degrees counter-clockwise, in one pass. */
  int H = pImage->ySize;
  // Target row 0 is read from source column 0, bottom to top. For a 3x2 source, target (0, 0)
  // comes from source (0, 1), the bottom left corner.
  return _Rotate(pImage, [H](int x, int y) { return std::pair<int, int>(y, H - 1 - x); });
}

// Inverts blue, green and red in place; the fourth byte, transparency, keeps its value.
static void _InvertTrueColor(IMAGE_DATA* pImage) {
  for (int y = 0; y < pImage->ySize; y++) {
    uint8_t* p = IMAGE_GetRow(pImage, y);
    for (int x = 0; x < pImage->xSize; x++, p += 4) {
      p[0] ^= 0xFF;
      p[1] ^= 0xFF;
      p[2] ^= 0xFF;
    }
  }
}

IMAGE_DATA* OP_InvertIndices(IMAGE_DATA* pImage) {
  if (!_Check(pImage)) return nullptr;
  if (!pImage->NumColors) {
    _InvertTrueColor(pImage);
    return pImage;
  }
  unsigned Max = pImage->NumColors - 1;
  for (int y = 0; y < pImage->ySize; y++) {
    uint8_t* p = IMAGE_GetRow(pImage, y);
    // Mirrors the index within the palette, whose entries stay as they are: with 16 colours index
    // 3 becomes 12. An index beyond the palette, such as 20, becomes 0 instead of wrapping around.
    for (int x = 0; x < pImage->xSize; x++) p[x] = uint8_t(p[x] <= Max ? Max - p[x] : 0);
  }
  return pImage;
}

IMAGE_DATA* OP_InvertColors(IMAGE_DATA* pImage) {
  if (!_Check(pImage)) return nullptr;
  if (!pImage->NumColors) {
    _InvertTrueColor(pImage);
    return pImage;
  }
  // Only the palette changes, not the pixels. The mask covers bits 0-23, so each entry keeps its
  // transparency byte.
  for (unsigned i = 0; i < pImage->NumColors; i++)
    IMAGE_SetPalEntry(pImage, i, IMAGE_GetPalEntry(pImage, i) ^ 0xFFFFFFu);
  return pImage;
}

// A negative Index switches transparency off. An image without a palette or an Index beyond it is
// reported, yet pImage comes back unchanged rather than nullptr, so the result alone does not tell
// the caller of the error.
IMAGE_DATA* OP_SetTransIndex(IMAGE_DATA* pImage, int Index) {
  if (!_Check(pImage)) return nullptr;
  if (!pImage->NumColors) {
    ERR_Report("No palette. Transparency can not be created or modified.");
    return pImage;
  }
  if (Index < 0) {
    pImage->HasTrans = 0;
    return pImage;
  }
  if (unsigned(Index) >= pImage->NumColors) {
    ERR_Reportf("Palette entry %d does not exist.", Index);
    return pImage;
  }
  // HasTrans refers to index 0, so the chosen entry has to move there. Pixels and palette entries
  // are exchanged together, which keeps the colours of the picture: for Index 5, pixels 0 become 5
  // and pixels 5 become 0. Index 0 needs only the flag.
  if (Index) {
    uint8_t k = uint8_t(Index);
    for (int y = 0; y < pImage->ySize; y++) {
      uint8_t* p = IMAGE_GetRow(pImage, y);
      for (int x = 0; x < pImage->xSize; x++) {
        if (p[x] == 0) p[x] = k;
        else if (p[x] == k) p[x] = 0;
      }
    }
    COLOR c0 = IMAGE_GetPalEntry(pImage, 0);
    IMAGE_SetPalEntry(pImage, 0, IMAGE_GetPalEntry(pImage, k));
    IMAGE_SetPalEntry(pImage, k, c0);
  }
  pImage->HasTrans = 1;
  return pImage;
}

/* Scaling -------------------------------------------------------------------------------- */

/* Overlaps of target pixels with source pixels on the common axis of length n * m (source
   pixel j covers [j * m, (j + 1) * m), target pixel k covers [k * n, (k + 1) * n)). */
struct AXIS {
  // Holds one element more than there are targets, so that First[k + 1] ends the terms of the last
  // target too.
  std::vector<uint32_t> First;  /* per target: index of its first term */
  std::vector<uint32_t> Src;    /* per term: source pixel */
  std::vector<uint32_t> Weight; /* per term: overlap */
};

// Example with n = 3 and m = 2 on an axis of length 6: target 0 covers [0, 3) and gets source 0
// with weight 2 and source 1 with weight 1; target 1 gets source 1 with weight 1 and source 2 with
// weight 2. The weights of a target add up to n.
static void _MakeAxis(AXIS* a, uint32_t n /* source size */, uint32_t m /* target size */) {
  a->First.assign(m + 1, 0);
  a->Src.clear();
  a->Weight.clear();
  for (uint32_t k = 0; k < m; k++) {
    a->First[k] = uint32_t(a->Src.size());
    uint64_t t0 = uint64_t(k) * n, t1 = t0 + n;
    // Starts at the source pixel that contains t0 and ends at the first one beginning at or after
    // t1, so only overlapping pixels are visited, when enlarging as well as when shrinking.
    for (uint64_t j = t0 / m; j < n && j * m < t1; j++) {
      uint64_t s0 = j * m, s1 = s0 + m;
      uint64_t w = std::min(s1, t1) - std::max(s0, t0);
      if (!w) continue;
      a->Src.push_back(uint32_t(j));
      a->Weight.push_back(uint32_t(w));
    }
  }
  a->First[m] = uint32_t(a->Src.size());
}

/* One pass: reads n pixels at Get(j), writes m pixels through Put(k, bytes). */
template <typename GET, typename PUT>
static void _ScaleLine(const AXIS& a, uint32_t n, uint32_t m, GET Get, PUT Put) {
  for (uint32_t k = 0; k < m; k++) {
    uint64_t s[4] = {0, 0, 0, 0};
    for (uint32_t t = a.First[k]; t < a.First[k + 1]; t++) {
      const uint8_t* p = Get(a.Src[t]);
      uint64_t w = a.Weight[t];
      for (int c = 0; c < 4; c++) s[c] += uint64_t(p[c]) * w;
    }
    uint8_t out[4];
    // Dividing by n, the sum of the weights, gives the mean, and n / 2 rounds it to nearest. Bytes
    // 10 and 40 with weights 2 and 1 give (60 + 1) / 3 = 20. The result cannot exceed 255.
    for (int c = 0; c < 4; c++) out[c] = uint8_t((s[c] + n / 2) / n);
    Put(k, out);
  }
}

// Scales in two passes, first each row to the new width into pMid, then each column to the new
// height. The same size returns pImage itself, palette included; otherwise the result is true
// colour and pImage is deleted. On failure or cancellation nullptr is returned and pImage is kept.
IMAGE_DATA* OP_Scale(IMAGE_DATA* pImage, int xSize, int ySize) {
  if (!_Check(pImage)) return nullptr;
  if (xSize == pImage->xSize && ySize == pImage->ySize) return pImage;
  // The intermediate image has the new width and the old height and can be larger than both ends:
  // 100x10000 scaled to 10000x100 needs 10000x10000 pixels, 400,000,000 bytes, which is over the
  // limit.
  if (!IMAGE_SizeOk(xSize, ySize, 32) || !IMAGE_SizeOk(xSize, pImage->ySize, 32)) {
    ERR_ReportCmd(25);  /* "Illegal size." */
    return nullptr;
  }
  uint32_t W = uint32_t(pImage->xSize), H = uint32_t(pImage->ySize), w = uint32_t(xSize), h = uint32_t(ySize);
  IMAGE_DATA* pMid = IMAGE_Create(xSize, pImage->ySize, 0);
  if (!pMid) return nullptr;
  IMAGE_DATA* pNew = IMAGE_Create(xSize, ySize, 0);
  if (!pNew) {
    IMAGE_Delete(pMid);
    return nullptr;
  }
  /* Colours through the palette, as stored bytes (blue, green, red, transparency). */
  std::vector<uint8_t> Row(4 * size_t(W));
  AXIS a;
  _MakeAxis(&a, W, w);
  /* Rows of the first pass and columns of the second are the steps. */
  struct Scope {
    // The destructor ends the progress display on every way out of the function, cancellation
    // included.
    Scope(uint64_t Steps) { PROGRESS_Begin("Scaling", Steps); }
    ~Scope() { PROGRESS_End(); }
  } Progress(uint64_t(H) + w);
  auto Cancel = [&] {
    IMAGE_Delete(pMid);
    IMAGE_Delete(pNew);
    return nullptr;
  };
  for (uint32_t y = 0; y < H; y++) {
    if (!PROGRESS_Step(y)) return Cancel();
    const uint8_t* pSrc = IMAGE_GetRow(pImage, int(y));
    if (pImage->NumColors) {
      for (uint32_t x = 0; x < W; x++) {
        // An index beyond the palette is read as entry 0, which keeps the copy inside the palette
        // memory.
        unsigned i = pSrc[x] < pImage->NumColors ? pSrc[x] : 0;
        std::memcpy(&Row[4 * size_t(x)], pImage->pInfo + 40 + 4 * size_t(i), 4);
      }
      pSrc = Row.data();
    }
    uint8_t* pDst = IMAGE_GetRow(pMid, int(y));
    _ScaleLine(a, W, w, [&](uint32_t j) { return pSrc + 4 * size_t(j); },
               [&](uint32_t k, const uint8_t* b) { std::memcpy(pDst + 4 * size_t(k), b, 4); });
  }
  // The axis is rebuilt for the heights; the first pass no longer needs the widths.
  _MakeAxis(&a, H, h);
  for (uint32_t x = 0; x < w; x++) {
    // Step numbers continue after the H rows of the first pass, matching the total of H + w.
    if (!PROGRESS_Step(uint64_t(H) + x)) return Cancel();
    _ScaleLine(a, H, h, [&](uint32_t j) { return IMAGE_GetRow(pMid, int(j)) + 4 * size_t(x); },
               [&](uint32_t k, const uint8_t* b) { std::memcpy(IMAGE_GetRow(pNew, int(k)) + 4 * size_t(x), b, 4); });
  }
  pNew->HasAlpha = pImage->HasAlpha;
  IMAGE_Delete(pMid);
  IMAGE_Delete(pImage);
  return pNew;
}

IMAGE_DATA* OP_Shrink(IMAGE_DATA* pImage) {
  if (!_Check(pImage)) return nullptr;
  // Rounds up, so a size of 5 becomes 3 and a size of 1 stays 1 instead of reaching 0.
  return OP_Scale(pImage, (pImage->xSize + 1) / 2, (pImage->ySize + 1) / 2);
}

/* Alpha ---------------------------------------------------------------------------------- */

static IMAGE_DATA* _LoadBmp(const char* sFile) {
  if (!sFile || !*sFile) {
    ERR_ReportCmd(6);  /* "String missing." */
    return nullptr;
  }
  // The subject stays set until it is cleared, so both exits below reset it; otherwise later
  // messages would name this file.
  ERR_SetSubject(sFile);  /* the bitmap's messages name it */
  FILE* f = std::fopen(sFile, "rb");
  if (!f) {
    ERR_ReportCmdReason(21, std::strerror(errno));  /* "Error opening file." */
    ERR_SetSubject(nullptr);
    return nullptr;
  }
  IMAGE_DATA* p = BMP_Load(f);
  std::fclose(f);
  ERR_SetSubject(nullptr);
  return p;
}

static bool _SameSize(const IMAGE_DATA* a, const IMAGE_DATA* b) {
  if (a->xSize == b->xSize && a->ySize == b->ySize) return true;
  ERR_ReportCmd(7);  /* "The images are not of the same size." */
  return false;
}

// Derives transparency from how much two bitmaps of one picture differ. The arithmetic fits a
// picture drawn on black in the first file and on white in the second: an opaque pixel is equal in
// both, a fully transparent one differs by 255.
IMAGE_DATA* OP_CreateAlpha(const char* sFile1, const char* sFile2) {
  IMAGE_DATA* p1 = _LoadBmp(sFile1);
  if (!p1) return nullptr;
  IMAGE_DATA* p2 = _LoadBmp(sFile2);
  if (!p2 || !_SameSize(p1, p2)) {
    IMAGE_Delete(p1);
    IMAGE_Delete(p2);
    return nullptr;
  }
  IMAGE_DATA* pNew = IMAGE_Create(p1->xSize, p1->ySize, 0);
  if (pNew) {
    for (int y = 0; y < p1->ySize; y++) {
      for (int x = 0; x < p1->xSize; x++) {
        COLOR f = IMAGE_GetColor(p1, x, y), g = IMAGE_GetColor(p2, x, y), c = f;
        if (f != g) {
          int d = (std::abs(int(COLOR_R(g)) - int(COLOR_R(f))) + std::abs(int(COLOR_G(g)) - int(COLOR_G(f))) +
                   std::abs(int(COLOR_B(g)) - int(COLOR_B(f)))) / 3;
          // A difference of 255 leaves no colour to recover and would make the divisor below zero,
          // so the pixel becomes fully transparent black.
          if (d >= 255) {
            c = 0xFF000000u;
          } else {
            // Factor in percent that undoes the darkening by the black background. Grey 64 against
            // 191 gives d = 127, o = 25500 / 128 = 199 and a channel of 64 * 199 / 100 = 127. The
            // cap at 255 is needed when the bitmaps do not fit together, as 200 with the same d
            // would give 398.
            uint32_t o = 25500u / uint32_t(255 - d);
            auto ch = [o](uint32_t v) { return std::min<uint32_t>(255, v * o / 100); };
            c = COLOR_Make(ch(COLOR_R(f)), ch(COLOR_G(f)), ch(COLOR_B(f)), uint32_t(d));
          }
        }
        IMAGE_SetPixel(pNew, x, y, c);
      }
    }
    pNew->HasAlpha = 1;
  }
  IMAGE_Delete(p1);
  IMAGE_Delete(p2);
  return pNew;
}

// On success pImage is replaced by a new true-colour image and deleted; on failure nullptr is
// returned and the caller keeps pImage.
IMAGE_DATA* OP_LoadAlphaMask(IMAGE_DATA* pImage, const char* sMaskFile) {
  if (!_Check(pImage)) return nullptr;
  IMAGE_DATA* pMask = _LoadBmp(sMaskFile);
  if (!pMask) return nullptr;
  if (!_SameSize(pImage, pMask)) {
    IMAGE_Delete(pMask);
    return nullptr;
  }
  IMAGE_DATA* pNew = IMAGE_Create(pImage->xSize, pImage->ySize, 0);
  if (!pNew) {
    IMAGE_Delete(pMask);
    return nullptr;
  }
  for (int y = 0; y < pImage->ySize; y++) {
    for (int x = 0; x < pImage->xSize; x++) {
      COLOR c = IMAGE_GetColor(pImage, x, y), m = IMAGE_GetColor(pMask, x, y);
      // The mean of the mask's channels is the transparency, not the opacity: black leaves a pixel
      // opaque, white makes it fully transparent, and (30, 60, 90) gives 60. It replaces any
      // transparency the pixel had.
      uint32_t t = (COLOR_R(m) + COLOR_G(m) + COLOR_B(m)) / 3;
      IMAGE_SetPixel(pNew, x, y, (c & 0xFFFFFF) | t << 24);
    }
  }
  pNew->HasAlpha = 1;
  IMAGE_Delete(pMask);
  IMAGE_Delete(pImage);
  return pNew;
}
