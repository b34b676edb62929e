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
 *   GUI_Timer.h    virtual clock, timers, execution loop             (target core services)
 *   GUI_JPEG.h     JPEG drawing                                      (target core services)
 *   WM.h           window manager                                    (target core services)
 *   GUI_Movie.h    movie player                                      (module GUI_MOVIE)
 *   GUI_MEMDEV_Anim.h  static devices, rotation, fading, frame pacing; window transitions
 *   GUI_Anim.h     animations with easing on the virtual clock       (target core services)
 *   WM_Motion.h    pointer input, window motion with snapping        (target core services)
 *   GUI_Stream.h   streamed bitmaps, XBF fonts, language texts       (target core services)
 */
#ifndef GUI_H
#define GUI_H

#include "GUI_Types.h"
#include "GUI_Bitmap.h"
#include "GUI_Font.h"
#include "GUI_Sprite.h"
#include "GUI_Core.h"
#include "GUI_Timer.h"
#include "GUI_JPEG.h"
#include "WM.h"
#include "GUI_Movie.h"
#include "GUI_MEMDEV_Anim.h"
#include "GUI_Anim.h"
#include "WM_Motion.h"
#include "GUI_Stream.h"

#endif
