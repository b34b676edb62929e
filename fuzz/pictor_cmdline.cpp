/* Fuzzes Pictor's command line: an argument vector decoded from the input runs as a batch in
   a private folder (options, their argument readers, the queue and its limits, messages). */
#include "CMD.h"
#include "IMAGE.h"
#include "SETTINGS.h"
#include "fuzz_argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPrivateFolder();
  static bool once = (SETTINGS_Read(), true);
  (void)once;
  FuzzArgv a("pictor", data, size, 32);
  CMD_Reset();
  CMD_Process("Pictor.log", a.argc(), a.argv.data());
  CMD_Reset();
  UNDO_Clear();
  IMAGE_SetCurrent(nullptr);
  return 0;
}
