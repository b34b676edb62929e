/*
 * SIM: the viewer's side of the simulation's shared-memory sections. It notices a running
 * simulation through its presence windows, maps the global section and the layer sections,
 * keeps one table per layer and offers the readers and the mouse write-back that the windows
 * use. It never copies layer data and takes no lock: every reader looks at the live section.
 *
 * Layout of a layer section (little-endian int32 unless noted): marker byte at 0 (0x65 in
 * layer 0), sizes at 32..44, BitsPerPixel 52, NumColors 56, PixelVersion 60, PaletteVersion 64,
 * MouseX/Y/Keys 80..88, OrgX/Y 92/96, Alpha 100, PosX/Y 104/108, Visible 112, BkColor 116,
 * CompositeSize 120, ChromaMin/Max 124/128, TransMode 132, BitmapHeader 256 (40 bytes, written
 * by the viewer), Palette 296 (256 x B,G,R,0), Pixels from 4096.
 *
 * A layer is set up only when its header, palette and vySize rows of pixels lie inside the
 * mapped length and its visible size fits its virtual size; every pixel access goes through
 * the sizes copied at set-up.
 */
#ifndef SIM_H
#define SIM_H

#include <cstddef>
#include <cstdint>

enum { SIM_MAX_LAYERS = 15, SIM_MARKER = 0x65 };

enum SIM_FIELD {
  SIM_XSIZE = 32, SIM_YSIZE = 36, SIM_VXSIZE = 40, SIM_VYSIZE = 44, SIM_BITSPERPIXEL = 52,
  SIM_NUMCOLORS = 56, SIM_PIXELVERSION = 60, SIM_PALETTEVERSION = 64, SIM_MOUSEX = 80,
  SIM_MOUSEY = 84, SIM_MOUSEKEYS = 88, SIM_ORGX = 92, SIM_ORGY = 96, SIM_ALPHA = 100,
  SIM_POSX = 104, SIM_POSY = 108, SIM_VISIBLE = 112, SIM_BKCOLOR = 116,
  SIM_COMPOSITESIZE = 120, SIM_CHROMAMIN = 124, SIM_CHROMAMAX = 128, SIM_TRANSMODE = 132
};

enum { SIM_BITMAPHEADER = 256, SIM_PALETTE = 296, SIM_PIXELS = 4096 };

/* The table of one layer. Pointers are null while the layer is not set up. */
struct SIM_LAYER {
  uint8_t* header;        /* the view */
  uint8_t* bitmapHeader;  /* view + 256 */
  uint8_t* pixels;        /* view + 4096 */
  size_t length;          /* mapped length */
  int xSize, ySize, vxSize, vySize, bitsPerPixel;  /* copies taken at set-up */
  size_t stride;
};

/* What a poll asks of the window layer. Every member may be null. */
struct SIM_HOOKS {
  void* ctx;
  void (*openLayerWindow)(void* ctx, int layer);
  void (*openColorWindow)(void* ctx, int layer);
  void (*fitFrame)(void* ctx);
  bool (*hasLayerWindow)(void* ctx);  /* a "Nuvel LCD" window exists */
  bool (*hasColorWindow)(void* ctx);  /* a "Nuvel Colors" or "Nuvel Colors RGB" window exists */
};

/* One tick of the 20 ms timer: attach what is new or detach everything. Counts the layers
   afterwards. */
void SIM_Poll(const SIM_HOOKS* hooks);

/* Releases every section once and clears every table (windows stay; they paint nothing). */
void SIM_Detach(void);

/* Updates and returns the layer count (it only grows). */
int SIM_CountLayers(void);
int SIM_GetLayerCount(void);

/* True when layer 0 is mapped and its byte 0 is 0x65. */
bool SIM_IsValid(void);

/* True when the layer's section handle is open (even if it is idle). */
bool SIM_IsOpen(int layer);

/* The table of a layer (never null for 0..14; null otherwise). */
const SIM_LAYER* SIM_GetLayer(int layer);

/* Sets up the table of a layer from a mapped view. False (the layer stays idle) when the
   header or the pixel rows do not fit into length bytes or the sizes are out of range. */
bool SIM_SetupLayer(int layer, uint8_t* view, size_t length);

/* Reads a field of a layer's live header; 0 when the layer has no header. BkColor and
   CompositeSize are read from layer 0 whatever the index. */
int32_t SIM_Read(int layer, SIM_FIELD field);

/* Palette entry as a Windows colour value (red in the low byte); 0 without header. */
uint32_t SIM_GetPaletteColor(int entry, int layer);

/* Pixel at virtual (x, y): the index byte (8 bits or less) or the 32-bit B,G,R,A value.
   0 without header or outside the virtual area. */
uint32_t SIM_GetPixel(int layer, int x, int y);

/* Writes MouseX, MouseY, MouseKeys; a negative layer means layer 0; ignored without header. */
void SIM_SetMouse(int x, int y, int keys, int layer);
void SIM_GetMouse(int layer, int* x, int* y, int* keys);

/* The AlphaMode byte last read from the global section. */
int SIM_AlphaMode(void);

/* The section name of a layer: "NuvelLCDMap" followed by 0x30 + i for i >= 1. */
const char* SIM_SectionName(int layer, char buf[16]);

#endif
