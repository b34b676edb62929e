/* Fuzzes Scenor's compiler: any text is either compiled into records (then the C source, the
   header, the binary form and the dump are written, and a second compilation gives the same
   bytes) or refused with errors that each name a line and column. */
#include "SCN.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string Text(reinterpret_cast<const char*>(data), size);
  SCN_APP App;
  std::vector<SCN_ERROR> aError;
  const bool Ok = SCN_Compile("fuzz.toml", Text, nullptr, &App, &aError);
  if (Ok != aError.empty()) std::abort();
  for (auto& e : aError) {
    if (e.Line < 1 || e.Column < 1 || e.Text.empty()) std::abort();
  }
  if (!Ok) return 0;
  const std::string C = SCN_EmitC(App), H = SCN_EmitH(App), D = SCN_Dump(App);
  const std::vector<uint8_t> B = SCN_EmitBinary(App);
  SCN_APP Again;
  if (!SCN_Compile("fuzz.toml", Text, nullptr, &Again, &aError) || SCN_EmitC(Again) != C || SCN_EmitBinary(Again) != B) {
    std::abort();
  }
  return 0;
}
