/*
 * UNI: the fixed tables compiled into Glyvex (generated into glyvex/data/): the Unicode blocks of
 * the Basic Multilingual Plane, the Unicode character records (name, bidirectional class) and
 * the Shift-JIS mapping with names. UNI_Init builds the lookup arrays once; the lookups work
 * before it too (they build the arrays on first use).
 */
#ifndef UNI_H
#define UNI_H

#include <cstdint>

struct UNI_BLOCK {
  uint32_t First;
  uint32_t Last;
  const char* sName;
};

struct UNI_CHAR {
  uint32_t Code;
  uint32_t CombiningClass;
  const char* sCategory;
  uint32_t BidiClass;  /* 1 ON, 2 L, 3 R, 4 AN, 5 EN, 6 AL, 7 NSM, 8 CS, 9 ES, 10 ET, 11 BN,
                          12 S, 13 WS, 14 B, 15 RLO, 16 RLE, 17 LRO, 18 LRE, 19 PDF */
  const char* sName;
};

struct SJIS_CHAR {
  uint16_t Sjis;
  uint16_t Unicode;
  const char* sName;
};

enum { UNI_BIDI_NSM = 7 };

void UNI_Init(void);

int UNI_GetNumBlocks(void);
const UNI_BLOCK* UNI_GetBlock(int Index);  /* nullptr outside the table */
int UNI_GetNumChars(void);
const UNI_CHAR* UNI_GetChar(int Index);
int SJIS_GetNumChars(void);                 /* without the closing zero record */
const SJIS_CHAR* SJIS_GetChar(int Index);   /* Index == SJIS_GetNumChars(): the zero record */

const char* UNI_GetName(unsigned Code);     /* nullptr for codes without a record */
int UNI_GetBidiClass(unsigned Code);        /* 0 for codes without a record */
unsigned SJIS_ToUnicode(unsigned Sjis);     /* 0 without a mapping */
unsigned SJIS_FromUnicode(unsigned Code);   /* 0 without a mapping */
const char* SJIS_GetName(unsigned Sjis);    /* nullptr without a mapping */

#endif
