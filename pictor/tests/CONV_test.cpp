/*
 * Fixed colour formats: colour-to-index and index-to-colour values worked by hand from the
 * formats' formulas, plain conversion of palette and true-colour images (with and without
 * preserved transparency) and Floyd-Steinberg dithering on cases worked by hand.
 */
#include "CONV.h"
#include "SETTINGS.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Red sits in the low byte, green in the next and blue in bits 16 to 23; the top byte, which holds
// transparency, stays 0 (opaque). The arguments are not masked, so a value above 255 would spill
// into the next channel.
COLOR Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
COLOR Grey(uint32_t v) { return Rgb(v, v, v); }

// Sets the global preserve setting for one scope. The member initialiser of old runs before the
// constructor body, so it catches the previous value, and the destructor puts that back even when
// a failed ASSERT leaves the test early.
struct PreserveScope {
  uint32_t old = SETTINGS.PreserveTrans;
  explicit PreserveScope(uint32_t v) { SETTINGS.PreserveTrans = v; }
  ~PreserveScope() { SETTINGS.PreserveTrans = old; }
};

// Builds an image without a palette, so each pixel holds a colour value instead of an index. The
// list px runs row by row from the top and must have at least w * h entries.
IMAGE_DATA* TrueColor(int w, int h, const std::vector<COLOR>& px) {
  IMAGE_DATA* img = IMAGE_Create(w, h, 0);
  for (int i = 0; i < w * h; i++) IMAGE_SetPixel(img, i % w, i / w, px[size_t(i)]);
  return img;
}

}  // namespace

TEST(ConvFormat, DescriptorsCoverTheMenu) {
  // The position in the table is the format number, so the order must follow the CONV_ constants.
  // Each mask is the highest index of its format: 15 for sixteen greys, 4095 for the 12 bits of
  // 444.
  const uint32_t masks[CONV_NUM_FORMATS] = {1, 3, 15, 63, 255, 7, 63, 255, 255, 255, 255, 4095, 32767, 65535, 0xFFFFFF};
  for (int i = 0; i < CONV_NUM_FORMATS; i++) {
    ASSERT_NE(CONV_GetFormat(i), nullptr) << i;
    EXPECT_EQ(CONV_GetFormat(i)->IndexMask, masks[i]) << i;
  }
  // Both neighbours of the valid range 0 to 14 must give null instead of reading outside the
  // table.
  EXPECT_EQ(CONV_GetFormat(-1), nullptr);
  EXPECT_EQ(CONV_GetFormat(15), nullptr);
}

// Divisions in the remarks are integer divisions. Red takes the lowest index bits and blue the
// highest, so the digits of a name read blue, green, red: 233 has three bits of red, three of
// green at bit 3 and two of blue at bit 6. In 8666 the low cube indices stay in place (pure red is
// 5), while cube index 108 becomes 148 and 215 becomes 255; the gap holds the 16 greys from 120
// on.
TEST(ConvFormat, ColorToIndexByHand) {
  struct Case { int format; COLOR color; uint32_t index; };
  const Case cases[] = {
    {CONV_BW, Rgb(127, 127, 127), 0},                    // sum 381
    {CONV_BW, Rgb(128, 127, 127), 1},                    // sum 382
    {CONV_GRAY4, Grey(128), 2},                          // (384 + 127) / 255
    {CONV_GRAY4, Grey(255), 3},
    {CONV_GRAY16, Grey(255), 15},                        // (45 + 1) / 3
    {CONV_GRAY16, Rgb(0x10, 0, 0), 0},                   // (1 + 1) / 3
    {CONV_GRAY16, Rgb(0x20, 0x20, 0), 1},                // (2 + 2 + 1) / 3
    {CONV_GRAY64, Grey(255), 63},
    {CONV_GRAY64, Rgb(254, 255, 255), 63},               // 764 * 64 / 765 = 63.9
    {CONV_GRAY64, Grey(4), 1},                           // 12 * 64 / 765 = 1.004
    {CONV_GRAY256, Rgb(10, 20, 31), 20},                 // 61 / 3
    {CONV_111, Rgb(128, 127, 200), 5},                   // red and blue bits
    {CONV_222, Rgb(170, 85, 255), 2 | 1 << 2 | 3 << 4},
    {CONV_222, Rgb(42, 43, 127), 0 | 1 << 2 | 1 << 4},   // 84 / 85, 85 / 85, 169 / 85
    {CONV_233, Rgb(128, 255, 128), 4 | 7 << 3 | 2 << 6}, // 1023 / 255, 1912 / 255, 170 / 85
    {CONV_323, Rgb(255, 43, 36), 7 | 1 << 3 | 1 << 5},   // blue 379 / 255
    {CONV_332, Rgb(127, 37, 255), 1 | 1 << 2 | 7 << 5},  // 169 / 85, 386 / 255
    {CONV_8666, Grey(128), 128},                         // (128 + 8) / 17 + 120
    {CONV_8666, Rgb(255, 0, 0), 5},                      // pure red: cube index 5
    {CONV_8666, Rgb(0, 0, 153), 148},                    // 36 * 3 = 108, moved up by 40
    {CONV_8666, Rgb(255, 255, 254), 255},                // not a grey: 5 + 30 + 180 + 40
    {CONV_444, Rgb(255, 8, 9), 15 | 0 << 4 | 1 << 8},
    {CONV_555, Rgb(255, 4, 5), 31 | 0 << 5 | 1 << 10},   // 252 / 255, 283 / 255
    {CONV_565, Rgb(0, 2, 0), 0},                         // 253 / 255
    {CONV_565, Rgb(0, 3, 0), 1 << 5},                    // 316 / 255
    {CONV_RGB, 0xAB123456, 0x123456},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CONV_GetFormat(c.format)->pfColor2Index(c.color), c.index)
        << CONV_GetFormat(c.format)->sName << " colour " << std::hex << c.color;
}

// Formats differ in how they round on the way back. Gray64 truncates, so index 62 gives 15810 / 63
// = 250.95 and thus 250, whereas 565 rounds its green: 32 * 255 / 63 = 129.5 becomes 130. In 8666,
// index 128 is the ninth grey, 8 * 17 = 136 = 0x88, and 110 and 140 lie in the unused gaps on
// either side of the ramp.
TEST(ConvFormat, IndexToColorByHand) {
  struct Case { int format; uint32_t index; COLOR color; };
  const Case cases[] = {
    {CONV_BW, 1, 0xFFFFFF},
    {CONV_GRAY4, 2, 0xAAAAAA},
    {CONV_GRAY16, 3, 0x333333},
    {CONV_GRAY64, 1, Grey(4)},                      // 255 / 63
    {CONV_GRAY64, 62, Grey(250)},                   // 15810 / 63
    {CONV_GRAY256, 7, Grey(7)},
    {CONV_111, 6, Rgb(0, 255, 255)},
    {CONV_222, 2 | 1 << 2 | 3 << 4, Rgb(170, 85, 255)},
    {CONV_233, 4 | 7 << 3 | 2 << 6, Rgb(145, 255, 170)},  // 4 * 255 / 7
    {CONV_323, 7 | 1 << 3 | 1 << 5, Rgb(255, 85, 36)},
    {CONV_332, 1 | 1 << 2 | 7 << 5, Rgb(85, 36, 255)},
    {CONV_8666, 128, 0x888888},
    {CONV_8666, 110, 0},
    {CONV_8666, 140, 0},
    {CONV_8666, 148, Rgb(0, 0, 153)},
    {CONV_8666, 5, Rgb(255, 0, 0)},
    {CONV_8666, 255, 0xFFFFFF},
    {CONV_444, 15 | 1 << 8, Rgb(255, 0, 17)},
    {CONV_555, 1 | 2 << 5 | 31 << 10, Rgb(8, 16, 255)},  // 5-to-8 table
    {CONV_565, 32 << 5, Rgb(0, 130, 0)},                 // (32 * 255 + 31) / 63
    {CONV_565, 0xFFFF, 0xFFFFFF},
    {CONV_RGB, 0x123456, 0x123456},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CONV_GetFormat(c.format)->pfIndex2Color(c.index), c.color)
        << CONV_GetFormat(c.format)->sName << " index " << c.index;
}

/* A colour of the format converts back to itself: converting twice changes nothing. (The
   greys of the 8666 cube land on the grey ramp, same colour; its unused indices are black.) */
TEST(ConvFormat, FormatColoursAreStable) {
  for (int f = 0; f < CONV_NUM_FORMATS; f++) {
    const CONV_FORMAT* p = CONV_GetFormat(f);
    // Leaves out the 24-bit format, whose index is the colour itself and would need over 16
    // million rounds; the 65536 indices of 565 are the longest run left.
    if (p->IndexMask > 0xFFFF) continue;
    for (uint32_t i = 0; i <= p->IndexMask; i++) {
      COLOR c = p->pfIndex2Color(i);
      ASSERT_EQ(p->pfIndex2Color(p->pfColor2Index(c)), c) << p->sName << " index " << i;
      // In 8666 two indices can share a colour: cube index 43 (1 + 6 + 36) is grey 51, which
      // converts to (51 + 8) / 17 + 120 = 123. Only the colour can be compared there, not the
      // index.
      if (f != CONV_8666) {
        ASSERT_EQ(p->pfColor2Index(c), i) << p->sName << " index " << i;
      }
    }
  }
}

TEST(ConvToFormat, PaletteImageThroughItsEntries) {
  IMAGE_DATA* img = IMAGE_Create(3, 1, 3);
  IMAGE_SetPalEntry(img, 0, Rgb(255, 0, 0));
  IMAGE_SetPalEntry(img, 1, Rgb(0, 3, 0));
  IMAGE_SetPalEntry(img, 2, Rgb(1, 2, 3));
  // The indices run backwards (2, 1, 0), so the results below come out right only if each pixel is
  // looked up in the palette.
  for (int x = 0; x < 3; x++) IMAGE_SetPixel(img, x, 0, uint32_t(2 - x));
  img->HasTrans = 1;
  // Taken before the first conversion, so that the second one starts from an untouched source with
  // HasTrans still set.
  IMAGE_DATA* copy = IMAGE_Copy(img);

  /* To 565: a true-colour image of the quantised palette colours. */
  IMAGE_DATA* tc = CONV_ToFormat(img, CONV_GetFormat(CONV_565));
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(tc->NumColors, 0u);
  EXPECT_EQ(tc->HasAlpha, 0u);
  EXPECT_EQ(IMAGE_GetColor(tc, 0, 0), 0u);                // (1, 2, 3) quantises to black
  EXPECT_EQ(IMAGE_GetColor(tc, 1, 0), Rgb(0, 4, 0));      // green 1 of 63: (255 + 31) / 63
  EXPECT_EQ(IMAGE_GetColor(tc, 2, 0), Rgb(255, 0, 0));
  IMAGE_Delete(tc);

  /* To Gray16: the fixed grey palette; HasTrans is not carried over. */
  IMAGE_DATA* g = CONV_ToFormat(copy, CONV_GetFormat(CONV_GRAY16));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->NumColors, 16u);
  EXPECT_EQ(g->HasTrans, 0);
  for (unsigned i = 0; i < 16; i++) EXPECT_EQ(IMAGE_GetPalEntry(g, i), i * 0x111111u);
  EXPECT_EQ(IMAGE_GetPixel(g, 0, 0), 0u);  // (0 + 0 + 0 + 1) / 3
  EXPECT_EQ(IMAGE_GetPixel(g, 1, 0), 0u);
  EXPECT_EQ(IMAGE_GetPixel(g, 2, 0), 5u);  // (15 + 0 + 0 + 1) / 3
  IMAGE_Delete(g);
}

TEST(ConvToFormat, PreservedTransparency) {
  // Only a top byte of 0xFF counts as transparent: 0xFE, one step short, is converted like an
  // opaque pixel. The last two pixels are the same grey with and without transparency, which under
  // Gray16 gives 0 against (8 + 8 + 8 + 1) / 3 = 8 when transparency is preserved.
  const std::vector<COLOR> px = {0xFFFFFFFF, 0xFEFFFFFF, 0xFF000000 | Grey(0x80), Grey(0x80)};
  struct Case { uint32_t preserve; int format; std::vector<uint32_t> want; uint8_t hasTrans; };
  const Case cases[] = {
    {1, CONV_GRAY16, {0, 15, 0, 8}, 1},
    {0, CONV_GRAY16, {15, 15, 8, 8}, 0},
    /* True-colour result: a preserved pixel takes the colour of index 0, opaque. */
    {1, CONV_565, {0, 0xFFFFFF, 0, Rgb(132, 130, 132)}, 0},
  };
  for (const Case& c : cases) {
    // Lives for one round of the loop, so each case starts from the original setting.
    PreserveScope scope(c.preserve);
    IMAGE_DATA* img = TrueColor(4, 1, px);
    img->HasAlpha = 1;
    IMAGE_DATA* out = CONV_ToFormat(img, CONV_GetFormat(c.format));
    ASSERT_NE(out, nullptr);
    for (int x = 0; x < 4; x++) EXPECT_EQ(IMAGE_GetPixel(out, x, 0), c.want[size_t(x)]) << c.format << " x " << x;
    EXPECT_EQ(out->HasTrans, c.hasTrans);
    EXPECT_EQ(out->HasAlpha, 0u);
    IMAGE_Delete(out);
  }
}

// A missing image is passed through as a null result by both the plain and the dithering
// conversion.
TEST(ConvToFormat, NoImage) {
  EXPECT_EQ(CONV_ToFormat(nullptr, CONV_GetFormat(CONV_BW)), nullptr);
  EXPECT_EQ(CONV_Dither(nullptr, CONV_GetFormat(CONV_BW)), nullptr);
}

/* Dithering to BW, worked by hand (rows visited bottom-up; shares 7/16 right, 3/16, 5/16
   and 1/16 to the row above, truncated toward zero, clamped). */
TEST(ConvDither, CasesWorkedByHand) {
  // Both lists start with the top row, while dithering starts at the bottom. In the 1 x 2 cases
  // the second entry is therefore quantised first and its error changes the first one; with a
  // width of 1 only the 5/16 share finds a pixel, the others fall outside the image.
  struct Case { int w, h; std::vector<COLOR> px; std::vector<uint32_t> want; const char* why; };
  const Case cases[] = {
    {1, 1, {Grey(100)}, {0}, "a single pixel is only quantised"},
    /* bottom 130 -> white, error -125; top gets -625 / 16 = -39 (not -40): 128 -> 1 */
    {1, 2, {Grey(167), Grey(130)}, {1, 1}, "negative share truncated toward zero"},
    /* 166 - 39 = 127 -> 0, where plain conversion gives 1 */
    {1, 2, {Grey(166), Grey(130)}, {0, 1}, "error moves the pixel above"},
    /* bottom 120 -> black, error +120; top 250 + 37 clamps to 255 (would wrap to 31) */
    {1, 2, {Grey(250), Grey(120)}, {1, 0}, "channel clamped at 255"},
    /* (0,1): 90 -> 0, e 90: (1,1) 129, (0,0) 118, (1,0) 95; (1,1): 129 -> 255, e -126:
       (0,0) 95, (1,0) 56; (0,0): 95 -> 0, e 95: (1,0) 97 -> 0. Plain: all 0. */
    {2, 2, {Grey(90), Grey(90), Grey(90), Grey(90)}, {0, 0, 0, 1}, "all four neighbours"},
  };
  for (const Case& c : cases) {
    IMAGE_DATA* img = TrueColor(c.w, c.h, c.px);
    IMAGE_DATA* out = CONV_Dither(img, CONV_GetFormat(CONV_BW));
    ASSERT_NE(out, nullptr) << c.why;
    ASSERT_EQ(out->NumColors, 2u);
    for (int i = 0; i < c.w * c.h; i++)
      EXPECT_EQ(IMAGE_GetPixel(out, i % c.w, i / c.w), c.want[size_t(i)]) << c.why << ", pixel " << i;
    IMAGE_Delete(out);
  }
}

TEST(ConvDither, ClearsTransparencyAndTakesPaletteImages) {
  // Switched on so that the cleared HasTrans below shows that dithering does not follow this
  // setting, unlike the plain conversion.
  PreserveScope scope(1);
  IMAGE_DATA* img = TrueColor(2, 1, {0xFF000000, Grey(200)});
  img->HasAlpha = 1;
  IMAGE_DATA* out = CONV_Dither(img, CONV_GetFormat(CONV_GRAY4));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->HasTrans, 0);
  /* (0,0) black, no error; (1,0) 200 -> (600 + 127) / 255 = 2 */
  EXPECT_EQ(IMAGE_GetPixel(out, 0, 0), 0u);
  EXPECT_EQ(IMAGE_GetPixel(out, 1, 0), 2u);
  IMAGE_Delete(out);

  /* A palette image is dithered through its colours: the 2 x 2 grey 90 case. */
  IMAGE_DATA* pal = IMAGE_Create(2, 2, 1);
  // No pixel is set: the expected result needs a new image whose pixels all refer to entry 0, the
  // single grey.
  IMAGE_SetPalEntry(pal, 0, Grey(90));
  out = CONV_Dither(pal, CONV_GetFormat(CONV_BW));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(IMAGE_GetPixel(out, 1, 1), 1u);
  // Indices are unsigned, so a sum of 0 proves that all three remaining pixels are black.
  EXPECT_EQ(IMAGE_GetPixel(out, 0, 0) + IMAGE_GetPixel(out, 1, 0) + IMAGE_GetPixel(out, 0, 1), 0u);
  IMAGE_Delete(out);
}
