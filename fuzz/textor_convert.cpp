/* Fuzzes Textor: the argument parser, the conversion in pieces (split where the first input
   byte says) against the conversion in one go, and the file conversion of a source made of
   the input: a source with the byte-order mark, or one that is UTF-8 throughout without a
   zero byte (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), converts
   to the conversion of its text; every other source is refused. */
#include "TEXTOR.h"
#include "fuzz_argv.h"

#include <fstream>
#include <sstream>

namespace {

bool IsUtf8Text(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i];
    if (c == 0) return false;
    if (c < 0x80) { i++; continue; }
    size_t len;
    uint32_t cp, min;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return false;
    if (n - i < len) return false;
    for (size_t k = 1; k < len; k++) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPrivateFolder();
  std::string arg(reinterpret_cast<const char*>(data), size);
  std::string name;
  TEXTOR_ParseArgument(arg.c_str(), &name);
  if (!size) return 0;
  const size_t step = 1 + data[0] % 64;
  std::string pieces = "\"";
  TEXTOR_STATE st;
  for (size_t i = 1; i < size; i += step) TEXTOR_ConvertPiece(&st, data + i, std::min(step, size - i), &pieces);
  pieces += "\"";
  if (pieces != TEXTOR_Convert(data + 1, size - 1)) std::abort();

  std::ofstream("in.txt", std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  TEXTOR_RESULT r = TEXTOR_ConvertFile("in.txt", nullptr, nullptr);
  bool bom = size >= 4 && data[1] == 0xEF && data[2] == 0xBB && data[3] == 0xBF;
  const bool text = bom || IsUtf8Text(data + 1, size - 1);
  if ((r == TEXTOR_OK) != text) std::abort();
  if (text) {
    std::ifstream f("in.c", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const size_t skip = bom ? 4 : 1;
    if (s.str() != TEXTOR_Convert(data + skip, size - skip)) std::abort();
  }
  return 0;
}
