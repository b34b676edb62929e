/*
 * GUI_LANG: language texts (GUI_Stream.h). A loaded language is one fixed block holding its
 * text resource with every line end turned into a terminator; texts are found by counting
 * terminators. The blocks go at GUI_Exit through an exit hook.
 */
#include "GUI.h"

#include <string.h>

namespace {

struct LANG {
  char *pText;
  U32 NumBytes;
  int NumItems;
};

LANG s_aLang[GUI_LANG_MAX_LANGUAGES];
int s_Current;
GUI_REGISTER_EXIT s_Exit;

void FreeAll(void) {
  for (LANG &l : s_aLang) {
    GUI_ALLOC_FreeFixedBlock(l.pText);
    l = LANG();
  }
  s_Current = 0;
}

/* Bytes of the resource from Off into pDest (null: only counted), in pieces. */
U32 Read(GUI_GET_DATA_FUNC *pfGetData, void *p, char *pDest, U32 Max) {
  U8 aBuf[256];
  U32 Off = 0;
  for (;;) {
    const U8 *pData = aBuf;
    unsigned Want = sizeof aBuf;
    if (pDest && Max - Off < Want) Want = Max - Off;
    if (!Want) return Off;
    int n = pfGetData(p, &pData, Want, Off);
    if (n <= 0) return Off;
    if (n > (int)Want) n = (int)Want;
    if (pDest) memcpy(pDest + Off, pData, (size_t)n);
    Off += (U32)n;
    if (Off >= 0x1000000) return Off;  /* a short piece is not the end: only 0 is */
  }
}

}  // namespace

extern "C" {

int GUI_LANG_LoadTextEx(GUI_GET_DATA_FUNC *pfGetData, void *p, int Index) {
  if (!pfGetData || Index < 0 || Index >= GUI_LANG_MAX_LANGUAGES) {
    return 0;
  }
  U32 Size = Read(pfGetData, p, nullptr, 0);
  char *pText = (char *)GUI_ALLOC_GetFixedBlock(Size + 1);
  if (!pText) {
    return 0;
  }
  Size = Read(pfGetData, p, pText, Size);
  pText[Size] = 0;
  int n = 0;
  for (U32 i = 0; i < Size; i++) {
    if (pText[i] == '\r' && i + 1 < Size && pText[i + 1] == '\n') {
      memmove(pText + i, pText + i + 1, Size - i);
      Size--;
    }
    if (pText[i] == '\n') {
      pText[i] = 0;
      n++;
    }
  }
  if (Size && pText[Size - 1]) {
    n++;  /* a last line without line end */
  }
  LANG &l = s_aLang[Index];
  GUI_ALLOC_FreeFixedBlock(l.pText);
  l.pText = pText;
  l.NumBytes = Size;
  l.NumItems = n;
  s_Exit.pfVoid = FreeAll;
  GUI__RegisterExit(&s_Exit);
  return n;
}

int GUI_LANG_SetLang(int Index) {
  int Old = s_Current;
  if (Index >= 0 && Index < GUI_LANG_MAX_LANGUAGES) {
    s_Current = Index;
  }
  return Old;
}

int GUI_LANG_GetLang(void) { return s_Current; }

int GUI_LANG_GetNumItems(int Index) {
  return Index >= 0 && Index < GUI_LANG_MAX_LANGUAGES ? s_aLang[Index].NumItems : 0;
}

int GUI_LANG_GetTextBuffered(int Id, char *pBuffer, int MaxNumBytes) {
  const LANG &l = s_aLang[s_Current];
  if (!pBuffer || MaxNumBytes <= 0) {
    return 0;
  }
  pBuffer[0] = 0;
  if (Id < 0 || Id >= l.NumItems) {
    return 0;
  }
  const char *s = l.pText;
  for (int i = 0; i < Id; i++) {
    s += strlen(s) + 1;
  }
  int n = (int)strlen(s);
  if (n > MaxNumBytes - 1) n = MaxNumBytes - 1;
  memcpy(pBuffer, s, (size_t)n);
  pBuffer[n] = 0;
  return n;
}

}  // extern "C"
