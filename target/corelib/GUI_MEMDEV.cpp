/*
 * GUI_MEMDEV: memory devices by handle. The handle's block holds a GUI_MEMDEV record; the
 * pixels live in the device created by GUI_MEMDEV_CreateDeviceAt (a fixed block, so the data
 * pointer never moves). Selecting a device makes it the draw device of the context; writing
 * copies its pixels onto another device through both colour conversions.
 */
#include "GUI_Core.h"

namespace {

// A table counts as a memory device when its address is one of the four shared tables; Transfer
// relies on this before it reads a driver context as a GUI_MEMDEV_CONTEXT.
bool IsMemdevApi(const DEVICE_API *p) {
  return p == &GUI_MEMDEV_DEVICE_1 || p == &GUI_MEMDEV_DEVICE_8 || p == &GUI_MEMDEV_DEVICE_16 ||
         p == &GUI_MEMDEV_DEVICE_32;
}

// 0 stands for a table that is not one of the four, null included, and makes
// GUI_MEMDEV_CreateFixed fail.
int BppOfApi(const DEVICE_API *p) {
  if (p == &GUI_MEMDEV_DEVICE_1) return 1;
  if (p == &GUI_MEMDEV_DEVICE_8) return 8;
  if (p == &GUI_MEMDEV_DEVICE_16) return 16;
  if (p == &GUI_MEMDEV_DEVICE_32) return 32;
  return 0;
}

// Turns a handle into its record, or null. The exact block size is the check that the handle
// belongs to a memory device, so the block must be allocated with sizeof(GUI_MEMDEV).
GUI_MEMDEV *Rec(GUI_MEMDEV_Handle h) {
  if (h <= 0 || GUI_ALLOC_GetSize(h) != sizeof(GUI_MEMDEV)) {
    return nullptr;
  }
  return (GUI_MEMDEV *)GUI_ALLOC_h2p(h);
}

/* The index of source pixel v on the destination: same conversion keeps it, else through the
 * colour. */
inline LCD_PIXELINDEX Translate(LCD_PIXELINDEX v, const LCD_API_COLOR_CONV *pFrom,
                                const LCD_API_COLOR_CONV *pTo) {
  if (pFrom == pTo || !pFrom || !pTo) {
    return v;
  }
  // The mask keeps the 24 colour bits, so an alpha byte from the source conversion does not reach
  // the destination conversion.
  return pTo->pfColor2Index(pFrom->pfIndex2Color(v) & 0xFFFFFF);
}

/* Copies the pixels of pSrc that lie inside (x0, y0)-(x1, y1) (screen coordinates of the
 * destination, the source shifted by dx, dy) onto pDst. */
void Transfer(DEVICE *pSrc, DEVICE *pDst, int dx, int dy, int x0, int y0, int x1, int y1,
              bool HasTrans) {
  const GUI_MEMDEV_CONTEXT *s = (const GUI_MEMDEV_CONTEXT *)pSrc->pDriverContext;
  const LCD_API_COLOR_CONV *pFrom = pSrc->pColorConvApi, *pTo = pDst->pColorConvApi;
  int Bpp = s->BitsPerPixel;
  // Rows can be copied as raw bytes only when both sides share the pixel layout and conversion and
  // no pixel has to be skipped. One-bit devices are left out because a row may start in the middle
  // of a byte. The copy has no bounds check, so the caller must have clipped the rectangle to both
  // devices.
  if (!HasTrans && IsMemdevApi(pDst->pDeviceApi) && pDst->pDeviceApi == pSrc->pDeviceApi &&
      pFrom == pTo && Bpp >= 8) {
    const GUI_MEMDEV_CONTEXT *d = (const GUI_MEMDEV_CONTEXT *)pDst->pDriverContext;
    int Bytes = Bpp / 8;
    for (int y = y0; y <= y1; y++) {
      // Subtracting the shift gives the source's own screen position, and subtracting its origin
      // gives the buffer column. A source at x0 = 10 written at x = 30 has dx = 20, so screen
      // column 30 reads buffer column 30 - 20 - 10 = 0.
      const U8 *pS = s->pData + (size_t)(y - dy - s->y0) * s->BytesPerLine + (size_t)(x0 - dx - s->x0) * Bytes;
      U8 *pD = d->pData + (size_t)(y - d->y0) * d->BytesPerLine + (size_t)(x0 - d->x0) * Bytes;
      GUI__pfMemcpy(pD, pS, (size_t)(x1 - x0 + 1) * Bytes);
    }
    return;
  }
  const DEVICE_API *pS = pSrc->pDeviceApi, *pD = pDst->pDeviceApi;
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      LCD_PIXELINDEX v = pS->pfGetPixelIndex(pSrc, x - dx, y - dy);
      if (HasTrans) {
        // Below 32 bits index 0 means transparent. New buffers are zeroed, so whatever was not
        // drawn since creation leaves the destination untouched.
        if (Bpp < 32) {
          if (v == 0) continue;
        } else {
          // At 32 bits the top byte is the alpha: 0 skips the pixel, 255 falls through to the
          // plain write, and a value between, such as 128, is mixed with the colour already on the
          // destination.
          unsigned a = v >> 24;
          if (a == 0) continue;
          if (a < 255 && pFrom && pTo) {
            LCD_COLOR Fg = pFrom->pfIndex2Color(v) & 0xFFFFFF;
            LCD_COLOR Bk = pTo->pfIndex2Color(pD->pfGetPixelIndex(pDst, x, y)) & 0xFFFFFF;
            pD->pfSetPixelIndex(pDst, x, y, pTo->pfColor2Index(GUI__pfMixColors(Fg, Bk, (U8)a) & 0xFFFFFF));
            continue;
          }
        }
      }
      pD->pfSetPixelIndex(pDst, x, y, Translate(v, pFrom, pTo));
    }
  }
}

/* Writes hMem with its top left corner at (x, y) onto pDst. */
void WriteTo(GUI_MEMDEV *r, DEVICE *pDst, int x, int y, bool UseClip) {
  // A device is not written onto itself, and a missing destination is ignored.
  if (!pDst || pDst == r->pDevice) {
    return;
  }
  int x0 = x, y0 = y, x1 = x + r->XSize - 1, y1 = y + r->YSize - 1;
  // With UseClip the area is cut by GUI__ClipToDevice, otherwise only by the destination's own
  // rectangle. Either way it can only shrink, so it stays within the source as Transfer needs.
  if (UseClip) {
    if (!GUI__ClipToDevice(pDst, &x0, &y0, &x1, &y1)) return;
  } else {
    GUI_RECT d;
    GUI__GetDeviceRect(pDst, &d);
    if (x0 < d.x0) x0 = d.x0;
    if (y0 < d.y0) y0 = d.y0;
    if (x1 > d.x1) x1 = d.x1;
    if (y1 > d.y1) y1 = d.y1;
    if (x0 > x1 || y0 > y1) return;
  }
  // The caller's draw mode, for example XOR, must not affect the copy, so it is set to normal for
  // the transfer and put back afterwards.
  U8 Mode = GUI_pContext->DrawMode;
  GUI_pContext->DrawMode = LCD_DRAWMODE_NORMAL;
  Transfer(r->pDevice, pDst, x - r->x0, y - r->y0, x0, y0, x1, y1, !(r->Flags & GUI_MEMDEV_NOTRANS));
  GUI_pContext->DrawMode = Mode;
}

}  // namespace

extern "C" {

GUI_MEMDEV *GUI_MEMDEV__GetRecord(GUI_MEMDEV_Handle hMem) { return Rec(hMem); }

// The depth comes from the table, so a table other than the four, or a missing conversion, gives
// 0. The pixel device is made before the record, and is deleted again if the record cannot be
// allocated.
GUI_MEMDEV_Handle GUI_MEMDEV_CreateFixed(int x0, int y0, int xSize, int ySize, int Flags,
                                         const DEVICE_API *pDeviceApi,
                                         const LCD_API_COLOR_CONV *pColorConvApi) {
  int Bpp = BppOfApi(pDeviceApi);
  if (!Bpp || !pColorConvApi) {
    return 0;
  }
  DEVICE *pDevice = GUI_MEMDEV_CreateDeviceAt(x0, y0, xSize, ySize, Bpp, pColorConvApi,
                                              GUI_pContext->SelLayer);
  if (!pDevice) {
    return 0;
  }
  GUI_MEMDEV_Handle h = GUI_ALLOC_AllocZero(sizeof(GUI_MEMDEV));
  if (!h) {
    GUI_MEMDEV_DeleteDevice(pDevice);
    return 0;
  }
  GUI_MEMDEV *r = (GUI_MEMDEV *)GUI_ALLOC_h2p(h);
  const GUI_MEMDEV_CONTEXT *c = (const GUI_MEMDEV_CONTEXT *)pDevice->pDriverContext;
  r->x0 = x0;
  r->y0 = y0;
  r->XSize = xSize;
  r->YSize = ySize;
  r->BitsPerPixel = Bpp;
  // Line length and data pointer are taken over from the driver context, so the record describes
  // the same buffer that the drawing functions use.
  r->BytesPerLine = c->BytesPerLine;
  r->Flags = Flags;
  r->pData = c->pData;
  r->pDevice = pDevice;
  return h;
}

GUI_MEMDEV_Handle GUI_MEMDEV_CreateFixed32(int x0, int y0, int xSize, int ySize) {
  return GUI_MEMDEV_CreateFixed(x0, y0, xSize, ySize, GUI_MEMDEV_NOTRANS, &GUI_MEMDEV_DEVICE_32,
                                &LCD_API_ColorConv_M888);
}

// The layer's driver picks the table and the layer lends its conversion, so the device holds the
// same indices as the layer and Translate returns them unchanged.
GUI_MEMDEV_Handle GUI_MEMDEV_Create(int x0, int y0, int xSize, int ySize) {
  DEVICE *pLayer = GUI_DEVICE_GetFirst(GUI_pContext->SelLayer);
  if (!pLayer || !pLayer->pDeviceApi->pfGetDevData) {
    return 0;
  }
  const DEVICE_API *pApi = (const DEVICE_API *)pLayer->pDeviceApi->pfGetDevData(pLayer, DATA_MEMDEV);
  return GUI_MEMDEV_CreateFixed(x0, y0, xSize, ySize, GUI_MEMDEV_HASTRANS, pApi,
                                pLayer->pColorConvApi);
}

void GUI_MEMDEV_Delete(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  if (!r) {
    return;
  }
  // Deselect first, otherwise the context would keep pointing at a device that is about to be
  // freed.
  if (GUI_pContext->hDevData == hMem) {
    GUI_MEMDEV_Select(0);
  }
  GUI_MEMDEV_DeleteDevice(r->pDevice);
  GUI_ALLOC_Free(hMem);
}

// 0 or a handle without a record selects no device. The previous handle is returned so that
// callers can nest selections and restore it.
GUI_MEMDEV_Handle GUI_MEMDEV_Select(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV_Handle Old = GUI_pContext->hDevData;
  GUI_MEMDEV *r = Rec(hMem);
  GUI_pContext->hDevData = r ? hMem : 0;
  GUI_pContext->pDevice = r ? r->pDevice : nullptr;
  // Clip rectangle and colour indices depend on the device, so both are renewed after the switch.
  LCD_SetClipRectMax();
  GUI__UpdateColorIndices();
  return Old;
}

GUI_MEMDEV_Handle GUI_MEMDEV_GetSelected(void) { return GUI_pContext->hDevData; }

void GUI_MEMDEV_WriteAt(GUI_MEMDEV_Handle hMem, int x, int y) {
  GUI_MEMDEV *r = Rec(hMem);
  if (!r) {
    return;
  }
  // While hMem is selected it is itself the draw target, so it is written to the first device of
  // the selected layer instead, without the user clip.
  if (GUI_pContext->hDevData == hMem) {
    WriteTo(r, GUI_DEVICE_GetFirst(GUI_pContext->SelLayer), x, y, false);
  } else {
    WriteTo(r, GUI__GetDrawDevice(), x, y, true);
  }
}

void GUI_MEMDEV_Write(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  if (r) {
    GUI_MEMDEV_WriteAt(hMem, r->x0, r->y0);
  }
}

void GUI_MEMDEV_CopyToLCD(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  if (r) {
    // The target is the layer the device was created for, which need not be the one selected now.
    WriteTo(r, GUI_DEVICE_GetFirst(r->pDevice->LayerIndex), r->x0, r->y0, false);
  }
}

void GUI_MEMDEV_CopyFromLCD(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  if (!r) {
    return;
  }
  DEVICE *pLayer = GUI_DEVICE_GetFirst(r->pDevice->LayerIndex);
  if (!pLayer) {
    return;
  }
  GUI_RECT d;
  GUI__GetDeviceRect(pLayer, &d);
  // Only the overlap with the layer is read; pixels of the device beyond the layer keep their
  // content. Without an overlap the loops do not run.
  int x0 = r->x0 > d.x0 ? r->x0 : d.x0, y0 = r->y0 > d.y0 ? r->y0 : d.y0;
  int x1 = r->x0 + r->XSize - 1, y1 = r->y0 + r->YSize - 1;
  if (x1 > d.x1) x1 = d.x1;
  if (y1 > d.y1) y1 = d.y1;
  const DEVICE_API *pS = pLayer->pDeviceApi, *pD = r->pDevice->pDeviceApi;
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      LCD_PIXELINDEX v = pS->pfGetPixelIndex(pLayer, x, y);
      pD->pfSetPixelIndex(r->pDevice, x, y, Translate(v, pLayer->pColorConvApi, r->pDevice->pColorConvApi));
    }
  }
}

// The pointer stays valid until the device is deleted; GUI_MEMDEV_SetOrg does not change it.
void *GUI_MEMDEV_GetDataPtr(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  return r ? r->pData : nullptr;
}

int GUI_MEMDEV_GetXSize(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  return r ? r->XSize : 0;
}

int GUI_MEMDEV_GetYSize(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  return r ? r->YSize : 0;
}

int GUI_MEMDEV_GetXPos(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  return r ? r->x0 : 0;
}

int GUI_MEMDEV_GetYPos(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  return r ? r->y0 : 0;
}

int GUI_MEMDEV_GetBitsPerPixel(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  return r ? r->BitsPerPixel : 0;
}

int GUI_MEMDEV_GetBytesPerLine(GUI_MEMDEV_Handle hMem) {
  GUI_MEMDEV *r = Rec(hMem);
  return r ? r->BytesPerLine : 0;
}

void GUI_MEMDEV_SetOrg(GUI_MEMDEV_Handle hMem, int x0, int y0) {
  GUI_MEMDEV *r = Rec(hMem);
  // The far corner must also fit 16-bit coordinates: at a width of 100, x0 = 32668 ends at 32767
  // and is accepted, 32669 is refused and the old position stays.
  if (!r || x0 < -0x7FFF || y0 < -0x7FFF || x0 + r->XSize - 1 > 0x7FFF || y0 + r->YSize - 1 > 0x7FFF) {
    return;
  }
  GUI_MEMDEV_CONTEXT *c = (GUI_MEMDEV_CONTEXT *)r->pDevice->pDriverContext;
  // The position is held twice: WriteTo uses the record, pixel access uses the driver context.
  // Both must change together or copies would read shifted pixels.
  r->x0 = c->x0 = x0;
  r->y0 = c->y0 = y0;
  // The selected device now covers another part of the screen, so the old clip rectangle no longer
  // matches it.
  if (GUI_pContext->hDevData == hMem) {
    LCD_SetClipRectMax();
  }
}

}  // extern "C"
