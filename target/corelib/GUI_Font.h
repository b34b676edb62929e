/* GUI_Font.h: stand-in core library declarations (see GUI.h). */
#ifndef GUI_FONT_H
#define GUI_FONT_H

#include "GUI_Types.h"

#endif
