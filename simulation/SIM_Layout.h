/*
 * SIM_Layout.h: the byte layout of the simulation's sections as the viewer reads them, shared
 * by the pattern generator (nuvelsim) and the simulation of a target application. All fields
 * are little-endian 32-bit values unless noted.
 */
#ifndef SIM_LAYOUT_H
#define SIM_LAYOUT_H

#include <stddef.h>

enum {
  SIM_OFF_MARKER = 0,          /* 8-bit; 0x65 in layer 0 makes the simulation valid */
  SIM_OFF_XSIZE = 32,
  SIM_OFF_YSIZE = 36,
  SIM_OFF_VXSIZE = 40,
  SIM_OFF_VYSIZE = 44,
  SIM_OFF_BITSPERPIXEL = 52,
  SIM_OFF_NUMCOLORS = 56,
  SIM_OFF_PIXELVERSION = 60,
  SIM_OFF_PALETTEVERSION = 64,
  SIM_OFF_MOUSEX = 80,         /* written by the viewer */
  SIM_OFF_MOUSEY = 84,
  SIM_OFF_MOUSEKEYS = 88,
  SIM_OFF_ORGX = 92,
  SIM_OFF_ORGY = 96,
  SIM_OFF_ALPHA = 100,
  SIM_OFF_POSX = 104,
  SIM_OFF_POSY = 108,
  SIM_OFF_VISIBLE = 112,
  SIM_OFF_BKCOLOR = 116,       /* layer 0 only */
  SIM_OFF_COMPOSITESIZE = 120, /* layer 0 only */
  SIM_OFF_CHROMAMIN = 124,
  SIM_OFF_CHROMAMAX = 128,
  SIM_OFF_TRANSMODE = 132,
  SIM_OFF_BITMAPHEADER = 256,  /* written by the viewer */
  SIM_OFF_PALETTE = 296,       /* 256 x {blue, green, red, 0} */
  SIM_OFF_PIXELS = 4096
};

#define SIM_MARKER 0x65
#define SIM_MAX_LAYERS 15
#define SIM_GLOBAL_NAME "NuvelGlobalMap"
#define SIM_CLASS_MAINFRAME "GUI Simulation Mainframe"
#define SIM_CLASS_DEVICE "GUI Device"
#define SIM_MOUSE_LEFT 1       /* MouseKeys bit of the left button */

/* Section name of layer i: "NuvelLCDMap", then the character 0x30 + i for i >= 1. buf holds at
   least 13 bytes. */
static inline const char *SIM_LayerName(int i, char *buf) {
  static const char kBase[] = "NuvelLCDMap";
  size_t n = 0;
  for (; kBase[n]; n++) buf[n] = kBase[n];
  if (i > 0) buf[n++] = (char)(0x30 + i);
  buf[n] = 0;
  return buf;
}

/* Row stride of the pixel area. */
static inline size_t SIM_Stride(int vxSize, int BitsPerPixel) {
  return BitsPerPixel <= 8 ? ((size_t)vxSize + 3) & ~(size_t)3 : (size_t)vxSize * 4;
}

#endif
