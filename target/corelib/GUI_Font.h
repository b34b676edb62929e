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

/* Font type codes (the first field of a GUI_FONT): bits per pixel in bits 0-3, extended
   records in bit 4, frame plane in bit 5, Shift-JIS encoding in bit 6. */
typedef U16 GUI_FONTTYPE;
#define GUI_FONTTYPE_BPP(t)  ((t) & 0x0F)
#define GUI_FONTTYPE_IS_EXT  0x10
#define GUI_FONTTYPE_IS_FRM  0x20
#define GUI_FONTTYPE_IS_SJIS 0x40

#define GUI_FONTTYPE_PROP         ((GUI_FONTTYPE)0x01)
#define GUI_FONTTYPE_PROP_AA2     ((GUI_FONTTYPE)0x02)
#define GUI_FONTTYPE_PROP_AA4     ((GUI_FONTTYPE)0x04)
#define GUI_FONTTYPE_PROP_EXT     ((GUI_FONTTYPE)0x11)
#define GUI_FONTTYPE_PROP_FRM     ((GUI_FONTTYPE)0x31)
#define GUI_FONTTYPE_PROP_AA2_EXT ((GUI_FONTTYPE)0x12)
#define GUI_FONTTYPE_PROP_AA4_EXT ((GUI_FONTTYPE)0x14)
#define GUI_FONTTYPE_PROP_SJIS         ((GUI_FONTTYPE)(GUI_FONTTYPE_PROP | GUI_FONTTYPE_IS_SJIS))
#define GUI_FONTTYPE_PROP_AA2_SJIS     ((GUI_FONTTYPE)(GUI_FONTTYPE_PROP_AA2 | GUI_FONTTYPE_IS_SJIS))
#define GUI_FONTTYPE_PROP_AA4_SJIS     ((GUI_FONTTYPE)(GUI_FONTTYPE_PROP_AA4 | GUI_FONTTYPE_IS_SJIS))
#define GUI_FONTTYPE_PROP_EXT_SJIS     ((GUI_FONTTYPE)(GUI_FONTTYPE_PROP_EXT | GUI_FONTTYPE_IS_SJIS))
#define GUI_FONTTYPE_PROP_FRM_SJIS     ((GUI_FONTTYPE)(GUI_FONTTYPE_PROP_FRM | GUI_FONTTYPE_IS_SJIS))
#define GUI_FONTTYPE_PROP_AA2_EXT_SJIS ((GUI_FONTTYPE)(GUI_FONTTYPE_PROP_AA2_EXT | GUI_FONTTYPE_IS_SJIS))
#define GUI_FONTTYPE_PROP_AA4_EXT_SJIS ((GUI_FONTTYPE)(GUI_FONTTYPE_PROP_AA4_EXT | GUI_FONTTYPE_IS_SJIS))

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

typedef union {
  const void * pFontData;
  const GUI_FONT_PROP * pProp;
  const GUI_FONT_PROP_EXT * pPropExt;
} GUI_FONT_DATA;

/* The font object. Sources written for library versions V3.50 and older name the first range
   directly and carry no metrics; build them with GUI_COMPAT_V350 defined to 1. */
#if defined(GUI_COMPAT_V350) && GUI_COMPAT_V350
typedef struct GUI_FONT {
  GUI_FONTTYPE Type;
  I16 YSize;
  I16 YDist;
  U8 XMag;
  U8 YMag;
  const void * pFontData;
} GUI_FONT;
#else
typedef struct GUI_FONT {
  GUI_FONTTYPE Type;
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
