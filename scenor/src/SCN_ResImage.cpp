/*
 * SCN_ResImage: the images of a description, made with Pictor's library: the image is read,
 * converted to the palette the description names (fixed palettes, best palette, the refined
 * best palette, true colour) and written by the streamed-bitmap writer in the format it names.
 * Pictor's settings file is not read: the same description gives the same bytes everywhere.
 */
#include "SCN_Res.h"

#include "BEST.h"
#include "CMD.h"
#include "CONV.h"
#include "ERR.h"
#include "IMAGE.h"
#include "SAVE.h"
#include "SETTINGS.h"
#include "STREAM.h"

#include <cstdio>
#include <cstring>

namespace {

std::string s_Message;
void Capture(const char* sText) {
  if (s_Message.empty()) s_Message = sText;
}

struct NAMED {
  const char* sName;
  int Value;
};

const NAMED kFixed[] = {{"bw", CONV_BW},       {"gray4", CONV_GRAY4},   {"gray16", CONV_GRAY16},
                        {"gray64", CONV_GRAY64}, {"gray256", CONV_GRAY256}, {"111", CONV_111},
                        {"222", CONV_222},     {"233", CONV_233},       {"323", CONV_323},
                        {"332", CONV_332},     {"8666", CONV_8666},     {"truecolor", CONV_RGB}};
const NAMED kFormat[] = {
    {"auto", 0},       {"index1", 1},     {"index2", 2},    {"index4", 4},    {"index8", 5},     {"rle4", 6},
    {"rle8", 7},       {"565", 8},        {"m565", 9},      {"555", 10},      {"m555", 11},      {"rle565", 12},
    {"rlem565", 13},   {"alpha_rle", 15}, {"alpha", 16},    {"rgb", 17},      {"alpha_mask", 18}, {"444_12", 19},
    {"m444_12", 20},   {"444_12_1", 21},  {"m444_12_1", 22}, {"444_16", 23},  {"m444_16", 24},   {"a555", 25},
    {"am555", 26},     {"a565", 27},      {"am565", 28},    {"m8888i", 29}};

int Find(const NAMED* a, size_t n, const std::string& s) {
  for (size_t i = 0; i < n; i++) {
    if (s == a[i].sName) return a[i].Value;
  }
  return -1;
}

}  // namespace

std::string SCN_MakeImage(SCN_IMAGE* p) {
  s_Message.clear();
  ERR_SetMessageHandler(Capture);
  const USER_SETTINGS Saved = SETTINGS;
  SETTINGS = USER_SETTINGS{};
  SETTINGS.UseARGB = 0;
  std::string r;
  if (CMD_LoadImage(p->Path.c_str()) || !IMAGE_pCurrent) {
    r = s_Message.empty() ? "the image cannot be read" : s_Message;
  } else {
    IMAGE_DATA* pImage = IMAGE_pCurrent;
    IMAGE_pCurrent = nullptr;
    IMAGE_DATA* pNew = pImage;
    int Fixed = Find(kFixed, sizeof kFixed / sizeof kFixed[0], p->Palette);
    if (Fixed >= 0) {
      pNew = CONV_ToFormat(pImage, CONV_GetFormat(Fixed));
    } else if (p->Palette == "best" || p->Palette == "refined") {
      SETTINGS.RefinePalette = p->Palette == "refined";
      pNew = BEST_Convert(pImage);
    } else if (p->Palette == "best_transparent") {
      SETTINGS.PreserveTrans = 1;
      pNew = BEST_ConvertTrans(pImage, 0xFFFFFF);
    }
    if (!pNew) {
      IMAGE_Delete(pImage);
      r = s_Message.empty() ? "the palette conversion failed" : s_Message;
    } else {
      int Format = Find(kFormat, sizeof kFormat / sizeof kFormat[0], p->Format);
      if (Format == 0) {
        /* as pictor decides without FORMAT: the smallest palette format that holds the
           palette; high colour, or true colour with alpha */
        const uint32_t n = pNew->NumColors;
        Format = !n ? (pNew->HasAlpha ? 16 : 8) : n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 5;
      }
      SAVE_REQUEST Req = {SAVE_TYPE_STREAM, Format, 0, 0};
      char* pBuf = nullptr;
      size_t Size = 0;
      FILE* f = open_memstream(&pBuf, &Size);
      int Failed = !f || STREAM_Write(f, &Req, pNew, 0);
      if (f) std::fclose(f);
      if (Failed) {
        r = s_Message.empty() ? "the streamed bitmap cannot be written in format " + p->Format : s_Message;
      } else {
        p->Data.assign((uint8_t*)pBuf, (uint8_t*)pBuf + Size);
        p->xSize = pNew->xSize;
        p->ySize = pNew->ySize;
      }
      std::free(pBuf);
      IMAGE_Delete(pNew);
    }
  }
  SETTINGS = Saved;
  ERR_SetMessageHandler(nullptr);
  return r;
}
