/* GUI_Bitmap.h: stand-in core library declarations (see GUI.h). */
#ifndef GUI_BITMAP_H
#define GUI_BITMAP_H

#include "GUI_Types.h"

#endif
