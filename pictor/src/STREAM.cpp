/*
 * STREAM: the streamed bitmap writer (.dta): a 16-byte little-endian header, the palette, and
 * the pixel data in the encodings of the C writer as raw bytes.
 *
 * Header: "BM", format code (100 for FORMAT 1, 2, 4, 5, else the FORMAT), xSize, ySize,
 * BytesPerLine, BitsPerPixel, NumColors, HasTrans, each 16 bits.
 */
#include "STREAM.h"

#include "CSRC.h"
#include "ERR.h"
#include "SETTINGS.h"

#include <cstring>
#include <vector>

namespace {

/* Buffered output; the first failed write makes every later call a no-op. */
struct OUT {
  FILE* pFile;
  std::vector<uint8_t> Buf;
  bool Failed = false;
  void Flush() {
    if (!Failed && !Buf.empty() && std::fwrite(Buf.data(), 1, Buf.size(), pFile) != Buf.size()) Failed = true;
    Buf.clear();
  }
  void Byte(unsigned v) {
    Buf.push_back(uint8_t(v));
    if (Buf.size() >= 65536) Flush();
  }
  void U16(unsigned v) {
    Byte(v & 0xFF);
    Byte((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
};

}  // namespace

/* The 16-bit word of a colour in the layout of FORMAT 8-13 (12, 13: as 8, 9) and 19-28, shared
   with the C writer. */
static unsigned _Word(int Format, COLOR c) { return unsigned(CSRC_Encode16(Format, c)); }

static bool _IsPaletteFormat(int Format) { return Format == 1 || Format == 2 || Format == 4 || Format == 5 || Format == 6 || Format == 7; }

static int _BitsPerPixel(int Format) {
  switch (Format) {
    case 1: return 1;
    case 2: return 2;
    case 4: case 6: return 4;
    case 5: case 7: case 18: return 8;
    case 17: case 25: case 26: case 27: case 28: return 24;
    case 15: case 16: case 29: return 32;
  }
  return 16;
}

static bool _HasStreamForm(int Format) {
  return (Format >= 1 && Format <= 29 && Format != 3 && Format != 14);
}

static uint32_t _BytesPerLine(int Format, uint32_t W) {
  switch (Format) {
    case 1: return (W + 7) / 8;
    case 2: return (W + 3) / 4;
    case 4: case 6: return (W + 1) / 2;
    case 12: case 13: return 0;
  }
  return W * uint32_t(_BitsPerPixel(Format) / 8);
}

/* The run finder of the C writer over N values in row order: runs of 3 or more, literal
   blocks of up to 255 values that stop before a run longer than 3, single values as runs of
   1, runs split into chunks of at most 254. Run(count, position) and Lit(position, count). */
template <typename VAL, typename RUN, typename LIT>
static void _Rle(uint64_t N, VAL Val, RUN Run, LIT Lit) {
  auto RunLen = [&](uint64_t p, uint64_t Max) {
    uint64_t n = 1;
    uint32_t v = Val(p);
    while (p + n < N && n < Max && Val(p + n) == v) n++;
    return n;
  };
  uint64_t p = 0;
  while (p < N) {
    uint64_t n = RunLen(p, N);
    if (n >= 3) {
      for (uint64_t Done = 0; Done < n;) {
        unsigned Chunk = unsigned(n - Done > 254 ? 254 : n - Done);
        Run(Chunk, p + Done);
        Done += Chunk;
      }
      p += n;
      continue;
    }
    uint64_t q = p;
    while (q < N && q - p < 255 && RunLen(q, 4) <= 3) q++;
    if (q == p) q = p + 1;  /* cannot happen: the run at p is shorter than 3 */
    if (q - p == 1) Run(1, p);
    else Lit(p, unsigned(q - p));
    p = q;
  }
}

int STREAM_Write(FILE* pFile, const SAVE_REQUEST* pRequest, IMAGE_DATA* pImage, int BigEndian) {
  if (!pRequest || !pFile) return 1;
  if (!pImage) {
    ERR_Report("Internal error : No source bitmap. (hBitmap == 0)");
    return 1;
  }
  int Format = pRequest->Format;
  if (!_HasStreamForm(Format)) {
    ERR_Reportf("FORMAT %d has no C-stream form.", Format);
    return 1;
  }
  bool PalFormat = _IsPaletteFormat(Format);
  if (PalFormat) {
    unsigned Max = 1u << (Format == 6 ? 4 : Format == 7 ? 8 : _BitsPerPixel(Format));
    if (!pImage->NumColors || pImage->NumColors > Max) {
      ERR_ReportCmd(11);  /* "FORMAT does not match image." */
      return 1;
    }
  }
  uint32_t W = uint32_t(pImage->xSize), H = uint32_t(pImage->ySize);
  uint32_t BytesPerLine = _BytesPerLine(Format, W);
  if (W > 0xFFFF || H > 0xFFFF || BytesPerLine > 0xFFFF) {
    ERR_Reportf("The image is too large for a C-stream file: width, height and bytes per line must not exceed "
                "65535 (here %u, %u and %u).", unsigned(W), unsigned(H), unsigned(BytesPerLine));
    return 1;
  }
  uint32_t NumColors = (PalFormat && !pRequest->NoPalette) ? pImage->NumColors : 0;
  OUT o{pFile, {}};
  o.Buf.reserve(65536);
  o.U16(0x4D42);
  o.U16(Format == 1 || Format == 2 || Format == 4 || Format == 5 ? 100 : unsigned(Format));
  o.U16(W);
  o.U16(H);
  o.U16(BytesPerLine);
  o.U16(unsigned(_BitsPerPixel(Format)));
  o.U16(NumColors);
  o.U16(pImage->HasTrans ? 1 : 0);  /* the image flag, whatever the FORMAT */
  for (uint32_t i = 0; i < NumColors; i++) {
    COLOR c = IMAGE_GetPalEntry(pImage, i);
    if (SETTINGS.UseARGB) c = (255 - COLOR_T(c)) << 24 | COLOR_R(c) << 16 | COLOR_G(c) << 8 | COLOR_B(c);
    o.U32(c);
  }
  uint64_t N = uint64_t(W) * H;
  auto Index = [&](uint64_t p) -> uint32_t { return IMAGE_GetRow(pImage, int(p / W))[p % W]; };
  auto Color = [&](uint64_t p) -> uint32_t { return IMAGE_GetColor(pImage, int(p % W), int(p / W)); };
  switch (Format) {
    case 1: case 2: case 4: case 5: {
      unsigned b = unsigned(_BitsPerPixel(Format)), Mask = (1u << b) - 1;
      for (uint32_t y = 0; y < H; y++) {
        const uint8_t* pRow = IMAGE_GetRow(pImage, int(y));
        unsigned Acc = 0, Bits = 0;
        for (uint32_t x = 0; x < W; x++) {
          Acc = Acc << b | (pRow[x] & Mask);
          Bits += b;
          if (Bits == 8) {
            o.Byte(Acc);
            Acc = Bits = 0;
          }
        }
        if (Bits) o.Byte(Acc << (8 - Bits));
      }
      break;
    }
    case 6: case 7: case 18: {
      auto Val = [&](uint64_t p) -> uint32_t { return Format == 18 ? COLOR_T(Color(p)) : Index(p); };
      _Rle(N, Val, [&](unsigned n, uint64_t p) { o.Byte(n); o.Byte(Val(p)); },
           [&](uint64_t p, unsigned n) {
             o.Byte(0);
             o.Byte(n);
             if (Format == 6) {
               for (unsigned i = 0; i < n; i += 2)
                 o.Byte((Val(p + i) & 0xF) << 4 | (i + 1 < n ? Val(p + i + 1) & 0xF : 0));
             } else {
               for (unsigned i = 0; i < n; i++) o.Byte(Val(p + i));
             }
           });
      break;
    }
    case 12: case 13:
      _Rle(N, Color, [&](unsigned n, uint64_t p) { o.Byte(n); o.U16(_Word(Format, Color(p))); },
           [&](uint64_t p, unsigned n) {
             o.Byte(0);
             o.Byte(n);
             for (unsigned i = 0; i < n; i++) o.U16(_Word(Format, Color(p + i)));
           });
      break;
    case 15: {
      auto Pixel = [&](COLOR c) { o.Byte(COLOR_R(c)); o.Byte(COLOR_G(c)); o.Byte(COLOR_B(c)); o.Byte(COLOR_T(c)); };
      _Rle(N, Color, [&](unsigned n, uint64_t p) { o.Byte(n); Pixel(Color(p)); },
           [&](uint64_t p, unsigned n) {
             o.Byte(0);
             o.Byte(n);
             for (unsigned i = 0; i < n; i++) Pixel(Color(p + i));
           });
      break;
    }
    default:
      for (uint32_t y = 0; y < H; y++) {
        for (uint32_t x = 0; x < W; x++) {
          COLOR c = IMAGE_GetColor(pImage, int(x), int(y));
          switch (Format) {
            case 16:
              if (BigEndian) { o.Byte(COLOR_T(c)); o.Byte(COLOR_B(c)); o.Byte(COLOR_G(c)); o.Byte(COLOR_R(c)); }
              else o.U32(c);
              break;
            case 29: {
              uint32_t v = (255 - COLOR_T(c)) << 24 | COLOR_R(c) << 16 | COLOR_G(c) << 8 | COLOR_B(c);
              if (BigEndian) { o.Byte(v >> 24); o.Byte(v >> 16); o.Byte(v >> 8); o.Byte(v); }
              else o.U32(v);
              break;
            }
            case 17: o.Byte(COLOR_R(c)); o.Byte(COLOR_G(c)); o.Byte(COLOR_B(c)); break;
            case 25: case 26: case 27: case 28: {
              unsigned w = _Word(Format, c);
              o.Byte(COLOR_T(c));
              o.Byte(w >> 8);
              o.Byte(w & 0xFF);
              break;
            }
            default: {  /* 16-bit words */
              unsigned w = _Word(Format, c);
              if (BigEndian) { o.Byte(w >> 8); o.Byte(w & 0xFF); }
              else o.U16(w);
            }
          }
        }
      }
  }
  o.Flush();
  if (o.Failed || std::fflush(pFile)) return 1;  // reported with its reason by FILEOUT
  return 0;
}
