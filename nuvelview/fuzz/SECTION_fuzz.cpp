// Random section headers over a buffer that stands for the mapped view: set-up, every reader,
// the layer pictures at several zooms and scroll positions, the composite and the clipboard
// block must stay inside the buffer.
#include "PAINT.h"
#include "SIM.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int layers = 1 + data[1] % 3;
  // Each layer gets its own copy of the input, of exactly the input's length.
  std::vector<std::vector<uint8_t>> views(size_t(layers), std::vector<uint8_t>(data, data + size));
  for (int i = 0; i < layers; ++i) {
    std::vector<uint8_t>& v = views[size_t(i)];
    if (i > 0 && v.size() > 140) v[104] ^= uint8_t(i * 7), v[132] ^= uint8_t(i);  // vary PosX, TransMode
    if (data[0] & 1) v[0] = SIM_MARKER;
    SIM_SetupLayer(i, v.data(), v.size());
  }
  volatile uint32_t sink = 0;
  for (int i = 0; i < layers; ++i) {
    for (int f = SIM_XSIZE; f <= SIM_TRANSMODE; f += 4) sink += uint32_t(SIM_Read(i, SIM_FIELD(f)));
    sink += SIM_GetPaletteColor(data[2], i);
    sink += SIM_GetPixel(i, data[2] - 8, data[3] - 8);
    PAINT_FillBitmapHeader(i);
    static uint32_t pic[40 * 40];
    for (int zoom = 1; zoom <= 3; ++zoom) {
      int sx = (data[2] % 16) - 4, sy = (data[3] % 16) - 4;
      PAINT_LayerPicture(i, (data[0] & 2) != 0, sx, sy, zoom, pic, 40, 40, 40);
      PAINT_Grid(pic, 40, 40, 40, zoom, 40 + sx, 40 - sy, 0xFF3F3F3F);
    }
    std::vector<uint8_t> dib;
    if (PAINT_CopyDib(i, (data[0] & 4) != 0, nullptr, 0, 0, &dib)) sink += dib[dib.size() - 1];
  }
  static uint32_t comp[24 * 24];
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) comp[y * 24 + x] = PAINT_CompositeColor(x, y, layers - 1);
  std::vector<uint8_t> dib;
  if (PAINT_CopyDib(-1, false, comp, 24, 24, &dib)) sink += dib[0];
  SIM_SetMouse(1, 2, 3, data[2] % 16 - 1);
  SIM_Detach();
  (void)sink;
  return 0;
}
