/*
 * GIF: the program's own GIF87a/GIF89a reader (any frame by number, interlacing, graphic
 * control extensions, transparency, delays) and GIF89a writer, with an LZW codec of its own.
 * Every size, table, sub-block and code read from a file is checked against the bytes present
 * and the image; frames are clipped to the logical screen.
 */
#include "IMAGEIO.h"

#include "BEST.h"
#include "ERR.h"
#include "OCTREE.h"
#include "PAL.h"

#include <algorithm>
#include <cstring>
#include <vector>

#define GIF_MARKER 0xFFFFFFFFu

/*********************************************************************
*
*       Reading
*/
namespace {

struct READER {
  const uint8_t* p;
  size_t n;
  size_t pos;
  bool Has(size_t k) const { return pos <= n && n - pos >= k; }
  unsigned U8() { return p[pos++]; }
  unsigned U16() { unsigned v = p[pos] | (p[pos + 1] << 8); pos += 2; return v; }
};

struct IMAGE_DESC {
  int x0, y0, w, h;
  bool Interlaced;
  size_t TablePos;      /* offset of the colour table to use */
  int TableSize;        /* entries; 0 = none */
  bool Local;
  size_t DataPos;       /* offset of the LZW minimum code size byte */
  int Delay;
  int TransIndex;       /* as found in the graphic control extension, -1 none */
};

/* Walks over a chain of sub-blocks; false when the chain runs past the end of the data. */
bool _SkipSubBlocks(READER* r) {
  for (;;) {
    if (!r->Has(1)) return false;
    unsigned len = r->U8();
    if (len == 0) return true;
    if (!r->Has(len)) return false;
    r->pos += len;
  }
}

enum { WALK_OK, WALK_NOT_GIF, WALK_BAD };

/* Parses the header; on success r->pos is behind the global colour table. */
int _ParseHeader(READER* r, int* pxSize, int* pySize, size_t* pGlobalPos, int* pGlobalSize) {
  if (!r->Has(13)) return WALK_NOT_GIF;
  if (std::memcmp(r->p, "GIF87a", 6) && std::memcmp(r->p, "GIF89a", 6)) return WALK_NOT_GIF;
  r->pos = 6;
  *pxSize = int(r->U16());
  *pySize = int(r->U16());
  unsigned Packed = r->U8();
  r->pos += 2;
  *pGlobalSize = 0;
  *pGlobalPos = 0;
  if (Packed & 0x80) {
    int Size = 2 << (Packed & 7);
    if (!r->Has(size_t(Size) * 3)) return WALK_BAD;
    *pGlobalPos = r->pos;
    *pGlobalSize = Size;
    r->pos += size_t(Size) * 3;
  }
  return WALK_OK;
}

/*
 * Walks the blocks of the file. Calls Visit(desc, number) for every image; Visit returns
 * true to stop. Returns WALK_OK when the trailer, the end of data after at least the header,
 * or a stop was reached; WALK_BAD for a structural error.
 */
template <class VISIT>
int _Walk(const uint8_t* pData, size_t NumBytes, VISIT Visit, int* pxSize, int* pySize) {
  READER r{pData, NumBytes, 0};
  size_t GlobalPos;
  int GlobalSize;
  int Result = _ParseHeader(&r, pxSize, pySize, &GlobalPos, &GlobalSize);
  if (Result != WALK_OK) return Result;
  int Delay = 100;
  int TransIndex = -1;
  int Number = 0;
  for (;;) {
    if (!r.Has(1)) return WALK_OK;  /* missing trailer: the images read so far count */
    unsigned Block = r.U8();
    if (Block == 0x3B) return WALK_OK;
    if (Block == 0x21) {
      if (!r.Has(1)) return WALK_BAD;
      unsigned Label = r.U8();
      if (Label == 0xF9) {
        if (!r.Has(1) || r.p[r.pos] != 4) return WALK_BAD;
        r.pos++;
        if (!r.Has(4)) return WALK_BAD;
        unsigned Packed = r.U8();
        unsigned Field = r.U16();
        unsigned Index = r.U8();
        Delay = Field ? int(Field) * 10 : 100;
        /* The transparent index stays in force until the next control extension. */
        TransIndex = (Packed & 1) ? int(Index) : -1;
        if (!_SkipSubBlocks(&r)) return WALK_BAD;
      } else if (Label == 0x01 || Label == 0xFE || Label == 0xFF) {
        if (!_SkipSubBlocks(&r)) return WALK_BAD;
      } else {
        return WALK_BAD;
      }
    } else if (Block == 0x2C) {
      if (!r.Has(9)) return WALK_BAD;
      IMAGE_DESC d;
      d.x0 = int(r.U16());
      d.y0 = int(r.U16());
      d.w = int(r.U16());
      d.h = int(r.U16());
      unsigned Packed = r.U8();
      d.Interlaced = (Packed & 0x40) != 0;
      d.Local = (Packed & 0x80) != 0;
      if (d.Local) {
        d.TableSize = 2 << (Packed & 7);
        if (!r.Has(size_t(d.TableSize) * 3)) return WALK_BAD;
        d.TablePos = r.pos;
        r.pos += size_t(d.TableSize) * 3;
      } else {
        d.TableSize = GlobalSize;
        d.TablePos = GlobalPos;
      }
      if (!r.Has(1)) return WALK_BAD;
      d.DataPos = r.pos;
      r.pos++;
      if (!_SkipSubBlocks(&r)) return WALK_BAD;
      d.Delay = Delay;
      d.TransIndex = TransIndex;
      if (Visit(d, Number)) return WALK_OK;
      Number++;
    } else {
      return WALK_BAD;
    }
  }
}

/* Reports why a header was refused; true when it is acceptable. */
bool _CheckScreen(int Result, int xSize, int ySize) {
  if (Result == WALK_NOT_GIF) {
    ERR_Report("Image could not be read");
    return false;
  }
  if (xSize > GIF_MAX_SCREEN || ySize > GIF_MAX_SCREEN) {
    ERR_Reportf("GIF too large: %d x %d pixels (at most %d x %d)", xSize, ySize, GIF_MAX_SCREEN, GIF_MAX_SCREEN);
    return false;
  }
  if (xSize < 1 || ySize < 1) {
    ERR_Report("Image could not be read");
    return false;
  }
  return true;
}

/* Delivers the LZW data bytes of the sub-block chain at pos (already checked to be complete). */
struct SUBBLOCKS {
  const uint8_t* p;
  size_t pos;
  unsigned Left;   /* bytes left in the current sub-block */
  bool End;
  int Next() {
    while (Left == 0) {
      if (End) return -1;
      Left = p[pos++];
      if (Left == 0) {
        End = true;
        return -1;
      }
    }
    Left--;
    return p[pos++];
  }
};

/* Decodes the LZW data of one image into the screen-sized palette image. 0 on success. */
int _DecodeImage(const uint8_t* pData, const IMAGE_DESC& d, IMAGE_DATA* pImage, unsigned NumColors) {
  unsigned MinSize = pData[d.DataPos];
  if (MinSize < 1 || MinSize > 8) return 1;  // 1 (2-bit codes) comes from some encoders of 2-colour images
  SUBBLOCKS s{pData, d.DataPos + 1, 0, false};
  const unsigned Clear = 1u << MinSize;
  const unsigned EndCode = Clear + 1;
  static thread_local uint16_t aPrefix[4096];
  static thread_local uint8_t aSuffix[4096];
  static thread_local uint8_t aFirst[4096];
  static thread_local uint8_t aStack[4097];
  static thread_local uint16_t aLen[4096];  /* length of each code's string */
  static thread_local uint8_t aBad[4096];   /* the string holds an index beyond the table */
  for (unsigned i = 0; i < Clear; i++) {
    aPrefix[i] = 0;
    aSuffix[i] = uint8_t(i);
    aFirst[i] = uint8_t(i);
    aLen[i] = 1;
    aBad[i] = i >= NumColors;
  }
  unsigned Width = MinSize + 1;
  unsigned NextCode = Clear + 2;
  int Prev = -1;
  uint32_t Bits = 0;
  unsigned NumBits = 0;
  /* Pixel placement: row sequence of the four interlace passes or straight rows. */
  const long NumPixels = long(d.w) * long(d.h);
  long Done = 0;
  int x = 0, Row = 0, Pass = 0;
  static const int aStart[4] = {0, 4, 2, 1};
  static const int aStep[4] = {8, 8, 4, 2};
  int y = 0;
  /* Destination of the current row, nullptr when the row lies below the screen; pixels from
     xVisible on lie right of it (frames are clipped to the logical screen). */
  const int xVisible = d.x0 < pImage->xSize ? std::min(d.w, pImage->xSize - d.x0) : 0;
  auto RowPtr = [&]() -> uint8_t* {
    int sy = d.y0 + y;
    return (xVisible > 0 && sy < pImage->ySize) ? IMAGE_GetRow(pImage, sy) + d.x0 : nullptr;
  };
  uint8_t* pRow = RowPtr();
  auto NextRow = [&]() {
    x = 0;
    Row++;
    if (!d.Interlaced) {
      y = Row;
    } else {
      y += aStep[Pass];
      while (y >= d.h && Pass < 3) {
        Pass++;
        y = aStart[Pass];
      }
    }
    pRow = RowPtr();
  };
  auto Advance = [&]() {
    if (++x == d.w) NextRow();
  };
  auto Put = [&](unsigned Index) -> bool {
    if (Index >= NumColors) return false;
    if (Done < NumPixels) {
      if (pRow && x < xVisible) pRow[x] = uint8_t(Index);
      Done++;
      Advance();
    }
    return true;
  };
  while (Done < NumPixels) {
    while (NumBits < Width) {
      int b = s.Next();
      if (b < 0) return 0;  /* data ended without an end code: what was decoded stays */
      Bits |= uint32_t(b) << NumBits;
      NumBits += 8;
    }
    unsigned Code = Bits & ((1u << Width) - 1);
    Bits >>= Width;
    NumBits -= Width;
    if (Code == Clear) {
      Width = MinSize + 1;
      NextCode = Clear + 2;
      Prev = -1;
      continue;
    }
    if (Code == EndCode) return 0;
    if (Prev < 0) {
      if (Code >= Clear) return 1;
      if (!Put(Code)) return 1;
      Prev = int(Code);
      continue;
    }
    unsigned c;
    bool Repeat;  /* the code being defined: string of Prev + its first index */
    if (Code < NextCode) {
      c = Code;
      Repeat = false;
    } else if (Code == NextCode && NextCode < 4096) {
      c = unsigned(Prev);
      Repeat = true;
    } else {
      return 1;
    }
    if (aBad[c]) return 1;
    const unsigned Len = aLen[c] + (Repeat ? 1u : 0u);
    const unsigned First = aFirst[c];
    if (NextCode < 4096) {
      aPrefix[NextCode] = uint16_t(Prev);
      aSuffix[NextCode] = uint8_t(First);
      aFirst[NextCode] = aFirst[Prev];
      aLen[NextCode] = uint16_t(aLen[Prev] + 1);
      aBad[NextCode] = 0;
      NextCode++;
      if (NextCode == (1u << Width) && Width < 12) Width++;
    }
    if (pRow && xVisible == d.w && unsigned(d.w - x) >= Len && NumPixels - Done >= long(Len)) {
      /* The whole string lies in the current, fully visible row: written back to front. */
      uint8_t* q = pRow + x + Len;
      if (Repeat) *--q = uint8_t(First);
      while (c >= Clear) {
        *--q = aSuffix[c];
        c = aPrefix[c];
      }
      *--q = uint8_t(c);
      x += int(Len);
      Done += long(Len);
      if (x == d.w) NextRow();
    } else {
      unsigned Top = 0;
      if (Repeat) aStack[Top++] = uint8_t(First);
      while (c >= Clear) {
        aStack[Top++] = aSuffix[c];
        c = aPrefix[c];
      }
      aStack[Top++] = uint8_t(c);
      while (Top) {
        if (!Put(aStack[--Top])) return 1;
      }
    }
    Prev = int(Code);
  }
  return 0;
}

/*
 * "Best palette" of a palette image from its index histogram. An octree whose leaf limit is
 * not below the number of distinct colours never merges, so its leaves, and with them the
 * palette sorted by count, do not depend on the order of the pixels: the result is the one
 * the pixel-by-pixel conversion gives (BEST_Convert, or BEST_ConvertTrans with Color0 when
 * WithTrans is set), at the cost of one pass over the indices.
 *   abTrans: indices whose pixels are transparent (they get index 0); CountTrans: their colour
 *   still takes part in the palette, as it does when the conversion reads the colour through
 *   the palette.
 * Returns nullptr without a message when more colours than the limit (256, with WithTrans
 * 255) would need merging, or memory is short: the caller then converts the usual way.
 * The input is kept.
 */
IMAGE_DATA* _BestOfPalette(const IMAGE_DATA* pImage, bool WithTrans, COLOR Color0, const bool* abTrans,
                           bool CountTrans) {
  const unsigned NumColors = pImage->NumColors;
  if (!NumColors || NumColors > 256 || pImage->BitsPerPixel != 8) return nullptr;
  uint32_t aHist[256] = {};
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* p = IMAGE_GetRow(pImage, y);
    for (int x = 0; x < pImage->xSize; x++) aHist[p[x]]++;
  }
  /* Distinct colours of the pixels that count. */
  COLOR aDistinct[256];
  unsigned K = 0;
  for (unsigned i = 0; i < NumColors; i++) {
    if (!aHist[i] || (abTrans && abTrans[i] && !CountTrans)) continue;
    COLOR c = IMAGE_GetPalEntry(pImage, i) & 0xFFFFFF;
    if (std::find(aDistinct, aDistinct + K, c) == aDistinct + K) aDistinct[K++] = c;
  }
  const unsigned Limit = WithTrans ? 255 : 256;
  if (K == 0 || K > Limit) return nullptr;
  OCTREE* pTree = OCTREE_Create(Limit, 8);
  if (!pTree) return nullptr;
  for (unsigned i = 0; i < NumColors; i++) {
    if (!aHist[i] || (abTrans && abTrans[i] && !CountTrans)) continue;
    COLOR c = IMAGE_GetPalEntry(pImage, i);
    if (OCTREE_AddColors(pTree, COLOR_R(c), COLOR_G(c), COLOR_B(c), aHist[i])) {
      OCTREE_Delete(pTree);
      return nullptr;
    }
  }
  PALETTE Pal;
  uint32_t aCount[256];
  bool Ok = OCTREE_GetNumLeaves(pTree) == K;
  if (Ok) Pal.NumEntries = OCTREE_GetColors(pTree, Pal.aColor, aCount);
  OCTREE_Delete(pTree);
  if (!Ok) return nullptr;
  /* By count, largest first; equal counts keep the tree order. */
  unsigned aOrder[256];
  for (unsigned i = 0; i < K; i++) aOrder[i] = i;
  std::stable_sort(aOrder, aOrder + K, [&](unsigned a, unsigned b) { return aCount[a] > aCount[b]; });
  PALETTE Sorted;
  Sorted.NumEntries = K;
  for (unsigned i = 0; i < K; i++) Sorted.aColor[i] = Pal.aColor[aOrder[i]];
  const unsigned First = WithTrans ? 1 : 0;
  IMAGE_DATA* pNew = IMAGE_Create(pImage->xSize, pImage->ySize, K + First);
  if (!pNew) return nullptr;
  if (WithTrans) {
    IMAGE_SetPalEntry(pNew, 0, Color0);
    pNew->HasTrans = 1;
  }
  for (unsigned i = 0; i < K; i++) IMAGE_SetPalEntry(pNew, i + First, Sorted.aColor[i]);
  uint8_t aMap[256] = {};
  for (unsigned i = 0; i < NumColors; i++) {
    aMap[i] = (abTrans && abTrans[i]) ? 0 : uint8_t(PAL_FindNearest(IMAGE_GetPalEntry(pImage, i), &Sorted) + First);
  }
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* p = IMAGE_GetRow(pImage, y);
    uint8_t* q = IMAGE_GetRow(pNew, y);
    for (int x = 0; x < pImage->xSize; x++) q[x] = aMap[p[x]];
  }
  return pNew;
}

void _SwapToZero(IMAGE_DATA* pImage, unsigned k) {
  if (k) {
    COLOR c0 = IMAGE_GetPalEntry(pImage, 0);
    IMAGE_SetPalEntry(pImage, 0, IMAGE_GetPalEntry(pImage, k));
    IMAGE_SetPalEntry(pImage, k, c0);
    for (int y = 0; y < pImage->ySize; y++) {
      uint8_t* p = IMAGE_GetRow(pImage, y);
      for (int x = 0; x < pImage->xSize; x++) {
        if (p[x] == 0) p[x] = uint8_t(k);
        else if (p[x] == k) p[x] = 0;
      }
    }
  }
  pImage->HasTrans = 1;
}

}  // namespace

int GIF_GetInfo(const uint8_t* pData, size_t NumBytes, GIF_INFO* pInfo) {
  int xSize = 0, ySize = 0, Count = 0, Duration = 0;
  int Result = _Walk(pData, NumBytes, [&](const IMAGE_DESC& d, int) {
    Count++;
    Duration += d.Delay;
    return false;
  }, &xSize, &ySize);
  if (Result == WALK_BAD) {
    ERR_Report("Image could not be read");
    return 1;
  }
  if (!_CheckScreen(Result, xSize, ySize)) return 1;
  pInfo->xSize = xSize;
  pInfo->ySize = ySize;
  pInfo->NumImages = Count;
  pInfo->Duration = Duration;
  return 0;
}

IMAGE_DATA* GIF_DecodeFrame(const uint8_t* pData, size_t NumBytes, int Index, GIF_FRAME_INFO* pFrame) {
  IMAGE_DESC Found;
  bool Have = false;
  int xSize = 0, ySize = 0;
  int Result = _Walk(pData, NumBytes, [&](const IMAGE_DESC& d, int Number) {
    if (Number != Index) return false;
    Found = d;
    Have = true;
    return true;
  }, &xSize, &ySize);
  if (Result == WALK_BAD) {
    ERR_Report("Image could not be read");
    return nullptr;
  }
  if (!_CheckScreen(Result, xSize, ySize)) return nullptr;
  if (!Have || Found.TableSize == 0) {
    ERR_Report("Image could not be read");
    return nullptr;
  }
  IMAGE_DATA* pImage = IMAGE_Create(xSize, ySize, unsigned(Found.TableSize));
  if (!pImage) return nullptr;
  for (int i = 0; i < Found.TableSize; i++) {
    const uint8_t* c = pData + Found.TablePos + size_t(i) * 3;
    IMAGE_SetPalEntry(pImage, unsigned(i), COLOR_Make(c[0], c[1], c[2], 0));
  }
  /* A transparent index beyond the table is ignored. */
  int Trans = (Found.TransIndex >= 0 && Found.TransIndex < Found.TableSize) ? Found.TransIndex : -1;
  if (Trans >= 0) {
    std::memset(pImage->pData, Trans, size_t(pImage->BytesPerLine) * size_t(ySize));
    IMAGE_SetPalEntry(pImage, unsigned(Trans), GIF_MARKER);
  }
  if (_DecodeImage(pData, Found, pImage, unsigned(Found.TableSize))) {
    IMAGE_Delete(pImage);
    ERR_Report("Image could not be read");
    return nullptr;
  }
  if (pFrame) {
    pFrame->Delay = Found.Delay;
    pFrame->HasLocalTable = Found.Local;
    pFrame->TransIndex = Trans;
    pFrame->x0 = Found.x0;
    pFrame->y0 = Found.y0;
    pFrame->xSize = Found.w;
    pFrame->ySize = Found.h;
  }
  return pImage;
}

IMAGE_DATA* GIF_LoadFrame(const uint8_t* pData, size_t NumBytes, int Index, int NumImages,
                          GIF_FRAME_INFO* pFrame) {
  GIF_FRAME_INFO Frame;
  IMAGE_DATA* pImage = GIF_DecodeFrame(pData, NumBytes, Index, &Frame);
  if (!pImage) return nullptr;
  bool HasTransIndex = Frame.TransIndex >= 0;
  IMAGE_DATA* pDecoded = pImage;
  bool Best = NumImages <= 1 || Frame.HasLocalTable;
  if (Best) {
    /* Single images without a transparent index get "best palette"; the others "best palette
       + transparency" with white entry 0, where the marker entry is the transparent one. */
    bool WithTrans = NumImages > 1 || HasTransIndex;
    bool abTrans[256] = {};
    if (HasTransIndex) abTrans[Frame.TransIndex] = true;
    pImage = _BestOfPalette(pDecoded, WithTrans, 0xFFFFFF, abTrans, true);
    if (pImage) {
      IMAGE_Delete(pDecoded);
    } else if (WithTrans) {  /* colours must be merged: the pixel-by-pixel conversion */
      pDecoded->HasAlpha = 1;
      pImage = BEST_ConvertTrans(pDecoded, 0xFFFFFF);
    } else {
      pImage = BEST_Convert(pDecoded);
    }
    if (!pImage) {  /* the conversion reported why and kept its input */
      IMAGE_Delete(pDecoded);
      return nullptr;
    }
  }
  if (HasTransIndex) {
    for (unsigned i = 0; i < pImage->NumColors; i++) {
      if (IMAGE_GetPalEntry(pImage, i) == GIF_MARKER) {
        _SwapToZero(pImage, i);
        break;
      }
    }
  }
  if (pFrame) *pFrame = Frame;
  return pImage;
}

IMAGE_DATA* GIF_Load(FILE* pFile) {
  std::vector<uint8_t> Bytes;
  if (!pFile || !IMAGE_ReadFile(pFile, &Bytes, GIF_MAX_FILE_BYTES, "Could not read file!")) return nullptr;
  return GIF_LoadFrame(Bytes.data(), Bytes.size(), 0, 1, nullptr);
}

/*********************************************************************
*
*       Writing
*/
namespace {

struct BITWRITER {
  std::vector<uint8_t> Out;
  uint32_t Bits = 0;
  unsigned NumBits = 0;
  void Put(unsigned Code, unsigned Width) {
    Bits |= uint32_t(Code) << NumBits;
    NumBits += Width;
    while (NumBits >= 8) {
      Out.push_back(uint8_t(Bits));
      Bits >>= 8;
      NumBits -= 8;
    }
  }
  void Flush() {
    if (NumBits) Out.push_back(uint8_t(Bits));
    Bits = 0;
    NumBits = 0;
  }
};

/* LZW compression of the index stream (top row first) with the given minimum code size. */
void _Compress(const IMAGE_DATA* pImage, unsigned MinSize, BITWRITER* w) {
  const unsigned Clear = 1u << MinSize;
  const unsigned EndCode = Clear + 1;
  enum { HASH_SIZE = 1 << 14 };
  /* Open-addressed (prefix, index) -> code table; a generation stamp empties it on clear. */
  std::vector<uint32_t> aKey(HASH_SIZE), aStamp(HASH_SIZE, 0);
  std::vector<uint16_t> aCode(HASH_SIZE);
  uint32_t Stamp = 1;
  unsigned Width = MinSize + 1;
  unsigned NextCode = Clear + 2;
  w->Put(Clear, Width);
  int Prefix = -1;
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* p = IMAGE_GetRow(pImage, y);
    for (int x = 0; x < pImage->xSize; x++) {
      unsigned c = p[x];
      if (Prefix < 0) {
        Prefix = int(c);
        continue;
      }
      uint32_t Key = (uint32_t(Prefix) << 8) | c;
      unsigned h = ((Key * 2654435761u) >> 18) & (HASH_SIZE - 1);
      bool Hit = false;
      while (aStamp[h] == Stamp) {
        if (aKey[h] == Key) {
          Hit = true;
          break;
        }
        h = (h + 1) & (HASH_SIZE - 1);
      }
      if (Hit) {
        Prefix = aCode[h];
        continue;
      }
      w->Put(unsigned(Prefix), Width);
      if (NextCode < 4096) {
        aStamp[h] = Stamp;
        aKey[h] = Key;
        aCode[h] = uint16_t(NextCode);
        NextCode++;
        if (NextCode > (1u << Width) && Width < 12) Width++;
      } else {
        /* Table full: start over. */
        w->Put(Clear, Width);
        Stamp++;
        Width = MinSize + 1;
        NextCode = Clear + 2;
      }
      Prefix = int(c);
    }
  }
  if (Prefix >= 0) w->Put(unsigned(Prefix), Width);
  w->Put(EndCode, Width);
  w->Flush();
}

}  // namespace

int GIF_Write(const IMAGE_DATA* pImage, FILE* pFile) {
  if (!pImage || !pFile || pImage->NumColors < 1 || pImage->NumColors > 256 || pImage->BitsPerPixel != 8) {
    ERR_Report("GIF files can only be written from palette images.");
    return 1;
  }
  if (pImage->xSize > 65535 || pImage->ySize > 65535) {
    ERR_Report("Image too large for a GIF file.");
    return 1;
  }
  unsigned T = 2, Bits = 1;
  while (T < pImage->NumColors) {
    T <<= 1;
    Bits++;
  }
  unsigned n = Bits - 1;
  /* Decoders need a minimum code size of at least 2. */
  unsigned MinSize = Bits < 2 ? 2 : Bits;
  std::vector<uint8_t> Out;
  auto Put16 = [&](unsigned v) {
    Out.push_back(uint8_t(v));
    Out.push_back(uint8_t(v >> 8));
  };
  const char* sSig = "GIF89a";
  Out.insert(Out.end(), sSig, sSig + 6);
  Put16(unsigned(pImage->xSize));
  Put16(unsigned(pImage->ySize));
  Out.push_back(uint8_t(0x80 | (n << 4) | n));
  Out.push_back(0);
  Out.push_back(0);
  for (unsigned i = 0; i < T; i++) {
    COLOR c = i < pImage->NumColors ? IMAGE_GetPalEntry(pImage, i) : 0xFFFFFF;
    Out.push_back(uint8_t(COLOR_R(c)));
    Out.push_back(uint8_t(COLOR_G(c)));
    Out.push_back(uint8_t(COLOR_B(c)));
  }
  if (pImage->HasTrans) {
    static const uint8_t aGce[] = {0x21, 0xF9, 4, 1, 0, 0, 0, 0};
    Out.insert(Out.end(), aGce, aGce + sizeof aGce);
  }
  Out.push_back(0x2C);
  Put16(0);
  Put16(0);
  Put16(unsigned(pImage->xSize));
  Put16(unsigned(pImage->ySize));
  Out.push_back(0);
  Out.push_back(uint8_t(MinSize));
  BITWRITER w;
  _Compress(pImage, MinSize, &w);
  for (size_t i = 0; i < w.Out.size(); i += 255) {
    size_t k = w.Out.size() - i < 255 ? w.Out.size() - i : 255;
    Out.push_back(uint8_t(k));
    Out.insert(Out.end(), w.Out.begin() + long(i), w.Out.begin() + long(i + k));
  }
  Out.push_back(0);
  Out.push_back(0x3B);
  if (std::fwrite(Out.data(), 1, Out.size(), pFile) != Out.size() || std::fflush(pFile) != 0) {
    ERR_Report("Error writing GIF file.");
    return 1;
  }
  return 0;
}

IMAGE_DATA* GIF_Save(IMAGE_DATA* pImage, FILE* pFile) {
  if (!pImage) {
    ERR_Report("Internal error : pBitmapOrg == NULL");
    return nullptr;
  }
  IMAGE_DATA* pResult = nullptr;
  if (pImage->NumColors) {
    /* A palette image needs no colour merging: its best palette comes from its histogram,
       a transparent entry 0 kept for exactly its own pixels. */
    bool abTrans[256] = {};
    abTrans[0] = pImage->HasTrans != 0;
    pResult = _BestOfPalette(pImage, abTrans[0], IMAGE_GetPalEntry(pImage, 0) & 0xFFFFFF, abTrans, false);
  }
  if (pResult) {
    /* converted from the histogram */
  } else if (pImage->NumColors && pImage->HasTrans) {
    /* Keep exactly the index-0 pixels transparent: a true-colour copy marks them fully
       transparent, and "best palette + transparency" with the old entry 0 as colour puts
       them (and only them) at index 0. */
    COLOR Color0 = IMAGE_GetPalEntry(pImage, 0) & 0xFFFFFF;
    IMAGE_DATA* pCopy = IMAGE_Create(pImage->xSize, pImage->ySize, 0);
    if (!pCopy) return nullptr;
    for (int y = 0; y < pImage->ySize; y++) {
      const uint8_t* s = IMAGE_GetRow(pImage, y);
      for (int x = 0; x < pImage->xSize; x++) {
        COLOR c = IMAGE_GetPalEntry(pImage, s[x]) & 0xFFFFFF;
        IMAGE_SetPixel(pCopy, x, y, s[x] == 0 ? (c | 0xFF000000u) : c);
      }
    }
    pCopy->HasAlpha = 1;
    pResult = BEST_ConvertTrans(pCopy, Color0);
    if (!pResult) IMAGE_Delete(pCopy);
  } else {
    IMAGE_DATA* pCopy = IMAGE_Copy(pImage);
    if (!pCopy) return nullptr;
    pResult = BEST_Convert(pCopy);
    if (!pResult) IMAGE_Delete(pCopy);
  }
  if (!pResult) return nullptr;
  if (GIF_Write(pResult, pFile)) {
    IMAGE_Delete(pResult);
    return nullptr;
  }
  IMAGE_Delete(pImage);
  return pResult;
}
