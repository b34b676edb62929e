/*
 * IMAGE: the image record, its accessors, the FORMAT catalogue and the document state
 * (current image, source path, undo history).
 */
#include "IMAGE.h"

#include "ERR.h"
#include "OCTREE.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Keeps bitmaps as heap records holding a block of pixel rows plus a 40-byte header with its
// palette behind it, and owns the working document built from them. IMAGE_Create builds each
// record, and copying and true-colour conversion go through it, so size checks and zeroed memory
// come from one place. Pixel and palette accessors share one byte order, and the colour counter
// and converter build on them. The current image and the undo slots each own their record, so a
// pointer must never sit in two of these places at once.
IMAGE_DATA* IMAGE_pCurrent;
char IMAGE_acSourcePath[IMAGE_MAX_PATH + 1];
static IMAGE_DATA* _apUndo[UNDO_NUM_SLOTS];

// Memory comes back zeroed, which IMAGE_Create relies on for the fields it does not set. A zero
// size is raised to one byte, so a null result means failure and nothing else.
void* IMAGE_Alloc(size_t size) {
  void* p = std::calloc(1, size ? size : 1);
  if (!p) ERR_Reportf("Failed to allocate 0x%.8X bytes of memory!", unsigned(size));
  return p;
}

void IMAGE_Free(void* p) { std::free(p); }

// Reads from the current file position to the end in 64 KiB chunks. An empty file succeeds with an
// empty vector. After a failure the vector may still hold the chunks read so far, so callers must
// go by the return value.
bool IMAGE_ReadFile(FILE* pFile, std::vector<uint8_t>* pBytes, size_t Limit, const char* sReadError) {
  pBytes->clear();
  uint8_t ac[65536];
  size_t n;
  while ((n = std::fread(ac, 1, sizeof ac, pFile)) > 0) {
    // Tested before the chunk is appended, so the vector never grows past Limit. With a Limit of
    // 10, a 10-byte file passes and an 11-byte file fails.
    if (pBytes->size() + n > Limit) {
      ERR_Report("File too long");
      return false;
    }
    pBytes->insert(pBytes->end(), ac, ac + n);
  }
  // fread returns 0 both at end of file and on error; only ferror tells them apart.
  if (std::ferror(pFile)) {
    ERR_Reportf("%s (%s)", sReadError, std::strerror(errno));
    return false;
  }
  return true;
}

uint32_t IMAGE_GetBytesPerLine(int32_t xSize, uint32_t bpp) {
  // Rounds the row up to a multiple of 4 bytes. Five pixels at 8 bpp give (40 + 31) / 32 = 2
  // words, so 8 bytes. A negative width counts as zero.
  return uint32_t(((uint64_t(bpp) * uint64_t(xSize > 0 ? xSize : 0) + 31) / 32) * 4);
}

bool IMAGE_SizeOk(int32_t xSize, int32_t ySize, uint32_t bpp) {
  if (xSize < 1 || ySize < 1) return false;
  // The same row rounding as IMAGE_GetBytesPerLine, but kept in 64 bits, so a huge width and
  // height cannot wrap round and slip under the limit.
  uint64_t bytes = ((uint64_t(bpp) * uint64_t(xSize) + 31) / 32) * 4 * uint64_t(ySize);
  return bytes <= IMAGE_MAX_BYTES;
}

static void _Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Writes the standard 40-byte DIB header in little-endian order, from fields that must already be
// set. The palette behind it is left alone. The height is stored as a positive number, which in
// this format means bottom-up rows and matches IMAGE_GetRow.
static void _FillInfo(IMAGE_DATA* pImage) {
  uint8_t* p = pImage->pInfo;
  std::memset(p, 0, 40);
  _Put32(p + 0, 40);
  _Put32(p + 4, uint32_t(pImage->xSize));
  _Put32(p + 8, uint32_t(pImage->ySize));
  p[12] = 1;
  // One byte is enough because IMAGE_Create only uses depths of 8 and 32.
  p[14] = uint8_t(pImage->BitsPerPixel);
  _Put32(p + 20, pImage->BytesPerLine * uint32_t(pImage->ySize));
  _Put32(p + 32, pImage->NumColors);
}

IMAGE_DATA* IMAGE_Create(int32_t xSize, int32_t ySize, uint32_t NumColors) {
  // A palette size of zero selects 32 bpp true colour; any other count selects 8 bpp with one
  // index byte per pixel.
  uint32_t bpp = NumColors ? 8 : 32;
  if (NumColors > 256) {
    ERR_Report("Palettes are supported with up to 256 entries only.");
    return nullptr;
  }
  if (xSize < 1 || ySize < 1) {
    ERR_Report("Illegal image size.");
    return nullptr;
  }
  // Must come before the row length and buffer size are computed, as those go into 32-bit fields.
  if (!IMAGE_SizeOk(xSize, ySize, bpp)) {
    ERR_Reportf("Image too large: %d x %d pixels need more than %u MiB.", int(xSize), int(ySize),
                unsigned(IMAGE_MAX_BYTES >> 20));
    return nullptr;
  }
  auto pImage = static_cast<IMAGE_DATA*>(IMAGE_Alloc(sizeof(IMAGE_DATA)));
  if (!pImage) return nullptr;
  pImage->xSize = xSize;
  pImage->ySize = ySize;
  pImage->BitsPerPixel = bpp;
  pImage->NumColors = NumColors;
  pImage->BytesPerLine = IMAGE_GetBytesPerLine(xSize, bpp);
  pImage->pData = static_cast<uint8_t*>(IMAGE_Alloc(size_t(pImage->BytesPerLine) * size_t(ySize)));
  pImage->pInfo = static_cast<uint8_t*>(IMAGE_Alloc(40 + 4 * size_t(NumColors)));
  // Both buffers are tested together; IMAGE_Delete copes with either being null because the record
  // started out zeroed.
  if (!pImage->pData || !pImage->pInfo) {
    IMAGE_Delete(pImage);
    return nullptr;
  }
  _FillInfo(pImage);
  return pImage;
}

// Returns an independent record that the caller owns, or null. NumColorsUsed is not carried over,
// so the copy counts its colours afresh when asked.
IMAGE_DATA* IMAGE_Copy(const IMAGE_DATA* pImage) {
  if (!pImage) return nullptr;
  IMAGE_DATA* pNew = IMAGE_Create(pImage->xSize, pImage->ySize, pImage->NumColors);
  if (!pNew) return nullptr;
  std::memcpy(pNew->pData, pImage->pData, size_t(pImage->BytesPerLine) * size_t(pImage->ySize));
  // Header and palette are one block, so a single copy moves both. The sizes match because the new
  // image was created with the same NumColors.
  std::memcpy(pNew->pInfo, pImage->pInfo, 40 + 4 * size_t(pImage->NumColors));
  pNew->HasTrans = pImage->HasTrans;
  pNew->HasAlpha = pImage->HasAlpha;
  return pNew;
}

void IMAGE_Delete(IMAGE_DATA* pImage) {
  if (!pImage) return;
  IMAGE_Free(pImage->pData);
  IMAGE_Free(pImage->pInfo);
  IMAGE_Free(pImage);
}

static bool _Inside(const IMAGE_DATA* pImage, int x, int y) {
  return pImage && x >= 0 && y >= 0 && x < pImage->xSize && y < pImage->ySize;
}

// Rows are stored bottom-up while y counts from the top: in an image 3 rows high, y = 0 is stored
// row 2. There is no range check here, so callers must pass a valid image and y.
uint8_t* IMAGE_GetRow(const IMAGE_DATA* pImage, int y) {
  return pImage->pData + size_t(pImage->ySize - 1 - y) * pImage->BytesPerLine;
}

// Returns a palette index for 8 bpp and a packed colour for 32 bpp. Outside the image, or with no
// image, the result is 0, which is also a legal pixel value.
uint32_t IMAGE_GetPixel(const IMAGE_DATA* pImage, int x, int y) {
  if (!_Inside(pImage, x, y)) return 0;
  const uint8_t* pRow = IMAGE_GetRow(pImage, y);
  if (pImage->BitsPerPixel == 8) return pRow[x];
  const uint8_t* p = pRow + 4 * size_t(x);
  // Byte 0 lands in bits 16 to 23 and byte 3 on top: stored bytes 11 22 33 44 (hex) read back as
  // 0x44112233. IMAGE_SetPixel and the palette accessors must keep this same order.
  return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void IMAGE_SetPixel(IMAGE_DATA* pImage, int x, int y, uint32_t value) {
  if (!_Inside(pImage, x, y)) return;
  uint8_t* pRow = IMAGE_GetRow(pImage, y);
  if (pImage->BitsPerPixel == 8) {
    // Only the low 8 bits are kept, and the index is not checked against NumColors.
    pRow[x] = uint8_t(value);
    return;
  }
  uint8_t* p = pRow + 4 * size_t(x);
  p[0] = uint8_t(value >> 16);
  p[1] = uint8_t(value >> 8);
  p[2] = uint8_t(value);
  p[3] = uint8_t(value >> 24);
}

COLOR IMAGE_GetPalEntry(const IMAGE_DATA* pImage, unsigned index) {
  if (!pImage || index >= pImage->NumColors) return 0;
  // The palette starts right after the 40-byte header, 4 bytes per entry, so entry 2 is at offset
  // 48.
  const uint8_t* p = pImage->pInfo + 40 + 4 * size_t(index);
  return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void IMAGE_SetPalEntry(IMAGE_DATA* pImage, unsigned index, COLOR color) {
  if (!pImage || index >= pImage->NumColors) return;
  uint8_t* p = pImage->pInfo + 40 + 4 * size_t(index);
  p[0] = uint8_t(color >> 16);
  p[1] = uint8_t(color >> 8);
  p[2] = uint8_t(color);
  p[3] = uint8_t(color >> 24);
}

// Resolves the palette, so callers get a colour at either depth. An index at or beyond NumColors
// yields 0.
COLOR IMAGE_GetColor(const IMAGE_DATA* pImage, int x, int y) {
  uint32_t v = IMAGE_GetPixel(pImage, x, y);
  if (pImage && pImage->NumColors) return IMAGE_GetPalEntry(pImage, v);
  return v;
}

// Replaces the palette with a blank one: all entries become 0 and the old colours are lost, so
// callers must fill it again. Pixels are untouched, and indices beyond the new size then read as
// colour 0.
bool IMAGE_SetPalSize(IMAGE_DATA* pImage, uint32_t NumColors) {
  if (!pImage || NumColors < 1 || NumColors > 256 || pImage->BitsPerPixel != 8) return false;
  auto pInfo = static_cast<uint8_t*>(IMAGE_Alloc(40 + 4 * size_t(NumColors)));
  if (!pInfo) return false;
  std::memcpy(pInfo, pImage->pInfo, 40);
  // Freed only once the new block exists and holds the header, so a failed allocation leaves the
  // image as it was.
  IMAGE_Free(pImage->pInfo);
  pImage->pInfo = pInfo;
  pImage->NumColors = NumColors;
  _Put32(pInfo + 32, NumColors);
  return true;
}

// Takes over the source on success: it is either returned itself or deleted, so callers must
// continue with the returned pointer only. If the new image cannot be created, null is returned
// and the source stays alive and still belongs to the caller.
IMAGE_DATA* IMAGE_ToTrueColor(IMAGE_DATA* pImage) {
  if (!pImage) {
    ERR_Report("Internal error : No source bitmap. (hBitmap == 0)");
    return nullptr;
  }
  // An image without palette and without HasAlpha is handed back unchanged. One with HasAlpha is
  // rebuilt, and the new record has that flag cleared.
  if (!pImage->NumColors && !pImage->HasAlpha) return pImage;
  IMAGE_DATA* pNew = IMAGE_Create(pImage->xSize, pImage->ySize, 0);
  if (!pNew) return nullptr;
  for (int y = 0; y < pImage->ySize; y++) {
    for (int x = 0; x < pImage->xSize; x++) {
      IMAGE_SetPixel(pNew, x, y, IMAGE_GetColor(pImage, x, y));
    }
  }
  IMAGE_Delete(pImage);
  return pNew;
}

// Counts distinct colours by feeding them to an octree and reading its number of leaves. Alpha is
// ignored. The result is cached in NumColorsUsed, where 0 stands for "not counted", so a failed
// count returns 0 and is tried again on the next call.
uint32_t IMAGE_CountColors(IMAGE_DATA* pImage) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return 0;
  }
  if (pImage->NumColorsUsed) return pImage->NumColorsUsed;
  /* A leaf limit above any count: the tree never merges, each leaf is one 24-bit colour. */
  OCTREE* pTree = OCTREE_Create(16777215u, 8);
  if (!pTree) return 0;
  int r = 0;
  if (pImage->NumColors) {
    bool abUsed[256] = {};
    for (int y = 0; y < pImage->ySize; y++) {
      const uint8_t* p = IMAGE_GetRow(pImage, y);
      // Marking used indices first means at most 256 tree insertions, however large the image.
      // Unused palette entries do not count, and two used entries with equal colours count once.
      for (int x = 0; x < pImage->xSize; x++) abUsed[p[x]] = true;
    }
    for (unsigned i = 0; i < 256 && !r; i++) {
      if (!abUsed[i]) continue;
      COLOR c = IMAGE_GetPalEntry(pImage, i);
      r = OCTREE_AddColor(pTree, COLOR_R(c), COLOR_G(c), COLOR_B(c));
    }
  } else {
    COLOR Run = 0;
    uint32_t n = 0;
    for (int y = 0; y < pImage->ySize && !r; y++) {
      const uint8_t* p = IMAGE_GetRow(pImage, y);
      for (int x = 0; x < pImage->xSize && !r; x++, p += 4) {
        COLOR c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // Equal neighbours are gathered into one run to save tree insertions. The test on n is
        // needed because Run starts as 0, which may also be the first pixel's real colour. For
        // pixels A A B, the tree gets A with count 2 when B appears, and B with count 1 after the
        // loops.
        if (n && c == Run) {
          n++;
          continue;
        }
        if (n) r = OCTREE_AddColors(pTree, COLOR_R(Run), COLOR_G(Run), COLOR_B(Run), n);
        Run = c;
        n = 1;
      }
    }
    // The last run has no following colour change to trigger it, so it is added here.
    if (n && !r) r = OCTREE_AddColors(pTree, COLOR_R(Run), COLOR_G(Run), COLOR_B(Run), n);
  }
  uint32_t Count = r ? 0 : OCTREE_GetNumLeaves(pTree);
  OCTREE_Delete(pTree);
  pImage->NumColorsUsed = Count;
  return Count;
}

/* FORMAT catalogue ------------------------------------------------------------------------- */

static const IMAGE_FORMAT_INFO _aFormat[] = {
  {1, "1 bit per pixel", 1, false, false, IMAGE_FORMAT_INFO::FOR_PALETTE_2},
  {2, "2 bit per pixel", 2, false, false, IMAGE_FORMAT_INFO::FOR_PALETTE_4},
  {4, "4 bit per pixel", 4, false, false, IMAGE_FORMAT_INFO::FOR_PALETTE_16},
  {5, "8 bit per pixel", 8, false, false, IMAGE_FORMAT_INFO::FOR_PALETTE_256},
  {6, "Compressed, RLE4", 4, false, true, IMAGE_FORMAT_INFO::FOR_PALETTE_16},
  {7, "Compressed, RLE8", 8, false, true, IMAGE_FORMAT_INFO::FOR_PALETTE_256},
  {8, "High color (565)", 16, false, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {9, "High color (565), red and blue swapped", 16, true, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {10, "High color (555)", 16, false, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {11, "High color (555), red and blue swapped", 16, true, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {12, "High color (565), compressed", 16, false, true, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {13, "High color (565), red and blue swapped, compressed", 16, true, true, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {15, "True color with alpha, compressed", 32, false, true, IMAGE_FORMAT_INFO::FOR_ALPHA},
  {16, "True color with alpha", 32, false, false, IMAGE_FORMAT_INFO::FOR_ALWAYS},
  {17, "True color 24bpp", 24, false, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {18, "Alpha channel, compressed", 8, false, true, IMAGE_FORMAT_INFO::FOR_ALPHA},
  {19, "12bpp (444_12),", 16, false, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {20, "12bpp (M444_12),", 16, true, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {21, "12bpp (444_12_1),", 16, false, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {22, "12bpp (M444_12_1),", 16, true, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {23, "12bpp (444_16),", 16, false, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {24, "12bpp (M444_16),", 16, true, false, IMAGE_FORMAT_INFO::FOR_NO_ALPHA},
  {25, "High color with Alpha(555)", 24, false, false, IMAGE_FORMAT_INFO::FOR_ALPHA},
  {26, "High color with Alpha(555), red and blue swapped", 24, true, false, IMAGE_FORMAT_INFO::FOR_ALPHA},
  {27, "High color with Alpha(565)", 24, false, false, IMAGE_FORMAT_INFO::FOR_ALPHA},
  {28, "High color with Alpha(565), red and blue swapped", 24, true, false, IMAGE_FORMAT_INFO::FOR_ALPHA},
  {29, "True color with alpha, r/b swapped, alpha inverted", 32, true, false, IMAGE_FORMAT_INFO::FOR_ALWAYS},
  {99, "True color with alpha, (Both variants)", 32, false, false, IMAGE_FORMAT_INFO::FOR_ENABLED},
};

// Returns a pointer into the static table, which must not be freed. The numbering has gaps: 3 and
// 14, for example, give null.
const IMAGE_FORMAT_INFO* IMAGE_GetFormatInfo(int Format) {
  for (const auto& f : _aFormat)
    if (f.Format == Format) return &f;
  return nullptr;
}

// Fills pFormats in the order the formats are offered and returns how many were written, never
// more than MaxFormats. With 10 palette colours, no alpha and Enable99 off, it writes 4, 5, 6, 7
// and then 15 entries of aNoAlpha, 19 in all.
int IMAGE_GetOfferedFormats(const IMAGE_DATA* pImage, bool Enable99, int* pFormats, int MaxFormats) {
  static const int aAlpha[] = {16, 29, 15, 99, 18, 25, 26, 27, 28};
  static const int aNoAlpha[] = {19, 20, 21, 22, 23, 24, 10, 11, 8, 9, 12, 13, 17, 16, 29, 99};
  int n = 0;
  auto add = [&](int f) {
    if (f == 99 && !Enable99) return;
    if (n < MaxFormats) pFormats[n++] = f;
  };
  if (!pImage) return 0;
  if (pImage->NumColors) {
    uint32_t c = pImage->NumColors;
    if (c <= 2) add(1);
    if (c <= 4) add(2);
    if (c <= 16) add(4);
    add(5);
    if (c <= 16) add(6);
    add(7);
  }
  if (pImage->HasAlpha) {
    for (int f : aAlpha) add(f);
  } else {
    for (int f : aNoAlpha) add(f);
  }
  return n;
}

/* Document state ---------------------------------------------------------------------------- */

void IMAGE_SetCurrent(IMAGE_DATA* pNew) {
  // The old image is freed here, so other pointers to it become invalid. The inequality test keeps
  // an image alive when it is set as current again; passing null just closes the document.
  if (IMAGE_pCurrent && IMAGE_pCurrent != pNew) IMAGE_Delete(IMAGE_pCurrent);
  IMAGE_pCurrent = pNew;
}

void IMAGE_SetSourcePath(const char* sPath) {
  std::strncpy(IMAGE_acSourcePath, sPath ? sPath : "", IMAGE_MAX_PATH);
  // strncpy writes no terminator when the path fills all IMAGE_MAX_PATH characters, so it is set
  // here; longer paths are cut.
  IMAGE_acSourcePath[IMAGE_MAX_PATH] = 0;
}

void UNDO_Push(void) {
  if (!IMAGE_pCurrent) return;
  // Copied before the history is touched, so a failed copy loses no undo step.
  IMAGE_DATA* pCopy = IMAGE_Copy(IMAGE_pCurrent);
  if (!pCopy) return;
  // The oldest slot is about to be overwritten by the shift, so its image must be freed first.
  IMAGE_Delete(_apUndo[UNDO_NUM_SLOTS - 1]);
  std::memmove(&_apUndo[1], &_apUndo[0], sizeof(_apUndo[0]) * (UNDO_NUM_SLOTS - 1));
  _apUndo[0] = pCopy;
}

void UNDO_Pop(void) {
  if (!_apUndo[0]) return;
  // Ownership moves from slot 0 to the current image, so the slot is not deleted; the image being
  // replaced is freed.
  IMAGE_SetCurrent(_apUndo[0]);
  std::memmove(&_apUndo[0], &_apUndo[1], sizeof(_apUndo[0]) * (UNDO_NUM_SLOTS - 1));
  // After the shift the last two slots hold the same pointer. Without this the image would be
  // freed twice later on.
  _apUndo[UNDO_NUM_SLOTS - 1] = nullptr;
}

// Drops the newest step without changing the current image, unlike UNDO_Pop. With an empty history
// it does nothing harmful, as IMAGE_Delete accepts null.
void UNDO_Discard(void) {
  IMAGE_Delete(_apUndo[0]);
  std::memmove(&_apUndo[0], &_apUndo[1], sizeof(_apUndo[0]) * (UNDO_NUM_SLOTS - 1));
  _apUndo[UNDO_NUM_SLOTS - 1] = nullptr;
}

void UNDO_Clear(void) {
  for (auto& p : _apUndo) {
    IMAGE_Delete(p);
    p = nullptr;
  }
}

// Slot 0 is the newest step. The history keeps ownership, so the pointer is good only until the
// slot is popped, discarded, cleared or pushed out.
IMAGE_DATA* UNDO_GetSlot(int n) { return (n >= 0 && n < UNDO_NUM_SLOTS) ? _apUndo[n] : nullptr; }
