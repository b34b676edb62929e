/*
 * SIF: system-independent font writer. Values are little-endian; positions (XPos, YPos from
 * the top) are two's complement 16-bit values, everything else unsigned.
 */
#include "SIF.h"

#include "BINFONT.h"
#include "ERR.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Saves the enabled characters in two passes over the ranges. The first measures each character,
// checks its fields and adds up the file size; writing starts only when all of that succeeded, so
// a refused font leaves the output untouched. Header, range table and entry table come first, then
// the pixel data in the same character order. Both passes share the measured characters, and the
// range list is freed on each way out once it has been obtained.
int WriteSIF(FONT_DATA* pFont, FILEOUT* o, const SAVE_OPTIONS* pOptions) {
  SAVE_OPTIONS opt = *pOptions;
  if (opt.MagX < 1) opt.MagX = 1;
  if (opt.MagY < 1) opt.MagY = 1;
  if (FONT_LoadPending(pFont)) return 1;  // cancelled: nothing written
  RANGE_LIST rl = FONT_GetRanges(pFont);
  if (rl.NumChars == 0) {
    FONT_FreeRanges(&rl);
    ERR_Report("Nothing to save!");
    return 1;
  }
  int type = pFont->Type;
  bool ext = FONT_IsExtType(type);
  int planes = type == FONT_TYPE_EXT_FRM ? 2 : 1;
  BINFONT_METRICS m;
  BINFONT_GetMetrics(pFont, &opt, &m);
  int rc = BINFONT_CheckMetrics(&m, "SIF");
  if (!rc && rl.NumRanges > 0xFFFF) {
    ERR_Report("The font can not be saved in SIF-format: it has more than 65535 ranges.");
    rc = 1;
  }
  std::vector<BINFONT_CHAR> chars(static_cast<size_t>(rl.NumChars));
  // Offset of the first pixel byte. One range of 95 characters in a standard font gives 16 + 4 +
  // 12 * 95 = 1160.
  uint64_t first = SIF_HEADER_SIZE + SIF_RANGE_SIZE * static_cast<uint64_t>(rl.NumRanges) +
                   static_cast<uint64_t>(ext ? SIF_EXT_ENTRY_SIZE : SIF_STD_ENTRY_SIZE) * rl.NumChars;
  uint64_t total = first;
  size_t i = 0;
  for (int r = 0; r < rl.NumRanges && !rc; r++) {
    for (unsigned code = rl.pRanges[r].First; code <= rl.pRanges[r].Last && !rc; code++, i++) {
      BINFONT_GetChar(pFont, code, &opt, &chars[i]);
      rc = BINFONT_CheckChar(pFont, code, &chars[i], "SIF", -1);
      // Summed in 64 bits so that a total beyond 32 bits is seen below instead of wrapping.
      total += static_cast<uint64_t>(chars[i].PixelBytes) * planes;
    }
  }
  if (!rc && total > 0xFFFFFFFFu) {
    ERR_Report("The font can not be saved in SIF-format: its data exceeds the 32-bit offsets of the file.");
    rc = 1;
  }
  if (rc) {
    FONT_FreeRanges(&rl);
    return 1;
  }
  FILEOUT_Write(o, "GUIP", 4);
  FILEOUT_U16(o, static_cast<unsigned>(m.YSize));
  FILEOUT_U16(o, static_cast<unsigned>(m.YSize));
  FILEOUT_U16(o, static_cast<unsigned>(m.Baseline));
  FILEOUT_U16(o, static_cast<unsigned>(m.LHeight));
  FILEOUT_U16(o, static_cast<unsigned>(m.CHeight));
  FILEOUT_U16(o, static_cast<unsigned>(rl.NumRanges));
  for (int r = 0; r < rl.NumRanges; r++) {
    FILEOUT_U16(o, rl.pRanges[r].First);
    FILEOUT_U16(o, rl.pRanges[r].Last);
  }
  uint32_t pos = static_cast<uint32_t>(first);
  for (const BINFONT_CHAR& c : chars) {
    FILEOUT_U16(o, static_cast<unsigned>(c.XSize));
    if (ext) {
      FILEOUT_U16(o, static_cast<unsigned>(c.Rows));
      // Negative positions keep their two's complement bits: -2 is written as 0xFFFE.
      FILEOUT_U16(o, static_cast<unsigned>(c.XPos) & 0xFFFF);
      FILEOUT_U16(o, static_cast<unsigned>(c.YPosTop) & 0xFFFF);
      FILEOUT_U16(o, static_cast<unsigned>(c.XDist));
      FILEOUT_U16(o, 0);
    } else {
      FILEOUT_U16(o, static_cast<unsigned>(c.XDist));
      FILEOUT_U16(o, static_cast<unsigned>(c.BytesPerLine));
      FILEOUT_U16(o, 0);
    }
    // Counted from the start of the file. Each entry advances it by exactly what the data loop
    // below writes for that character, so both must keep the same order and plane count.
    FILEOUT_U32(o, pos);
    pos += static_cast<uint32_t>(c.PixelBytes * planes);
  }
  i = 0;
  for (int r = 0; r < rl.NumRanges; r++) {
    for (unsigned code = rl.pRanges[r].First; code <= rl.pRanges[r].Last; code++, i++) {
      if ((code % 256) == 0 && FONT_pfStatus) {
        char ac[40];
        std::snprintf(ac, sizeof ac, "Saving character %04X   ", code);
        FONT_pfStatus(ac);
      }
      BINFONT_WriteRows(o, pFont, code, &opt, &chars[i], 0);
      // A framed character's second plane follows its first directly; the entry holds only the
      // offset of the first.
      if (planes == 2) BINFONT_WriteRows(o, pFont, code, &opt, &chars[i], 1);
    }
  }
  FONT_FreeRanges(&rl);
  return 0;
}
