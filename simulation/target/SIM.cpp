/*
 * SIM: the display driver over the layer sections and the run of the simulation (presence,
 * signals, publishing, mouse feedback, real-time clock). See SIM.h.
 */
#include "SIM.h"

#include "GUI.h"
#include "GUI_PID.h"
#include "DETACH.h"
#include "GUI_Timer.h"
#include "PRES.h"
#include "SHM.h"
#include "SIM_Layout.h"

#include <csignal>
#include <cstring>
#include <ctime>

namespace {

// Backs each display layer with a shared-memory section whose pixel area is the layer's video
// memory, so drawing writes straight into what the viewer reads. The size calls only record
// dimensions in s_aLayer; Init then creates, maps and labels the section from them. Pixel writes,
// fills and origin changes set Dirty, and Publish turns that into one version step per layer, from
// SIM_Start, SIM_Exec and the frame hook. SIM_Start needs layer 0 mapped first, and SIM_End resets
// the table.
struct LAYER {
  int xSize, ySize, vxSize, vySize, BitsPerPixel;
  int PosX, PosY;
  SHM_SECTION *pSection;
  U8 *pView;
  size_t Stride;
  bool Dirty;
  // Local copies of the counters in the section header. Init starts both at 1, so 0 means the
  // layer has no section.
  U32 PixelVersion, PaletteVersion;
};

LAYER s_aLayer[SIM_MAX_LAYERS];
// Init copies this into layer 0's section, so a colour set later does not reach a section that
// already exists.
unsigned s_BkColor = 0x000000;
SHM_SECTION *s_pGlobal;
PRES_WINDOW *s_pPresence;
bool s_Pacing = true;
// The real time, in milliseconds, at which virtual time stood at 0; -1 outside a run, which turns
// off both pacing and clock following.
long long s_tStart = -1;
// A signal handler may only write an object of this kind; the loops poll it instead of being
// interrupted.
volatile sig_atomic_t s_Stop;

void OnSignal(int) { s_Stop = 1; }

long long RealMs() {
  // The monotonic clock does not jump when the system time is set, so elapsed times stay usable.
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  if (ms <= 0) {
    return;
  }
  timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
  // When a signal interrupts the wait, nanosleep leaves the remaining time in t and the loop
  // sleeps the rest, unless the signal asked for the end.
  while (nanosleep(&t, &t) != 0 && !s_Stop) {
  }
}

// Copying bytes avoids any alignment or aliasing demand on the offset.
void Put32(U8 *p, size_t Off, U32 v) { std::memcpy(p + Off, &v, 4); }
I32 Get32(const U8 *p, size_t Off) {
  I32 v;
  std::memcpy(&v, p + Off, 4);
  return v;
}

LAYER *Ctx(DEVICE *pDevice) { return (LAYER *)pDevice->pDriverContext; }

/* The layer record of a device; attached on first use, so the table needs no create step. */
LAYER *Layer(DEVICE *pDevice) {
  if (!pDevice->pDriverContext && pDevice->LayerIndex >= 0 &&
      pDevice->LayerIndex < SIM_MAX_LAYERS) {
    pDevice->pDriverContext = &s_aLayer[pDevice->LayerIndex];
  }
  return Ctx(pDevice);
}

/* Depth from the colour conversion: the number of index bits it uses. */
int BppOf(const LCD_API_COLOR_CONV *pConv) {
  if (!pConv || !pConv->pfGetIndexMask) {
    return 0;
  }
  U32 Mask = (U32)pConv->pfGetIndexMask();
  int n = 0;
  // Counts up to the highest set bit: mask 0xFF gives 8, 0xFFFFFF gives 24. The bound of 32 comes
  // first because shifting a 32-bit value by 32 is undefined.
  while (n < 32 && (Mask >> n)) {
    n++;
  }
  return n;
}

inline U8 *Pixel(const LAYER *l, int x, int y) {
  // The limits are those of the virtual size, so pixels outside the visible part can be drawn as
  // well.
  if (!l->pView || x < 0 || y < 0 || x >= l->vxSize || y >= l->vySize) {
    return nullptr;
  }
  // Depths above 8 take 4 bytes a pixel, 24 included: x 3, y 2 with a stride of 1280 lies 2 * 1280
  // + 12 = 2572 bytes into the pixel area.
  return l->pView + SIM_OFF_PIXELS + (size_t)y * l->Stride +
         (size_t)x * (l->BitsPerPixel <= 8 ? 1 : 4);
}

/* 24-bit indices 0xRRGGBB and 32-bit 0xAARRGGBB are the section's blue, green, red, alpha
   bytes as they stand; an 8-bit-or-less index is the byte itself. */
void SetPixelIndex(DEVICE *pDevice, int x, int y, LCD_PIXELINDEX Index) {
  LAYER *l = Layer(pDevice);
  U8 *p = l ? Pixel(l, x, y) : nullptr;
  if (!p) {
    return;
  }
  if (l->BitsPerPixel <= 8) {
    *p = (U8)Index;
  } else {
    U32 v = l->BitsPerPixel == 24 ? (U32)Index & 0xFFFFFF : (U32)Index;
    std::memcpy(p, &v, 4);
  }
  l->Dirty = true;
}

LCD_PIXELINDEX GetPixelIndex(DEVICE *pDevice, int x, int y) {
  LAYER *l = Layer(pDevice);
  const U8 *p = l ? Pixel(l, x, y) : nullptr;
  if (!p) {
    return 0;
  }
  if (l->BitsPerPixel <= 8) {
    return *p;
  }
  U32 v;
  std::memcpy(&v, p, 4);
  return l->BitsPerPixel == 24 ? v & 0xFFFFFF : v;
}

void FillRect(DEVICE *pDevice, int x0, int y0, int x1, int y1) {
  LAYER *l = Layer(pDevice);
  // A plain fill overwrites, while XOR has to combine with the pixels already there, so that mode
  // goes to the generic routine.
  if (!l || !l->pView || (GUI_pContext->DrawMode & LCD_DRAWMODE_XOR)) {
    GUIDRV__NoOpt_FillRect(pDevice, x0, y0, x1, y1);
    return;
  }
  // The corners are inclusive and clipped to the virtual area. The loop below relies on this, as
  // it uses the result of Pixel without a null test. With x0 -5 and x1 3, columns 0 to 3 remain
  // and 4 bytes are set per row at 8 bits.
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 >= l->vxSize) x1 = l->vxSize - 1;
  if (y1 >= l->vySize) y1 = l->vySize - 1;
  if (x0 > x1 || y0 > y1) {
    return;
  }
  LCD_PIXELINDEX Index = *GUI_pContext->LCD_pColorIndex;
  for (int y = y0; y <= y1; y++) {
    U8 *p = Pixel(l, x0, y);
    if (l->BitsPerPixel <= 8) {
      std::memset(p, (U8)Index, (size_t)(x1 - x0 + 1));
    } else {
      U32 v = l->BitsPerPixel == 24 ? (U32)Index & 0xFFFFFF : (U32)Index;
      for (int x = x0; x <= x1; x++, p += 4) {
        std::memcpy(p, &v, 4);
      }
    }
  }
  l->Dirty = true;
}

void SetOrg(DEVICE *pDevice, int x, int y) {
  LAYER *l = Layer(pDevice);
  // An origin set before Init is not remembered, because it lives only in the section header.
  if (l && l->pView) {
    Put32(l->pView, SIM_OFF_ORGX, (U32)x);
    Put32(l->pView, SIM_OFF_ORGY, (U32)y);
    l->Dirty = true;
  }
}

void SetSize(DEVICE *pDevice, int xSize, int ySize) {
  LAYER *l = Layer(pDevice);
  if (!l) {
    return;
  }
  l->xSize = xSize;
  l->ySize = ySize;
  // The virtual size grows with the visible one but is not reduced here; a larger size set earlier
  // stays.
  if (l->vxSize < xSize) l->vxSize = xSize;
  if (l->vySize < ySize) l->vySize = ySize;
}

void SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  LAYER *l = Layer(pDevice);
  if (l) {
    l->vxSize = vxSize;
    l->vySize = vySize;
  }
}

void WritePalette(LAYER *l, const LCD_API_COLOR_CONV *pConv) {
  int n = 1 << l->BitsPerPixel;
  for (int i = 0; i < n; i++) {
    LCD_COLOR c = pConv->pfIndex2Color((LCD_PIXELINDEX)i);  /* 0xAABBGGRR */
    U8 *p = l->pView + SIM_OFF_PALETTE + 4 * i;
    // Stored as blue, green, red, 0: the colour 0x000000FF, pure red, becomes the bytes 0, 0, 255,
    // 0.
    p[0] = (U8)(c >> 16);
    p[1] = (U8)(c >> 8);
    p[2] = (U8)c;
    p[3] = 0;
  }
}

/* Creates the layer's section and fills its header. 0 on success. */
int Init(DEVICE *pDevice) {
  LAYER *l = Layer(pDevice);
  if (!l) {
    return 1;
  }
  int Bpp = BppOf(pDevice->pColorConvApi);
  if (!(Bpp >= 1 && Bpp <= 8) && Bpp != 24 && Bpp != 32) {
    return 1;  /* depths the section can carry without a conversion of their own */
  }
  if (l->xSize <= 0 || l->ySize <= 0) {
    return 1;
  }
  // A repeated Init keeps the section. The test stands before depth and stride are assigned, so
  // these keep matching the memory already mapped.
  if (l->pSection) {
    return 0;
  }
  l->BitsPerPixel = Bpp;
  // The stride follows the virtual width and the section holds vySize such rows, so each position
  // Pixel accepts lies inside it.
  l->Stride = SIM_Stride(l->vxSize, Bpp);
  char Name[16];
  SHM_SECTION *s = SHM_Create(SIM_LayerName(pDevice->LayerIndex, Name),
                              SIM_OFF_PIXELS + l->Stride * (size_t)l->vySize);
  U8 *v = s ? (U8 *)SHM_Map(s) : nullptr;
  if (!v) {
    SHM_Close(s);
    if (s) SHM_Unlink(Name);
    return 1;
  }
  l->pSection = s;
  l->pView = v;
  if (pDevice->LayerIndex == 0) {
    v[SIM_OFF_MARKER] = SIM_MARKER;
    Put32(v, SIM_OFF_BKCOLOR, s_BkColor);
    // Width in the low 16 bits, height in the high 16: 800 x 480 gives 0x01E00320.
    Put32(v, SIM_OFF_COMPOSITESIZE, (U32)(l->xSize & 0xFFFF) | (U32)l->ySize << 16);
  }
  Put32(v, SIM_OFF_XSIZE, (U32)l->xSize);
  Put32(v, SIM_OFF_YSIZE, (U32)l->ySize);
  Put32(v, SIM_OFF_VXSIZE, (U32)l->vxSize);
  Put32(v, SIM_OFF_VYSIZE, (U32)l->vySize);
  Put32(v, SIM_OFF_BITSPERPIXEL, (U32)Bpp);
  Put32(v, SIM_OFF_NUMCOLORS, Bpp <= 8 ? 1u << Bpp : 0);
  // ReadMouse takes a negative position as "not in this layer", so there is no pointer input until
  // the viewer writes one.
  Put32(v, SIM_OFF_MOUSEX, (U32)-1);
  Put32(v, SIM_OFF_MOUSEY, (U32)-1);
  Put32(v, SIM_OFF_POSX, (U32)l->PosX);
  Put32(v, SIM_OFF_POSY, (U32)l->PosY);
  Put32(v, SIM_OFF_VISIBLE, 1);
  if (Bpp <= 8) {
    WritePalette(l, pDevice->pColorConvApi);
  }
  l->PixelVersion = l->PaletteVersion = 1;
  Put32(v, SIM_OFF_PIXELVERSION, 1);
  Put32(v, SIM_OFF_PALETTEVERSION, 1);
  return 0;
}

void SetLutEntry(DEVICE *pDevice, LCD_PIXELINDEX Index, LCD_COLOR Color) {
  LAYER *l = Layer(pDevice);
  // At 4 bits per pixel only indices 0 to 15 pass; this keeps the write within the layer's own
  // palette entries.
  if (!l || !l->pView || l->BitsPerPixel > 8 || Index >= (1u << l->BitsPerPixel)) {
    return;
  }
  U8 *p = l->pView + SIM_OFF_PALETTE + 4 * Index;
  p[0] = (U8)(Color >> 16);
  p[1] = (U8)(Color >> 8);
  p[2] = (U8)Color;
  // Palette changes are announced at once and do not wait for Publish.
  Put32(l->pView, SIM_OFF_PALETTEVERSION, ++l->PaletteVersion);
}

GUI_DEVFUNC GetDevFunc(DEVICE **ppDevice, int Index) {
  (void)ppDevice;
  switch (Index) {
    case FUNC_SETSIZE: return (GUI_DEVFUNC)SetSize;
    case FUNC_SETVSIZE: return (GUI_DEVFUNC)SetVSize;
    case FUNC_INIT: return (GUI_DEVFUNC)Init;
    case FUNC_SETLUTENTRY: return (GUI_DEVFUNC)SetLutEntry;
    default: return nullptr;
  }
}

I32 GetDevProp(DEVICE *pDevice, int Index) {
  LAYER *l = Layer(pDevice);
  // Before Init the recorded depth is 0, so it is derived from the colour conversion and callers
  // get an answer before the section exists.
  int Bpp = l && l->BitsPerPixel ? l->BitsPerPixel : BppOf(pDevice->pColorConvApi);
  switch (Index) {
    case PROP_XSIZE: return l ? l->xSize : 0;
    case PROP_YSIZE: return l ? l->ySize : 0;
    case PROP_VXSIZE: return l ? l->vxSize : 0;
    case PROP_VYSIZE: return l ? l->vySize : 0;
    case PROP_BITSPERPIXEL: return Bpp;
    // 1 << 31 does not fit a signed 32-bit result and a shift by 32 is undefined, so high depths
    // report the largest value; 8 bits give 256.
    case PROP_NUMCOLORS: return Bpp >= 31 ? 0x7FFFFFFF : (I32)(1u << Bpp);
    case PROP_MIRROR_X: case PROP_MIRROR_Y: case PROP_SWAP_XY: return 0;
    default: return -1;
  }
}

void *GetDevData(DEVICE *pDevice, int Index) {
  if (Index != DATA_MEMDEV) {
    return nullptr;
  }
  // The memory device has to match the pixel size in the section: one byte up to 8 bits, four
  // above.
  return GetDevProp(pDevice, PROP_BITSPERPIXEL) <= 8 ? (void *)&GUI_MEMDEV_DEVICE_8
                                                     : (void *)&GUI_MEMDEV_DEVICE_32;
}

void GetRect(DEVICE *pDevice, RECT16 *pRect) {
  LAYER *l = Layer(pDevice);
  pRect->x0 = pRect->y0 = 0;
  // Inclusive corners of the virtual area: a width of 800 gives x1 = 799. Without a layer x1 is
  // -1, an empty rectangle.
  pRect->x1 = (I16)((l ? l->vxSize : 0) - 1);
  pRect->y1 = (I16)((l ? l->vySize : 0) - 1);
}

void Publish() {
  for (LAYER &l : s_aLayer) {
    // However many pixels were written since the last call, the version moves by one; untouched
    // layers keep theirs.
    if (l.pView && l.Dirty) {
      l.Dirty = false;
      Put32(l.pView, SIM_OFF_PIXELVERSION, ++l.PixelVersion);
    }
  }
}

/* Virtual time never runs behind real time; frames of effects wait until real time caught up
   with the time they stand for. */
void FollowRealTime() {
  long long Elapsed = RealMs() - s_tStart;
  GUI_TIMER_TIME Now = GUI_GetTime();
  // With 500 ms elapsed and virtual time at 420, the clock is moved by 80. When virtual time is
  // ahead nothing happens here; OnFrame does the waiting.
  if (Elapsed > Now) {
    GUI_X_Delay((int)(Elapsed - Now));
  }
}

void OnFrame() {
  Publish();
  if (s_Pacing && s_tStart >= 0) {
    // Virtual time 540 against 500 real milliseconds waits 40. One frame waits 200 at most, and a
    // negative lead makes SleepMs return at once.
    long long Ahead = GUI_GetTime() - (RealMs() - s_tStart);
    SleepMs(Ahead > 200 ? 200 : (int)Ahead);
  }
}

/* The viewer's mouse fields of the first layer the mouse is in become the pointer state. */
void ReadMouse() {
  // This state stands when no layer holds the mouse, so leaving the layers also releases a pressed
  // pointer.
  GUI_PID_STATE State = {-1, -1, 0, 0};
  for (int i = 0; i < SIM_MAX_LAYERS; i++) {
    const LAYER &l = s_aLayer[i];
    if (!l.pView) {
      continue;
    }
    I32 x = Get32(l.pView, SIM_OFF_MOUSEX), y = Get32(l.pView, SIM_OFF_MOUSEY);
    if (x < 0 || y < 0 || x >= l.xSize || y >= l.ySize) {
      continue;
    }
    State.x = x;
    State.y = y;
    State.Pressed = (U8)(Get32(l.pView, SIM_OFF_MOUSEKEYS) & SIM_MOUSE_LEFT);
    State.Layer = (U8)i;
    break;
  }
  GUI_PID_STATE Last;
  GUI_PID_GetState(&Last);
  // Storing only differences keeps a resting mouse from producing input on every pass.
  if (State.x != Last.x || State.y != Last.y || State.Pressed != Last.Pressed ||
      State.Layer != Last.Layer) {
    GUI_PID_StoreState(&State);
  }
}

}  // namespace

extern "C" {

const DEVICE_API GUIDRV_Sim_API = {
    DEVICE_CLASS_DRIVER, GUIDRV__NoOpt_DrawBitmap, GUIDRV__NoOpt_DrawHLine,
    GUIDRV__NoOpt_DrawVLine, FillRect, GetPixelIndex, SetPixelIndex, GUIDRV__NoOpt_XorPixel,
    SetOrg, GetDevFunc, GetDevProp, GetDevData, GetRect};

void SIM_SetLayerPos(int LayerIndex, int PosX, int PosY) {
  if (LayerIndex >= 0 && LayerIndex < SIM_MAX_LAYERS) {
    s_aLayer[LayerIndex].PosX = PosX;
    s_aLayer[LayerIndex].PosY = PosY;
  }
}

void SIM_SetCompositeBk(unsigned BkColor) { s_BkColor = BkColor & 0xFFFFFF; }

int SIM_Start(void) {
  if (!s_aLayer[0].pView) {
    return 1;  /* layer 0 must exist: its marker makes the simulation valid */
  }
  // Clears a stop left by an earlier run, which would otherwise end this one at its first
  // SIM_Exec.
  s_Stop = 0;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  DETACH_EndWithParent();  /* unless the application detached (DETACH_Begin) */
  s_pGlobal = SHM_Create(SIM_GLOBAL_NAME, 4096);
  U8 *g = s_pGlobal ? (U8 *)SHM_Map(s_pGlobal) : nullptr;
  if (!g) {
    // This also removes the layer sections and clears their sizes, so the layers must be set up
    // again before another try.
    SIM_End();
    return 1;
  }
  g[0] = 1;  /* AlphaMode: an alpha byte of 255 is opaque, as in 0xAARRGGBB indices */
  s_pPresence = PRES_Create(SIM_CLASS_MAINFRAME);
  if (!s_pPresence) {
    SIM_End();
    return 1;
  }
  // Virtual time already used up counts as elapsed, so both clocks agree at this moment: real 5000
  // and virtual 200 give a start of 4800.
  s_tStart = RealMs() - GUI_GetTime();
  GUI_X_SetFrameHook(OnFrame);
  Publish();
  return 0;
}

int SIM_Exec(void) {
  Publish();
  if (s_tStart >= 0) {
    FollowRealTime();
  }
  ReadMouse();
  return !s_Stop;
}

int SIM_Delay(int ms) {
  int r = SIM_Exec();
  SleepMs(ms);
  // The flag is tested again because a signal may have arrived during the wait.
  return r && !s_Stop;
}

void SIM_End(void) {
  // The hook goes first, so no frame is published or paced while the layers are taken down.
  GUI_X_SetFrameHook(nullptr);
  PRES_Destroy(s_pPresence);
  s_pPresence = nullptr;
  char Name[16];
  for (int i = 0; i < SIM_MAX_LAYERS; i++) {
    LAYER &l = s_aLayer[i];
    if (l.pSection) {
      SHM_Close(l.pSection);
      SHM_Unlink(SIM_LayerName(i, Name));
    }
    // The device may still point to this record; with a null view its pixel calls find nothing to
    // write.
    l = LAYER{};
  }
  if (s_pGlobal) {
    SHM_Close(s_pGlobal);
    SHM_Unlink(SIM_GLOBAL_NAME);
    s_pGlobal = nullptr;
  }
  s_tStart = -1;
}

unsigned char *SIM_GetLayerPixels(int LayerIndex, int *pStride) {
  if (LayerIndex < 0 || LayerIndex >= SIM_MAX_LAYERS || !s_aLayer[LayerIndex].pView) {
    return nullptr;
  }
  // In bytes, not pixels. The returned pointer is valid only until SIM_End.
  if (pStride) *pStride = (int)s_aLayer[LayerIndex].Stride;
  return s_aLayer[LayerIndex].pView + SIM_OFF_PIXELS;
}

unsigned SIM_GetPixelVersion(int LayerIndex) {
  return LayerIndex >= 0 && LayerIndex < SIM_MAX_LAYERS ? s_aLayer[LayerIndex].PixelVersion : 0;
}

void SIM_SetFramePacing(int OnOff) { s_Pacing = OnOff != 0; }

}  // extern "C"
