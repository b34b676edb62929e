/* Fuzzes Glyvex's command line: an argument vector decoded from the input is executed in a
   private folder (option lookup, parameter parsing, font creation, ranges, saving). */
#include "CMDLINE.h"
#include "ERR.h"
#include "GEN.h"
#include "UNI.h"
#include "fuzz_argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPrivateFolder();
  static bool once = (GEN_InitTables(), UNI_Init(), true);
  (void)once;
  FuzzArgv a("glyvex", data, size, 16);
  if (CMDLINE_Execute(a.argc() - 1, a.argv.data() + 1) == 0) CMDLINE_RunQueue();
  CMDLINE_Reset();
  ERR_Reset();
  return 0;
}
