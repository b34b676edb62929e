/*
 * BENCH_FrameBuffer: a display driver whose display memory is a plain frame buffer in the
 * application's memory (FUNC_SETVRAMADDR), in any of the eight orientations and at 1 to 32
 * bits per pixel. Pixels are stored in physical order (BENCH_MapToPhysical over the virtual
 * size), one line of the physical width after the other, each pixel in the smallest whole
 * number of bytes (1, 2, 3 or 4, little-endian). It stands for the linear-memory displays a
 * dirty device is put on; only pixel access is its own, the rest is GUIDRV__NoOpt_.
 *
 * Use: GUI_DEVICE_CreateAndLink(&BENCH_FrameBuffer_API, conversion, 0, layer),
 * BENCH_FrameBuffer_Config (creates the context), LCD_SetSizeEx / LCD_SetVSizeEx, the VRAM
 * address, LCD_InitEx. FUNC_EXIT frees the context; pixels drawn before the VRAM address is
 * set are dropped (and read as 0). BENCH_FB_LAYER does all of that for a test.
 */
#ifndef BENCH_FRAMEBUFFER_H
#define BENCH_FRAMEBUFFER_H

#include "GUI_Core.h"
#include "BENCH_Image.h"

#include <vector>

#ifdef __cplusplus
extern "C" {
#endif

extern const DEVICE_API BENCH_FrameBuffer_API;

/* Orientation: mirror X + 2 * mirror Y + 4 * swap XY. 0 on success, 1 without memory. */
int BENCH_FrameBuffer_Config(DEVICE *pDevice, int Orientation, int BitsPerPixel);

/* Bytes of one pixel: 1 up to 8 bits, 2 up to 16, 3 up to 24, 4 up to 32. */
int BENCH_FrameBuffer_BytesPerPixel(int BitsPerPixel);

#ifdef __cplusplus
}
#endif

/* A layer whose display is a frame buffer, made ready by the constructor (device, sizes, VRAM,
 * then GUI_Init, which also resets the drawing context) and exited by the destructor
 * (GUI_Exit). One at a time. */
class BENCH_FB_LAYER {
 public:
  BENCH_FB_LAYER(int xSize, int ySize, int BitsPerPixel, const LCD_API_COLOR_CONV *pColorConv,
                 int Orientation = 0, int vxSize = 0, int vySize = 0, int LayerIndex = 0);
  ~BENCH_FB_LAYER();
  BENCH_FB_LAYER(const BENCH_FB_LAYER &) = delete;
  BENCH_FB_LAYER &operator=(const BENCH_FB_LAYER &) = delete;

  DEVICE *Driver() const { return m_pDriver; }
  U8 *VRAM() { return m_aVRAM.data(); }
  int LineOff() const { return m_LineOff; }  /* pixels per line of display memory */
  int BytesPerPixel() const { return m_Bytes; }
  /* The display memory as an image of the physical size, and read back in logical order. */
  BENCH_IMAGE Physical() const;
  BENCH_IMAGE Logical() const;

 private:
  DEVICE *m_pDriver;
  std::vector<U8> m_aVRAM;
  int m_vxSize, m_vySize, m_Orientation, m_LineOff, m_Bytes;
};

#endif
