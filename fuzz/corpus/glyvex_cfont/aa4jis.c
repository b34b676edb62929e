*/

#include "GUI.h"

#ifndef GUI_CONST_STORAGE
  #define GUI_CONST_STORAGE const
#endif

/* The following line needs to be included in any file selecting the
   font.
*/
extern GUI_CONST_STORAGE GUI_FONT GUI_Fontaa4jis;

/* LATIN CAPITAL LETTER A */
static GUI_CONST_STORAGE unsigned char acGUI_Fontaa4jis_0041[ 12] = { /* code 0041 */
  0x00, 0x00,
  0x0B, 0x30,
  0x28, 0x80,
  0x73, 0xA0,
  0xCF, 0xF0,
  0x00, 0x00
};

/* LATIN CAPITAL LETTER B */
static GUI_CONST_STORAGE unsigned char acGUI_Fontaa4jis_0042[ 12] = { /* code 0042 */
  0x00, 0x00,
  0x8F, 0xA0,
  0x81, 0x90,
  0x8F, 0xB0,
  0x8F, 0xD0,
  0x00, 0x00
};

static GUI_CONST_STORAGE GUI_CHARINFO GUI_Fontaa4jis_CharInfo[2] = {
   {   3,   3,  2, acGUI_Fontaa4jis_0041 } /* code 0041 */
  ,{   3,   3,  2, acGUI_Fontaa4jis_0042 } /* code 0042 */
};

static GUI_CONST_STORAGE GUI_FONT_PROP GUI_Fontaa4jis_Prop1 = {
   0x0041 /* first character */
  ,0x0042 /* last character  */
  ,&GUI_Fontaa4jis_CharInfo[  0] /* address of first character */
  ,(GUI_CONST_STORAGE GUI_FONT_PROP *)0 /* pointer to next GUI_FONT_PROP */
};

GUI_CONST_STORAGE GUI_FONT GUI_Fontaa4jis = {
   GUI_FONTTYPE_PROP_AA4_SJIS /* type of font    */
  ,6 /* height of font  */
  ,6 /* space of font y */
  ,1 /* magnification x */
  ,1 /* magnification y */
  ,{&GUI_Fontaa4jis_Prop1}
  ,5 /* Baseline */
  ,3 /* Height of lowercase characters */
  ,4 /* Height of capital characters */
};

