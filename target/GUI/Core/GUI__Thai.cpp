/*
 * GUI__Thai.cpp: the Thai character handler of the text loop. It reads one character ahead to
 * see a lower vowel coming, remembers the character drawn last to see a tone mark follow an
 * upper vowel, and adjusts the clip rectangle or the text position around the font's own
 * drawing. Look-ahead and the last character are static: one text at a time.
 */
#include "GUI__Thai.h"

#include "GUI.h"

namespace {

enum {
  CLASS_NONE = 0,   /* not Thai */
  CLASS_BASE = 1,   /* consonants and the rest of the Thai block */
  CLASS_UPPER = 2,  /* upper vowels and signs */
  CLASS_LOWER = 3,  /* lower vowels */
  CLASS_TONE = 4    /* tone marks */
};

typedef struct {
  U16 c;     /* 0: none */
  U8 Class;
} THAI_CHAR;

const U16 _aVowelsUpper[] = {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E47, 0x0E4C, 0x0E4D, 0x0E4E};
const U16 _aVowelsLower[] = {0x0E38, 0x0E39, 0x0E3A};
const U16 _aToneMarks[] = {0x0E48, 0x0E49, 0x0E4A, 0x0E4B};

THAI_CHAR _cNext;  /* read ahead, not drawn yet */
THAI_CHAR _cPrev;  /* drawn last */

template <int N>
bool _IsIn(U16 c, const U16 (&a)[N]) {
  for (int i = 0; i < N; i++) {
    if (a[i] == c) {
      return true;
    }
  }
  return false;
}

U8 _GetClass(U16 c) {
  if (c < 0x0E01 || c > 0x0E5B) return CLASS_NONE;
  if (_IsIn(c, _aToneMarks)) return CLASS_TONE;
  if (_IsIn(c, _aVowelsUpper)) return CLASS_UPPER;
  if (_IsIn(c, _aVowelsLower)) return CLASS_LOWER;
  return CLASS_BASE;
}

THAI_CHAR _Read(const char **ps) {
  THAI_CHAR r;
  r.c = GUI_UC__GetCharCodeInc(ps);
  r.Class = _GetClass(r.c);
  return r;
}

U16 _DrawCharThai(int HasNext, const char **ps) {
  static const THAI_CHAR None = {0, CLASS_NONE};
  GUI_CONTEXT *pContext = GUI_pContext;
  const GUI_FONT *pFont = pContext->pAFont;
  THAI_CHAR Cur = _cNext.c ? _cNext : _Read(ps);
  _cNext = HasNext ? _Read(ps) : None;
  int ClipChanged = 0;
  I16 ClipBottom = 0;
  int xShift = 0;
  if (pFont && Cur.Class == CLASS_BASE && _cNext.Class == CLASS_LOWER && pFont->Baseline > 0) {
    /* Cut the base off above its baseline, where the vowel goes. The line's own position
     * counts, not the clip rectangle's top. */
    int yBaseline = pContext->DispPosY + pFont->Baseline;
    if (pContext->ClipRect.y1 >= yBaseline) {
      ClipBottom = pContext->ClipRect.y1;
      pContext->ClipRect.y1 = (I16)(yBaseline - 1);
      ClipChanged = 1;
    }
  } else if (pFont && Cur.Class == CLASS_TONE && _cPrev.Class == CLASS_UPPER) {
    /* A tone mark after an upper vowel goes back over the vowel's advance. */
    GUI_CHARINFO_EXT Info;
    if (pFont->pMethods && pFont->pMethods->pfGetCharInfo &&
        pFont->pMethods->pfGetCharInfo(_cPrev.c, &Info) == 0) {
      xShift = Info.XDist;
    }
    pContext->DispPosX -= xShift;
  }
  if (Cur.c && pFont && pFont->pMethods && pFont->pMethods->pfDispChar) {
    pFont->pMethods->pfDispChar(Cur.c);
  }
  if (ClipChanged) {
    pContext->ClipRect.y1 = ClipBottom;
  }
  pContext->DispPosX += xShift;
  _cPrev = Cur;
  if (!HasNext) {
    _cNext = None;
    _cPrev = None;
  }
  return Cur.c;
}

}  // namespace

extern "C" {

int GUI_UC_EnableThai(int OnOff) {
  int WasOff = (GUI__pfDrawCharEXT != _DrawCharThai);
  GUI__pfDrawCharEXT = OnOff ? _DrawCharThai : GUI__DrawCharEXT;
  _cNext.c = _cPrev.c = 0;
  _cNext.Class = _cPrev.Class = CLASS_NONE;
  return WasOff;
}

}  // extern "C"
