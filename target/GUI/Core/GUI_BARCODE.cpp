/*
 * GUI_BARCODE.cpp: Code 128 (sets A, B and C with automatic set selection and check symbol)
 * and Interleaved 2 of 5, drawn with filled rectangles into the current drawing context.
 *
 * Every element of k modules covers k * ModuleWidth columns from the running x position, so
 * the drawn width is exactly what GUI_BARCODE_GetXSize reports.
 */
#include "GUI_BARCODE.h"

#include <stdio.h>
#include <string.h>

#include "GUI.h"

namespace {

enum { QUIET_ZONE = 15 };  /* modules on each side */

enum { SET_A = 0, SET_B = 1, SET_C = 2 };

/* Symbol values with a fixed meaning. */
enum {
  VAL_SHIFT = 98,
  VAL_CODE_C = 99,
  VAL_CODE_B = 100,  /* seen from sets A and C */
  VAL_CODE_A = 101,  /* seen from sets B and C */
  VAL_START_A = 103,
  VAL_STOP = 106
};

/* One Code 128 symbol: its value, its six element widths (bar, space, bar, space, bar, space)
 * as 2-bit fields of width - 1, first element in bits 11-10, and the character it stands for
 * in each set. Characters 128-140 are FNC1-FNC4, the set changes, the shifts, the starts and
 * the stop; -1 would mark no character. */
typedef struct {
  I32 Value;
  U16 Pattern;
  I32 aChar[3];
} CONVERSION_128;

const CONVERSION_128 _aConversion128[] = {
  {  0, 0x455,  32,  32,   0},
  {  1, 0x545,  33,  33,   1},
  {  2, 0x554,  34,  34,   2},
  {  3, 0x116,  35,  35,   3},
  {  4, 0x125,  36,  36,   4},
  {  5, 0x215,  37,  37,   5},
  {  6, 0x152,  38,  38,   6},
  {  7, 0x161,  39,  39,   7},
  {  8, 0x251,  40,  40,   8},
  {  9, 0x512,  41,  41,   9},
  { 10, 0x521,  42,  42,  10},
  { 11, 0x611,  43,  43,  11},
  { 12, 0x059,  44,  44,  12},
  { 13, 0x149,  45,  45,  13},
  { 14, 0x158,  46,  46,  14},
  { 15, 0x095,  47,  47,  15},
  { 16, 0x185,  48,  48,  16},
  { 17, 0x194,  49,  49,  17},
  { 18, 0x590,  50,  50,  18},
  { 19, 0x509,  51,  51,  19},
  { 20, 0x518,  52,  52,  20},
  { 21, 0x491,  53,  53,  21},
  { 22, 0x581,  54,  54,  22},
  { 23, 0x848,  55,  55,  23},
  { 24, 0x815,  56,  56,  24},
  { 25, 0x905,  57,  57,  25},
  { 26, 0x914,  58,  58,  26},
  { 27, 0x851,  59,  59,  27},
  { 28, 0x941,  60,  60,  28},
  { 29, 0x950,  61,  61,  29},
  { 30, 0x446,  62,  62,  30},
  { 31, 0x464,  63,  63,  31},
  { 32, 0x644,  64,  64,  32},
  { 33, 0x026,  65,  65,  33},
  { 34, 0x206,  66,  66,  34},
  { 35, 0x224,  67,  67,  35},
  { 36, 0x062,  68,  68,  36},
  { 37, 0x242,  69,  69,  37},
  { 38, 0x260,  70,  70,  38},
  { 39, 0x422,  71,  71,  39},
  { 40, 0x602,  72,  72,  40},
  { 41, 0x620,  73,  73,  41},
  { 42, 0x04A,  74,  74,  42},
  { 43, 0x068,  75,  75,  43},
  { 44, 0x248,  76,  76,  44},
  { 45, 0x086,  77,  77,  45},
  { 46, 0x0A4,  78,  78,  46},
  { 47, 0x284,  79,  79,  47},
  { 48, 0x884,  80,  80,  48},
  { 49, 0x428,  81,  81,  49},
  { 50, 0x608,  82,  82,  50},
  { 51, 0x482,  83,  83,  51},
  { 52, 0x4A0,  84,  84,  52},
  { 53, 0x488,  85,  85,  53},
  { 54, 0x806,  86,  86,  54},
  { 55, 0x824,  87,  87,  55},
  { 56, 0xA04,  88,  88,  56},
  { 57, 0x842,  89,  89,  57},
  { 58, 0x860,  90,  90,  58},
  { 59, 0xA40,  91,  91,  59},
  { 60, 0x8C0,  92,  92,  60},
  { 61, 0x530,  93,  93,  61},
  { 62, 0xE00,  94,  94,  62},
  { 63, 0x017,  95,  95,  63},
  { 64, 0x035,   0,  96,  64},
  { 65, 0x107,   1,  97,  65},
  { 66, 0x134,   2,  98,  66},
  { 67, 0x305,   3,  99,  67},
  { 68, 0x314,   4, 100,  68},
  { 69, 0x053,   5, 101,  69},
  { 70, 0x071,   6, 102,  70},
  { 71, 0x143,   7, 103,  71},
  { 72, 0x170,   8, 104,  72},
  { 73, 0x341,   9, 105,  73},
  { 74, 0x350,  10, 106,  74},
  { 75, 0x710,  11, 107,  75},
  { 76, 0x503,  12, 108,  76},
  { 77, 0xC80,  13, 109,  77},
  { 78, 0x701,  14, 110,  78},
  { 79, 0x2C0,  15, 111,  79},
  { 80, 0x01D,  16, 112,  80},
  { 81, 0x10D,  17, 113,  81},
  { 82, 0x11C,  18, 114,  82},
  { 83, 0x0D1,  19, 115,  83},
  { 84, 0x1C1,  20, 116,  84},
  { 85, 0x1D0,  21, 117,  85},
  { 86, 0xC11,  22, 118,  86},
  { 87, 0xD01,  23, 119,  87},
  { 88, 0xD10,  24, 120,  88},
  { 89, 0x44C,  25, 121,  89},
  { 90, 0x4C4,  26, 122,  90},
  { 91, 0xC44,  27, 123,  91},
  { 92, 0x00E,  28, 124,  92},
  { 93, 0x02C,  29, 125,  93},
  { 94, 0x20C,  30, 126,  94},
  { 95, 0x0C2,  31, 127,  95},
  { 96, 0x0E0, 130, 130,  96},
  { 97, 0xC02, 129, 129,  97},
  { 98, 0xC20, 136, 135,  98},
  { 99, 0x08C, 134, 134,  99},
  {100, 0x0C8, 133, 131, 133},
  {101, 0x80C, 131, 132, 132},
  {102, 0xC08, 128, 128, 128},
  {103, 0x431, 137, 137, 137},
  {104, 0x413, 138, 138, 138},
  {105, 0x419, 139, 139, 139},
  {106, 0x680, 140, 140, 140}
};

/* Elements of each ITF digit, bit 4 first, 1 = wide. */
const U8 _aConversionITF[10] = {0x06, 0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A};

typedef struct {
  int *px;           /* running x position */
  int y;
  int ModuleWidth;
  int Height;
  GUI_COLOR Color;
  GUI_COLOR BkColor;
  U8 *pValues;       /* Code 128: symbol values emitted so far */
  int NumValues;
  int Draw;          /* 0: measure only */
} BARCODE_CONTEXT;

/* Draws (or, when measuring, only steps over) an element of NumModules modules. */
void _DrawElement(BARCODE_CONTEXT *pContext, int NumModules, int IsBar) {
  int xSize = NumModules * pContext->ModuleWidth;
  if (pContext->Draw) {
    GUI_SetColor(IsBar ? pContext->Color : pContext->BkColor);
    GUI_FillRect(*pContext->px, pContext->y, *pContext->px + xSize - 1,
                 pContext->y + pContext->Height);
  }
  *pContext->px += xSize;
}

/* Fills NumModules of background from the running x without moving it. */
void _FillBackground(BARCODE_CONTEXT *pContext, int NumModules) {
  GUI_SetColor(pContext->BkColor);
  GUI_FillRect(*pContext->px, pContext->y, *pContext->px + NumModules * pContext->ModuleWidth - 1,
               pContext->y + pContext->Height);
}

int _IsDigit(int c) { return c >= '0' && c <= '9'; }

/* ---- Code 128 ---------------------------------------------------------------------------- */

void _Emit(BARCODE_CONTEXT *pContext, int Value) {
  U16 Pattern = _aConversion128[Value].Pattern;
  for (int i = 0; i < 6; i++) {
    _DrawElement(pContext, ((Pattern >> (10 - 2 * i)) & 3) + 1, (i & 1) == 0);
  }
  if (Value == VAL_STOP) {
    _DrawElement(pContext, 2, 1);
  }
  pContext->pValues[pContext->NumValues++] = (U8)Value;
}

/* The symbol of character c in a set: the first record whose column holds c. Callers pass
 * only characters the set has (0 would be drawn otherwise). */
int _Lookup(int c, int Set) {
  for (int i = 0; i < 107; i++) {
    if (_aConversion128[i].aChar[Set] == c) {
      return _aConversion128[i].Value;
    }
  }
  return 0;
}

void _EmitChar(BARCODE_CONTEXT *pContext, int c, int Set) {
  _Emit(pContext, _Lookup(c, Set));
}

int _CountDigits(const U8 *s) {
  int n = 0;
  while (_IsDigit(s[n])) {
    n++;
  }
  return n;
}

/* Emits the digit pairs of s[0 .. NumDigits - 1 - NumDigits % 2] in set C. */
void _EmitPairs(BARCODE_CONTEXT *pContext, const U8 *s, int NumDigits) {
  for (int i = 0; i + 1 < NumDigits; i += 2) {
    _Emit(pContext, (s[i] - '0') * 10 + (s[i + 1] - '0'));
  }
}

/* Start set of a string: control characters want set A, digits set C, the rest set B. */
int _GetStartSet(const U8 *s, int Len) {
  if (s[0] < 32) {
    return Len == 1 ? SET_B : SET_A;
  }
  for (int i = 0; i < 4 && i < Len; i++) {
    if (!_IsDigit(s[i])) {
      return SET_B;
    }
  }
  if (Len >= 4 || Len == 2) {
    return SET_C;
  }
  return Len == 3 ? SET_A : SET_B;
}

/* The encoder: draws when pContext->Draw is set, else only measures. Returns the running x
 * when measuring, 0 after drawing, -1 for an empty or refused string or without memory. */
int _Encode128(BARCODE_CONTEXT *pContext, int x, const U8 *s) {
  int Len = (int)strlen((const char *)s);
  *pContext->px = x + QUIET_ZONE * pContext->ModuleWidth;
  if (Len == 0) {
    return -1;
  }
  for (int i = 0; i < Len; i++) {
    if (s[i] > 131) {  /* no symbol in any set */
      return -1;
    }
  }
  /* Start, check and stop, and at most two symbols per character. */
  GUI_HMEM hValues = GUI_ALLOC_AllocZero((GUI_ALLOC_DATATYPE)Len * 2 + 3);
  if (!hValues) {
    return -1;
  }
  pContext->pValues = (U8 *)GUI_ALLOC_LockH(hValues);
  pContext->NumValues = 0;
  pContext->Color = GUI_GetColor();
  pContext->BkColor = GUI_GetBkColor();
  if (pContext->Draw) {
    GUI_SetColor(pContext->BkColor);
    GUI_FillRect(x, pContext->y, *pContext->px - 1, pContext->y + pContext->Height);
  }
  int Set = _GetStartSet(s, Len);
  _Emit(pContext, VAL_START_A + Set);
  int g = 0;
  while (g < Len) {
    int NumDigits = _CountDigits(s + g);
    int ToEnd = (g + NumDigits == Len);
    if (NumDigits && ToEnd && (NumDigits >= 4 || Set == SET_C)) {
      /* Tail of digits: pairs in set C, an odd last digit in set B. */
      if (Set != SET_C) {
        _Emit(pContext, VAL_CODE_C);
        Set = SET_C;
      }
      _EmitPairs(pContext, s + g, NumDigits);
      if (NumDigits & 1) {
        _Emit(pContext, VAL_CODE_B);
        _EmitChar(pContext, s[Len - 1], SET_B);
        Set = SET_B;
      }
      break;
    }
    if (!ToEnd && (NumDigits >= 6 || (g == 0 && NumDigits >= 4))) {
      /* Block of digits inside the string: pairs in set C, then back to the set before. */
      int SetBefore = Set;
      if (Set != SET_C) {
        _Emit(pContext, VAL_CODE_C);
        Set = SET_C;
      }
      _EmitPairs(pContext, s + g, NumDigits);
      if (NumDigits & 1) {
        if (s[g + NumDigits] >= 32) {
          _Emit(pContext, VAL_CODE_B);
          Set = SET_B;
        } else {
          _Emit(pContext, VAL_CODE_A);
          Set = SET_A;
        }
        _EmitChar(pContext, s[g + NumDigits - 1], Set);
      }
      if (SetBefore == SET_A && Set != SET_A) {
        _Emit(pContext, VAL_CODE_A);
        Set = SET_A;
      } else if (SetBefore == SET_B && Set != SET_B) {
        _Emit(pContext, VAL_CODE_B);
        Set = SET_B;
      } else if (SetBefore == SET_C && Set == SET_C) {
        _Emit(pContext, VAL_CODE_B);
        Set = SET_B;
      }
      g += NumDigits;
      continue;
    }
    int c = s[g];
    if (c >= 32) {
      if (Set == SET_A && c >= 96) {
        if (s[g + 1] >= 32) {
          _Emit(pContext, VAL_CODE_B);
          Set = SET_B;
        } else {
          _Emit(pContext, VAL_SHIFT);
          _EmitChar(pContext, c, SET_B);
          g++;
          continue;
        }
      }
      _EmitChar(pContext, c, Set);
      g++;
    } else if (Set == SET_B) {
      int NumCtrl = 0;
      while (s[g + NumCtrl] && s[g + NumCtrl] < 32) {
        NumCtrl++;
      }
      if (NumCtrl == 1) {
        _Emit(pContext, VAL_SHIFT);
        _EmitChar(pContext, c, SET_A);
      } else {
        _Emit(pContext, VAL_CODE_A);
        for (int i = 0; i < NumCtrl; i++) {
          _EmitChar(pContext, s[g + i], SET_A);
        }
        Set = SET_A;
      }
      g += NumCtrl;
    } else {
      _EmitChar(pContext, c, SET_A);
      g++;
    }
  }
  /* Check symbol: the start value plus every later value times its position, modulo 103. */
  U32 Sum = pContext->pValues[0];
  for (int i = 1; i < pContext->NumValues; i++) {
    Sum = (Sum + (U32)pContext->pValues[i] * (U32)(i % 103)) % 103;
  }
  _Emit(pContext, (int)(Sum % 103));
  _Emit(pContext, VAL_STOP);
  if (pContext->Draw) {
    _FillBackground(pContext, QUIET_ZONE);
  }
  *pContext->px += QUIET_ZONE * pContext->ModuleWidth;
  GUI_ALLOC_UnlockH((void **)&pContext->pValues);
  GUI_ALLOC_Free(hValues);
  if (pContext->Draw) {
    GUI_SetColor(pContext->Color);
    return 0;
  }
  return *pContext->px;
}

/* ---- Interleaved 2 of 5 ------------------------------------------------------------------ */

/* Modules of an ITF barcode of NumDigits digits (after padding to an even count): quiet zone,
 * start 4, 9 per digit, stop 5, quiet zone. */
int _GetModulesITF(int NumDigits) {
  return 9 * NumDigits + 4 + 5 + 2 * QUIET_ZONE;
}

int _DrawITF(int x, int y, int ModuleWidth, int Height, const char *s) {
  int Len = (int)strlen(s);
  for (int i = 0; i < Len; i++) {
    if (!_IsDigit((U8)s[i])) {
      return 1;
    }
  }
  if (Len < 2) {
    return 1;
  }
  GUI_HMEM hDigits = GUI_ALLOC_AllocZero((GUI_ALLOC_DATATYPE)Len + 2);
  if (!hDigits) {
    return 1;
  }
  char *pDigits = (char *)GUI_ALLOC_LockH(hDigits);
  sprintf(pDigits, (Len & 1) ? "0%s" : "%s", s);
  int NumDigits = Len + (Len & 1);
  int xPos = x;
  BARCODE_CONTEXT Context = {&xPos, y, ModuleWidth, Height, GUI_GetColor(), GUI_GetBkColor(),
                             nullptr, 0, 1};
  GUI_SetColor(Context.BkColor);
  GUI_FillRect(x, y, x + ModuleWidth * _GetModulesITF(NumDigits) - 1, y + Height);
  xPos = x + QUIET_ZONE * ModuleWidth;
  for (int i = 0; i < 4; i++) {
    _DrawElement(&Context, 1, (i & 1) == 0);
  }
  for (int i = 0; i < NumDigits; i += 2) {
    U8 Bars = _aConversionITF[pDigits[i] - '0'];
    U8 Spaces = _aConversionITF[pDigits[i + 1] - '0'];
    for (int j = 0; j < 10; j++) {
      int Bit = 4 - j / 2;
      U8 Elements = (j & 1) ? Spaces : Bars;
      _DrawElement(&Context, ((Elements >> Bit) & 1) ? 3 : 1, (j & 1) == 0);
    }
  }
  _DrawElement(&Context, 3, 1);
  _DrawElement(&Context, 1, 0);
  _DrawElement(&Context, 1, 1);
  GUI_SetColor(Context.Color);
  GUI_ALLOC_UnlockH((void **)&pDigits);
  GUI_ALLOC_Free(hDigits);
  return 0;
}

int _HeightOf(int Height, int ModuleWidth) {
  return Height > 3 * ModuleWidth ? Height : 3 * ModuleWidth;
}

}  // namespace

extern "C" {

int GUI_BARCODE_Draw(int x, int y, int ModuleWidth, int Height, int Type, const char *s) {
  if (!s) {
    return -1;
  }
  Height = _HeightOf(Height, ModuleWidth);
  if (Type == GUI_BARCODE_ITF) {
    return _DrawITF(x, y, ModuleWidth, Height, s);
  }
  if (Type == GUI_BARCODE_128) {
    int xPos;
    BARCODE_CONTEXT Context = {&xPos, y, ModuleWidth, Height, 0, 0, nullptr, 0, 1};
    return _Encode128(&Context, x, (const U8 *)s);
  }
  return -1;
}

int GUI_BARCODE_GetXSize(int Type, int ModuleWidth, const char *s) {
  if (!s) {
    return -1;
  }
  if (Type == GUI_BARCODE_ITF) {
    int Len = (int)strlen(s);
    for (int i = 0; i < Len; i++) {
      if (!_IsDigit((U8)s[i])) {
        return -1;
      }
    }
    return ModuleWidth * _GetModulesITF(Len + (Len & 1));
  }
  if (Type == GUI_BARCODE_128) {
    int xPos;
    BARCODE_CONTEXT Context = {&xPos, 0, ModuleWidth, 30, 0, 0, nullptr, 0, 0};
    return _Encode128(&Context, 0, (const U8 *)s);
  }
  return -1;
}

}  // extern "C"
