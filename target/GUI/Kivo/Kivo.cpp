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

/* ---- Object lookup ----
 * Generated screens name their objects in creation order: setup items follow the create items
 * and rules mostly refer to the object made just before. The last object found, and the one
 * after it, are therefore tried before the tree is searched. Ids are unique within a screen. */

WM_HWIN s_hHint;

bool IsInside(WM_HWIN h, WM_HWIN hTop) {
  for (h = WM_GetParent(h); h; h = WM_GetParent(h)) {
    if (h == hTop) {
      return true;
    }
  }
  return false;
}

WM_HWIN FindObject(WM_HWIN hTop, int Id) {
  if (WM_IsWindow(s_hHint)) {
    WM_HWIN aTry[2] = {s_hHint, WM_GetNextSibling(s_hHint)};
    for (WM_HWIN h : aTry) {
      if (h && WM_GetId(h) == Id && IsInside(h, hTop)) {
        return s_hHint = h;
      }
    }
  }
  WM_HWIN h = WM_GetDialogItem(hTop, Id);
  if (h) {
    s_hHint = h;
  }
  return h;
}

/* ---- Layout ---- */

bool IsObject(WM_HWIN hWin) { return (WM_GetStatus(hWin) & WM_CF_OBJECT) != 0; }

int Coord(const GUI_RECT &r, int Index) {
  switch (Index) {
    case 0: return r.x0;
    case 1: return r.y0;
    case 2: return r.x1;
    default: return r.y1;
  }
}

void SetCoord(WM_HWIN hWin, int Index, int v) {
  GUI_RECT r;
  WM_GetWindowRectEx(hWin, &r);
  I16 c = (I16)v;
  switch (Index) {
    case 0: r.x0 = c; break;
    case 1: r.y0 = c; break;
    case 2: r.x1 = c; break;
    default: r.y1 = c; break;
  }
  WM__SetWindowRect(hWin, r.x0, r.y0, r.x1, r.y1);
}

bool ApplyRule(WM_HWIN hWin, KIVO_DISPOSE *pD, int i);

/* Edge Index of object O, resolving its rule for that edge when needed. */
bool GetObjectEdge(WM_HWIN hO, int Index, int *pValue) {
  KIVO_DISPOSE *pO = IsObject(hO) ? KIVO__GetDispose(hO) : nullptr;
  if (!pO) {
    return false;
  }
  if (!(pO->Flags & (1 << Index))) {
    KIVO_COORD &c = pO->Coord[Index];
    if (!c.Mode || c.Resolved == kInProgress || !ApplyRule(hO, pO, Index) || !(pO->Flags & (1 << Index))) {
      return false;
    }
  }
  GUI_RECT r;
  WM_GetWindowRectEx(hO, &r);
  *pValue = Coord(r, Index);
  return true;
}

/* Applies rule i of the window; on success the coordinate is set, the flag too, and a fixed
 * size moves the opposite coordinate along. */
bool ApplyRule(WM_HWIN hWin, KIVO_DISPOSE *pD, int i) {
  KIVO_COORD &c = pD->Coord[i];
  const bool Near = i < 2, Horizontal = (i & 1) == 0;
  const int Display = Horizontal ? LCD_GetXSize() : LCD_GetYSize();
  const int Min = Horizontal ? pD->xMin : pD->yMin;
  WM_HWIN hParent = WM_GetParent(hWin);
  GUI_RECT P;
  WM_GetWindowRectEx(hParent, &P);
  const int PNear = Horizontal ? P.x0 : P.y0, PFar = Horizontal ? P.x1 : P.y1;
  const int PSize = PFar - PNear + 1;
  const int V = c.Value;
  int v = 0;
  bool Set = true;
  c.Resolved = kInProgress;
  switch (c.Mode) {
    case KIVO_MODE_DISPLAY_EDGE:
      v = Near ? V : Display - V - 1;
      break;
    case KIVO_MODE_PARENT_EDGE:
      v = Near ? PNear + V : PFar - V;
      break;
    case KIVO_MODE_BESIDE_OBJECT:
    case KIVO_MODE_ALIGN_OBJECT: {
      WM_HWIN hO = FindObject(hParent, c.ObjId);
      int Edge = c.Mode == KIVO_MODE_BESIDE_OBJECT ? KIVO_GetOpponent(i) : i;
      int e;
      if (!hO || hO == hWin || !GetObjectEdge(hO, Edge, &e)) {
        c.Resolved = 0;
        return false;
      }
      v = Near ? e + V : e - V;
      break;
    }
    case KIVO_MODE_DISPLAY_CENTRE:
      v = Display / 2 + V;
      break;
    case KIVO_MODE_PARENT_CENTRE:
      v = PNear + V + PSize / 2;
      break;
    case KIVO_MODE_DISPLAY_PERCENT: {
      int s = Display * V / 100;
      if (s < Min) s = Min;
      v = Near ? s - 1 : Display - s - 1;
      break;
    }
    case KIVO_MODE_PARENT_PERCENT: {
      int s = PSize * V / 100;
      int sm = s < Min ? Min : s;
      if (Near) {
        v = PNear + (Horizontal ? sm : s) - 1;
      } else {
        v = PFar - sm - 1;
      }
      break;
    }
    default:
      Set = false;  /* unknown modes count as applied */
      break;
  }
  c.Resolved = 1;
  pD->Flags |= (U8)(1 << i);
  if (Set) {
    SetCoord(hWin, i, v);
  }
  const int Size = Horizontal ? pD->xSize : pD->ySize;
  if (Size) {
    int o = KIVO_GetOpponent(i);
    GUI_RECT r;
    WM_GetWindowRectEx(hWin, &r);
    int Own = Coord(r, i);
    SetCoord(hWin, o, Near ? Own + Size - 1 : Own - Size + 1);
    pD->Coord[o].Resolved = 1;
    pD->Flags |= (U8)(1 << o);
  }
  return true;
}

int Layout(WM_HWIN hWin) {
  int r = KIVO__DisposeObject(hWin, -1);
  if (r) {
    return r;
  }
  for (int Pass = 0; Pass < 1000; Pass++) {
    WM_HWIN hChild = WM_GetFirstChild(hWin);
    if (!hChild) {
      break;
    }
    int Sum = 0;
    for (; hChild; hChild = WM_GetNextSibling(hChild)) {
      Sum += Layout(hChild);
    }
    if (!Sum) {
      break;
    }
  }
  return 0;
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
  WM_OBJECT_WINDOW_SetCallback(hWin, (WM_CALLBACK *)pRootInfo->pVoid);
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
        s_hHint = i == 1 ? hNew : s_hHint;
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
    Layout(hWin);
  }
  return hWin;
}

int KIVO_Dispose(WM_HWIN hWin) {
  if (!hWin) {
    return 1;
  }
  ClearTree(hWin);
  return Layout(hWin);
}

int KIVO__DisposeObject(WM_HWIN hWin, int Index) {
  if (!IsObject(hWin)) {
    return 0;
  }
  KIVO_DISPOSE *pD = KIVO__GetDispose(hWin);
  if (!pD) {
    return 0;
  }
  if (Index == -1) {
    for (int i = 0; i < 4; i++) {
      if (pD->Coord[i].Mode && !(pD->Flags & (1 << i))) {
        ApplyRule(hWin, pD, i);
      }
    }
  } else if ((unsigned)Index <= 3u) {
    if (pD->Coord[Index].Mode && !(pD->Flags & (1 << Index))) {
      ApplyRule(hWin, pD, Index);
    }
  }
  WM_InvalidateWindow(hWin);
  return (pD->Flags & 15) == 15 ? 0 : 1;
}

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
