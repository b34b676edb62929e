/*
 * UNI: the generated tables and their 65,536-entry lookup arrays.
 */
#include "UNI.h"

// Holds the generated tables and answers lookups by code in constant time. The first lookup, or an
// explicit UNI_Init, spreads the records over arrays with one slot per 16-bit code; access by
// index reads the tables directly and needs no such step. Slots without a record stay zero, which
// is how the lookups report that nothing is known.
static const UNI_BLOCK _aBlock[] = {
#include "UNI_Blocks.inc"
};
static const UNI_CHAR _aChar[] = {
#include "UNI_Chars.inc"
};
static const SJIS_CHAR _aSjis[] = {
#include "SJIS_Table.inc"
};

static const int _NumBlocks = sizeof(_aBlock) / sizeof(_aBlock[0]);
static const int _NumChars = sizeof(_aChar) / sizeof(_aChar[0]);
// The closing zero record is not counted.
static const int _NumSjis = sizeof(_aSjis) / sizeof(_aSjis[0]) - 1;

static bool _Ready;
static uint16_t _aSjisToUni[0x10000];
static uint16_t _aUniToSjis[0x10000];
static const char* _asSjisName[0x10000];
static const char* _asUniName[0x10000];
static uint8_t _aBidi[0x10000];

void UNI_Init(void) {
  if (_Ready) return;
  // The closing record is included on purpose: it gives code 0 its name.
  for (int i = 0; i <= _NumSjis; i++) {
    const SJIS_CHAR* s = &_aSjis[i];
    _aUniToSjis[s->Unicode] = s->Sjis;
    _aSjisToUni[s->Sjis] = s->Unicode;
    _asSjisName[s->Sjis] = s->sName;
  }
  for (int i = 0; i < _NumChars; i++) {
    const UNI_CHAR* c = &_aChar[i];
    // The mask keeps the index inside the arrays; if two records share a slot, the later one wins.
    _asUniName[c->Code & 0xFFFF] = c->sName;
    _aBidi[c->Code & 0xFFFF] = static_cast<uint8_t>(c->BidiClass);
  }
  _Ready = true;
}

int UNI_GetNumBlocks(void) { return _NumBlocks; }
const UNI_BLOCK* UNI_GetBlock(int Index) { return Index >= 0 && Index < _NumBlocks ? &_aBlock[Index] : nullptr; }
int UNI_GetNumChars(void) { return _NumChars; }
const UNI_CHAR* UNI_GetChar(int Index) { return Index >= 0 && Index < _NumChars ? &_aChar[Index] : nullptr; }
int SJIS_GetNumChars(void) { return _NumSjis; }
// One index more than the count is valid here, for the closing record.
const SJIS_CHAR* SJIS_GetChar(int Index) { return Index >= 0 && Index <= _NumSjis ? &_aSjis[Index] : nullptr; }

const char* UNI_GetName(unsigned Code) {
  UNI_Init();
  return Code < 0x10000 ? _asUniName[Code] : nullptr;
}
int UNI_GetBidiClass(unsigned Code) {
  UNI_Init();
  return Code < 0x10000 ? _aBidi[Code] : 0;
}
unsigned SJIS_ToUnicode(unsigned Sjis) {
  UNI_Init();
  return Sjis < 0x10000 ? _aSjisToUni[Sjis] : 0;
}
unsigned SJIS_FromUnicode(unsigned Code) {
  UNI_Init();
  return Code < 0x10000 ? _aUniToSjis[Code] : 0;
}
const char* SJIS_GetName(unsigned Sjis) {
  UNI_Init();
  if (Sjis >= 0x10000) return nullptr;
  // Code 0 maps to 0, which otherwise means no mapping, so it is exempt from the mapping test.
  return (_asSjisName[Sjis] && (Sjis == 0 || _aSjisToUni[Sjis])) ? _asSjisName[Sjis] : nullptr;
}
