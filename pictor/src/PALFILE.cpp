/* PALFILE: reading and writing palette files, and the custom-palette conversion. */
#include "PALFILE.h"

#include "ERR.h"
#include "FILEOUT.h"

#include <sys/stat.h>


#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

// Reads and writes palette files and holds the one global palette that images can be converted
// into. PALFILE_Load reads the file into memory, lets PALFILE_Decode check it and replaces
// CUSTOM_Pal only when that succeeds. CUSTOM_Convert then maps an image into CUSTOM_Pal, so a load
// must have succeeded first. In the other direction, PALFILE_SaveAs has FILEOUT_Write supply the
// stream into which PALFILE_Save puts the image's palette.
PALETTE CUSTOM_Pal;

// Eight characters without a terminating zero, so it is compared and copied by length, not as a
// string.
static const char _acMagic[8] = {'N', 'u', 'v', 'e', 'l', 'P', 'a', 'l'};

// Built byte by byte, so the result does not depend on the machine's byte order: 02 01 00 00 gives
// 258.
static uint32_t _Get32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Each length is checked before the bytes it covers are read, and *pPal is written only after the
// last check.
int PALFILE_Decode(const unsigned char* pData, size_t NumBytes, PALETTE* pPal) {
  if (NumBytes < 8) {
    ERR_Report("_LoadPalette: Could not read header");
    return 1;
  }
  if (std::memcmp(pData, _acMagic, 8)) {
    ERR_Report("Illegal file header\nExcpecting the following:\n00:U8  Header[8] = \"NuvelPal\"\n"
               "08:U32 NumColors\n0C:U8  Reserved[4]\n10:U32 _aColor[NumColors]\n");
    return 1;
  }
  if (NumBytes < 12) {
    ERR_Report("_LoadPalette: Could not read number of entries");
    return 1;
  }
  // Read as signed, so a count of 0xFFFFFFFF becomes -1 and is refused as less than 2.
  int32_t NumColors = int32_t(_Get32(pData + 8));
  if (NumColors > 256) {
    ERR_Report("_LoadPalette: Number of colors may not exceed 256 !");
    return 1;
  }
  if (NumColors < 2) {
    ERR_Report("_LoadPalette: Number of colors may not be less than 2 !");
    return 1;
  }
  if (NumBytes < 16) {
    ERR_Report("_LoadPalette: Dummy read at 0xc failed");
    return 1;
  }
  // NumBytes is at least 16 here, so the subtraction cannot wrap. Two colours need 24 bytes in
  // all; bytes after the last colour are ignored.
  if (NumBytes - 16 < 4 * size_t(NumColors)) {
    ERR_Report("_LoadPalette: Could not read palette data");
    return 1;
  }
  pPal->NumEntries = uint32_t(NumColors);
  for (int i = 0; i < NumColors; i++) pPal->aColor[i] = _Get32(pData + 16 + 4 * size_t(i));
  return 0;
}

int PALFILE_Load(const char* sFileName) {
  FILE* f = sFileName ? std::fopen(sFileName, "rb") : nullptr;
  if (!f) {
    ERR_Reportf("Invalid file handle: \"%s\": %s", sFileName ? sFileName : "", std::strerror(sFileName ? errno : EINVAL));
    return 1;
  }
  // Zeroed so that the folder test below reads a defined mode even when fstat fails.
  struct stat st = {};
  if (fstat(fileno(f), &st) || !S_ISREG(st.st_mode) || st.st_size == 0) {
    std::fclose(f);
    if (S_ISDIR(st.st_mode)) ERR_Reportf("Could not get file information: \"%s\" is a folder", sFileName);
    else ERR_Report("Could not get file information");
    return 1;
  }
  /* Nothing past the largest valid file is needed. */
  std::vector<unsigned char> Data(16 + 4 * 256);
  // A short read is no error here: PALFILE_Decode gets the real count and reports what is missing.
  size_t n = std::fread(Data.data(), 1, Data.size(), f);
  std::fclose(f);
  PALETTE Pal;
  if (PALFILE_Decode(Data.data(), n, &Pal)) return 1;
  CUSTOM_Pal = Pal;
  return 0;
}

static void _Put32(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

int PALFILE_Save(IMAGE_DATA* pImage, FILE* pFile) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return 1;
  }
  if (pImage->NumColors < 2) {
    ERR_Report(pImage->NumColors ? "A palette file needs at least 2 colors; this image has only 1."
                                 : "The image has no palette. A palette file can not be saved.");
    return 1;
  }
  if (!pFile) {
    ERR_Report("Invalid file handle");
    return 1;
  }
  // Two colours make 24 bytes, 256 make 1040, which is also the most that PALFILE_Load reads.
  std::vector<unsigned char> Data(16 + 4 * size_t(pImage->NumColors));
  std::memcpy(Data.data(), _acMagic, 8);
  _Put32(&Data[8], pImage->NumColors);
  _Put32(&Data[12], 0);
  for (uint32_t i = 0; i < pImage->NumColors; i++) _Put32(&Data[16 + 4 * size_t(i)], IMAGE_GetPalEntry(pImage, i));
  // The flush brings out write errors still hidden in the stream's buffer, so they count as a
  // failed save.
  if (std::fwrite(Data.data(), 1, Data.size(), pFile) != Data.size() || std::fflush(pFile)) return 1;  // FILEOUT reports it
  return 0;
}

int PALFILE_SaveAs(IMAGE_DATA* pImage, const char* sFileName) {
  // Refuses before any output is started; the null stream is never reached because PALFILE_Save
  // checks the image first.
  if (!pImage || pImage->NumColors < 2) return PALFILE_Save(pImage, nullptr);  /* refused with its message */
  return FILEOUT_Write(sFileName, [&](FILE* pFile) { return PALFILE_Save(pImage, pFile); });
}

// "img/cat.png" gives "img/cat_Palette.GUIPal"; "cat.png" has no folder and gives
// "cat_Palette.GUIPal" without a slash.
std::string PALFILE_ProposeName(const char* sSourcePath) {
  std::filesystem::path p(sSourcePath ? sSourcePath : "");
  std::string Dir = p.parent_path().string();
  return (Dir.empty() ? std::string() : Dir + "/") + p.stem().string() + "_Palette.GUIPal";
}

IMAGE_DATA* CUSTOM_Convert(IMAGE_DATA* pImage) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return nullptr;
  }
  if (CUSTOM_Pal.NumEntries < 2) {
    ERR_Report("No custom palette has been loaded.");
    return nullptr;
  }
  // The final 1 deletes pImage on success, so the caller must go on with the returned image; on
  // nullptr it still owns pImage.
  return PAL_MapImage(&CUSTOM_Pal, pImage, CUSTOM_Pal.NumEntries, 1);
}
