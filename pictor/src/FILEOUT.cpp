/*
 * FILEOUT: Pictor's outputs go through the platform's safe writer; this adds the reporting
 * through the program's message channel.
 */
#include "FILEOUT.h"

#include "ERR.h"
#include "SAFEFILE.h"

#include <string>

int FILEOUT_Write(const char* sFileName, const std::function<int(FILE* pFile)>& Write) {
  unsigned NumMessages = ERR_GetCount();
  std::string Error;
  if (SAFEFILE_WriteWith(sFileName, Write, &Error, SAFEFILE_MAKE_FOLDERS) == 0) return 0;
  if (!Error.empty()) {
    ERR_Reportf("%s.", Error.c_str());
  } else if (ERR_GetCount() == NumMessages) {
    ERR_Reportf("Could not write \"%s\": the writer failed.", sFileName ? sFileName : "");
  }
  return 1;
}
