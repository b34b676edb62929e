/*
 * GUIDRV_FlexColor_Format.h: the pixel modes of the command-driven colour family, written once
 * for every bus (bytes, 16-bit items, 32-bit items, three bytes per pixel) with or without
 * cache. Each mode source instantiates Mode<> and defines its GUIDRV_FlexColor_SetMode*.
 *
 * Cached modes keep every logical pixel in the core's cache (16- or 32-bit items; the byte bus
 * stores them high byte first so that a cache row goes out as it is) and never read the
 * controller: an operation writes the cache, notes per row the span of items whose value it
 * changed, and then has the core send those spans (one window set-up and one block per row of
 * each rectangle the core forms from them; nothing when nothing changed), or, while the cache
 * is locked, leaves them for the next flush.
 * Uncached modes stream to the controller and read it back for XOR.
 * The core has clipped every rectangle and bitmap to the drawable area before a mode sees it.
 */
#ifndef GUIDRV_FLEXCOLOR_FORMAT_H
#define GUIDRV_FLEXCOLOR_FORMAT_H

#include "../GUIDRV_BitmapPixel.h"
#include "GUIDRV_FlexColor.h"

namespace flexcolor {

/* Internal linkage: each module keeps only what its tables use, and nothing of the template is
 * exported. */
namespace {

enum class Bus { B8, B16, B18, B8x3 };

template <bool WIDE> struct ItemOf { typedef U16 Type; };
template <> struct ItemOf<true> { typedef U32 Type; };

template <Bus BUS, bool CACHED>
struct Mode {
  static constexpr bool kWide = BUS == Bus::B18 || BUS == Bus::B8x3;
  typedef typename ItemOf<kWide>::Type Item;
  static constexpr int kIndexBits = BUS == Bus::B8x3 ? 24 : (BUS == Bus::B18 ? 18 : 16);
  static constexpr int kStorageBits = kWide ? 32 : 16;
  static constexpr int kInterface = BUS == Bus::B16 ? 16 : (BUS == Bus::B18 ? 18 : 8);
  static constexpr bool kSwap = BUS == Bus::B8 && CACHED;
  static constexpr int kBlock = 250; /* pixels per staging block of the three-byte bus */

  static FLEXCOLOR_CONTEXT *_Ctx(DEVICE *pDevice) { return (FLEXCOLOR_CONTEXT *)pDevice->pDriverContext; }

  static Item _Store(LCD_PIXELINDEX i) {
    if (kSwap) {
      return Item(((i & 0xFF) << 8) | ((i >> 8) & 0xFF));
    }
    return Item(i);
  }
  static LCD_PIXELINDEX _Load(Item v) { return kSwap ? LCD_PIXELINDEX(_Store(v)) : LCD_PIXELINDEX(v); }
  static Item *_Cache(FLEXCOLOR_CONTEXT *p) { return (Item *)p->pCache; }
  static Item *_Line(FLEXCOLOR_CONTEXT *p) { return (Item *)p->pLineBuffer; }

  /* ---- Change tracking (cached modes): changed spans wait in the core's row spans ---- */
  static void _ResetChanged(FLEXCOLOR_CONTEXT *p) { (void)p; }
  static void _Changed(FLEXCOLOR_CONTEXT *p, int xa, int xb, int y) {
    GUIDRV_FlexColor__AddCacheRect(p, xa, y, xb, y);
  }
  /* Sends what the operation changed (kept for the flush while the cache is locked). */
  static void _SendChanged(FLEXCOLOR_CONTEXT *p) { GUIDRV_FlexColor__SendDirty(p); }
  /* Stores a row segment of new items at (x, y), noting each run of items that changed. */
  static void _StoreRow(FLEXCOLOR_CONTEXT *p, int x, int y, const Item *pNew, int n) {
    Item *pDest = _Cache(p) + y * p->CacheStride + x;
    int i = 0;
    while (i < n) {
      if (pDest[i] == pNew[i]) {
        i++;
        continue;
      }
      const int a = i;
      while (i < n && pDest[i] != pNew[i]) {
        pDest[i] = pNew[i];
        i++;
      }
      _Changed(p, x + a, x + i - 1, y);
    }
  }

  /* Fills a row segment with one item, noting each run of items that changed. */
  static void _FillRow(FLEXCOLOR_CONTEXT *p, int x, int y, Item v, int n) {
    Item *pDest = _Cache(p) + y * p->CacheStride + x;
    int i = 0;
    while (i < n) {
      if (pDest[i] == v) {
        i++;
        continue;
      }
      const int a = i;
      while (i < n && pDest[i] != v) i++;
      if (kStorageBits == 16) {
        GUI__memset16((U16 *)pDest + a, U16(v), i - a);
      } else {
        for (int k = a; k < i; k++) pDest[k] = v;
      }
      _Changed(p, x + a, x + i - 1, y);
    }
  }

  /* ---- Bus ---- */
  static void _SendThree(FLEXCOLOR_CONTEXT *p, const Item *pItem, int n) {
    while (n > 0) {
      const int Num = n < kBlock ? n : kBlock;
      U8 *pb = p->aStaging;
      for (int i = 0; i < Num; i++) {
        const U32 v = pItem[i];
        *pb++ = U8(v >> 16);
        *pb++ = U8(v >> 8);
        *pb++ = U8(v);
      }
      p->Port.pfWriteM8_A1(p->aStaging, 3 * Num);
      pItem += Num;
      n -= Num;
    }
  }

  /* n items as they are stored (cache or line buffer) to the controller. */
  static void _SendItems(FLEXCOLOR_CONTEXT *p, const Item *pItem, int n) {
    switch (BUS) {
    case Bus::B8:
      if (kSwap) {
        p->Port.pfWriteM8_A1((U8 *)const_cast<Item *>(pItem), 2 * n);
      } else {
        for (int i = 0; i < n; i++) {
          p->aTransfer[0] = U8(pItem[i] >> 8);
          p->aTransfer[1] = U8(pItem[i]);
          p->Port.pfWriteM8_A1(p->aTransfer, 2);
        }
      }
      break;
    case Bus::B16: p->Port.pfWriteM16_A1((U16 *)const_cast<Item *>(pItem), n); break;
    case Bus::B18: p->Port.pfWriteM32_A1((U32 *)const_cast<Item *>(pItem), n); break;
    case Bus::B8x3: _SendThree(p, pItem, n); break;
    }
  }

  /* ---- Slots ---- */
  static LCD_PIXELINDEX ReadData(FLEXCOLOR_CONTEXT *p) { return _Load(_Cache(p)[p->CachePos]); }

  static void WriteData(FLEXCOLOR_CONTEXT *p, LCD_PIXELINDEX Index) {
    if (CACHED) {
      _Cache(p)[p->CachePos] = _Store(Index);
      if (p->CacheLocked) {
        return;
      }
    }
    switch (BUS) {
    case Bus::B8:
      p->aTransfer[0] = U8(Index >> 8);
      p->aTransfer[1] = U8(Index);
      p->Port.pfWriteM8_A1(p->aTransfer, 2);
      break;
    case Bus::B16: p->Port.pfWrite16_A1(U16(Index)); break;
    case Bus::B18: p->Port.pfWrite32_A1(U32(Index)); break;
    case Bus::B8x3:
      p->aTransfer[0] = U8(Index >> 16);
      p->aTransfer[1] = U8(Index >> 8);
      p->aTransfer[2] = U8(Index);
      p->Port.pfWriteM8_A1(p->aTransfer, 3);
      break;
    }
  }

  /* Items in native order (not exchanged): cached, into the cache at the current position (then
   * one line further); uncached, to the controller. */
  static void WriteDataM(FLEXCOLOR_CONTEXT *p, const void *pData, int n) {
    const Item *pItem = (const Item *)pData;
    if (CACHED) {
      const int y = p->CachePos / p->CacheStride, x = p->CachePos % p->CacheStride;
      if (kSwap) {
        Item *pStored = _Line(p) + p->vxSize; /* second half of the line buffer */
        for (int i = 0; i < n; i++) pStored[i] = _Store(pItem[i]);
        _StoreRow(p, x, y, pStored, n);
      } else {
        _StoreRow(p, x, y, pItem, n);
      }
      p->CachePos += p->CacheStride;
    } else {
      _SendItems(p, pItem, n);
    }
  }

  static void SendCacheRect(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1) {
    if (p->CacheLocked) {
      GUIDRV_FlexColor__AddCacheRect(p, x0, y0, x1, y1);
      return;
    }
    for (int y = y0; y <= y1; y++) {
      _SendItems(p, _Cache(p) + y * p->CacheStride + x0, x1 - x0 + 1);
    }
    if (BUS == Bus::B8) {
      GUIDRV_FlexColor__ClearCacheRect(p);
    }
  }

  static void ReadRectCache(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
    Item *pDest = (Item *)pBuffer;
    for (int y = y0; y <= y1; y++) {
      const Item *pSrc = _Cache(p) + y * p->CacheStride + x0;
      for (int x = x0; x <= x1; x++) {
        *pDest++ = Item(_Load(*pSrc++));
      }
    }
  }

  /* Uncached: the function set's rectangle reader for the bus, else pixel by pixel. */
  static void ReadRectNoCache(FLEXCOLOR_CONTEXT *p, int x0, int y0, int x1, int y1, void *pBuffer) {
    void (*pf)(FLEXCOLOR_CONTEXT *, int, int, int, int, void *) =
      kStorageBits == 16 ? (kInterface == 8 ? p->pfReadRect16_B8 : p->pfReadRect16_B16) : p->pfReadRect18;
    if (pf) {
      pf(p, x0, y0, x1, y1, pBuffer);
      return;
    }
    LCD_PIXELINDEX (*pfPixel)(FLEXCOLOR_CONTEXT *, int, int) =
      kStorageBits == 16 ? (kInterface == 8 ? p->pfReadPixel16_B8 : p->pfReadPixel16_B16) : p->pfReadPixel18;
    Item *pDest = (Item *)pBuffer;
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        *pDest++ = Item(pfPixel ? pfPixel(p, x, y) : 0);
      }
    }
  }

  /* Uncached: one row of the controller into the line buffer. */
  static void _ReadRow(DEVICE *pDevice, FLEXCOLOR_CONTEXT *p, int x0, int x1, int y) {
    (void)pDevice;
    p->pfReadRect(p, x0, y, x1, y, _Line(p));
  }

  static void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
    FLEXCOLOR_CONTEXT *p = _Ctx(pDevice);
    const bool Xor = (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR) != 0;
    const LCD_PIXELINDEX Color = *GUI_pContext->LCD_pColorIndex & p->IndexMask;
    const int n = x1 - x0 + 1;
    if (CACHED) {
      const Item v = Xor ? _Store(p->IndexMask) : _Store(Color);
      _ResetChanged(p);
      for (int y = y0; y <= y1; y++) {
        Item *pItem = _Cache(p) + y * p->CacheStride + x0;
        if (Xor) {
          if (!v) break;
          for (int i = 0; i < n; i++) pItem[i] ^= v;
          _Changed(p, x0, x1, y);
          continue;
        }
        _FillRow(p, x0, y, v, n);
      }
      _SendChanged(p);
      return;
    }
    Item *pLine = _Line(p);
    if (!Xor) {
      p->pfSetWindow(p, x0, y0, x1, y1);
      if (BUS == Bus::B8x3) {
        /* One staging buffer of up to 249 pixels, sent until every pixel is out. */
        const int Max = kBlock - 1;
        long Left = long(n) * (y1 - y0 + 1);
        const int Fill = Left < Max ? int(Left) : Max;
        for (int i = 0; i < Fill; i++) {
          p->aStaging[3 * i] = U8(Color >> 16);
          p->aStaging[3 * i + 1] = U8(Color >> 8);
          p->aStaging[3 * i + 2] = U8(Color);
        }
        while (Left > 0) {
          const int Num = Left < Max ? int(Left) : Max;
          p->Port.pfWriteM8_A1(p->aStaging, 3 * Num);
          Left -= Num;
        }
      } else {
        for (int i = 0; i < n; i++) pLine[i] = Item(Color);
        for (int y = y0; y <= y1; y++) {
          _SendItems(p, pLine, n);
        }
      }
      return;
    }
    for (int y = y0; y <= y1; y++) {
      _ReadRow(pDevice, p, x0, x1, y);
      for (int i = 0; i < n; i++) pLine[i] ^= Item(p->IndexMask);
      p->pfSetWindow(p, x0, y, x1, y);
      p->pfWriteDataM(p, pLine, n);
    }
  }

  /* A run of the line buffer (already converted) from column a to b of line y. */
  static void _Run(FLEXCOLOR_CONTEXT *p, int a, int b, int y, const Item *pRun) {
    GUIDRV_FlexColor__SetSubRect(p, a, y, b, y);
    GUIDRV_FlexColor__SetCacheRect(p, a, y, b, y);
    p->pfWriteDataM(p, pRun, b - a + 1);
  }

  static void DrawBitmap(DEVICE *pDevice, int x0, int y0, int xSize, int ySize, int Bpp,
                         int BytesPerLine, const U8 *pData, int Diff, const LCD_PIXELINDEX *pTrans) {
    FLEXCOLOR_CONTEXT *p = _Ctx(pDevice);
    const int Mode = GUI_pContext->DrawMode;
    const bool Xor = (Mode & LCD_DRAWMODE_XOR) != 0;
    const bool Trans = (Mode & LCD_DRAWMODE_TRANS) != 0;
    const bool IndexBitmap = Bpp <= 8;
    if (Bpp == 16 || Bpp == 32) {
      if (Bpp != kStorageBits || Xor) {
        return;
      }
    } else if (Bpp != 1 && (!pTrans || Xor)) {
      return; /* 2, 4, 8 bits: nothing without a translation, nothing in XOR mode */
    } else if (Bpp == 1 && !pTrans) {
      return;
    }
    const int xa = x0 + Diff, xb = xa + xSize - 1, yb = y0 + ySize - 1;
    const bool Runs = Trans && !(Bpp == 1 && Xor);   /* only some pixels are drawn */
    const bool RowXor = !CACHED && Bpp == 1 && Xor;  /* uncached XOR: read, invert, write */
    if (!CACHED && !Runs && !RowXor) {
      p->pfSetWindow(p, xa, y0, xb, yb);
    }
    if (CACHED) {
      _ResetChanged(p);
    }
    Item *pLine = _Line(p);
    const LCD_PIXELINDEX Mask = p->IndexMask;
    for (int n = 0; n < ySize; n++) {
      const U8 *pSrc = pData + (size_t)n * BytesPerLine;
      const int y = y0 + n;
      if (Runs) {
        int a = -1;
        for (int k = 0; k <= xSize; k++) {
          const LCD_PIXELINDEX v = k < xSize ? GUIDRV__GetBitmapPixel(pSrc, Diff + k, Bpp) : 0;
          if (v) {
            if (a < 0) a = k;
            pLine[k - a] = Item((IndexBitmap ? pTrans[v] : v) & Mask);
          } else if (a >= 0) {
            _Run(p, xa + a, xa + k - 1, y, pLine);
            a = -1;
          }
        }
      } else if (RowXor) {
        _ReadRow(pDevice, p, xa, xb, y);
        for (int k = 0; k < xSize; k++) {
          if (GUIDRV__GetBitmapPixel(pSrc, Diff + k, 1)) pLine[k] ^= Item(Mask);
        }
        GUIDRV_FlexColor__SetSubRect(p, xa, y, xb, y);
        p->pfWriteDataM(p, pLine, xSize);
      } else if (CACHED) {
        Item *pRow = _Cache(p) + y * p->CacheStride + xa;
        if (Xor) {
          const Item m = _Store(Mask);
          for (int k = 0; k < xSize; k++) {
            if (GUIDRV__GetBitmapPixel(pSrc, Diff + k, 1) && m) {
              pRow[k] ^= m;
              _Changed(p, xa + k, xa + k, y);
            }
          }
        } else {
          for (int k = 0; k < xSize; k++) {
            const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pSrc, Diff + k, Bpp);
            pLine[k] = _Store((IndexBitmap ? pTrans[v] : v) & Mask);
          }
          _StoreRow(p, xa, y, pLine, xSize);
        }
      } else {
        for (int k = 0; k < xSize; k++) {
          const LCD_PIXELINDEX v = GUIDRV__GetBitmapPixel(pSrc, Diff + k, Bpp);
          pLine[k] = Item((IndexBitmap ? pTrans[v] : v) & Mask);
        }
        p->pfWriteDataM(p, pLine, xSize);
      }
      GUIDRV_FlexColor__ManageRect(p, 1);
    }
    if (CACHED) {
      _SendChanged(p);
    }
  }

  /* Mode function: the slots, the storage width and the function set's bus. */
  static void Set(DEVICE *pDevice) {
    FLEXCOLOR_CONTEXT *p = GUIDRV_FlexColor__InitOnce(pDevice);
    if (!p) {
      return;
    }
    p->pfDrawBitmap = DrawBitmap;
    p->pfFillRect = FillRect;
    p->pfFillRectPrev = nullptr;
    p->pfWriteData = WriteData;
    p->pfWriteDataM = WriteDataM;
    if (CACHED) {
      p->pfGetPixelIndex = GUIDRV_FlexColor__GetPixelIndexCache;
      p->pfSetPixelIndex = GUIDRV_FlexColor__SetPixelIndexCache;
      p->pfSendCacheRect = SendCacheRect;
      p->pfControlCache = GUIDRV_FlexColor__ControlCache;
      p->pfRefresh = GUIDRV_FlexColor__Refresh;
      p->pfReadData = ReadData;
      p->pfReadRect = ReadRectCache;
    } else {
      p->pfGetPixelIndex = GUIDRV_FlexColor__GetPixelIndexNoCache;
      p->pfSetPixelIndex = GUIDRV_FlexColor__SetPixelIndexNoCache;
      p->pfSendCacheRect = nullptr;
      p->pfControlCache = nullptr;
      p->pfRefresh = nullptr;
      p->pfReadData = nullptr;
      p->pfReadRect = ReadRectNoCache;
    }
    p->BitsPerPixel = kIndexBits;
    p->IndexSize = kStorageBits;
    p->UseCache = CACHED ? 1 : 0;
    p->SwapBytes = kSwap ? 1 : 0;
    p->InterfaceWidth = kInterface;
    p->pMemdev = kWide ? &GUI_MEMDEV_DEVICE_32 : &GUI_MEMDEV_DEVICE_16;
    if (p->pfSetInterface) {
      p->pfSetInterface(p, kInterface);
    }
  }
};

}  // namespace

}  // namespace flexcolor

#define FLEXCOLOR_MODE(NAME, BUS, CACHED) \
  extern "C" void NAME(DEVICE *pDevice) { flexcolor::Mode<flexcolor::Bus::BUS, CACHED>::Set(pDevice); }

#endif
