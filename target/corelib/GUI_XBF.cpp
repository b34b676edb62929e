/*
 * GUI_XBF: external binary fonts (GUI_Stream.h). Every character is fetched when it is needed:
 * its table entry, then its record, into a static buffer (records larger than it go through a
 * fixed block of the allocator for the time of the call), and drawn by the glyph engine of the
 * proportional types. Records whose sizes do not agree with their byte count are not drawn.
 */
#include "GUI.h"

namespace {

U8 s_aBuf[2048];

unsigned Get16(const U8 *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }
U32 Get32(const U8 *p) { return (U32)p[0] | (U32)p[1] << 8 | (U32)p[2] << 16 | (U32)p[3] << 24; }

struct CHAR {
  GUI_CHARINFO_EXT Info;
  int BytesPerLine;
  U8 *pBlock;  /* allocated for this character, else null */
};

/* Fetches character c of font f (the current font when f is null); with NeedData the pixel
 * data too. false when the font lacks c or its data cannot be read. */
template <int kBpp, bool kFrm>
bool Fetch(const GUI_FONT *f, U16 c, bool NeedData, CHAR *pChar) {
  pChar->pBlock = nullptr;
  if (!f) {
    return false;
  }
  const GUI_XBF_DATA *x = (const GUI_XBF_DATA *)f->p.pFontData;
  if (!x || c < x->First || c > x->Last) {
    return false;
  }
  U8 aEntry[6], aHead[12];
  if (x->pfGetData(18 + 6 * (U32)(c - x->First), 6, x->pVoid, aEntry)) {
    return false;
  }
  U32 Off = Get32(aEntry);
  unsigned NumBytes = Get16(aEntry + 4);
  if (!Off || NumBytes < 12 || x->pfGetData(Off, 12, x->pVoid, aHead)) {
    return false;
  }
  GUI_CHARINFO_EXT *i = &pChar->Info;
  i->XDist = (U16)Get16(aHead);
  i->XSize = (U16)Get16(aHead + 2);
  i->YSize = (U16)Get16(aHead + 4);
  i->XPos = (I16)Get16(aHead + 6);
  i->YPos = (I16)Get16(aHead + 8);
  pChar->BytesPerLine = (int)Get16(aHead + 10);
  const uint64_t Planes = kFrm ? 2 : 1;
  const uint64_t Size = 12 + Planes * (uint64_t)pChar->BytesPerLine * i->YSize;  /* no wrap */
  if (pChar->BytesPerLine < (i->XSize * kBpp + 7) / 8 || Size != NumBytes) {
    return false;
  }
  const unsigned Need = (unsigned)Size;
  i->pData = nullptr;
  if (!NeedData || Need == 12) {
    return true;
  }
  U8 *p = s_aBuf;
  if (Need - 12 > sizeof s_aBuf) {
    p = pChar->pBlock = (U8 *)GUI_ALLOC_GetFixedBlock(Need - 12);
    if (!p) {
      return false;
    }
  }
  /* Read in pieces the 16-bit count of the get-data function can carry. */
  for (unsigned Done = 0; Done < Need - 12;) {
    unsigned n = Need - 12 - Done > 0xFFF0 ? 0xFFF0 : Need - 12 - Done;
    if (x->pfGetData(Off + 12 + Done, (U16)n, x->pVoid, p + Done)) {
      GUI_ALLOC_FreeFixedBlock(pChar->pBlock);
      pChar->pBlock = nullptr;
      return false;
    }
    Done += n;
  }
  i->pData = p;
  return true;
}

template <int kBpp, bool kFrm>
void DispChar(U16 c) {
  CHAR ch;
  if (!Fetch<kBpp, kFrm>(GUI_pContext->pAFont, c, true, &ch)) {
    return;
  }
  GUI__DrawGlyph(&ch.Info, ch.BytesPerLine, kBpp, kFrm ? 1 : 0);
  GUI_ALLOC_FreeFixedBlock(ch.pBlock);
}

template <int kBpp, bool kFrm>
int GetCharDistX(U16 c, int *pSizeX) {
  CHAR ch;
  if (!Fetch<kBpp, kFrm>(GUI_pContext->pAFont, c, false, &ch)) {
    if (pSizeX) *pSizeX = 0;
    return 0;
  }
  if (pSizeX) *pSizeX = ch.Info.XSize;
  return ch.Info.XDist;
}

template <int kBpp>
void GetFontInfo(const GUI_FONT *pFont, GUI_FONTINFO *pInfo) {
  if (!pInfo) {
    return;
  }
  pInfo->Flags = kBpp == 2 ? GUI_FONTINFO_FLAG_AA2 : kBpp == 4 ? GUI_FONTINFO_FLAG_AA4 : GUI_FONTINFO_FLAG_PROP;
  pInfo->Baseline = pInfo->LHeight = pInfo->CHeight = 0;
  if (pFont) {
    pInfo->Baseline = (U8)pFont->Baseline;
    pInfo->LHeight = (U8)pFont->LHeight;
    pInfo->CHeight = (U8)pFont->CHeight;
  }
}

template <int kBpp, bool kFrm>
char IsInFont(const GUI_FONT *pFont, U16 c) {
  CHAR ch;
  return Fetch<kBpp, kFrm>(pFont ? pFont : GUI_pContext->pAFont, c, false, &ch) ? 1 : 0;
}

/* The data pointer is not kept: it would point into a buffer the next character reuses. */
template <int kBpp, bool kFrm>
int GetCharInfo(U16 c, GUI_CHARINFO_EXT *pInfo) {
  CHAR ch;
  if (!pInfo || !Fetch<kBpp, kFrm>(GUI_pContext->pAFont, c, false, &ch)) {
    return 1;
  }
  *pInfo = ch.Info;
  return 0;
}

template <int kBpp, bool kFrm>
constexpr GUI_FONT_METHODS Methods() {
  return GUI_FONT_METHODS{DispChar<kBpp, kFrm>, GetCharDistX<kBpp, kFrm>, GetFontInfo<kBpp>,
                          IsInFont<kBpp, kFrm>, GetCharInfo<kBpp, kFrm>,
                          (U16)(kBpp | GUI_FONTTYPE_IS_EXT | (kFrm ? GUI_FONTTYPE_IS_FRM : 0))};
}

const GUI_FONT_METHODS kExt = Methods<1, false>();
const GUI_FONT_METHODS kFrm = Methods<1, true>();
const GUI_FONT_METHODS kAA2 = Methods<2, false>();
const GUI_FONT_METHODS kAA4 = Methods<4, false>();

}  // namespace

extern "C" {

const GUI_XBF_TYPE GUI_XBF_APIList_Prop_Ext = {&kExt};
const GUI_XBF_TYPE GUI_XBF_APIList_Prop_Frm = {&kFrm};
const GUI_XBF_TYPE GUI_XBF_APIList_Prop_AA2_Ext = {&kAA2};
const GUI_XBF_TYPE GUI_XBF_APIList_Prop_AA4_Ext = {&kAA4};

int GUI_XBF_CreateFont(GUI_FONT *pFont, GUI_XBF_DATA *pXBF, const GUI_XBF_TYPE *pFontType,
                       GUI_XBF_GET_DATA_FUNC *pfGetData, void *pVoid) {
  U8 h[18];
  if (!pFont || !pXBF || !pFontType || !pFontType->pFontType || !pfGetData ||
      pfGetData(0, sizeof h, pVoid, h) || h[0] != 'G' || h[1] != 'U' || h[2] != 'I' || h[3] != 'X') {
    return 1;
  }
  unsigned First = Get16(h + 14), Last = Get16(h + 16);
  if (First > Last) {
    return 1;
  }
  pXBF->First = (U16)First;
  pXBF->Last = (U16)Last;
  pXBF->pVoid = pVoid;
  pXBF->pfGetData = pfGetData;
  pFont->pMethods = pFontType->pFontType;
  pFont->YSize = (I16)Get16(h + 4);
  pFont->YDist = (I16)Get16(h + 6);
  pFont->XMag = pFont->YMag = 1;
  pFont->p.pFontData = pXBF;
  pFont->Baseline = (I16)Get16(h + 8);
  pFont->LHeight = (I16)Get16(h + 10);
  pFont->CHeight = (I16)Get16(h + 12);
  GUI_SetFont(pFont);
  return 0;
}

void GUI_XBF_DeleteFont(GUI_FONT *pFont) {
  if (pFont && GUI_pContext->pAFont == pFont) {
    GUI_SetFont(nullptr);
  }
}

}  // extern "C"
