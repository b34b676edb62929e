/*
 * BMP: Windows bitmaps. The reader takes BITMAPINFOHEADER files (and the larger V4/V5, the
 * 12-byte OS/2 core and the 16- to 64-byte OS/2 2.x headers) with 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, RLE4,
 * RLE8 and bit fields, bottom-up or top-down. Every size, offset and count from the file is
 * checked against the bytes that are there: pixels beyond the data read as 0, run-length data
 * ends where the data ends, and a palette index beyond the palette reads as index 0.
 */
#include "BMP.h"

#include "ERR.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define MAX_FILE_BYTES (1024u * 1024u * 1024u)

static uint32_t _Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
static uint32_t _Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
static void _Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
static void _Put32(uint8_t* p, uint32_t v) {
  _Put16(p, v);
  _Put16(p + 2, v >> 16);
}

/* The bytes of the bitmap (information header first); reads past the end give 0. */
struct SOURCE {
  const uint8_t* p;
  size_t n;
  uint8_t At(uint64_t i) const { return i < n ? p[i] : 0; }
};

/* Channel of a bit-field pixel: (pixel AND mask) shifted down, scaled to 0-255. */
struct CHANNEL {
  uint32_t Mask, Shift, Max;
  void Init(uint32_t m) {
    Mask = m;
    Shift = 0;
    if (m) {
      while (!((m >> Shift) & 1)) Shift++;
    }
    Max = m >> Shift;
  }
  uint32_t Get(uint32_t Pixel) const {
    if (!Max) return 0;
    return uint32_t(uint64_t((Pixel & Mask) >> Shift) * 255 / Max);
  }
};

struct HEADER {
  uint32_t Size;        /* biSize */
  int64_t Width, Height;
  uint32_t BitCount, Compression, SizeImage, ClrUsed;
  bool TopDown;
  uint32_t EntrySize;   /* bytes per palette entry: 4, or 3 for the OS/2 core header */
};

static IMAGE_DATA* _Fail(IMAGE_DATA* pImage, const char* sText) {
  IMAGE_Delete(pImage);
  ERR_Report(sText);
  return nullptr;
}

/* Palette index through the palette size (indices beyond it read as 0). */
static inline uint8_t _Index(uint32_t i, uint32_t NumColors) { return i < NumColors ? uint8_t(i) : 0; }

/* Row y (0 = top) of the file's pixel data. */
static uint64_t _FileRow(const HEADER& h, int y) {
  return h.TopDown ? uint64_t(y) : uint64_t(h.Height - 1 - y);
}

/* The Row.size() bytes at Off: in place when the file holds them all, else a copy in which
   bytes past the end of the file read as 0. */
static const uint8_t* _SourceRow(const SOURCE& s, uint64_t Off, std::vector<uint8_t>* pRow) {
  const uint64_t Stride = pRow->size();
  if (Off <= s.n && s.n - Off >= Stride) return s.p + Off;
  for (uint64_t i = 0; i < Stride; i++) (*pRow)[i] = s.At(Off + i);
  return pRow->data();
}

static void _DecodeIndexed(IMAGE_DATA* pImage, const HEADER& h, const SOURCE& s, uint64_t Pix) {
  const uint32_t bpp = h.BitCount, W = uint32_t(h.Width), N = pImage->NumColors;
  const uint64_t Stride = ((uint64_t(bpp) * W + 31) / 32) * 4;
  const uint32_t PerByte = 8 / bpp, Mask = (1u << bpp) - 1;
  std::vector<uint8_t> Row(Stride);
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* pRow = _SourceRow(s, Pix + _FileRow(h, y) * Stride, &Row);
    uint8_t* pDst = IMAGE_GetRow(pImage, y);
    for (uint32_t x = 0; x < W; x++) {
      uint32_t Byte = pRow[x / PerByte];
      uint32_t Shift = 8 - bpp * (x % PerByte + 1);
      pDst[x] = _Index((Byte >> Shift) & Mask, N);
    }
  }
}

/* 16, 24 and 32 bits. Channels decide the colour; with bit fields of 16/32 bits. */
static void _DecodeTrue(IMAGE_DATA* pImage, const HEADER& h, const SOURCE& s, uint64_t Pix, const CHANNEL* pCh,
                        bool UseAlpha) {
  const uint32_t bpp = h.BitCount, W = uint32_t(h.Width), BytesPP = bpp / 8;
  const uint64_t Stride = ((uint64_t(bpp) * W + 31) / 32) * 4;
  std::vector<uint8_t> Row(Stride);
  bool AnyAlpha = false;
  for (int y = 0; y < pImage->ySize; y++) {
    const uint8_t* pRow = _SourceRow(s, Pix + _FileRow(h, y) * Stride, &Row);
    uint8_t* pDst = IMAGE_GetRow(pImage, y);
    for (uint32_t x = 0; x < W; x++, pDst += 4) {
      const uint8_t* q = pRow + size_t(x) * BytesPP;
      uint32_t r, g, b, a = 255;
      if (bpp == 24) {
        b = q[0];
        g = q[1];
        r = q[2];
      } else {
        uint32_t v = (bpp == 16) ? _Get16(q) : _Get32(q);
        r = pCh[0].Get(v);
        g = pCh[1].Get(v);
        b = pCh[2].Get(v);
        if (UseAlpha) {
          a = pCh[3].Get(v);
          if (a) AnyAlpha = true;
        }
      }
      pDst[0] = uint8_t(b);
      pDst[1] = uint8_t(g);
      pDst[2] = uint8_t(r);
      pDst[3] = uint8_t(255 - a);
    }
  }
  if (UseAlpha && AnyAlpha) {
    pImage->HasAlpha = 1;
  } else if (UseAlpha) {
    // An alpha channel that is 0 everywhere carries no alpha: the pixels are opaque.
    for (int y = 0; y < pImage->ySize; y++) {
      uint8_t* pDst = IMAGE_GetRow(pImage, y);
      for (int x = 0; x < pImage->xSize; x++) pDst[4 * x + 3] = 0;
    }
  }
}

/* RLE8 (bpp 8) and RLE4 (bpp 4). Decoding ends at the end-of-bitmap code, after NumPixelBytes
   bytes, at the end of the data, or when an end of line leaves the image at the top. */
static IMAGE_DATA* _DecodeRLE(IMAGE_DATA* pImage, const HEADER& h, const SOURCE& s, uint64_t Pix) {
  const bool Is8 = (h.BitCount == 8);
  int64_t NumPixelBytes = int32_t(h.SizeImage);
  if (NumPixelBytes < 0) {
    return _Fail(pImage, Is8 ? "Can not decompress RLE8: File invalid: NumPixelBytes < 0"
                             : "Can not decompress RLE4: File invalid: NumPixelBytes < 0");
  }
  if (NumPixelBytes == 0) {
    ERR_Report(Is8 ? "Illegal file format: 8 BPP, RLE8, NumPixelBytes == 0. Converting anyhow."
                   : "Illegal file format: 4 BPP, RLE4, NumPixelBytes == 0. Converting anyhow.");
    NumPixelBytes = 1000000;
  }
  if (Pix >= s.n) return pImage;
  const uint8_t* p = s.p + Pix;
  const uint64_t Avail = s.n - Pix;
  const uint32_t N = pImage->NumColors;
  uint64_t i = 0;
  int64_t x = 0, y = pImage->ySize - 1;
  auto put = [&](uint32_t Index) {
    if (x >= 0 && x < pImage->xSize && y >= 0 && y < pImage->ySize) IMAGE_GetRow(pImage, int(y))[x] = _Index(Index, N);
    x++;
  };
  while (i < uint64_t(NumPixelBytes) && i + 2 <= Avail) {
    uint32_t Count = p[i], Value = p[i + 1];
    i += 2;
    if (Count) {
      for (uint32_t k = 0; k < Count; k++) put(Is8 ? Value : ((k & 1) ? (Value & 15) : (Value >> 4)));
      continue;
    }
    if (Value == 0) {  // end of line
      if (--y < 0) break;
      x = 0;
    } else if (Value == 1) {  // end of bitmap
      break;
    } else if (Value == 2) {  // delta
      if (i + 2 > Avail) break;
      x += p[i];
      y -= p[i + 1];
      i += 2;
    } else {  // absolute run of Value pixels
      uint64_t NumBytes = Is8 ? Value : (Value + 1) / 2;
      if (i + NumBytes > Avail) break;
      for (uint32_t k = 0; k < Value; k++) put(Is8 ? p[i + k] : ((k & 1) ? (p[i + k / 2] & 15) : (p[i + k / 2] >> 4)));
      i += NumBytes + (NumBytes & 1);
    }
  }
  return pImage;
}

/* OS/2 2.x information headers are 16 to 64 bytes long; their compression codes 3 and 4 mean
   Huffman 1D and RLE24, not bit fields. 40, 52 and 56 are Windows headers. */
static bool _IsOs2v2(uint32_t Size) { return Size >= 16 && Size <= 64 && Size != 40 && Size != 52 && Size != 56; }

/* The name of a compression code, for messages. */
static void _CompressionName(uint32_t Compression, bool Os2, char* ac, size_t Size) {
  static const char* const asName[] = {"BI_RGB", "BI_RLE8", "BI_RLE4", "BI_BITFIELDS", "BI_JPEG", "BI_PNG",
                                       "BI_ALPHABITFIELDS"};
  if (Os2 && (Compression == 3 || Compression == 4)) std::snprintf(ac, Size, "%s", Compression == 3 ? "Huffman 1D" : "RLE24");
  else if (Compression < sizeof asName / sizeof asName[0]) std::snprintf(ac, Size, "%s", asName[Compression]);
  else std::snprintf(ac, Size, "%u", unsigned(Compression));
}

static IMAGE_DATA* _Decode(const uint8_t* pInfo, size_t NumBytes, int64_t PixelOffset) {
  static const char sShort[] = "File too short (truncated ?)";
  SOURCE s = {pInfo, NumBytes};
  HEADER h = {};
  if (NumBytes < 4) return _Fail(nullptr, sShort);
  h.Size = _Get32(pInfo);
  const bool Os2 = _IsOs2v2(h.Size);
  if (h.Size == 12) {  // OS/2 core header: 16-bit sizes, 3-byte palette entries, no compression
    if (NumBytes < 12) return _Fail(nullptr, sShort);
    h.Width = _Get16(pInfo + 4);
    h.Height = _Get16(pInfo + 6);
    h.BitCount = _Get16(pInfo + 10);
    h.EntrySize = 3;
  } else {
    if (h.Size < 16) {
      ERR_Reportf("Error in BITMAPINFOHEADER: biSize = %u is not supported", unsigned(h.Size));
      return nullptr;
    }
    // A shorter OS/2 2.x header stores only its first fields: the others read as 0.
    const size_t Stored = std::min<size_t>(h.Size, 40);
    if (NumBytes < Stored) return _Fail(nullptr, sShort);
    uint8_t aInfo[40] = {};
    std::memcpy(aInfo, pInfo, Stored);
    h.Width = int32_t(_Get32(aInfo + 4));
    h.Height = int32_t(_Get32(aInfo + 8));
    h.BitCount = _Get16(aInfo + 14);
    h.Compression = _Get32(aInfo + 16);
    h.SizeImage = _Get32(aInfo + 20);
    h.ClrUsed = _Get32(aInfo + 32);
    h.EntrySize = 4;
  }
  h.TopDown = h.Height < 0;
  if (h.TopDown) h.Height = -h.Height;
  uint32_t NumColors = 0;
  switch (h.BitCount) {
  case 0:
    return _Fail(nullptr, "BITMAPINFOHEADER: biBitCount = 0 (JPEG format) not supported. Please convert image !");
  case 1: case 4: case 8:
    // More entries than the depth can index: the rest can never be used, as other readers do.
    NumColors = (h.ClrUsed && h.ClrUsed < (1u << h.BitCount)) ? h.ClrUsed : (1u << h.BitCount);
    break;
  case 16: case 24: case 32:
    break;
  default:
    return _Fail(nullptr, "Error in BITMAPINFOHEADER: biBitCount should be 0, 1, 4, 8, 16, 24 or 32");
  }
  // Compression and bit fields, checked before anything is allocated.
  CHANNEL aCh[4] = {};
  bool UseAlpha = false, Rle = false;
  if ((h.BitCount == 1 || h.BitCount == 24 || Os2) && h.Compression != BI_RGB &&
      !(Os2 && h.BitCount == 4 && h.Compression == BI_RLE4) && !(Os2 && h.BitCount == 8 && h.Compression == BI_RLE8)) {
    char acName[32];
    _CompressionName(h.Compression, Os2, acName, sizeof acName);
    ERR_Reportf("%u BPP bitmap - Compression %s is not supported", unsigned(h.BitCount), acName);
    return nullptr;
  }
  switch (h.BitCount) {
  case 4:
    if (h.Compression == BI_RLE4) Rle = true;
    else if (h.Compression != BI_RGB) return _Fail(nullptr, "4 BPP bitmap - Unknown compression format (should be BI_RGB or BI_RLE4)");
    break;
  case 8:
    if (h.Compression == BI_RLE8) Rle = true;
    else if (h.Compression != BI_RGB) return _Fail(nullptr, "8 BPP bitmap - Unknown compression format (should be BI_RGB or BI_RLE8)");
    break;
  case 16:
  case 32:
    if (h.Compression == BI_RGB) {
      if (h.BitCount == 16) {
        aCh[0].Init(0x7C00);
        aCh[1].Init(0x03E0);
        aCh[2].Init(0x001F);
      } else {
        aCh[0].Init(0x00FF0000);
        aCh[1].Init(0x0000FF00);
        aCh[2].Init(0x000000FF);
        aCh[3].Init(0xFF000000);
        UseAlpha = true;
      }
    } else if (h.Compression == BI_BITFIELDS) {
      if (NumBytes < 52) return _Fail(nullptr, sShort);
      uint32_t r = _Get32(pInfo + 40), g = _Get32(pInfo + 44), b = _Get32(pInfo + 48);
      if (h.BitCount == 16) {
        if (!r || !g || !(b & 0xFFFF)) return _Fail(nullptr, "16 BPP bitmap - Invalid bitmask!");
        b &= 0xFFFF;
      } else if (!r || !g || !b) {
        return _Fail(nullptr, "32 BPP bitmap - Unknown compression format");
      }
      aCh[0].Init(r);
      aCh[1].Init(g);
      aCh[2].Init(b);
      if (h.Size >= 56 && NumBytes >= 56 && _Get32(pInfo + 52)) {  // V4/V5 header with an alpha mask
        aCh[3].Init(_Get32(pInfo + 52));
        UseAlpha = true;
      }
    } else if (h.BitCount == 16) {
      return _Fail(nullptr, "16 BPP bitmap - Unknown compression format (should be BI_RGB or BI_RLE8)");
    } else {
      return _Fail(nullptr, "32 BPP bitmap - Unknown compression format (should be BI_RGB or BI_RLE8)");
    }
    break;
  }
  if (Rle && h.TopDown) return _Fail(nullptr, "Run-length compressed bitmaps can not be stored top-down.");
  if (h.Width < 1 || h.Height < 1) return _Fail(nullptr, "Illegal image size.");
  if (h.Width > INT32_MAX || h.Height > INT32_MAX || !IMAGE_SizeOk(int32_t(h.Width), int32_t(h.Height), NumColors ? 8 : 32)) {
    ERR_Reportf("Image too large: %lld x %lld pixels need more than %u MiB.", (long long)h.Width, (long long)h.Height,
                unsigned(IMAGE_MAX_BYTES >> 20));
    return nullptr;
  }
  const uint64_t PalEnd = uint64_t(h.Size) + uint64_t(NumColors) * h.EntrySize;
  if (PalEnd > NumBytes) return _Fail(nullptr, "The palette of the bitmap extends beyond the end of the file.");
  uint64_t Pix;
  if (PixelOffset < 0) {  // the data follows every stored palette entry, used or not
    const uint64_t Stored = (h.BitCount <= 8 && h.ClrUsed > NumColors) ? h.ClrUsed : NumColors;
    Pix = uint64_t(h.Size) + Stored * h.EntrySize + ((h.Compression == BI_BITFIELDS && h.Size == 40) ? 12 : 0);
  } else {
    Pix = uint64_t(PixelOffset);
  }
  IMAGE_DATA* pImage = IMAGE_Create(int32_t(h.Width), int32_t(h.Height), NumColors);
  if (!pImage) return nullptr;
  for (uint32_t i = 0; i < NumColors; i++) {
    const uint8_t* e = pInfo + h.Size + size_t(i) * h.EntrySize;
    IMAGE_SetPalEntry(pImage, i, uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2]);
  }
  if (Rle) return _DecodeRLE(pImage, h, s, Pix);
  if (NumColors) {
    _DecodeIndexed(pImage, h, s, Pix);
  } else {
    _DecodeTrue(pImage, h, s, Pix, aCh, UseAlpha);
  }
  return pImage;
}

IMAGE_DATA* BMP_DecodeDIB(const unsigned char* pInfo, size_t NumBytes, int64_t PixelOffset) {
  return _Decode(pInfo, NumBytes, PixelOffset);
}

/* The file header: "BM" and the pixel data offset, which must lie behind the header. */
static bool _CheckFileHeader(const uint8_t* p, size_t n, uint32_t* pOffBits) {
  if (n < 14) {
    ERR_Report("File too short (truncated ?)");
    return false;
  }
  if (p[0] != 'B' || p[1] != 'M') {
    ERR_Report("Illegal file header !");
    return false;
  }
  *pOffBits = _Get32(p + 10);
  if (*pOffBits < 14) {
    ERR_Report("Illegal file header !");
    return false;
  }
  return true;
}

IMAGE_DATA* BMP_Decode(const unsigned char* pData, size_t NumBytes) {
  uint32_t OffBits;
  if (!_CheckFileHeader(pData, NumBytes, &OffBits)) return nullptr;
  return _Decode(pData + 14, NumBytes - 14, int64_t(OffBits) - 14);
}

IMAGE_DATA* BMP_Load(FILE* pFile) {
  uint8_t aHeader[14];
  size_t n = std::fread(aHeader, 1, 14, pFile);
  uint32_t OffBits;
  if (!_CheckFileHeader(aHeader, n, &OffBits)) return nullptr;
  struct stat st;
  uint64_t FileSize = 0;
  if (fstat(fileno(pFile), &st) == 0 && S_ISREG(st.st_mode)) FileSize = uint64_t(st.st_size);
  if (FileSize > MAX_FILE_BYTES) {
    ERR_Reportf("File too large: %llu bytes.", (unsigned long long)FileSize);
    return nullptr;
  }
  std::vector<uint8_t> Data;
  if (FileSize > 14) {
    Data.resize(size_t(FileSize - 14));
    size_t Got = std::fread(Data.data(), 1, Data.size(), pFile);
    if (Got < Data.size()) {
      ERR_Reportf("File truncated ... Expected a file length of %d, Read only %d bytes.", int(FileSize), int(Got + 14));
      Data.resize(Got);
    }
  } else {  // not a regular file: read what comes
    uint8_t aBuf[65536];
    for (;;) {
      size_t Got = std::fread(aBuf, 1, sizeof aBuf, pFile);
      if (!Got) break;
      if (Data.size() + Got > MAX_FILE_BYTES) {
        ERR_Report("File too large.");
        return nullptr;
      }
      Data.insert(Data.end(), aBuf, aBuf + Got);
    }
  }
  return _Decode(Data.data(), Data.size(), int64_t(OffBits) - 14);
}

/* Writer ---------------------------------------------------------------------------------------- */

int BMP_Save(IMAGE_DATA* pImage, FILE* pFile) {
  if (!pImage || !pFile) return 1;
  const uint32_t N = pImage->NumColors, W = uint32_t(pImage->xSize), H = uint32_t(pImage->ySize);
  uint32_t bpp;
  if (N == 0) bpp = pImage->HasAlpha ? 32 : 24;
  else if (N <= 2) bpp = 1;
  else if (N <= 16) bpp = 4;
  else bpp = 8;
  const uint32_t Stride = uint32_t(((uint64_t(bpp) * W + 31) / 32) * 4);
  const uint32_t OffBits = 54 + 4 * N;
  uint8_t aHead[54] = {'B', 'M'};
  _Put32(aHead + 2, uint32_t(OffBits + uint64_t(Stride) * H));
  _Put32(aHead + 10, OffBits);
  uint8_t* pInfo = aHead + 14;
  _Put32(pInfo + 0, 40);
  _Put32(pInfo + 4, W);
  _Put32(pInfo + 8, H);
  _Put16(pInfo + 12, 1);
  _Put16(pInfo + 14, bpp);
  _Put32(pInfo + 32, N);
  if (std::fwrite(aHead, 1, sizeof aHead, pFile) != sizeof aHead) return 1;
  std::vector<uint8_t> Row(std::max<size_t>(Stride, 4 * size_t(N)));
  for (uint32_t i = 0; i < N; i++) {
    COLOR c = IMAGE_GetPalEntry(pImage, i);
    Row[4 * i + 0] = uint8_t(COLOR_B(c));
    Row[4 * i + 1] = uint8_t(COLOR_G(c));
    Row[4 * i + 2] = uint8_t(COLOR_R(c));
    Row[4 * i + 3] = 0;
  }
  if (N && std::fwrite(Row.data(), 1, 4 * size_t(N), pFile) != 4 * size_t(N)) return 1;
  for (int y = int(H) - 1; y >= 0; y--) {
    std::memset(Row.data(), 0, Stride);
    const uint8_t* pSrc = IMAGE_GetRow(pImage, y);
    for (uint32_t x = 0; x < W; x++) {
      switch (bpp) {
      case 1: Row[x / 8] |= uint8_t((pSrc[x] & 1) << (7 - x % 8)); break;
      case 4: Row[x / 2] |= uint8_t((pSrc[x] & 15) << ((x & 1) ? 0 : 4)); break;
      case 8: Row[x] = pSrc[x]; break;
      case 24: std::memcpy(&Row[3 * size_t(x)], pSrc + 4 * size_t(x), 3); break;
      case 32:
        std::memcpy(&Row[4 * size_t(x)], pSrc + 4 * size_t(x), 3);
        Row[4 * size_t(x) + 3] = uint8_t(255 - pSrc[4 * size_t(x) + 3]);
        break;
      }
    }
    if (std::fwrite(Row.data(), 1, Stride, pFile) != Stride) return 1;
  }
  return 0;
}
