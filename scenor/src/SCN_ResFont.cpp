/*
 * SCN_ResFont: the fonts of a description, made with Glyvex's library: generated from an
 * installed face (fontconfig) or a font file (FreeType) at the cell height given, every
 * character disabled, then the ranges of the description and (unless switched off) the
 * characters its texts use enabled, and written as an external binary font. The temporary
 * file lives in a private folder that is removed again.
 */
#include "SCN_Res.h"

#include "ERR.h"
#include "FILEOUT.h"
#include "FONT.h"
#include "GEN.h"
#include "RANGES.h"
#include "XBF.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::string s_Message;
void Capture(const char* sText) {
  if (s_Message.empty()) s_Message = sText;
}

}  // namespace

std::string SCN_MakeFont(SCN_FONT* p, const std::vector<uint32_t>& aChars) {
  static const struct {
    const char* sName;
    int Weight, Italic;
  } kStyle[] = {{"thin", 100, 0},   {"light", 300, 0}, {"regular", 400, 0}, {"medium", 500, 0},
                {"bold", 700, 0},   {"heavy", 900, 0}, {"italic", 400, 1},  {"bold_italic", 700, 1}};
  static const struct {
    const char* sName;
    int Type;
  } kType[] = {{"ext", FONT_TYPE_EXT}, {"framed", FONT_TYPE_EXT_FRM}, {"ext_aa2", FONT_TYPE_EXT_AA2},
               {"ext_aa4", FONT_TYPE_EXT_AA4}};
  SYSFONT_LOGFONT lf = {};
  lf.Height = p->Height;
  lf.Weight = 400;
  lf.CharSet = 1;
  for (auto& s : kStyle) {
    if (p->Style == s.sName) {
      lf.Weight = s.Weight;
      lf.Italic = (uint8_t)s.Italic;
    }
  }
  int Type = FONT_TYPE_EXT;
  for (auto& t : kType) {
    if (p->Type == t.sName) Type = t.Type;
  }
  if (p->File.empty()) std::strncpy(lf.FaceName, p->Face.c_str(), sizeof lf.FaceName - 1);
  s_Message.clear();
  ERR_SetMessageBox(Capture);
  ERR_SetCmdLineMode(0);
  GEN_InitTables();
  FONT_DATA* pFont = GEN_CreateFont(&lf, Type, FONT_ENC_UC16, FONT_AA_OS, p->File.empty() ? nullptr : p->Path.c_str());
  std::string r;
  if (!pFont) {
    r = s_Message.empty() ? "the font cannot be made" : s_Message;
  } else {
    DisableAllChars(pFont);
    for (auto& g : p->aRange) ApplyRange(pFont, 1, g.first, g.second);
    if (p->AutoChars) {
      for (uint32_t u : aChars) {
        if (u <= 0xFFFF) ApplyRange(pFont, 1, u, u);
      }
    }
    FONT_LoadPending(pFont);
    char aDir[] = "/tmp/scenor_XXXXXX";
    if (!mkdtemp(aDir)) {
      r = "no temporary folder can be made";
    } else {
      const std::string Name = std::string(aDir) + "/font.xbf";
      SAVE_OPTIONS Opt = {0, 1, 1, 1};
      FILEOUT* pOut = FILEOUT_Create(Name.c_str());
      int Failed = !pOut;
      if (pOut) {
        Failed = WriteXBF(pFont, pOut, &Opt);
        Failed |= FILEOUT_Close(pOut, !Failed);
      }
      FILE* f = Failed ? nullptr : std::fopen(Name.c_str(), "rb");
      if (f) {
        uint8_t ac[65536];
        size_t n;
        while ((n = std::fread(ac, 1, sizeof ac, f)) > 0) p->Data.insert(p->Data.end(), ac, ac + n);
        std::fclose(f);
      } else {
        r = s_Message.empty() ? "the external binary font cannot be written" : s_Message;
      }
      unlink(Name.c_str());
      rmdir(aDir);
    }
    FONT_Delete(pFont);
  }
  ERR_SetMessageBox(nullptr);
  return r;
}
