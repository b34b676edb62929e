/*
 * GUI_Stream.h: streamed bitmaps, external XBF fonts and language texts (stand-in core
 * library, see GUI.h). C-compatible (C99 and C++).
 */
#ifndef GUI_STREAM_H
#define GUI_STREAM_H

#include "GUI_Bitmap.h"
#include "GUI_Core.h"
#include "GUI_Font.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Streamed bitmaps ----------------------------------------------------------------------
 * The "C-stream" format: a 16-byte little-endian header (signature 0x4D42, format code, xSize,
 * ySize, BytesPerLine, BitsPerPixel, NumColors, HasTrans), NumColors palette entries of 4 bytes
 * (0xTTBBGGRR) and the pixel data of the format code: 100 uncompressed palette data (1, 2, 4, 8
 * bits), 6 and 7 palette RLE (4, 8 bits), 8 ... 11 565/M565/555/M555, 12 and 13 RLE16 of 565 or
 * M565, 15 RLE32, 16 0xTTBBGGRR, 17 red-green-blue bytes, 18 alpha RLE, 19 ... 24 the 444 words,
 * 25 ... 28 transparency + 555/M555/565/M565, 29 0xAARRGGBB.
 *
 * Get-data function of a stream read by pieces: deliver NumBytes bytes at offset Off of the
 * stream p. *ppData points at the caller's buffer of NumBytes bytes on entry; the function
 * either fills it or points *ppData at bytes of its own (valid until the next call). Returns
 * the number of bytes delivered. */
typedef int GUI_GET_DATA_FUNC(void *p, const U8 **ppData, unsigned NumBytes, U32 Off);

typedef struct {
  int XSize, YSize;
  int BitsPerPixel;
  int NumColors;
  int HasTrans;
} GUI_BITMAPSTREAM_INFO;

#define GUI_BITMAPSTREAM_HEADER_SIZE 16

/* Header of a stream in memory / read through pfGetData; 0 on success, 1 for no or a bad
 * header (signature, format code, sizes). */
int GUI_GetStreamedBitmapInfo(const void *p, GUI_BITMAPSTREAM_INFO *pInfo);
int GUI_GetStreamedBitmapInfoEx(GUI_GET_DATA_FUNC *pfGetData, void *p, GUI_BITMAPSTREAM_INFO *pInfo);
/* Fills the bitmap and palette records so that GUI_DrawBitmap draws the stream at p, which must
 * stay where it is while they are used. 0 on success, 1 for a bad header. The palette entries
 * are the stream's own bytes: p must be 4-byte aligned. */
int GUI_CreateBitmapFromStream(GUI_BITMAP *pBMP, GUI_LOGPALETTE *pPAL, const void *p);
/* The number of bytes the stream at p needs (header, palette and all pixel data, run-length
 * data walked), or 0 when it does not fit in NumBytes or the header is bad. */
U32 GUI__GetStreamedBitmapSize(const void *p, U32 NumBytes);
/* Draws a stream read through pfGetData piece by piece, with a few hundred bytes of static
 * buffers and no allocation, at window position (x, y). */
void GUI_DrawStreamedBitmapExAuto(GUI_GET_DATA_FUNC *pfGetData, void *p, int x, int y);

/* ---- External binary fonts (XBF) -----------------------------------------------------------
 * A font read at draw time, character by character, through a get-data function: the 18-byte
 * header "GUIX", YSize, YDist, Baseline, LHeight, CHeight, First, Last; a table of 6-byte
 * entries {offset, size} for First ... Last; character records of the extended layout (XDist,
 * XSize, rows, XPos, YPos from the top, BytesPerLine, pixel rows, frame rows for framed fonts).
 * Get-data: NumBytes bytes at offset Off of pVoid into pBuffer; 0 on success. */
typedef int GUI_XBF_GET_DATA_FUNC(U32 Off, U16 NumBytes, void *pVoid, void *pBuffer);

typedef struct {
  const GUI_FONT_METHODS *pFontType;
} GUI_XBF_TYPE;

/* The four extended types: 1 bit, framed, 2 and 4 bits of antialiasing. */
extern const GUI_XBF_TYPE GUI_XBF_APIList_Prop_Ext;
extern const GUI_XBF_TYPE GUI_XBF_APIList_Prop_Frm;
extern const GUI_XBF_TYPE GUI_XBF_APIList_Prop_AA2_Ext;
extern const GUI_XBF_TYPE GUI_XBF_APIList_Prop_AA4_Ext;
#define GUI_XBF_TYPE_PROP_EXT     (&GUI_XBF_APIList_Prop_Ext)
#define GUI_XBF_TYPE_PROP_FRM     (&GUI_XBF_APIList_Prop_Frm)
#define GUI_XBF_TYPE_PROP_AA2_EXT (&GUI_XBF_APIList_Prop_AA2_Ext)
#define GUI_XBF_TYPE_PROP_AA4_EXT (&GUI_XBF_APIList_Prop_AA4_Ext)

/* Kept by the application as long as the font is used. */
typedef struct {
  U16 First, Last;
  void *pVoid;
  GUI_XBF_GET_DATA_FUNC *pfGetData;
} GUI_XBF_DATA;

/* Reads the header and fills pFont (methods of the type, sizes, metrics) and pXBF; selects
 * the font. 0 on success, 1 on failure (read error, no "GUIX", First above Last). */
int GUI_XBF_CreateFont(GUI_FONT *pFont, GUI_XBF_DATA *pXBF, const GUI_XBF_TYPE *pFontType,
                       GUI_XBF_GET_DATA_FUNC *pfGetData, void *pVoid);
void GUI_XBF_DeleteFont(GUI_FONT *pFont);

/* Draws one character of the current font at the text position and advances it, as the
 * proportional font types do (cell background in normal text mode, antialiasing, frame plane
 * after the pixel rows when IsFramed); the engine of font types that fetch their characters. */
void GUI__DrawGlyph(const GUI_CHARINFO_EXT *pInfo, int BytesPerLine, int BitsPerPixel, int IsFramed);

/* ---- Language texts --------------------------------------------------------------------------
 * A text resource is UTF-8 text, one text per line ("\n" or "\r\n"), read through a get-data
 * function; GUI_LANG_LoadTextEx loads it as language Index (0 ... GUI_LANG_MAX_LANGUAGES - 1),
 * replacing what that language had, and returns the number of texts, or 0 on failure. The
 * texts live in allocator blocks until GUI_Exit or a new load. */
#define GUI_LANG_MAX_LANGUAGES 8
int GUI_LANG_LoadTextEx(GUI_GET_DATA_FUNC *pfGetData, void *p, int Index);
int GUI_LANG_SetLang(int Index);                 /* returns the previous one */
int GUI_LANG_GetLang(void);
int GUI_LANG_GetNumItems(int Index);
/* Text Id of the current language into pBuffer (at most MaxNumBytes with the terminator);
 * returns its length, 0 when there is no such text. */
int GUI_LANG_GetTextBuffered(int Id, char *pBuffer, int MaxNumBytes);

#ifdef __cplusplus
}
#endif

#endif
