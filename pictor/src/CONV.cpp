/*
 * CONV: the fixed colour formats of the target library as descriptors (colour to index, index
 * to colour, index mask), plain conversion into one of them and Floyd-Steinberg dithering.
 */
#include "CONV.h"

#include "ERR.h"
#include "PROGRESS.h"
#include "SETTINGS.h"

#include <algorithm>
#include <cstring>

/* Channel quantisation shared with the C source encodings. */
static inline uint32_t _To2(uint32_t v) { return (v + 42) / 85; }
// Adding about half the divisor rounds to the nearest step: 128 gives (896 + 127) / 255 = 4, which
// _From3 turns back into 145.
static inline uint32_t _To3(uint32_t v) { return (v * 7 + 127) / 255; }
static inline uint32_t _To4(uint32_t v) { return (v + 8) / 17; }
static inline uint32_t _To5(uint32_t v) { return (v * 31 + 128) / 255; }
static inline uint32_t _To6(uint32_t v) { return (v * 63 + 127) / 255; }
static inline uint32_t _From2(uint32_t i) { return i * 85; }
static inline uint32_t _From3(uint32_t i) { return i * 255 / 7; }

// Indexed by a 5-bit channel; the callers mask with 31 to stay within the 32 entries.
static const uint8_t _a5To8[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,
                                   91,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                   181, 189, 197, 206, 214, 222, 230, 239, 247, 255};

// A COLOR holds red in the low byte, then green, then blue. The transparency byte stays 0.
static inline COLOR _Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
static inline uint32_t _Sum(COLOR c) { return COLOR_R(c) + COLOR_G(c) + COLOR_B(c); }

/* BW */
static uint32_t _C2I_BW(COLOR c) { return (_Sum(c) + 383) / 765; }
// _C2I_BW switches at a channel sum of 382: 127,127,127 sums to 381 and gives black, 128,127,127
// gives white.
static COLOR _I2C_BW(uint32_t i) { return i ? 0xFFFFFF : 0; }
/* Gray4 */
static uint32_t _C2I_Gray4(COLOR c) { return (_Sum(c) + 127) / 255; }
static COLOR _I2C_Gray4(uint32_t i) { return i * 0x555555; }
/* Gray16 */
static uint32_t _C2I_Gray16(COLOR c) {
  // Works on the upper four bits of each channel; the + 1 rounds the mean to the nearest.
  // 200,100,50 gives (12 + 6 + 3 + 1) / 3 = 7, shown as 0x777777.
  return ((COLOR_R(c) >> 4) + (COLOR_G(c) >> 4) + (COLOR_B(c) >> 4) + 1) / 3;
}
static COLOR _I2C_Gray16(uint32_t i) { return i * 0x111111; }
/* Gray64 */
static uint32_t _C2I_Gray64(COLOR c) { return std::min<uint32_t>(63, _Sum(c) * 64 / 765); }
// White would come out of _C2I_Gray64 as 765 * 64 / 765 = 64, one past the last index, hence the
// limit of 63 there.
static COLOR _I2C_Gray64(uint32_t i) { return (i * 255 / 63) * 0x010101; }
/* Gray256 */
static uint32_t _C2I_Gray256(COLOR c) { return _Sum(c) / 3; }
static COLOR _I2C_Gray256(uint32_t i) { return i * 0x010101; }
/* 111 */
static uint32_t _C2I_111(COLOR c) {
  return (COLOR_R(c) >= 128 ? 1u : 0u) | (COLOR_G(c) >= 128 ? 2u : 0u) | (COLOR_B(c) >= 128 ? 4u : 0u);
}
static COLOR _I2C_111(uint32_t i) { return _Rgb(i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 0); }
/* 222 */
static uint32_t _C2I_222(COLOR c) { return _To2(COLOR_R(c)) | _To2(COLOR_G(c)) << 2 | _To2(COLOR_B(c)) << 4; }
static COLOR _I2C_222(uint32_t i) { return _Rgb(_From2(i & 3), _From2((i >> 2) & 3), _From2((i >> 4) & 3)); }
/* 233: R3 G3 B2 */
static uint32_t _C2I_233(COLOR c) { return _To3(COLOR_R(c)) | _To3(COLOR_G(c)) << 3 | _To2(COLOR_B(c)) << 6; }
static COLOR _I2C_233(uint32_t i) { return _Rgb(_From3(i & 7), _From3((i >> 3) & 7), _From2((i >> 6) & 3)); }
/* 323: R3 G2 B3 */
static uint32_t _C2I_323(COLOR c) { return _To3(COLOR_R(c)) | _To2(COLOR_G(c)) << 3 | _To3(COLOR_B(c)) << 5; }
static COLOR _I2C_323(uint32_t i) { return _Rgb(_From3(i & 7), _From2((i >> 3) & 3), _From3((i >> 5) & 7)); }
/* 332: R2 G3 B3 */
static uint32_t _C2I_332(COLOR c) { return _To2(COLOR_R(c)) | _To3(COLOR_G(c)) << 2 | _To3(COLOR_B(c)) << 5; }
static COLOR _I2C_332(uint32_t i) { return _Rgb(_From2(i & 3), _From3((i >> 2) & 7), _From3((i >> 5) & 7)); }
/* 8666: 6 x 6 x 6 cube (indices 0-107 and 148-255) and 16 greys (120-135). */
static uint32_t _C2I_8666(COLOR c) {
  uint32_t r = COLOR_R(c), g = COLOR_G(c), b = COLOR_B(c);
  // Greys go to their own 16 steps, which are finer than the six levels of the cube: 128 gives 136
  // / 17 + 120 = 128, white gives 135.
  if (r == g && g == b) return (r + 8) / 17 + 120;
  // Red runs fastest, blue slowest. Pure blue is 36 * 5 = 180 and moves up by 40 to 220, because
  // cube positions from 108 on lie behind the greys and the unused indices.
  uint32_t i = (r * 5 + 127) / 255 + 6 * ((g * 5 + 127) / 255) + 36 * ((b * 5 + 127) / 255);
  return i >= 108 ? i + 40 : i;
}
static COLOR _I2C_8666(uint32_t i) {
  // Greys and unused indices must be sorted out before 40 is taken off, as only indices from 148
  // on were moved. Index 220 becomes 180 again, and 180 / 36 * 51 gives blue 255.
  if (i >= 120 && i <= 135) return (i - 120) * 0x111111;
  if ((i >= 108 && i <= 119) || (i >= 136 && i <= 147)) return 0;
  if (i >= 148) i -= 40;
  return _Rgb((i % 6) * 51, ((i / 6) % 6) * 51, (i / 36) * 51);
}
/* 444 (444_12) */
static uint32_t _C2I_444(COLOR c) { return _To4(COLOR_R(c)) | _To4(COLOR_G(c)) << 4 | _To4(COLOR_B(c)) << 8; }
static COLOR _I2C_444(uint32_t i) { return _Rgb((i & 15) * 17, ((i >> 4) & 15) * 17, ((i >> 8) & 15) * 17); }
/* 555 */
static uint32_t _C2I_555(COLOR c) { return _To5(COLOR_R(c)) | _To5(COLOR_G(c)) << 5 | _To5(COLOR_B(c)) << 10; }
static COLOR _I2C_555(uint32_t i) { return _Rgb(_a5To8[i & 31], _a5To8[(i >> 5) & 31], _a5To8[(i >> 10) & 31]); }
/* 565 */
static uint32_t _C2I_565(COLOR c) { return _To5(COLOR_R(c)) | _To6(COLOR_G(c)) << 5 | _To5(COLOR_B(c)) << 11; }
static COLOR _I2C_565(uint32_t i) {
  // Green has 6 bits and is scaled with rounding instead of through the table: 32 gives (8160 +
  // 31) / 63 = 130.
  return _Rgb(_a5To8[i & 31], (((i >> 5) & 63) * 255 + 31) / 63, _a5To8[(i >> 11) & 31]);
}
/* RGB */
static uint32_t _C2I_RGB(COLOR c) { return c & 0xFFFFFF; }
static COLOR _I2C_RGB(uint32_t i) { return i & 0xFFFFFF; }

// CONV_GetFormat indexes this table directly, so the order must be that of the CONV_ enum. The
// last field is the highest index and decides in CONV_ToFormat whether the result has a palette.
static const CONV_FORMAT _aFormat[CONV_NUM_FORMATS] = {
  {"BW", _C2I_BW, _I2C_BW, 1},
  {"Gray4", _C2I_Gray4, _I2C_Gray4, 3},
  {"Gray16", _C2I_Gray16, _I2C_Gray16, 15},
  {"Gray64", _C2I_Gray64, _I2C_Gray64, 63},
  {"Gray256", _C2I_Gray256, _I2C_Gray256, 255},
  {"111", _C2I_111, _I2C_111, 7},
  {"222", _C2I_222, _I2C_222, 63},
  {"233", _C2I_233, _I2C_233, 255},
  {"323", _C2I_323, _I2C_323, 255},
  {"332", _C2I_332, _I2C_332, 255},
  {"8666", _C2I_8666, _I2C_8666, 255},
  {"444", _C2I_444, _I2C_444, 0xFFF},
  {"555", _C2I_555, _I2C_555, 0x7FFF},
  {"565", _C2I_565, _I2C_565, 0xFFFF},
  {"RGB", _C2I_RGB, _I2C_RGB, 0xFFFFFF},
};

const CONV_FORMAT* CONV_GetFormat(int No) {
  return (No >= 0 && No < CONV_NUM_FORMATS) ? &_aFormat[No] : nullptr;
}

static const char _acNoSource[] = "Internal error : No source bitmap. (hBitmap == 0)";

// Builds a new image and deletes pImage only at the very end, so each early return leaves pImage
// with the caller. Formats of up to 256 indices give a palette image; larger ones such as 444 with
// 4096 give true colour reduced to the colours the format can show.
IMAGE_DATA* CONV_ToFormat(IMAGE_DATA* pImage, const CONV_FORMAT* pFormat) {
  if (!pImage) {
    ERR_Report(_acNoSource);
    return nullptr;
  }
  if (!pFormat) return nullptr;
  const uint32_t NumIndices = pFormat->IndexMask + 1;
  const bool ToPalette = NumIndices <= 256;
  IMAGE_DATA* pNew = IMAGE_Create(pImage->xSize, pImage->ySize, ToPalette ? NumIndices : 0);
  if (!pNew) return nullptr;
  const int xSize = pImage->xSize, ySize = pImage->ySize;
  if (pImage->NumColors) {
    /* One mapping per palette entry; pixels take the mapping of their index. */
    uint32_t aMap[256];
    for (unsigned i = 0; i < 256; i++) {
      // Pixel bytes beyond the palette are mapped like entry 0, so the table covers all byte
      // values and the pixel loop needs no range check.
      uint32_t Index = pFormat->pfColor2Index(IMAGE_GetPalEntry(pImage, i < pImage->NumColors ? i : 0));
      aMap[i] = ToPalette ? Index : pFormat->pfIndex2Color(Index);
    }
    for (int y = 0; y < ySize; y++) {
      const uint8_t* pSrc = IMAGE_GetRow(pImage, y);
      uint8_t* pDst = IMAGE_GetRow(pNew, y);
      for (int x = 0; x < xSize; x++) {
        uint32_t v = aMap[pSrc[x]];
        if (ToPalette) {
          pDst[x] = uint8_t(v);
        } else {
          uint8_t* p = pDst + 4 * size_t(x);
          // Pixels are stored blue first while v has red in its low byte, hence the reversed
          // shifts.
          p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = 0;
        }
      }
    }
  } else {
    const bool Preserve = SETTINGS.PreserveTrans != 0;
    bool HasTrans = false;
    for (int y = 0; y < ySize; y++) {
      const uint8_t* pSrc = IMAGE_GetRow(pImage, y);
      uint8_t* pDst = IMAGE_GetRow(pNew, y);
      for (int x = 0; x < xSize; x++) {
        const uint8_t* s = pSrc + 4 * size_t(x);
        COLOR c = COLOR_Make(s[2], s[1], s[0], s[3]);
        uint32_t Index;
        // With PreserveTrans set, a fully transparent pixel takes index 0 without going through
        // the colour match. HasTrans is then set on the new image, but only if that has a palette.
        if (Preserve && COLOR_T(c) == 255) {
          Index = 0;
          HasTrans = true;
        } else {
          Index = pFormat->pfColor2Index(c);
        }
        if (ToPalette) {
          pDst[x] = uint8_t(Index);
        } else {
          COLOR v = pFormat->pfIndex2Color(Index);
          uint8_t* p = pDst + 4 * size_t(x);
          p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = 0;
        }
      }
    }
    if (ToPalette && HasTrans) pNew->HasTrans = 1;
  }
  if (ToPalette) {
    // The palette is filled from the same descriptor as the pixels, so entry i shows exactly the
    // colour that index i stands for.
    for (uint32_t i = 0; i < NumIndices; i++) IMAGE_SetPalEntry(pNew, i, pFormat->pfIndex2Color(i) & 0xFFFFFF);
  }
  pNew->HasAlpha = 0;
  IMAGE_Delete(pImage);
  return pNew;
}

// Spread errors can leave the byte range: 250 plus 100 * 7 / 16 = 43 makes 293 and is held at 255.
static inline uint8_t _Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

/* Adds e * k / 16 (truncated toward zero) of each error to the stored pixel p and clears its
   transparency byte. Stored byte order: blue, green, red, transparency. */
static inline void _Spread(uint8_t* p, int eR, int eG, int eB, int k) {
  p[2] = _Clamp(p[2] + eR * k / 16);
  p[1] = _Clamp(p[1] + eG * k / 16);
  p[0] = _Clamp(p[0] + eB * k / 16);
  p[3] = 0;
}

// Walks the rows from the last to the first and each row from left to right. The error of a pixel
// goes 7/16 to the right and 3/16, 5/16 and 1/16 to the row above, so it reaches only pixels that
// are still to be visited. The indices come from CONV_ToFormat at the end.
IMAGE_DATA* CONV_Dither(IMAGE_DATA* pImage, const CONV_FORMAT* pFormat) {
  if (!pImage) {
    ERR_Report(_acNoSource);
    return nullptr;
  }
  if (!pFormat) return nullptr;
  /* The errors spread on a copy, so that a cancelled run leaves the image as it was. */
  IMAGE_DATA* pWork = IMAGE_Copy(pImage);
  if (!pWork) return nullptr;
  IMAGE_DATA* pTrue = IMAGE_ToTrueColor(pWork);
  if (!pTrue) {
    IMAGE_Delete(pWork);
    return nullptr;
  }
  pWork = pTrue;
  const int xSize = pWork->xSize, ySize = pWork->ySize;
  // The destructor ends the progress display on each way out, a cancelled run included.
  struct Scope {
    Scope(int Rows) { PROGRESS_Begin("Dithering", uint64_t(Rows)); }
    ~Scope() { PROGRESS_End(); }
  } Progress(ySize);
  for (int y = ySize - 1; y >= 0; y--) {
    if (!PROGRESS_Step(uint64_t(ySize - 1 - y))) {
      IMAGE_Delete(pWork);
      return nullptr;
    }
    uint8_t* pRow = IMAGE_GetRow(pWork, y);
    uint8_t* pAbove = y > 0 ? IMAGE_GetRow(pWork, y - 1) : nullptr;
    for (int x = 0; x < xSize; x++) {
      uint8_t* p = pRow + 4 * size_t(x);
      // The pixel, with the errors it has collected, must be read before it is overwritten, since
      // the new errors are the difference between the two colours.
      COLOR a = COLOR_Make(p[2], p[1], p[0], p[3]);
      COLOR c = pFormat->pfIndex2Color(pFormat->pfColor2Index(a)) & 0xFFFFFF;
      // The transparency byte is cleared in every pixel, so CONV_ToFormat below finds no
      // transparent pixel to keep.
      p[0] = uint8_t(COLOR_B(c)), p[1] = uint8_t(COLOR_G(c)), p[2] = uint8_t(COLOR_R(c)), p[3] = 0;
      int eR = int(COLOR_R(a)) - int(COLOR_R(c));
      int eG = int(COLOR_G(a)) - int(COLOR_G(c));
      int eB = int(COLOR_B(a)) - int(COLOR_B(c));
      if (x + 1 < xSize) _Spread(p + 4, eR, eG, eB, 7);
      if (pAbove) {
        uint8_t* q = pAbove + 4 * size_t(x);
        if (x > 0) _Spread(q - 4, eR, eG, eB, 3);
        _Spread(q, eR, eG, eB, 5);
        if (x + 1 < xSize) _Spread(q + 4, eR, eG, eB, 1);
      }
    }
  }
  // CONV_ToFormat consumes pWork when it succeeds; when it fails, pWork still belongs to this
  // function. pImage is deleted only once the result exists.
  IMAGE_DATA* pNew = CONV_ToFormat(pWork, pFormat);
  if (!pNew) {
    IMAGE_Delete(pWork);
    return nullptr;
  }
  IMAGE_Delete(pImage);
  return pNew;
}
