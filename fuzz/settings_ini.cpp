/* Fuzzes the settings reader: the input is the INI file of a program; its key is opened and
   values of every type are read by a few names (typed text, percent-encoded strings, hex). */
#include "REG.h"
#include "fuzz_argv.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPrivateFolder();
  // A new file name each time: the settings library keeps what it read of a file by name.
  static unsigned n = 0;
  std::string prog = "P" + std::to_string(n++);
  std::filesystem::create_directories("Maker");
  std::ofstream("Maker/" + prog + ".ini", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  REG_KEY* k = REG_CreateKey(("Software\\Maker\\" + prog + "\\Settings").c_str());
  if (!k) return 0;
  for (const char* name : {"A", "B", "UseARGB", "Name", "x"}) {
    uint32_t d;
    char s[64];
    unsigned char b[64];
    size_t len = 0;
    REG_QueryDword(k, name, &d);
    if (REG_QueryString(k, name, s, sizeof s) && !memchr(s, 0, sizeof s)) std::abort();
    if (REG_QueryBinary(k, name, b, sizeof b, &len) && len > sizeof b) std::abort();
  }
  REG_CloseKey(k);
  return 0;
}
