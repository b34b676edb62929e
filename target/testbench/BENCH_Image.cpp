/* BENCH_Image: image comparison and dumps (see BENCH_Image.h). */
#include "BENCH_Image.h"

#include <cstdio>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Compares pixel images and moves them to and from files. Both writers turn indices into 8-bit
// grey through Grey first, so they refuse the same input: depths outside 1 to 8 and empty images.
// Reading does not undo the scaling, so a 4-bit index 5 is written as 85 and comes back as 85.
bool Grey(const BENCH_IMAGE &Image, int BitsPerPixel, std::vector<unsigned char> *pOut) {
  if (BitsPerPixel < 1 || BitsPerPixel > 8 || Image.xSize <= 0 || Image.ySize <= 0) {
    return false;
  }
  unsigned Max = (1u << BitsPerPixel) - 1;
  pOut->resize(Image.aPix.size());
  for (size_t i = 0; i < Image.aPix.size(); i++) {
    (*pOut)[i] = (unsigned char)((Image.aPix[i] & Max) * 255 / Max);
  }
  return true;
}

}  // namespace

std::string BENCH_Image_Diff(const BENCH_IMAGE &Got, const BENCH_IMAGE &Want) {
  char a[96];
  // Sizes must match before the loops, which use the limits of Got to index both images.
  if (Got.xSize != Want.xSize || Got.ySize != Want.ySize) {
    std::snprintf(a, sizeof(a), "size %dx%d vs %dx%d", Got.xSize, Got.ySize, Want.xSize, Want.ySize);
    return a;
  }
  for (int y = 0; y < Got.ySize; y++) {
    for (int x = 0; x < Got.xSize; x++) {
      if (Got.At(x, y) != Want.At(x, y)) {
        std::snprintf(a, sizeof(a), "(%d,%d): %u vs %u", x, y, (unsigned)Got.At(x, y),
                      (unsigned)Want.At(x, y));
        return a;
      }
    }
  }
  return "";
}

int BENCH_Image_WritePNG(const BENCH_IMAGE &Image, int BitsPerPixel, const char *pPath) {
  std::vector<unsigned char> g;
  if (!Grey(Image, BitsPerPixel, &g)) {
    return 1;
  }
  return stbi_write_png(pPath, Image.xSize, Image.ySize, 1, g.data(), Image.xSize) ? 0 : 1;
}

int BENCH_Image_WritePGM(const BENCH_IMAGE &Image, int BitsPerPixel, const char *pPath) {
  std::vector<unsigned char> g;
  if (!Grey(Image, BitsPerPixel, &g)) {
    return 1;
  }
  FILE *f = std::fopen(pPath, "wb");
  if (!f) {
    return 1;
  }
  std::fprintf(f, "P5\n%d %d\n255\n", Image.xSize, Image.ySize);
  size_t n = std::fwrite(g.data(), 1, g.size(), f);
  // fclose comes first so that the file is closed even after a short write; its result also
  // reveals data that could not be flushed.
  return (std::fclose(f) == 0 && n == g.size()) ? 0 : 1;
}

int BENCH_Image_ReadPGM(const char *pPath, BENCH_IMAGE *pImage) {
  FILE *f = std::fopen(pPath, "rb");
  if (!f) {
    return 1;
  }
  int w = 0, h = 0, Max = 0;
  int ok = std::fscanf(f, "P5 %d %d %d", &w, &h, &Max) == 3 && w > 0 && h > 0 && Max > 0 &&
           Max < 256 && w <= 65535 && h <= 65535;
  // fscanf stops right behind the digits of maxval. Exactly one byte is dropped, because further
  // bytes that look like white space may already be pixels.
  if (ok && std::fgetc(f) == EOF) {  /* the single white space after maxval */
    ok = 0;
  }
  std::vector<unsigned char> g(ok ? (size_t)w * h : 0);
  if (ok && std::fread(g.data(), 1, g.size(), f) != g.size()) {
    ok = 0;
  }
  std::fclose(f);
  // A failed read returns before the assignment, so the caller's image keeps its old contents.
  if (!ok) {
    return 1;
  }
  *pImage = BENCH_IMAGE(w, h);
  for (size_t i = 0; i < g.size(); i++) {
    pImage->aPix[i] = g[i];
  }
  return 0;
}
