/* Fuzzes XBF_ReadBuffer: any bytes give a font whose characters lie inside their planes, or
   none with a message (detection on; the type question has no window and fails). */
#include "ERR.h"
#include "FONT.h"
#include "XBF.h"

static void _Quiet(const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ERR_SetMessageBox(_Quiet);
  for (int suppress = 0; suppress < 2; suppress++) {
    FONT_DATA* f = XBF_ReadBuffer(data, size, "fuzz.xbf", suppress);
    if (f) {
      unsigned sum = 0;
      for (unsigned c = 0; c < FONT_NUM_CODES; c++) {
        const CHAR_DATA* ch = &f->aChar[c];
        if (!ch->Enabled) continue;
        /* Every pixel the plane holds (an empty character of a tall font has no rows). */
        int bpl = FONT_GetBytesPerLine(f->Type, ch->XSize);
        int rows = bpl ? static_cast<int>(ch->PlaneSize / static_cast<unsigned>(bpl)) : 0;
        if (rows > FONT_GetRows(f, c)) rows = FONT_GetRows(f, c);
        for (int y = 0; y < rows; y++)
          for (int x = 0; x < ch->XSize; x++) sum += static_cast<unsigned>(FONT_GetPixel(f, c, x, y));
      }
      (void)sum;
    }
    FONT_Delete(f);
  }
  return 0;
}
