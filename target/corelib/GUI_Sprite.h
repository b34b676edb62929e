/*
 * GUI_Sprite.h: animated sprites and cursors of the core library (stand-in, see GUI.h): the
 * record an animated cursor file defines and the entry points its usage text names.
 * C-compatible (C99 and C++).
 */
#ifndef GUI_SPRITE_H
#define GUI_SPRITE_H

#include "GUI_Types.h"
#include "GUI_Bitmap.h"

#if defined(__cplusplus)
extern "C" {
#endif

#ifndef GUI_COUNTOF
  #define GUI_COUNTOF(a) (sizeof(a) / sizeof(a[0]))
#endif

/* Animated cursor: NumItems bitmaps shown in turn, image i for pPeriod[i] ms (or Period ms
   each when pPeriod is NULL), hot spot (xHot, yHot) relative to the top left of the image. */
typedef struct {
  const GUI_BITMAP * const * ppBm;
  int xHot;
  int yHot;
  unsigned Period;
  const unsigned * pPeriod;
  int NumItems;
} GUI_CURSOR_ANIM;

typedef I32 GUI_HSPRITE;

/* Creates a sprite at (x, y) that shows the NumItems bitmaps of ppBm in turn, image i for
   pPeriod[i] ms (Period ms each when pPeriod is NULL). 0 on failure. */
GUI_HSPRITE GUI_SPRITE_CreateAnim(const GUI_BITMAP * const * ppBm, int x, int y, unsigned Period,
                                  const unsigned * pPeriod, int NumItems);
/* Selects an animated cursor; 0 on success. */
int GUI_CURSOR_SelectAnim(const GUI_CURSOR_ANIM * pCursorAnim);

#if defined(__cplusplus)
}
#endif

#endif
