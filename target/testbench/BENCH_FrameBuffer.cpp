/*
 * BENCH_FrameBuffer: frame-buffer display driver of the test bench (see the header).
 */
#include "BENCH_FrameBuffer.h"
#include "BENCH_Canvas.h"

#include <cstring>

namespace {

// Implements a display driver on plain memory and wraps it in a layer object for tests. Sizes,
// orientation, depth and memory address live in a context hung on the device, which the setters
// create on first need, so they don't depend on a fixed order among themselves. Pixel reads and
// writes both go through PixelAddr, which maps a logical position to its bytes. BENCH_FB_LAYER
// owns the memory, sets everything up before GUI_Init, and can read the result back raw or through
// the driver.
struct FB_CONTEXT {
  I32 xSize, ySize, vxSize, vySize;
  I32 Orientation;
  I32 BitsPerPixel;
  U8 *pVRAM;
};

typedef void (*DEVFUNC_SETVRAMADDR)(DEVICE *pDevice, void *pVRAM);

FB_CONTEXT *Context(DEVICE *pDevice) { return (FB_CONTEXT *)pDevice->pDriverContext; }

/* Address of logical pixel (x, y), null outside or without memory. */
U8 *PixelAddr(DEVICE *pDevice, int x, int y) {
  FB_CONTEXT *p = Context(pDevice);
  // The limits are those of the virtual size, since the memory holds the whole virtual area and
  // not just the visible part.
  if (!p || !p->pVRAM || x < 0 || y < 0 || x >= p->vxSize || y >= p->vySize) {
    return nullptr;
  }
  int Col, Row;
  BENCH_MapToPhysical(p->Orientation, p->vxSize, p->vySize, x, y, &Col, &Row);
  // After a swap a physical line runs along the logical y axis. For 4x3 with swap only, (1, 2)
  // maps to column 2, row 1, which is pixel 1 * 3 + 2 = 5 in memory.
  int LineOff = (p->Orientation & ORIENT_SWAP_XY) ? p->vySize : p->vxSize;
  int Bytes = BENCH_FrameBuffer_BytesPerPixel(p->BitsPerPixel);
  return p->pVRAM + ((size_t)Row * LineOff + Col) * Bytes;
}

LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
  U8 *pPixel = PixelAddr(pDevice, x, y);
  // Only the pixel's own bytes are copied in, so the upper ones must start as 0. The copy by bytes
  // also serves 3-byte pixels, which are not aligned.
  U32 v = 0;
  if (pPixel) {
    std::memcpy(&v, pPixel, BENCH_FrameBuffer_BytesPerPixel(Context(pDevice)->BitsPerPixel));
  }
  return v;
}

void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  U8 *pPixel = PixelAddr(pDevice, x, y);
  if (pPixel) {
    FB_CONTEXT *p = Context(pDevice);
    // Unused bits of the stored bytes stay 0: at 4 bits index 0x1F is stored as 0x0F. A shift by
    // 32 would be undefined, hence the test.
    if (p->BitsPerPixel < 32) {
      Index &= ((U32)1 << p->BitsPerPixel) - 1;
    }
    std::memcpy(pPixel, &Index, BENCH_FrameBuffer_BytesPerPixel(p->BitsPerPixel));
  }
}

void SetOrg(DEVICE *, int, int) {}

FB_CONTEXT *Create(DEVICE *pDevice) {
  // An existing context is returned unchanged. When the allocation fails the pointer stays null,
  // and the next call tries again.
  if (!pDevice->pDriverContext) {
    FB_CONTEXT *p = (FB_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(FB_CONTEXT));
    if (p) {
      std::memset(p, 0, sizeof *p);
      p->BitsPerPixel = 16;
    }
    pDevice->pDriverContext = p;
  }
  return Context(pDevice);
}

void SetSize(DEVICE *pDevice, int xSize, int ySize) {
  if (FB_CONTEXT *p = Create(pDevice)) {
    p->xSize = xSize;
    p->ySize = ySize;
    // The virtual size follows the visible one only while it is unset, so a size given earlier by
    // SetVSize is kept.
    if (!p->vxSize) p->vxSize = xSize;
    if (!p->vySize) p->vySize = ySize;
  }
}

void SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  if (FB_CONTEXT *p = Create(pDevice)) {
    p->vxSize = vxSize;
    p->vySize = vySize;
  }
}

void SetVRAMAddr(DEVICE *pDevice, void *pVRAM) {
  if (FB_CONTEXT *p = Create(pDevice)) {
    p->pVRAM = (U8 *)pVRAM;
  }
}

int Init(DEVICE *pDevice) {
  if (!Create(pDevice)) {
    return 1;
  }
  return LCD_X_DisplayDriver(pDevice->LayerIndex, CMD_INIT, nullptr);
}

void Exit(DEVICE *pDevice) {
  GUI_ALLOC_FreeFixedBlock(pDevice->pDriverContext);
  // With the pointer cleared, PixelAddr and GetDevProp take their paths without a context, and
  // Create can start afresh.
  pDevice->pDriverContext = nullptr;
}

GUI_DEVFUNC GetDevFunc(DEVICE **, int Index) {
  switch (Index) {
    // The caller must cast the generic pointer back to the function type named by the inner cast
    // before calling it.
    case FUNC_SETVRAMADDR: return (GUI_DEVFUNC)(DEVFUNC_SETVRAMADDR)SetVRAMAddr;
    case FUNC_SETVSIZE: return (GUI_DEVFUNC)(DEVFUNC_SETSIZE)SetVSize;
    case FUNC_SETSIZE: return (GUI_DEVFUNC)(DEVFUNC_SETSIZE)SetSize;
    case FUNC_INIT: return (GUI_DEVFUNC)(DEVFUNC_INIT)Init;
    case FUNC_EXIT: return (GUI_DEVFUNC)(DEVFUNC_DEVICE)Exit;
  }
  return nullptr;
}

I32 GetDevProp(DEVICE *pDevice, int Index) {
  FB_CONTEXT *p = Context(pDevice);
  if (!p) {
    return -1;
  }
  switch (Index) {
    case PROP_XSIZE: return p->xSize;
    case PROP_YSIZE: return p->ySize;
    case PROP_VXSIZE: return p->vxSize;
    case PROP_VYSIZE: return p->vySize;
    case PROP_BITSPERPIXEL: return p->BitsPerPixel;
    // 1 << 31 does not fit an I32, so depths from 31 bits up report -1; 16 bits give 65536.
    case PROP_NUMCOLORS: return p->BitsPerPixel < 31 ? (I32)1 << p->BitsPerPixel : -1;
    case PROP_CODE10:
    case PROP_CODE11: return 1;
    case PROP_MIRROR_X: return (p->Orientation & ORIENT_MIRROR_X) ? 1 : 0;
    case PROP_MIRROR_Y: return (p->Orientation & ORIENT_MIRROR_Y) ? 1 : 0;
    case PROP_SWAP_XY: return (p->Orientation & ORIENT_SWAP_XY) ? 1 : 0;
  }
  return -1;
}

void *GetDevData(DEVICE *, int) { return nullptr; }

void GetRect(DEVICE *pDevice, RECT16 *pRect) {
  FB_CONTEXT *p = Context(pDevice);
  pRect->x0 = pRect->y0 = 0;
  // The corners are inclusive, so a width of 320 ends at 319. Without a context they become -1,
  // which makes the rectangle empty.
  pRect->x1 = (I16)((p ? p->vxSize : 0) - 1);
  pRect->y1 = (I16)((p ? p->vySize : 0) - 1);
}

}  // namespace

extern "C" {

const DEVICE_API BENCH_FrameBuffer_API = {
  0,
  GUIDRV__NoOpt_DrawBitmap,
  GUIDRV__NoOpt_DrawHLine,
  GUIDRV__NoOpt_DrawVLine,
  GUIDRV__NoOpt_FillRect,
  GetPixelIndex,
  SetPixelIndex,
  GUIDRV__NoOpt_XorPixel,
  SetOrg,
  GetDevFunc,
  GetDevProp,
  GetDevData,
  GetRect,
};

int BENCH_FrameBuffer_Config(DEVICE *pDevice, int Orientation, int BitsPerPixel) {
  FB_CONTEXT *p = pDevice ? Create(pDevice) : nullptr;
  if (!p) {
    return 1;
  }
  p->Orientation = Orientation & 7;
  p->BitsPerPixel = BitsPerPixel;
  return 0;
}

int BENCH_FrameBuffer_BytesPerPixel(int BitsPerPixel) {
  return BitsPerPixel <= 8 ? 1 : BitsPerPixel <= 16 ? 2 : BitsPerPixel <= 24 ? 3 : 4;
}

}  // extern "C"

BENCH_FB_LAYER::BENCH_FB_LAYER(int xSize, int ySize, int BitsPerPixel,
                               const LCD_API_COLOR_CONV *pColorConv, int Orientation, int vxSize,
                               int vySize, int LayerIndex)
    : m_vxSize(vxSize ? vxSize : xSize), m_vySize(vySize ? vySize : ySize),
      m_Orientation(Orientation & 7) {
  m_Bytes = BENCH_FrameBuffer_BytesPerPixel(BitsPerPixel);
  m_LineOff = (m_Orientation & ORIENT_SWAP_XY) ? m_vySize : m_vxSize;
  // Sized once, before its address is handed over: the driver keeps the raw pointer, and a later
  // resize could move the memory.
  m_aVRAM.assign((size_t)m_vxSize * m_vySize * m_Bytes, 0);
  m_pDriver = GUI_DEVICE_CreateAndLink(&BENCH_FrameBuffer_API, pColorConv, 0, LayerIndex);
  BENCH_FrameBuffer_Config(m_pDriver, m_Orientation, BitsPerPixel);
  LCD_SetSizeEx(LayerIndex, xSize, ySize);
  LCD_SetVSizeEx(LayerIndex, m_vxSize, m_vySize);
  SetVRAMAddr(m_pDriver, m_aVRAM.data());
  GUI_Init();
}

// Members are destroyed after this body, so the frame buffer still exists while GUI_Exit runs.
BENCH_FB_LAYER::~BENCH_FB_LAYER() { GUI_Exit(); }

BENCH_IMAGE BENCH_FB_LAYER::Physical() const {
  // The height follows from the memory size: 4x3 swapped at 2 bytes is 24 / 2 / 3 = 4 lines of 3
  // pixels.
  BENCH_IMAGE Image(m_LineOff, (int)(m_aVRAM.size() / m_Bytes / m_LineOff));
  for (size_t i = 0; i < Image.aPix.size(); i++) {
    U32 v = 0;
    std::memcpy(&v, &m_aVRAM[i * m_Bytes], m_Bytes);
    Image.aPix[i] = v;
  }
  return Image;
}

BENCH_IMAGE BENCH_FB_LAYER::Logical() const {
  BENCH_IMAGE Image(m_vxSize, m_vySize);
  for (int y = 0; y < m_vySize; y++) {
    for (int x = 0; x < m_vxSize; x++) {
      // Goes through the driver's own read function, so the orientation mapping is undone here,
      // unlike in Physical.
      Image.At(x, y) = m_pDriver->pDeviceApi->pfGetPixelIndex(m_pDriver, x, y);
    }
  }
  return Image;
}
