/*
 * GUI_UC: character decoding of text. UTF-8 by default; Shift-JIS when the current font is of
 * a _SJIS type (a lead byte 0x81-0x9F or 0xE0-0xFC followed by a trail byte 0x40-0xFC forms
 * one code, lead byte in the high byte). Decoding never passes a terminating 0.
 */
#include "GUI.h"

namespace {

bool IsSjis(void) {
  const GUI_FONT *f = GUI_pContext->pAFont;
  return f && f->pMethods && (f->pMethods->TypeCode & GUI_FONTTYPE_IS_SJIS);
}

inline bool Cont(U8 b) { return (b & 0xC0) == 0x80; }

U16 DecodeUtf8(const U8 **pp) {
  const U8 *p = *pp;
  U8 b = p[0];
  if (b < 0x80) {
    *pp = p + 1;
    return b;
  }
  int n;
  U8 Lo = 0x80, Hi = 0xBF;  /* allowed range of the second byte */
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) Lo = 0xA0;  /* overlong */
    if (b == 0xED) Hi = 0x9F;  /* surrogates */
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) Lo = 0x90;
    if (b == 0xF4) Hi = 0x8F;
  } else {
    *pp = p + 1;
    return 0xFFFD;
  }
  if (p[1] < Lo || p[1] > Hi) {
    *pp = p + 1;
    return 0xFFFD;
  }
  for (int i = 2; i < n; i++) {
    if (!Cont(p[i])) {
      *pp = p + 1;
      return 0xFFFD;
    }
  }
  *pp = p + n;
  if (n == 2) return (U16)(((b & 0x1F) << 6) | (p[1] & 0x3F));
  if (n == 3) return (U16)(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
  return 0xFFFD;  /* beyond the 16-bit code space of the fonts */
}

U16 DecodeSjis(const U8 **pp) {
  const U8 *p = *pp;
  U8 b = p[0];
  bool Lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (Lead && p[1] >= 0x40 && p[1] <= 0xFC) {
    *pp = p + 2;
    return (U16)((b << 8) | p[1]);
  }
  *pp = p + 1;
  return b;
}

}  // namespace

extern "C" {

U16 GUI_UC__GetCharCodeInc(const char **ps) {
  const U8 *p = (const U8 *)*ps;
  if (!p || !*p) {
    return 0;
  }
  U16 c = IsSjis() ? DecodeSjis(&p) : DecodeUtf8(&p);
  *ps = (const char *)p;
  return c;
}

int GUI_UC__NumChars(const char *s, int NumBytes) {
  if (!s) {
    return 0;
  }
  const char *pEnd = s + NumBytes;
  int n = 0;
  while (s < pEnd && *s) {
    GUI_UC__GetCharCodeInc(&s);
    n++;
  }
  return n;
}

}  // extern "C"
