*/

#include "GUI.h"

#ifndef GUI_CONST_STORAGE
  #define GUI_CONST_STORAGE const
#endif

/* The following line needs to be included in any file selecting the
   font.
*/
extern GUI_CONST_STORAGE GUI_FONT GUI_Fontfrm;

/* Start of unicode area <Basic Latin> */
static GUI_CONST_STORAGE unsigned char acGUI_Fontfrm_0041[ 12] = { /* code 0041, LATIN CAPITAL LETTER A */
  ________,
  __X_____,
  __X_____,
  _XXX____,
  _XXX____,
  ________,
  __X_____,
  _X_X____,
  _X_X____,
  X___X___,
  X___X___,
  _XXX____};

static GUI_CONST_STORAGE unsigned char acGUI_Fontfrm_0042[ 12] = { /* code 0042, LATIN CAPITAL LETTER B */
  ________,
  _XXX____,
  _X_X____,
  _XX_____,
  _XXX____,
  ________,
  _XXX____,
  X___X___,
  X_X_X___,
  X__X____,
  X___X___,
  _XXX____};

static GUI_CONST_STORAGE GUI_CHARINFO_EXT GUI_Fontfrm_CharInfo[2] = {
   {   5,   6,   0,   1,   5, acGUI_Fontfrm_0041 } /* code 0041, LATIN CAPITAL LETTER A */
  ,{   5,   6,   1,   1,   5, acGUI_Fontfrm_0042 } /* code 0042, LATIN CAPITAL LETTER B */
};

static GUI_CONST_STORAGE GUI_FONT_PROP_EXT GUI_Fontfrm_Prop1 = {
   0x0041 /* first character */
  ,0x0042 /* last character  */
  ,&GUI_Fontfrm_CharInfo[  0] /* address of first character */
  ,(GUI_CONST_STORAGE GUI_FONT_PROP_EXT *)0 /* pointer to next GUI_FONT_PROP_EXT */
};

GUI_CONST_STORAGE GUI_FONT GUI_Fontfrm = {
   GUI_FONTTYPE_PROP_FRM /* type of font    */
  ,8 /* height of font  */
  ,8 /* space of font y */
  ,1 /* magnification x */
  ,1 /* magnification y */
  ,{&GUI_Fontfrm_Prop1}
  ,5 /* Baseline */
  ,5 /* Height of lowercase characters */
  ,6 /* Height of capital characters */
};

