/*
 * An independent reader of generated C bitmap sources: preprocesses the text for a given
 * GUI_USE_ARGB, finds the GUI_BITMAP record, its pixel array and palette, and decodes the
 * pixels by the draw method named in the record (plain palette rows, RLE4/8, RLE16, RLE32,
 * alpha RLE, 16-bit words, 24-bit, 555/565 with alpha, 8888 in both orders).
 * It knows only the data encodings, nothing of the writer.
 */
#ifndef CSRC_DECODER_H
#define CSRC_DECODER_H

#include <cstdint>
#include <string>
#include <vector>

namespace csrcdec {

/* One pixel at the precision of its encoding (a 5-bit red is 0..31). t is the transparency
   byte (0 opaque) for encodings that carry one, else 0. */
struct Pixel {
  unsigned r = 0, g = 0, b = 0, t = 0;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && t == o.t; }
};

struct Bitmap {
  std::string id;
  int xSize = 0, ySize = 0, bytesPerLine = 0;
  std::string bitsPerPixel;  /* text of the member */
  std::string method;        /* draw-method name, "NULL" for plain palette data */
  /* Palette data: indices and the colours (0xBBGGRR or 0xAARRGGBB as compiled). */
  bool hasPalette = false;
  bool paletteIsNull = false;  /* the palette record points to NULL */
  bool hasTrans = false;
  int numEntries = 0;
  std::vector<uint32_t> colors;
  std::vector<unsigned> indices;
  /* True-colour data. */
  int rBits = 8, gBits = 8, bBits = 8;
  bool alpha = false;
  std::vector<Pixel> pixels;
  /* Run-length streams: bytes counted up to (not including) the end marker. */
  size_t rleBytes = 0;
};

/* Decodes the text; false with a reason in *err when it does not parse. */
bool Decode(const std::string& text, int useArgb, Bitmap* out, std::string* err);

/* Removes comments and evaluates the #if/#else/#endif lines of a generated file for a
   GUI_USE_ARGB value (only "#if 0" and "#if (GUI_USE_ARGB == n)" forms). */
std::string Preprocess(const std::string& text, int useArgb);

}  // namespace csrcdec

#endif
