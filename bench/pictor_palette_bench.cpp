// Helper of bench/pictor_palette.sh: Floyd-Steinberg dithering to the fixed 8666 palette
// through the library, timed from file to file like the peer.
//   pictor_palette_bench dither IN.png OUT.bmp     load PNG, dither to 8666, save a bitmap
//   pictor_palette_bench palette OUT.png           the 8666 colours as a 256 x 1 PNG
#include "BMP.h"
#include "CONV.h"
#include "ERR.h"
#include "IMAGEIO.h"

#include <cstdio>
#include <cstring>

static void _Print(const char* s) { std::fprintf(stderr, "%s\n", s); }

static int _Save(IMAGE_DATA* p, const char* sName, bool Png) {
  FILE* f = std::fopen(sName, "wb");
  if (!f) return 1;
  int r = 0;
  if (Png) {
    IMAGE_DATA* w = PNG_Save(p, f);
    r = !w;
    p = w;
  } else {
    r = BMP_Save(p, f);
  }
  r |= std::fclose(f);
  IMAGE_Delete(p);
  return r;
}

int main(int argc, char** argv) {
  ERR_SetMessageHandler(_Print);
  const CONV_FORMAT* pFormat = CONV_GetFormat(CONV_8666);
  if (argc == 3 && !std::strcmp(argv[1], "palette")) {
    IMAGE_DATA* p = IMAGE_Create(256, 1, 0);
    for (int i = 0; i < 256; i++) IMAGE_SetPixel(p, i, 0, pFormat->pfIndex2Color(uint32_t(i)));
    return _Save(p, argv[2], true);
  }
  if (argc != 4 || std::strcmp(argv[1], "dither")) {
    std::fprintf(stderr, "usage: %s dither IN.png OUT.png | palette OUT.png\n", argv[0]);
    return 2;
  }
  FILE* f = std::fopen(argv[2], "rb");
  if (!f) return 1;
  IMAGE_DATA* p = PNG_Load(f);
  std::fclose(f);
  if (!p) return 1;
  IMAGE_DATA* d = CONV_Dither(p, pFormat);
  if (!d) return 1;
  return _Save(d, argv[3], false);
}
