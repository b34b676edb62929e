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

static void _ClearSent(SPAGE_CONTEXT *p, U32 i) {
  p->paSent[i >> 3] = U8(p->paSent[i >> 3] & ~(1u << (i & 7)));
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
  U32 i = U32(Page * p->BytesPerPage + Column);
  for (; Count > 0; Count--, i++) {
    p->paSent[i >> 3] = U8(p->paSent[i >> 3] | (1u << (i & 7)));
    p->pShown[i] = p->pCache[i];
  }
}

void GUIDRV__SPage_PutCache(SPAGE_CONTEXT *p, int Column, int Page, U8 Data) {
  if (!_InCache(p, Column, Page) || GUIDRV__SPage_CacheHolds(p, Column, Page, Data)) {
    return;
  }
  p->pfWriteData(p->pCache + Page * p->BytesPerPage + Column, Data);
  if (_Shows(p, U32(Page * p->BytesPerPage + Column), Data)) {
    return; /* back to what the display shows */
  }
  p->CacheDirty = 1;
  if (Column < p->paMinX[Page]) {
    p->paMinX[Page] = U16(Column);
  }
  if (Column > p->paMaxX[Page]) {
    p->paMaxX[Page] = U16(Column);
  }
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
    for (int c = Column0; c <= Column1; c++) {
      _ClearSent(p, U32(Page * p->BytesPerPage + c));
    }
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
    int c = x0;
    while (c <= x1) {
      while (c <= x1 && _Sent(p, Base + U32(c))) {
        c++;
      }
      if (c > x1) {
        break;
      }
      /* A run from c to e: unsent bytes with gaps of at most kMergeGap sent ones. */
      int e = c, k = c + 1;
      while (k <= x1) {
        int g = k;
        while (g <= x1 && _Sent(p, Base + U32(g))) {
          g++;
        }
        if (g > x1 || g - k > kMergeGap) {
          break;
        }
        e = g;
        k = g + 1;
      }
      p->pfSetAddrW(p, c, Page);
      p->Port.pfWriteM8_A1(p->pCache + Base + c, e - c + 1);
      GUIDRV__SPage_MarkSent(p, c, Page, e - c + 1);
      c = e + 1;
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
  const int NumPages = (Rows + p->ComOffset + PixelsPerByte - 1) / PixelsPerByte;
  if (NumPages <= 0 || NumPages > 0x3FFFFFFF / Columns) {
    return 1;
  }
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
