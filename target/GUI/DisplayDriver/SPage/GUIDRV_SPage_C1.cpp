/*
 * GUIDRV_SPage_C1.cpp: write cache of the page-organised driver. pCache mirrors the whole
 * display memory (page-major, BytesPerPage bytes per page); per page paMinX/paMaxX hold the
 * dirty column span (clean while max < min). Unlocked, changes go out at once; locked, they are
 * only recorded until an unlock or flush sends one address sequence and one multi-byte write per
 * dirty page.
 *
 * A byte is dirty only when its value differs from what the display shows: pShown keeps the
 * bytes last sent, paSent one bit per byte that says pShown is known. After FUNC_INIT every bit
 * is clear (nothing is known of the display's content), so every byte counts as changed until it
 * has been sent once. A byte drawn over and back within one locked period (a widget cleared and
 * redrawn) is therefore not sent. A flush sends, within each page's dirty span, the runs of
 * bytes that differ; runs closer than kMergeGap equal bytes go out as one transfer (cheaper than
 * a new address sequence).
 */
#include "GUIDRV_SPage_Private.h"
#include "../GUIDRV_Geometry.h"

#include <string.h>

extern "C" {

static const int kMergeGap = 6;

/* The display is known to show Data at cache byte i. */
static bool _Shows(const SPAGE_CONTEXT *p, U32 i, U8 Data) {
  return ((p->paSent[i >> 3] >> (i & 7)) & 1) && p->pShown[i] == Data;
}

/* Cache byte i is what the display shows. */
static bool _Sent(const SPAGE_CONTEXT *p, U32 i) {
  return _Shows(p, i, p->pCache[i]);
}

/* The scans below step over eight bytes (one byte of paSent) at a time where they can. */
static U32 _Load32(const U8 *p) {
  U32 v;
  memcpy(&v, p, 4);
  return v;
}

/* Cache and display agree on all eight bytes from i (a multiple of 8). */
static bool _Same8(const SPAGE_CONTEXT *p, U32 i) {
  return p->paSent[i >> 3] == 0xFF && _Load32(p->pCache + i) == _Load32(p->pShown + i) &&
         _Load32(p->pCache + i + 4) == _Load32(p->pShown + i + 4);
}

/* No byte of v is zero. */
static bool _NoZeroByte(U32 v) {
  return ((v - 0x01010101u) & ~v & 0x80808080u) == 0;
}

/* The display is not known to show any of the eight bytes from i (a multiple of 8). */
static bool _Unsent8(const SPAGE_CONTEXT *p, U32 i) {
  return p->paSent[i >> 3] == 0 || (_NoZeroByte(_Load32(p->pCache + i) ^ _Load32(p->pShown + i)) &&
                                    _NoZeroByte(_Load32(p->pCache + i + 4) ^ _Load32(p->pShown + i + 4)));
}

/* First byte in [i, End) that the display does not show, or End. */
static U32 _NextUnsent(const SPAGE_CONTEXT *p, U32 i, U32 End) {
  while (i < End) {
    if ((i & 7) == 0 && End - i >= 8 && _Same8(p, i)) {
      i += 8;
    } else if (!_Sent(p, i)) {
      return i;
    } else {
      i++;
    }
  }
  return End;
}

/* First byte in [i, End) that the display shows, or End. */
static U32 _NextSent(const SPAGE_CONTEXT *p, U32 i, U32 End) {
  while (i < End) {
    if ((i & 7) == 0 && End - i >= 8 && _Unsent8(p, i)) {
      i += 8;
    } else if (_Sent(p, i)) {
      return i;
    } else {
      i++;
    }
  }
  return End;
}

/* Last byte in [First, Last] that the display does not show; First is one. */
static U32 _LastUnsent(const SPAGE_CONTEXT *p, U32 First, U32 Last) {
  U32 i = Last;
  while (i > First) {
    if ((i & 7) == 7 && i - First >= 8 && _Same8(p, i - 7)) {
      i -= 8;
    } else if (!_Sent(p, i)) {
      return i;
    } else {
      i--;
    }
  }
  return First;
}

/* Sets (On) or clears the sent bits of Count bytes from i. */
static void _SetSentBits(SPAGE_CONTEXT *p, U32 i, int Count, bool On) {
  U8 *pBits = p->paSent;
  for (; Count > 0 && (i & 7); Count--, i++) {
    pBits[i >> 3] = On ? U8(pBits[i >> 3] | (1u << (i & 7))) : U8(pBits[i >> 3] & ~(1u << (i & 7)));
  }
  if (Count >= 8) {
    memset(pBits + (i >> 3), On ? 0xFF : 0x00, size_t(Count >> 3));
    i += U32(Count & ~7);
    Count &= 7;
  }
  for (; Count > 0; Count--, i++) {
    pBits[i >> 3] = On ? U8(pBits[i >> 3] | (1u << (i & 7))) : U8(pBits[i >> 3] & ~(1u << (i & 7)));
  }
}

static int _InCache(const SPAGE_CONTEXT *p, int Column, int Page) {
  return p->pCache && Column >= 0 && Column < p->BytesPerPage && Page >= 0 && Page < p->NumPages;
}

U8 GUIDRV__SPage_ReadCache(SPAGE_CONTEXT *p, int Column, int Page) {
  if (!_InCache(p, Column, Page)) {
    return 0;
  }
  return p->pfReadData(p->pCache + Page * p->BytesPerPage + Column);
}

void GUIDRV__SPage_WriteCache(SPAGE_CONTEXT *p, int Column, int Page, U8 Data) {
  if (!_InCache(p, Column, Page)) {
    return;
  }
  p->pfWriteData(p->pCache + Page * p->BytesPerPage + Column, Data);
  if (!p->CacheLocked || _Shows(p, U32(Page * p->BytesPerPage + Column), Data)) {
    return; /* unlocked: the caller writes the byte to the display */
  }
  p->CacheDirty = 1;
  if (Column < p->paMinX[Page]) {
    p->paMinX[Page] = U16(Column);
  }
  if (Column > p->paMaxX[Page]) {
    p->paMaxX[Page] = U16(Column);
  }
}

int GUIDRV__SPage_CacheHolds(const SPAGE_CONTEXT *p, int Column, int Page, U8 Data) {
  if (!_InCache(p, Column, Page)) {
    return 0;
  }
  const U32 i = U32(Page * p->BytesPerPage + Column);
  return p->pCache[i] == Data && _Shows(p, i, Data);
}

void GUIDRV__SPage_MarkSent(SPAGE_CONTEXT *p, int Column, int Page, int Count) {
  if (Count <= 0) {
    return;
  }
  const U32 i = U32(Page * p->BytesPerPage + Column);
  memcpy(p->pShown + i, p->pCache + i, size_t(Count));
  _SetSentBits(p, i, Count, true);
}

void GUIDRV__SPage_MarkChanged(SPAGE_CONTEXT *p, int Page, int Column0, int Column1) {
  if (!p->pCache || Page < 0 || Page >= p->NumPages) {
    return;
  }
  if (Column0 < 0) { Column0 = 0; }
  if (Column1 > p->BytesPerPage - 1) { Column1 = p->BytesPerPage - 1; }
  if (Column0 > Column1) {
    return;
  }
  const U32 Base = U32(Page * p->BytesPerPage);
  const U32 Last = Base + U32(Column1);
  const U32 First = _NextUnsent(p, Base + U32(Column0), Last + 1);
  if (First > Last) {
    return; /* the display shows the whole run already */
  }
  const int c0 = int(First - Base), c1 = int(_LastUnsent(p, First, Last) - Base);
  p->CacheDirty = 1;
  if (c0 < p->paMinX[Page]) {
    p->paMinX[Page] = U16(c0);
  }
  if (c1 > p->paMaxX[Page]) {
    p->paMaxX[Page] = U16(c1);
  }
}

void GUIDRV__SPage_FillCache(SPAGE_CONTEXT *p, int Page, int Column0, int Column1, U8 Mask, U8 Pattern, int Xor) {
  U8 *pb = p->pCache + Page * p->BytesPerPage;
  if (Xor) {
    for (int c = Column0; c <= Column1; c++) { pb[c] = U8(pb[c] ^ Mask); }
  } else if (Mask == 0xFF) {
    GUI__pfMemset(pb + Column0, Pattern, size_t(Column1 - Column0 + 1));
  } else {
    const U8 Keep = U8(~Mask), Set = U8(Pattern & Mask);
    for (int c = Column0; c <= Column1; c++) { pb[c] = U8((pb[c] & Keep) | Set); }
  }
  GUIDRV__SPage_MarkChanged(p, Page, Column0, Column1);
}

void GUIDRV__SPage_AddDirtyRect(SPAGE_CONTEXT *p, int Page0, int Page1, int Column0, int Column1) {
  if (!p->pCache || p->NumPages <= 0) {
    return;
  }
  if (Column0 < 0) { Column0 = 0; }
  if (Column1 > p->BytesPerPage - 1) { Column1 = p->BytesPerPage - 1; }
  if (Page0 < 0) { Page0 = 0; }
  if (Page0 > p->NumPages - 1) { Page0 = p->NumPages - 1; }
  if (Page1 > p->NumPages - 1) { Page1 = p->NumPages - 1; }
  if (Column0 > Column1) {
    return;
  }
  p->CacheDirty = 1;
  int Page = Page0;
  do {
    _SetSentBits(p, U32(Page * p->BytesPerPage + Column0), Column1 - Column0 + 1, false);
    if (Column0 < p->paMinX[Page]) {
      p->paMinX[Page] = U16(Column0);
    }
    if (Column1 > p->paMaxX[Page]) {
      p->paMaxX[Page] = U16(Column1);
    }
  } while (++Page <= Page1);
}

void GUIDRV__SPage_FlushCache(SPAGE_CONTEXT *p) {
  if (p->CacheLocked || !p->pCache) {
    return;
  }
  for (int Page = 0; Page < p->NumPages; Page++) {
    const int x0 = p->paMinX[Page], x1 = p->paMaxX[Page];
    const U32 Base = U32(Page * p->BytesPerPage);
    if (x1 < x0) {
      continue;
    }
    const U32 End = Base + U32(x1) + 1;
    U32 c = _NextUnsent(p, Base + U32(x0), End);
    while (c < End) {
      /* A run from c to e: unsent bytes with gaps of at most kMergeGap sent ones. */
      U32 e = c;
      for (;;) {
        const U32 s = _NextSent(p, e + 1, End); /* e + 1 to s - 1 are unsent */
        e = s - 1;
        if (s == End) {
          break;
        }
        const U32 g = _NextUnsent(p, s, End);
        if (g == End || g - s > U32(kMergeGap)) {
          break;
        }
        e = g;
      }
      const int Col = int(c - Base), Count = int(e - c + 1);
      p->pfSetAddrW(p, Col, Page);
      p->Port.pfWriteM8_A1(p->pCache + c, Count);
      GUIDRV__SPage_MarkSent(p, Col, Page, Count);
      c = _NextUnsent(p, e + 1, End);
    }
  }
  GUI__pfMemset(p->paMinX, 0xFF, size_t(2 * p->NumPages));
  GUI__pfMemset(p->paMaxX, 0x00, size_t(2 * p->NumPages));
}

static void _FlushSteps(SPAGE_CONTEXT *p) {
  if (p->CacheDirty == 1) {
    p->CacheDirty = 0;
    const I32 Locked = p->CacheLocked;
    p->CacheLocked = 0;
    GUIDRV__SPage_FlushCache(p);
    p->CacheLocked = Locked;
  }
}

int GUIDRV__SPage_ControlCache(DEVICE *pDevice, int Cmd) {
  SPAGE_CONTEXT *p = (SPAGE_CONTEXT *)pDevice->pDriverContext;
  if (!p) {
    return 0;
  }
  switch (Cmd) {
  case CACHE_UNLOCK:
    p->CacheLocked = 0;
    _FlushSteps(p);
    break;
  case CACHE_LOCK:
    p->CacheLocked = 1;
    break;
  case CACHE_FLUSH:
    _FlushSteps(p);
    break;
  }
  return p->CacheDirty;
}

int GUIDRV__SPage_AllocCache(SPAGE_CONTEXT *p, int Columns, int Rows, int BitsPerPixel) {
  GUIDRV__SPage_FreeCache(p);
  p->NumPages = 0;
  p->BytesPerPage = 0;
  p->CacheDirty = 0;
  if (Columns <= 0 || Rows <= 0 || Columns > 0xFFFE || BitsPerPixel <= 0 || BitsPerPixel > 8) {
    return 1;
  }
  const int PixelsPerByte = 8 / BitsPerPixel;
  /* Worked out in 64 bits: the cache, and the bit per byte of what was sent, must fit. */
  const long long Pages = ((long long)Rows + p->ComOffset + PixelsPerByte - 1) / PixelsPerByte;
  if (Pages <= 0 || !GUIDRV__BlockBytes(Pages, Columns)) {
    return 1;
  }
  const int NumPages = int(Pages);
  U8 *pCache = (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(NumPages * Columns));
  U16 *paMinX = pCache ? (U16 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(2 * NumPages)) : nullptr;
  U16 *paMaxX = paMinX ? (U16 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(2 * NumPages)) : nullptr;
  const int SentSize = (NumPages * Columns + 7) / 8;
  U8 *paSent = paMaxX ? (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(SentSize)) : nullptr;
  U8 *pShown = paSent ? (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(NumPages * Columns)) : nullptr;
  if (!pShown) {
    GUI_ALLOC_FreeFixedBlock(pCache);
    GUI_ALLOC_FreeFixedBlock(paMinX);
    GUI_ALLOC_FreeFixedBlock(paMaxX);
    GUI_ALLOC_FreeFixedBlock(paSent);
    return 1;
  }
  GUI__pfMemset(paSent, 0, size_t(SentSize));
  p->paSent = paSent;
  p->pShown = pShown;
  GUI__pfMemset(pCache, 0, size_t(NumPages * Columns));
  GUI__pfMemset(paMinX, 0xFF, size_t(2 * NumPages));
  GUI__pfMemset(paMaxX, 0x00, size_t(2 * NumPages));
  p->pCache = pCache;
  p->paMinX = paMinX;
  p->paMaxX = paMaxX;
  p->NumPages = NumPages;
  p->BytesPerPage = Columns;
  return 0;
}

}  // extern "C"
