/*
 * FONT: the font model. One flat allocation holds all 65,536 character slots and the 4,096
 * group records; only pixel planes are allocated per character.
 */
#include "FONT.h"

#include "PROGRESS.h"

#include "UNI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Stores a font as a fixed table of character slots with packed pixel planes, and offers loading,
// pixel access, enabling, merging and measuring on it. Characters are rendered lazily:
// FONT_LoadChar calls the render hook once per available slot, and FONT_LoadPending does the same
// for the enabled ones in bulk. Pixel reads and writes share one address calculation, which
// depends on the font type and the character's width. The hooks are optional and are tested before
// use. Codes are grouped in sixteens, and NumGroups sets how much of the table is the font's code
// space.
void (*FONT_pfRenderChar)(FONT_DATA* pFont, unsigned Code);
void (*FONT_pfStatus)(const char* sText);
void (*FONT_pfRepaint)(void);

int FONT_GetBpp(int Type) {
  switch (Type) {
    case FONT_TYPE_STD: case FONT_TYPE_EXT: case FONT_TYPE_EXT_FRM: return 1;
    case FONT_TYPE_AA2: case FONT_TYPE_EXT_AA2: return 2;
    case FONT_TYPE_AA4: case FONT_TYPE_EXT_AA4: return 4;
    default: return 0;
  }
}

// Lines are padded to whole bytes. A width of 9 takes 2 bytes at 1 bit per pixel, 3 at 2 bits and
// 5 at 4 bits; an unknown type gives 0.
int FONT_GetBytesPerLine(int Type, int XSize) {
  if (XSize < 0) XSize = 0;
  switch (FONT_GetBpp(Type)) {
    case 1: return (XSize + 7) / 8;
    case 2: return (XSize + 3) / 4;
    case 4: return (XSize + 1) / 2;
    default: return 0;
  }
}

// A range test: it relies on the extended types having consecutive numbers from EXT to EXT_AA4.
int FONT_IsExtType(int Type) { return Type >= FONT_TYPE_EXT && Type <= FONT_TYPE_EXT_AA4; }

FONT_DATA* FONT_Create(void) {
  FONT_DATA* p = static_cast<FONT_DATA*>(std::calloc(1, sizeof(FONT_DATA)));
  if (!p) return nullptr;
  // calloc leaves 0 here, which is a valid block index, so "no block" needs -1.
  for (auto& g : p->aGroup) g.Block = -1;
  // 16 groups of 16 codes: a new font starts with 256 codes.
  p->NumGroups = 16;
  return p;
}

// Releases the planes only; width, height, position and flags stay, so the slot can be given new
// planes afterwards.
void FONT_FreeChar(FONT_DATA* pFont, unsigned Code) {
  CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  std::free(c->pPixels);
  std::free(c->pFrame);
  c->pPixels = nullptr;
  c->pFrame = nullptr;
  c->PlaneSize = 0;
}

void FONT_Delete(FONT_DATA* pFont) {
  if (!pFont) return;
  SYSFONT_Delete(pFont->hFont);
  std::free(pFont->pSurface);
  // Walks the whole table rather than the current code space, so planes beyond NumGroups are
  // released too.
  for (unsigned i = 0; i < FONT_NUM_CODES; i++) {
    if (pFont->aChar[i].pPixels || pFont->aChar[i].pFrame) FONT_FreeChar(pFont, i);
  }
  std::free(pFont->paSegStart);
  std::free(pFont->paSegEnd);
  std::free(pFont->pHeaderText);
  std::free(pFont->pBuilderName);
  std::free(pFont);
}

int FONT_GetNumCodes(const FONT_DATA* pFont) { return 16 * pFont->NumGroups; }

// Counts a group once, on its first enabled character. Disabling characters leaves InUse and the
// count alone.
static void _MarkGroup(FONT_DATA* pFont, unsigned Group) {
  CHAR_GROUP* g = &pFont->aGroup[Group & 0xFFF];
  if (!g->InUse) {
    g->InUse = 1;
    pFont->NumGroupsInUse++;
  }
}

void FONT_EnableChar(FONT_DATA* pFont, unsigned Code, int OnOff) {
  Code &= 0xFFFF;
  pFont->aChar[Code].Enabled = OnOff ? 1 : 0;
  if (OnOff) _MarkGroup(pFont, Code >> 4);
}

void FONT_EnableGroup(FONT_DATA* pFont, unsigned Group, int OnOff) {
  Group &= 0xFFF;
  for (unsigned i = 0; i < 16; i++) pFont->aChar[16 * Group + i].Enabled = OnOff ? 1 : 0;
  if (OnOff) _MarkGroup(pFont, Group);
}

void FONT_EnableRange(FONT_DATA* pFont, unsigned First, unsigned Last, int OnOff) {
  // The second test stops at the end of the table; FONT_EnableChar masks its code, so 0x10000
  // would otherwise wrap round to character 0.
  for (unsigned c = First; c <= Last && c < FONT_NUM_CODES; c++) FONT_EnableChar(pFont, c, OnOff);
}

// Gives the slot new zeroed planes and sets its width, but not YSize. Old planes are not freed, so
// the caller releases them first with FONT_FreeChar. An EXT_FRM character gets a second plane of
// equal size for its frame. Returns 1 with the slot unchanged when memory runs out.
int FONT_AllocChar(FONT_DATA* pFont, unsigned Code, int Width, int Rows) {
  CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  if (Width < 0) Width = 0;
  if (Rows < 0) Rows = 0;
  size_t size = static_cast<size_t>(Rows) * FONT_GetBytesPerLine(pFont->Type, Width);
  // calloc may return null for size 0, which would look like a failure, so an empty plane still
  // takes one byte.
  uint8_t* pix = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  uint8_t* frm = nullptr;
  if (pix && pFont->Type == FONT_TYPE_EXT_FRM) {
    frm = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!frm) {
      std::free(pix);
      pix = nullptr;
    }
  }
  if (!pix) return 1;
  c->XSize = Width;
  c->pPixels = pix;
  c->pFrame = frm;
  c->PlaneSize = static_cast<uint32_t>(size);
  return 0;
}

int FONT_AllocReadChar(FONT_DATA* pFont, unsigned Code, int Width, int Rows) {
  // An extended character without area becomes one blank pixel, so it still has a plane and a
  // nonzero size. Standard types keep their zero width.
  if (FONT_IsExtType(pFont->Type) && (Width <= 0 || Rows <= 0)) Width = Rows = 1;
  if (FONT_AllocChar(pFont, Code, Width, Rows)) return 1;
  if (FONT_IsExtType(pFont->Type)) pFont->aChar[Code & 0xFFFF].YSize = Rows;
  return 0;
}

void FONT_BlankEmptyGlyphs(FONT_DATA* pFont) {
  if (!FONT_IsExtType(pFont->Type)) return;
  for (unsigned code = 0; code < FONT_NUM_CODES; code++) {
    CHAR_DATA* c = &pFont->aChar[code];
    if (!c->Loaded || (c->XSize > 0 && c->YSize > 0)) continue;
    // The old planes are kept aside until the new ones exist; if the allocation fails, the slot is
    // put back as it was.
    CHAR_DATA keep = *c;
    c->pPixels = c->pFrame = nullptr;
    c->PlaneSize = 0;
    if (FONT_AllocReadChar(pFont, code, 0, 0)) {
      *c = keep;
      continue;
    }
    std::free(keep.pPixels);
    std::free(keep.pFrame);
    // A width of 1 takes one byte at each pixel depth.
    c->BytesPerLine = 1;
  }
}

/* Byte index and shift of a pixel, or -1 when it lies outside the plane. */
static long _Locate(const FONT_DATA* pFont, const CHAR_DATA* c, int x, int y, int* pShift) {
  int bpp = FONT_GetBpp(pFont->Type);
  if (!bpp || x < 0 || y < 0) return -1;
  int ppb = 8 / bpp;
  // The leftmost pixel sits in the lowest bits of its byte. For AA2 with width 9 (3 bytes per
  // line), pixel (5, 2) is in byte 2 * 3 + 5 / 4 = 7 at shift 2 * (5 % 4) = 2.
  long i = static_cast<long>(y) * FONT_GetBytesPerLine(pFont->Type, c->XSize) + x / ppb;
  // The limit is the plane, not the line: a column past the padded width lands in a following
  // line, so callers keep x below XSize.
  if (i >= static_cast<long>(c->PlaneSize)) return -1;
  *pShift = bpp * (x % ppb);
  return i;
}

// Returns -1 for a frame pixel, otherwise the stored value. A set frame bit wins over the pixel
// plane. Missing planes and positions outside the plane read as 0.
int FONT_GetPixel(const FONT_DATA* pFont, unsigned Code, int x, int y) {
  const CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  if (!c->pPixels) return 0;
  int shift;
  long i = _Locate(pFont, c, x, y, &shift);
  if (i < 0) return 0;
  if (c->pFrame) {
    int xb = y * ((c->XSize + 7) / 8) + x / 8;
    if (xb < static_cast<long>(c->PlaneSize) && ((c->pFrame[xb] >> (x % 8)) & 1)) return -1;
  }
  int mask = (1 << FONT_GetBpp(pFont->Type)) - 1;
  return (c->pPixels[i] >> shift) & mask;
}

void FONT_SetPixel(FONT_DATA* pFont, unsigned Code, int x, int y, int Value) {
  CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  if (!c->pPixels) return;
  int shift;
  long i = _Locate(pFont, c, x, y, &shift);
  if (i < 0) return;
  long xb = static_cast<long>(y) * ((c->XSize + 7) / 8) + x / 8;
  // A negative value touches only the frame plane, and its lowest bit decides: -1 sets the frame
  // bit. Without a frame plane nothing changes.
  if (Value < 0) {
    if (c->pFrame && xb < static_cast<long>(c->PlaneSize)) {
      c->pFrame[xb] = static_cast<uint8_t>((c->pFrame[xb] & ~(1 << (x % 8))) | ((-Value & 1) << (x % 8)));
    }
    return;
  }
  int mask = (1 << FONT_GetBpp(pFont->Type)) - 1;
  // Values are cut to the pixel depth, so 5 in a 2-bit font is stored as 1.
  c->pPixels[i] = static_cast<uint8_t>((c->pPixels[i] & ~(mask << shift)) | ((Value & mask) << shift));
  // A pixel with a real value can't stay a frame pixel, since FONT_GetPixel would go on returning
  // -1 for it.
  if (c->pFrame && xb < static_cast<long>(c->PlaneSize)) c->pFrame[xb] &= static_cast<uint8_t>(~(1 << (x % 8)));
}

int FONT_GetRows(const FONT_DATA* pFont, unsigned Code) {
  if (!FONT_IsExtType(pFont->Type)) return pFont->Height;
  int y = pFont->aChar[Code & 0xFFFF].YSize;
  // Extended characters carry their own height; a YSize of 0 falls back to the font height.
  return y ? y : pFont->Height;
}

// Rebuilds the frame from the pixel plane, so frame pixels set by hand are lost. Each background
// pixel directly left, right, above or below a set pixel becomes a frame pixel; diagonal
// neighbours don't count. A single set pixel in the middle of a 3 x 3 character gives four frame
// pixels and leaves the corners clear.
void FONT_CalcFrame(FONT_DATA* pFont, unsigned Code) {
  if (pFont->Type != FONT_TYPE_EXT_FRM) return;
  CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  if (!c->pFrame) return;
  std::memset(c->pFrame, 0, c->PlaneSize);
  int w = c->XSize, h = c->YSize;
  auto fg = [&](int x, int y) {
    long i = static_cast<long>(y) * ((w + 7) / 8) + x / 8;
    return i < static_cast<long>(c->PlaneSize) && ((c->pPixels[i] >> (x % 8)) & 1);
  };
  static const int d[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if (!fg(x, y)) continue;
      for (const auto& e : d) {
        int nx = x + e[0], ny = y + e[1];
        // The frame never grows the character: neighbours outside its box are skipped.
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || fg(nx, ny)) continue;
        long i = static_cast<long>(ny) * ((w + 7) / 8) + nx / 8;
        if (i < static_cast<long>(c->PlaneSize)) c->pFrame[i] |= static_cast<uint8_t>(1 << (nx % 8));
      }
    }
  }
}

void FONT_LoadChar(FONT_DATA* pFont, unsigned Code) {
  CHAR_DATA* c = &pFont->aChar[Code & 0xFFFF];
  if (!c->Available || c->Loaded) return;
  if (FONT_pfRenderChar) FONT_pfRenderChar(pFont, Code & 0xFFFF);
  // Set even without a render hook, so that later calls return at once.
  c->Loaded = 1;
}

// Renders the enabled characters still outstanding and disables those that turn out empty. Returns
// 1 when PROGRESS_Step stops it; a later call then skips the characters already loaded.
int FONT_LoadPending(FONT_DATA* pFont) {
  int n = FONT_GetNumCodes(pFont), disabled = 0;
  int ext = FONT_IsExtType(pFont->Type);
  // The destructor ends the progress display on the early return as well as at the end.
  struct Scope {
    Scope(int Codes) { PROGRESS_Begin("Generating characters", uint64_t(Codes)); }
    ~Scope() { PROGRESS_End(); }
  } Progress(n);
  for (int code = 0; code < n; code++) {
    if (!PROGRESS_Step(uint64_t(code))) {
      /* The characters rendered so far stay; the rest are rendered when next asked for. */
      if (FONT_pfStatus) FONT_pfStatus("Ready");
      if (disabled && FONT_pfRepaint) FONT_pfRepaint();
      return 1;
    }
    CHAR_DATA* c = &pFont->aChar[code];
    if (!c->Loaded && c->Enabled && c->Available) {
      FONT_LoadChar(pFont, code);
      // The status text is refreshed only at codes divisible by 256 that were loaded just now.
      if ((code % 256) == 0 && FONT_pfStatus) {
        char ac[40];
        std::snprintf(ac, sizeof ac, "Reading character %04X   ", code);
        FONT_pfStatus(ac);
      }
    }
    // A character of zero width is disabled, unless an extended type gives it a nonzero XDist: it
    // then has no pixels but still moves the cursor.
    if (c->Enabled && c->XSize == 0 && !(ext && c->XDist != 0)) {
      c->Enabled = 0;
      disabled = 1;
    }
  }
  if (FONT_pfStatus) FONT_pfStatus("Ready");
  if (disabled && FONT_pfRepaint) FONT_pfRepaint();
  return 0;
}

static void _AddRange(RANGE_LIST* l, unsigned First, unsigned Last) {
  if (l->NumRanges == l->Capacity) {
    // Capacity goes 10, 20, 40 and so on. If realloc fails, the list keeps its old block and
    // contents.
    int cap = l->Capacity ? 2 * l->Capacity : 10;
    CHAR_RANGE* p = static_cast<CHAR_RANGE*>(std::realloc(l->pRanges, cap * sizeof(CHAR_RANGE)));
    if (!p) return;
    l->pRanges = p;
    l->Capacity = cap;
  }
  l->pRanges[l->NumRanges].First = static_cast<uint16_t>(First);
  l->pRanges[l->NumRanges].Last = static_cast<uint16_t>(Last);
  l->NumRanges++;
  // Both ends are included: 0x20 to 0x7E adds 95.
  l->NumChars += static_cast<int>(Last - First + 1);
}

// Collects runs of enabled codes within the code space, in ascending order. With 0x20 to 0x7E and
// 0xA0 enabled, it gives two ranges and 96 characters. The caller releases the list with
// FONT_FreeRanges.
RANGE_LIST FONT_GetRanges(const FONT_DATA* pFont) {
  RANGE_LIST l = {nullptr, 0, 0, 0};
  int n = FONT_GetNumCodes(pFont);
  for (int code = 0; code < n;) {
    if (!pFont->aChar[code].Enabled) {
      code++;
      continue;
    }
    int first = code;
    while (code + 1 < n && pFont->aChar[code + 1].Enabled) code++;
    _AddRange(&l, first, code);
    code++;
  }
  return l;
}

void FONT_FreeRanges(RANGE_LIST* pList) {
  std::free(pList->pRanges);
  *pList = RANGE_LIST{nullptr, 0, 0, 0};
}

void FONT_SetCurrentChar(FONT_DATA* pFont, unsigned Code) {
  // A code outside the current code space selects character 0.
  pFont->CurrentChar = static_cast<uint16_t>(Code < static_cast<unsigned>(FONT_GetNumCodes(pFont)) ? Code : 0);
}

void FONT_AssignBlocks(FONT_DATA* pFont) {
  // Without a Unicode map only the first four blocks of the table are considered, or fewer if the
  // table is shorter.
  int nb = pFont->HasUnicodeMap ? UNI_GetNumBlocks() : (UNI_GetNumBlocks() < 4 ? UNI_GetNumBlocks() : 4);
  for (unsigned g = 0; g < FONT_NUM_GROUPS; g++) {
    unsigned code = 16 * g;
    pFont->aGroup[g].Block = -1;
    for (int b = 0; b < nb; b++) {
      const UNI_BLOCK* p = UNI_GetBlock(b);
      // A group takes the first block that contains its first code; the other 15 codes aren't
      // looked at.
      if (code >= p->First && code <= p->Last) {
        pFont->aGroup[g].Block = b;
        break;
      }
    }
  }
}

const char* FONT_GetBlockName(const FONT_DATA* pFont, unsigned Group) {
  if (Group >= FONT_NUM_GROUPS) return nullptr;
  int b = pFont->aGroup[Group].Block;
  const UNI_BLOCK* p = b >= 0 ? UNI_GetBlock(b) : nullptr;
  return p ? p->sName : nullptr;
}

// Makes a deep copy. Both planes are allocated before the target is written, so a failed
// allocation leaves it unchanged. The target's previous planes are not freed here.
void FONT_CopyChar(const CHAR_DATA* pSource, CHAR_DATA* pTarget) {
  size_t n = pSource->PlaneSize;
  uint8_t* pix = nullptr;
  uint8_t* frm = nullptr;
  if (pSource->pPixels) {
    pix = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!pix) return;
    std::memcpy(pix, pSource->pPixels, n);
  }
  if (pSource->pFrame) {
    frm = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!frm) {
      std::free(pix);
      return;
    }
    std::memcpy(frm, pSource->pFrame, n);
  }
  *pTarget = *pSource;
  // The struct copy has just put the source's plane pointers in the target; without these two
  // lines both characters would own the same memory.
  pTarget->pPixels = pix;
  pTarget->pFrame = frm;
}

// Copies each character of the other font that has a size over the one with the same code; the
// rest of pFont stays. Height and type must match, otherwise a message is written to acMsg and 1
// is returned before anything changes.
int FONT_Merge(FONT_DATA* pFont, const FONT_DATA* pOther, char* acMsg, size_t MsgSize) {
  if (pFont->Height != pOther->Height) {
    std::snprintf(acMsg, MsgSize, "Merging fonts does not work with different font sizes!");
    return 1;
  }
  if (pFont->Type != pOther->Type) {
    std::snprintf(acMsg, MsgSize, "Merging fonts does not work with different font types!");
    return 1;
  }
  int limit = FONT_GetNumCodes(pFont);
  for (int code = 0; code < FONT_NUM_CODES; code++) {
    const CHAR_DATA* o = &pOther->aChar[code];
    if (!o->XSize && !o->YSize) continue;
    if (code >= limit) continue;  /* outside the current code space */
    CHAR_DATA* c = &pFont->aChar[code];
    // Called for its side effect of marking the group as used; the Enabled flag itself is
    // overwritten with the other font's further down.
    FONT_EnableChar(pFont, code, 1);
    int rows = o->YSize ? o->YSize : pOther->Height;
    int curRows = c->YSize ? c->YSize : pFont->Height;
    // Planes are reused when width and row count are the same; otherwise their layout would not
    // fit the copied pixels.
    if (!c->pPixels || c->XSize != o->XSize || curRows != rows) {
      FONT_FreeChar(pFont, code);
      if (FONT_AllocChar(pFont, code, o->XSize, rows)) continue;
    }
    c->XSize = o->XSize;
    c->YSize = o->YSize;
    c->XPos = o->XPos;
    c->YPos = o->YPos;
    c->XDist = o->XDist;
    c->Available = o->Available;
    c->Enabled = o->Enabled;
    c->Loaded = o->Loaded;
    for (int y = 0; y < rows; y++) {
      // Frame pixels travel as -1 through the same pair of calls, so the frame plane needs no copy
      // of its own.
      for (int x = 0; x < o->XSize; x++) FONT_SetPixel(pFont, code, x, y, FONT_GetPixel(pOther, code, x, y));
    }
  }
  return 0;
}

static int _RowHasInk(FONT_DATA* pFont, unsigned Code, int Row) {
  const CHAR_DATA* c = &pFont->aChar[Code];
  for (int x = 0; x < c->XSize; x++) {
    // Frame pixels read as -1 and don't count as ink.
    if (FONT_GetPixel(pFont, Code, x, Row) > 0) return 1;
  }
  return 0;
}

// Finds the row just below the letter 'a', loading it first. EXT and EXT_FRM fonts simply return
// the stored Baseline; the other types are measured from the pixels.
int FONT_GetBaseline(FONT_DATA* pFont) {
  const unsigned a = 0x61;
  FONT_LoadChar(pFont, a);
  const CHAR_DATA* c = &pFont->aChar[a];
  switch (pFont->Type) {
    case FONT_TYPE_EXT:
    case FONT_TYPE_EXT_FRM:
      return pFont->Baseline;
    case FONT_TYPE_EXT_AA2:
    case FONT_TYPE_EXT_AA4: {
      /* The cell row below the lowest inked row of 'a', at most the font height. */
      int top = pFont->Baseline - c->YPos;
      // With Baseline 20, YPos 12 and the lowest ink in row 11, top is 8 and the result 8 + 11 + 1
      // = 20. The stored Baseline stands when 'a' has no ink.
      int r0 = top + c->YSize, res = pFont->Baseline;
      for (int r = c->YSize - 1; r >= 0; r--) {
        if (_RowHasInk(pFont, a, r)) {
          res = top + r + 1;
          break;
        }
      }
      // Matters only for an 'a' without ink, as an inked row never lies below the character's own
      // box.
      if (r0 < res) res = r0;
      if (res > pFont->Height) res = pFont->Height;
      return res < 0 ? 0 : res;
    }
    default:
      for (int r = pFont->Height - 1; r >= 0; r--) {
        // Lowest ink in row 12 gives 13; a blank 'a' gives 0.
        if (_RowHasInk(pFont, a, r)) return r + 1;
      }
      return 0;
  }
}

static int _CharHeight(FONT_DATA* pFont, unsigned Code) {
  FONT_LoadChar(pFont, Code);
  const CHAR_DATA* c = &pFont->aChar[Code];
  if (FONT_IsExtType(pFont->Type)) return c->YSize;
  int b = FONT_GetBaseline(pFont);
  if (b == 0) return 0;
  if (c->XSize == 0) return 1;
  // Row b - 1 is taken as inked, and the count runs upwards to the first blank row, so a gap
  // inside the letter ends it. With b = 13 and ink in rows 4 to 12, n stops at 3 and the height is
  // 13 - 3 - 1 = 9.
  int n = b - 2;
  for (; n >= 0; n--) {
    if (!_RowHasInk(pFont, Code, n)) break;
  }
  return b - n - 1;
}

// Lowercase height is measured on 'e' (0x65), capital height on 'A' (0x41).
int FONT_GetLowercaseHeight(FONT_DATA* pFont) { return _CharHeight(pFont, 0x65); }
int FONT_GetCapitalHeight(FONT_DATA* pFont) { return _CharHeight(pFont, 0x41); }

size_t FONT_GetFileName(const FONT_DATA* pFont, char* pBuffer, size_t Size) {
  size_t n = std::strlen(pFont->acFileName);
  // The name is never cut: the buffer must also hold the terminator, or 0 is returned and nothing
  // is written. An empty name returns 0 as well.
  if (!pBuffer || Size <= n) return 0;
  std::memcpy(pBuffer, pFont->acFileName, n + 1);
  return n;
}

void FONT_SetFileName(FONT_DATA* pFont, const char* sName) {
  // A name too long for acFileName is cut to fit, and null gives an empty name.
  std::snprintf(pFont->acFileName, sizeof pFont->acFileName, "%s", sName ? sName : "");
}
