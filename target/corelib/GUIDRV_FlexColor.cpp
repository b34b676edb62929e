/*
 * GUIDRV_FlexColor: core of the command-driven colour controller family: context, configuration,
 * the device table, sizes, FUNC_INIT (cache and line buffer by the virtual size), cache
 * rectangle bookkeeping and cache control, pixel access with and without cache, orientation
 * mapping and clipping. The pixel modes and controller function sets fill the context's slots.
 */
#include "GUIDRV_FlexColor_Private.h"

namespace {

FLEXCOLOR_CONTEXT *Ctx(DEVICE *pDevice) {
  return pDevice ? (FLEXCOLOR_CONTEXT *)pDevice->pDriverContext : nullptr;
}

// The bounds start reversed, so the first rectangle added replaces all four through plain minimum
// and maximum tests, and DirtyY0 > DirtyY1 is the test for nothing waiting.
void EmptyDirty(FLEXCOLOR_CONTEXT *p) {
  p->DirtyX0 = p->DirtyY0 = 0x7FFF;
  p->DirtyX1 = p->DirtyY1 = -1;
}

/* Exchanges the A0 low and A0 high slots of the 8- and 16-bit groups. */
void SwapPort(PORT_API *pPort) {
  // The table is walked as an array of function pointers, so this relies on the first 16 slots of
  // PORT_API being two groups of eight with each A0 low slot directly before its A0 high partner.
  // A second call restores the first order.
  void (**pp)(void) = (void (**)(void))(void *)pPort;
  for (int Group = 0; Group < 16; Group += 8) {
    for (int i = 0; i < 8; i += 2) {
      void (*t)(void) = pp[Group + i];
      pp[Group + i] = pp[Group + i + 1];
      pp[Group + i + 1] = t;
    }
  }
}

// Clearing the pointers lets Init and Exit call this in whatever state the context is, and
// IsInitialised = 0 makes GUIDRV_FlexColor__GetReady refuse drawing until Init has run through
// again. The context itself and its configuration stay.
void FreeBuffers(FLEXCOLOR_CONTEXT *p) {
  GUI_ALLOC_FreeFixedBlock(p->pCache);
  GUI_ALLOC_FreeFixedBlock(p->pShown);
  GUI_ALLOC_FreeFixedBlock(p->paKnown);
  GUI_ALLOC_FreeFixedBlock(p->pLineBuffer);
  GUI_ALLOC_FreeFixedBlock(p->paSpan);
  GUI_ALLOC_FreeFixedBlock(p->paNumSpans);
  p->pCache = nullptr;
  p->pShown = nullptr;
  p->paKnown = nullptr;
  p->pLineBuffer = nullptr;
  p->paSpan = nullptr;
  p->paNumSpans = nullptr;
  p->IsInitialised = 0;
}

/* A window set-up costs about as much as this many pixels. */
const int kWindowPixels = 8;

/* The bus slots the mode needs: the writes of its interface's group and, without a cache, its
 * multiple read. */
bool BusReady(const FLEXCOLOR_CONTEXT *p) {
  // Widths 9 and 16 share the 16-bit slots and width 18 uses the 32-bit ones. Another width yields
  // false, which makes Init fail before it allocates.
  const PORT_API &b = p->Port;
  switch (p->InterfaceWidth) {
  case 8:
    return b.pfWrite8_A0 && b.pfWrite8_A1 && b.pfWriteM8_A0 && b.pfWriteM8_A1 && (p->UseCache || b.pfReadM8_A1);
  case 9:
  case 16:
    return b.pfWrite16_A0 && b.pfWrite16_A1 && b.pfWriteM16_A0 && b.pfWriteM16_A1 && (p->UseCache || b.pfReadM16_A1);
  case 18:
    return b.pfWrite32_A0 && b.pfWrite32_A1 && b.pfWriteM32_A0 && b.pfWriteM32_A1 && (p->UseCache || b.pfReadM32_A1);
  }
  return false;
}

/* ---- What the display shows ---- */

size_t ItemBytes(const FLEXCOLOR_CONTEXT *p) { return size_t(p->IndexSize / 8); }

/* 1 when the display shows cache item i. */
bool Shows(const FLEXCOLOR_CONTEXT *p, int i) {
  // The known bit comes first because pCache and pShown both start as zeros: without it an item
  // never sent would compare equal and be skipped. Item 19 has its bit in byte 2, bit 3.
  if (!(p->paKnown[i >> 3] & (1u << (i & 7)))) {
    return false;
  }
  if (p->IndexSize == 16) {
    return ((const U16 *)p->pCache)[i] == ((const U16 *)p->pShown)[i];
  }
  return ((const U32 *)p->pCache)[i] == ((const U32 *)p->pShown)[i];
}

/* The display got row y, items x0 to x1, from the cache. */
void MarkShown(FLEXCOLOR_CONTEXT *p, int x0, int x1, int y) {
  // Both ends are inclusive. The copy and the known bits must change together, since Shows trusts
  // pShown once the bit is set.
  const int i0 = y * p->CacheStride + x0, n = x1 - x0 + 1;
  const size_t b = ItemBytes(p);
  GUI__pfMemcpy((U8 *)p->pShown + size_t(i0) * b, (const U8 *)p->pCache + size_t(i0) * b, size_t(n) * b);
  for (int i = i0; i < i0 + n; i++) {
    p->paKnown[i >> 3] = U8(p->paKnown[i >> 3] | (1u << (i & 7)));
  }
}

/* Sends the rectangle from the cache even while the cache is locked. */
void SendNow(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  // The lock is lifted around the slot calls and put back afterwards, so code that tests
  // CacheLocked sends instead of deferring, and a CACHE_FLUSH inside a lock leaves the lock in
  // place.
  I32 Locked = p->CacheLocked;
  p->CacheLocked = 0;
  p->pfSetWindow(p, x0, y0, x1, y1);
  p->pfSendCacheRect(p, x0, y0, x1, y1);
  p->CacheLocked = Locked;
  if (p->pShown) {
    for (int y = y0; y <= y1; y++) {
      MarkShown(p, x0, x1, y);
    }
  }
}

void AddSpan(FLEXCOLOR_CONTEXT *p, int y, int x0, int x1);

/* Keeps of row y's spans only the items the display does not show; runs of them closer than a
 * window set-up costs stay one span. */
void RefineRow(FLEXCOLOR_CONTEXT *p, int y) {
  const int n = p->paNumSpans[y];
  // The row is copied first because AddSpan rebuilds the same array from a count of zero while the
  // old spans are still being read.
  I16 aOld[2 * FLEXCOLOR_SPANS];
  I16 *ps = p->paSpan + size_t(y) * 2 * FLEXCOLOR_SPANS;
  for (int i = 0; i < 2 * n; i++) aOld[i] = ps[i];
  p->paNumSpans[y] = 0;
  const int Row = y * p->CacheStride;
  for (int s = 0; s < n; s++) {
    int Start = -1, End = -1;
    for (int x = aOld[2 * s]; x <= aOld[2 * s + 1]; x++) {
      if (Shows(p, Row + x)) {
        continue;
      }
      // Shown items between two differing ones are sent along while there are at most 8 of them.
      // With End = 10, a differing item at 19 leaves 8 between and extends the run; one at 20
      // leaves 9, so the run is stored and a new one starts.
      if (Start >= 0 && x - End - 1 > kWindowPixels) {
        AddSpan(p, y, Start, End);
        Start = -1;
      }
      if (Start < 0) Start = x;
      End = x;
    }
    if (Start >= 0) {
      AddSpan(p, y, Start, End);
    }
  }
}

/* Sends the waiting row spans as rectangles, top down: a span joins the rectangle above it that
 * it overlaps while the joined rectangle costs no more than the two apart. */
void Flush(FLEXCOLOR_CONTEXT *p) {
  // Without spans there is nothing to send, but the bounds are still reset.
  if (p->DirtyY0 > p->DirtyY1 || !p->paSpan) {
    GUIDRV_FlexColor__ClearCacheRect(p);
    return;
  }
  struct Open {
    int a, b, r0, r1;
    long Cost;
  };
  Open aOpen[2 * FLEXCOLOR_SPANS];
  int NumOpen = 0;
  // From here GUIDRV_FlexColor__ClearCacheRect does nothing. A clear made from within a send would
  // otherwise wipe the span counts of rows this loop has yet to read.
  p->Flushing = 1;
  if (p->pShown) {
    for (int r = p->DirtyY0; r <= p->DirtyY1; r++) {
      RefineRow(p, r);
    }
  }
  // The loop runs one row past the last dirty one. That row counts as empty, so no open rectangle
  // grows in it and the remaining ones are sent.
  for (int r = p->DirtyY0; r <= p->DirtyY1 + 1; r++) {
    const int n = r <= p->DirtyY1 ? p->paNumSpans[r] : 0;
    // For the extra row this may point just past the array; it is not read there because n is 0.
    const I16 *ps = p->paSpan + size_t(r) * 2 * FLEXCOLOR_SPANS;
    bool aUsed[2 * FLEXCOLOR_SPANS] = {};
    // New rectangles are held apart until the row is done, so a later span of the same row cannot
    // join one that began in it. A row has at most FLEXCOLOR_SPANS spans, which bounds this array.
    Open aNew[FLEXCOLOR_SPANS];
    int NumNew = 0;
    for (int i = 0; i < n; i++) {
      const int sa = ps[2 * i], sb = ps[2 * i + 1];
      int k = 0;
      for (; k < NumOpen; k++) {
        Open &o = aOpen[k];
        // A rectangle grows by one span per row at most; a second span overlapping it looks for
        // another rectangle or starts its own.
        if (aUsed[k] || sb < o.a || sa > o.b) continue;
        const int ma = sa < o.a ? sa : o.a, mb = sb > o.b ? sb : o.b;
        // The joined cost is one window plus the widened area including the new row. A rectangle
        // 10 to 19 of one row costs 8 + 10 = 18. Span 12 to 23 below it gives 8 + 14 * 2 = 36
        // against 18 + 8 + 12 = 38, so it joins; span 18 to 29 gives 8 + 20 * 2 = 48 against 38
        // and stays apart.
        const long Merged = kWindowPixels + long(mb - ma + 1) * (o.r1 - o.r0 + 2);
        if (Merged <= o.Cost + kWindowPixels + (sb - sa + 1)) {
          o.a = ma;
          o.b = mb;
          o.r1 = r;
          o.Cost = Merged;
          aUsed[k] = true;
          break;
        }
      }
      // The search ran to the end without a join, so the span starts a rectangle of its own.
      if (k == NumOpen) {
        aNew[NumNew++] = Open{sa, sb, r, r, long(kWindowPixels + (sb - sa + 1))};
      }
    }
    /* Rectangles that did not grow in this row are complete. */
    int Keep = 0;
    // Rectangles that grew are packed to the front in place; Keep never passes k, so no entry is
    // overwritten before it is looked at.
    for (int k = 0; k < NumOpen; k++) {
      if (aUsed[k]) {
        aOpen[Keep++] = aOpen[k];
      } else {
        SendNow(p, aOpen[k].a, aOpen[k].r0, aOpen[k].b, aOpen[k].r1);
      }
    }
    NumOpen = Keep;
    for (int k = 0; k < NumNew; k++) {
      if (NumOpen == 2 * FLEXCOLOR_SPANS) {
        SendNow(p, aOpen[0].a, aOpen[0].r0, aOpen[0].b, aOpen[0].r1);
        for (int j = 1; j < NumOpen; j++) aOpen[j - 1] = aOpen[j];
        NumOpen--;
      }
      aOpen[NumOpen++] = aNew[k];
    }
  }
  // The flag must drop before the clear, which would otherwise return early and leave the sent
  // spans waiting.
  p->Flushing = 0;
  GUIDRV_FlexColor__ClearCacheRect(p);
}

/* Adds the span [x0, x1] to row y: joined with spans it overlaps or nearly touches; when the row
 * is full, the two spans closest together are joined. */
void AddSpan(FLEXCOLOR_CONTEXT *p, int y, int x0, int x1) {
  // Up to two untouched items between spans are bridged. A stored span 0 to 4 joins a new one 7 to
  // 9 (5 and 6 lie between) but not one 8 to 9. Sending the bridged items is harmless because the
  // cache holds their current values.
  const int kGap = 2;
  I16 *ps = p->paSpan + size_t(y) * 2 * FLEXCOLOR_SPANS;
  int n = p->paNumSpans[y];
  /* Join every span within reach, then insert in order. */
  int i = 0;
  // After a join the following span has moved into slot i, so i stays. The widened bounds are used
  // for the remaining tests, so one new span can absorb several stored ones.
  while (i < n) {
    if (ps[2 * i] - kGap - 1 <= x1 && x0 <= ps[2 * i + 1] + kGap + 1) {
      if (ps[2 * i] < x0) x0 = ps[2 * i];
      if (ps[2 * i + 1] > x1) x1 = ps[2 * i + 1];
      for (int j = i + 1; j < n; j++) {
        ps[2 * j - 2] = ps[2 * j];
        ps[2 * j - 1] = ps[2 * j + 1];
      }
      n--;
    } else {
      i++;
    }
  }
  // The pair with the smallest gap is joined because that adds the fewest unneeded items to the
  // transfer; on equal gaps the leftmost pair wins. This frees one slot for the new span.
  if (n == FLEXCOLOR_SPANS) {
    int Best = 0;
    for (int j = 1; j + 1 < n; j++) {
      if (ps[2 * j + 2] - ps[2 * j + 1] < ps[2 * Best + 2] - ps[2 * Best + 1]) Best = j;
    }
    ps[2 * Best + 1] = ps[2 * Best + 3];
    for (int j = Best + 1; j + 1 < n; j++) {
      ps[2 * j] = ps[2 * j + 2];
      ps[2 * j + 1] = ps[2 * j + 3];
    }
    n--;
  }
  int k = n;
  // Spans that start to the right of x0 move up one slot, which keeps the row ordered by start.
  while (k > 0 && ps[2 * k - 2] > x0) {
    ps[2 * k] = ps[2 * k - 2];
    ps[2 * k + 1] = ps[2 * k - 1];
    k--;
  }
  ps[2 * k] = I16(x0);
  ps[2 * k + 1] = I16(x1);
  p->paNumSpans[y] = U8(n + 1);
}

/* ---- Device table ---- */

void DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int BitsPerPixel,
                int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__GetReady(pDevice);
  if (!p || !p->pfDrawBitmap || !pData || xSize <= 0 || ySize <= 0) {
    return;
  }
  switch (BitsPerPixel) {
  case 1: case 2: case 4: case 8: case 16: case 32: break;
  default: return;
  }
  /* Clip to the drawable area: whole source lines at the top and bottom, pixels at the sides. */
  const int PixPerByte = BitsPerPixel < 8 ? 8 / BitsPerPixel : 1;
  // Diff counts source pixels to pass over, so the first drawn pixel lies at x0 + Diff, and xSize
  // counts drawn pixels only.
  int xl = x0 + Diff, xr = x0 + Diff + xSize - 1, yt = y0, yb = y0 + ySize - 1;
  if (!GUIDRV_FlexColor__Clip(p, &xl, &yt, &xr, &yb)) {
    return;
  }
  pData += (size_t)(yt - y0) * BytesPerLine;
  // Example with 1 bit per pixel, x0 = -10 and Diff = 3: the first pixel is at -7 and is clipped
  // to 0, so Skip = 3 + 7 = 10. The data pointer advances one byte and NewDiff is 2.
  const int Skip = Diff + (xl - (x0 + Diff)); /* source pixels before the first drawn one */
  pData += (size_t)(Skip / PixPerByte) * (BitsPerPixel < 8 ? 1 : BitsPerPixel / 8);
  const int NewDiff = Skip % PixPerByte;
  // The slot expects the same convention as this function, so x is moved left by NewDiff to make x
  // + NewDiff land on xl. NewDiff is 0 from 8 bits per pixel up.
  p->pfDrawBitmap(pDevice, xl - NewDiff, yt, xr - xl + 1, yb - yt + 1, BitsPerPixel, BytesPerLine,
                  pData, NewDiff, pTrans);
}

// Reversed corners draw nothing, as the clip reports them as empty.
void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__GetReady(pDevice);
  if (p && p->pfFillRect && GUIDRV_FlexColor__Clip(p, &x0, &y0, &x1, &y1)) {
    p->pfFillRect(pDevice, x0, y0, x1, y1);
  }
}

// Lines go through the device's own table instead of calling FillRect directly, so they follow
// whatever fill that table holds.
void DrawHLine(DEVICE *pDevice, int x0, int y, int x1) {
  pDevice->pDeviceApi->pfFillRect(pDevice, x0, y, x1, y);
}

void DrawVLine(DEVICE *pDevice, int x, int y0, int y1) {
  pDevice->pDeviceApi->pfFillRect(pDevice, x, y0, x, y1);
}

// The point is clipped as a rectangle of one pixel. For x = -3 the left edge is raised to 0 while
// the right edge stays -3, so the result is empty.
bool Inside(FLEXCOLOR_CONTEXT *p, int x, int y) {
  int x1 = x, y1 = y;
  return GUIDRV_FlexColor__Clip(p, &x, &y, &x1, &y1) != 0;
}

// 0 is returned for a point outside or a device that is not ready, and cannot be told from a pixel
// of index 0.
LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__GetReady(pDevice);
  if (!p || !p->pfGetPixelIndex || !Inside(p, x, y)) {
    return 0;
  }
  return p->pfGetPixelIndex(pDevice, x, y);
}

void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__GetReady(pDevice);
  if (p && p->pfSetPixelIndex && Inside(p, x, y)) {
    p->pfSetPixelIndex(pDevice, x, y, Index & p->IndexMask);
  }
}

// Inverts the index bits within the mask: with mask 0xFFFF, 0x1234 becomes 0xEDCB, and a second
// call brings it back.
void XorPixel(DEVICE *pDevice, int x, int y) {
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  pApi->pfSetPixelIndex(pDevice, x, y, pApi->pfGetPixelIndex(pDevice, x, y) ^ GUI__GetIndexMask(pDevice));
}

void SetOrg(DEVICE *pDevice, int x, int y) {
  SETORG_INFO Info = {x, y};
  LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_SETORG, &Info);
}

// The virtual size grows with the visible one but is not reduced here. Buffers follow a new size
// only when Init runs again.
void SetSize(DEVICE *pDevice, int xSize, int ySize) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
  if (p && xSize > 0 && ySize > 0) {
    p->xSize = xSize;
    p->ySize = ySize;
    if (p->vxSize < xSize) p->vxSize = xSize;
    if (p->vySize < ySize) p->vySize = ySize;
  }
}

void SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
  if (p && vxSize > 0 && vySize > 0) {
    p->vxSize = vxSize;
    p->vySize = vySize;
  }
}

/* Allocates the line buffer and, for a cached mode, the cache by the virtual size (cleared);
 * lets the application initialise the controller and sets its orientation. 1 on failure. */
int Init(DEVICE *pDevice) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
  if (!p) {
    return 1;
  }
  // Init may run again with other sizes or another mode, so old buffers go first; until
  // IsInitialised is set below, the device counts as not ready.
  FreeBuffers(p);
  // SetVSize accepts a size below the visible one; it is raised here so that the cache covers the
  // whole visible area.
  if (p->vxSize < p->xSize) p->vxSize = p->xSize;
  if (p->vySize < p->ySize) p->vySize = p->ySize;
  if (p->vxSize <= 0 || p->vySize <= 0 || !p->IndexSize || !BusReady(p)) {
    return 1;
  }
  /* Coordinates travel as signed 16-bit values (rectangles, the cache's spans). */
  if (!GUI__SizesFit(p->xSize, p->ySize, p->vxSize, p->vySize)) {
    return 1;
  }
  // The longer side with 4 bytes per item holds a row or a column at either item size; 240 by 320
  // needs 320 * 4 = 1280 bytes.
  const int Line = p->vxSize > p->vySize ? p->vxSize : p->vySize;
  const GUI_ALLOC_DATATYPE LineBytes = GUI__BlockBytes(Line, 4);
  p->pLineBuffer = LineBytes ? GUI_ALLOC_GetFixedBlock(LineBytes) : nullptr;
  if (!p->pLineBuffer) {
    return 1;
  }
  if (p->UseCache) {
    const GUI_ALLOC_DATATYPE SpanBytes = GUI__BlockBytes(p->vySize, 2 * FLEXCOLOR_SPANS, sizeof(I16));
    p->paSpan = SpanBytes ? (I16 *)GUI_ALLOC_GetFixedBlock(SpanBytes) : nullptr;
    p->paNumSpans = p->paSpan ? (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(p->vySize)) : nullptr;
    if (!p->paNumSpans) {
      FreeBuffers(p);
      return 1;
    }
    GUI__pfMemset(p->paNumSpans, 0, size_t(p->vySize));
  }
  if (p->UseCache) {
    const GUI_ALLOC_DATATYPE NumBytes = GUI__BlockBytes(p->vxSize, p->vySize, p->IndexSize / 8);
    // One bit per item, rounded up to whole bytes: 240 * 320 items take 9600. The product is
    // formed in 64 bits so it cannot overflow before GUI__BlockBytes sees it.
    const GUI_ALLOC_DATATYPE KnownBytes = GUI__BlockBytes((p->vxSize * (long long)p->vySize + 7) / 8);
    p->pCache = NumBytes ? GUI_ALLOC_GetFixedBlock(NumBytes) : nullptr;
    p->pShown = p->pCache ? GUI_ALLOC_GetFixedBlock(NumBytes) : nullptr;
    p->paKnown = (p->pShown && KnownBytes) ? (U8 *)GUI_ALLOC_GetFixedBlock(KnownBytes) : nullptr;
    // Each of the three allocations is tried only if the one before succeeded, so testing the last
    // covers them all.
    if (!p->paKnown) {
      FreeBuffers(p);
      return 1;
    }
    GUI__pfMemset(p->pCache, 0, NumBytes);
    GUI__pfMemset(p->pShown, 0, NumBytes);
    GUI__pfMemset(p->paKnown, 0, KnownBytes); /* the display's content is not known yet */
  }
  p->CacheStride = p->vxSize;
  p->CachePos = 0;
  p->Flushing = 0;
  EmptyDirty(p);
  // A 32-bit value must not be shifted by 32, hence the separate case for full depth; 16 bits give
  // 0xFFFF.
  LCD_PIXELINDEX Mask = p->BitsPerPixel >= 32 ? 0xFFFFFFFFu : ((1u << p->BitsPerPixel) - 1);
  p->IndexMask = GUI__GetIndexMask(pDevice) & Mask;
  if (p->pfSetInterface) {
    p->pfSetInterface(p, p->InterfaceWidth);
  }
  // Set before the application's callback, so that device functions used during CMD_INIT get past
  // GUIDRV_FlexColor__GetReady.
  p->IsInitialised = 1;
  int r = LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
  // The orientation goes out after CMD_INIT, once the application has set up the controller, and
  // only when the function set and mode supplied the means to write registers.
  if (p->pfSetOrientation && p->pfSetReg && p->pfWritePara) {
    p->pfSetOrientation(p);
  }
  return r;
}

// The configuration, bus table and slots go with the context. A later GUIDRV_FlexColor__InitOnce
// starts from a cleared one, so they must all be set again.
void Exit(DEVICE *pDevice) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  if (p) {
    FreeBuffers(p);
    GUI_ALLOC_FreeFixedBlock(p);
    pDevice->pDriverContext = nullptr;
  }
}

int ControlCache(DEVICE *pDevice, int Cmd) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  return (p && p->pfControlCache) ? p->pfControlCache(pDevice, Cmd) : 0;
}

void Refresh(DEVICE *pDevice) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  if (p && p->pfRefresh) {
    p->pfRefresh(pDevice);
  }
}

/* FUNC_READRECT: (device, x0, y0, x1, y1, buffer of IndexSize-bit items). */
void ReadRect(DEVICE *pDevice, int x0, int y0, int x1, int y1, void *pBuffer) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__GetReady(pDevice);
  if (p && p->pfReadRect && pBuffer && x0 <= x1 && y0 <= y1) {
    // A rectangle that reaches outside is refused as a whole and the buffer left untouched,
    // because clipping it would change the row length the caller expects.
    int cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    if (GUIDRV_FlexColor__Clip(p, &cx0, &cy0, &cx1, &cy1) && cx0 == x0 && cy0 == y0 && cx1 == x1 && cy1 == y1) {
      p->pfReadRect(p, x0, y0, x1, y1, pBuffer);
    }
  }
}

// Cache control and refresh are reported only once the pixel mode has filled their slots, so a
// caller should ask after the mode is set.
GUI_DEVFUNC GetDevFunc(DEVICE **ppDevice, int Index) {
  FLEXCOLOR_CONTEXT *p = Ctx(*ppDevice);
  switch (Index) {
  case FUNC_SETSIZE: return (GUI_DEVFUNC)SetSize;
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)SetVSize;
  case FUNC_INIT: return (GUI_DEVFUNC)Init;
  case FUNC_EXIT: return (GUI_DEVFUNC)Exit;
  case FUNC_READRECT: return (GUI_DEVFUNC)ReadRect;
  case FUNC_CONTROLCACHE: return (p && p->pfControlCache) ? (GUI_DEVFUNC)ControlCache : nullptr;
  case FUNC_REFRESH: return (p && p->pfRefresh) ? (GUI_DEVFUNC)Refresh : nullptr;
  }
  return nullptr;
}

I32 GetDevProp(DEVICE *pDevice, int Index) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  if (!p) {
    return -1;
  }
  switch (Index) {
  case PROP_XSIZE: return p->xSize;
  case PROP_YSIZE: return p->ySize;
  case PROP_VXSIZE: return p->vxSize;
  case PROP_VYSIZE: return p->vySize;
  case PROP_BITSPERPIXEL: return p->BitsPerPixel;
  // Capped at 24 bits, which gives 16777216 and keeps the shift and the signed result in range.
  case PROP_NUMCOLORS: return p->BitsPerPixel ? (I32)(1u << (p->BitsPerPixel > 24 ? 24 : p->BitsPerPixel)) : -1;
  case PROP_CODE10:
  case PROP_CODE11: return 1;
  case PROP_MIRROR_X: return (p->Orientation & ORIENT_MIRROR_X) ? 1 : 0;
  case PROP_MIRROR_Y: return (p->Orientation & ORIENT_MIRROR_Y) ? 1 : 0;
  case PROP_SWAP_XY: return (p->Orientation & ORIENT_SWAP_XY) ? 1 : 0;
  }
  return -1;
}

void *GetDevData(DEVICE *pDevice, int Index) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  return (p && Index == DATA_MEMDEV) ? (void *)p->pMemdev : nullptr;
}

// The rectangle covers the virtual size; without a context it is 0 to -1, thus empty.
void GetRect(DEVICE *pDevice, RECT16 *pRect) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  pRect->x0 = 0;
  pRect->y0 = 0;
  pRect->x1 = I16(p ? p->vxSize - 1 : -1);
  pRect->y1 = I16(p ? p->vySize - 1 : -1);
}

}  // namespace

extern "C" {

// The entries are positional and must stay in the field order of DEVICE_API.
const DEVICE_API GUIDRV_FlexColor_API = {
  0, DrawBitmap, DrawHLine, DrawVLine, FillRect, GetPixelIndex, SetPixelIndex, XorPixel,
  SetOrg, GetDevFunc, GetDevProp, GetDevData, GetRect,
};

FLEXCOLOR_CONTEXT *GUIDRV_FlexColor__InitOnce(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    FLEXCOLOR_CONTEXT *p = (FLEXCOLOR_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(FLEXCOLOR_CONTEXT));
    if (!p) {
      return nullptr;
    }
    // Zeroed slots are how the core recognises what is not configured yet; only the dummy read
    // count and the dirty bounds need other starting values.
    GUI__pfMemset(p, 0, sizeof(*p));
    p->NumDummyReads = 1;
    EmptyDirty(p);
    pDevice->pDriverContext = p;
  }
  return Ctx(pDevice);
}

void GUIDRV_FlexColor_Config(DEVICE *pDevice, const CONFIG_FLEXCOLOR *pConfig) {
  // A negative offset rejects the whole configuration, and nothing of it is stored.
  if (!pConfig || pConfig->FirstSEG < 0 || pConfig->FirstCOM < 0) {
    return;
  }
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
  if (!p) {
    return;
  }
  p->Orientation = pConfig->Orientation & 7;
  p->XOffset = pConfig->FirstSEG;
  p->YOffset = pConfig->FirstCOM;
  // A negative count keeps the present value, which is 1 in a new context; 12 would be stored as
  // 8.
  if (pConfig->NumDummyReads >= 0) {
    p->NumDummyReads = pConfig->NumDummyReads > 8 ? 8 : pConfig->NumDummyReads;
  }
  p->RegEntryMode = pConfig->RegEntryMode;
}

void GUIDRV_FlexColor_SetBus(DEVICE *pDevice, const PORT_API *pPort) {
  FLEXCOLOR_CONTEXT *p = pPort ? GUIDRV_FlexColor__InitOnce(pDevice) : nullptr;
  if (p) {
    p->Port = *pPort;
    // The new table replaces one that was already exchanged, so the exchange is repeated on the
    // copy. The caller's table is not altered.
    if (p->PortSwapped) {
      SwapPort(&p->Port);
    }
  }
}

FLEXCOLOR_CONTEXT *GUIDRV_FlexColor__GetReady(DEVICE *pDevice) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  // This covers the slots shared by drawing operations; callers still test the particular mode
  // slot they are about to use.
  if (!p || !p->IsInitialised || !p->pfSetWindow || !p->pfSetReg || !p->pfWriteData ||
      !p->pfWriteDataM || !p->pLineBuffer) {
    return nullptr;
  }
  if (p->UseCache && !p->pCache) {
    return nullptr;
  }
  return p;
}

// Edges are inclusive and the limit is the virtual size. With a width of 240, -5 to 300 becomes 0
// to 239, while 250 to 260 becomes 250 to 239 and returns 0. The coordinates are changed even
// then.
int GUIDRV_FlexColor__Clip(const FLEXCOLOR_CONTEXT *p, int *px0, int *py0, int *px1, int *py1) {
  if (*px0 < 0) *px0 = 0;
  if (*py0 < 0) *py0 = 0;
  if (*px1 > p->vxSize - 1) *px1 = p->vxSize - 1;
  if (*py1 > p->vySize - 1) *py1 = p->vySize - 1;
  return *px0 <= *px1 && *py0 <= *py1;
}

// The swap is applied first and the mirror then acts on the physical axis, whose length is ySize
// when swapped. With 320 by 240 and orientation 5 (swap and mirror X), pixel (10, 20) gets column
// 239 - 20 = 219. XOffset is not included.
int GUIDRV_FlexColor__GetPhysCol(const FLEXCOLOR_CONTEXT *p, int x, int y) {
  const bool Swap = (p->Orientation & ORIENT_SWAP_XY) != 0;
  int c = Swap ? y : x;
  if (p->Orientation & ORIENT_MIRROR_X) {
    c = (Swap ? p->ySize : p->xSize) - 1 - c;
  }
  return c;
}

// The counterpart for rows: at 320 by 240 with swap and mirror Y, pixel (10, 20) gets row 319 - 10
// = 309.
int GUIDRV_FlexColor__GetPhysRow(const FLEXCOLOR_CONTEXT *p, int x, int y) {
  const bool Swap = (p->Orientation & ORIENT_SWAP_XY) != 0;
  int r = Swap ? x : y;
  if (p->Orientation & ORIENT_MIRROR_Y) {
    r = (Swap ? p->xSize : p->ySize) - 1 - r;
  }
  return r;
}

LCD_PIXELINDEX GUIDRV_FlexColor__GetPixelIndexCache(DEVICE *pDevice, int x, int y) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  p->CachePos = y * p->CacheStride + x;
  return p->pfReadData(p);
}

void GUIDRV_FlexColor__SetPixelIndexCache(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  const int i = y * p->CacheStride + x;
  p->CachePos = i;
  // While locked, an unchanged value adds no span. Unlocked, equality with the cache is not
  // enough: the item must also be known to be on the display, or it is sent.
  if (p->pfReadData(p) == Index && (p->CacheLocked || Shows(p, i))) {
    return; /* unchanged; unlocked, the display shows it already */
  }
  if (!p->CacheLocked) {
    p->pfSetWindow(p, x, y, x, y);
  }
  // The position is set again because the read or the window call may have moved it.
  p->CachePos = i;
  p->pfWriteData(p, Index);
  if (p->CacheLocked) {
    GUIDRV_FlexColor__AddCacheRect(p, x, y, x, y);
  } else {
    MarkShown(p, x, x, y);
  }
}

LCD_PIXELINDEX GUIDRV_FlexColor__GetPixelIndexNoCache(DEVICE *pDevice, int x, int y) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  // Items of 16 bits use the 8-bit reader on an 8-bit bus and the 16-bit reader on other widths;
  // 32-bit items use the remaining one. A missing reader gives 0.
  LCD_PIXELINDEX (*pf)(FLEXCOLOR_CONTEXT *, int, int) =
    p->IndexSize == 16 ? (p->InterfaceWidth == 8 ? p->pfReadPixel16_B8 : p->pfReadPixel16_B16)
                       : p->pfReadPixel18;
  return pf ? pf(p, x, y) & p->IndexMask : 0;
}

void GUIDRV_FlexColor__SetPixelIndexNoCache(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  FLEXCOLOR_CONTEXT *p = Ctx(pDevice);
  p->pfSetWindow(p, x, y, x, y);
  p->pfWriteData(p, Index);
}

void GUIDRV_FlexColor__SetCacheRect(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  p->RectX0 = x0;
  p->RectY0 = y0;
  p->RectX1 = x1;
  p->RectY1 = y1;
  p->CachePos = y0 * p->CacheStride + x0;
}

// Rows index the span arrays directly, so callers must pass a rectangle already clipped to the
// virtual size. The bounds tell Flush which rows to visit, the spans which items.
void GUIDRV_FlexColor__AddCacheRect(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (!p->paSpan || x0 > x1 || y0 > y1) {
    return;
  }
  if (x0 < p->DirtyX0) p->DirtyX0 = x0;
  if (y0 < p->DirtyY0) p->DirtyY0 = y0;
  if (x1 > p->DirtyX1) p->DirtyX1 = x1;
  if (y1 > p->DirtyY1) p->DirtyY1 = y1;
  for (int y = y0; y <= y1; y++) {
    AddSpan(p, y, x0, x1);
  }
}

void GUIDRV_FlexColor__ClearCacheRect(FLEXCOLOR_CONTEXT *p) {
  if (p->Flushing) {
    return; /* the flush clears when it is done */
  }
  // Zeroing the counts is enough, as span coordinates beyond a count are not read. This must
  // precede EmptyDirty, which discards the row bounds used here.
  if (p->paNumSpans && p->DirtyY0 <= p->DirtyY1) {
    GUI__pfMemset(p->paNumSpans + p->DirtyY0, 0, size_t(p->DirtyY1 - p->DirtyY0 + 1));
  }
  EmptyDirty(p);
}

void GUIDRV_FlexColor__SendDirty(FLEXCOLOR_CONTEXT *p) {
  if (!p->CacheLocked) {
    Flush(p);
  }
}

// Without a 16-bit cache there is nothing to compare with, so the answer is 1, as for a changed
// rectangle.
int GUIDRV_FlexColor__FillShown16(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, U16 v) {
  if (!p->pCache || p->IndexSize != 16) {
    return 1;
  }
  int Changed = 0;
  for (int y = y0; y <= y1 && !Changed; y++) {
    const U16 *pc = (const U16 *)p->pCache + y * p->CacheStride;
    for (int x = x0; x <= x1; x++) {
      if (pc[x] != v || !Shows(p, y * p->CacheStride + x)) {
        Changed = 1;
        break;
      }
    }
  }
  // One differing item is enough to record the whole rectangle, since the controller's fill covers
  // all of it.
  if (Changed) {
    for (int y = y0; y <= y1; y++) {
      GUI__memset16((U16 *)p->pCache + y * p->CacheStride + x0, v, x1 - x0 + 1);
      MarkShown(p, x0, x1, y);
    }
  }
  return Changed;
}

void GUIDRV_FlexColor__SetSubRect(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (!p->UseCache) {
    p->pfSetWindow(p, x0, y0, x1, y1);
  }
  GUIDRV_FlexColor__SetCacheRect(p, x0, y0, x1, y1);
}

void GUIDRV_FlexColor__ManageRect(FLEXCOLOR_CONTEXT *p, int OnOff) {
  (void)p;
  (void)OnOff; /* windows are set per span; nothing stays open across lines */
}

int GUIDRV_FlexColor__ControlCache(DEVICE *pDevice, int Cmd) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__GetReady(pDevice);
  if (!p || !p->pfSendCacheRect) {
    return 1;
  }
  switch (Cmd) {
  case CACHE_LOCK:
    // The lock is a flag and not a count, so a single unlock ends several locks.
    p->CacheLocked = 1;
    return 0;
  case CACHE_UNLOCK:
    p->CacheLocked = 0;
    Flush(p);
    return 0;
  // An explicit flush sends what has collected even while locked; later drawing is deferred again.
  case CACHE_FLUSH:
    Flush(p);
    return 0;
  }
  return 1;
}

void GUIDRV_FlexColor__Refresh(DEVICE *pDevice) {
  FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__GetReady(pDevice);
  if (p && p->pfSendCacheRect) {
    // The whole cache is sent without asking what the display shows, which also restores a display
    // whose content was lost. Waiting spans are covered by this, so they are dropped.
    SendNow(p, 0, 0, p->vxSize - 1, p->vySize - 1);
    GUIDRV_FlexColor__ClearCacheRect(p);
  }
}

}  // extern "C"
