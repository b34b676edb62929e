/* Fuzzes Textor: the argument parser, the conversion in pieces (split where the first input
   byte says) against the conversion in one go, and the file conversion of a source made of
   the input, whose output must equal the conversion of the bytes after the byte-order mark. */
#include "TEXTOR.h"
#include "fuzz_argv.h"

#include <fstream>
#include <sstream>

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
  if ((r == TEXTOR_OK) != bom) std::abort();
  if (bom) {
    std::ifstream f("in.c", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    if (s.str() != TEXTOR_Convert(data + 4, size - 4)) std::abort();
  }
  return 0;
}
