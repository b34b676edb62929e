/*
 * CMD_Save: the "saveas" option. FNAME,TYPE[,FORMAT[,NOPALETTE]] is parsed step by step, the
 * image is prepared for the FORMAT, the name completed from the source path, and the writer of
 * the TYPE writes into a temporary file that replaces the target only when every write
 * succeeded.
 */
#include "CMD.h"

#include "BMP.h"
#include "CONV.h"
#include "CSRC.h"
#include "ERR.h"
#include "FILEOUT.h"
#include "IMAGEIO.h"
#include "STREAM.h"


#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#define MAX_COMPLETED_NAME 500

// Splits the typed name and the source path into folder, base and extension, then fills the empty
// parts of the name. Folder and base come from the source, the extension from Type, so ".png" with
// source "/a/photo.bmp" gives "/a/photo.png". An extension that was typed stays, even when it does
// not match Type. A null source path counts as empty.
void CMD_CompleteFileName(const char* sName, const char* sSourcePath, int Type, char* acOut, size_t OutSize) {
  static const char* const asExt[] = {"c", "bmp", "dta", "gif", "png"};
  auto split = [](const std::string& s, std::string* pDir, std::string* pBase, std::string* pExt) {
    size_t Slash = s.rfind('/');
    *pDir = (Slash == std::string::npos) ? "" : s.substr(0, Slash + 1);
    std::string File = (Slash == std::string::npos) ? s : s.substr(Slash + 1);
    // The dot is searched in the file part only, so "out.d/pic" has the base "pic" and no
    // extension.
    size_t Dot = File.rfind('.');
    *pBase = (Dot == std::string::npos) ? File : File.substr(0, Dot);
    *pExt = (Dot == std::string::npos) ? "" : File.substr(Dot);
  };
  std::string Dir, Base, Ext, SrcDir, SrcBase, SrcExt;
  split(sName, &Dir, &Base, &Ext);
  split(sSourcePath ? sSourcePath : "", &SrcDir, &SrcBase, &SrcExt);
  if (Dir.empty()) Dir = SrcDir;
  if (Base.empty()) Base = SrcBase;
  if (Ext.empty() && Type >= 1 && Type <= 5) Ext = std::string(".") + asExt[Type - 1];
  std::string Full = Dir + Base + Ext;
  // Past 500 characters the name goes out as typed instead of being cut in the middle of a path.
  if (Full.size() > MAX_COMPLETED_NAME) Full = sName;
  std::snprintf(acOut, OutSize, "%s", Full.c_str());
}

/* Runs the writer of the request's TYPE on an open file; 0 on success. */
static int _RunWriter(FILE* pFile, const SAVE_REQUEST* pRequest, IMAGE_DATA** ppImage, const char* sFileName) {
  IMAGE_DATA* pWritten;
  switch (pRequest->Type) {
  case SAVE_TYPE_C:
    return CSRC_Write(pFile, pRequest, *ppImage, sFileName);
  case SAVE_TYPE_BMP:
    return BMP_Save(*ppImage, pFile);
  case SAVE_TYPE_STREAM:
    return STREAM_Write(pFile, pRequest, *ppImage, 0);
  case SAVE_TYPE_GIF:
  case SAVE_TYPE_PNG:
    pWritten = (pRequest->Type == SAVE_TYPE_GIF) ? GIF_Save(*ppImage, pFile) : PNG_Save(*ppImage, pFile);
    // On failure *ppImage still points to the old image, so the caller keeps a valid pointer.
    if (!pWritten) return 1;
    *ppImage = pWritten;  // the writer consumed the old image when it returned a new one
    return 0;
  }
  return 1;
}

int CMD_WriteFile(const char* sFileName, const SAVE_REQUEST* pRequest, IMAGE_DATA** ppImage) {
  // The writer gets the name of the target, not of the file it writes into, because CSRC_Write
  // derives the C identifier from it.
  return FILEOUT_Write(sFileName, [&](FILE* pFile) { return _RunWriter(pFile, pRequest, ppImage, sFileName); });
}

static bool _IsDigit(int c) { return c >= '0' && c <= '9'; }

/* Step 6: the image is made to fit the FORMAT (a palette small enough, or true colour). */
static bool _Prepare(int Format) {
  IMAGE_DATA* p = IMAGE_pCurrent;
  switch (Format) {
  case 8: case 9: case 10: case 11: case 12: case 13: case 16: case 17:
  case 19: case 20: case 21: case 22: case 23: case 24: case 29: case 99:
    // These FORMATs store colours, so a palette image is expanded first. FORMATs 15, 18 and 25 to
    // 28 are not in the list and leave the image as it is; the C writer reads their colours
    // through the palette.
    if (p->NumColors) {
      UNDO_Push();
      IMAGE_DATA* pNew = IMAGE_ToTrueColor(p);
      if (!pNew) return false;
      IMAGE_pCurrent = pNew;
    }
    return true;
  }
  int Max = 0, Conv = 0;
  switch (Format) {
  case 1: Max = 2; Conv = CONV_BW; break;
  case 2: Max = 4; Conv = CONV_GRAY4; break;
  case 4: case 6: Max = 16; Conv = CONV_GRAY16; break;
  case 5: case 7: Max = 256; Conv = CONV_8666; break;
  default: return true;
  }
  // A true-colour image has NumColors 0 and must not pass as small enough. For FORMAT 4 an image
  // of 10 colours stays as it is, while one of 40 colours or a true-colour one becomes Gray16.
  if (p->NumColors >= 1 && p->NumColors <= uint32_t(Max)) return true;
  const CONV_FORMAT* pFormat = CONV_GetFormat(Conv);
  if (!pFormat) {
    ERR_Report("Colour conversion is not available in this build.");
    return false;
  }
  IMAGE_DATA* pNew = CONV_ToFormat(p, pFormat);
  if (!pNew) return false;
  IMAGE_pCurrent = pNew;
  return true;
}

void CMD_SaveAs(void) {
  if (!IMAGE_pCurrent) {
    ERR_ReportCmd(8);
    return;
  }
  char acName[257];
  if (CMD_ReadString(acName, 256)) return;
  if (CMD_ReadChar() != ',') {
    ERR_ReportCmd(9);
    return;
  }
  int c = CMD_ReadChar();
  if (c < '1' || c > '5') {
    ERR_ReportCmd(10);
    return;
  }
  // Format 0 means that none was chosen; only the C and stream types fill it in below.
  SAVE_REQUEST Request = {c - '0', 0, 0, 0};
  if (Request.Type == SAVE_TYPE_C || Request.Type == SAVE_TYPE_STREAM) {
    if (CMD_PeekChar() == ',') {
      CMD_ReadChar();
      c = CMD_ReadChar();
      if (!_IsDigit(c)) {
        ERR_ReportCmd(1);
        return;
      }
      int Format = c - '0';
      // At most two more digits follow the first, so FORMAT stays below 1000 and cannot overflow
      // before IMAGE_GetFormatInfo checks it.
      for (int i = 0; i < 2 && _IsDigit(CMD_PeekChar()); i++) Format = Format * 10 + (CMD_ReadChar() - '0');
      if (!IMAGE_GetFormatInfo(Format)) {
        ERR_ReportCmd(1);
        return;
      }
      Request.Format = Format;
      Request.Enable99 = (Format == 99);
      if (!_Prepare(Format)) return;
      if (CMD_PeekChar() == ',') {
        CMD_ReadChar();
        c = CMD_ReadChar();
        if (!c) {
          ERR_ReportCmd(14);
          return;
        }
        if (c != '0' && c != '1') {
          ERR_ReportCmd(12);
          return;
        }
        // FORMATs above 7 carry no palette, so asking for one is refused.
        if (c == '0' && Format > 7) {
          ERR_ReportCmd(13);
          return;
        }
        Request.NoPalette = c - '0';
      }
    } else {
      const IMAGE_DATA* p = IMAGE_pCurrent;
      // Without a FORMAT the smallest uncompressed palette format that holds the colours is taken:
      // 12 colours give FORMAT 4. The thresholds match _DefaultFormat in CSRC.cpp.
      if (!p->NumColors) Request.Format = p->HasAlpha ? 16 : 8;
      else if (p->NumColors <= 2) Request.Format = 1;
      else if (p->NumColors <= 4) Request.Format = 2;
      else if (p->NumColors <= 16) Request.Format = 4;
      else if (p->NumColors <= 256) Request.Format = 5;
      else {
        ERR_ReportCmd(15);
        return;
      }
    }
  }
  char acFull[MAX_COMPLETED_NAME + 260];
  CMD_CompleteFileName(acName, IMAGE_acSourcePath, Request.Type, acFull, sizeof acFull);
  IMAGE_DATA* pImage = IMAGE_pCurrent;
  CMD_WriteFile(acFull, &Request, &pImage);
  // GIF_Save and PNG_Save may have consumed the old image and returned another, so the pointer is
  // stored back whatever CMD_WriteFile returned.
  IMAGE_pCurrent = pImage;
}
