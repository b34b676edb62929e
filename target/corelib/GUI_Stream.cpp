/*
 * GUI_Stream: streamed bitmaps (GUI_Stream.h). In memory, a stream becomes a GUI_BITMAP whose
 * draw method is the one of its pixel encoding (GUI_BitmapMethods), so a stream draws exactly
 * like the C source of the same image. Read by pieces (GUI_DrawStreamedBitmapExAuto), each row
 * is drawn in pieces of at most 248 pixels as one-row bitmaps of the same encoding: rows of
 * uncompressed data as they are, run-length rows decoded and written again as literal blocks.
 */
#include "GUI.h"

#include <string.h>

namespace {

struct HEADER {
  unsigned Format, XSize, YSize, BytesPerLine, BitsPerPixel, NumColors, HasTrans;
};

unsigned Get16(const U8 *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

enum KIND { K_PAL, K_RLE4, K_RLE8, K_RLE16, K_RLE32, K_RLEALPHA, K_PLAIN };

struct FORMAT {
  unsigned Code;
  KIND Kind;
  unsigned Bpp;          /* BitsPerPixel of the header */
  const GUI_BITMAP_METHODS *pMethods;
};

const FORMAT kFormats[] = {
    {6, K_RLE4, 4, &GUI_BitmapMethodsRLE4},       {7, K_RLE8, 8, &GUI_BitmapMethodsRLE8},
    {8, K_PLAIN, 16, &GUI_BitmapMethods565},      {9, K_PLAIN, 16, &GUI_BitmapMethodsM565},
    {10, K_PLAIN, 16, &GUI_BitmapMethods555},     {11, K_PLAIN, 16, &GUI_BitmapMethodsM555},
    {12, K_RLE16, 16, &GUI_BitmapMethodsRLE16},   {13, K_RLE16, 16, &GUI_BitmapMethodsRLEM16},
    {15, K_RLE32, 32, &GUI_BitmapMethodsRLE32},   {16, K_PLAIN, 32, &GUI_BitmapMethods8888},
    {17, K_PLAIN, 24, &GUI_BitmapMethods24},      {18, K_RLEALPHA, 8, &GUI_BitmapMethodsRLEAlpha},
    {19, K_PLAIN, 16, &GUI_BitmapMethods444_12},  {20, K_PLAIN, 16, &GUI_BitmapMethodsM444_12},
    {21, K_PLAIN, 16, &GUI_BitmapMethods444_12_1}, {22, K_PLAIN, 16, &GUI_BitmapMethodsM444_12_1},
    {23, K_PLAIN, 16, &GUI_BitmapMethods444_16},  {24, K_PLAIN, 16, &GUI_BitmapMethodsM444_16},
    {25, K_PLAIN, 24, &GUI_BitmapMethodsA555},    {26, K_PLAIN, 24, &GUI_BitmapMethodsAM555},
    {27, K_PLAIN, 24, &GUI_BitmapMethodsA565},    {28, K_PLAIN, 24, &GUI_BitmapMethodsAM565},
    {29, K_PLAIN, 32, &GUI_BitmapMethodsM8888I},
};
const FORMAT kPalette = {100, K_PAL, 0, nullptr};

/* The format of a header, or null when the header is not one this core draws. */
const FORMAT *Parse(const U8 *p, HEADER *h) {
  if (Get16(p) != 0x4D42) {
    return nullptr;
  }
  h->Format = Get16(p + 2);
  h->XSize = Get16(p + 4);
  h->YSize = Get16(p + 6);
  h->BytesPerLine = Get16(p + 8);
  h->BitsPerPixel = Get16(p + 10);
  h->NumColors = Get16(p + 12);
  h->HasTrans = Get16(p + 14);
  if (!h->XSize || !h->YSize || h->NumColors > 256) {
    return nullptr;
  }
  const FORMAT *f = nullptr;
  if (h->Format == 100) {
    unsigned b = h->BitsPerPixel;
    if ((b != 1 && b != 2 && b != 4 && b != 8) || h->BytesPerLine < (h->XSize * b + 7) / 8) {
      return nullptr;
    }
    return &kPalette;
  }
  for (const FORMAT &k : kFormats) {
    if (k.Code == h->Format) {
      f = &k;
    }
  }
  if (!f || f->Bpp != h->BitsPerPixel) {
    return nullptr;
  }
  if ((f->Kind == K_RLE4 || f->Kind == K_RLE8) && !h->NumColors) {
    return nullptr;
  }
  if (f->Kind == K_PLAIN && h->BytesPerLine < h->XSize * (f->Bpp / 8)) {
    return nullptr;
  }
  return f;
}

/* Bytes per pixel value in run-length data (RLE4: nibbles, counted as 1 here). */
unsigned ValueBytes(KIND k) { return k == K_RLE16 ? 2 : k == K_RLE32 ? 4 : 1; }

/* ---- Reading by pieces ---- */

struct READER {
  GUI_GET_DATA_FUNC *pfGetData;
  void *p;
  U32 Off;            /* stream offset of aBuf[0] */
  unsigned Pos, Len;  /* read position and bytes valid in aBuf */
  U8 aBuf[256];
  bool Failed;
};

bool Fill(READER *r) {
  r->Off += r->Pos;
  r->Pos = 0;
  const U8 *pData = r->aBuf;
  int n = r->pfGetData(r->p, &pData, sizeof r->aBuf, r->Off);
  if (n <= 0 || n > (int)sizeof r->aBuf) {
    r->Len = 0;
    r->Failed = true;
    return false;
  }
  if (pData != r->aBuf) {
    memcpy(r->aBuf, pData, (size_t)n);
  }
  r->Len = (unsigned)n;
  return true;
}

U8 Byte(READER *r) {
  if (r->Pos >= r->Len && !Fill(r)) {
    return 0;
  }
  return r->aBuf[r->Pos++];
}

bool Bytes(READER *r, U8 *pDest, unsigned n) {
  while (n) {
    if (r->Pos >= r->Len && !Fill(r)) {
      return false;
    }
    unsigned k = r->Len - r->Pos < n ? r->Len - r->Pos : n;
    memcpy(pDest, r->aBuf + r->Pos, k);
    r->Pos += k, pDest += k, n -= k;
  }
  return true;
}

/* Run-length decoder state across rows. */
struct RLE {
  unsigned Left;      /* pixels left in the current run or literal block */
  bool Literal;
  U8 aValue[4];       /* the run's value */
  bool HighNibble;    /* RLE4 literal: next pixel in the high nibble of aValue[0] */
};

/* Next pixel value of run-length data into pOut (ValueBytes bytes; RLE4: the index). */
bool NextValue(READER *r, RLE *s, KIND k, U8 *pOut) {
  unsigned vb = ValueBytes(k);
  while (!s->Left) {
    U8 c = Byte(r);
    if (r->Failed) return false;
    if (c) {
      s->Left = c;
      s->Literal = false;
      if (!Bytes(r, s->aValue, vb)) return false;
      if (k == K_RLE4) s->aValue[0] &= 15;
    } else {
      U8 n = Byte(r);
      if (r->Failed || !n) return false;
      s->Left = n;
      s->Literal = true;
      s->HighNibble = true;
    }
  }
  s->Left--;
  if (!s->Literal) {
    memcpy(pOut, s->aValue, vb);
    return true;
  }
  if (k == K_RLE4) {
    if (s->HighNibble) {
      s->aValue[0] = Byte(r);
      pOut[0] = s->aValue[0] >> 4;
    } else {
      pOut[0] = s->aValue[0] & 15;
    }
    s->HighNibble = !s->HighNibble;
    if (!s->Left) s->HighNibble = true;
    return !r->Failed;
  }
  return Bytes(r, pOut, vb);
}

/* n bytes at Off, however few bytes each call of the get-data function delivers. */
bool ReadAt(GUI_GET_DATA_FUNC *pfGetData, void *p, U32 Off, U8 *pDest, unsigned n) {
  while (n) {
    const U8 *pData = pDest;
    int k = pfGetData(p, &pData, n, Off);
    if (k <= 0 || (unsigned)k > n) {
      return false;
    }
    if (pData != pDest) {
      memcpy(pDest, pData, (size_t)k);
    }
    pDest += k, Off += (U32)k, n -= (unsigned)k;
  }
  return true;
}

const unsigned kPiece = 248;  /* pixels per piece: a multiple of 8, at most 254 */

}  // namespace

extern "C" {

int GUI_GetStreamedBitmapInfo(const void *p, GUI_BITMAPSTREAM_INFO *pInfo) {
  HEADER h;
  if (!p || !pInfo || !Parse((const U8 *)p, &h)) {
    return 1;
  }
  pInfo->XSize = (int)h.XSize;
  pInfo->YSize = (int)h.YSize;
  pInfo->BitsPerPixel = (int)h.BitsPerPixel;
  pInfo->NumColors = (int)h.NumColors;
  pInfo->HasTrans = (int)h.HasTrans;
  return 0;
}

int GUI_GetStreamedBitmapInfoEx(GUI_GET_DATA_FUNC *pfGetData, void *p, GUI_BITMAPSTREAM_INFO *pInfo) {
  U8 aHeader[GUI_BITMAPSTREAM_HEADER_SIZE];
  if (!pfGetData || !pInfo || !ReadAt(pfGetData, p, 0, aHeader, sizeof aHeader)) {
    return 1;
  }
  return GUI_GetStreamedBitmapInfo(aHeader, pInfo);
}

int GUI_CreateBitmapFromStream(GUI_BITMAP *pBMP, GUI_LOGPALETTE *pPAL, const void *p) {
  HEADER h;
  const FORMAT *f;
  if (!pBMP || !p || !(f = Parse((const U8 *)p, &h))) {
    return 1;
  }
  const U8 *pData = (const U8 *)p + GUI_BITMAPSTREAM_HEADER_SIZE;
  pBMP->XSize = (U16)h.XSize;
  pBMP->YSize = (U16)h.YSize;
  pBMP->BytesPerLine = (U16)h.BytesPerLine;
  pBMP->BitsPerPixel = (U16)(f->Kind == K_PAL ? h.BitsPerPixel : f->Kind == K_RLE4 ? 4 : f->Kind == K_RLE8 ? 8 : h.BitsPerPixel);
  pBMP->pPal = nullptr;
  if (h.NumColors && pPAL) {
    pPAL->NumEntries = (int)h.NumColors;
    pPAL->HasTrans = (char)(h.HasTrans ? 1 : 0);
    pPAL->pPalEntries = (const LCD_COLOR *)(const void *)pData;
    pBMP->pPal = pPAL;
  }
  pBMP->pData = pData + 4 * h.NumColors;
  pBMP->pMethods = f->pMethods;
  return 0;
}

U32 GUI__GetStreamedBitmapSize(const void *p, U32 NumBytes) {
  HEADER h;
  const FORMAT *f;
  if (!p || NumBytes < GUI_BITMAPSTREAM_HEADER_SIZE || !(f = Parse((const U8 *)p, &h))) {
    return 0;
  }
  U32 n = GUI_BITMAPSTREAM_HEADER_SIZE + 4 * h.NumColors;
  if (n > NumBytes) {
    return 0;
  }
  if (f->Kind == K_PAL || f->Kind == K_PLAIN) {
    n += h.BytesPerLine * h.YSize;
    return n <= NumBytes ? n : 0;
  }
  /* Walk the run-length data over xSize x ySize pixels. */
  const U8 *s = (const U8 *)p;
  U32 Pixels = h.XSize * h.YSize;
  unsigned vb = ValueBytes(f->Kind);
  while (Pixels) {
    if (n + 2 > NumBytes) return 0;
    unsigned c = s[n];
    if (c) {
      n += 1 + vb;
    } else {
      c = s[n + 1];
      if (!c) return 0;
      n += 2 + (f->Kind == K_RLE4 ? (c + 1) / 2 : c * vb);
    }
    if (n > NumBytes) return 0;
    Pixels -= c < Pixels ? c : Pixels;
  }
  return n;
}

void GUI_DrawStreamedBitmapExAuto(GUI_GET_DATA_FUNC *pfGetData, void *p, int x, int y) {
  static READER s_Reader;
  static U8 s_aRow[2 + kPiece * 4 + 4];
  static LCD_COLOR s_aPal[256];
  U8 aHeader[GUI_BITMAPSTREAM_HEADER_SIZE];
  HEADER h;
  const FORMAT *f;
  if (!pfGetData || !ReadAt(pfGetData, p, 0, aHeader, sizeof aHeader) || !(f = Parse(aHeader, &h))) {
    return;
  }
  READER *r = &s_Reader;
  r->pfGetData = pfGetData;
  r->p = p;
  r->Off = GUI_BITMAPSTREAM_HEADER_SIZE;
  r->Pos = r->Len = 0;
  r->Failed = false;
  for (unsigned i = 0; i < h.NumColors; i++) {
    U8 a[4];
    if (!Bytes(r, a, 4)) return;
    s_aPal[i] = (LCD_COLOR)a[0] | (LCD_COLOR)a[1] << 8 | (LCD_COLOR)a[2] << 16 | (LCD_COLOR)a[3] << 24;
  }
  GUI_LOGPALETTE Pal = {(int)h.NumColors, (char)(h.HasTrans ? 1 : 0), s_aPal};
  GUI_BITMAP Bmp;
  Bmp.YSize = 1;
  Bmp.pPal = h.NumColors ? &Pal : nullptr;
  Bmp.pMethods = f->pMethods;
  Bmp.pData = s_aRow;
  unsigned Bpp = f->Kind == K_PAL ? h.BitsPerPixel : f->Bpp;
  RLE State = RLE();
  for (unsigned Row = 0; Row < h.YSize; Row++) {
    U32 RowOff = GUI_BITMAPSTREAM_HEADER_SIZE + 4 * h.NumColors + Row * h.BytesPerLine;
    for (unsigned x0 = 0; x0 < h.XSize; x0 += kPiece) {
      unsigned n = h.XSize - x0 < kPiece ? h.XSize - x0 : kPiece;
      Bmp.XSize = (U16)n;
      if (f->Kind == K_PAL || f->Kind == K_PLAIN) {
        unsigned Start = x0 * Bpp / 8, Len = (n * Bpp + 7) / 8;
        /* Uncompressed rows are read where they lie, whatever the previous piece left. */
        r->Off = RowOff + Start;
        r->Pos = r->Len = 0;
        if (!Bytes(r, s_aRow, Len)) return;
        Bmp.BytesPerLine = (U16)Len;
        Bmp.BitsPerPixel = (U16)Bpp;
      } else {
        unsigned vb = ValueBytes(f->Kind);
        U8 *q = s_aRow;
        *q++ = 0;
        *q++ = (U8)n;
        for (unsigned i = 0; i < n; i++) {
          U8 v[4];
          if (!NextValue(r, &State, f->Kind, v)) return;
          if (f->Kind == K_RLE4) {
            if (i & 1) q[-1] |= v[0];
            else *q++ = (U8)(v[0] << 4);
          } else {
            memcpy(q, v, vb);
            q += vb;
          }
        }
        Bmp.BytesPerLine = 0;
        Bmp.BitsPerPixel = (U16)(f->Kind == K_RLE4 ? 4 : f->Kind == K_RLE8 ? 8 : Bpp);
      }
      GUI_DrawBitmap(&Bmp, x + (int)x0, y + (int)Row);
    }
  }
}

}  // extern "C"
