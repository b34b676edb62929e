/* CMD_Load: the image file named on the command line, read by the reader of its extension. */
#include "CMD.h"

#include "BMP.h"
#include "ERR.h"
#include "IMAGEIO.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

struct READER {
  const char* sExt;
  IMAGE_DATA* (*pfLoad)(FILE*);
};

static const READER _aReader[] = {
  {".bmp", BMP_Load},  {".BMP", BMP_Load},  {".sbmp", SBMP_Load}, {".SBMP", SBMP_Load},
  {".gif", GIF_Load},  {".GIF", GIF_Load},  {".png", PNG_Load},   {".PNG", PNG_Load},
  {".jpg", JPEG_Load}, {".JPG", JPEG_Load}, {".jpeg", JPEG_Load}, {".JPEG", JPEG_Load},
};

/* Every text reported while the file is read names it. */
struct SUBJECT {
  explicit SUBJECT(const char* sFileName) { ERR_SetSubject(sFileName); }
  ~SUBJECT() { ERR_SetSubject(nullptr); }
};

int CMD_LoadImage(const char* sFileName) {
  SUBJECT Subject(sFileName);
  const char* sExt = std::strrchr(sFileName, '.');
  const READER* pReader = nullptr;
  for (const auto& r : _aReader) {
    if (sExt && std::strcmp(sExt, r.sExt) == 0) pReader = &r;
  }
  if (!pReader) {
    ERR_Report("Unsupported file type");
    return 1;
  }
  // The source path completes output names; a cut path would send them to a wrong folder.
  if (std::strlen(sFileName) > IMAGE_MAX_PATH) {
    ERR_Reportf("The path of the image is longer than %d characters.", IMAGE_MAX_PATH);
    return 1;
  }
  FILE* pFile = std::fopen(sFileName, "rb");
  if (!pFile) {
    const int Error = errno;
    ERR_ReportCmdReason(Error == ENOENT ? 20 : 21, std::strerror(Error));
    return 1;
  }
  struct stat st;
  if (fstat(fileno(pFile), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(pFile);
    ERR_Report("A folder, not an image file.");
    return 1;
  }
  IMAGE_DATA* pImage = pReader->pfLoad(pFile);
  std::fclose(pFile);
  if (!pImage) return 1;
  IMAGE_SetCurrent(pImage);  // loading does not touch the undo history
  IMAGE_SetSourcePath(sFileName);
  return 0;
}
