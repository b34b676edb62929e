/*
 * GUI_Font.h: the font records that generated C font sources define (stand-in core library,
 * see GUI.h). C99-compatible.
 *
 * A proportional font is a chain of ranges (GUI_FONT_PROP or GUI_FONT_PROP_EXT), each naming
 * its first and last code and the character records of those codes in order. Pixel data:
 * rows of BytesPerLine bytes, leftmost pixel in the most significant bits; an extended framed
 * character holds its pixel rows followed by as many frame rows.
 */
#ifndef GUI_FONT_H
#define GUI_FONT_H

#include "GUI_Types.h"

#ifndef GUI_FLASH
#define GUI_FLASH
#endif

/* Font type codes: bits per pixel in bits 0-3, extended records in bit 4, frame plane in bit 5,
   Shift-JIS encoding in bit 6. Every font type has one method table (below) that carries its
   code; the GUI_FONTTYPE_ names a generated GUI_FONT starts with are the tables' addresses. */
#define GUI_FONTTYPE_BPP(t)  ((t) & 0x0F)
#define GUI_FONTTYPE_IS_EXT  0x10
#define GUI_FONTTYPE_IS_FRM  0x20
#define GUI_FONTTYPE_IS_SJIS 0x40

/* A character of a standard font: as high as the font, XSize wide, advancing XDist. */
typedef struct {
  U16 XSize;
  U16 XDist;
  U16 BytesPerLine;
  const unsigned char * pData;
} GUI_CHARINFO;

/* A character of an extended font: its own bitmap size and position. YPos is the distance
   from the top of the font cell down to the bitmap's top row. */
typedef struct {
  U16 XSize;
  U16 YSize;
  I16 XPos;
  I16 YPos;
  U16 XDist;
  const unsigned char * pData;
} GUI_CHARINFO_EXT;

typedef struct GUI_FONT_PROP {
  U16 First;
  U16 Last;
  const GUI_CHARINFO * paCharInfo;
  const struct GUI_FONT_PROP * pNext;
} GUI_FONT_PROP;

typedef struct GUI_FONT_PROP_EXT {
  U16 First;
  U16 Last;
  const GUI_CHARINFO_EXT * paCharInfo;
  const struct GUI_FONT_PROP_EXT * pNext;
} GUI_FONT_PROP_EXT;

/* Metrics of a font (method 3). */
typedef struct {
  U16 Flags;      /* GUI_FONTINFO_FLAG_ */
  U8 Baseline;
  U8 LHeight;
  U8 CHeight;
} GUI_FONTINFO;
#define GUI_FONTINFO_FLAG_PROP 1
#define GUI_FONTINFO_FLAG_AA2  2
#define GUI_FONTINFO_FLAG_AA4  4

struct GUI_FONT;

/* Method table of a font type. Every method acts on the current font of the drawing context
   (GUI_pContext->pAFont) unless it takes a font.
   1 pfDispChar: draws character c at the context's text position in the current colours and
     text mode and advances the position by its distance; a character the font lacks draws
     nothing and does not advance.
   2 pfGetCharDistX: the advance of c (0 if absent); *pSizeX (when not null) its bitmap width.
   3 pfGetFontInfo: the font's metrics.
   4 pfIsInFont: 1 when the font (the current one if null) has character c.
   5 pfGetCharInfo: fills *pInfo for c (XSize, YSize, XPos, YPos from the top of the font cell,
     XDist, pData; standard characters are as high as the font at XPos 0, YPos 0); 0 on
     success, 1 when the font lacks c. */
typedef void GUI_DISPCHAR(U16 c);
typedef int GUI_GETCHARDISTX(U16 c, int * pSizeX);
typedef void GUI_GETFONTINFO(const struct GUI_FONT * pFont, GUI_FONTINFO * pInfo);
typedef char GUI_ISINFONT(const struct GUI_FONT * pFont, U16 c);
typedef int GUI_GETCHARINFO(U16 c, GUI_CHARINFO_EXT * pInfo);
typedef struct GUI_FONT_METHODS {
  GUI_DISPCHAR * pfDispChar;
  GUI_GETCHARDISTX * pfGetCharDistX;
  GUI_GETFONTINFO * pfGetFontInfo;
  GUI_ISINFONT * pfIsInFont;
  GUI_GETCHARINFO * pfGetCharInfo;
  U16 TypeCode;   /* the font type code above */
} GUI_FONT_METHODS;
typedef const GUI_FONT_METHODS * GUI_FONTTYPE;

#if defined(__cplusplus)
extern "C" {
#endif
extern const GUI_FONT_METHODS GUI_FontMethodsProp;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA2;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA4;
extern const GUI_FONT_METHODS GUI_FontMethodsPropExt;
extern const GUI_FONT_METHODS GUI_FontMethodsPropFrm;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA2Ext;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA4Ext;
extern const GUI_FONT_METHODS GUI_FontMethodsPropSJIS;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA2SJIS;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA4SJIS;
extern const GUI_FONT_METHODS GUI_FontMethodsPropExtSJIS;
extern const GUI_FONT_METHODS GUI_FontMethodsPropFrmSJIS;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA2ExtSJIS;
extern const GUI_FONT_METHODS GUI_FontMethodsPropAA4ExtSJIS;
#if defined(__cplusplus)
}
#endif

#define GUI_FONTTYPE_PROP              (&GUI_FontMethodsProp)
#define GUI_FONTTYPE_PROP_AA2          (&GUI_FontMethodsPropAA2)
#define GUI_FONTTYPE_PROP_AA4          (&GUI_FontMethodsPropAA4)
#define GUI_FONTTYPE_PROP_EXT          (&GUI_FontMethodsPropExt)
#define GUI_FONTTYPE_PROP_FRM          (&GUI_FontMethodsPropFrm)
#define GUI_FONTTYPE_PROP_AA2_EXT      (&GUI_FontMethodsPropAA2Ext)
#define GUI_FONTTYPE_PROP_AA4_EXT      (&GUI_FontMethodsPropAA4Ext)
#define GUI_FONTTYPE_PROP_SJIS         (&GUI_FontMethodsPropSJIS)
#define GUI_FONTTYPE_PROP_AA2_SJIS     (&GUI_FontMethodsPropAA2SJIS)
#define GUI_FONTTYPE_PROP_AA4_SJIS     (&GUI_FontMethodsPropAA4SJIS)
#define GUI_FONTTYPE_PROP_EXT_SJIS     (&GUI_FontMethodsPropExtSJIS)
#define GUI_FONTTYPE_PROP_FRM_SJIS     (&GUI_FontMethodsPropFrmSJIS)
#define GUI_FONTTYPE_PROP_AA2_EXT_SJIS (&GUI_FontMethodsPropAA2ExtSJIS)
#define GUI_FONTTYPE_PROP_AA4_EXT_SJIS (&GUI_FontMethodsPropAA4ExtSJIS)

typedef union {
  const void * pFontData;
  const GUI_FONT_PROP * pProp;
  const GUI_FONT_PROP_EXT * pPropExt;
} GUI_FONT_DATA;

/* The font object; its first member is the font type's method table. Its metrics (Baseline,
   LHeight, CHeight) are read only by pfGetFontInfo and by modules that ask for them: a font
   built in the V3.50 layout has none and must not be asked. Sources written for library versions V3.50 and older name the first range
   directly and carry no metrics; build them with GUI_COMPAT_V350 defined to 1. */
#if defined(GUI_COMPAT_V350) && GUI_COMPAT_V350
typedef struct GUI_FONT {
  GUI_FONTTYPE pMethods;
  I16 YSize;
  I16 YDist;
  U8 XMag;
  U8 YMag;
  const void * pFontData;
} GUI_FONT;
#else
typedef struct GUI_FONT {
  GUI_FONTTYPE pMethods;
  I16 YSize;
  I16 YDist;
  U8 XMag;
  U8 YMag;
  GUI_FONT_DATA p;
  I16 Baseline;
  I16 LHeight;
  I16 CHeight;
} GUI_FONT;
#endif

#endif
