/*
 * XBF: external binary font writer and reader. All values are little-endian; positions
 * (XPos, YPos from the top) are two's complement 16-bit values, everything else unsigned.
 */
#include "XBF.h"

#include "BINFONT.h"
#include "ERR.h"
#include "FILEIN.h"
#include "SETTINGS.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Writes fonts to and reads them from a binary layout of header, offset table, character data and
// trailers. The writer measures and checks each character before its first output byte, then emits
// table and data in the same code order. The reader works from the end of the data: trailers give
// the type and the limit of the character data, detection or this hook supplies a type when the
// trailer has none, and only then is a font built. Parsing puts the reason for a failure into a
// buffer, which XBF_ReadBuffer reports once together with the file name.
int (*XBF_pfAskType)(const char* sFileName);

/* Size of a character's data in the file: head, pixel rows and, framed, the frame rows. */
static long _NumBytes(int Type, const BINFONT_CHAR* c) {
  // The head is two 16-bit fields for standard fonts and six for extended ones; a frame doubles
  // the rows but not the head. With 20 pixel bytes the sizes are 24, 32 and, framed, 52.
  if (!FONT_IsExtType(Type)) return 4 + c->PixelBytes;
  return 12 + c->PixelBytes * (Type == FONT_TYPE_EXT_FRM ? 2 : 1);
}

int WriteXBF(FONT_DATA* pFont, FILEOUT* o, const SAVE_OPTIONS* pOptions) {
  int type = pFont->Type;
  if (type == FONT_TYPE_AA2 || type == FONT_TYPE_AA4) {
    ERR_Report("Fonts of the type Standard 2bpp or 4bpp can not be saved in XBF-format.");
    return 1;
  }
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
  BINFONT_METRICS m;
  BINFONT_GetMetrics(pFont, &opt, &m);
  // The table covers the whole span from the first to the last enabled code, gaps included, so
  // that an entry can be found by code - first.
  unsigned first = rl.pRanges[0].First, last = rl.pRanges[rl.NumRanges - 1].Last;
  /* Every field is checked before the first byte is written. */
  std::vector<BINFONT_CHAR> chars(last - first + 1);
  int rc = BINFONT_CheckMetrics(&m, "XBF");
  // Codes 0x20 to 0x7E are 95 entries, so the data starts at 18 + 6 * 95 = 588. The sum is 64 bits
  // wide so that an excess over the 32-bit offsets can be detected.
  uint64_t offset = XBF_HEADER_SIZE + XBF_ENTRY_SIZE * static_cast<uint64_t>(last - first + 1);
  for (int r = 0; r < rl.NumRanges && !rc; r++) {
    for (unsigned code = rl.pRanges[r].First; code <= rl.pRanges[r].Last && !rc; code++) {
      BINFONT_CHAR* c = &chars[code - first];
      BINFONT_GetChar(pFont, code, &opt, c);
      // The first character that does not fit ends both loops, and nothing has been written yet.
      rc = BINFONT_CheckChar(pFont, code, c, "XBF", _NumBytes(type, c));
      offset += static_cast<uint64_t>(_NumBytes(type, c));
    }
  }
  if (!rc && offset > 0xFFFFFFFFu) {
    ERR_Report("The font can not be saved in XBF-format: its data exceeds the 32-bit offsets of the file.");
    rc = 1;
  }
  if (rc) {
    FONT_FreeRanges(&rl);
    return 1;
  }
  FILEOUT_Write(o, "GUIX", 4);
  FILEOUT_U16(o, static_cast<unsigned>(m.YSize));
  FILEOUT_U16(o, static_cast<unsigned>(m.YSize));
  FILEOUT_U16(o, static_cast<unsigned>(m.Baseline));
  FILEOUT_U16(o, static_cast<unsigned>(m.LHeight));
  FILEOUT_U16(o, static_cast<unsigned>(m.CHeight));
  FILEOUT_U16(o, first);
  FILEOUT_U16(o, last);
  uint32_t pos = XBF_HEADER_SIZE + XBF_ENTRY_SIZE * (last - first + 1);
  for (unsigned code = first; code <= last; code++) {
    // A disabled code inside the span gets offset 0 and size 0; the reader takes offset 0 as "no
    // character".
    if (!pFont->aChar[code].Enabled) {
      FILEOUT_U32(o, 0);
      FILEOUT_U16(o, 0);
      continue;
    }
    long n = _NumBytes(type, &chars[code - first]);
    FILEOUT_U32(o, pos);
    FILEOUT_U16(o, static_cast<unsigned>(n));
    // Must advance by exactly the bytes the data loop writes for this character, or all later
    // offsets are wrong.
    pos += static_cast<uint32_t>(n);
  }
  for (int r = 0; r < rl.NumRanges; r++) {
    for (unsigned code = rl.pRanges[r].First; code <= rl.pRanges[r].Last; code++) {
      if ((code % 256) == 0 && FONT_pfStatus) {
        char ac[40];
        std::snprintf(ac, sizeof ac, "Saving character %04X   ", code);
        FONT_pfStatus(ac);
      }
      const BINFONT_CHAR* c = &chars[code - first];
      if (FONT_IsExtType(type)) {
        FILEOUT_U16(o, static_cast<unsigned>(c->XDist));
        FILEOUT_U16(o, static_cast<unsigned>(c->XSize));
        FILEOUT_U16(o, static_cast<unsigned>(c->Rows));
        FILEOUT_U16(o, static_cast<unsigned>(c->XPos) & 0xFFFF);
        FILEOUT_U16(o, static_cast<unsigned>(c->YPosTop) & 0xFFFF);
        FILEOUT_U16(o, static_cast<unsigned>(c->BytesPerLine));
      } else {
        FILEOUT_U16(o, static_cast<unsigned>(c->XSize));
        FILEOUT_U16(o, static_cast<unsigned>(c->BytesPerLine));
      }
      BINFONT_WriteRows(o, pFont, code, &opt, c, 0);
      // The frame rows come straight after the pixel rows; the reader finds them at head + bytes
      // per line * rows.
      if (type == FONT_TYPE_EXT_FRM) BINFONT_WriteRows(o, pFont, code, &opt, c, 1);
    }
  }
  // The type has to be the very last byte, with the tag in the three before it, because the reader
  // looks for both from the end.
  FILEOUT_Write(o, "XBF", 3);
  FILEOUT_U8(o, static_cast<unsigned>(type));
  FONT_FreeRanges(&rl);
  return 0;
}

/* Reading -------------------------------------------------------------------------------- */

static unsigned _U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The step through int16_t restores the sign: 0xFFFE becomes -2.
static int _S16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(_U16(p))); }
static uint32_t _U32(const uint8_t* p) {
  // The top byte is widened to unsigned first, since shifting a value of 0x80 or more by 24 does
  // not fit into an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Relies on the extended types having consecutive numbers.
static bool _IsXbfType(int Type) { return Type == FONT_TYPE_STD || (Type >= FONT_TYPE_EXT && Type <= FONT_TYPE_EXT_AA4); }

static void _Msg(char* ac, size_t n, const char* sFormat, ...) __attribute__((format(printf, 3, 4)));
static void _Msg(char* ac, size_t n, const char* sFormat, ...) {
  va_list ap;
  va_start(ap, sFormat);
  std::vsnprintf(ac, n, sFormat, ap);
  va_end(ap);
}

/* Header fields; 0, or 1 with the reason. */
struct _HEADER {
  unsigned YSize, Baseline, LHeight, CHeight, First, Last;
  // Offset of the first byte after the offset table.
  size_t TableEnd;
};

static int _ParseHeader(const uint8_t* p, size_t n, _HEADER* h, char* ac, size_t m) {
  // Comes first, because the fields read below reach up to byte 17.
  if (n < XBF_HEADER_SIZE) {
    _Msg(ac, m, "The file is too short for the header of an XBF font (%zu bytes, 18 needed).", n);
    return 1;
  }
  if (std::memcmp(p, "GUIX", 4) != 0) {
    _Msg(ac, m, "The file does not begin with the tag \"GUIX\".");
    return 1;
  }
  // The height is stored twice by the writer; the second copy at offset 6 is not read.
  h->YSize = _U16(p + 4);
  h->Baseline = _U16(p + 8);
  h->LHeight = _U16(p + 10);
  h->CHeight = _U16(p + 12);
  h->First = _U16(p + 14);
  h->Last = _U16(p + 16);
  // Ensures at least one table entry, so the subtraction below cannot wrap.
  if (h->Last < h->First) {
    _Msg(ac, m, "The last character 0x%04X of the header lies below the first 0x%04X.", h->Last, h->First);
    return 1;
  }
  h->TableEnd = XBF_HEADER_SIZE + XBF_ENTRY_SIZE * static_cast<size_t>(h->Last - h->First + 1);
  if (h->TableEnd > n) {
    _Msg(ac, m, "The character table (0x%04X - 0x%04X) runs past the end of the file.", h->First, h->Last);
    return 1;
  }
  return 0;
}

// Guesses the type by testing which layout explains a character's size. The distance to the next
// entry's offset must equal the size in the table and also the size computed from the head's
// fields; the first character that satisfies this for some type decides. The header check at the
// start ensures that the table lies inside the data.
int XBF_DetectType(const uint8_t* p, size_t n, char* ac, size_t m) {
  _HEADER h;
  if (_ParseHeader(p, n, &h, ac, m)) return -2;
  // Stops before the last code because each step also reads the following entry; a font with a
  // single code is therefore not detected.
  for (unsigned code = h.First; code < h.Last; code++) {
    const uint8_t* e = p + XBF_HEADER_SIZE + XBF_ENTRY_SIZE * (code - h.First);
    uint32_t off = _U32(e), next = _U32(e + XBF_ENTRY_SIZE);
    // Without two neighbouring characters there is no distance to compare.
    if (!off || !next) continue;
    // The first test keeps n - off from wrapping; 12 bytes are needed because six fields are read
    // whatever the type.
    if (off > n || n - off < 12) {
      _Msg(ac, m, "The data of character 0x%04X lies outside the file.", code);
      return -2;
    }
    long length = static_cast<long>(next) - static_cast<long>(off), num = _U16(e + 4);
    unsigned w[6];
    for (int i = 0; i < 6; i++) w[i] = _U16(p + off + 2 * i);
    // The first field is the width in a standard font and the distance in an extended one.
    if (w[0] <= 4) continue;
    long bpl = (w[0] + 7) / 8;
    // A standard character 8 pixels wide in a font 16 high has 1 byte per line and must take 1 *
    // 16 + 4 = 20 bytes.
    if (num == length && length == bpl * h.YSize + 4 && w[1] == bpl) return FONT_TYPE_STD;
    // Up to 4 pixels, different depths can need the same bytes per line: 4 pixels take 1 byte at
    // both 1 and 2 bits. From 5 pixels on the three depths differ (3, 2 and 1 bytes).
    if (w[1] <= 4) continue;
    const struct {
      int Type;
      long Bpl;
      int Planes;
    } a[] = {{FONT_TYPE_EXT_AA4, (w[1] + 1) / 2, 1},
             {FONT_TYPE_EXT_AA2, (w[1] + 3) / 4, 1},
             {FONT_TYPE_EXT, (w[1] + 7) / 8, 1},
             {FONT_TYPE_EXT_FRM, (w[1] + 7) / 8, 2}};
    for (const auto& t : a) {
      // For 10 pixels by 12 rows the candidates give 72, 48, 36 and, framed, 60 bytes. Plain and
      // framed share their bytes per line, so the size tells them apart.
      long size = t.Planes * t.Bpl * w[2] + 12;
      if (num == length && length == size && w[5] == t.Bpl) return t.Type;
    }
  }
  return -1;
}

/* Copies Rows rows of file bytes (BytesPerLine each, first pixel highest) into a plane of
   the model (its own bytes per line, first pixel lowest); pixels at or beyond XSize are
   dropped. */
static void _Unpack(uint8_t* pPlane, const uint8_t* pSrc, int Rows, int SrcBpl, int XSize, int Bpp) {
  const uint8_t* t = BINFONT_GetUnpackTable(Bpp);
  int ppb = 8 / Bpp;
  // Bytes per line in the model, without any padding the file's rows may have.
  int bpl = (XSize + ppb - 1) / ppb;
  // A character of width 0 has no last byte to mask below.
  if (bpl == 0) return;
  int tail = XSize - (bpl - 1) * ppb;
  // Covers the pixels used in the last byte. With 10 pixels at 1 bit, 2 remain and the mask is
  // 0x03; with 3 pixels at 4 bits, 1 remains and it is 0x0F.
  uint8_t lastMask = static_cast<uint8_t>(tail * Bpp >= 8 ? 0xFF : (1 << (tail * Bpp)) - 1);
  for (int y = 0; y < Rows; y++) {
    const uint8_t* s = pSrc + static_cast<size_t>(y) * SrcBpl;
    uint8_t* d = pPlane + static_cast<size_t>(y) * bpl;
    // Reads bpl bytes of each source row, so the caller must have checked that the file's rows are
    // long enough for the width.
    for (int b = 0; b < bpl; b++) d[b] = t[s[b]];
    d[bpl - 1] &= lastMask;
  }
}

// Builds a font from the bytes, or returns nullptr with the reason in ac. Once the font exists,
// each failing path deletes it before returning. Characters are checked one by one before their
// pixels are copied.
static FONT_DATA* _Parse(const uint8_t* p, size_t n, const char* sName, int SuppressDetect, char* ac, size_t m) {
  if (n < 4) {
    _Msg(ac, m, "The file is too short for an XBF font (%zu bytes).", n);
    return nullptr;
  }
  size_t end = n;  /* end of the characters' data: the trailers follow it */
  int type = -1;
  const char* name = nullptr;
  size_t nameLen = 0;
  if (std::memcmp(p + n - 4, "XBF", 3) == 0) {
    type = p[n - 1];
    if (!_IsXbfType(type)) {
      _Msg(ac, m, "The type byte %d of the \"XBF\" trailer is no type of an external binary font.", type);
      return nullptr;
    }
    end = n - 4;
  }
  // The name trailer sits in front of the 4-byte type trailer: name, tag, 16-bit length. In 1000
  // bytes with a name of 8, the tag is at 990, the length at 994 and the name at 982, which then
  // becomes the end of the data.
  if (n > 10 && std::memcmp(p + n - 10, "KIVO", 4) == 0) {
    size_t len = _U16(p + n - 6), tag = n - 10;
    // A length outside these limits is no error; the font is simply read without a name.
    if (len >= 1 && len <= 511 && len < tag) {
      name = reinterpret_cast<const char*>(p + tag - len);
      nameLen = len;
      if (type >= 0) end = tag - len;
    }
  }
  if (type < 0) {
    if (!SuppressDetect) {
      type = XBF_DetectType(p, end, ac, m);
      // Malformed data ends the reading; -1 only means undecided and goes on to the question.
      if (type == -2) return nullptr;
    }
    if (type < 0) {
      if (!XBF_pfAskType) {
        _Msg(ac, m, SuppressDetect ? "The file has no type trailer and the type detection is switched off; the type "
                                     "can only be chosen in the window."
                                   : "The file has no type trailer (version 5.14 or older) and its type could not be "
                                     "detected; the type can only be chosen in the window.");
        return nullptr;
      }
      type = XBF_pfAskType(sName);
      if (type < 0) {
        _Msg(ac, m, "No font type was chosen.");
        return nullptr;
      }
      // The hook's answer is held to the same types as the trailer byte.
      if (!_IsXbfType(type)) {
        _Msg(ac, m, "The type %d is no type of an external binary font.", type);
        return nullptr;
      }
    }
  }
  _HEADER h;
  // Checked against end rather than n, so the table cannot reach into the trailers.
  if (_ParseHeader(p, end, &h, ac, m)) return nullptr;
  if (h.YSize < 1) {
    _Msg(ac, m, "The font height in the header is 0.");
    return nullptr;
  }
  FONT_DATA* f = FONT_Create();
  if (!f) {
    _Msg(ac, m, "Not enough memory.");
    return nullptr;
  }
  f->Type = type;
  f->Height = static_cast<int>(h.YSize);
  /* Standard fonts compute their baseline from 'a'; the header's is kept for fonts without. */
  f->Baseline = static_cast<int>(h.Baseline);
  bool ext = FONT_IsExtType(type);
  int bpp = FONT_GetBpp(type), planes = type == FONT_TYPE_EXT_FRM ? 2 : 1;
  int maxWidth = 0;
  for (unsigned code = h.First; code <= h.Last; code++) {
    const uint8_t* e = p + XBF_HEADER_SIZE + XBF_ENTRY_SIZE * (code - h.First);
    uint32_t off = _U32(e);
    unsigned num = _U16(e + 4);
    if (!off) continue;
    size_t head = ext ? 12 : 4;
    // The order matters: off >= end is tested first, so end - off cannot wrap.
    if (off >= end || end - off < head || num < head) {
      _Msg(ac, m, "The data of character 0x%04X (offset %u, %u bytes) lies outside the file.", code, off, num);
      FONT_Delete(f);
      return nullptr;
    }
    const uint8_t* d = p + off;
    unsigned xsize, rows, bpl;
    int xdist = 0, xpos = 0, ypos = 0;
    if (ext) {
      xdist = static_cast<int>(_U16(d));
      xsize = _U16(d + 2);
      rows = _U16(d + 4);
      xpos = _S16(d + 6);
      ypos = _S16(d + 8);
      bpl = _U16(d + 10);
      /* Rows beyond the font height are kept: generated fonts have them (accents above the
         cell) and what the writer writes must read back. */
    } else {
      xsize = _U16(d);
      bpl = _U16(d + 2);
      rows = h.YSize;
    }
    // Shorter rows would make _Unpack read into the next row.
    if (bpl < static_cast<unsigned>(FONT_GetBytesPerLine(type, static_cast<int>(xsize)))) {
      _Msg(ac, m, "Character 0x%04X is %u pixels wide but has only %u bytes per line.", code, xsize, bpl);
      FONT_Delete(f);
      return nullptr;
    }
    size_t need = head + static_cast<size_t>(bpl) * rows * planes;
    // The data must fit both the size in the table and the space before the trailers; a table size
    // larger than needed is accepted.
    if (need > num || need > end - off) {
      _Msg(ac, m, "The data of character 0x%04X (%zu bytes) runs past the %s.", code, need,
           need > num ? "size given in its table entry" : "end of the file");
      FONT_Delete(f);
      return nullptr;
    }
    if (FONT_AllocChar(f, code, static_cast<int>(xsize), static_cast<int>(rows))) {
      _Msg(ac, m, "Not enough memory for character 0x%04X.", code);
      FONT_Delete(f);
      return nullptr;
    }
    CHAR_DATA* c = &f->aChar[code];
    c->BytesPerLine = static_cast<int32_t>(bpl);
    c->YSize = static_cast<int32_t>(rows);
    if (ext) {
      c->XPos = xpos;
      // The file counts from the top of the cell, the model from the baseline: with baseline 12,
      // position 3 becomes 9 and 14 becomes -2.
      c->YPos = static_cast<int>(h.Baseline) - ypos;
      c->XDist = xdist;
    }
    _Unpack(c->pPixels, d + head, static_cast<int>(rows), static_cast<int>(bpl), static_cast<int>(xsize), bpp);
    if (c->pFrame) {
      // Frame rows have 1 bit per pixel and the same row length as the pixel rows.
      _Unpack(c->pFrame, d + head + static_cast<size_t>(bpl) * rows, static_cast<int>(rows), static_cast<int>(bpl),
              static_cast<int>(xsize), 1);
    }
    FONT_EnableChar(f, code, 1);
    c->Loaded = c->Available = 1;
    if (static_cast<int>(xsize) > maxWidth) maxWidth = static_cast<int>(xsize);
  }
  f->MaxWidth = maxWidth;
  f->HasUnicodeMap = 1;
  f->Encoding = FONT_ENC_UC16;
  f->NumGroups = FONT_NUM_GROUPS;
  // Taken only as a pair; if either is 0, neither is set from the header.
  if (h.LHeight && h.CHeight) {
    f->LHeight = static_cast<int>(h.LHeight);
    f->CHeight = static_cast<int>(h.CHeight);
    f->HeightsKnown = 1;
  }
  if (name) {
    // The name in the file has no terminating zero, so room for one is added. If the memory cannot
    // be had, the font is still returned, without the name.
    f->pBuilderName = static_cast<char*>(std::malloc(nameLen + 1));
    if (f->pBuilderName) {
      std::memcpy(f->pBuilderName, name, nameLen);
      f->pBuilderName[nameLen] = 0;
    }
  }
  FONT_AssignBlocks(f);
  FONT_BlankEmptyGlyphs(f);
  FONT_SetCurrentChar(f, 0x41);
  return f;
}

// Wraps _Parse with the reporting: a failure gives one message with reason and file name. A null
// file name is shown as empty text.
FONT_DATA* XBF_ReadBuffer(const uint8_t* pData, size_t Size, const char* sFileName, int SuppressDetect) {
  char ac[400] = "";
  FONT_DATA* f = _Parse(pData, Size, sFileName ? sFileName : "", SuppressDetect, ac, sizeof ac);
  if (!f) {
    ERR_Report((std::string(ac) + "\r\n\r\nFile:\t" + (sFileName ? sFileName : "") + "\r\n\r\nCould not create font!").c_str());
  } else {
    FONT_SetFileName(f, sFileName);
  }
  // The status line is reset after success and failure alike.
  if (FONT_pfStatus) FONT_pfStatus("Ready");
  return f;
}

FONT_DATA* ReadXBF(const char* sFileName) {
  FILEIN_MAP m;
  if (FILEIN_Map(sFileName, FILEIN_MAX_XBF_BYTES, &m)) return nullptr;
  SETTINGS s = ReadSettings();
  FONT_DATA* f = XBF_ReadBuffer(m.pData, m.Size, sFileName, s.SuppressDetectXBF);
  // Pixels and name were copied into the font's own memory, so nothing in it points into the
  // mapping any more.
  FILEIN_Unmap(&m);
  return f;
}
