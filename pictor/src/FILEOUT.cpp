/*
 * FILEOUT: output files are written into a temporary file in the target's folder and renamed
 * over the target only when everything reached the disk.
 */
#include "FILEOUT.h"

#include "ERR.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

int FILEOUT_Write(const char* sFileName, const std::function<int(FILE* pFile)>& Write) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!sFileName || !*sFileName) {
    ERR_Report("No file name given.");
    return 1;
  }
  fs::path Target(sFileName);
  fs::path Parent = Target.parent_path();
  if (!Parent.empty() && !fs::is_directory(Parent, ec)) {
    fs::create_directories(Parent, ec);
    if (ec) {
      ERR_Reportf("Could not create the folder \"%s\": %s.", Parent.c_str(), ec.message().c_str());
      return 1;
    }
  }
  // ".<name>.XXXXXX" beside the target, the name cut so the temporary name stays legal.
  std::string Temp = (Parent.empty() ? std::string() : Parent.string() + "/") + "." +
                     Target.filename().string().substr(0, 200) + ".XXXXXX";
  int fd = mkstemp(Temp.data());
  if (fd < 0) {
    ERR_Reportf("Could not create \"%s\": %s.", sFileName, std::strerror(errno));
    return 1;
  }
  struct stat st;
  if (stat(sFileName, &st) == 0 && S_ISREG(st.st_mode)) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    mode_t Mask = umask(0);
    umask(Mask);
    fchmod(fd, 0666 & ~Mask);
  }
  FILE* pFile = fdopen(fd, "wb");
  if (!pFile) {
    close(fd);
    unlink(Temp.c_str());
    ERR_Reportf("Could not write \"%s\": %s.", sFileName, std::strerror(errno));
    return 1;
  }
  unsigned NumMessages = ERR_GetCount();
  errno = 0;
  bool Ok = Write(pFile) == 0;
  Ok = (std::fflush(pFile) == 0) && Ok;
  Ok = !std::ferror(pFile) && Ok;
  int Error = errno;
  if (std::fclose(pFile) != 0) {
    if (Ok) Error = errno;
    Ok = false;
  }
  if (Ok && std::rename(Temp.c_str(), sFileName) != 0) {
    Error = errno;
    Ok = false;
  }
  if (Ok) return 0;
  unlink(Temp.c_str());
  if (ERR_GetCount() == NumMessages) {
    ERR_Reportf("Could not write \"%s\": %s.", sFileName, Error ? std::strerror(Error) : "the writer failed");
  }
  return 1;
}
