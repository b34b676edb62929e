*/

#include "GUI.h"

#ifndef GUI_CONST_STORAGE
  #define GUI_CONST_STORAGE const
#endif

/* The following line needs to be included in any file selecting the
   font.
*/
extern GUI_CONST_STORAGE GUI_FONT GUI_Fontstd;

/* Start of unicode area <Basic Latin> */
static GUI_CONST_STORAGE unsigned char acGUI_Fontstd_0041[ 10] = { /* code 0041, LATIN CAPITAL LETTER A */
  0x0C, 0x00,
  0x25, 0x00,
  0x22, 0x00,
  0x7F, 0x00,
  0x80, 0x80
};

static GUI_CONST_STORAGE unsigned char acGUI_Fontstd_0042[ 10] = { /* code 0042, LATIN CAPITAL LETTER B */
  0x7E, 0x00,
  0x53, 0x00,
  0x7E, 0x00,
  0x52, 0x00,
  0x7F, 0x00
};

static GUI_CONST_STORAGE unsigned char acGUI_Fontstd_0043[ 10] = { /* code 0043, LATIN CAPITAL LETTER C */
  0x2F, 0x80,
  0x60, 0x00,
  0x80, 0x00,
  0x60, 0x00,
  0x2F, 0x80
};

static GUI_CONST_STORAGE GUI_CHARINFO_EXT GUI_Fontstd_CharInfo[3] = {
   {   5,   5,   0,   1,   5, acGUI_Fontstd_0041 } /* code 0041, LATIN CAPITAL LETTER A */
  ,{   5,   5,   0,   1,   5, acGUI_Fontstd_0042 } /* code 0042, LATIN CAPITAL LETTER B */
  ,{   5,   5,   0,   1,   5, acGUI_Fontstd_0043 } /* code 0043, LATIN CAPITAL LETTER C */
};

static GUI_CONST_STORAGE GUI_FONT_PROP_EXT GUI_Fontstd_Prop1 = {
   0x0041 /* first character */
  ,0x0043 /* last character  */
  ,&GUI_Fontstd_CharInfo[  0] /* address of first character */
  ,(GUI_CONST_STORAGE GUI_FONT_PROP_EXT *)0 /* pointer to next GUI_FONT_PROP_EXT */
};

GUI_CONST_STORAGE GUI_FONT GUI_Fontstd = {
   GUI_FONTTYPE_PROP_AA2_EXT /* type of font    */
  ,8 /* height of font  */
  ,8 /* space of font y */
  ,1 /* magnification x */
  ,1 /* magnification y */
  ,{&GUI_Fontstd_Prop1}
  ,6 /* Baseline */
  ,4 /* Height of lowercase characters */
  ,5 /* Height of capital characters */
};

