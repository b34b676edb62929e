/*
 * SPRITE: one C file holding every frame of an animated GIF as an 8-bit palette bitmap, the
 * palettes, the bitmap array, the pointer array, the delays in ms and, for the cursor kind, a
 * GUI_CURSOR_ANIM record. Banner and index rows are those of the C bitmap writer.
 */
#include "SPRITE.h"

#include "CSRC.h"
#include "ERR.h"
#include "FILEOUT.h"
#include "IMAGEIO.h"
#include "SETTINGS.h"

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Turns an animated GIF into C source text. SPRITE_Create loads and checks the GIF, then has
// FILEOUT_Write run SPRITE_Write on the output file. SPRITE_Write decodes one frame at a time and
// emits its palette and index arrays, noting the palette number and delay of the frame. Those
// notes feed the tables written afterwards: bitmaps, pointers, delays and, for a cursor, the
// closing record. The tables refer to earlier arrays by name, so names and order must stay in
// step.
int _Digits(int v) { return int(std::to_string(v).size()); }

std::string _Pad(std::string s, size_t Width) {
  if (s.size() < Width) s.append(Width - s.size(), ' ');
  return s;
}

/* "_Colors" and "_Pal" of one frame (the description comment is written once before). */
void _WritePalette(CSRC_OUT* pOut, const std::string& Name, const IMAGE_DATA* pImage) {
  // Affects the digits of the ABGR branch alone; the ARGB branch has eight digits either way.
  const bool Long = SETTINGS.UseARGB == 1;
  CSRC_Printf(pOut, "static GUI_CONST_STORAGE GUI_COLOR _Colors%s[] = {\r\n", Name.c_str());
  // Both colour orders go into one array, and the preprocessor picks one when the generated source
  // is compiled.
  for (int Argb = 0; Argb < 2; Argb++) {
    CSRC_Puts(pOut, Argb ? "\r\n#else" : "#if (GUI_USE_ARGB == 0)");
    for (uint32_t i = 0; i < pImage->NumColors; i++) {
      COLOR c = IMAGE_GetPalEntry(pImage, i);
      // COLOR holds red in its low byte. 0x00563412 (red 0x12, green 0x34, blue 0x56) becomes
      // 0xFF123456 for ARGB and 0x563412 otherwise.
      uint32_t v = Argb ? (0xFF000000u | COLOR_R(c) << 16 | COLOR_G(c) << 8 | COLOR_B(c)) : (c & 0xFFFFFF);
      if (i % 4 == 0) CSRC_Puts(pOut, i ? ",\r\n  " : "\r\n  ");
      else CSRC_Puts(pOut, ", ");
      CSRC_Printf(pOut, (Long || Argb) ? "0x%.8X" : "0x%.6X", v);
    }
  }
  CSRC_Puts(pOut, "\r\n#endif\r\n\r\n};\r\n\r\n");
  CSRC_Printf(pOut, "static GUI_CONST_STORAGE GUI_LOGPALETTE _Pal%s = {\r\n", Name.c_str());
  CSRC_Printf(pOut, "  %u,  // Number of entries\r\n", unsigned(pImage->NumColors));
  // The padding puts this comment under the one above: with 16 colours, "  16,  " and "  1," plus
  // three spaces both take 7 characters.
  CSRC_Printf(pOut, "  %d,%*s%s\r\n", pImage->HasTrans ? 1 : 0, _Digits(int(pImage->NumColors)) + 1, "",
              pImage->HasTrans ? "// Has transparency" : "// No transparency");
  CSRC_Printf(pOut, "  (const LCD_COLOR *)&_Colors%s[0]\r\n};\r\n\r\n", Name.c_str());
}

// The flag counts as well as the colours, because _WritePalette stores it in the palette record.
// Equal counts are checked first so that memcmp covers the same length in both; the entries start
// 40 bytes into pInfo, 4 bytes each.
bool _SamePalette(const IMAGE_DATA* a, const IMAGE_DATA* b) {
  if (a->NumColors != b->NumColors || (a->HasTrans != 0) != (b->HasTrans != 0)) return false;
  return std::memcmp(a->pInfo + 40, b->pInfo + 40, size_t(a->NumColors) * 4) == 0;
}

}  // namespace

int SPRITE_Write(FILE* pFile, const uint8_t* pGif, size_t NumBytes, const char* sOutName, int Kind) {
  char acId[260];
  if (CSRC_MakeIdentifier(sOutName, acId, sizeof acId)) return 1;
  const std::string Id = acId;
  const bool Cursor = Kind == SPRITE_KIND_CURSOR;
  GIF_INFO Info;
  if (GIF_GetInfo(pGif, NumBytes, &Info)) return 1;
  const int N = Info.NumImages;
  // The banner and the bitmap size come from frame 0, so at least one frame is needed.
  if (N < 1) {
    ERR_Report("Image could not be read");
    return 1;
  }
  const int NDigits = _Digits(N);
  CSRC_OUT Out;
  CSRC_Init(&Out, pFile);
  /* Palettes written so far by frames that use the global table, with their numbers. */
  std::vector<std::pair<IMAGE_DATA*, int>> Shared;
  std::vector<int> aPalNumber(static_cast<size_t>(N));
  std::vector<int> aDelay(static_cast<size_t>(N));
  int xSize = 0, ySize = 0;
  int Result = 0;
  for (int i = 0; i < N && !Result; i++) {
    GIF_FRAME_INFO Frame;
    IMAGE_DATA* pImage = GIF_LoadFrame(pGif, NumBytes, i, N, &Frame);
    if (!pImage) {
      // Leaves the loop instead of returning, so that the images held in Shared are still deleted
      // below.
      Result = 1;
      break;
    }
    aDelay[size_t(i)] = Frame.Delay;
    // The banner needs a decoded image, hence its place inside the loop. The size of this frame is
    // used for all entries of the bitmap table.
    if (i == 0) {
      xSize = pImage->xSize;
      ySize = pImage->ySize;
      std::string sN = std::to_string(N), sD = std::to_string(Info.Duration);
      CSRC_WriteBanner(&Out, acId, nullptr, pImage, Cursor ? CSRC_KIND_CURSOR : CSRC_KIND_SPRITE, sN.c_str(), sD.c_str());
      if (Cursor) {
        CSRC_Printf(&Out, "extern const GUI_CURSOR_ANIM Cursor%s;\r\n\r\n", acId);
      } else {
        CSRC_Printf(&Out, "extern const GUI_BITMAP * apbm%s[%d];\r\nextern const unsigned     aDelay%s[%d];\r\n\r\n",
                    acId, N, acId, N);
      }
      CSRC_WritePaletteComment(&Out);
    }
    /* A frame with its own table has its own palette; frames of the global table share the
       palette of the first of them whose palette is the same after its own transparent
       index moved to entry 0. */
    int PalNumber = i;
    bool Write = true;
    if (!Frame.HasLocalTable) {
      // If global-table frames 0, 1 and 2 have equal palettes, frame 0 writes _Pal...0 and the
      // others refer to number 0. Were frame 2 different, it would write its own and join the list
      // for later frames.
      for (auto& s : Shared) {
        if (_SamePalette(s.first, pImage)) {
          PalNumber = s.second;
          Write = false;
          break;
        }
      }
    }
    aPalNumber[size_t(i)] = PalNumber;
    if (Write) _WritePalette(&Out, Id + std::to_string(i), pImage);
    CSRC_Printf(&Out, "static GUI_CONST_STORAGE unsigned char _ac%s%d[] = {\r\n", acId, i);
    CSRC_WriteIndices(&Out, pImage, 8);
    // Shared takes ownership of an image whose palette later frames may be compared with. Any
    // other image is freed at once, which keeps memory low for long animations.
    if (!Frame.HasLocalTable && Write) Shared.push_back({pImage, i});
    else IMAGE_Delete(pImage);
  }
  for (auto& s : Shared) IMAGE_Delete(s.first);
  if (Result) {
    CSRC_Flush(&Out);
    return 1;
  }
  /* Bitmaps. */
  CSRC_Printf(&Out, "static GUI_CONST_STORAGE GUI_BITMAP _abm%s[] = {\r\n", acId);
  for (int i = 0; i < N; i++) {
    // Aligns the columns: with 12 frames NDigits is 2, so frame 3 gets one space and frame 11
    // none. The index is below N, so the width cannot go negative.
    int Pad = NDigits - _Digits(i);
    std::string Data = "(const unsigned char *)_ac" + Id + std::to_string(i) + "," + std::string(size_t(Pad), ' ');
    std::string Pal = "(const GUI_LOGPALETTE *)&_Pal" + Id + std::to_string(aPalNumber[size_t(i)]) +
                      std::string(size_t(NDigits - _Digits(aPalNumber[size_t(i)])), ' ');
    // The width appears twice because a row of 8-bit pixels takes as many bytes as it has pixels.
    CSRC_Printf(&Out, "  { %d, %d, %d, %s, %s %s }%s", xSize, ySize, xSize, "8", Data.c_str(), Pal.c_str(),
                i + 1 < N ? ",\r\n" : "\r\n");
  }
  CSRC_Puts(&Out, "};\r\n\r\n");
  /* Pointers, wrapped at 100 columns. */
  CSRC_Printf(&Out, Cursor ? "static const GUI_BITMAP * _apbm%s[] = {\r\n" : "const GUI_BITMAP * apbm%s[] = {\r\n", acId);
  size_t Col = 0;
  for (int i = 0; i < N; i++) {
    std::string e = "  &_abm" + Id + "[" + std::to_string(i) + "]" + (i + 1 < N ? "," : "");
    e += std::string(size_t(NDigits - _Digits(i)), ' ');
    // Testing Col first avoids a break before the first entry, however long it is. With Id "Fan"
    // and 12 frames an entry takes 15 characters: six make 90, and the seventh would reach 105, so
    // it starts a new line.
    if (Col && Col + e.size() > 100) {
      CSRC_Puts(&Out, "\r\n");
      Col = 0;
    }
    CSRC_Puts(&Out, e.c_str());
    Col += e.size();
  }
  CSRC_Puts(&Out, "\r\n};\r\n\r\n");
  /* Delays, wrapped at 254 columns with an indent of 1. */
  CSRC_Printf(&Out, Cursor ? "static const unsigned _aDelay%s[] = {\r\n" : "const unsigned aDelay%s[] = {\r\n", acId);
  Col = 0;
  for (int i = 0; i < N; i++) {
    // The first delay carries the two-space indent itself. After a wrap, the space written with
    // the line break plus the entry's own leading space give the same indent, and Col starts at 1
    // to count it.
    std::string e = (i ? " " : "  ") + std::to_string(aDelay[size_t(i)]) + (i + 1 < N ? "," : "");
    if (Col && Col + e.size() > 254) {
      CSRC_Puts(&Out, "\r\n ");
      Col = 1;
    }
    CSRC_Puts(&Out, e.c_str());
    Col += e.size();
  }
  CSRC_Puts(&Out, "\r\n};\r\n\r\n");
  if (Cursor) {
    // Lines the comments up with those of the _apbm and _aDelay rows, which put Id.size() + 12
    // characters before the slashes: w plus the space in the format.
    const size_t w = Id.size() + 11;
    CSRC_Printf(&Out, "const GUI_CURSOR_ANIM Cursor%s = {\r\n", acId);
    CSRC_Printf(&Out, "  _apbm%s,    // Pointer to an array of bitmaps\r\n", acId);
    CSRC_Printf(&Out, "%s // x coordinate of the hot spot\r\n", _Pad("  0,", w).c_str());
    CSRC_Printf(&Out, "%s // y coordinate of the hot spot\r\n", _Pad("  0,", w).c_str());
    CSRC_Printf(&Out, "%s // Period, should be 0 here\r\n", _Pad("  0,", w).c_str());
    CSRC_Printf(&Out, "  _aDelay%s,  // Pointer to an array of periods\r\n", acId);
    CSRC_Printf(&Out, "%s // Number of images\r\n};\r\n\r\n", _Pad("  " + std::to_string(N), w).c_str());
  }
  CSRC_Puts(&Out, "/*************************** End of file ****************************/\r\n");
  return CSRC_Flush(&Out) ? 1 : 0;  // a failed write is reported with its reason by FILEOUT
}

int SPRITE_Create(const char* sGifPath, const char* sOutPath, int Kind) {
  FILE* f = std::fopen(sGifPath, "rb");
  if (!f) {
    ERR_Reportf("Could not open file %s", sGifPath);
    return 1;
  }
  std::vector<uint8_t> Gif;
  bool Read = IMAGE_ReadFile(f, &Gif, GIF_MAX_FILE_BYTES, "Could not read file!");
  std::fclose(f);
  if (!Read) return 1;
  GIF_INFO Info;
  // Checked before FILEOUT_Write is called, so a GIF whose header data cannot be read never
  // reaches the output step.
  if (GIF_GetInfo(Gif.data(), Gif.size(), &Info)) return 1;
  return FILEOUT_Write(sOutPath, [&](FILE* pFile) { return SPRITE_Write(pFile, Gif.data(), Gif.size(), sOutPath, Kind); });
}
