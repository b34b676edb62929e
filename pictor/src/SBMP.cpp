/*
 * SBMP: reader of streamed run-length bitmaps (".sbmp"): "SB", width, height, NumColors
 * (16-bit little-endian each), NumColors RGB palette entries, then runs in row order from the
 * top-left pixel: 16-bit count + index byte with a palette, 16-bit count + red, green, blue
 * without one.
 */
#include "IMAGEIO.h"

#include "ERR.h"

#include <vector>

#define SBMP_MAX_FILE_BYTES 8000000u

IMAGE_DATA* SBMP_Decode(const uint8_t* p, size_t n) {
  if (n < 8) {
    ERR_Report("File too short (Incomplete header)");
    return nullptr;
  }
  if (p[0] != 'S' || p[1] != 'B') {
    ERR_Report("Illegal file header !");
    return nullptr;
  }
  int xSize = p[2] | (p[3] << 8);
  int ySize = p[4] | (p[5] << 8);
  unsigned NumColors = p[6] | (p[7] << 8);
  if (NumColors > 256) {
    ERR_Reportf("Illegal number of colors: %u (at most 256)", NumColors);
    return nullptr;
  }
  /* The header ends after NumColors even when no palette follows. */
  size_t Pos = 8;
  if (n - Pos < size_t(NumColors) * 3) {
    ERR_Report("File too short (Incomplete or missing color table)");
    return nullptr;
  }
  IMAGE_DATA* pImage = IMAGE_Create(xSize, ySize, NumColors);
  if (!pImage) return nullptr;
  for (unsigned i = 0; i < NumColors; i++, Pos += 3) {
    IMAGE_SetPalEntry(pImage, i, COLOR_Make(p[Pos], p[Pos + 1], p[Pos + 2], 0));
  }
  const size_t RunSize = NumColors ? 3 : 5;
  const uint64_t NumPixels = uint64_t(xSize) * uint64_t(ySize);
  uint64_t Done = 0;
  while (Done < NumPixels) {
    if (n - Pos < RunSize) {
      ERR_Report("File too short (Missing data)");
      return pImage;  /* the pixels decoded so far are kept */
    }
    uint64_t Count = p[Pos] | (p[Pos + 1] << 8);
    uint32_t Value;
    if (NumColors) {
      Value = p[Pos + 2];
      if (Value >= NumColors) {
        ERR_Reportf("Image could not be read (color index %u beyond the %u palette entries)", Value, NumColors);
        IMAGE_Delete(pImage);
        return nullptr;
      }
    } else {
      Value = COLOR_Make(p[Pos + 2], p[Pos + 3], p[Pos + 4], 0);
    }
    Pos += RunSize;
    if (Count > NumPixels - Done) Count = NumPixels - Done;  /* a run never leaves the image */
    for (; Count; Count--, Done++) {
      IMAGE_SetPixel(pImage, int(Done % uint64_t(xSize)), int(Done / uint64_t(xSize)), Value);
    }
  }
  return pImage;
}

IMAGE_DATA* SBMP_Load(FILE* pFile) {
  std::vector<uint8_t> Bytes;
  if (!pFile || !IMAGE_ReadFile(pFile, &Bytes, SBMP_MAX_FILE_BYTES, "File too short (truncated ?)")) return nullptr;
  return SBMP_Decode(Bytes.data(), Bytes.size());
}
