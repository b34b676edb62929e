/*
 * Kivo: the runtime core of generated screens. It creates a screen with its objects from the
 * root info, applies the setup items, resolves every object's rectangle from its coordinate
 * rules, keeps the application variables and delivers their changes to the screens, and draws
 * resources (streamed bitmaps from memory; files go through Kivo_FileAccess).
 *
 * Layout: a rule being applied is marked in progress (Resolved 2), so rules that refer to each
 * other in a circle fail instead of recursing; they stay unresolved.
 */
#include "Kivo.h"
#include "../MemDev/GUIDEV_DrawBitmap.h"

#include <string.h>

extern "C" {
KIVO_ROOT_INFO **KIVO_ppRootList;
int KIVO_NumScreens;
KIVO_VAR *KIVO_paVarList;
int KIVO_NumVars;
}

namespace {

typedef long long I64;

const char kResource[] = "\\Resource\\";
const I32 kInProgress = 2;

char s_acResourcePath[KIVO_RESOURCE_PATH_SIZE] = "\\Resource\\";
void (*s_pfInitFS)(void);
void (*s_pfInitText)(void);

/* ---- Variable window ---- */

struct VARWIN {
  KIVO_VAR *pVar;   /* the selected variable */
};

WM_HWIN s_hVarWin;
GUI_REGISTER_EXIT s_VarExit;

void VarCallback(WM_MESSAGE *pMsg) {
  VARWIN *p = (VARWIN *)WM__GetExtraPtr(pMsg->hWin);
  switch (pMsg->MsgId) {
    case WM_GET_ID:
      pMsg->Data.v = p && p->pVar ? p->pVar->Id : 0;
      break;
    case WM_GET_VALUE:
      pMsg->Data.v = p && p->pVar ? p->pVar->Value : 0;
      break;
    case KIVO_MSG_SET_VALUE:
      if (p && p->pVar) {
        p->pVar->Value = pMsg->Data.v;
        p->pVar->Changed = 1;
      }
      break;
    case KIVO_MSG_SET_VAR:
      if (p) {
        p->pVar = (KIVO_VAR *)pMsg->Data.p;
      }
      break;
    default:
      break;
  }
}

void FreeVarWin(void) {
  if (WM__GetCallback(s_hVarWin) == VarCallback) {
    WM_DeleteWindow(s_hVarWin);
  }
  s_hVarWin = 0;
}

void SelectVar(KIVO_VAR *pVar) {
  WM_MESSAGE Msg = {KIVO_MSG_SET_VAR, 0, 0, {pVar}};
  WM_SendMessage(KIVO_GetVarWin(), &Msg);
}

/* ---- Object index ----
 * Every screen gets, as it is created, an index of its objects by id: an open-addressed hash
 * table in one fixed block of the core allocator, sized for the screen's create items (at
 * most three quarters full), freed when the screen window is deleted. A lookup costs a hash
 * probe and a check of the window found (still a window, still that id, inside the subtree
 * asked about); whatever the index cannot answer for sure (an id given twice, a window
 * deleted or made outside the create items, a window outside that subtree) is searched in
 * the window tree, so answers are those of the tree search.
 *
 * The screen window's callback frees its index. When an application has put a callback of
 * its own in place of the window's, the index outlives the window until the next screen is
 * created (which drops indexes whose screen is gone) or the core's exit hooks run. */

const WM_HWIN kAmbiguous = (WM_HWIN)-1;   /* the id was given twice: search the tree */

struct INDEX_SLOT {
  I32 Id;
  WM_HWIN hWin;            /* 0: empty */
  U32 Checked;             /* the layout run in which the window was last checked */
  KIVO_DISPOSE *pDispose;  /* in that run: the window's layout record (null: not an object),
                            * or kNotAsked */
};

KIVO_DISPOSE *const kNotAsked = (KIVO_DISPOSE *)-1;

/* A layout run (KIVO_CreateRoot's layout, KIVO_Dispose): while it lasts, windows are only
 * asked for their layout records and ids, so none can go or come, and an index entry checked
 * once needs no second check in the same run. 0: no run. */
U32 s_Run, s_LastRun;

struct INDEX {
  INDEX *pNext;       /* live indexes */
  WM_HWIN hScreen;
  const KIVO_ROOT_INFO *pRoot;
  U32 Shift;          /* 32 - log2 of the number of slots */
  U32 Mask;           /* number of slots - 1 */
  U32 NumFree;        /* slots that may still be taken: a quarter always stays empty */
  INDEX_SLOT aSlot[1];
};

INDEX *s_pFirstIndex;
GUI_REGISTER_EXIT s_IndexExit;

U32 Hash(const INDEX *p, I32 Id) { return ((U32)Id * 0x9E3779B1u) >> p->Shift; }

void FreeIndexIf(bool (*pfStale)(const INDEX *, WM_HWIN), WM_HWIN hScreen) {
  for (INDEX **pp = &s_pFirstIndex; *pp;) {
    INDEX *p = *pp;
    if (pfStale(p, hScreen)) {
      *pp = p->pNext;
      GUI_ALLOC_FreeFixedBlock(p);
    } else {
      pp = &p->pNext;
    }
  }
}

bool IsOf(const INDEX *p, WM_HWIN hScreen) { return p->hScreen == hScreen; }
bool IsAny(const INDEX *, WM_HWIN) { return true; }
/* Its screen is gone, or its handle is about to be that of the new screen hScreen. */
bool IsGone(const INDEX *p, WM_HWIN hScreen) {
  return p->hScreen == hScreen || WM_OBJECT_WINDOW_GetPara(p->hScreen) != p->pRoot;
}

void FreeIndex(WM_HWIN hScreen) { FreeIndexIf(IsOf, hScreen); }
void FreeAllIndexes(void) { FreeIndexIf(IsAny, 0); }

INDEX *NewIndex(WM_HWIN hScreen, const KIVO_ROOT_INFO *pRoot) {
  FreeIndexIf(IsGone, hScreen);
  U32 Bits = 3;
  while ((3ull << Bits) < 4ull * (U32)pRoot->NumCreate && Bits < 20) {
    Bits++;
  }
  const U32 NumSlots = 1u << Bits;
  INDEX *p = (INDEX *)GUI_ALLOC_GetFixedBlock(sizeof(INDEX) + (NumSlots - 1) * sizeof(INDEX_SLOT));
  if (!p) {
    return nullptr;
  }
  p->hScreen = hScreen;
  p->pRoot = pRoot;
  p->Shift = 32 - Bits;
  p->Mask = NumSlots - 1;
  p->NumFree = NumSlots - NumSlots / 4;
  GUI__pfMemset(p->aSlot, 0, NumSlots * sizeof(INDEX_SLOT));
  p->pNext = s_pFirstIndex;
  s_pFirstIndex = p;
  s_IndexExit.pfVoid = FreeAllIndexes;
  GUI__RegisterExit(&s_IndexExit);
  return p;
}

INDEX_SLOT *FindSlot(INDEX *p, I32 Id) {
  for (U32 i = Hash(p, Id);; i = (i + 1) & p->Mask) {
    INDEX_SLOT *s = &p->aSlot[i];
    if (!s->hWin || s->Id == Id) {
      return s;
    }
  }
}

/* An object left out (the table full) is found by the tree search. */
void AddToIndex(INDEX *p, I32 Id, WM_HWIN hWin) {
  INDEX_SLOT *s = p ? FindSlot(p, Id) : nullptr;
  if (s && s->hWin) {
    s->hWin = kAmbiguous;
  } else if (s && p->NumFree) {
    p->NumFree--;
    s->Id = Id;
    s->hWin = hWin;
  }
}

INDEX *IndexOfScreen(WM_HWIN hScreen) {
  for (INDEX *p = s_pFirstIndex; p; p = p->pNext) {
    if (p->hScreen == hScreen) {
      return p;
    }
  }
  return nullptr;
}

/* The index of the screen that hWin belongs to (or is). */
INDEX *IndexOf(WM_HWIN hWin) {
  for (; hWin && s_pFirstIndex; hWin = WM_GetParent(hWin)) {
    if (INDEX *p = IndexOfScreen(hWin)) {
      return p;
    }
  }
  return nullptr;
}

bool IsInside(WM_HWIN h, WM_HWIN hTop) {
  for (h = WM_GetParent(h); h; h = WM_GetParent(h)) {
    if (h == hTop) {
      return true;
    }
  }
  return false;
}

/* The descendant of hTop with the id, as WM_GetDialogItem finds it. In a layout run,
 * *ppSlot (when given) receives the index entry that answered, else null. */
WM_HWIN FindObject(WM_HWIN hTop, int Id, INDEX_SLOT **ppSlot = nullptr) {
  if (ppSlot) {
    *ppSlot = nullptr;
  }
  if (INDEX *p = IndexOf(hTop)) {
    INDEX_SLOT *s = FindSlot(p, Id);
    const WM_HWIN h = s->hWin;
    if (h && h != kAmbiguous) {
      if (s_Run && s->Checked == s_Run) {
        if (IsInside(h, hTop)) {
          if (ppSlot) {
            *ppSlot = s;
          }
          return h;
        }
      } else if (WM_GetId(h) == Id && (Id || WM_IsWindow(h))) {  /* a gone window answers 0 */
        s->Checked = s_Run;
        s->pDispose = kNotAsked;
        if (IsInside(h, hTop)) {
          if (ppSlot && s_Run) {
            *ppSlot = s;
          }
          return h;
        }
      }
    }
  }
  return WM_GetDialogItem(hTop, Id);
}

/* The screen window's callback: frees the index with the window and hands every message to
 * the screen's generated callback. */
void RootCallback(WM_MESSAGE *pMsg) {
  const WM_HWIN hWin = pMsg->hWin;
  const bool Deleted = pMsg->MsgId == WM_DELETE;
  const KIVO_ROOT_INFO *pRoot = (const KIVO_ROOT_INFO *)WM_OBJECT_WINDOW_GetPara(hWin);
  if (WM_CALLBACK *cb = pRoot ? (WM_CALLBACK *)pRoot->pVoid : nullptr) {
    cb(pMsg);
  } else {
    WM_DefaultProc(pMsg);
  }
  if (Deleted) {
    FreeIndex(hWin);
  }
}

/* ---- Layout ----
 * The four coordinates of a window whose rules are being applied are worked on in a PLACE
 * (a copy on the stack) and written to the window once, at the end. While that goes on the
 * PLACE is on a short list of pending places, and other objects' rules that ask for this
 * window's edges (or its parent's) read them there. Every rule is worked in 64 bits; the
 * coordinate is clamped to the 16-bit range of window rectangles. */

bool IsObject(WM_HWIN hWin) { return (WM_GetStatus(hWin) & WM_CF_OBJECT) != 0; }

/* The layout record of an object window, else null. */
KIVO_DISPOSE *DisposeOf(WM_HWIN hWin) { return IsObject(hWin) ? KIVO__GetDispose(hWin) : nullptr; }

/* What the layout of a window tells its children's rules: the window and its rectangle,
 * which stay as they are while the children are laid out. */
struct PARENT {
  WM_HWIN hWin;
  int a[4];
};

struct PLACE {
  WM_HWIN hWin;
  int a[4];         /* x0, y0, x1, y1 */
  bool Changed;
  WM_HWIN hParent;     /* 0 until known */
  const int *pParent;  /* the parent's rectangle: given by the layout of the parent, or read */
  int aParent[4];      /* into here when a rule first needs it */
};

/* Rules resolved on demand for other objects' rules, nested (bounds the stack; a longer
 * chain is finished in later passes). */
const int kMaxNesting = 64;
PLACE *s_apPending[kMaxNesting + 1];
int s_NumPending;
U8 s_aNumPendingBy[32];   /* pending places by the low 5 bits of their handle: most asks end here */

PLACE *FindPending(WM_HWIN hWin) {
  if (!s_aNumPendingBy[(U32)hWin & 31]) {
    return nullptr;
  }
  for (int i = s_NumPending - 1; i >= 0; i--) {
    if (s_apPending[i]->hWin == hWin) {
      return s_apPending[i];
    }
  }
  return nullptr;
}

void ReadRect(WM_HWIN hWin, int *a) {
  if (const PLACE *p = FindPending(hWin)) {
    GUI__pfMemcpy(a, p->a, sizeof p->a);
    return;
  }
  GUI_RECT r = {0, 0, -1, -1};
  WM_GetWindowRectEx(hWin, &r);
  a[0] = r.x0, a[1] = r.y0, a[2] = r.x1, a[3] = r.y1;
}

/* Starts working on the window's place; false when too many are pending. pParent: the
 * window's parent when the caller knows it, else null. */
bool OpenPlace(PLACE *p, WM_HWIN hWin, const PARENT *pParent) {
  if (s_NumPending > kMaxNesting) {
    return false;
  }
  ReadRect(hWin, p->a);
  p->hWin = hWin;
  p->Changed = false;
  p->hParent = pParent ? pParent->hWin : 0;
  p->pParent = pParent ? pParent->a : nullptr;
  s_apPending[s_NumPending++] = p;
  s_aNumPendingBy[(U32)hWin & 31]++;
  return true;
}

/* Ends it: the window gets its new rectangle. Returns whether it changed. */
bool ClosePlace(PLACE *p) {
  s_NumPending--;
  s_aNumPendingBy[(U32)p->hWin & 31]--;
  if (!p->Changed) {
    return false;
  }
  WM__SetWindowRect(p->hWin, p->a[0], p->a[1], p->a[2], p->a[3]);
  return true;
}

void SetPlace(PLACE *p, int Index, I64 v) {
  const int c = v < -32768 ? -32768 : v > 32767 ? 32767 : (int)v;
  if (p->a[Index] != c) {
    p->a[Index] = c;
    p->Changed = true;
  }
}

WM_HWIN ParentOf(PLACE *p) {
  if (!p->hParent) {
    p->hParent = WM_GetParent(p->hWin);
  }
  return p->hParent;
}

const int *ParentRect(PLACE *p) {
  if (!p->pParent) {
    ReadRect(ParentOf(p), p->aParent);
    p->pParent = p->aParent;
  }
  return p->pParent;
}

bool ApplyRule(PLACE *pPlace, KIVO_DISPOSE *pD, int i);

/* Edge Index of object O, resolving it when needed: by its own rule, or, when it has none
 * but follows the opposite edge through a fixed size, by the opposite edge's rule (what a
 * later pass would do, so that rules naming objects created later need no more passes). */
bool GetObjectEdge(WM_HWIN hO, KIVO_DISPOSE *pO, int Index, int *pValue) {
  if (!pO) {
    return false;
  }
  PLACE *pPending = FindPending(hO);
  if (!(pO->Flags & (1 << Index))) {
    int Rule = Index;
    if (!pO->Coord[Index].Mode) {
      Rule = KIVO_GetOpponent(Index);
      const I32 Size = (Index & 1) ? pO->ySize : pO->xSize;
      if (!Size || (pO->Flags & (1 << Rule))) {
        return false;
      }
    }
    const KIVO_COORD &c = pO->Coord[Rule];
    if (!c.Mode || c.Resolved == kInProgress) {
      return false;
    }
    if (pPending) {
      ApplyRule(pPending, pO, Rule);
    } else {
      /* The object's other rules are applied with it (they would be at its own turn), so
       * that its window is written once. */
      PLACE Place;
      if (!OpenPlace(&Place, hO, nullptr)) {
        return false;
      }
      ApplyRule(&Place, pO, Rule);
      for (int i = 0; i < 4; i++) {
        if (pO->Coord[i].Mode && !(pO->Flags & (1 << i)) && pO->Coord[i].Resolved != kInProgress) {
          ApplyRule(&Place, pO, i);
        }
      }
      if (!ClosePlace(&Place)) {
        WM_InvalidateWindow(hO);  /* as at its own turn, which then finds nothing to do */
      }
      *pValue = Place.a[Index];
      return (pO->Flags & (1 << Index)) != 0;
    }
    if (!(pO->Flags & (1 << Index))) {
      return false;
    }
  }
  if (pPending) {
    *pValue = pPending->a[Index];
  } else {
    GUI_RECT r;
    WM_GetWindowRectEx(hO, &r);
    *pValue = Index == 0 ? r.x0 : Index == 1 ? r.y0 : Index == 2 ? r.x1 : r.y1;
  }
  return true;
}

/* Applies rule i of the window; on success the coordinate is set, the flag too, and a fixed
 * size moves the opposite coordinate along. */
bool ApplyRule(PLACE *pPlace, KIVO_DISPOSE *pD, int i) {
  KIVO_COORD &c = pD->Coord[i];
  const bool Near = i < 2, Horizontal = (i & 1) == 0;
  const I64 V = c.Value;
  const I64 Min = Horizontal ? pD->xMin : pD->yMin;
  I64 v = 0;
  bool Set = true;
  c.Resolved = kInProgress;
  switch (c.Mode) {
    case KIVO_MODE_DISPLAY_EDGE: {
      const I64 Display = Horizontal ? LCD_GetXSize() : LCD_GetYSize();
      v = Near ? V : Display - V - 1;
      break;
    }
    case KIVO_MODE_PARENT_EDGE: {
      const int *P = ParentRect(pPlace);
      v = Near ? P[i] + V : P[i] - V;
      break;
    }
    case KIVO_MODE_BESIDE_OBJECT:
    case KIVO_MODE_ALIGN_OBJECT: {
      const WM_HWIN hWin = pPlace->hWin;
      INDEX_SLOT *pSlot;
      WM_HWIN hO = FindObject(ParentOf(pPlace), c.ObjId, &pSlot);
      const int Edge = c.Mode == KIVO_MODE_BESIDE_OBJECT ? KIVO_GetOpponent(i) : i;
      KIVO_DISPOSE *pO = nullptr;
      if (pSlot) {
        /* asked once in a run: its window stays, and so does the record in it */
        if (pSlot->pDispose == kNotAsked) {
          pSlot->pDispose = DisposeOf(hO);
        }
        pO = pSlot->pDispose;
      } else if (hO && hO != hWin) {
        pO = DisposeOf(hO);
      }
      int e;
      if (!hO || hO == hWin || !GetObjectEdge(hO, pO, Edge, &e)) {
        c.Resolved = 0;
        return false;
      }
      v = Near ? (I64)e + V : (I64)e - V;
      break;
    }
    case KIVO_MODE_DISPLAY_CENTRE: {
      const I64 Display = Horizontal ? LCD_GetXSize() : LCD_GetYSize();
      v = Display / 2 + V;
      break;
    }
    case KIVO_MODE_PARENT_CENTRE: {
      const int *P = ParentRect(pPlace);
      const I64 PNear = P[Horizontal ? 0 : 1], PFar = P[Horizontal ? 2 : 3];
      v = PNear + V + (PFar - PNear + 1) / 2;
      break;
    }
    case KIVO_MODE_DISPLAY_PERCENT: {
      const I64 Display = Horizontal ? LCD_GetXSize() : LCD_GetYSize();
      I64 s = Display * V / 100;
      if (s < Min) s = Min;
      v = Near ? s - 1 : Display - s - 1;
      break;
    }
    case KIVO_MODE_PARENT_PERCENT: {
      /* The near edge counts from the parent's near edge (see README). */
      const int *P = ParentRect(pPlace);
      const I64 PNear = P[Horizontal ? 0 : 1], PFar = P[Horizontal ? 2 : 3];
      const I64 s = (PFar - PNear + 1) * V / 100;
      const I64 sm = s < Min ? Min : s;
      v = Near ? PNear + (Horizontal ? sm : s) - 1 : PFar - sm - 1;
      break;
    }
    default:
      Set = false;  /* unknown modes count as applied */
      break;
  }
  c.Resolved = 1;
  pD->Flags |= (U8)(1 << i);
  if (Set) {
    SetPlace(pPlace, i, v);
  }
  const I64 Size = Horizontal ? pD->xSize : pD->ySize;
  if (Size) {
    const int o = KIVO_GetOpponent(i);
    const I64 Own = pPlace->a[i];
    SetPlace(pPlace, o, Near ? Own + Size - 1 : Own - Size + 1);
    pD->Coord[o].Resolved = 1;
    pD->Flags |= (U8)(1 << o);
  }
  return true;
}

int DisposeObject(WM_HWIN hWin, int Index, const PARENT *pParent) {
  if (!IsObject(hWin)) {
    return 0;
  }
  KIVO_DISPOSE *pD = KIVO__GetDispose(hWin);
  if (!pD) {
    return 0;
  }
  PLACE Place;
  bool Moved = false;
  const unsigned Open = Index == -1 ? 15u : (unsigned)Index <= 3u ? 1u << Index : 0u;  /* rules asked for */
  if ((pD->Flags & Open) != Open && OpenPlace(&Place, hWin, pParent)) {
    if (Index == -1) {
      for (int i = 0; i < 4; i++) {
        if (pD->Coord[i].Mode && !(pD->Flags & (1 << i))) {
          ApplyRule(&Place, pD, i);
        }
      }
    } else if ((unsigned)Index <= 3u) {
      if (pD->Coord[Index].Mode && !(pD->Flags & (1 << Index))) {
        ApplyRule(&Place, pD, Index);
      }
    }
    Moved = ClosePlace(&Place);
  }
  /* A window that got a new rectangle is invalid already; so is one that a layout run found
   * with nothing to do: every window a run lays out starts unresolved, so it was resolved
   * (and invalidated) earlier in the run. */
  if (!Moved && !(s_Run && (pD->Flags & Open) == Open)) {
    WM_InvalidateWindow(hWin);
  }
  return (pD->Flags & 15) == 15 ? 0 : 1;
}

/* pParent: hWin's parent, when the caller knows it. */
int Layout(WM_HWIN hWin, const PARENT *pParent) {
  int r = DisposeObject(hWin, -1, pParent);
  if (r) {
    return r;
  }
  for (int Pass = 0; Pass < 1000; Pass++) {
    WM_HWIN hChild = WM_GetFirstChild(hWin);
    if (!hChild) {
      break;
    }
    /* The window's own rules are all resolved, and its children's rules reach no further than
     * its descendants: its rectangle stays as it is while they are laid out. */
    PARENT Parent;
    Parent.hWin = hWin;
    ReadRect(hWin, Parent.a);
    int Sum = 0;
    for (; hChild; hChild = WM_GetNextSibling(hChild)) {
      Sum += Layout(hChild, &Parent);
    }
    if (!Sum) {
      break;
    }
  }
  return 0;
}

/* Layout as a run (see s_Run); runs started inside one belong to it. */
int LayoutRun(WM_HWIN hWin) {
  const bool Outer = !s_Run;
  if (Outer) {
    s_Run = ++s_LastRun ? s_LastRun : ++s_LastRun;
  }
  const int r = Layout(hWin, nullptr);
  if (Outer) {
    s_Run = 0;
  }
  return r;
}

void ClearTree(WM_HWIN hWin) {
  if (KIVO_DISPOSE *pD = IsObject(hWin) ? KIVO__GetDispose(hWin) : nullptr) {
    pD->Flags = 0;
    for (KIVO_COORD &c : pD->Coord) {
      c.Resolved = 0;
    }
  }
  for (WM_HWIN h = WM_GetFirstChild(hWin); h; h = WM_GetNextSibling(h)) {
    ClearTree(h);
  }
}

void SendRootCreated(WM_HWIN hWin) {
  WM_SendMessageNoPara(hWin, KIVO_MSG_ROOT_CREATED);
  for (WM_HWIN h = WM_GetFirstChild(hWin); h; h = WM_GetNextSibling(h)) {
    SendRootCreated(h);
  }
}

/* ---- Memory access for texts: bounded by the resource's size ---- */

int GetDataText(void *p, const U8 **ppData, unsigned NumBytes, U32 Off) {
  const KIVO_RES_TEXT *pRes = (const KIVO_RES_TEXT *)p;
  if (!pRes->pData || Off >= pRes->NumBytes) {
    return 0;
  }
  if (NumBytes > pRes->NumBytes - Off) {
    NumBytes = pRes->NumBytes - Off;
  }
  *ppData = (const U8 *)pRes->pData + Off;
  return (int)NumBytes;
}

void SetStreamedBitmap(KIVO_DRAW *pDraw, const KIVO_RES_IMAGE *pRes, GUI_BITMAPSTREAM_INFO *pInfo, bool HR) {
  GUI_BITMAPSTREAM_INFO Info = GUI_BITMAPSTREAM_INFO();
  if (!pInfo) {
    pInfo = &Info;
  }
  if (!pDraw || !pRes) {
    return;
  }
  int r;
  if (!pRes->pFileName) {
    pDraw->pData = pRes->pData;
    pDraw->pfDraw = HR ? KIVO_DrawStreamedBitmapINT_HR : KIVO_DrawStreamedBitmapINT;
    r = pRes->pData ? GUI_GetStreamedBitmapInfoEx(KIVO_GetMemAccess()->pfGetDataImage, (void *)pRes->pData, pInfo) : 1;
  } else {
    pDraw->pData = pRes->pFileName;
    pDraw->pfDraw = HR ? KIVO_DrawStreamedBitmapEXT_HR : KIVO_DrawStreamedBitmapEXT;
    r = KIVO_GetStreamedBitmapInfoEXT(pDraw, pInfo);
  }
  if (r) {
    *pInfo = GUI_BITMAPSTREAM_INFO();
  }
  pDraw->xSize = pInfo->XSize;
  pDraw->ySize = pInfo->YSize;
}

}  // namespace

extern "C" {

void KIVO_Init(void) {
  strcpy(s_acResourcePath, kResource);
  GUI_Init();
  GUI_UC_SetEncodeUTF8();
  WM_MOTION_Enable(1);
  WM_MULTIBUF_Enable(1);
  WM_SetSize(WM_GetDesktopWindow(), LCD_GetXSize(), LCD_GetYSize());
  if (s_pfInitFS) {
    s_pfInitFS();
  }
  if (s_pfInitText) {
    s_pfInitText();
  }
}

void KIVO_SetpfInitFS(void (*pfInitFS)(void)) { s_pfInitFS = pfInitFS; }
void KIVO_SetpfInitText(void (*pfInitText)(void)) { s_pfInitText = pfInitText; }

int KIVO_InitResourcePath(const char *pRoot) {
  if (!pRoot) {
    pRoot = "";
  }
  size_t n = strlen(pRoot);
  if (n + sizeof kResource > sizeof s_acResourcePath) {
    return 1;
  }
  memcpy(s_acResourcePath, pRoot, n);
  memcpy(s_acResourcePath + n, kResource, sizeof kResource);
  return 0;
}

const char *KIVO_GetResourcePath(void) { return s_acResourcePath; }

WM_HWIN KIVO_CreateRoot(KIVO_ROOT_INFO *pRootInfo, WM_HWIN hParent) {
  if (!pRootInfo) {
    return 0;
  }
  if (!pRootInfo->aCreate || pRootInfo->NumCreate < 1) {
    pRootInfo->hWin = 0;
    return 0;
  }
  const KIVO_CREATE_ITEM *aItem = pRootInfo->aCreate;
  WM_HWIN hWin = WM_OBJECT_WINDOW_Create(&aItem[0].Dispose, hParent, aItem[0].Id);
  if (!hWin) {
    pRootInfo->hWin = 0;
    return 0;
  }
  WM_OBJECT_WINDOW_SetPara(hWin, pRootInfo);
  WM_OBJECT_WINDOW_SetCallback(hWin, RootCallback);
  /* Without memory for the index the screen works as well: lookups search the tree. */
  NewIndex(hWin, pRootInfo);
  if (KIVO_DISPOSE *pD = KIVO__GetDispose(hWin)) {
    pD->IsRoot |= 1;
  }
  WM_SendMessageNoPara(hWin, WM_CREATE);
  const int IdRoot = WM_GetId(hWin);
  for (int i = 1; i < pRootInfo->NumCreate; i++) {
    const KIVO_CREATE_ITEM &Item = aItem[i];
    WM_HWIN hP = Item.ParentId == 0 || Item.ParentId == IdRoot ? hWin : FindObject(hWin, Item.ParentId);
    if (hP && Item.pfCreate) {  /* an object whose parent is missing is not created */
      if (WM_HWIN hNew = Item.pfCreate(&Item.Dispose, hP, Item.Id)) {
        AddToIndex(IndexOfScreen(hWin), Item.Id, hNew);
      }
    }
  }
  pRootInfo->hWin = hWin;
  int r = 0;
  for (int i = 0; i < pRootInfo->NumSetup && pRootInfo->aSetup; i++) {
    const KIVO_SETUP_ITEM &Setup = pRootInfo->aSetup[i];
    WM_HWIN hTarget = Setup.Id == aItem[0].Id ? hWin : FindObject(hWin, Setup.Id);
    if (!hTarget) {
      continue;
    }
    WM_MESSAGE Msg = {KIVO_MSG_GET_SETUP, hTarget, 0, {nullptr}};
    WM_SendMessage(hTarget, &Msg);
    if (KIVO_SETUP_FUNC *pf = (KIVO_SETUP_FUNC *)Msg.Data.p) {
      r |= pf(&Setup, hTarget);
    }
  }
  WM_SendMessageNoPara(hWin, WM_INIT_DIALOG);
  SendRootCreated(hWin);
  if (!r) {
    LayoutRun(hWin);
  }
  return hWin;
}

int KIVO_Dispose(WM_HWIN hWin) {
  if (!hWin) {
    return 1;
  }
  ClearTree(hWin);
  return LayoutRun(hWin);
}

int KIVO__DisposeObject(WM_HWIN hWin, int Index) { return DisposeObject(hWin, Index, nullptr); }

WM_HWIN KIVO__GetObject(WM_HWIN hTop, int Id) { return hTop ? FindObject(hTop, Id) : 0; }

KIVO_DISPOSE *KIVO__GetDispose(WM_HWIN hWin) {
  if (!hWin) {
    return nullptr;
  }
  WM_MESSAGE Msg = {KIVO_MSG_GET_DISPOSE, hWin, 0, {nullptr}};
  WM_SendMessage(hWin, &Msg);
  return (KIVO_DISPOSE *)Msg.Data.p;
}

int KIVO_SetPos(WM_HWIN hWin, int x, int y) {
  KIVO_DISPOSE *pD = KIVO__GetDispose(hWin);
  if (!pD) {
    return 1;
  }
  WM_InvalidateWindow(hWin);
  int ix = pD->Coord[0].Mode ? 0 : 2, iy = pD->Coord[1].Mode ? 1 : 3;
  pD->Coord[ix].Value = x;
  pD->Flags &= (U8)~(1 << ix);
  pD->Coord[iy].Value = y;
  pD->Flags &= (U8)~(1 << iy);
  return KIVO__DisposeObject(hWin, -1);
}

int KIVO_GetOpponent(int Index) { return Index + 2 <= 3 ? Index + 2 : Index - 2; }

void KIVO_DragCoord(const KIVO_DISPOSE *pStart, KIVO_DISPOSE *pDispose, int Index, int Delta) {
  if (!pStart || !pDispose || (unsigned)Index > 3u) {
    return;
  }
  const int s = Index < 2 ? 1 : -1;
  const KIVO_COORD &c = pStart->Coord[Index];
  if (c.Mode >= 1 && c.Mode <= 4) {
    pDispose->Coord[Index].Value = pStart->Coord[Index].Value + s * Delta;
  } else if (c.Mode == 0) {
    int f = pStart->Coord[KIVO_GetOpponent(Index)].Mode ? (Index < 2 ? -1 : 1) : s;
    if ((Index & 1) == 0) {
      pDispose->xSize = pStart->xSize + f * Delta;
    } else {
      pDispose->ySize = pStart->ySize + f * Delta;
    }
  }
}

void KIVO_MoveDispose(const KIVO_DISPOSE *pStart, KIVO_DISPOSE *pDispose, int dx, int dy) {
  if (!pStart || !pDispose) {
    return;
  }
  for (int i = 0; i < 4; i++) {
    if (pStart->Coord[i].Mode) {
      KIVO_DragCoord(pStart, pDispose, i, (i & 1) ? dy : dx);
    }
  }
}

int KIVO_IsValid(WM_HWIN hWin) {
  KIVO_DISPOSE *pD = hWin ? KIVO__GetDispose(hWin) : nullptr;
  return pD && (pD->Flags & 15) == 15 ? 1 : 0;
}

int KIVO_IsRoot(WM_HWIN hWin) {
  KIVO_DISPOSE *pD = KIVO__GetDispose(hWin);
  return pD && (pD->IsRoot & 1) ? 1 : 0;
}

WM_HWIN KIVO_GetRoot(WM_HWIN hWin) {
  for (; hWin; hWin = WM_GetParent(hWin)) {
    if (KIVO_IsRoot(hWin)) {
      return hWin;
    }
  }
  return 0;
}

KIVO_ROOT_INFO *KIVO_GetRootInfo(WM_HWIN hWin, int *pIndex) {
  for (int i = 0; hWin && KIVO_ppRootList && i < KIVO_NumScreens; i++) {
    if (KIVO_ppRootList[i] && KIVO_ppRootList[i]->hWin == hWin) {
      if (pIndex) *pIndex = i;
      return KIVO_ppRootList[i];
    }
  }
  if (pIndex) *pIndex = -1;
  return nullptr;
}

KIVO_ROOT_INFO *KIVO_GetRootInfoByRootId(int Id) {
  for (int i = 0; KIVO_ppRootList && i < KIVO_NumScreens; i++) {
    if (KIVO_ppRootList[i] && (KIVO_ppRootList[i]->Id & 0xFFFF) == (Id & 0xFFFF)) {
      return KIVO_ppRootList[i];
    }
  }
  return nullptr;
}

KIVO_ROOT_INFO *KIVO_GetRootInfoByIndex(int Index) {
  if (!KIVO_ppRootList || (unsigned)Index >= (unsigned)KIVO_NumScreens) {
    return nullptr;
  }
  return KIVO_ppRootList[Index];
}

KIVO_ROOT_INFO *KIVO_GetCurrentRootInfo(WM_HWIN hWin) {
  GUI_RECT r;
  if (!WM_IsWindow(hWin)) {
    return nullptr;
  }
  WM_GetWindowRectEx(hWin, &r);
  WM_HWIN h = WM_Screen2hWin((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  return KIVO_GetRootInfo(KIVO_GetRoot(h), nullptr);
}

WM_HWIN KIVO_GetVarWin(void) {
  if (WM__GetCallback(s_hVarWin) != VarCallback) {
    s_hVarWin = WM_CreateWindowAsChild(0, 0, 0, 0, 0, 0, VarCallback, 44);
    s_VarExit.pfVoid = FreeVarWin;
    GUI__RegisterExit(&s_VarExit);
  }
  return s_hVarWin;
}

KIVO_VAR *KIVO_GetVar(int Id) {
  for (int i = KIVO_NumVars - 1; KIVO_paVarList && i >= 0; i--) {
    if (KIVO_paVarList[i].Id == (U16)Id) {
      return &KIVO_paVarList[i];
    }
  }
  return nullptr;
}

I32 KIVO_GetVarData(int Id) {
  KIVO_VAR *p = KIVO_GetVar(Id);
  return p ? p->Value : 0;
}

int KIVO_SetVarData(int Id, I32 Value) {
  KIVO_VAR *p = KIVO_GetVar(Id);
  if (!p) {
    return 1;
  }
  p->Value = Value;
  p->Changed = 1;
  return 0;
}

void KIVO_Exec(void) {
  WM_HWIN hVar = KIVO_GetVarWin();
  for (int i = KIVO_NumVars - 1; KIVO_paVarList && i >= 0; i--) {
    KIVO_VAR *p = &KIVO_paVarList[i];
    if (!p->Changed) {
      continue;
    }
    SelectVar(p);
    for (int k = KIVO_NumScreens - 1; KIVO_ppRootList && k >= 0; k--) {
      KIVO_ROOT_INFO *pRoot = KIVO_ppRootList[k];
      if (pRoot && WM_IsWindow(pRoot->hWin)) {
        WM_MESSAGE Msg = {WM_NOTIFY_PARENT, pRoot->hWin, hVar, {nullptr}};
        Msg.Data.v = KIVO_NOTIFICATION_VALUE_CHANGED;
        WM_SendMessage(pRoot->hWin, &Msg);
      }
    }
    p->Changed = 0;
  }
}

int KIVO_TextInitMem(const KIVO_TEXT_INIT *pText) {
  if (!pText || !pText->aRes) {
    return 0;
  }
  for (int i = 0; i < pText->NumLanguages; i++) {
    GUI_LANG_LoadTextEx(GetDataText, (void *)&pText->aRes[i], i);
  }
  return pText->NumLanguages;
}

int KIVO_TextInitExt(const KIVO_TEXT_INIT *pText) {
  const KIVO_FILE_ACCESS *pAccess = KIVO_GetFileAccess();
  if (!pText || !pText->aRes) {
    return 0;
  }
  for (int i = 0; pAccess && i < pText->NumLanguages; i++) {
    void *h = pAccess->pfOpenText(pText->aRes[i].pFileName);
    if (h) {
      GUI_LANG_LoadTextEx(pAccess->pfGetDataImage, h, i);
      pAccess->pfClose(h);
    }
  }
  return pText->NumLanguages;
}

const GUI_XBF_TYPE *KIVO_GetFileType(int Type) {
  switch (Type) {
    case 3: return &GUI_XBF_APIList_Prop_Ext;
    case 4: return &GUI_XBF_APIList_Prop_Frm;
    case 5: return &GUI_XBF_APIList_Prop_AA2_Ext;
    case 6: return &GUI_XBF_APIList_Prop_AA4_Ext;
    default: return nullptr;
  }
}

void KIVO_SetStreamedBitmap(KIVO_DRAW *pDraw, const KIVO_RES_IMAGE *pRes, GUI_BITMAPSTREAM_INFO *pInfo) {
  SetStreamedBitmap(pDraw, pRes, pInfo, false);
}

void KIVO_SetStreamedBitmap_HR(KIVO_DRAW *pDraw, const KIVO_RES_IMAGE *pRes, GUI_BITMAPSTREAM_INFO *pInfo) {
  SetStreamedBitmap(pDraw, pRes, pInfo, true);
}

void KIVO_DrawStreamedBitmapINT(const KIVO_DRAW *pDraw, int x, int y) {
  GUI_BITMAP Bmp;
  GUI_LOGPALETTE Pal;
  if (pDraw && !GUI_CreateBitmapFromStream(&Bmp, &Pal, pDraw->pData)) {
    GUI_DrawBitmap(&Bmp, x, y);
  }
}

void KIVO_DrawStreamedBitmapINT_HR(const KIVO_DRAW *pDraw, int x, int y) {
  GUI_BITMAP Bmp;
  GUI_LOGPALETTE Pal;
  if (pDraw && !GUI_CreateBitmapFromStream(&Bmp, &Pal, pDraw->pData)) {
    GUI_MEMDEV_DrawBitmap32HQHR(&Bmp, x, y);
  }
}

void KIVO_DrawObject(const KIVO_DRAW *pDraw, const GUI_RECT *pRect, int Align, int x, int y) {
  if (!pDraw || !pDraw->pfDraw || !pRect) {
    return;
  }
  int w = pRect->x1 - pRect->x0 + 1, h = pRect->y1 - pRect->y0 + 1;
  int dx = 0, dy = 0;
  switch (Align & 3) {
    case 1: dx = w - pDraw->xSize; break;
    case 2: dx = (w - pDraw->xSize) / 2; break;
    default: break;
  }
  switch (Align & 12) {
    case 4: dy = h - pDraw->ySize; break;
    case 12: dy = (h - pDraw->ySize) / 2; break;
    default: break;
  }
  pDraw->pfDraw(pDraw, x + dx, y + dy);
}

void KIVO_DrawObjectAt(const KIVO_DRAW *pDraw, int x, int y) {
  if (pDraw && pDraw->pfDraw) {
    pDraw->pfDraw(pDraw, x, y);
  }
}

}  // extern "C"
