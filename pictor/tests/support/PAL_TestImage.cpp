/*
 * Moves pixels one by one between RGBA buffers and IMAGE_DATA. Both keep red in the low byte and
 * blue in the third, so the colours pass unchanged and only the top byte is inverted, alpha 255
 * becoming transparency 0. Load chains an ImageMagick read into FromRgba.
 */
#include "support/PAL_TestImage.h"

namespace paltest {

IMAGE_DATA* FromRgba(const testutil::Rgba& img) {
  IMAGE_DATA* p = IMAGE_Create(img.width, img.height, 0);
  if (!p) return nullptr;
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < img.width; x++) {
      uint32_t v = img.At(x, y);
      uint32_t a = v >> 24;
      // A single pixel below full alpha marks the whole image.
      if (a != 255) p->HasAlpha = 1;
      IMAGE_SetPixel(p, x, y, (v & 0xFFFFFF) | (255 - a) << 24);
    }
  return p;
}

testutil::Rgba ToRgba(const IMAGE_DATA* p) {
  testutil::Rgba r;
  r.width = p->xSize;
  r.height = p->ySize;
  r.px.resize(size_t(r.width) * size_t(r.height) * 4);
  for (int y = 0; y < r.height; y++)
    for (int x = 0; x < r.width; x++) {
      COLOR c = IMAGE_GetColor(p, x, y);
      uint8_t* q = &r.px[(size_t(y) * size_t(r.width) + size_t(x)) * 4];
      q[0] = uint8_t(c);
      q[1] = uint8_t(c >> 8);
      q[2] = uint8_t(c >> 16);
      q[3] = uint8_t(255 - (c >> 24));
    }
  return r;
}

IMAGE_DATA* Load(const testutil::fs::path& file) {
  testutil::Rgba img;
  if (!testutil::MagickRead(file, &img)) return nullptr;
  return FromRgba(img);
}

}  // namespace paltest
