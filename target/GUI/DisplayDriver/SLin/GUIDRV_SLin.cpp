/*
 * GUIDRV_SLin.cpp: core of the linear-memory driver: context, configuration, sizes, origin,
 * FUNC_INIT and FUNC_EXIT, and the change-only write cache.
 *
 * The cache mirrors the display memory. A byte is dirty only when its value differs from what
 * the display shows: pShown keeps the bytes last sent, paSent one bit per byte that says pShown
 * is known. After FUNC_INIT every bit is clear, so every byte counts as changed until it has
 * been sent once; a byte drawn over and back while the cache is locked is not sent. Dirty bytes
 * are kept as one byte span per line; a flush sends, within each span, the runs of bytes that
 * differ (runs closer than kMergeGap equal bytes go out as one), and consecutive lines whose
 * only run covers the same columns as one rectangle. The dirty rectangle (pixels) is kept
 * beside the spans as their bounding box.
 */
#include "GUIDRV_SLin_Private.h"
#include "../GUIDRV_Geometry.h"

extern "C" {

// Stands between the drawing code and a display controller, passing bytes straight to the bus or
// through a RAM cache. Configuration, port and pfInit are stored in the context first; FUNC_INIT
// then runs pfInit, checks that access functions are in place, fixes the line length and allocates
// the cache. SetAdapter chooses the access functions from UseCache, so the configuration must be
// set before it runs. Drawing enters by WriteVMEM for single bytes or SendCache for rectangles;
// while the cache is locked both record dirty areas, which _Flush later sends.
static const int kEmptyLo = 9999, kEmptyHi = -9999;
static const int kStatusTries = 10000;
static const int kMergeGap = 6;

// Sets inverted bounds, so the first widening replaces both ends. Per line the minimum becomes
// 0xFFFF and the maximum 0, which the senders read as an empty span. NumLines must already match
// the arrays.
static void _ResetDirty(SLIN_CONTEXT *p) {
  p->DirtyX0 = kEmptyLo;
  p->DirtyY0 = kEmptyLo;
  p->DirtyX1 = kEmptyHi;
  p->DirtyY1 = kEmptyHi;
  if (p->paMinX) {
    GUI__pfMemset(p->paMinX, 0xFF, size_t(2 * p->NumLines));
    GUI__pfMemset(p->paMaxX, 0x00, size_t(2 * p->NumLines));
  }
}

// Returns the existing context or makes one on first use. The zero fill matters: null function
// pointers are how later code sees that no bus or adapter is set. Gives null without a device or
// memory.
SLIN_CONTEXT *GUIDRV__SLin_CreateContext(DEVICE *pDevice) {
  if (!pDevice) {
    return nullptr;
  }
  if (!pDevice->pDriverContext) {
    SLIN_CONTEXT *p = (SLIN_CONTEXT *)GUI_ALLOC_GetFixedBlock(sizeof(SLIN_CONTEXT));
    if (!p) {
      return nullptr;
    }
    GUI__pfMemset(p, 0, sizeof(SLIN_CONTEXT));
    _ResetDirty(p);
    pDevice->pDriverContext = p;
  }
  return (SLIN_CONTEXT *)pDevice->pDriverContext;
}

static int _ControlCache(DEVICE *pDevice, int Cmd);
static void _Refresh(DEVICE *pDevice);

// Does nothing until a context exists, so the size has to be set first. A negative offset rejects
// the whole configuration. Without a cache the two cache functions stay null, and GetDevFunc then
// hands out null for them.
void GUIDRV_SLin_Config(DEVICE *pDevice, const SLIN_CONFIG *pConfig) {
  if (!pDevice || !pDevice->pDriverContext || !pConfig || pConfig->XOffset < 0 || pConfig->YOffset < 0) {
    return;
  }
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  p->XOffset = pConfig->XOffset;
  p->YOffset = pConfig->YOffset;
  p->UseCache = pConfig->UseCache;
  p->UseMirror = pConfig->UseMirror;
  p->UseCheckBusy = pConfig->UseCheckBusy;
  p->DualScan = pConfig->DualScan;
  p->pfControlCache = p->UseCache ? _ControlCache : nullptr;
  p->pfRefresh = p->UseCache ? _Refresh : nullptr;
}

void GUIDRV_SLin_SetBus8(DEVICE *pDevice, const PORT_API *pPort) {
  if (!pDevice || !pDevice->pDriverContext || !pPort) {
    return;
  }
  ((SLIN_CONTEXT *)pDevice->pDriverContext)->Port = *pPort;
}

void GUIDRV__SLin_SetInit(DEVICE *pDevice, void (*pfInit)(DEVICE *pDevice)) {
  if (pDevice && pDevice->pDriverContext) {
    ((SLIN_CONTEXT *)pDevice->pDriverContext)->pfInit = pfInit;
  }
}

I32 GUIDRV__SLin_GetDevProp(DEVICE *pDevice, int Index) {
  return GUIDRV__GetSizeProp((const SLIN_CONTEXT *)pDevice->pDriverContext, Index);
}

void GUIDRV__SLin_GetRect(DEVICE *pDevice, RECT16 *pRect) {
  GUIDRV__GetVirtualRect((const SLIN_CONTEXT *)pDevice->pDriverContext, pRect);
}

static void _SetSize(DEVICE *pDevice, int xSize, int ySize) {
  GUIDRV__StoreSize(GUIDRV__SLin_CreateContext(pDevice), xSize, ySize);
}

static void _SetVSize(DEVICE *pDevice, int vxSize, int vySize) {
  GUIDRV__StoreVSize(GUIDRV__SLin_CreateContext(pDevice), vxSize, vySize);
}

// Clears the pointers and sizes together: with CacheSize 0 the bounds checks on cache addresses
// fail. The span pointers are nulled before _ResetDirty, which would otherwise write into freed
// blocks.
static void _FreeCache(SLIN_CONTEXT *p) {
  GUI_ALLOC_FreeFixedBlock(p->pCache);
  GUI_ALLOC_FreeFixedBlock(p->paMinX);
  GUI_ALLOC_FreeFixedBlock(p->paMaxX);
  GUI_ALLOC_FreeFixedBlock(p->paSent);
  GUI_ALLOC_FreeFixedBlock(p->pShown);
  p->pShown = nullptr;
  p->pCache = nullptr;
  p->paMinX = p->paMaxX = nullptr;
  p->paSent = nullptr;
  p->CacheSize = 0;
  p->NumLines = 0;
  p->CacheDirty = 0;
  _ResetDirty(p);
}

static void _ExitDevice(DEVICE *pDevice) {
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  if (!p) {
    return;
  }
  // The cache blocks are reachable only through the context, so they go first.
  _FreeCache(p);
  GUI_ALLOC_FreeFixedBlock(p);
  pDevice->pDriverContext = nullptr;
}

// Size, init and exit functions are available before a context exists, since setting a size is
// what creates it. The cache functions come from the context and depend on its configuration.
GUI_DEVFUNC GUIDRV__SLin_GetDevFunc(DEVICE **ppDevice, int Index) {
  const SLIN_CONTEXT *p = (ppDevice && *ppDevice) ? (const SLIN_CONTEXT *)(*ppDevice)->pDriverContext : nullptr;
  switch (Index) {
  case FUNC_SETVSIZE: return (GUI_DEVFUNC)_SetVSize;
  case FUNC_SETSIZE: return (GUI_DEVFUNC)_SetSize;
  case FUNC_INIT: return (GUI_DEVFUNC)GUIDRV__SLin_Init;
  case FUNC_CONTROLCACHE: return p ? (GUI_DEVFUNC)p->pfControlCache : nullptr;
  case FUNC_REFRESH: return p ? (GUI_DEVFUNC)p->pfRefresh : nullptr;
  case FUNC_EXIT: return (GUI_DEVFUNC)_ExitDevice;
  }
  return nullptr;
}

// Shift that turns a pixel column into a byte column. At 4 bits it is 1, so pixel 5 lies in byte
// 2; at 8 bits it is 0.
int GUIDRV__SLin_Shift(const SLIN_CONTEXT *p) {
  switch (p->BitsPerPixel) {
  case 1: return 3;
  case 2: return 2;
  case 4: return 1;
  }
  return 0;
}

/* ---- Cache ---- */

/* The display is known to show Data (controller form) at Addr. */
static bool _Shows(const SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  // The known bit is tested first because pShown is not filled at allocation. Address 19 uses bit
  // 3 of paSent[2].
  return ((p->paSent[Addr >> 3] >> (Addr & 7)) & 1) && p->pShown[Addr] == Data;
}

/* The cache byte at Addr is what the display shows. */
static bool _Current(const SLIN_CONTEXT *p, U32 Addr) {
  return _Shows(p, Addr, p->pCache[Addr]);
}

// Makes the bytes count as changed whatever their value, so the next flush that spans them sends
// them again. Stops at the end of the cache.
static void _Forget(SLIN_CONTEXT *p, U32 Addr, int n) {
  for (; n > 0 && Addr < U32(p->CacheSize); n--, Addr++) {
    p->paSent[Addr >> 3] = U8(p->paSent[Addr >> 3] & ~(1u << (Addr & 7)));
  }
}

// Copies the present cache bytes to pShown, so call it after sending them and before the cache
// changes again. Does nothing without a cache.
void GUIDRV__SLin_MarkSent(SLIN_CONTEXT *p, U32 Addr, int n) {
  if (!p->paSent) {
    return;
  }
  for (; n > 0 && Addr < U32(p->CacheSize); n--, Addr++) {
    p->paSent[Addr >> 3] = U8(p->paSent[Addr >> 3] | (1u << (Addr & 7)));
    p->pShown[Addr] = p->pCache[Addr];
  }
}

// Takes pixels, while _MarkSpans takes byte columns. Setting CacheDirty here is essential: _Flush
// returns early without it, even if spans are marked.
static void _WidenRect(SLIN_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (x0 < p->DirtyX0) { p->DirtyX0 = I16(x0); }
  if (y0 < p->DirtyY0) { p->DirtyY0 = I16(y0); }
  if (x1 > p->DirtyX1) { p->DirtyX1 = I16(x1); }
  if (y1 > p->DirtyY1) { p->DirtyY1 = I16(y1); }
  p->CacheDirty = 1;
}

/* Byte columns c0..c1 of lines y0..y1 become dirty. */
static void _MarkSpans(SLIN_CONTEXT *p, int c0, int y0, int c1, int y1) {
  if (!p->paMinX) {
    return;
  }
  if (c0 < 0) { c0 = 0; }
  if (c1 > p->BytesPerLine - 1) { c1 = p->BytesPerLine - 1; }
  if (y0 < 0) { y0 = 0; }
  if (y1 > p->NumLines - 1) { y1 = p->NumLines - 1; }
  // After clamping, a range wholly outside the buffer has its start past its end, and the loop
  // conditions drop it.
  for (int y = y0; y <= y1 && c0 <= c1; y++) {
    if (c0 < p->paMinX[y]) { p->paMinX[y] = U16(c0); }
    if (c1 > p->paMaxX[y]) { p->paMaxX[y] = U16(c1); }
  }
}

// The same translation serves writing and reading back, so a read returns the written byte only if
// applying pfData twice restores it.
static U8 _Xlat(SLIN_CONTEXT *p, U8 b) {
  return p->pfData ? p->pfData(p, b) : b;
}

static U8 _GetData(SLIN_CONTEXT *p, U32 Addr) {
  return Addr < U32(p->CacheSize) ? p->pCache[Addr] : 0;
}

static void _PutData(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  if (Addr < U32(p->CacheSize)) {
    p->pCache[Addr] = Data;
  }
}

static U8 _ReadCached(SLIN_CONTEXT *p, U32 Addr) {
  return _Xlat(p, p->pfGetData(p, Addr));
}

static U8 _ReadDirect(SLIN_CONTEXT *p, U32 Addr) {
  return _Xlat(p, p->pfReadData(p, Addr));
}

// Stores the translated byte, sends that stored form untranslated, then records it as shown.
static void _WriteCached(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  const U8 t = _Xlat(p, Data);
  p->pfPutData(p, Addr, t);
  p->pfWriteData(p, Addr, p->pfGetData(p, Addr));
  GUIDRV__SLin_MarkSent(p, Addr, 1);
}

static void _StoreCached(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  p->pfPutData(p, Addr, _Xlat(p, Data));
}

static void _WriteDirect(SLIN_CONTEXT *p, U32 Addr, U8 Data) {
  p->pfWriteData(p, Addr, _Xlat(p, Data));
}

static void _SendNothing(SLIN_CONTEXT *, int, int, int, int) {}

static void _NoFlush(void) {}

// Call with UseCache and Port already set, since both decide what is installed here. The cached
// variants read back from RAM; the direct ones read from the controller.
void GUIDRV__SLin_SetAdapter(SLIN_CONTEXT *p, const SLIN_ADAPTER *pAdapter) {
  const bool Cached = p->UseCache != 0;
  p->pfSetAddr = pAdapter->pfSetAddr;
  p->pfWriteData = pAdapter->pfWriteData;
  p->pfReadData = pAdapter->pfReadData;
  p->pfData = pAdapter->pfData;
  p->pfPutData = _PutData;
  p->pfGetData = _GetData;
  p->pfReadVMEM = Cached ? _ReadCached : _ReadDirect;
  p->pfWriteVMEM = Cached ? _WriteCached : _WriteDirect;
  p->pfWrite2Cache = Cached ? _StoreCached : _WriteDirect;
  p->pfSendCache = Cached ? pAdapter->pfSendRect : _SendNothing;
  if (!p->Port.pfFlushBus) {
    p->Port.pfFlushBus = _NoFlush;
  }
  const PORT_API &Port = p->Port;
  const bool Block = pAdapter->BlockA0 ? Port.pfWriteM8_A0 != nullptr : Port.pfWriteM8_A1 != nullptr;
  const bool Read = pAdapter->ReadA0 ? Port.pfRead8_A0 != nullptr : Port.pfRead8_A1 != nullptr;
  // A cached driver sends by block writes and needs no read function; a direct one must read
  // display memory instead. If a needed function is missing, the nulled pointers and BusError make
  // FUNC_INIT fail, and WriteVMEM returns at once.
  if (!Port.pfWrite8_A0 || !Port.pfWrite8_A1 || !(Cached ? Block : Read)) {
    p->BusError = 1;
    p->pfReadVMEM = nullptr;
    p->pfWriteVMEM = nullptr;
    p->pfWrite2Cache = nullptr;
    p->pfSendCache = _SendNothing;
  }
}

// Waits until all bits of Mask are set together: with Mask 3, a status of 1 keeps it polling.
// Returns 0 when ready. After kStatusTries reads, or without a read function, it returns 1 and
// sets BusError, which stays set until the next FUNC_INIT.
int GUIDRV__SLin_WaitStatus(SLIN_CONTEXT *p, U8 (*pfRead)(void), int Mask) {
  if (!pfRead) {
    p->BusError = 1;
    return 1;
  }
  for (int i = 0; i < kStatusTries; i++) {
    if ((pfRead() & Mask) == Mask) {
      return 0;
    }
  }
  p->BusError = 1;
  return 1;
}

// Data is in drawing form and t in controller form; cache and pShown hold the latter. (x, y)
// serves the dirty rectangle, while the span is worked out from Addr.
void GUIDRV__SLin_WriteVMEM(SLIN_CONTEXT *p, U32 Addr, U8 Data, int x, int y) {
  if (!p->pfWriteVMEM) {
    return; /* no bus or no adapter */
  }
  if (p->pCache) {
    if (Addr >= U32(p->CacheSize)) {
      return;
    }
    const U8 t = _Xlat(p, Data);
    // Both tests are needed: the cache may already hold this value while the display still waits
    // for it, or the display may show it while the cache holds a newer one.
    if (p->pfGetData(p, Addr) == t && _Shows(p, Addr, t)) {
      return; /* the display already shows this byte */
    }
    if (p->CacheLocked) {
      p->pfWrite2Cache(p, Addr, Data);
      // If 0x0F is shown and 0xFF is drawn under lock, the byte is marked. Drawing 0x0F again
      // updates the cache without marking; the old span remains, but the flush finds the byte
      // current and skips it.
      if (!_Shows(p, Addr, t)) {
        _WidenRect(p, x, y, x, y);
        const int Line = int(Addr / U32(p->BytesPerLine)), Col = int(Addr % U32(p->BytesPerLine));
        _MarkSpans(p, Col, Line, Col, Line);
      }
      return;
    }
  } else if (p->CacheLocked) {
    p->pfWrite2Cache(p, Addr, Data);
    return;
  }
  p->pfWriteVMEM(p, Addr, Data);
  p->Port.pfFlushBus();
}

/* End of the run that starts at the differing byte Base + c: later differing bytes join it
 * while at most kMergeGap equal ones lie between. */
static int _RunEnd(const SLIN_CONTEXT *p, U32 Base, int c, int c1) {
  int e = c, k = c + 1;
  while (k <= c1) {
    int g = k;
    while (g <= c1 && _Current(p, Base + U32(g))) {
      g++;
    }
    // With differing bytes at 2, 5 and 20, the run from 2 takes in 5 (two equal bytes between) and
    // stops there, as 14 equal bytes exceed kMergeGap.
    if (g > c1 || g - k > kMergeGap) {
      break;
    }
    e = g;
    k = g + 1;
  }
  return e;
}

/* The differing bytes of line y's dirty span form one run (gaps merged); its columns. */
static bool _SingleRun(const SLIN_CONTEXT *p, int y, int *pc, int *pe) {
  const int c0 = p->paMinX[y], c1 = p->paMaxX[y];
  if (c1 < c0) {
    return false;
  }
  const U32 Base = U32(y * p->BytesPerLine);
  int c = c0;
  while (c <= c1 && _Current(p, Base + U32(c))) {
    c++;
  }
  if (c > c1) {
    return false;
  }
  const int e = _RunEnd(p, Base, c, c1);
  // One more differing byte after the run means a second run, so the line can't join a rectangle
  // and the caller sends its runs separately.
  for (int k = e + 1; k <= c1; k++) {
    if (!_Current(p, Base + U32(k))) {
      return false;
    }
  }
  *pc = c;
  *pe = e;
  return true;
}

/* Sends every dirty span: the runs that differ; consecutive lines whose only run covers the
 * same columns as one rectangle. */
static int _SendSpans(SLIN_CONTEXT *p) {
  int NumSent = 0;
  const int s = GUIDRV__SLin_Shift(p);
  // Last widens the end column to the final pixel of its byte. At 2 bits, byte columns 1 to 2
  // become pixels 4 to 11.
  const int Last = (1 << s) - 1;
  int y = 0;
  while (y < p->NumLines) {
    const int c0 = p->paMinX[y], c1 = p->paMaxX[y];
    if (c1 < c0) {
      y++;
      continue;
    }
    int rc, re;
    if (_SingleRun(p, y, &rc, &re)) {
      int y1 = y, nc, ne;
      // Extends the rectangle downwards while the next line has exactly the same columns. A clean
      // line between two equal runs ends it, because _SingleRun fails there.
      while (y1 + 1 < p->NumLines && _SingleRun(p, y1 + 1, &nc, &ne) && nc == rc && ne == re) {
        y1++;
      }
      p->pfSendCache(p, rc << s, y, (re << s) + Last, y1);
      NumSent++;
      for (int l = y; l <= y1; l++) {
        GUIDRV__SLin_MarkSent(p, U32(l * p->BytesPerLine + rc), re - rc + 1);
      }
      y = y1 + 1;
      continue;
    }
    // Reached when the span holds several runs, or none because all its bytes were drawn back to
    // what is shown; in the latter case nothing is sent.
    const U32 Base = U32(y * p->BytesPerLine);
    int c = c0;
    while (c <= c1) {
      while (c <= c1 && _Current(p, Base + U32(c))) {
        c++;
      }
      if (c > c1) {
        break;
      }
      const int e = _RunEnd(p, Base, c, c1);
      p->pfSendCache(p, c << s, y, (e << s) + Last, y);
      NumSent++;
      GUIDRV__SLin_MarkSent(p, Base + U32(c), e - c + 1);
      c = e + 1;
    }
    y++;
  }
  // The count tells _Flush whether the bus needs flushing at all.
  return NumSent;
}

// Sends pending changes even while the cache is locked. The lock is lifted during the sends and
// then restored, so CACHE_FLUSH in the middle of a locked sequence leaves it locked.
static void _Flush(SLIN_CONTEXT *p) {
  if (!p->CacheDirty) {
    return;
  }
  const I32 Locked = p->CacheLocked;
  p->CacheLocked = 0;
  p->CacheDirty = 0;
  if (p->pCache && p->paMinX && _SendSpans(p)) {
    p->Port.pfFlushBus();
  }
  _ResetDirty(p);
  p->CacheLocked = Locked;
}

// Takes an inclusive pixel rectangle whose bytes are already in the cache. At 1 bit, pixels 5 to
// 17 touch byte columns 0 to 2, hence three bytes per line.
void GUIDRV__SLin_SendCache(SLIN_CONTEXT *p, int x0, int y0, int x1, int y1) {
  if (x0 > x1 || y0 > y1) {
    return;
  }
  const int s = GUIDRV__SLin_Shift(p);
  if (p->CacheLocked) {
    _WidenRect(p, x0, y0, x1, y1);
    _MarkSpans(p, x0 >> s, y0, x1 >> s, y1);
    for (int y = y0; y <= y1 && p->paSent; y++) {
      // Forgetting the bytes forces the whole rectangle out at the next flush, including bytes
      // equal to those shown.
      _Forget(p, U32(y * p->BytesPerLine + (x0 >> s)), (x1 >> s) - (x0 >> s) + 1);
    }
    return;
  }
  // Unlocked, the rectangle goes out whole without comparison, and is recorded as shown after the
  // send.
  p->pfSendCache(p, x0, y0, x1, y1);
  p->Port.pfFlushBus();
  for (int y = y0; y <= y1; y++) {
    GUIDRV__SLin_MarkSent(p, U32(y * p->BytesPerLine + (x0 >> s)), (x1 >> s) - (x0 >> s) + 1);
  }
}

// Returns the dirty flag after the command: 0 once flushed, nonzero while locked changes wait.
static int _ControlCache(DEVICE *pDevice, int Cmd) {
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  if (!p) {
    return 0;
  }
  switch (Cmd) {
  case CACHE_UNLOCK:
    // Cleared before the flush, because _Flush restores the lock state it finds on entry.
    p->CacheLocked = 0;
    _Flush(p);
    break;
  case CACHE_LOCK:
    p->CacheLocked = 1;
    break;
  case CACHE_FLUSH:
    _Flush(p);
    break;
  }
  return p->CacheDirty;
}

// Resends the whole cache, locked or not. _WidenRect raises the dirty flag, the spans cover all
// lines, and _Forget makes every byte differ, so the flush finds the same full-width run on each
// line and sends one rectangle.
static void _Refresh(DEVICE *pDevice) {
  SLIN_CONTEXT *p = (SLIN_CONTEXT *)pDevice->pDriverContext;
  if (!p || !p->pCache || p->NumLines <= 0) {
    return;
  }
  const int s = GUIDRV__SLin_Shift(p);
  _WidenRect(p, 0, 0, (p->BytesPerLine << s) - 1, p->NumLines - 1);
  _MarkSpans(p, 0, 0, p->BytesPerLine - 1, p->NumLines - 1);
  _Forget(p, 0, p->CacheSize);
  _Flush(p);
}

/* ---- Origin ---- */

void GUIDRV__SLin_SetOrg(DEVICE *pDevice, int x, int y) {
  SLIN_CONTEXT *p = GUIDRV__SLin_CreateContext(pDevice);
  SETORG_INFO Info;
  Info.xPos = x;
  Info.yPos = y;
  const int r = LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_SETORG, &Info);
  // The application's callback gets the request first; the driver moves the start address itself
  // only when the callback answers -1. The x position goes no further than that callback.
  if (r != -1 || !p || !p->pfSetStartAddr) {
    return;
  }
  const int Layer = pDevice->LayerIndex;
  const int Orient = (LCD_GetMirrorXEx(Layer) ? ORIENT_MIRROR_X : 0) | (LCD_GetMirrorYEx(Layer) ? ORIENT_MIRROR_Y : 0) |
                     (LCD_GetSwapXYEx(Layer) ? ORIENT_SWAP_XY : 0);
  const int Line = (Orient == 3 || Orient == 6) ? p->vySize - p->ySize - y : y;
  p->StartAddr = Line * p->BytesPerLine;
  p->pfSetStartAddr(p);
}

/* ---- FUNC_INIT ---- */

static int _AllocCache(SLIN_CONTEXT *p, int Lines) {
  _FreeCache(p);
  // The length limit keeps byte columns below 0xFFFF, the value that marks an empty line in
  // paMinX.
  if (Lines <= 0 || p->BytesPerLine <= 0 || p->BytesPerLine > 0xFFFE || !GUIDRV__BlockBytes(p->BytesPerLine, Lines)) {
    return 1;
  }
  const int Size = p->BytesPerLine * Lines;
  p->pCache = (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(Size));
  // Each allocation is tried only if the one before succeeded, so testing the last pointer covers
  // all five.
  p->paMinX = p->pCache ? (U16 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(2 * Lines)) : nullptr;
  p->paMaxX = p->paMinX ? (U16 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(2 * Lines)) : nullptr;
  p->paSent = p->paMaxX ? (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE((Size + 7) / 8)) : nullptr;
  p->pShown = p->paSent ? (U8 *)GUI_ALLOC_GetFixedBlock(GUI_ALLOC_DATATYPE(Size)) : nullptr;
  if (!p->pShown) {
    _FreeCache(p);
    return 1;
  }
  GUI__pfMemset(p->pCache, 0, size_t(Size));
  GUI__pfMemset(p->paSent, 0, size_t((Size + 7) / 8));
  p->CacheSize = Size;
  p->NumLines = Lines;
  // Must follow the assignment of NumLines, which sets how much of the span arrays is cleared.
  _ResetDirty(p);
  return 0;
}

int GUIDRV__SLin_Init(DEVICE *pDevice) {
  SLIN_CONTEXT *p = GUIDRV__SLin_CreateContext(pDevice);
  if (!p) {
    return 1;
  }
  const DEVICE_API *pApi = pDevice->pDeviceApi;
  p->BitsPerPixel = pApi->pfGetDevProp(pDevice, PROP_BITSPERPIXEL);
  // Zero means undecided: pfInit may set its own line length, and the calculation below runs only
  // if it did not.
  p->BytesPerLine = 0;
  p->BusError = 0;
  if (p->pfInit) {
    p->pfInit(pDevice);
  }
  // Also catches a device without pfInit or adapter, whose access functions are still null.
  // Clearing pfSetStartAddr keeps SetOrg from addressing a controller that was not set up.
  if (!p->pfReadVMEM || !p->pfWriteVMEM || !p->pfWrite2Cache || p->BusError || !GUIDRV__SizesFit(p)) {
    p->pfSetStartAddr = nullptr;
    return 1;
  }
  /* The mapping covers the virtual area on both axes (at least the visible one). */
  const int xExt = p->vxSize > p->xSize ? p->vxSize : p->xSize;
  const int yExt = p->vySize > p->ySize ? p->vySize : p->ySize;
  const bool Swap = pApi->pfGetDevProp(pDevice, PROP_SWAP_XY) > 0;
  // With swapped axes the logical height runs along a memory line, so the extents change places.
  const int Columns = Swap ? yExt : xExt, Rows = Swap ? xExt : yExt;
  if (p->BytesPerLine == 0) {
    /* Worked out in 64 bits; a line beyond the 16-bit addresses of the controllers is refused. */
    const long long Bits = ((long long)Columns + p->XOffset) * p->BitsPerPixel;
    if (Bits <= 0 || (Bits + 7) / 8 > 0xFFFE) {
      return 1;
    }
    // Rounds up to whole bytes: 122 columns plus an XOffset of 8 at 1 bit are 130 bits, so 17
    // bytes.
    p->BytesPerLine = int((Bits + 7) / 8);
  }
  if (p->UseCache) {
    // YOffset adds lines ahead of the picture, and the cache has to hold them too.
    if (_AllocCache(p, Rows + p->YOffset)) {
      return 1;
    }
  }
  // The application's CMD_INIT callback runs last, when the cache and line length are ready, and
  // its result becomes that of FUNC_INIT.
  return LCD_X_DisplayDriver(unsigned(pDevice->LayerIndex), CMD_INIT, nullptr);
}

}  // extern "C"
