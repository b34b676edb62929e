/*
 * GUI.h: stand-in for the public header of the core graphics library, as far as the files this
 * package generates and its target modules need it. C-compatible (C99 and C++).
 *
 * The declarations are grouped in sub-headers, one per area:
 *   GUI_Types.h    basic types, colours, GUI_CONST_STORAGE          (core)
 *   GUI_Bitmap.h   GUI_BITMAP, GUI_LOGPALETTE, draw methods, pixel tokens (bitmap sources)
 *   GUI_Font.h     GUI_FONT and its character records                (font sources)
 *   GUI_Sprite.h   animated sprites and cursors                      (sprite sources)
 *   GUI_Core.h     drawing context, devices, allocator ...           (target core services)
 */
#ifndef GUI_H
#define GUI_H

#include "GUI_Types.h"
#include "GUI_Bitmap.h"
#include "GUI_Font.h"
#include "GUI_Sprite.h"
#include "GUI_Core.h"

#endif
