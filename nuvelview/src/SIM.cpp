/*
 * SIM: attaching to the simulation and reading its sections. See SIM.h.
 */
#include "SIM.h"

#include "PRES.h"
#include "SHM.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct Slot {
  SHM_SECTION* section;  // open handle, or null (tried again at the next poll)
  uint8_t* view;         // mapped view, or null
  SIM_LAYER table;
};

Slot g_layers[SIM_MAX_LAYERS];
SHM_SECTION* g_global;
int g_alphaMode;
int g_layerCount;
// While no section name was created or removed, the names not open are still absent and the
// global section's name still leads to g_global: a poll skips looking them up. Every
// kFullLookup-th poll looks them up all the same.
SHM_NAMES_MARK g_names;
int g_pollsSinceLookup;
const int kFullLookup = 50;

int32_t Get32(const uint8_t* p, size_t off) {
  int32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}

void Put32(uint8_t* p, size_t off, int32_t v) { std::memcpy(p + off, &v, 4); }

void Sleep200ms() {
  timespec ts{0, 200 * 1000 * 1000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

const char* SIM_SectionName(int layer, char buf[16]) {
  std::strcpy(buf, "NuvelLCDMap");
  if (layer > 0) {
    buf[11] = char(0x30 + layer);
    buf[12] = 0;
  }
  return buf;
}

const SIM_LAYER* SIM_GetLayer(int layer) {
  if (layer < 0 || layer >= SIM_MAX_LAYERS) return nullptr;
  return &g_layers[layer].table;
}

bool SIM_IsOpen(int layer) {
  return layer >= 0 && layer < SIM_MAX_LAYERS && g_layers[layer].section != nullptr;
}

bool SIM_IsValid(void) {
  const Slot& l0 = g_layers[0];
  if (l0.view) return l0.view[0] == SIM_MARKER;
  // A layer set up directly from a view (no section) counts as well.
  return l0.table.header && l0.table.header[0] == SIM_MARKER;
}

bool SIM_SetupLayer(int layer, uint8_t* view, size_t length) {
  if (layer < 0 || layer >= SIM_MAX_LAYERS) return false;
  SIM_LAYER& t = g_layers[layer].table;
  t = SIM_LAYER{};
  if (!view || length < SIM_PIXELS) return false;
  int32_t xs = Get32(view, SIM_XSIZE), ys = Get32(view, SIM_YSIZE);
  int32_t vxs = Get32(view, SIM_VXSIZE), vys = Get32(view, SIM_VYSIZE);
  int32_t bpp = Get32(view, SIM_BITSPERPIXEL);
  const int32_t kMax = 1 << 16;
  if (xs < 0 || ys < 0 || vxs < 0 || vys < 0 || xs >= kMax || ys >= kMax || vxs >= kMax || vys >= kMax)
    return false;
  if (bpp < 1 || bpp > 32) return false;
  if (xs > vxs || ys > vys) return false;  // the visible screen lies inside the buffer
  size_t stride = bpp <= 8 ? (size_t(vxs) + 3) & ~size_t(3) : 4 * size_t(vxs);
  // stride < 2^18 and vys < 2^16: the product cannot overflow size_t.
  if (stride * size_t(vys) > length - SIM_PIXELS) return false;
  t.header = view;
  t.bitmapHeader = view + SIM_BITMAPHEADER;
  t.pixels = view + SIM_PIXELS;
  t.length = length;
  t.xSize = xs, t.ySize = ys, t.vxSize = vxs, t.vySize = vys, t.bitsPerPixel = bpp;
  t.stride = stride;
  return true;
}

void SIM_Detach(void) {
  for (Slot& s : g_layers) {
    if (s.section) SHM_Close(s.section);  // unmaps the view as well
    s.section = nullptr;
    s.view = nullptr;
    s.table = SIM_LAYER{};
  }
  if (g_global) SHM_Close(g_global);
  g_global = nullptr;
  g_names = SHM_NAMES_MARK{};  // the names let go must be looked up again
}

int SIM_CountLayers(void) {
  while (g_layerCount < SIM_MAX_LAYERS && SIM_IsOpen(g_layerCount) && SIM_Read(g_layerCount, SIM_XSIZE) != 0)
    ++g_layerCount;
  return g_layerCount;
}

int SIM_GetLayerCount(void) { return g_layerCount; }

void SIM_Poll(const SIM_HOOKS* h) {
  static const SIM_HOOKS none{};
  if (!h) h = &none;
  // The fit looks at the layers counted so far: count the ones this poll set up first.
  auto fit = [h] {
    SIM_CountLayers();
    if (h->fitFrame) h->fitFrame(h->ctx);
  };
  if (!PRES_Exists("GUI Simulation Mainframe") && !PRES_Exists("GUI Device")) {
    SIM_Detach();
    return;
  }
  // Sections the simulation removed belong to one that ended (a new one may already run under
  // the same names): let everything go and attach afresh. A section it shrank would fault
  // beyond its end: its layer goes idle until the next detach.
  for (Slot& s : g_layers) {
    if (!s.section) continue;
    SHM_STATE st = SHM_Check(s.section);
    if (st == SHM_REMOVED) {
      SIM_Detach();
      break;
    }
    if (st == SHM_SHRUNK) {
      SHM_Unmap(s.section);
      s.view = nullptr;
      s.table = SIM_LAYER{};
    }
  }
  bool lookUp = !SHM_NamesUnchanged(&g_names) || ++g_pollsSinceLookup >= kFullLookup;
  if (lookUp) g_pollsSinceLookup = 0;
  uint8_t mode;
  if (!lookUp) {
    if (g_global && SHM_ReadAt(g_global, 0, &mode, 1)) g_alphaMode = mode;
  } else if (SHM_SECTION* g = SHM_Open("NuvelGlobalMap")) {
    if (SHM_ReadAt(g, 0, &mode, 1)) g_alphaMode = mode;  // byte 0, without mapping the section
    if (g_global) SHM_Close(g_global);
    g_global = g;
  }
  bool openLayer = true, openColor = true, openedThisPoll = false;
  for (int i = 0; i < SIM_MAX_LAYERS; ++i) {
    Slot& s = g_layers[i];
    if (s.section) {
      if (openedThisPoll) fit();
      continue;
    }
    openedThisPoll = true;
    if (!lookUp) continue;  // still absent
    char name[16];
    s.section = SHM_Open(SIM_SectionName(i, name));
    s.view = s.section ? static_cast<uint8_t*>(SHM_Map(s.section)) : nullptr;
    if (!s.view) continue;
    if (i == 0) Sleep200ms();  // let the simulation fill the header
    if (!SIM_IsValid() || !SIM_SetupLayer(i, s.view, SHM_ViewSize(s.section))) {
      fit();
      continue;
    }
    if (i == 0) {
      if (h->hasLayerWindow && h->hasLayerWindow(h->ctx)) openLayer = false;
      if (h->hasColorWindow && h->hasColorWindow(h->ctx)) openColor = false;
    }
    if (s.table.xSize == 0 || s.table.ySize == 0) openLayer = openColor = false;
    if (openLayer && h->openLayerWindow) h->openLayerWindow(h->ctx, i);
    if (openColor && h->openColorWindow) h->openColorWindow(h->ctx, i);
    fit();
  }
  SIM_CountLayers();
}

int32_t SIM_Read(int layer, SIM_FIELD field) {
  if (field == SIM_BKCOLOR || field == SIM_COMPOSITESIZE) layer = 0;
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->header) return 0;
  return Get32(t->header, size_t(field));
}

uint32_t SIM_GetPaletteColor(int entry, int layer) {
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->header || entry < 0 || entry > 255) return 0;
  const uint8_t* e = t->header + SIM_PALETTE + 4 * entry;
  return uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16;
}

uint32_t SIM_GetPixel(int layer, int x, int y) {
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->pixels || x < 0 || y < 0 || x >= t->vxSize || y >= t->vySize) return 0;
  const uint8_t* row = t->pixels + size_t(y) * t->stride;
  if (t->bitsPerPixel <= 8) return row[x];
  uint32_t v;
  std::memcpy(&v, row + 4 * size_t(x), 4);
  return v;
}

void SIM_SetMouse(int x, int y, int keys, int layer) {
  if (layer < 0) layer = 0;
  const SIM_LAYER* t = SIM_GetLayer(layer);
  if (!t || !t->header) return;
  Put32(t->header, SIM_MOUSEX, x);
  Put32(t->header, SIM_MOUSEY, y);
  Put32(t->header, SIM_MOUSEKEYS, keys);
}

void SIM_GetMouse(int layer, int* x, int* y, int* keys) {
  if (layer < 0) layer = 0;
  *x = SIM_Read(layer, SIM_MOUSEX);
  *y = SIM_Read(layer, SIM_MOUSEY);
  *keys = SIM_Read(layer, SIM_MOUSEKEYS);
}

int SIM_AlphaMode(void) { return g_alphaMode; }
