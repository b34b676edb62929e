/*
 * FONT: the one in-memory font of Glyvex over the full 16-bit code space. Every code has a
 * fixed CHAR_DATA slot; codes form groups of 16. Pixel planes are allocated per character,
 * only for loaded characters. Errors are return values; nothing here shows a message except
 * FONT_Merge, which hands its message back in a buffer.
 */
#ifndef FONT_H
#define FONT_H

#include <cstddef>
#include <cstdint>

#include "SYSFONT.h"

enum {
  FONT_TYPE_STD = 0,
  FONT_TYPE_AA2 = 1,
  FONT_TYPE_AA4 = 2,
  FONT_TYPE_EXT = 3,
  FONT_TYPE_EXT_FRM = 4,
  FONT_TYPE_EXT_AA2 = 5,
  FONT_TYPE_EXT_AA4 = 6,
};
enum { FONT_ENC_UC16 = 0, FONT_ENC_ISO8859 = 1, FONT_ENC_JIS = 2 };
enum { FONT_AA_OS = 0, FONT_AA_INTERNAL = 1 };

enum { FONT_NUM_CODES = 0x10000, FONT_NUM_GROUPS = 4096, FONT_SURFACE_SIZE = 1024 };
enum { FONT_MAX_FILENAME = 499, FONT_MAX_IDENT = 99 };

struct CHAR_DATA {
  int32_t XSize;         /* bitmap width; advance for the standard types */
  int32_t BytesPerLine;  /* as read from an XBF file; informational */
  uint8_t Enabled;
  uint8_t Loaded;
  uint8_t Available;
  uint8_t* pPixels;      /* pixel plane */
  uint8_t* pFrame;       /* frame plane (EXT_FRM), 1 bpp, same size */
  uint32_t PlaneSize;
  int32_t XPos;
  int32_t YPos;          /* baseline up to the top row (positive upwards) */
  int32_t XDist;
  int32_t YSize;         /* rows of an extended character; 0: font height */
};

struct CHAR_GROUP {
  uint8_t InUse;
  int32_t Block;  /* block table index, -1 = none */
};

struct CHAR_RANGE {
  uint16_t First;
  uint16_t Last;
};

struct RANGE_LIST {
  CHAR_RANGE* pRanges;
  int NumRanges;
  int Capacity;
  int NumChars;
};

struct FONT_DATA {
  SYSFONT* hFont;
  SYSFONT_LOGFONT LogFont;
  int Type;
  int Encoding;
  int Method;
  int Height;
  int MaxWidth;
  CHAR_DATA aChar[FONT_NUM_CODES];
  uint16_t CurrentChar;
  int HasUnicodeMap;
  int NumGroupsInUse;
  int NumGroups;
  CHAR_GROUP aGroup[FONT_NUM_GROUPS];
  int NumSegments;
  uint16_t* paSegStart;
  uint16_t* paSegEnd;
  uint8_t* pSurface;  /* drawing surface, FONT_SURFACE_SIZE squared, grey 0 (ink) .. 255 */
  char acFileName[FONT_MAX_FILENAME + 1];
  char acIdent[FONT_MAX_IDENT + 1];
  char* pHeaderText;
  int Baseline;
  int LHeight;
  int CHeight;
  int HeightsKnown;
  char* pBuilderName;
};

/* Bits per pixel of a type (0 for no type), and bytes of one row of XSize pixels. */
int FONT_GetBpp(int Type);
int FONT_GetBytesPerLine(int Type, int XSize);
int FONT_IsExtType(int Type);

FONT_DATA* FONT_Create(void);
void FONT_Delete(FONT_DATA* pFont);

/* Size of the code space: 16 x number of groups. */
int FONT_GetNumCodes(const FONT_DATA* pFont);

void FONT_EnableChar(FONT_DATA* pFont, unsigned Code, int OnOff);
void FONT_EnableGroup(FONT_DATA* pFont, unsigned Group, int OnOff);
void FONT_EnableRange(FONT_DATA* pFont, unsigned First, unsigned Last, int OnOff);

/* Sets XSize and allocates zeroed planes of Rows x bytes per line. 0 success, 1 no memory. */
int FONT_AllocChar(FONT_DATA* pFont, unsigned Code, int Width, int Rows);
/* Frees the planes of a slot (size 0 afterwards). */
void FONT_FreeChar(FONT_DATA* pFont, unsigned Code);
/* Allocates the planes of a glyph read from a file with its width and rows and sets YSize for
   the extended types. An extended glyph without columns or rows (the blank space glyph of
   many converters) becomes a 1 x 1 blank bitmap; its advance is the caller's to keep. 0 success,
   1 no memory. */
int FONT_AllocReadChar(FONT_DATA* pFont, unsigned Code, int Width, int Rows);
/* The same rule for a whole font just read: every loaded extended glyph without columns or rows
   becomes a 1 x 1 blank bitmap that keeps its position and advance. */
void FONT_BlankEmptyGlyphs(FONT_DATA* pFont);

int FONT_GetPixel(const FONT_DATA* pFont, unsigned Code, int x, int y);
void FONT_SetPixel(FONT_DATA* pFont, unsigned Code, int x, int y, int Value);
void FONT_CalcFrame(FONT_DATA* pFont, unsigned Code);
int FONT_GetRows(const FONT_DATA* pFont, unsigned Code);

/* Renders an available, unloaded character (through the hook set by generation). */
void FONT_LoadChar(FONT_DATA* pFont, unsigned Code);
/* Loads every enabled, available, unloaded character and disables those with nothing to
   save (no width, and for the extended types no advance either). Reports its progress
   through PROGRESS; 1 when that was cancelled (the writers then write nothing), else 0. */
int FONT_LoadPending(FONT_DATA* pFont);

/* Runs of consecutive enabled codes. Free with FONT_FreeRanges. */
RANGE_LIST FONT_GetRanges(const FONT_DATA* pFont);
void FONT_FreeRanges(RANGE_LIST* pList);

void FONT_SetCurrentChar(FONT_DATA* pFont, unsigned Code);
void FONT_AssignBlocks(FONT_DATA* pFont);
const char* FONT_GetBlockName(const FONT_DATA* pFont, unsigned Group);

/* Copies all fields and duplicates the planes; on memory shortage the target is untouched. */
void FONT_CopyChar(const CHAR_DATA* pSource, CHAR_DATA* pTarget);

/* 0 success; 1 with the message in acMsg. */
int FONT_Merge(FONT_DATA* pFont, const FONT_DATA* pOther, char* acMsg, size_t MsgSize);

int FONT_GetBaseline(FONT_DATA* pFont);
int FONT_GetLowercaseHeight(FONT_DATA* pFont);
int FONT_GetCapitalHeight(FONT_DATA* pFont);

/* Copies the source file name; 0 (and nothing copied) when the buffer is too small. */
size_t FONT_GetFileName(const FONT_DATA* pFont, char* pBuffer, size_t Size);
void FONT_SetFileName(FONT_DATA* pFont, const char* sName);

/* The rasteriser behind FONT_LoadChar (set by generation). */
extern void (*FONT_pfRenderChar)(FONT_DATA* pFont, unsigned Code);
/* Status bar and view repaint hooks (no-ops without a window). */
extern void (*FONT_pfStatus)(const char* sText);
extern void (*FONT_pfRepaint)(void);

#endif
