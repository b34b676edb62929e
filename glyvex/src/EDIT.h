/*
 * EDIT: the character edit commands. Each acts on the font's current character (loaded first
 * when needed), adds its line to the edit log and asks for a repaint; the window's menus,
 * accelerators and keys and the command line's edit option all call these functions.
 * Commands that cannot apply change nothing but still add their log line.
 */
#ifndef EDIT_H
#define EDIT_H

#include "FONT.h"

/* Menu command numbers. */
enum {
  EDIT_CMD_INSERT_RIGHT = 540,
  EDIT_CMD_INSERT_LEFT = 541,
  EDIT_CMD_INSERT_TOP = 542,
  EDIT_CMD_INSERT_BOTTOM = 543,
  EDIT_CMD_DELETE_RIGHT = 560,
  EDIT_CMD_DELETE_LEFT = 561,
  EDIT_CMD_DELETE_TOP = 562,
  EDIT_CMD_DELETE_BOTTOM = 563,
  EDIT_CMD_SHIFT_RIGHT = 580,
  EDIT_CMD_SHIFT_LEFT = 581,
  EDIT_CMD_SHIFT_UP = 582,
  EDIT_CMD_SHIFT_DOWN = 583,
  EDIT_CMD_MOVE_RIGHT = 600,
  EDIT_CMD_MOVE_LEFT = 601,
  EDIT_CMD_MOVE_UP = 602,
  EDIT_CMD_MOVE_DOWN = 603,
  EDIT_CMD_DIST_INCREASE = 620,
  EDIT_CMD_DIST_DECREASE = 621,
  EDIT_CMD_HEIGHT_INSERT_TOP = 640,
  EDIT_CMD_HEIGHT_INSERT_BOTTOM = 641,
  EDIT_CMD_HEIGHT_DELETE_TOP = 642,
  EDIT_CMD_HEIGHT_DELETE_BOTTOM = 643,
  EDIT_CMD_TOGGLE_CHAR = 660,
  EDIT_CMD_DISABLE_BLOCK = 661,
  EDIT_CMD_ENABLE_BLOCK = 662,
  EDIT_CMD_INDEX_INCREASE = 680,
  EDIT_CMD_INDEX_DECREASE = 681,
  EDIT_CMD_INDEX_INVERT = 682,
  EDIT_CMD_SET_INDEX_0 = 700,  /* 700 + index, up to 715 */
};

/* Keys of the character view besides '0'-'9' and 'A'-'F' (or 'a'-'f'). */
enum {
  EDIT_KEY_PLUS = 0x100,  /* numeric pad '+' */
  EDIT_KEY_MINUS,         /* numeric pad '-' */
  EDIT_KEY_SPACE,
  EDIT_KEY_LEFT,
  EDIT_KEY_RIGHT,
  EDIT_KEY_UP,
  EDIT_KEY_DOWN,
};

/* The pixel cursor: a column and a row inside the current character. */
struct EDIT_CURSOR {
  int x;
  int y;
};

/* Runs the menu command Cmd on the current character (or on the font for the height
   commands). Move, cursor distance and font height apply to the extended types only.
   0 when the command ran (also when it could not change anything), 1 when it was refused
   (an unknown command, a type it does not apply to, "Could not delete pixel!"). */
int EDIT_Execute(FONT_DATA* pFont, int Cmd);

/* The command line's edit option: ACTION 0 DEL / 1 INS, DETAIL 0 TOP / 1 BOTTOM, Count times,
   without log lines. Extended types change the font height (the characters keep their
   pixels); the standard types insert or delete a row of every character, so the rows keep
   matching the font height. 0 on success, 1 after "Could not delete pixel!". */
int EDIT_FontHeight(FONT_DATA* pFont, int Insert, int Bottom, int Count);

/* Largest pixel index of a type: 1, 3 or 15. EXT_FRM also takes -1 (a frame pixel). */
int EDIT_GetMaxIndex(int Type);

/* Wraps the cursor into the current character: a column at or beyond the width becomes 0,
   a negative one width - 1; rows likewise. */
void EDIT_ClampCursor(FONT_DATA* pFont, EDIT_CURSOR* pCursor);

/* A key of the character view: '0'-'9' and 'A'-'F' set the pixel under the cursor (values
   above the type's largest index are ignored), plus and minus step the index, space inverts
   it, the arrows move the cursor. Every accepted change adds its log line; in an EXT_FRM font
   the frame is recomputed after a key that set a value >= 0 (a frame pixel set with minus
   stays). 1 when the key changed a pixel or the cursor, 0 when it was ignored. */
int EDIT_PixelKey(FONT_DATA* pFont, EDIT_CURSOR* pCursor, int Key);

/* The Pixel index menu's "Set index to N": no log line. 1 when set, 0 when N is too large. */
int EDIT_SetPixelIndex(FONT_DATA* pFont, const EDIT_CURSOR* pCursor, int Index);

#endif
